#!/usr/bin/env bash
# Write a snippet in the editor, save it into Mustertexte through the save dialog, list it with
# "Texte anzeigen" from the main menu and type it into the xterm the hotkey came from.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

APP=$WORK/app
make_app_folder "$APP"
# The save dialog opens in the program's working folder (it has no folder of its own): started
# from the library folder, the user types just the snippet's name.
start_quillon "$APP" "$APP/Mustertexte"
start_xterm ziel 'Ziel' +20+20

note "the hotkey in the xterm remembers it as the target; the empty library lists nothing"
activate "${WINDOW_OF[ziel]}"
press_hotkey_expect_picker 'Texte erstellen in Ziel'
click_beenden_and_wait

note "Datei / Texte bearbeiten/ändern: type two lines into the editor"
activate "$MAIN_win"
xdotool key alt+d t
wait_for "the editor" window_named 'Texte anzeigen'
EDITOR_win=$(window_named 'Texte anzeigen')
activate "$EDITOR_win"
xdotool type --delay 0 'Hallo Welt'
xdotool key Return
xdotool type --delay 0 'Zweite Zeile'

# Clicks "Speichern", waits for the save dialog, gives it the name $1 and presses Return.
save_as() {
  xdotool mousemove --window "$EDITOR_win" $((152 + 37)) $((301 - 45 + 8 + 15)) click 1
  wait_for "the save dialog" window_named 'Speichern unter'
  activate "$(window_named 'Speichern unter')"
  xdotool key ctrl+a
  xdotool type --delay 0 "$1"
  xdotool key Return
}

# True when window $1 is stacked above window $2 (the window manager's list runs bottom to top).
stacked_above() {
  local order upper lower
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, /\n/g' | while read -r id; do printf '%d\n' "$id"; done)
  upper=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
  lower=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && ((upper > lower))
}

note "a failed save shows the error box above the editor, which keeps its text"
printf 'x' >"$APP/Mustertexte/blocker"
save_as 'blocker/Neu'
wait_for "the error box" window_named 'Fehler'
ERROR_win=$(window_named 'Fehler')
wait_for "the error box above the editor" stacked_above "$ERROR_win" "$EDITOR_win"
activate "$ERROR_win"
xdotool key Return

note "saved again under a name without extension: the file gets .Txt"
save_as "$APP/Mustertexte/Neu"
wait_for "the saved snippet" file_is "$APP/Mustertexte/Neu.Txt" $'Hallo Welt\r\nZweite Zeile\r\n'

note "Datei / Texte anzeigen reads the folder again; a click types the new snippet into the xterm"
activate "$MAIN_win"
xdotool key alt+d e
wait_for "the picker" picker_shown_as 'Texte erstellen in Ziel'
PICKER_win=$(window_named 'Texte erstellen in Ziel')
click_entry 0
expect_received ziel 'Hallo Welt\nZweite Zeile\n'
note "passed"
