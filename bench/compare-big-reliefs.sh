#!/usr/bin/env bash
# Big reliefs, two builds side by side (medians of RUNS interleaved runs, before and after in
# turn):
#  - the window program on an N x N photo (1000², --quick 300²) under Xvfb and openbox, timed
#    from outside by a screen probe that compares the window's pixels with the frame each step
#    ends on: start to picture on screen, CPU time the program still spends after that, one
#    expose (a window mapped over it and taken away) until the relief is back, a burst of 4
#    wheel notches until the last frame is on screen, and the window's peak memory;
#  - the export tool: a still PNG of the same photo and a 36-frame turntable GIF of a 300²
#    photo (--quick 100²), time and peak memory;
#  - the text series: a line of 1000 and 2000 characters (--quick 1000) at 54 pt through the
#    tool (Create text draws its picture the same way), of prose and (not with --quick) of
#    wide letters;
#  - growth against the number of blocks: the tool's still of 100², 300², 1000² and 2000²
#    (--quick 100², 300²) photos, time and peak memory per block.
# The photos are scaled from shared/bench/photo.png with ImageMagick into a temporary folder.
# The frames each window step ends on are taken from one untimed run of each build first; the
# two builds must show the same frames (the check prints a warning where they do not).
#
# Usage: bench/compare-big-reliefs.sh [--quick] BEFORE_BUILD [AFTER_BUILD]
#        (AFTER_BUILD defaults to ./build; RUNS=n, default 3; VORRIN_BENCH_DATA_DIR names the
#        folder of photo.png when it is not ../shared/bench beside the checkout)
set -euo pipefail

quick=0
builds=()
for arg in "$@"; do
    case $arg in
        --quick) quick=1 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) builds+=("$arg") ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
