#!/usr/bin/env bash
# Side by side on the two 1920 x 1080 benchmark pictures, in one run, pinned to one core:
#  1. the whole GIF save as a process (gif_save: read the picture, write the GIF with the
#     program's writer) against ImageMagick's whole process
#       convert in.ppm -dither FloydSteinberg -colors 256 out.gif
#     on the same PPM, runs interleaved A B A B, medians of both; goal at most 1/6 of its time;
#  2. the quantise + dither stage alone (TGIFImage::Add) in ns per pixel; goal at most 15;
#  3. the LZW stage against giflib's EGifPutLine on the same indices (both in gif_encode_bench).
# Usage: bench/compare-gif-encode.sh [build folder]
#   RUNS=n    runs of each process (default 11)     CPU=n   the core to pin to (default 2)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/bench/gif_save
bench=$build/bench/gif_encode_bench
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-11}
cpu=${CPU:-2}

for program in "$tool" "$bench"; do
    [ -x "$program" ] || { echo "no $program: build the targets gif_save and gif_encode_bench" >&2; exit 1; }
done
# ImageMagick itself, not a wrapper in front of it, so that only its own work is timed.
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for picture in photo screen; do
    "$convert" "$data/$picture.png" "$tmp/$picture.ppm"
done

VORRIN_BENCH_DATA_DIR=$data taskset -c "$cpu" "$bench" --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$tmp/stages.json"

python3 - "$tmp" "$runs" "$cpu" "$tool" "$convert" <<'PY'
import json, statistics, subprocess, sys, time
tmp, runs, cpu, tool, convert = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]

def timed(command):
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", cpu] + command, check=True)
    return (time.perf_counter() - start) * 1000

ok = True
print(f"Whole process, pinned to core {cpu}, {runs} interleaved runs each, medians (ms):")
print(f"{'picture':8} {'ImageMagick':>12} {'ours':>9} {'ours/IM':>8}   goal <= 1/6 = 0.167 (then 0.100)")
for p in ("photo", "screen"):
    source = f"{tmp}/{p}.ppm"
    theirs, ours = [], []
    for _ in range(runs):
        theirs.append(timed([convert, source, "-dither", "FloydSteinberg", "-colors", "256",
                             f"{tmp}/{p}-im.gif"]))
        ours.append(timed([tool, source, f"{tmp}/{p}-ours.gif"]))
    t, o = statistics.median(theirs), statistics.median(ours)
    ok &= o / t <= 1 / 6
    print(f"{p:8} {t:12.1f} {o:9.1f} {o / t:8.3f}   {'met' if o / t <= 1 / 6 else 'NOT met'}"
          f"{' (and 1/10)' if o / t <= 0.1 else ''}")

report = json.load(open(f"{tmp}/stages.json"))
median = {b["run_name"]: b for b in report["benchmarks"] if b.get("aggregate_name") == "median"}
print("\nQuantise + dither (Add) alone, in process, median of 7:")
for p in ("photo", "screen"):
    b = median[f"Add/{p}"]
    ns = b["real_time"] * 1e6 / (1920 * 1080)  # real_time is in ms
    if p == "photo":
        ok &= ns <= 15
    print(f"{p:8} {b['real_time']:8.1f} ms  {ns:6.1f} ns per pixel"
          f"{'   goal <= 15: ' + ('met' if ns <= 15 else 'NOT met') if p == 'photo' else ''}")
print("\nLZW stage alone against giflib, in process, median of 7 (ms):")
for p in ("photo", "screen"):
    o, t = median[f"Lzw/ours/{p}"]["real_time"], median.get(f"Lzw/giflib/{p}")
    if t is None:
        print(f"{p:8} {'(no giflib)':>12} {o:9.1f}")
        continue
    t = t["real_time"]
    print(f"{p:8} giflib {t:8.1f}  ours {o:8.1f}  ours/giflib {o / t:6.2f}")
print("\nGoals:", "met" if ok else "NOT met")
sys.exit(0 if ok else 1)
PY
