#!/usr/bin/env bash
# A picture whose name is not valid UTF-8 is read as the same picture under a plain name is, by
# the program's own readers (GIF, BMP) and through Qt (PNG); a missing one is named in the
# message with U+FFFD for each invalid byte.
# Usage: non-utf8-name.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "non-utf8-name: $*" >&2; failures=$((failures + 1)); }

for kind in gif bmp png; do
  "$tool" --quiet --text "Hi" "plain.$kind" || { fail "cannot write plain.$kind"; continue; }
  odd=$(printf 'caf\xe9\xff.%s' "$kind")
  cp "plain.$kind" "$odd"
  "$tool" --quiet "plain.$kind" from-plain.bmp || fail "plain.$kind not read"
  "$tool" --quiet "$odd" from-odd.bmp || fail "the $kind under a name not in UTF-8 not read"
  cmp -s from-plain.bmp from-odd.bmp || fail "the $kind under a name not in UTF-8 differs"
  rm -f from-plain.bmp from-odd.bmp
done

"$tool" --quiet "$(printf 'missing\xff.gif')" out.bmp 2>err
status=$?
[ "$status" -eq 1 ] || fail "a missing file: status $status"
[ "$(cat err)" = "vorrin3d-export: Cannot open file missing"$'\xef\xbf\xbd'".gif" ] ||
  fail "a missing file: message '$(cat err)'"
[ ! -e out.bmp ] || fail "a missing file: an output was written"
exit $((failures > 0))
