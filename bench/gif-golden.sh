#!/usr/bin/env bash
# Byte-identity guard for work on the GIF writer: writes a varied set of pictures (both benchmark
# pictures, tiny and odd sizes, few and many colours, long runs, noise) with gif_save and compares
# each file's MD5 with bench/gif-golden.md5, made once from a writer known to be right (the crops
# and resizes come from ImageMagick; another version of it may need the list made anew, from a
# checkout of a writer known to be right).
# Usage: bench/gif-golden.sh [build folder]          check against the list
#        MAKE_GOLDEN=1 bench/gif-golden.sh [build]   write the list anew
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
tool=$build/bench/gif_save
data=${VORRIN_BENCH_DATA_DIR:-$here/../../shared/bench}
list=$here/gif-golden.md5
[ -x "$tool" ] || { echo "no $tool: build the target gif_save first" >&2; exit 1; }
convert=$(command -v convert-im6.q16 || command -v convert) ||
    { echo "ImageMagick's convert is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

for p in photo screen; do
    "$convert" "$data/$p.png" "$p.ppm"
done
# Crops and odd sizes: one pixel, one row, one column, sizes that are no multiple of anything.
for geometry in 1x1+0+0 2x2+500+500 1x7+900+300 7x1+900+300 1x1080+960+0 1920x1+0+540 \
                333x77+17+19 641x3+5+700 3x641+1200+5 97x61+1500+900; do
    "$convert" photo.ppm -crop "$geometry" +repage "photo-$geometry.ppm"
    "$convert" screen.ppm -crop "$geometry" +repage "screen-$geometry.ppm"
done
# Few colours (at most 236: no reduction), two colours, and a resize to many more pixels.
"$convert" screen.ppm -posterize 3 screen-posterize3.ppm
"$convert" photo.ppm -threshold 50% photo-threshold.ppm
"$convert" photo.ppm -resize '2600x1700!' photo-2600x1700.ppm
# Pictures made here: one colour (white, and one in a system colour's cell), a long flat run,
# a grey ramp, and pseudo-random noise.
python3 - <<'PY'
def ppm(name, w, h, pixel):
    with open(name, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(bytes(c for y in range(h) for x in range(w) for c in pixel(x, y)))
ppm("white.ppm", 64, 48, lambda x, y: (255, 255, 255))
ppm("system-cell.ppm", 40, 30, lambda x, y: (130, 2, 5))
ppm("flat-run.ppm", 3000, 40, lambda x, y: (10, 20, 30) if x < 2900 else (200, 100, 50))
ppm("ramp.ppm", 256, 64, lambda x, y: (x, x, x))
state = [12345]
def rnd():
    state[0] = (state[0] * 1103515245 + 12345) & 0x7FFFFFFF
    return (state[0] >> 8) & 255
ppm("noise.ppm", 211, 157, lambda x, y: (rnd(), rnd(), rnd()))
ppm("colours-236.ppm", 236, 3, lambda x, y: (x, 255 - x, (x * 7) & 255))
ppm("colours-237.ppm", 237, 3, lambda x, y: (x, 255 - x, (x * 7) & 255))
PY

for ppm in *.ppm; do
    "$tool" "$ppm" "${ppm%.ppm}.gif"
done
md5sum -- *.gif | sort -k2 >sums

if [ "${MAKE_GOLDEN:-0}" = 1 ]; then
    cp sums "$list"
    echo "wrote $(wc -l <sums) sums to $list"
elif diff -u "$list" sums; then
    echo "all $(wc -l <sums) GIF files are byte-identical to the golden list"
else
    echo "GIF files differ from the golden list" >&2
    exit 1
fi
