#!/usr/bin/env bash
# Parking: closing the main window hides it and puts exactly one icon into the tray (trayer, an
# XEmbed tray); the parked program still answers its hotkey; the icon's double click opens the
# editor and its menu brings the main window back, from where the menu bar parks it again, or
# ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Gone, or a zombie waiting for this script to collect its exit code.
quillon_ended() {
  [ ! -e "/proc/$QUILLON_PID" ] || grep -q '^State:[[:space:]]*Z' "/proc/$QUILLON_PID/status"
}

start_tray_host
APP=$WORK/app
make_app_folder "$APP"
printf 'Hallo\r\n' >"$APP/Mustertexte/Hallo.txt"
start_quillon "$APP"
icon_count_is 0 || fail "an icon before parking"

note "the close button hides the main window, the program keeps running and shows one icon"
close_main_window
take_icon
kill -0 "$QUILLON_PID" || fail "Quillon ended on close"

note "the parked program still answers its hotkey"
start_xterm ziel 'Ziel' +20+200
press_hotkey_expect_picker 'Texte erstellen in Ziel'
click_entry 0
expect_received ziel 'Hallo\n'

note "a double click on the icon opens the editor"
xdotool mousemove --window "$ICON_win" 10 10 click --repeat 2 --delay 60 1
wait_for "the editor" window_named 'Texte anzeigen'

note "Hauptprogramm starten brings the main window back; In die Taskleiste ablegen parks it again"
tray_menu_choose h
wait_for "the main window to be shown" window_shown "$MAIN_win"
activate "$MAIN_win"
xdotool key alt+i
wait_for "the main window to park again" window_hidden "$MAIN_win"
icon_count_is 1 || fail "not exactly one icon after parking from the menu"

note "closing the recalled main window keeps the one icon"
tray_menu_choose h
wait_for "the main window to be shown" window_shown "$MAIN_win"
close_main_window
icon_count_is 1 || fail "not exactly one icon after parking twice"

note "Beenden in the tray menu ends the program with exit code 0"
tray_menu_choose b
wait_for "Quillon to end" quillon_ended
status=0
wait "$QUILLON_PID" || status=$?
[ "$status" -eq 0 ] || fail "Quillon ended with exit code $status"
note "passed"
