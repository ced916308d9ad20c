#!/usr/bin/env bash
# Without a display the program still tells command-line mistakes as it does with one (the usage
# message on standard error, status 2), and otherwise says it cannot open the display, naming
# it (status 1): never an abort inside Qt.
# Usage: no-display.sh PROGRAM
set -u
program=$1
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
failures=0

# expect STATUS STDERR-LINE COMMAND...: the command, run with no display, ends with STATUS and
# STDERR-LINE as the first line of its standard error, and prints nothing on standard output.
expect() {
  local status=$1 line=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$out" 2>"$err"
  local got=$?
  if [ "$got" -ne "$status" ] || [ "$(head -n1 "$err")" != "$line" ] || [ -s "$out" ]; then
    echo "no-display: '$*': status $got (want $status), standard error:" >&2
    cat "$err" >&2
    echo "standard output:" >&2
    cat "$out" >&2
    failures=$((failures + 1))
  fi
}

unknown="vorrin3d: unknown option '--bogus'"
expect 2 "$unknown" "$program" --bogus
expect 2 "$unknown" "$program" -geometry 10x10 -reverse -style fusion --bogus
expect 2 "vorrin3d: only one picture file can be opened" "$program" a.bmp b.bmp
expect 2 "vorrin3d: only one picture file can be opened" "$program" -platform xcb a.bmp b.bmp
if ! env -u DISPLAY "$program" --bogus 2>&1 | grep -qx "Try 'vorrin3d --help' for more information."; then
  echo "no-display: the usage error does not point to --help" >&2
  failures=$((failures + 1))
fi

none="vorrin3d: cannot open the display: DISPLAY is not set"
expect 1 "$none" "$program"
expect 1 "$none" "$program" a.bmp
expect 1 "$none" "$program" -platform xcb -geometry 10x10 a.bmp
expect 1 'vorrin3d: cannot open the display ":4711"' env DISPLAY=:4711 "$program"
expect 1 'vorrin3d: cannot open the display ":4712"' "$program" -display :4712 a.bmp
expect 1 'vorrin3d: cannot open the display ":4713"' env DISPLAY=:4711 "$program" --display :4713

if ! env -u DISPLAY "$program" --version | grep -qx 'vorrin3d [0-9.]*' ||
   ! env -u DISPLAY "$program" --help | grep -q '^Usage: vorrin3d'; then
  echo "no-display: help or version not answered without a display" >&2
  failures=$((failures + 1))
fi
exit $((failures > 0))
