#!/usr/bin/env bash
# Models with heights side by side with OpenSCAD's surface(), whole processes on the same pictures:
#   - a 1000 x 1000 photo to STL, blocks at 256 levels of brightness: time and peak memory
#     against surface() of the same picture (targets: 30 x quicker, a quarter of its memory);
#   - the same with --levels 16: the triangles against the unmerged blocks' (each block's top and
#     bottom, and a wall towards each lower neighbour or the edge; target: a third at most);
#   - --surface smooth --height 0:100 --max-error 0.5 of a 1000 x 1000 terrain (the photo in
#     grey, smoothed; surface() takes a PNG's heights as 0 to 100 from the same brightness):
#     triangles and time against surface()'s (targets: a twentieth of its triangles, 10 x quicker),
#     and every pixel's height checked against the surface read back from the STL.
# Ours is the median of RUNS runs (default 5); OpenSCAD's of OPENSCAD_RUNS (default 1, about 30 s
# each). Runs are interleaved.
# Usage: bench/compare-heights.sh [build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/vorrin3d-export
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-5}
scad_runs=${OPENSCAD_RUNS:-1}

[ -x "$tool" ] || { echo "no $tool: build the target vorrin3d-export first" >&2; exit 1; }
command -v openscad >/dev/null || { echo "openscad is missing (scripts/install-deps)" >&2; exit 1; }
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export -n DISPLAY WAYLAND_DISPLAY || true

"$convert" "$data/photo.png" -resize 1000x1000! "$tmp/photo.png"
"$convert" "$data/photo.png" -resize 1000x1000! -colorspace gray -blur 0x2 -depth 8 \
    "$tmp/terrain.png"
"$convert" "$tmp/photo.png" -depth 8 "$tmp/photo.ppm"
"$convert" "$tmp/terrain.png" -depth 8 -type truecolor "$tmp/terrain.ppm"

