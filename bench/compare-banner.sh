#!/usr/bin/env bash
# A text banner as a user makes one, side by side with OpenSCAD's --render PNG of
# linear_extrude() text() at the same size, whole processes, one run:
#   - "Vorrin 3D." in Liberation Sans bold, 32 pt (a 204 x 50 picture), written as a 1920 x 1080
#     PNG by vorrin3d-export with no display, framed (the default), with --antialias 1 and 4;
#   - OpenSCAD 2021's `--render --imgsize=1920,1080` PNG of the same text extruded 5 mm. OpenSCAD
#     needs an X display for its offscreen view: it is timed both through xvfb-run (as a user
#     without a screen runs it) and on an Xvfb display that is already running.
# Goal: the still in at most half of OpenSCAD's time.
# Runs interleaved, medians of RUNS runs each (default 11).
# Usage: bench/compare-banner.sh [build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/vorrin3d-export
[ -x "$tool" ] || { echo "no $tool: build the target vorrin3d-export" >&2; exit 1; }
command -v openscad >/dev/null || { echo "openscad is missing (scripts/install-deps)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/install-deps)" >&2; exit 1; }

tmp=$(mktemp -d)
display=:$((200 + RANDOM % 500))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
sleep 1
echo 'linear_extrude(5) text("Vorrin 3D.", size=10, font="Liberation Sans:style=Bold");' \
    >"$tmp/banner.scad"

python3 - "$tmp" "${RUNS:-11}" "$tool" "$display" <<'PY'
import os, statistics, subprocess, sys, time
tmp, runs, tool, display = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
text = ["--text", "Vorrin 3D.", "--font", "Liberation Sans", "--bold", "--point-size", "32",
        "--size", "1920x1080"]
scad = ["openscad", "--render", "--imgsize=1920,1080", "-o", f"{tmp}/scad.png", f"{tmp}/banner.scad"]
headless = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
shown = dict(headless, DISPLAY=display)
commands = {
    "vorrin3d-export": ([tool, *text, f"{tmp}/still.png"], headless),
    "vorrin3d-export --antialias 4": ([tool, *text, "--antialias", "4", f"{tmp}/smooth.png"], headless),
    "OpenSCAD through xvfb-run": (["xvfb-run", "-a", *scad], headless),
    "OpenSCAD on a running display": (scad, shown),
}
times = {name: [] for name in commands}
for _ in range(runs):
    for name, (command, env) in commands.items():  # interleaved
        start = time.perf_counter()
        subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        times[name].append(time.perf_counter() - start)
median = {name: statistics.median(t) for name, t in times.items()}
for name, seconds in median.items():
    line = f"{name:32s} {seconds * 1000:7.0f} ms"
    if name.startswith("vorrin3d"):
        line += "".join(f"   {seconds / median[o]:4.2f} x {o}" for o in median if o.startswith("OpenSCAD"))
    print(line)
PY
