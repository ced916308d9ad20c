#!/usr/bin/env bash
# How long other programs take to read the STL files two builds write: admesh and, where it is
# installed, `prusa-slicer --info`, both of which pair each triangle's edges with the edges still
# open as the triangles come, so that the order of the faces in the file sets their time. The
# pictures are squares of SIZES (default 600 1000) pixels scaled from the bench photo; OPTIONS
# (default "--height-from brightness") are given to both builds as they stand. Each reader gets
# TIMEOUT seconds (default 300) a file: a run cut off shows as ">TIMEOUT". One run each, the
# builds interleaved; the files of the two builds must hold the same triangles (compared sorted).
# Usage: bench/compare-model-readers.sh BEFORE-BUILD [AFTER-BUILD]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
before=${1:?usage: $0 BEFORE-BUILD [AFTER-BUILD]}
after=${2:-$here/../build}
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
sizes=${SIZES:-600 1000}
limit=${TIMEOUT:-300}
read -r -a options <<<"${OPTIONS:---height-from brightness}"
for build in "$before" "$after"; do
    [ -x "$build/vorrin3d-export" ] || { echo "no $build/vorrin3d-export" >&2; exit 1; }
done
command -v admesh >/dev/null || { echo "admesh is missing" >&2; exit 1; }
slicer=$(command -v prusa-slicer || true)
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY

# Seconds a reader takes, or ">limit".
seconds() {
    local start end
    start=$(date +%s.%N)
    if timeout "$limit" "$@" >/dev/null 2>&1; then
        end=$(date +%s.%N)
        printf '%.2f' "$(bc -l <<<"$end - $start")"
    else
        printf '>%s' "$limit"
    fi
}
# The triangles of a binary STL file, sorted, as one checksum.
triangles() { tail -c +85 "$1" | xxd -p -c 50 | LC_ALL=C sort -S 1G | md5sum | cut -d' ' -f1; }

printf '%5s | %12s %12s | %12s %12s\n' size "admesh before" "after" "slicer before" "after"
for size in $sizes; do
    "$convert" "$data/photo.png" -resize "${size}x${size}!" "$tmp/photo$size.png"
    for build in before after; do
        dir=$before
        [ $build = after ] && dir=$after
        "$dir/vorrin3d-export" --quiet "${options[@]}" "$tmp/photo$size.png" "$tmp/$build.stl" \
            >/dev/null 2>&1
    done
    [ "$(triangles "$tmp/before.stl")" = "$(triangles "$tmp/after.stl")" ] ||
        echo "size $size: the two builds' triangles differ" >&2
    ab=$(seconds admesh "$tmp/before.stl")
    aa=$(seconds admesh "$tmp/after.stl")
    sb=- sa=-
    if [ -n "$slicer" ]; then
        sb=$(seconds "$slicer" --info "$tmp/before.stl")
        sa=$(seconds "$slicer" --info "$tmp/after.stl")
    fi
    printf '%5s | %12s %12s | %12s %12s\n' "$size" "$ab" "$aa" "$sb" "$sa"
done
