#!/usr/bin/env bash
# List 1 of the photo at 300 x 300, 1000 x 1000 and 2000 x 2000 (JPEG, quality 90; nearly every
# pixel a block), built three ways by bench/relief_compile_bench, one process a run: the
# program's build, the same list compiled one GL call per colour and vertex (as it once was), and
# the blocks in a vertex buffer drawn without a list. Prints the median of RUNS runs (default 5)
# of the build time, the frame time and the memory the build keeps and peaks at (resident set,
# MB). Runs are interleaved. Headless (EGL): no display needed.
# Usage: bench/compare-compile.sh [build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/relief_compile_bench
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-5}
sizes=${SIZES:-300 1000 2000}

[ -x "$bench" ] || { echo "no $bench: build the target relief_compile_bench first" >&2; exit 1; }
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export -n DISPLAY WAYLAND_DISPLAY || true
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-6s %-10s %10s %10s %10s %10s %10s\n' size way build_s frame_s kept_MB peak_MB B/block
for size in $sizes; do
    picture=$tmp/photo$size.jpg
    "$convert" "$data/photo.png" -resize "${size}x${size}!" -quality 90 "$picture"
    for run in $(seq "$runs"); do
        for way in immediate list buffer; do
            "$bench" "$picture" "$way" 5 2>/dev/null >>"$tmp/$size.$way"
        done
    done
    for way in immediate list buffer; do
        file=$tmp/$size.$way
        field() { awk -v key="$1" '{ for (k = 1; k < NF; ++k) if ($k == key) print $(k + 1) }' "$file" |
                  tr -d '(' | median; }
        printf '%-6s %-10s %10s %10s %10s %10s %10s\n' "$size" "$way" "$(field build)" \
            "$(field frame)" "$(field '(kept')" "$(field peak)" \
            "$(awk '{ for (k = 1; k < NF; ++k) if ($k == "MB," && $(k - 2) == "(kept") print $(k + 1) }' "$file" | median)"
    done
done
