#!/usr/bin/env bash
# The main road under Wine: Quillon.exe with the hotkey Ctrl+K, a Windows edit box in front, the
# hotkey pressed with xdotool, the picker named after the edit box, snippets clicked; the edit
# box receives exactly their text: ASCII through virtual keys, German letters (on no key of the US
# layout) as text, from a Windows-1252 snippet and from UTF-8 ones (with and without the mark)
# alike. Then the same in the look "Windows". With E2E_SCREENSHOTS set, the main window
# and the picker are saved there in both looks.
#   test_picker_under_wine.sh WINE_RUN PREFIX QUILLON_EXE EDIT_TARGET
set -euo pipefail
WINE_RUN=$1 PREFIX=$2 QUILLON_EXE=$3 TARGET=$4
source "$(dirname "${BASH_SOURCE[0]}")/../wine_ring.sh"
wine_ring_start wine-e2e

milliseconds() {
  date +%s%3N
}

# The edit box titled $1, writing to $WORK/ziel.out, active on the display.
start_target() {
  start_edit_box "$TARGET" "$1" "$WORK/ziel.out"
  ziel_win=$EDIT_BOX_WINDOW
}

start_quillon_exe() {
  local started
  started=$(milliseconds)
  (cd "$APP" && exec bash "$WINE_RUN" "$PREFIX" "$APP/Quillon.exe") >"$WORK/quillon.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for "Quillon's main window" window_named "$MAIN_CAPTION"
  MAIN_win=$(window_named "$MAIN_CAPTION")
  note "Quillon.exe showed its main window after $(($(milliseconds) - started)) ms"
}

# The hotkey in the edit box opens exactly one picker, named after the edit box.
hotkey_in_target() {
  activate "$ziel_win"
  press_hotkey_expect_picker "Texte erstellen in $TITLE"
  [ "$(xdotool search --onlyvisible --name '^Texte erstellen' | wc -l)" -eq 1 ] || fail "more than one picker"
}

APP=$WORK/app
QUILLON=$QUILLON_EXE make_app_folder "$APP"
mv "$APP/quillon" "$APP/Quillon.exe"
help_file=$(dirname "$QUILLON_EXE")/Quillon-Hilfe.chm
[ -f "$help_file" ] && cp "$help_file" "$APP/"
# Wine's ANSI code page is Windows-1252 here, as on a German Windows: the German snippet as an
# old Windows saved it, and as Notepad saves it today (UTF-8, with and without the mark).
german='Grüße aus Köln: Äpfel, Öl, Übermaß – „5 €“\r\n'
printf 'Hallo Welt! [a-z] {A_Z} 1+1=2;\r\nZweite Zeile' >"$APP/Mustertexte/ascii.txt"
printf '%b' "$german" | iconv -f UTF-8 -t CP1252 >"$APP/Mustertexte/deutsch.txt"
printf '\xEF\xBB\xBF%b' "$german" >"$APP/Mustertexte/mit-marke.txt"
printf '%b' "$german" >"$APP/Mustertexte/ohne-marke.txt"
TITLE='Notizen – Grüße'

note "the hotkey in a Windows edit box: the picker names it, a click types the snippet once"
start_target "$TITLE"
start_quillon_exe
screenshot wine-main-emerald
hotkey_in_target
screenshot wine-picker-emerald
click_entry 0
expected='Hallo Welt! [a-z] {A_Z} 1+1=2;\r\nZweite Zeile\r\n'
expect_received ziel "$expected"

note "German letters, on no key of the US layout, arrive exactly, from Windows-1252 and UTF-8 files alike"
for entry in 1 2 3; do
  hotkey_in_target
  click_entry "$entry"
  expected+=$german
  expect_received ziel "$expected"
done
[ "$(setxkbmap -query | awk '/^layout/ {print $2}')" = us ] || fail "the layout changed"

note "the same road in the look \"Windows\""
bash "$WINE_RUN" "$PREFIX" --stop-server
printf 'Windows' >"$APP/Styledat.txt"
start_target "$TITLE"
start_quillon_exe
screenshot wine-main-windows
hotkey_in_target
screenshot wine-picker-windows
click_entry 1
expect_received ziel "$german"
note "passed"