# Seconds and peak kilobytes of one whole process, "S KB".
measure() {
    /usr/bin/time -f "%e %M" -o "$tmp/measure" "$@" >/dev/null 2>&1
    cat "$tmp/measure"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for picture in photo terrain; do
    printf 'surface(file = "%s", convexity = 5);\n' "$tmp/$picture.png" >"$tmp/$picture.scad"
done

blocks=() blocksKb=() smooth=() theirsPhoto=() theirsPhotoKb=() theirsTerrain=()
for ((i = 0; i < runs; i++)); do
    read -r s kb < <(measure "$tool" --quiet --height-from brightness "$tmp/photo.png" \
        "$tmp/blocks.stl")
    blocks+=("$s") blocksKb+=("$kb")
    read -r s kb < <(measure "$tool" --quiet --height-from brightness --surface smooth \
        --height 0:100 --max-error 0.5 "$tmp/terrain.png" "$tmp/smooth.stl")
    smooth+=("$s")
    if ((i < scad_runs)); then
        read -r s kb < <(measure openscad -o "$tmp/theirs-photo.stl" "$tmp/photo.scad")
        theirsPhoto+=("$s") theirsPhotoKb+=("$kb")
        read -r s kb < <(measure openscad -o "$tmp/theirs-terrain.stl" "$tmp/terrain.scad")
        theirsTerrain+=("$s")
    fi
done
"$tool" --quiet --height-from brightness --levels 16 "$tmp/photo.png" "$tmp/levels16.stl"

python3 - "$tmp" "$(median "${blocks[@]}")" "$(median "${blocksKb[@]}")" \
    "$(median "${smooth[@]}")" "$(median "${theirsPhoto[@]}")" \
    "$(median "${theirsPhotoKb[@]}")" "$(median "${theirsTerrain[@]}")" <<'PY'
import struct, sys
tmp = sys.argv[1]
blocks_s, blocks_kb, smooth_s = float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
theirs_photo_s, theirs_photo_kb = float(sys.argv[5]), int(sys.argv[6])
theirs_terrain_s = float(sys.argv[7])

def ppm(path):  # width, height, bytes of RGB
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    return int(fields[1]), int(fields[2]), data[at + 1:]

def triangles(path):  # count, and for binary STL the triangles' corners
    data = open(path, "rb").read()
    if data.startswith(b"solid") and b"facet normal" in data[:1000]:  # OpenSCAD writes text STL
        return data.count(b"facet normal"), None
    n = struct.unpack_from("<I", data, 80)[0]
    return n, [struct.unpack_from("<9f", data, 84 + 50 * t + 12) for t in range(n)]

def brightness(rgb, i):
    return (0.2126 * rgb[3 * i] + 0.7152 * rgb[3 * i + 1] + 0.0722 * rgb[3 * i + 2]) / 255

ok = True
n, _ = triangles(f"{tmp}/blocks.stl")
m, _ = triangles(f"{tmp}/theirs-photo.stl")
print(f"1000x1000 photo -> STL, blocks at 256 levels: ours {blocks_s:.2f} s, "
      f"{blocks_kb / 1024:.0f} MB peak, {n} triangles; OpenSCAD surface() {theirs_photo_s:.2f} s, "
      f"{theirs_photo_kb / 1024:.0f} MB, {m} triangles: {theirs_photo_s / blocks_s:.1f} x quicker "
      f"(target 30), {theirs_photo_kb / blocks_kb:.0f} x less memory (target 4)")
ok &= theirs_photo_s / blocks_s >= 30 and theirs_photo_kb / blocks_kb >= 4

# The unmerged blocks at 16 levels, from the picture by the height rule.
w, h, rgb = ppm(f"{tmp}/photo.ppm")
key = rgb[0:3]
level = [0] * (w * h)  # 0: no block, else 1 + the level
for i in range(w * h):
    if rgb[3 * i:3 * i + 3] != key:
        level[i] = 1 + int(brightness(rgb, i) * 15 + 0.5)
unmerged = 0
for y in range(h):
    for x in range(w):
        k = level[y * w + x]
        if not k:
            continue
        unmerged += 4
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            other = level[ny * w + nx] if 0 <= nx < w and 0 <= ny < h else 0
            unmerged += 2 if other < k else 0
n16, _ = triangles(f"{tmp}/levels16.stl")
print(f"--levels 16: {n16} triangles, {unmerged} unmerged: {n16 / unmerged:.3f} of them "
      f"(target at most 1/3)")
ok &= 3 * n16 <= unmerged

# The smooth surface: every pixel centre against the triangles above it.
w, h, rgb = ppm(f"{tmp}/terrain.ppm")
key = rgb[0:3]
wanted = [0.0 if rgb[3 * i:3 * i + 3] == key else 100 * int(brightness(rgb, i) * 255 + 0.5) / 255
          for i in range(w * h)]
ns, tris = triangles(f"{tmp}/smooth.stl")
mt, _ = triangles(f"{tmp}/theirs-terrain.stl")
seen = [False] * (w * h)
worst = 0.0
for t in tris:
    ax, ay, az, bx, by, bz, cx, cy, cz = t
    area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
    if area <= 1e-9:
        continue  # the walls and the bottom
    # Pixel centre (x + 0.5, h - y - 0.5) in millimetres, 1 mm pixels.
    xs = [v - 0.5 for v in (ax, bx, cx)]
    ys = [h - 0.5 - v for v in (ay, by, cy)]
    for y in range(int(min(ys) + 0.5), int(max(ys) + 0.5) + 1):
        for x in range(int(min(xs) + 0.5), int(max(xs) + 0.5) + 1):
            px, py = x + 0.5, h - y - 0.5
            u = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area
            v = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area
            if u < -1e-6 or v < -1e-6 or u + v > 1 + 1e-6 or not (0 <= x < w and 0 <= y < h):
                continue
            z = u * az + v * bz + (1 - u - v) * cz
            worst = max(worst, abs(z - wanted[y * w + x]))
            seen[y * w + x] = True
print(f"smooth 1000x1000 terrain, --height 0:100 --max-error 0.5: ours {smooth_s:.2f} s, {ns} "
      f"triangles; OpenSCAD surface() {theirs_terrain_s:.2f} s, {mt} triangles: "
      f"{mt / ns:.1f} x fewer (target 20), {theirs_terrain_s / smooth_s:.0f} x quicker (target 10); "
      f"every pixel within {worst:.4f} of its height ({sum(seen)} of {w * h} pixels checked)")
ok &= mt / ns >= 20 and theirs_terrain_s / smooth_s >= 10 and worst <= 0.5 + 1e-4 and all(seen)
print("targets:", "met" if ok else "NOT met")
sys.exit(0 if ok else 1)
PY