[ ${#builds[@]} -ge 1 ] || { echo "usage: $0 [--quick] BEFORE_BUILD [AFTER_BUILD]" >&2; exit 2; }
before=$(cd "${builds[0]}" && pwd)
after=$(cd "${builds[1]:-$here/../build}" && pwd)
runs=${RUNS:-3}
photo=$(cd "$here/../.." && pwd)/shared/bench/photo.png
[ -z "${VORRIN_BENCH_DATA_DIR:-}" ] || photo=$VORRIN_BENCH_DATA_DIR/photo.png

for build in "$before" "$after"; do
    for program in vorrin3d vorrin3d-export; do
        [ -x "$build/$program" ] || { echo "no $build/$program" >&2; exit 1; }
    done
done
for tool in Xvfb openbox xdotool xprop cc convert; do
    command -v $tool >/dev/null || { echo "$tool is missing (scripts/install-deps)" >&2; exit 1; }
done
[ -f "$photo" ] || { echo "no $photo" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb= wm=
trap '[ -n "$wm" ] && kill $wm 2>/dev/null; [ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT

cc -O2 -o "$tmp/screen-probe" "$here/screen-probe.c" -lX11

if [ $quick = 1 ]; then
    window_side=300 turn_side=100 sides="100 300" lengths="1000"
else
    window_side=1000 turn_side=300 sides="100 300 1000 2000" lengths="1000 2000"
fi
for side in $(printf '%s\n' $sides $window_side $turn_side | sort -un); do
    convert "$photo" -resize "${side}x${side}!" -quality 90 "$tmp/photo$side.jpg"
done

# A display of its own with its window manager, as the window tests have.
exec 3>"$tmp/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$tmp/displayfd" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$tmp/displayfd")"
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

python3 - "$tmp" "$runs" "$before" "$after" "$window_side" "$turn_side" "$sides" "$lengths" "$quick" <<'PY'
import os, resource, statistics, subprocess, sys, time

tmp, runs, before, after = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
window_side, turn_side = int(sys.argv[5]), int(sys.argv[6])
sides = [int(s) for s in sys.argv[7].split()]
lengths = [int(n) for n in sys.argv[8].split()]
quick = sys.argv[9] == "1"
probe = f"{tmp}/screen-probe"
builds = {"before": before, "after": after}
ticks = os.sysconf("SC_CLK_TCK")
# The part of the drawing area right of the General control window, where the relief lies.
region = ["340", "60", "250", "290"]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def wait_idle(pid, quiet=1.0, timeout=300):
    """Waits until the process has used no CPU for `quiet` seconds; returns its CPU time then."""
    last, since, start = cpu_seconds(pid), time.perf_counter(), time.perf_counter()
    while time.perf_counter() - start < timeout:
        time.sleep(0.05)
        now = cpu_seconds(pid)
        if now != last:
            last, since = now, time.perf_counter()
        elif time.perf_counter() - since >= quiet:
            return now
    return last


def probe_out(*args, timeout=600):
    result = subprocess.run([probe, *args], capture_output=True, text=True, timeout=timeout)
    return result.stdout.strip()


def main_window(pid, timeout=120):
    start = time.perf_counter()
    while time.perf_counter() - start < timeout:
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                                "--name", "^Vorrin 3D$"], capture_output=True, text=True)
        # The newest: Qt may replace the window it showed first while it starts.
        if found.stdout.split():
            return found.stdout.split()[-1]
        time.sleep(0.01)
    raise RuntimeError("the main window did not show")


def wait_frame(pid, frame, timeout=600):
    """Waits until the main window shows `frame`, finding the window again should it change."""
    start = time.perf_counter()
    while time.perf_counter() - start < timeout:
        if probe_out("wait", main_window(pid), *region, frame, "0.5") != "timeout":
            return
    raise RuntimeError("the window did not show the frame")


def wheel_burst(window):
    subprocess.run(["xdotool", "mousemove", "--window", window, "470", "200",
                    "click", "--repeat", "4", "--delay", "1", "4"], check=True)


def window_session(build, picture, frames=None):
    """One start of the program on the picture. Without `frames`, an untimed run that records
    the frame after the open and after the wheel burst; with them, the timed figures."""
    env = dict(os.environ, XDG_CONFIG_HOME=f"{tmp}/config-{time.monotonic_ns()}")
    start = time.perf_counter()
    program = subprocess.Popen([f"{build}/vorrin3d", picture], cwd=tmp, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        main_window(program.pid)
        figures = {}
        if frames is None:
            wait_idle(program.pid, quiet=2.0)
            opened = probe_out("hash", main_window(program.pid), *region)
            wheel_burst(main_window(program.pid))
            wait_idle(program.pid, quiet=2.0)
            return opened, probe_out("hash", main_window(program.pid), *region)
        wait_frame(program.pid, frames[0])
        figures["open"] = time.perf_counter() - start
        window = main_window(program.pid)
        shown = cpu_seconds(program.pid)
        figures["cpu_after"] = wait_idle(program.pid) - shown
        cpu = cpu_seconds(program.pid)
        start = time.perf_counter()
        probe_out("cover", window)
        wait_frame(program.pid, frames[0])
        figures["expose"] = time.perf_counter() - start
        cpu = wait_idle(program.pid) - cpu
        figures["expose_cpu"] = cpu
        cpu = cpu_seconds(program.pid)
        start = time.perf_counter()
        wheel_burst(window)
        wait_frame(program.pid, frames[1])
        figures["wheel"] = time.perf_counter() - start
        figures["wheel_cpu"] = wait_idle(program.pid) - cpu
        figures["memory"] = peak_rss_mb(program.pid)
        return figures
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()


frames_itself = {}


def program_placement(tool):
    """["--view", "program"] for a tool that frames the relief by default, so that every build
    draws the program's view, like against like; nothing for one that knows no other."""
    if tool not in frames_itself:
        text = subprocess.run([tool, "--help"], capture_output=True, text=True).stdout
        frames_itself[tool] = "--view" in text
    return ["--view", "program"] if frames_itself[tool] else []


def tool_run(command):
    """Wall time and peak resident memory (MB) of one run of the tool."""
    command = command[:1] + program_placement(command[0]) + command[1:]
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=tmp, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if status != 0:
        raise RuntimeError(f"{' '.join(command[:3])}... failed")
    return {"time": seconds, "memory": usage.ru_maxrss / 1024}


def interleaved(job):
    """Medians over `runs` runs of job(build), the builds in turn."""
    samples = {name: [] for name in builds}
    for _ in range(runs):
        for name, build in builds.items():
            samples[name].append(job(build))
    return {name: {key: statistics.median(s[key] for s in samples[name]) for key in samples[name][0]}
            for name in builds}


def row(what, figures, key, unit, scale=1.0):
    b, a = figures["before"][key] * scale, figures["after"][key] * scale
    ratio = f"{a / b:6.2f}x" if b > 0 else "     -"
    print(f"{what:52} {b:10.2f} {a:10.2f} {unit:3}  after/before {ratio}", flush=True)


print(f"before: {before}\nafter:  {after}\nmedians of {runs} interleaved runs\n", flush=True)
print(f"{'':52} {'before':>10} {'after':>10}")

# The window.
picture = f"{tmp}/photo{window_side}.jpg"
# The frames the steps end on, from untimed runs; the two builds must agree (a run that went
# quiet for a moment before its last frame is taken again).
for attempt in range(3):
    frames = {name: window_session(build, picture) for name, build in builds.items()}
    if frames["before"] == frames["after"]:
        break
else:
    print("warning: the two builds end on different frames", flush=True)
window = interleaved(lambda build: window_session(
    build, picture, frames["before"] if build == before else frames["after"]))
side = f"{window_side}²"
row(f"window {side}: start to picture on screen", window, "open", "s")
row(f"window {side}: CPU after the picture shows", window, "cpu_after", "s")
row(f"window {side}: one expose, until the relief is back", window, "expose", "s")
row(f"window {side}: one expose, CPU", window, "expose_cpu", "s")
row(f"window {side}: 4 wheel notches, until the last frame", window, "wheel", "s")
row(f"window {side}: 4 wheel notches, CPU", window, "wheel_cpu", "s")
row(f"window {side}: peak memory", window, "memory", "MB")

# The tool.
still = interleaved(lambda build: tool_run(
    [f"{build}/vorrin3d-export", "--quiet", picture, f"{tmp}/still.png"]))
row(f"tool {side}: still PNG", still, "time", "s")
row(f"tool {side}: still PNG, peak memory", still, "memory", "MB")
turn = interleaved(lambda build: tool_run(
    [f"{build}/vorrin3d-export", "--quiet", "--turntable", "36", f"{tmp}/photo{turn_side}.jpg",
     f"{tmp}/turn.gif"]))
row(f"tool {turn_side}²: 36-frame turntable", turn, "time", "s")
row(f"tool {turn_side}²: 36-frame turntable, peak memory", turn, "memory", "MB")

# The text series: prose, and (not with --quick) wide letters, whose many edges made the
# picture's drawing grow fastest.
texts = {"": "The quick brown fox jumps over the lazy dog. " * 100}
if not quick:
    texts["wide "] = "WWWWMMMM" * 500
for kind, letters in texts.items():
    for length in lengths:
        text = interleaved(lambda build: tool_run(
            [f"{build}/vorrin3d-export", "--quiet", "--size", "54", "--text", letters[:length],
             f"{tmp}/text.png"]))
        what = f"tool: {kind}text of {length} characters at 54 pt"
        row(what, text, "time", "s")
        row(f"{what}, peak memory", text, "memory", "MB")

# Growth against the number of blocks: time and memory per block should stay flat.
print(f"\ngrowth (tool still PNG)      {'~blocks':>9} {'before s':>9} {'after s':>9} "
      f"{'before us/blk':>13} {'after us/blk':>12} {'before MB':>9} {'after MB':>9} "
      f"{'before B/blk':>12} {'after B/blk':>11}")
for s in sides:
    blocks = s * s
    g = interleaved(lambda build: tool_run(
        [f"{build}/vorrin3d-export", "--quiet", f"{tmp}/photo{s}.jpg", f"{tmp}/growth.png"]))
    b, a = g["before"], g["after"]
    print(f"  {s}²{'':{24 - len(str(s))}} {blocks:9d} {b['time']:9.2f} {a['time']:9.2f} "
          f"{b['time'] / blocks * 1e6:13.2f} {a['time'] / blocks * 1e6:12.2f} "
          f"{b['memory']:9.0f} {a['memory']:9.0f} "
          f"{b['memory'] * 2**20 / blocks:12.0f} {a['memory'] * 2**20 / blocks:11.0f}", flush=True)
PY
