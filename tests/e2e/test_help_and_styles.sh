#!/usr/bin/env bash
# The help menu opens readable German topics from the built help file, and the style chooser
# applies and stores a style: the real program under Xvfb and openbox, driven by xdotool.
source "$(dirname "$0")/lib.sh"

e2e_begin "$1"
APP="$WORK/app"
make_app_folder "$APP"
cp "$(dirname "$QUILLON")/Quillon-Hilfe.chm" "$APP/Quillon-Hilfe.chm"
start_quillon "$APP"

window_shown() {
  [ -n "$(window_named "$1")" ]
}

# Closing hides a window (Qt gives up its X window then).
no_window_named() {
  [ -z "$(window_named "$1")" ]
}

style_file_is() {
  [ "$(cat "$APP/Styledat.txt")" = "$1" ]
}

note "Hilfe, Schnellstart: topic 150"
activate "$MAIN_win"
xdotool key alt+h Return
wait_for "the quick start topic" window_shown "Quillon-Hilfe – Schnellstart"

note "Hilfe, Hilfe: topic 100"
activate "$MAIN_win"
xdotool key alt+h Down Return
wait_for "the start topic" window_shown "Quillon-Hilfe – Willkommen bei Quillon"

note "Sonstiges, Farben: the first style, activated with the keyboard"
activate "$MAIN_win"
xdotool key alt+s Down Return
wait_for "the style chooser" window_shown "Farbwahl"
activate "$(window_named "Farbwahl")"
# The list has the focus; Down, Up selects its first entry.
xdotool key Down Up Tab space
wait_for "Amakrits in the style file" style_file_is "Amakrits"
wait_for "the chooser to close" no_window_named "Farbwahl"
kill -0 "$QUILLON_PID" || fail "Quillon ended"
note "ok"
