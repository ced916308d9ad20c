#!/usr/bin/env bash
# Where no OpenGL context can be had, the program shows a message box naming the cause instead
# of its main window, and ends with a non-zero status once the box is answered.
# Usage: no-opengl.sh PROGRAM (on a display, e.g. under tests/support/with-display)
set -u
program=$1
err=$(mktemp)
trap 'rm -f "$err"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT
fail() { echo "no-opengl: $*" >&2; cat "$err" >&2; exit 1; }

QT_XCB_GL_INTEGRATION=none "$program" 2>"$err" &
pid=$!

box=
for _ in $(seq 800); do
  kill -0 "$pid" 2>/dev/null || break
  box=$(xdotool search --onlyvisible --name '^Vorrin 3D$' 2>/dev/null | head -n1)
  [ -n "$box" ] && break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "ended (status $?) before showing a message box"; }
[ -n "$box" ] || fail "no window named Vorrin 3D"
# The one window shown is a dialog (a message box), not the main window.
xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
  fail "the window shown is not a dialog: $(xprop -id "$box" _NET_WM_WINDOW_TYPE)"
[ "$(xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)" -eq 1 ] ||
  fail "more than the message box is shown"
grep -q "offers no OpenGL rendering context" "$err" || fail "the cause is not named"

# The box waits for its answer.
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "ended without waiting for the box"
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "still running after the box was answered"
wait "$pid"
status=$?
pid=
[ "$status" -ne 0 ] && [ "$status" -lt 128 ] || fail "status $status, not a clean failure"
echo "no-opengl: message box shown, status $status"
