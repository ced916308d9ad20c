#!/usr/bin/env bash
# The export tool's batch (--output-dir) against the same pictures in separate calls, side by
# side: 200 small logos (PNGs of 64 x 64 to 256 x 256, shapes in a few colours on white) to PNG
#   separate   200 calls of vorrin3d-export, one after another, PICTURE OUTPUT each
#   batch      one call: --output-dir DIR --format png PICTURE...
# each run of each in turn (A B A B ...), medians of RUNS runs of wall time. Goal: the batch at
# most 1/4 of the separate calls' time. The two ways' files must be the same bytes, which the
# script checks too.
# Usage: bench/compare-batch.sh [build folder]
#   (defaults to build/ beside this folder)   RUNS=n (default 3)   COUNT=n (default 200)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../build}/vorrin3d-export
runs=${RUNS:-3}
count=${COUNT:-200}
[ -x "$tool" ] || { echo "no $tool: build vorrin3d-export first" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY

python3 - "$tmp" "$runs" "$tool" "$count" "$(nproc)" <<'PY'
import os, shutil, statistics, struct, subprocess, sys, time, zlib
tmp, runs, tool, count, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]

def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))

# A logo: a disc and a bar in two of a few colours on white, sizes spread over 64..256.
colours = [(200, 30, 40), (30, 80, 200), (20, 150, 60), (240, 180, 0), (90, 40, 140)]
logos = os.path.join(tmp, "logos")
os.mkdir(logos)
pictures = []
for i in range(count):
    w = 64 + (i * 37) % 193
    h = 64 + (i * 53) % 193
    a, b = colours[i % 5], colours[(i * 2 + 1) % 5]
    cx, cy, r = w * 0.6, h * 0.5, min(w, h) * 0.3
    def pixel(x, y):
        if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
            return a
        if w * 0.1 <= x < w * 0.25 and h * 0.15 <= y < h * 0.85:
            return b
        return (255, 255, 255)
    path = os.path.join(logos, f"logo{i:03d}.png")
    png(path, w, h, pixel)
    pictures.append(path)

def separate(out):
    for p in pictures:
        subprocess.run([tool, "--quiet", p, os.path.join(out, os.path.basename(p))], check=True)

def batch(out):
    subprocess.run([tool, "--quiet", "--output-dir", out, "--format", "png"] + pictures, check=True)

ways = {"separate": separate, "batch": batch}
times = {name: [] for name in ways}
for run in range(runs):
    for name, way in ways.items():
        out = os.path.join(tmp, name)
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        start = time.monotonic()
        way(out)
        times[name].append(time.monotonic() - start)

for p in pictures:
    name = os.path.basename(p)
    with open(os.path.join(tmp, "separate", name), "rb") as f, \
         open(os.path.join(tmp, "batch", name), "rb") as g:
        if f.read() != g.read():
            sys.exit(f"{name}: the batch wrote other bytes than a separate call")

print(f"{count} logos (64..256 px) to PNG, {cores} cores, medians of {runs} interleaved runs")
for name in ways:
    print(f"  {name:9} {statistics.median(times[name]):7.2f} s   ({', '.join(f'{t:.2f}' for t in times[name])})")
ratio = statistics.median(times["batch"]) / statistics.median(times["separate"])
print(f"  batch / separate = {ratio:.3f} (goal: at most 0.25) {'met' if ratio <= 0.25 else 'NOT met'}")
print("  every file the same bytes both ways")
PY
