#!/usr/bin/env bash
# surface3d's command line, answered before any window, with no display:
# unknown options are refused with the usage and exit 64.  Usage: command_line_test.sh SURFACE3D SURFACE3D_RENDER
set -uo pipefail
windows="$1" render="$2"
out="$(mktemp)" err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
fail() { echo "command_line_test: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$windows" "$@" >"$out" 2>"$err"; }

for args in "--foo" "-x" "--bogus=1" "--platform offscreen --foo" "file.json --foo" "-style=fusion -q"; do
  # shellcheck disable=SC2086  # the words of each case are its arguments
  run $args
  code=$?
  [ "$code" = 64 ] || fail "surface3d $args exits $code, not 64"
  [ -s "$out" ] && fail "surface3d $args writes to stdout"
  grep -q "^Usage: surface3d \[OPTIONS\] \[FILE\]$" "$err" || fail "surface3d $args prints no usage: $(cat "$err")"
done
run --foo
[ "$(head -1 "$err")" = "surface3d: unknown option '--foo'" ] || fail "surface3d --foo says: $(head -1 "$err")"
run $'--a\e[2Jb'
grep -qF "unknown option '--a\\x1b[2Jb'" "$err" || fail "an unknown option is not printed printable: $(cat "$err")"

run --help
grep -q '^Usage: surface3d \[OPTIONS\] \[FILE\]$' "$out" || fail "surface3d --help shows no FILE"
grep -q 'FILE, a settings file or a PNG, SVG or PDF picture' "$out" || fail "surface3d --help does not say what FILE is"
grep -qF 'surface3d [FILE]' <<<"$("$render" --help)" || fail "surface3d-render --help does not show surface3d [FILE]"
echo "command_line_test: passed"
