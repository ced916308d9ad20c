#!/usr/bin/env bash
# A picture whose name is not valid UTF-8 is read as the same picture under a plain name is, by
# the program's own readers (GIF, BMP) and through Qt (PNG); a missing one is named in the
# message with U+FFFD for each invalid byte. Outputs under such names (stills, a turntable,
# models) hold the same bytes as under a plain name, replace an existing file as a plain name
# does, and a missing folder is named with U+FFFD; so do -o, --output= and a batch's folder and
# pictures. No temporary file is left behind.
# Usage: non-utf8-name.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "non-utf8-name: $*" >&2; failures=$((failures + 1)); }
# Whether two files hold the same bytes; where not, the first byte that differs is told.
same() { cmp -- "$1" "$2" >&2; }

for kind in gif bmp png; do
  "$tool" --quiet --text "Hi" "plain.$kind" || { fail "cannot write plain.$kind"; continue; }
  odd=$(printf 'caf\xe9\xff.%s' "$kind")
  cp "plain.$kind" "$odd"
  "$tool" --quiet "plain.$kind" from-plain.bmp || fail "plain.$kind not read"
  "$tool" --quiet "$odd" from-odd.bmp || fail "the $kind under a name not in UTF-8 not read"
  same from-plain.bmp from-odd.bmp || fail "the $kind under a name not in UTF-8 differs"
  rm -f from-plain.bmp from-odd.bmp
done

"$tool" --quiet "$(printf 'missing\xff.gif')" out.bmp 2>err
status=$?
[ "$status" -eq 1 ] || fail "a missing file: status $status"
[ "$(cat err)" = "vorrin3d-export: Cannot open file missing"$'\xef\xbf\xbd'".gif: No such file or directory" ] ||
  fail "a missing file: message '$(cat err)'"
