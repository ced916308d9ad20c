#!/usr/bin/env bash
# Assembling a 36-frame 600 x 400 animated GIF, in one run, side by side with ImageMagick:
#   animated_gif_save out.gif frames...        (the program's animated writer, all cores)
#   convert -delay 5 -loop 0 frames... -dither FloydSteinberg -colors 256 out.gif
# both whole processes on the same PPM frames, runs interleaved A B A B, medians; goal at most
# 1/6 of ImageMagick's time. Two frame sets: 600 x 400 windows moving over the photo-like
# picture (every frame full of colours) and over the screen-like one.
# Usage: bench/compare-animated-gif.sh [build folder]   RUNS=n runs of each (default 7)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/bench/animated_gif_save
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-7}
[ -x "$tool" ] || { echo "no $tool: build the target animated_gif_save first" >&2; exit 1; }
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for picture in photo screen; do
    mkdir "$tmp/$picture"
    for ((i = 0; i < 36; i++)); do
        "$convert" "$data/$picture.png" -crop "600x400+$((i * 36))+$((i * 18))" +repage \
            "$tmp/$picture/$(printf 'frame%02d' "$i").ppm"
    done
done

python3 - "$tmp" "$runs" "$tool" "$convert" "$(nproc)" <<'PY'
import glob, os, statistics, subprocess, sys, time
tmp, runs, tool, convert, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]

def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True)
    return (time.perf_counter() - start) * 1000

ok = True
print(f"36 frames of 600 x 400 into one animated GIF, whole processes on {cores} cores,")
print(f"{runs} interleaved runs each, medians (ms):")
print(f"{'frames':8} {'ImageMagick':>12} {'ours':>9} {'ours/IM':>8}   goal <= 1/6 = 0.167")
for p in ("photo", "screen"):
    frames = sorted(glob.glob(f"{tmp}/{p}/frame*.ppm"))
    theirs, ours = [], []
    for _ in range(runs):
        theirs.append(timed([convert, "-delay", "5", "-loop", "0", *frames, "-dither",
                             "FloydSteinberg", "-colors", "256", f"{tmp}/{p}-im.gif"]))
        ours.append(timed([tool, f"{tmp}/{p}-ours.gif", *frames]))
    t, o = statistics.median(theirs), statistics.median(ours)
    ok &= o / t <= 1 / 6
    print(f"{p:8} {t:12.1f} {o:9.1f} {o / t:8.3f}   {'met' if o / t <= 1 / 6 else 'NOT met'}")
print("Goal:", "met" if ok else "NOT met")
sys.exit(0 if ok else 1)
PY
