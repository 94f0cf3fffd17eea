#!/usr/bin/env bash
# Snippet files that vanish: a file deleted while the picker is open (the list follows the
# folder, or the click comes first) types nothing and shows no message, and a missing
# Mustertexte gives an empty list.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# Distinct colours in the part of the picker where the first entries are.
list_colours() {
  import -window "$PICKER_win" png:- | convert png:- -crop 300x60+10+4 +repage -format '%k' info:
}

APP=$WORK/app
make_app_folder "$APP"
printf 'Bleibt\r\n' >"$APP/Mustertexte/bleibt.txt"
printf 'Geht\r\n' >"$APP/Mustertexte/geht.txt"
start_quillon "$APP"
start_xterm ziel 'Ziel' +20+20

note "a snippet deleted while the picker is open types nothing and shows no message"
press_hotkey_expect_picker 'Texte erstellen in Ziel'
rm "$APP/Mustertexte/geht.txt"
click_entry 1
click_beenden_and_wait # a message box would keep the picker from closing
visible=$(xdotool search --onlyvisible --pid "$QUILLON_PID" | wc -l)
[ "$visible" -eq 1 ] || fail "Quillon shows $visible windows, expected only its main window"
settle_with_marker ziel
expect_received ziel 'MARKE\n' 1
activate "${WINDOW_OF[ziel]}"
press_hotkey_expect_picker 'Texte erstellen in Ziel'
(($(list_colours) > 1)) || fail "the listed entries are not visible in the picker"
stop_quillon

note "without Mustertexte the picker opens with an empty list"
APP2=$WORK/ohne
make_app_folder "$APP2"
rmdir "$APP2/Mustertexte"
start_quillon "$APP2"
activate "${WINDOW_OF[ziel]}"
press_hotkey_expect_picker 'Texte erstellen in Ziel'
colours=$(list_colours)
[ "$colours" -eq 1 ] || fail "the list area of the empty picker shows $colours colours"
click_entry 0
click_beenden_and_wait
settle_with_marker ziel
expect_received ziel 'MARKE\nMARKE\n' 1
note "passed"
