#!/usr/bin/env bash
# 3D models side by side, whole processes: vorrin3d-export writing STL models of
#   - the 1920 x 1080 photo (nearly every pixel a block), with its peak memory;
#   - a 200 x 50 text relief (triangles against the 12 a block of unmerged cubes takes);
#   - 200 x 200 and 1000 x 1000 crops of the photo, against OpenSCAD's surface() of the same
#     picture exported to STL (openscad -o out.stl).
# STL has no colours, so its faces merge regardless of colour and a picture where every pixel is
# a block becomes one box; the coloured PLY of the same pictures shows the mesher where merging
# finds little (a photo's neighbours rarely share a colour).
# Ours is the median of RUNS runs (default 5), OpenSCAD's of OPENSCAD_RUNS (default 3) at 200 x 200
# and one run at 1000 x 1000 (about 70 s). Runs are interleaved.
# Usage: bench/compare-mesh.sh [build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/vorrin3d-export
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-5}
scad_runs=${OPENSCAD_RUNS:-3}

[ -x "$tool" ] || { echo "no $tool: build the target vorrin3d-export first" >&2; exit 1; }
command -v openscad >/dev/null || { echo "openscad is missing (scripts/install-deps)" >&2; exit 1; }
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export -n DISPLAY WAYLAND_DISPLAY || true

"$convert" "$data/photo.png" -crop 200x200+600+300 +repage "$tmp/crop200.png"
"$convert" "$data/photo.png" -crop 1000x1000+400+40 +repage "$tmp/crop1000.png"
# Black text on white without anti-aliasing, as the program draws a text.
"$convert" -size 200x50 xc:white +antialias -fill black -font DejaVu-Sans-Bold -pointsize 38 \
    -gravity center -annotate +0+0 "Vorrin" "$tmp/text.png"

# Seconds of one whole process.
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
scad() { # picture, output
    printf 'surface(file = "%s", convexity = 5);\n' "$1" >"$tmp/surface.scad"
    openscad -o "$2" "$tmp/surface.scad"
}

photo=() text=() ours200=() ours1000=() theirs200=() photoPly=() ply1000=()
for ((i = 0; i < runs; i++)); do
    photo+=("$(seconds "$tool" --quiet "$data/photo.png" "$tmp/photo.stl")")
    text+=("$(seconds "$tool" --quiet "$tmp/text.png" "$tmp/text.stl")")
    ours200+=("$(seconds "$tool" --quiet "$tmp/crop200.png" "$tmp/ours200.stl")")
    ours1000+=("$(seconds "$tool" --quiet "$tmp/crop1000.png" "$tmp/ours1000.stl")")
    if ((i < scad_runs)); then
        theirs200+=("$(seconds scad "$tmp/crop200.png" "$tmp/theirs200.stl")")
        photoPly+=("$(seconds "$tool" --quiet "$data/photo.png" "$tmp/photo.ply")")
        ply1000+=("$(seconds "$tool" --quiet "$tmp/crop1000.png" "$tmp/ours1000.ply")")
    fi
done
/usr/bin/time -f %M -o "$tmp/photo.kb" "$tool" --quiet "$data/photo.png" "$tmp/photo.stl"
printf 'surface(file = "%s", convexity = 5);\n' "$tmp/crop1000.png" >"$tmp/s1000.scad"
/usr/bin/time -f "%e %M" -o "$tmp/scad1000" openscad -o "$tmp/theirs1000.stl" "$tmp/s1000.scad" \
    >/dev/null 2>&1

python3 - "$tmp" "$(median "${photo[@]}")" "$(cat "$tmp/photo.kb")" "$(median "${text[@]}")" \
    "$(median "${ours200[@]}")" "$(median "${theirs200[@]}")" "$(median "${ours1000[@]}")" \
    "$(cat "$tmp/scad1000")" "$(median "${photoPly[@]}")" "$(median "${ply1000[@]}")" <<'PY'
import re, struct, sys
tmp = sys.argv[1]
photo_s, photo_kb, text_s = float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
ours200, theirs200, ours1000 = float(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
theirs1000, theirs1000_kb = (float(v) for v in sys.argv[8].split())
photo_ply, ply1000 = float(sys.argv[9]), float(sys.argv[10])

def ply_faces(path):
    header = open(path, "rb").read(400).decode("latin-1")
    return int(re.search(r"element face (\d+)", header).group(1))

def stl(path):  # triangles and enclosed volume (divergence theorem), read independently
    data = open(path, "rb").read()
    if data.startswith(b"solid") and b"facet normal" in data[:1000]:  # OpenSCAD writes text STL
        return data.count(b"facet normal"), None
    n = struct.unpack_from("<I", data, 80)[0]
    volume = 0.0
    for t in range(n):
        a = struct.unpack_from("<3f", data, 84 + 50 * t + 12)
        b = struct.unpack_from("<3f", data, 84 + 50 * t + 24)
        c = struct.unpack_from("<3f", data, 84 + 50 * t + 36)
        volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0])
                   + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6
    return n, volume

ok = True
n, volume = stl(f"{tmp}/photo.stl")
picture_mb = 1920 * 1080 * 4 / 1e6
print(f"photo 1920x1080 -> STL: {photo_s:.3f} s whole process (target 1 s), {n} triangles, "
      f"peak {photo_kb / 1000:.1f} MB = {photo_kb / 1000 / picture_mb:.1f} x the picture's "
      f"{picture_mb:.1f} MB")
ok &= photo_s <= 1
n, volume = stl(f"{tmp}/text.stl")
blocks = round(volume / 50)  # 1 mm pixels, 50 mm deep
print(f"text 200x50 -> STL: {text_s:.3f} s, {blocks} blocks, {n} triangles = "
      f"{12 * blocks / n:.1f} x fewer than 12 a block (target 10 x)")
ok &= 12 * blocks / n >= 10
for size, ours, theirs, extra in ((200, ours200, theirs200, ""),
                                  (1000, ours1000, theirs1000, f", OpenSCAD peak {theirs1000_kb / 1000:.0f} MB")):
    n, _ = stl(f"{tmp}/ours{size}.stl")
    m, _ = stl(f"{tmp}/theirs{size}.stl")
    print(f"{size}x{size} -> STL: ours {ours:.3f} s ({n} triangles), OpenSCAD surface() "
          f"{theirs:.2f} s ({m} triangles): {theirs / ours:.0f} x faster{extra}")
ok &= theirs1000 / ours1000 >= 100
print(f"with colours (PLY, faces merged per colour): photo {photo_ply:.2f} s "
      f"({ply_faces(f'{tmp}/photo.ply')} triangles), 1000x1000 {ply1000:.2f} s "
      f"({ply_faces(f'{tmp}/ours1000.ply')} triangles, {theirs1000 / ply1000:.0f} x OpenSCAD's STL)")
print("targets:", "met" if ok else "NOT met")
sys.exit(0 if ok else 1)
PY
