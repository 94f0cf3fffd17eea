#!/usr/bin/env bash
# Installs the built program into a temporary home, the way a user does, and looks at the result:
#   test_install.sh <build folder>
set -euo pipefail
build=$1
app_id=$(sed -n 's/^QUILLON_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || { echo "install: no QUILLON_APP_ID in $build/CMakeCache.txt" >&2; exit 1; }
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
# The entry is named after the app id, by which the desktop and its portal know the program.
entry=$home/.local/share/applications/$app_id.desktop
[ -f "$entry" ] || fail "menu entry $app_id.desktop missing"
[ -s "$home/.local/share/icons/hicolor/128x128/apps/quillon.png" ] || fail "icon missing"
# The entry starts the installed program, its path quoted (it has a blank).
grep -qxF "Exec=\"$prefix/quillon\"" "$entry" || fail "wrong Exec line: $(grep '^Exec=' "$entry")"
grep -qxF "Icon=quillon" "$entry" || fail "wrong Icon line"
# The start look is there (no error box at the first start); the settings the program makes.
[ "$(cat "$prefix/Styledat.txt")" = "Emerald Light Slate" ] || fail "style file missing or wrong"
[ ! -e "$prefix/Quillon.kfg" ] || fail "settings installed"

# A second install (an update) keeps what the user changed or added, and removes the entry an
# earlier version made under the old name for this folder, not one of another copy.
old_entry=$home/.local/share/applications/quillon.desktop
other_entry=$home/.local/share/applications/other.desktop
grep -v '^Name=' "$entry" >"$old_entry"
sed 's|^Exec=.*|Exec="/anderswo/quillon"|' "$entry" >"$other_entry"
printf 'mein eigener Gruß\r\n' >"$prefix/Mustertexte/Gruss.txt"
printf 'x' >"$prefix/Quillon.kfg"
printf 'Silver' >"$prefix/Styledat.txt"
install_once
[ "$(cat "$prefix/Mustertexte/Gruss.txt")" = "$(printf 'mein eigener Gruß\r\n')" ] || fail "edited sample overwritten"
[ "$(cat "$prefix/Quillon.kfg")" = x ] || fail "settings touched"
[ "$(cat "$prefix/Styledat.txt")" = Silver ] || fail "chosen style overwritten"
[ ! -e "$old_entry" ] || fail "the earlier version's entry for this folder is still there"
[ -f "$other_entry" ] || fail "another copy's entry removed"
[ -f "$entry" ] || fail "menu entry gone after the update"
echo "install: ok"
