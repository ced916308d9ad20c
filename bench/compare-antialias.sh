#!/usr/bin/env bash
# The cost of smooth edges: the export tool's still of the README's banner text ("Vorrin 3D",
# bold, 32 points: a text picture of about 200 x 50 pixels) at 1920 x 1080, --antialias 1
# against --antialias 4 (and 2 and 8, for the curve), as whole processes with no display, each
# setting run in turn (1 4 2 8 1 4 2 8 ...), medians of RUNS runs of wall time and peak memory.
# Goal: --antialias 4 at most 2 x the time of --antialias 1.
# Usage: bench/compare-antialias.sh [build folder]   RUNS=n (default 7)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../build}/vorrin3d-export
runs=${RUNS:-7}
[ -x "$tool" ] || { echo "no $tool: build vorrin3d-export first" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY

python3 - "$tmp" "$runs" "$tool" <<'PY'
import os, statistics, subprocess, sys, time
tmp, runs, tool = sys.argv[1], int(sys.argv[2]), sys.argv[3]
common = ["--quiet", "--text", "Vorrin 3D", "--bold", "--size", "32", "--angles", "1,2,0",
          "--size", "1920x1080"]
settings = [1, 4, 2, 8]
times = {n: [] for n in settings}
peaks = {n: [] for n in settings}
for _ in range(runs):
    for n in settings:
        start = time.perf_counter()
        process = subprocess.Popen([tool, "--antialias", str(n)] + common + [f"{tmp}/still{n}.png"])
        _, status, usage = os.wait4(process.pid, 0)
        times[n].append(time.perf_counter() - start)
        peaks[n].append(usage.ru_maxrss / 1024)
        if status != 0:
            sys.exit(f"--antialias {n} failed")
base = statistics.median(times[1])
print(f"banner still at 1920 x 1080, medians of {runs} interleaved runs")
print("antialias   time      x antialias 1   peak memory")
for n in sorted(settings):
    t = statistics.median(times[n])
    print(f"{n:>9}   {t:6.3f} s  {t / base:8.2f}        {statistics.median(peaks[n]):7.0f} MB")
PY
