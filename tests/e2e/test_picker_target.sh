#!/usr/bin/env bash
# The snippet goes to the window that was in front at the hotkey, or nowhere: not to a window
# activated in between, not to whatever has the focus after the target closed (a box says why),
# and the hotkey does nothing while Quillon's own main window is in front.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

APP=$WORK/app
make_app_folder "$APP"
printf 'Erster Text\r\n' >"$APP/Mustertexte/a.txt"
printf 'Zweiter Text\r\n' >"$APP/Mustertexte/b.txt"
# Typed into the picker itself, this "a" would move its selection to a.txt.
printf 'a\r\n' >"$APP/Mustertexte/c.txt"
start_quillon "$APP"
start_xterm ziel 'Ziel' +20+20
start_xterm koeder 'Koeder' +700+20

note "a decoy activated between the hotkey and the click gets nothing"
activate "${WINDOW_OF[ziel]}"
press_hotkey_expect_picker 'Texte erstellen in Ziel'
activate "${WINDOW_OF[koeder]}"
click_entry 0
expect_received ziel 'Erster Text\n'
settle_with_marker koeder
expect_received koeder 'MARKE\n' 1

note "the hotkey while the main window is in front changes nothing"
# Every caption the picker gets from now on, the current one first.
xprop -spy -id "$PICKER_win" _NET_WM_NAME >"$WORK/captions" 2>&1 &
E2E_PIDS+=($!)
wait_for "the caption watch to start" grep -q 'in Ziel' "$WORK/captions"
activate "$MAIN_win"
xdotool key ctrl+k
activate "${WINDOW_OF[koeder]}"
press_hotkey_expect_picker 'Texte erstellen in Koeder' # handled after the press before it
wait_for "the caption watch to see Koeder" grep -q 'in Koeder' "$WORK/captions"
[ "$(wc -l <"$WORK/captions")" -eq 2 ] || fail "the picker was renamed in between: $(cat "$WORK/captions")"
click_entry 1
expect_received koeder 'MARKE\nZweiter Text\n'
expect_received ziel 'Erster Text\n' 1

note "a target closed before the selection: nothing is typed, not into the picker either, and a box says so"
start_xterm weg 'Weg' +20+420
press_hotkey_expect_picker 'Texte erstellen in Weg'
close_xterm weg
activate "${WINDOW_OF[koeder]}"
click_entry 2
wait_for "the box that says the window is gone" window_named 'Information'
BOX_win=$(window_named 'Information')
activate "$BOX_win"
xdotool key Return
wait_for "the box to close" gone "$BOX_win"
click_beenden_and_wait
settle_with_marker koeder
expect_received koeder 'MARKE\nZweiter Text\nMARKE\n' 1
settle_with_marker ziel
expect_received ziel 'Erster Text\nMARKE\n' 1
press_hotkey_expect_picker 'Texte erstellen in Ziel'
if [ "$(entry_colour 0)" != "$(entry_colour 1)" ] || [ "$(entry_colour 2)" = "$(entry_colour 1)" ]; then
  fail "the picker's selection moved away from c.txt: keys were typed into it"
fi
note "passed"
