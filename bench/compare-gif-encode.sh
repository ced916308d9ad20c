#!/usr/bin/env bash
# Side by side on the two 1920 x 1080 benchmark pictures, in one run: this program's GIF writer
# (whole conversion and file write) against ImageMagick's
#   convert in.ppm -dither FloydSteinberg -colors 256 out.gif
# and its LZW stage against giflib's EGifPutLine on the same indices (both from gif_encode_bench).
# Usage: bench/compare-gif-encode.sh [build folder]   (RUNS=n sets the ImageMagick runs, best kept)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/gif_encode_bench
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-5}

[ -x "$bench" ] || { echo "no $bench: build the target gif_encode_bench first" >&2; exit 1; }
# ImageMagick itself, not a wrapper in front of it, so that only its own work is timed.
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

now_ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1e6 }'; }

declare -A magick
for picture in photo screen; do
    "$convert" "$data/$picture.png" "$tmp/$picture.ppm"
    best=
    for ((i = 0; i < runs; i++)); do
        start=$(now_ms)
        "$convert" "$tmp/$picture.ppm" -dither FloydSteinberg -colors 256 "$tmp/$picture-im.gif"
        end=$(now_ms)
        took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
        best=$(awk -v a="$best" -v b="$took" 'BEGIN { if (a == "" || b < a) print b; else print a }')
    done
    magick[$picture]=$best
done

VORRIN_BENCH_DATA_DIR=$data "$bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$tmp/ours.json"

python3 - "$tmp/ours.json" "${magick[photo]}" "${magick[screen]}" <<'EOF'
import json, sys
report = json.load(open(sys.argv[1]))
median = {b["run_name"]: b["real_time"] for b in report["benchmarks"]
          if b.get("aggregate_name") == "median"}
magick = {"photo": float(sys.argv[2]), "screen": float(sys.argv[3])}
ok = True
print(f"{'picture':8} {'ImageMagick':>12} {'ours':>9} {'speed-up':>9}   (whole conversion and write, ms)")
for p in ("photo", "screen"):
    ours = median[f"GifWrite/{p}"]
    ratio = magick[p] / ours
    ok &= ratio >= 4
    print(f"{p:8} {magick[p]:12.1f} {ours:9.1f} {ratio:8.1f}x")
print(f"{'picture':8} {'giflib':>12} {'ours':>9} {'speed-up':>9}   (LZW stage alone, ms)")
for p in ("photo", "screen"):
    ours, theirs = median[f"Lzw/ours/{p}"], median.get(f"Lzw/giflib/{p}")
    if theirs is None:
        print(f"{p:8} {'(no giflib)':>12} {ours:9.1f}")
        continue
    ok &= theirs >= ours
    print(f"{p:8} {theirs:12.1f} {ours:9.1f} {theirs / ours:8.2f}x")
print("targets (4x ImageMagick, at least giflib's speed):", "met" if ok else "NOT met")
sys.exit(0 if ok else 1)
EOF
