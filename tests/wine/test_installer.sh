#!/usr/bin/env bash
# The installer as a user meets it, under Wine: a first install, an update over changed files,
# the autostart choice, and the two ways to uninstall.
#   test_installer.sh WINE_RUN PREFIX SETUP_EXE
set -euo pipefail
wine_run=$1 prefix=$2 setup=$3
[ -f "$setup" ] || { echo "no installer at $setup: scripts/windows makes it" >&2; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all

failures=0
check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1" >&2; failures=$((failures + 1)); fi
}
winvar() { "$wine_run" "$prefix" cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon'
reg_answer=
has_reg() {
  local rc=0
  reg_answer=$("$wine_run" "$prefix" reg query "$1" ${2:+/v "$2"} 2>&1) || rc=$?
  [ "$rc" -eq 0 ] || echo "reg query $1 ${2:-}: exit $rc: $reg_answer" | tr -d '\r' >&2
  return "$rc"
}
lacks_reg() { ! has_reg "$@" 2>/dev/null; }

install_dir=$(unix_path "$(winvar LOCALAPPDATA)\\Programs\\Quillon")
start_menu=$(unix_path "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
if [ -z "$install_dir" ] || [ -z "$start_menu" ]; then
  echo "no user folders in the Wine prefix" >&2
  exit 1
fi
# A clean start: nothing of an earlier run.
rm -rf "$install_dir" "$start_menu/Quillon.lnk"
"$wine_run" "$prefix" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
"$wine_run" "$prefix" reg delete "$run_key" /v Quillon /f >/dev/null 2>&1 || true

echo "== first install"
"$wine_run" "$prefix" "$setup" /S
for f in Quillon.exe Quillon-Hilfe.chm Styledat.txt Uninstall.exe Mustertexte/Gruss.txt; do
  check "installed $f" test -s "$install_dir/$f"
done
check "Start-menu entry" test -f "$start_menu/Quillon.lnk"
check "registered for uninstalling" has_reg "$uninstall_key" DisplayVersion
check "no autostart unless chosen" lacks_reg "$run_key" Quillon

echo "== update over the user's changes, with autostart"
printf 'Mein eigener Gruss\r\n' > "$install_dir/Mustertexte/Gruss.txt"
printf 'Eigener Text\r\n' > "$install_dir/Mustertexte/Eigen.txt"
printf 'Silver\r\n' > "$install_dir/Styledat.txt"
printf 'settings' > "$install_dir/Quillon.kfg"
printf 'old program' > "$install_dir/Quillon.exe"
"$wine_run" "$prefix" "$setup" /S /AUTOSTART
check "program replaced" test "$(head -c 2 "$install_dir/Quillon.exe")" = MZ
check "changed sample kept" grep -q 'Mein eigener Gruss' "$install_dir/Mustertexte/Gruss.txt"
check "own snippet kept" test -f "$install_dir/Mustertexte/Eigen.txt"
check "chosen style kept" grep -q Silver "$install_dir/Styledat.txt"
check "settings kept" test "$(cat "$install_dir/Quillon.kfg")" = settings
check "autostart entry" has_reg "$run_key" Quillon
"$wine_run" "$prefix" "$setup" /S
check "an update keeps the autostart choice" has_reg "$run_key" Quillon

echo "== uninstall keeps the user's files"
# _?= runs the uninstaller in place and waits for it (it then cannot delete itself).
"$wine_run" "$prefix" "$install_dir/Uninstall.exe" /S "_?=$(winepath -w "$install_dir")"
check "program removed" test ! -e "$install_dir/Quillon.exe"
check "help removed" test ! -e "$install_dir/Quillon-Hilfe.chm"
check "Start-menu entry removed" test ! -e "$start_menu/Quillon.lnk"
check "autostart removed" lacks_reg "$run_key" Quillon
check "unregistered" lacks_reg "$uninstall_key"
check "snippets kept" test -f "$install_dir/Mustertexte/Eigen.txt"
check "settings kept" test -f "$install_dir/Quillon.kfg"
check "style kept" test -f "$install_dir/Styledat.txt"

echo "== uninstall with /PURGE removes them too"
"$wine_run" "$prefix" "$setup" /S
"$wine_run" "$prefix" "$install_dir/Uninstall.exe" /S /PURGE "_?=$(winepath -w "$install_dir")"
rm -f "$install_dir/Uninstall.exe"
rmdir "$install_dir" 2>/dev/null || true
check "program folder gone" test ! -e "$install_dir"

((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }
