#!/usr/bin/env bash
# Installs the build into a temporary folder (DESTDIR) and runs the installed
# programs from there, in a folder of their own, with nothing pointing back
# into the build.  Usage: install_test.sh BUILD_DIR VERSION WITH_GUI(ON|OFF)
set -euo pipefail
build="$1" version="$2" gui="$3"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >/dev/null
prefix="$stage/usr/local"
fail() { echo "install_test: $*"; exit 1; }

files=(bin/surface3d-render share/man/man1/surface3d-render.1.gz share/doc/surface3d/copyright
       share/doc/surface3d/changelog.Debian.gz
       share/icons/hicolor/256x256/apps/surface3d.png share/icons/hicolor/48x48/apps/surface3d.png)
[ "$gui" = ON ] && files+=(bin/surface3d share/applications/surface3d.desktop share/man/man1/surface3d.1.gz
                           share/mime/packages/surface3d.xml)
for f in "${files[@]}"; do [ -f "$prefix/$f" ] || fail "missing $f"; done

# PNG width and height, big-endian at bytes 16 and 20.
for size in 256 48; do
  read -r w h < <(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/surface3d.png" |
                  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w $h" = "$size $size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

for exe in "$prefix"/bin/*; do
  if readelf -d "$exe" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then fail "$exe looks into the build folder"; fi
done

# The manual page comes from --help: every option there is in it.
for option in $("$prefix/bin/surface3d-render" --help | grep -oE -- '--[a-z0-9-]+' | sort -u); do
  zgrep -qF -- "${option//-/\\-}" "$prefix/share/man/man1/surface3d-render.1.gz" || fail "the manual page lacks $option"
done

cd "$stage"
"$prefix/bin/surface3d-render" -o x.png
[ "$(head -c 8 x.png | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "x.png is no PNG"
[ "$("$prefix/bin/surface3d-render" --version)" = "surface3d-render $version" ] || fail "surface3d-render --version"
if [ "$gui" = ON ]; then
  [ "$(QT_QPA_PLATFORM=offscreen "$prefix/bin/surface3d" --version)" = "surface3d $version" ] ||
    fail "surface3d --version"
  # Read whole: grep -q would stop reading at the first line and end the
  # program's writing of the rest with SIGPIPE.
  help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/surface3d" --help)" || fail "surface3d --help"
  grep -q '^Usage: surface3d' <<<"$help" || fail "surface3d --help"
  # The manual page lists the view window's context menu from it.
  for entry in "Cut at the Border" "Projection" "Open Data"; do
    grep -qF "  $entry" <<<"$help" || fail "surface3d --help lacks the menu's $entry"
    zgrep -qF "$entry" "$prefix/share/man/man1/surface3d.1.gz" || fail "the manual page lacks the menu's $entry"
  done
  desktop-file-validate "$prefix/share/applications/surface3d.desktop"
  exec_line="$(grep -E '^Exec=' "$prefix/share/applications/surface3d.desktop")"
  program="${exec_line#Exec=}"
  [ -x "$prefix/bin/${program%% *}" ] || fail "$exec_line names no installed program"
  [ "${program#* }" = "%f" ] || fail "$exec_line does not take the file a file manager opens"
  # A settings file the renderer writes is of the type the menu entry declares;
  # another JSON file is not.
  mime_type="$(sed -n 's/^MimeType=\([^;]*\);.*/\1/p' "$prefix/share/applications/surface3d.desktop")"
  update-mime-database "$prefix/share/mime" >/dev/null
  "$prefix/bin/surface3d-render" --write-settings "$stage/s.json"
  echo '{"a": 1}' >"$stage/other.json"
  type_of() { XDG_DATA_DIRS="$prefix/share:/usr/share" gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
  [ "$(type_of "$stage/s.json")" = "$mime_type" ] || fail "a settings file is $(type_of "$stage/s.json"), not $mime_type"
  [ "$(type_of "$stage/other.json")" = application/json ] || fail "any JSON file is taken for settings"
fi
echo "installed and ran from $prefix"
