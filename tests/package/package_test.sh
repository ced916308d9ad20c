#!/usr/bin/env bash
# Builds the Debian package from a build folder and inspects it: its files, its dependencies
# (found by dpkg-shlibdeps), lintian, the desktop entry and AppStream validators, the manual
# pages. Then starts the program from the unpacked package with a picture as its argument and
# checks that the screen shows the picture's relief, which a start without the argument does not.
# Usage: package_test.sh BUILD_DIR   (on an X display with a window manager)
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/out/vorrin3d_*.deb)
echo "package: $(basename "$deb")"

# Its files: the program and the exporter, the book, the entry, icons, metainfo, manual pages,
# documents.
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$tmp/contents"
expected=(
  usr/bin/vorrin3d
  usr/bin/vorrin3d-export
  usr/share/vorrin3d/VorrinHelp/index.htm
  usr/share/vorrin3d/VorrinHelp/more-ways.htm
  usr/share/vorrin3d/VorrinHelp/images/main-window.png
  usr/share/applications/vorrin3d.desktop
  usr/share/metainfo/org.example.vorrin3d.metainfo.xml
  usr/share/icons/hicolor/48x48/apps/vorrin3d.png
  usr/share/icons/hicolor/scalable/apps/vorrin3d.svg
  usr/share/man/man1/vorrin3d.1.gz
  usr/share/man/man1/vorrin3d-export.1.gz
  usr/share/doc/vorrin3d/copyright
  usr/share/doc/vorrin3d/changelog.gz
)
for f in "${expected[@]}"; do
  grep -qx "$f" "$tmp/contents" || fail "the package lacks $f"
done
outside=$(grep -vE '^(usr/.*)?$' "$tmp/contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# Dependencies from the libraries the executables link, not from a list kept by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6gui6 libjpeg62-turbo libc6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
version=$(dpkg-deb -f "$deb" Version)

# Info tags too: the executables are built with the distribution's hardening flags.
lintian -I --fail-on error --no-tag-display-limit "$deb" >"$tmp/lintian.log" 2>&1 ||
  { cat "$tmp/lintian.log" >&2; fail "lintian"; }
grep -E '^(E|W):' "$tmp/lintian.log" >&2 || true
if grep -E '^[EWI]: .*hardening' "$tmp/lintian.log" >&2; then fail "lintian: hardening"; fi

root="$tmp/root"
dpkg -x "$deb" "$root"
entry="$root/usr/share/applications/vorrin3d.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.vorrin3d.metainfo.xml" ||
  fail "appstreamcli validate"
grep -qx 'Exec=/usr/bin/vorrin3d %f' "$entry" || fail "Exec: $(grep ^Exec "$entry")"
grep -qx 'MimeType=image/bmp;image/jpeg;image/gif;' "$entry" || fail "MimeType"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
# Each page names every option that its program's --help lists.
for program in "$root"/usr/bin/*; do
  page="$root/usr/share/man/man1/$(basename "$program").1.gz"
  [ -f "$page" ] || fail "no manual page for $(basename "$program")"
  text=$(zcat "$page" | sed 's/\\-/-/g')
  for option in $("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "$(basename "$page") lacks $option"
  done
done
first=$(zcat "$root/usr/share/doc/vorrin3d/changelog.gz")
[[ "${first%%$'\n'*}" == "vorrin3d ($version) "* ]] ||
  fail "the changelog's first entry is not $version"

# The unpacked program: the version it tells, then started by the menu entry's command, without
# a file and with a picture as a file manager's "Open with" passes it.
program="$root/usr/bin/vorrin3d"
[ "$("$program" --version)" = "vorrin3d $version" ] || fail "--version: $("$program" --version)"
read -r -a command <<<"$(sed -n 's|^Exec=/usr/|'"$root"'/usr/|p' "$entry")"
# The program looks for the installed help book relative to its own folder; that place holds it.
book=$(strings -el "$program" | grep -E '^/\.\./.*/VorrinHelp/index\.htm$' || true)
book=${book%%$'\n'*}
[ -n "$book" ] || fail "the program names no installed help book"
[ -f "$root/usr/bin$book" ] || fail "no help book at /usr/bin$book"
start="$tmp/start"
mkdir -p "$start" "$tmp/my pictures"
picture="$tmp/my pictures/red bar.bmp"
convert -size 120x60 xc:white -fill 'rgb(255,0,0)' -draw 'rectangle 10,10 109,49' BMP3:"$picture"

red_pixels() {
  import -window root "$tmp/shot.png"
  convert "$tmp/shot.png" -fill black +opaque 'rgb(255,0,0)' -fill white -opaque 'rgb(255,0,0)' \
    -format '%[fx:round(mean*w*h)]' info:
}
# Runs the entry's command in the empty folder, %f standing for the file given or for nothing;
# returns once the General control window is on screen.
launch() {
  local args=()
  for a in "${command[@]}"; do
    if [ "$a" = "%f" ]; then
      [ $# -gt 0 ] && args+=("$1")
    else
      args+=("$a")
    fi
  done
  (cd "$start" && XDG_CONFIG_HOME="$tmp/config" exec "${args[@]}") >"$tmp/program.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do
    xdotool search --onlyvisible --name '^General control$' >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  cat "$tmp/program.log" >&2
  fail "the program's windows did not appear"
}
stop_program() {
  kill "${pids[-1]}"
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
}

launch
sleep 1
baseline=$(red_pixels)
stop_program

launch "$picture"
count=0
for _ in $(seq 240); do
  count=$(red_pixels)
  [ "$count" -gt $((baseline + 500)) ] && break
  sleep 0.25
done
[ "$count" -gt $((baseline + 500)) ] ||
  fail "no relief on screen: $count red pixels, $baseline without the picture"
echo "relief on screen: $count red pixels, $baseline without the picture"
stop_program
echo "package test passed"
