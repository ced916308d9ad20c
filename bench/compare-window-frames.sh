#!/usr/bin/env bash
# The window program's frames on a big relief, two builds side by side: a 1000 x 1000 photo-like
# picture (one million blocks) opened from the command line, on a display of its own (Xvfb) under
# the openbox window manager, as on a desktop. For each build, per run:
#  1. open -> shown: from the start of the process until the relief is on screen;
#  2. after shown: the CPU seconds the program spends from then until it falls idle (frames
#     drawn again for nothing show here);
#  3. expose: a window (xev) put over the relief and taken away again; the CPU seconds the
#     program spends on the uncovered area;
#  4. wheel burst: four wheel notches sent at once (xdotool click --repeat 4 --delay 0 4); the
#     seconds until the program falls idle after its last frame, and its CPU seconds.
# The builds run interleaved (A B A B ...); medians of RUNS runs (default 3), with the lowest and
# highest in brackets.
# Usage: bench/compare-window-frames.sh BEFORE-BUILD [AFTER-BUILD]   (RUNS=n, default 3)
#   AFTER-BUILD defaults to build/ of this checkout; the photo is photo.png of
#   VORRIN_BENCH_DATA_DIR (default ../shared/bench beside the checkout).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { sed -n 2,15p "$0" >&2; exit 2; }
before=$1
after=${2:-$here/../build}
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
runs=${RUNS:-3}
for program in "$after/vorrin3d" "$before/vorrin3d"; do
    [ -x "$program" ] || { echo "no $program" >&2; exit 1; }
done
for tool in xdotool xev import Xvfb openbox; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 1; }
done
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
[ -f "$data/photo.png" ] || { echo "no $data/photo.png (set VORRIN_BENCH_DATA_DIR)" >&2; exit 1; }
"$convert" "$data/photo.png" -resize '1000x1000!' -quality 90 "$tmp/photo1000.jpg"

cat >"$tmp/measure.py" <<'PY'
import os, statistics, subprocess, sys, time

tmp, runs = sys.argv[1], int(sys.argv[2])
builds = {"before": sys.argv[4], "after": sys.argv[3]}
picture = f"{tmp}/photo1000.jpg"
tick = os.sysconf("SC_CLK_TCK")


def cpu(pid):
    # user + system time of the whole process (GL's drawing threads included), in seconds
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / tick


def wait_idle(pid, quiet=1.0, limit=120.0):
    """Waits until the process has used no CPU for `quiet` seconds; returns the moment of its
    last use of CPU."""
    start = time.monotonic()
    last_cpu, last_busy = cpu(pid), time.monotonic()
    while time.monotonic() - start < limit:
        time.sleep(0.05)
        now_cpu = cpu(pid)
        if now_cpu > last_cpu + 0.015:
            last_cpu, last_busy = now_cpu, time.monotonic()
        elif time.monotonic() - last_busy >= quiet:
            break
    return last_busy


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                          text=True).stdout


def main_window(pid):
    for _ in range(400):
        try:
            out = xdo("search", "--onlyvisible", "--pid", str(pid), "--name", "^Vorrin 3D$")
            geometry = dict(line.split("=") for line in
                            xdo("getwindowgeometry", "--shell", out.split()[0]).split())
            geometry = {k: int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")}
            # The window shows at its start-up size of 600 x 400 (less the frame's share).
            if geometry["WIDTH"] >= 590:
                return geometry
        except (subprocess.CalledProcessError, IndexError):
            time.sleep(0.02)
    raise RuntimeError("the main window did not show")


def pixel(x, y):
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8",
                          "txt:-"], capture_output=True, text=True).stdout
    return out.splitlines()[-1].split()[2] if out else ""


def one_run(program):
    env = dict(os.environ, XDG_CONFIG_HOME=f"{tmp}/config-{time.monotonic_ns()}")
    started = time.monotonic()
    app = subprocess.Popen([program, picture], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        w = main_window(app.pid)
        # Right of and below the viewport's centre the relief covers the drawing area.
        x, y = w["X"] + w["WIDTH"] * 3 // 4, w["Y"] + w["HEIGHT"] * 3 // 5
        # The drawing area is white until the relief is drawn.
        while pixel(x, y) != "#FFFFFF" and time.monotonic() - started < 20:
            time.sleep(0.02)
        while pixel(x, y) in ("", "#FFFFFF"):
            time.sleep(0.02)
        shown = time.monotonic()
        at_shown = cpu(app.pid)
        wait_idle(app.pid)
        after_shown = cpu(app.pid) - at_shown

        # A window over the relief, taken away again.
        cover = subprocess.Popen(["xev", "-geometry", f"300x200+{x - 150}+{y - 100}"],
                                 stdout=subprocess.DEVNULL)
        time.sleep(1.0)
        wait_idle(app.pid, quiet=0.5)
        at_cover = cpu(app.pid)
        cover.kill()
        cover.wait()
        wait_idle(app.pid)
        expose = cpu(app.pid) - at_cover

        xdo("mousemove", str(x), str(y))
        wait_idle(app.pid, quiet=0.5)
        at_wheel, wheel_start = cpu(app.pid), time.monotonic()
        xdo("click", "--repeat", "4", "--delay", "0", "4")
        last = wait_idle(app.pid)
        return {"open -> shown (s)": shown - started, "after shown (CPU s)": after_shown,
                "expose (CPU s)": expose, "wheel burst (s)": last - wheel_start,
                "wheel burst (CPU s)": cpu(app.pid) - at_wheel}
    finally:
        app.kill()
        app.wait()


results = {name: [] for name in builds}
for _ in range(runs):
    for name, build in builds.items():  # interleaved
        results[name].append(one_run(f"{build}/vorrin3d"))

print(f"1000 x 1000 photo, medians of {runs} runs, before: {builds['before']}, "
      f"after: {builds['after']}")
print(f"{'':24}{'before':>22}{'after':>22}")
for key in results["after"][0]:
    cells = []
    for name in builds:
        values = [r[key] for r in results[name]]
        cells.append(f"{statistics.median(values):.2f} ({min(values):.2f}-{max(values):.2f})")
    print(f"{key:24}{cells[0]:>22}{cells[1]:>22}")
PY

"$here/../tests/support/with-display" python3 "$tmp/measure.py" "$tmp" "$runs" "$after" "$before"
