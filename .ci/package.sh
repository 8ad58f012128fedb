#!/usr/bin/env bash
# CI: makes the Debian package, checks its dependencies and contents, installs
# it on this machine with apt-get (as root) and runs the installed programs.
set -euo pipefail
cd "$(dirname "$0")/.."
deb="$(bash scripts/package.sh | tail -n 1)"
fail() { echo "package: $*"; exit 1; }

info="$(dpkg-deb -I "$deb")"
echo "$info"
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libc6 libpng16-16 libqt6widgets6 libstdc++6 libcairo2; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
[[ ", $depends," == *", fonts-dejavu-core,"* ]] || fail "Depends lacks fonts-dejavu-core: $depends"
contents="$(dpkg-deb -c "$deb")"
echo "$contents"
for f in usr/bin/surface3d usr/bin/surface3d-render usr/share/applications/surface3d.desktop usr/share/mime/packages/surface3d.xml \
         usr/share/icons/hicolor/256x256/apps/surface3d.png usr/share/icons/hicolor/48x48/apps/surface3d.png \
         usr/share/man/man1/surface3d-render.1.gz usr/share/man/man1/surface3d.1.gz \
         usr/share/doc/surface3d/copyright usr/share/doc/surface3d/changelog.Debian.gz; do
  grep -qE " \./$f\$" <<<"$contents" || fail "missing $f"
done

# No errors from Debian's own package checker.
bash scripts/deps.sh lintian
lintian --fail-on error --tag-display-limit 0 "$deb"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "./$deb" >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && /usr/bin/surface3d-render -o x.png && [ -s x.png ]) || fail "the installed renderer drew nothing"
(cd "$work" && /usr/bin/surface3d-render --axes -o axes.png && ! cmp -s x.png axes.png) \
  || fail "the installed renderer drew no axes"
/usr/bin/surface3d-render --version
QT_QPA_PLATFORM=offscreen /usr/bin/surface3d --version
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq surface3d >/dev/null
echo "package: $deb installs and runs"
