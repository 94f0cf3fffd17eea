#!/usr/bin/env bash
# Installs the built program into a temporary home, the way a user does, and looks at the result:
#   test_install.sh <build folder>
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
home=$tmp/home
prefix="$tmp/Meine Programme/quillon"
fail() { echo "install: $*" >&2; exit 1; }

install_once() {
  env -u XDG_DATA_HOME HOME="$home" cmake --install "$build" --prefix "$prefix" >"$tmp/log" || {
    cat "$tmp/log"; fail "cmake --install failed"; }
}
install_once

[ -x "$prefix/quillon" ] || fail "program missing"
[ -s "$prefix/Quillon-Hilfe.chm" ] || fail "help file missing"
for sample in "$(dirname "$0")"/../../resources/samples/*.txt; do
  cmp -s "$sample" "$prefix/Mustertexte/$(basename "$sample")" || fail "sample $(basename "$sample") missing or different"
done
entry=$home/.local/share/applications/quillon.desktop
[ -f "$entry" ] || fail "menu entry missing"
[ -s "$home/.local/share/icons/hicolor/128x128/apps/quillon.png" ] || fail "icon missing"
# The entry starts the installed program, its path quoted (it has a blank).
grep -qxF "Exec=\"$prefix/quillon\"" "$entry" || fail "wrong Exec line: $(grep '^Exec=' "$entry")"
grep -qxF "Icon=quillon" "$entry" || fail "wrong Icon line"
# The start look is there (no error box at the first start); the settings the program makes.
[ "$(cat "$prefix/Styledat.txt")" = "Emerald Light Slate" ] || fail "style file missing or wrong"
[ ! -e "$prefix/Quillon.kfg" ] || fail "settings installed"

# A second install (an update) keeps what the user changed or added.
printf 'mein eigener Gruß\r\n' >"$prefix/Mustertexte/Gruss.txt"
printf 'x' >"$prefix/Quillon.kfg"
printf 'Silver' >"$prefix/Styledat.txt"
install_once
[ "$(cat "$prefix/Mustertexte/Gruss.txt")" = "$(printf 'mein eigener Gruß\r\n')" ] || fail "edited sample overwritten"
[ "$(cat "$prefix/Quillon.kfg")" = x ] || fail "settings touched"
[ "$(cat "$prefix/Styledat.txt")" = Silver ] || fail "chosen style overwritten"
echo "install: ok"
