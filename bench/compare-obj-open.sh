#!/usr/bin/env bash
# How long clients take to open a photo's OBJ model against the PLY of the same model, whole
# processes side by side: assimp (`assimp info`, its default post-processing), Blender (a
# headless import, the importer's own time) and f3d (one frame rendered offscreen under Xvfb),
# each where installed. The photo is the bench photo scaled to SIZES (default 400x300 1920x1080).
# Medians of RUNS runs (default 3), OBJ and PLY interleaved; the OBJ's target is at most twice the
# PLY's time.
# Usage: bench/compare-obj-open.sh [build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/vorrin3d-export
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-3}
sizes=${SIZES:-400x300 1920x1080}
[ -x "$tool" ] || { echo "no $tool: build the target vorrin3d-export first" >&2; exit 1; }
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/import.py" <<'PY'
import bpy, sys, time
path = sys.argv[sys.argv.index("--") + 1]
bpy.ops.wm.read_factory_settings(use_empty=True)
start = time.time()
if path.endswith(".obj"):
    bpy.ops.wm.obj_import(filepath=path)
else:
    bpy.ops.import_mesh.ply(filepath=path)
print("IMPORT_SECONDS %.3f" % (time.time() - start))
PY

seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
assimp_open() { assimp info "$1"; }
blender_open() {
    blender -b --python "$tmp/import.py" -- "$1" 2>/dev/null | awk '/IMPORT_SECONDS/ { print $2 }'
}
f3d_open() { xvfb-run -a f3d --output="$tmp/frame.png" --resolution=800,600 "$1"; }

printf '%-10s %-8s %9s %9s %7s\n' photo client "OBJ s" "PLY s" ratio
for size in $sizes; do
    "$convert" "$data/photo.png" -resize "$size!" "$tmp/photo.png"
    "$tool" --quiet "$tmp/photo.png" "$tmp/model.obj"
    "$tool" --quiet "$tmp/photo.png" "$tmp/model.ply"
    for client in assimp blender f3d; do
        command -v "$client" >/dev/null || { printf '%-10s %-8s not installed\n' "$size" "$client"; continue; }
        obj=() ply=()
        for ((i = 0; i < runs; i++)); do
            if [ "$client" = blender ]; then
                obj+=("$(blender_open "$tmp/model.obj")")
                ply+=("$(blender_open "$tmp/model.ply")")
            else
                obj+=("$(seconds "${client}_open" "$tmp/model.obj")")
                ply+=("$(seconds "${client}_open" "$tmp/model.ply")")
            fi
        done
        o=$(median "${obj[@]}") p=$(median "${ply[@]}")
        printf '%-10s %-8s %9s %9s %7.2f\n' "$size" "$client" "$o" "$p" "$(bc -l <<<"$o / $p")"
    done
done
