#!/usr/bin/env bash
# A new hotkey chosen in the settings window: typed into the hotkey control, registered, saved;
# the caption names it at once, and after a restart it opens the picker.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

APP=$WORK/app
make_app_folder "$APP"
start_quillon "$APP"
start_xterm ziel 'Ziel' +20+20

note "Sonstiges / Einstellungen: the hotkey control has the focus and turns J into Ctrl+J"
activate "$MAIN_win"
xdotool key alt+s e
wait_for "the settings window" window_named 'Einstellungen'
SETTINGS_win=$(window_named 'Einstellungen')
activate "$SETTINGS_win"
xdotool key j

note "Hotkey registrieren, Speichern, Beenden: stored, and the caption names the new key"
# Button3 at 151,72; the bottom buttons around H, half the window's outer width, in the panel
# at 125.
wait_for "the settings window's frame" outer_width "$SETTINGS_win"
half=$(($(outer_width "$SETTINGS_win") / 2))
xdotool mousemove --window "$SETTINGS_win" $((151 + 97)) $((72 + 12)) click 1
xdotool mousemove --window "$SETTINGS_win" $((half - 127 + 37)) $((125 + 8 + 12)) click 1
xdotool mousemove --window "$SETTINGS_win" $((half - 47 + 37)) $((125 + 8 + 12)) click 1
MAIN_CAPTION=$(ring_facts caption J)
wait_for "the caption with the new label" window_named "$MAIN_CAPTION"
stored_key() { [ "$(ring_facts stored-key "$APP/Quillon.kfg")" = J ]; }
wait_for "Quillon.kfg to hold the key J" stored_key

note "after a restart Ctrl+J opens the picker named after the xterm"
stop_quillon
start_quillon "$APP"
activate "${WINDOW_OF[ziel]}"
xdotool key ctrl+j
wait_for "the picker" picker_shown_as 'Texte erstellen in Ziel'
note "passed"