[ ! -e out.bmp ] || fail "a missing file: an output was written"
rm -f err ./*.gif ./*.bmp ./*.png "$(printf 'caf\xe9\xff')".*

# Every kind of output, under a plain name and under one not in UTF-8.
for kind in bmp jpg gif png stl 3mf ply glb vox; do
  odd=$(printf 'out\xe9\xff.%s' "$kind")
  "$tool" --quiet --text "Hi" "plain.$kind" || { fail "cannot write plain.$kind"; continue; }
  "$tool" --quiet --text "Hi" "$odd" || { fail "cannot write the $kind under a name not in UTF-8"; continue; }
  same "plain.$kind" "$odd" || fail "the $kind under a name not in UTF-8 differs"
done
"$tool" --quiet --text "Hi" --turntable 3 turn.gif || fail "cannot write turn.gif"
"$tool" --quiet --text "Hi" --turntable 3 "$(printf 'turn\xff.gif')" ||
  fail "cannot write a turntable under a name not in UTF-8"
same turn.gif "$(printf 'turn\xff.gif')" || fail "the turntable under a name not in UTF-8 differs"
# The OBJ file names its materials by the name's own bytes.
"$tool" --quiet --text "Hi" plain.obj || fail "cannot write plain.obj"
"$tool" --quiet --text "Hi" "$(printf 'out\xe9\xff.obj')" || fail "cannot write the obj"
same plain.png "$(printf 'out\xe9\xff.png')" || fail "the palette under a name not in UTF-8 differs"
grep -qxF "$(printf 'map_Kd out\xe9\xff.png')" "$(printf 'out\xe9\xff.mtl')" ||
  fail "the mtl does not name its palette by the name's bytes"
same <(grep -v '^map_Kd ' plain.mtl) <(grep -v '^map_Kd ' "$(printf 'out\xe9\xff.mtl')") ||
  fail "the mtl under a name not in UTF-8 differs"
[ "$(sed -n 2p "$(printf 'out\xe9\xff.obj')")" = "$(printf 'mtllib out\xe9\xff.mtl')" ] ||
  fail "the obj names its mtl as '$(sed -n 2p "$(printf 'out\xe9\xff.obj')")'"
same <(sed 2d plain.obj) <(sed 2d "$(printf 'out\xe9\xff.obj')") ||
  fail "the obj under a name not in UTF-8 differs"

# An existing file is replaced keeping its mode; through a link, the file it leads to is.
odd=$(printf 'old\xff.bmp')
printf 'old' >"$odd"
chmod 640 "$odd"
"$tool" --quiet --text "Hi" "$odd" || fail "cannot replace a file under a name not in UTF-8"
same plain.bmp "$odd" || fail "a file under a name not in UTF-8 is not replaced"
[ "$(stat -c %a "$odd")" = 640 ] || fail "a replaced file's mode is $(stat -c %a "$odd")"
mkdir linked
printf 'old' >linked/target.bmp
ln -s linked/target.bmp "$(printf 'link\xff.bmp')"
"$tool" --quiet --text "Hi" "$(printf 'link\xff.bmp')" || fail "cannot write through a link"
[ -L "$(printf 'link\xff.bmp')" ] || fail "the link is replaced"
same plain.bmp linked/target.bmp || fail "the file the link leads to is not replaced"
rm -rf linked "$(printf 'link\xff.bmp')" "$odd"

# A missing folder: told before any work, with U+FFFD for each invalid byte.
for kind in bmp gif stl; do
  "$tool" --quiet --text "Hi" "$(printf 'none\xff/out.%s' "$kind")" 2>err
  status=$?
  [ "$status" -eq 1 ] || fail "a missing folder ($kind): status $status"
  [ "$(cat err)" = "vorrin3d-export: Cannot create file none"$'\xef\xbf\xbd'"/out.$kind: No such file or directory" ] ||
    fail "a missing folder ($kind): message '$(cat err)'"
done
rm -f err

# -o and --output= take such a name as the last argument does.
for form in -o --output=; do
  odd=$(printf 'opt\xe9\xff.bmp')
  if [ "$form" = -o ]; then set -- -o "$odd"; else set -- "--output=$odd"; fi
  "$tool" --quiet --text "Hi" "$@" || fail "cannot write $form a name not in UTF-8"
  same plain.bmp "$odd" || fail "the bmp written $form a name not in UTF-8 differs"
  rm -f "$odd"
done

# A batch reads such pictures into such a folder, each output named by the picture's bytes.
folder=$(printf 'dir\xff')
mkdir "$folder" batch-in
"$tool" --quiet --text "Hi" "batch-in/$(printf 'caf\xe9\xff.gif')" || fail "cannot write the batch's gif"
cp plain.png "batch-in/$(printf 'p\xe9.png')"
"$tool" --quiet --output-dir="$folder" --format bmp batch-in/* ||
  fail "a batch of names not in UTF-8 failed"
"$tool" --quiet "batch-in/$(printf 'p\xe9.png')" from-png.bmp
"$tool" --quiet "batch-in/$(printf 'caf\xe9\xff.gif')" from-gif.bmp
same from-png.bmp "$folder/$(printf 'p\xe9.bmp')" || fail "the batch's bmp of a png differs"
same from-gif.bmp "$folder/$(printf 'caf\xe9\xff.bmp')" || fail "the batch's bmp of a gif differs"
[ "$(ls -A "$folder" | wc -l)" -eq 2 ] || fail "the batch's folder holds $(ls -A "$folder")"
rm -rf "$folder" batch-in from-png.bmp from-gif.bmp

# Nothing but the outputs themselves is left behind.
left=$(ls -A | LC_ALL=C grep -Ecv '^(plain|out.*|turn.*)\.(bmp|jpg|gif|png|stl|3mf|ply|glb|vox|obj|mtl)$')
[ "$left" -eq 0 ] || fail "files left behind: $(ls -A | tr '\n' ' ')"
exit $((failures > 0))
