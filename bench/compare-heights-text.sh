#!/usr/bin/env bash
# A banner text still with heights against today's text still, side by side in one run, as whole
# processes with no display:
#  - today's still (the "before" build's, when one is given) and this build's, every block the
#    same depth, and this build's still with --height-from brightness
#    --height 5:50 (256 levels) and with --height-from brightness --levels 16 --invert;
#  - two texts: "Vorrin 3D." in Liberation Sans bold, 32 pt (a 204 x 50 picture, 1920 x 1080
#    still), and a banner of 200 characters at 54 pt (a picture some 9000 pixels wide) drawn on
#    the tool's default area.
# Goal: the stills with heights take no longer than today's (medians within 5 %). A build that
# frames the relief by default is run with --view program, so that every build draws the
# program's view, like against like (framed, the long banner is drawn whole, not its first words).
# Runs interleaved A B C A B C, medians of RUNS runs each (default 11).
# Usage: bench/compare-heights-text.sh [build folder] [before build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
before=${2:-$build}
for program in "$build/vorrin3d-export" "$before/vorrin3d-export"; do
    [ -x "$program" ] || { echo "no $program: build the target vorrin3d-export" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY

python3 - "$tmp" "${RUNS:-11}" "$build/vorrin3d-export" "$before/vorrin3d-export" <<'PY'
import statistics, subprocess, sys, time
tmp, runs, tool, today = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
font = ["--font", "Liberation Sans", "--bold"]
texts = {
    "Vorrin 3D., 32 pt": ["--text", "Vorrin 3D.", *font, "--size", "32", "--size", "1920x1080"],
    "banner of 200 characters, 54 pt": ["--text", ("Vorrin 3D heights. " * 11)[:200], *font,
                                        "--size", "54"],
}
heights = {
    "today's still": (today, []),
    "this build, no heights": (tool, []),
    "heights 5:50, 256 levels": (tool, ["--height-from", "brightness", "--height", "5:50"]),
    "heights, 16 levels inverted": (tool, ["--height-from", "brightness", "--levels", "16",
                                           "--invert"]),
}
def knows_view(program):
    shown = subprocess.run([program, "--help"], capture_output=True, text=True).stdout
    return "--view" in shown
view = {program: (["--view", "program"] if knows_view(program) else []) for program in {tool, today}}
ok = True
for text_name, text in texts.items():
    times = {name: [] for name in heights}
    for _ in range(runs):
        for name, (program, options) in heights.items():  # interleaved
            command = [program, "--quiet", *text, *view[program], *options, f"{tmp}/still.bmp"]
            start = time.perf_counter()
            subprocess.run(command, check=True)
            times[name].append(time.perf_counter() - start)
    median = {name: statistics.median(t) for name, t in times.items()}
    base = median["today's still"]
    print(f"{text_name}:")
    for name, seconds in median.items():
        ratio = seconds / base
        passed = name == "today's still" or ratio <= 1.05
        ok = ok and passed
        print(f"  {name:30s} {seconds * 1000:8.1f} ms  {ratio:5.2f} x today's"
              + ("" if name == "today's still" else ("  ok" if passed else "  SLOWER")))
sys.exit(0 if ok else 1)
PY
