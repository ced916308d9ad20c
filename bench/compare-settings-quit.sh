#!/usr/bin/env bash
# Quitting with a bloated settings file: the time from Alt+F4 to the end of the process, for two
# builds of the program side by side, runs interleaved, medians. The settings file holds the
# layout and 800 000 other keys (about 13 MB) and is laid out afresh before every run, so every
# quit reads and writes the same file; the close writes it once, where a write per value rewrote
# it 14 times. Needs a display with a window manager (openbox is started when none runs) and
# xdotool: xvfb-run -a bench/compare-settings-quit.sh <other build's program> [this program]
#   RUNS=n runs of each (default 3)   KEYS=n other keys (default 800000)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
before=${1:?name the program of the other build}
after=${2:-$here/../build/vorrin3d}
for program in "$before" "$after"; do
    [ -x "$program" ] || { echo "no program $program" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no display: run under xvfb-run -a" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/settings-quit.XXXXXX")
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
if command -v openbox >/dev/null && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi

python3 - "$work/bloated.conf" "${KEYS:-800000}" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("[Option]\nWidth=600\nHeigth=400\nLeft=10\nTop=10\n")
    for i in range(int(sys.argv[2])):
        f.write(f"Other{i:06d}=value {i}\n")
PY

# One quit: the seconds from the key to the process's end, and the number of keys kept.
quit_once() {
    local program=$1 config=$work/config
    rm -rf "$config"
    mkdir -p "$config/Qelt"
    cp "$work/bloated.conf" "$config/Qelt/Vorrin3D.conf"
    XDG_CONFIG_HOME=$config "$program" >/dev/null 2>&1 &
    local pid=$!
    local window
    window=$(timeout 120 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    sleep 1
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    local start end
    start=$(date +%s.%N)
    xdotool key --clearmodifiers alt+F4
    wait "$pid" || true
    end=$(date +%s.%N)
    local keys
    keys=$(grep -c '=' "$config/Qelt/Vorrin3D.conf")
    echo "$start $end $keys"
}

results=$work/results
for ((run = 1; run <= ${RUNS:-3}; ++run)); do
    for side in before after; do
        program=$before
        [ "$side" = after ] && program=$after
        read -r start end keys < <(quit_once "$program")
        echo "$side $start $end $keys" >>"$results"
        echo "run $run $side: $(python3 -c "print(f'{$end - $start:.2f}')") s, $keys keys kept" >&2
    done
done
python3 - "$results" <<'PY'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    side, start, end, keys = line.split()
    times.setdefault(side, []).append(float(end) - float(start))
b, a = statistics.median(times["before"]), statistics.median(times["after"])
print(f"quit with a bloated settings file, median of {len(times['after'])} interleaved runs: "
      f"before {b:.2f} s, after {a:.2f} s ({b / a:.1f} x)")
PY
