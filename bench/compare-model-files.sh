#!/usr/bin/env bash
# The coloured model files of the 1920 x 1080 photo from two builds side by side: triangles,
# bytes and their ratio new / old for 3MF, PLY, OBJ (with its .mtl) and binary glTF, then the
# writing time (median of RUNS interleaved runs, default 3) and the peak memory of each.
# Usage: bench/compare-model-files.sh OLD_BUILD NEW_BUILD
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
old=${1:?usage: $0 OLD_BUILD NEW_BUILD}/vorrin3d-export
new=${2:?usage: $0 OLD_BUILD NEW_BUILD}/vorrin3d-export
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-3}
for tool in "$old" "$new"; do
  [ -x "$tool" ] || { echo "no $tool" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export -n DISPLAY WAYLAND_DISPLAY || true

# The triangles of a model file, read from its own structure.
triangles() {
  python3 - "$1" <<'EOF'
import json, struct, sys, zipfile
path = sys.argv[1]
if path.endswith('.ply'):
    head = open(path, 'rb').read(1000).split(b'end_header')[0].decode()
    print(next(l.split()[2] for l in head.splitlines() if l.startswith('element face')))
elif path.endswith('.glb'):
    data = open(path, 'rb').read()
    length = struct.unpack_from('<I', data, 12)[0]
    gltf = json.loads(data[20:20 + length])
    print(gltf['accessors'][gltf['meshes'][0]['primitives'][0]['indices']]['count'] // 3)
elif path.endswith('.3mf'):
    print(zipfile.ZipFile(path).read('3D/3dmodel.model').count(b'<triangle '))
else:
    print(sum(1 for line in open(path, 'rb') if line.startswith(b'f ')))
EOF
}

bytes() {
  local size
  size=$(stat -c %s "$1")
  [ "${1##*.}" = obj ] && size=$((size + $(stat -c %s "${1%.obj}.mtl")))
  echo "$size"
}

# A run of a tool, its notes on the model's size (the photo is 1920 mm wide) left out.
write() {
  "$@" 2>"$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

printf '%-5s %12s %12s %6s %14s %14s %6s\n' format "old tri" "new tri" ratio "old bytes" \
  "new bytes" ratio
for f in 3mf ply obj glb; do
  write "$old" --quiet "$data/photo.png" "$tmp/old.$f"
  write "$new" --quiet "$data/photo.png" "$tmp/new.$f"
  to=$(triangles "$tmp/old.$f") tn=$(triangles "$tmp/new.$f")
  bo=$(bytes "$tmp/old.$f") bn=$(bytes "$tmp/new.$f")
  printf '%-5s %12s %12s %6.3f %14s %14s %6.3f\n' "$f" "$to" "$tn" \
    "$(echo "$tn / $to" | bc -l)" "$bo" "$bn" "$(echo "$bn / $bo" | bc -l)"
done

echo
printf '%-5s %10s %10s %12s %12s\n' format "old s" "new s" "old peak KB" "new peak KB"
for f in 3mf ply obj glb; do
  : >"$tmp/old.times" >"$tmp/new.times"
  for _ in $(seq "$runs"); do
    for which in old new; do
      tool=$old
      [ "$which" = new ] && tool=$new
      write /usr/bin/time -f '%e %M' -o "$tmp/run" "$tool" --quiet "$data/photo.png" \
        "$tmp/$which.$f"
      cat "$tmp/run" >>"$tmp/$which.times"
    done
  done
  printf '%-5s %10s %10s %12s %12s\n' "$f" \
    "$(cut -d' ' -f1 "$tmp/old.times" | median)" "$(cut -d' ' -f1 "$tmp/new.times" | median)" \
    "$(cut -d' ' -f2 "$tmp/old.times" | median)" "$(cut -d' ' -f2 "$tmp/new.times" | median)"
done
