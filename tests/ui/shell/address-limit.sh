#!/usr/bin/env bash
# Under an address-space limit (ulimit -v) a picture whose build would map more than is left
# under it gets "Out of memory" in a message box, with the program still running, instead of a
# crash inside the GL driver. The limit leaves room for the list the build keeps resident, but
# not for all that the build and its first frame map besides.
# Usage: address-limit.sh PROGRAM (on a display, e.g. under tests/support/with-display)
set -u
program=$1
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
fail() { echo "address-limit: $*" >&2; cat "$tmp/err" >&2 2>/dev/null; exit 1; }
export XDG_CONFIG_HOME=$tmp/config

# A million blocks: noise, whose pixels nearly all differ from the top-left one.
convert -size 1000x1000 xc: +noise Random -type TrueColor BMP3:"$tmp/noise.bmp" ||
  fail "cannot make the picture"

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }

# What the program maps once it is up, its GL driver's threads and heaps included.
"$program" 2>"$tmp/err" &
pid=$!
for _ in $(seq 600); do [ "$(visible '^General control$')" -gt 0 ] && break; sleep 0.1; done
[ "$(visible '^General control$')" -gt 0 ] || fail "the program's windows did not appear"
sleep 1
idle=$(awk '/^VmSize:/ { print $2 }' "/proc/$pid/status")
kill "$pid"; wait "$pid" 2>/dev/null; pid=
[ -n "$idle" ] || fail "no VmSize for the program"

# 700 MB beyond that: more than the 576 MB the list of a million blocks keeps at its peak, less
# than the build and its first frame map.
limit=$((idle + 700 * 1024))
(ulimit -v "$limit" && exec "$program" "$tmp/noise.bmp") 2>"$tmp/err" &
pid=$!
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  [ "$(visible '^Vorrin 3D$')" -ge 2 ] && break # the main window and the message box
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  fail "the program ended (status $?) under ulimit -v $limit"
fi
[ "$(visible '^Vorrin 3D$')" -ge 2 ] || fail "no message box under ulimit -v $limit"
echo "address-limit: told, not crashed, under ulimit -v $limit (idle $idle kB)"
