#!/usr/bin/env bash
# The export tool's speed, side by side in one run, as whole processes with no display:
#  1. a 1920 x 1080 still of a 200 x 50 text relief ("Vorrin 3D." in Liberation Sans bold,
#     32 pt: a 204 x 50 picture), written as BMP; goal at most 0.5 s;
#  2. a 36-frame 600 x 400 turntable GIF of the same relief; goal at most 3 s;
#  3. the GIF assembly of those 36 frames (animated_gif_save: read the frames, write the
#     animated GIF with the program's writer) against ImageMagick's
#       convert -delay 5 -loop 0 frames... -dither FloydSteinberg -colors 256 out.gif
#     on the same PPM frames, runs interleaved A B A B; goal at most 1/6 of its time.
# Medians of RUNS runs each. Usage: bench/compare-export.sh [build folder]   (RUNS=n, default 11)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/vorrin3d-export
animate=$build/bench/animated_gif_save
runs=${RUNS:-11}

for program in "$tool" "$animate"; do
    [ -x "$program" ] || { echo "no $program: build the targets vorrin3d-export and animated_gif_save" >&2; exit 1; }
done
# ImageMagick itself, not a wrapper in front of it, so that only its own work is timed.
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY
text=(--text "Vorrin 3D." --font "Liberation Sans" --bold --size 32)

# The 36 frames of the turntable, as the tool draws them: frame k turned k units of 10 degrees.
frames=()
for ((k = 0; k < 36; k++)); do
    name=$(printf '%s/frame%02d' "$tmp" "$k")
    "$tool" "${text[@]}" --size 600x400 --angles "0,$k,0" "$name.png"
    "$convert" "$name.png" "$name.ppm"
    frames+=("$name.ppm")
done

python3 - "$tmp" "$runs" "$tool" "$animate" "$convert" "${frames[@]}" <<'PY'
import statistics, subprocess, sys, time
tmp, runs, tool, animate, convert = sys.argv[1], int(sys.argv[2]), *sys.argv[3:6]
frames = sys.argv[6:]
text = ["--text", "Vorrin 3D.", "--font", "Liberation Sans", "--bold", "--size", "32"]
jobs = {
    "still": [tool, *text, "--size", "1920x1080", f"{tmp}/still.bmp"],
    "turntable": [tool, *text, "--size", "600x400", "--turntable", "36", f"{tmp}/turn.gif"],
    "ours": [animate, f"{tmp}/ours.gif", *frames],  # a delay of 5 centiseconds, looping
    "magick": [convert, "-delay", "5", "-loop", "0", *frames, "-dither", "FloydSteinberg",
               "-colors", "256", f"{tmp}/magick.gif"],
}
times = {name: [] for name in jobs}
for _ in range(runs):
    for name, command in jobs.items():  # interleaved: one run of each in turn
        start = time.perf_counter()
        subprocess.run(command, check=True)
        times[name].append(time.perf_counter() - start)
median = {name: statistics.median(t) for name, t in times.items()}
ok = True
def line(what, seconds, goal, passed):
    print(f"{what:48} {seconds * 1000:9.1f} ms   goal {goal:>10}   {'ok' if passed else 'MISSED'}")
    return passed
print(f"medians of {runs} interleaved runs, whole processes, no display")
ok &= line("1920x1080 still of a 204x50 text relief (BMP)", median["still"], "<= 500 ms",
           median["still"] <= 0.5)
ok &= line("36-frame 600x400 turntable GIF", median["turntable"], "<= 3000 ms",
           median["turntable"] <= 3.0)
ratio = median["magick"] / median["ours"]
print(f"{'GIF assembly of the 36 frames: ImageMagick':48} {median['magick'] * 1000:9.1f} ms")
ok &= line("GIF assembly of the 36 frames: ours", median["ours"], ">= 6x faster", ratio >= 6)
print(f"{'speed-up':48} {ratio:9.1f}x")
sys.exit(0 if ok else 1)
PY
