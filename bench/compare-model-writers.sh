#!/usr/bin/env bash
# Every model writer's time and peak memory, side by side with another build, whole processes of
# vorrin3d-export with no display. The pictures are squares of SIZES (default 1000 2000) pixels
# cut from the bench photo (scaled up where it is smaller), in two kinds per size:
#   photo  nearly every pixel its own colour: a large model (millions of triangles);
#   flat   the same square in two colours, a one-pixel white frame round a grey block: the same
#          block grid, a model of a few triangles.
# A writer whose memory depends on the block grid alone peaks alike for the two kinds; the
# difference photo - flat is what the model's own size costs. Time: the median of RUNS runs
# (default 3), the builds interleaved; memory: the peak resident set of one run (GNU time's %M).
# OPTIONS are given to both builds as they stand (OPTIONS="--height-from brightness" for blocks
# at their heights, which both builds must know).
# Usage: bench/compare-model-writers.sh BEFORE-BUILD [AFTER-BUILD]   (FORMATS="stl 3mf ...")
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
before=${1:?usage: $0 BEFORE-BUILD [AFTER-BUILD]}
after=${2:-$here/../build}
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-3}
sizes=${SIZES:-1000 2000}
formats=${FORMATS:-stl 3mf ply obj glb vox}
read -r -a options <<<"${OPTIONS:-}"
for build in "$before" "$after"; do
    [ -x "$build/vorrin3d-export" ] || { echo "no $build/vorrin3d-export" >&2; exit 1; }
done
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY

for size in $sizes; do
    "$convert" "$data/photo.png" -resize "${size}x${size}^" -gravity center -extent "${size}x${size}" \
        "$tmp/photo$size.png"
    "$convert" -size "$((size - 2))x$((size - 2))" xc:gray50 -bordercolor white -border 1 \
        "$tmp/flat$size.png"
done

# Seconds and peak kilobytes of one run.
run() { # build, picture, output
    /usr/bin/time -f "%e %M" -o "$tmp/time" "$1/vorrin3d-export" --quiet "${options[@]}" "$2" "$3" \
        >/dev/null 2>&1
    cat "$tmp/time"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-5s %-6s %5s | %9s %9s | %9s %9s | %s\n' format kind size "before s" "after s" \
    "before MB" "after MB" "file MB after"
for size in $sizes; do
    for format in $formats; do
        for kind in photo flat; do
            picture=$tmp/$kind$size.png
            tb=() ta=() mb=0 ma=0
            for ((i = 0; i < runs; i++)); do
                read -r s kb < <(run "$before" "$picture" "$tmp/before.$format")
                tb+=("$s"); ((kb > mb)) && mb=$kb
                read -r s kb < <(run "$after" "$picture" "$tmp/after.$format")
                ta+=("$s"); ((kb > ma)) && ma=$kb
            done
            bytes=$(stat -c %s "$tmp/after.$format")
            printf '%-5s %-6s %5s | %9s %9s | %9.1f %9.1f | %.1f\n' "$format" "$kind" "$size" \
                "$(median "${tb[@]}")" "$(median "${ta[@]}")" "$(bc -l <<<"$mb / 1000")" \
                "$(bc -l <<<"$ma / 1000")" "$(bc -l <<<"$bytes / 1000000")"
        done
    done
done
