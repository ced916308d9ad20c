#!/usr/bin/env bash
# The export tool's turntables and still, side by side with another build of it (today's main),
# as whole processes with no display: a 300 x 300 crop of the photo-like picture (nearly every
# pixel a block) drawn as
#   still.png             a 600 x 400 still
#   turn36.gif            a 36-frame 600 x 400 turntable
#   turn360.gif           the same with 360 frames
# each run of each build in turn (A B A B ...), medians of RUNS runs of wall time and peak
# memory (the tool and its drawing workers together). Goals: the 36-frame turntable at most 1/3
# of the other build's time; the 360-frame one's peak at most 1.2 x the 36-frame one's. The same
# two with one drawing worker are shown too. The two builds' files must be the same bytes, which
# the script checks too.
# Usage: bench/compare-turntable.sh OTHER_BUILD [build folder]
#   (the build folder defaults to build/ beside this folder)   RUNS=n (default 3)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 OTHER_BUILD [build folder]" >&2; exit 2; }
theirs=$1/vorrin3d-export
ours=${2:-$here/../build}/vorrin3d-export
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-3}
for program in "$ours" "$theirs"; do
    [ -x "$program" ] || { echo "no $program: build vorrin3d-export first" >&2; exit 1; }
done
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY
"$convert" "$data/photo.png" -crop 300x300+200+100 +repage -type TrueColor "BMP3:$tmp/photo300.bmp"

python3 - "$tmp" "$runs" "$ours" "$theirs" "$(nproc)" <<'PY'
import os, statistics, subprocess, sys, time
tmp, runs, ours, theirs, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
picture = f"{tmp}/photo300.bmp"
common = ["--quiet", "--size", "600x400", "--angles", "2,0,0", "--scale", "3", "--offset", "-10,-10"]
jobs = {
    "still.png": common + [picture],
    "turn36.gif": common + ["--turntable", "36", picture],
    "turn360.gif": common + ["--turntable", "360", picture],
}

def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0

def tree(pid):
    """The process and its children (the drawing workers)."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [pid] + [int(c) for c in f.read().split()]
    except OSError:
        return [pid]

def run(program, arguments, output):
    """Wall seconds and peak memory (MB) of one whole process with its workers: the highest sum
    of their proportional set sizes, sampled every 10 ms (pages they share counted once)."""
    start = time.perf_counter()
    child = subprocess.Popen([program, *arguments, output])
    peak = 0
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        peak = max(peak, sum(pss_kib(p) for p in tree(child.pid)))
        time.sleep(0.01)
    seconds = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{program} {' '.join(arguments)} failed ({status})")
    return seconds, max(peak, usage.ru_maxrss) / 1024

figures = {(build, name): ([], []) for build in ("before", "after") for name in jobs}
for _ in range(runs):
    for name, arguments in jobs.items():
        for build, program in (("before", theirs), ("after", ours)):
            seconds, peak = run(program, arguments, f"{tmp}/{build}-{name}")
            figures[(build, name)][0].append(seconds)
            figures[(build, name)][1].append(peak)

def median(build, name, which):
    return statistics.median(figures[(build, name)][which])

# One drawing worker of this build, 36 and 360 frames: the stream alone, without the workers'
# own spread (each worker's driver holds more once it has drawn the views with the most
# triangles in a tile, which a worker of a short turntable may never draw).
single = {n: ([], []) for n in ("turn36.gif", "turn360.gif")}
for _ in range(runs):
    for name in single:
        seconds, peak = run(ours, jobs[name] + ["--jobs", "1"], f"{tmp}/one-{name}")
        single[name][0].append(seconds)
        single[name][1].append(peak)

same = all(open(f"{tmp}/before-{n}", "rb").read() == open(f"{tmp}/after-{n}", "rb").read()
           for n in jobs)
print(f"a 300 x 300 photo crop drawn 600 x 400, whole processes on {cores} cores, no display,")
print(f"medians of {runs} interleaved runs")
print(f"{'output':14} {'before s':>9} {'after s':>9} {'after/before':>13} "
      f"{'before MB':>10} {'after MB':>9}")
for name in jobs:
    b, a = median("before", name, 0), median("after", name, 0)
    print(f"{name:14} {b:9.2f} {a:9.2f} {a / b:13.3f} "
          f"{median('before', name, 1):10.0f} {median('after', name, 1):9.0f}")
ok = True
ratio = median("after", "turn36.gif", 0) / median("before", "turn36.gif", 0)
ok &= ratio <= 1 / 3
print(f"36 frames: after / before time {ratio:.3f}, goal <= 0.333: {'ok' if ratio <= 1 / 3 else 'MISSED'}")
growth = median("after", "turn360.gif", 1) / median("after", "turn36.gif", 1)
ok &= growth <= 1.2
print(f"peak of 360 frames / peak of 36: {growth:.2f}, goal <= 1.2: {'ok' if growth <= 1.2 else 'MISSED'}")
one = statistics.median(single["turn360.gif"][1]) / statistics.median(single["turn36.gif"][1])
print(f"one worker (--jobs 1): 36 frames {statistics.median(single['turn36.gif'][0]):.2f} s "
      f"{statistics.median(single['turn36.gif'][1]):.0f} MB, 360 frames "
      f"{statistics.median(single['turn360.gif'][0]):.2f} s "
      f"{statistics.median(single['turn360.gif'][1]):.0f} MB: peak ratio {one:.2f}")
print(f"files byte-identical between the builds: {'yes' if same else 'NO'}")
ok &= same
sys.exit(0 if ok else 1)
PY
