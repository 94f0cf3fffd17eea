#!/usr/bin/env bash
# Parking: closing the main window hides it and puts exactly one icon into the tray (trayer, an
# XEmbed tray); the parked program still answers its hotkey; the icon's double click opens the
# editor and its menu brings the main window back, from where the menu bar parks it again, or
# ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

# trayer at the top right of the screen; it holds each embedded icon in a window of its own
# inside the "panel" window.
start_tray_host() {
  trayer --edge top --align right --widthtype request --height 32 >"$WORK/trayer.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for "the tray host" tray_panel
  PANEL_win=$(tray_panel)
}

tray_panel() {
  xdotool search --classname '^panel$' | head -n 1 | grep .
}

# The icon windows of the running Quillon that the tray holds, one per line.
quillon_icons() {
  local window
  for window in $(xwininfo -tree -id "$PANEL_win" | awk '/^        0x/ {print $1}'); do
    xprop -id "$window" _NET_WM_PID | grep -qx "_NET_WM_PID(CARDINAL) = $QUILLON_PID" && echo "$window"
  done
  return 0
}

icon_count_is() {
  [ "$(quillon_icons | wc -l)" -eq "$1" ]
}

window_hidden() {
  xwininfo -id "$1" | grep -q 'IsUnMapped'
}

window_shown() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'
}

quillon_windows() {
  xdotool search --onlyvisible --pid "$QUILLON_PID" 2>/dev/null | sort
}

# A window of Quillon's that was not shown before: the tray menu.
new_window_since() {
  MENU_win=$(comm -13 <(printf '%s\n' "$1") <(quillon_windows) | head -n 1)
  [ -n "$MENU_win" ]
}

gone() {
  ! window_shown "$1"
}

# Gone, or a zombie waiting for this script to collect its exit code.
quillon_ended() {
  [ ! -e "/proc/$QUILLON_PID" ] || grep -q '^State:[[:space:]]*Z' "/proc/$QUILLON_PID/status"
}

# The user opens the icon's menu with the right button and picks an entry by its access key.
# Two right clicks on one spot within the double-click time make a double click, which opens
# no menu: each menu is opened at another spot of the icon.
MENU_CLICK_Y=6
tray_menu_choose() {
  local before
  before=$(quillon_windows)
  MENU_CLICK_Y=$((MENU_CLICK_Y == 6 ? 22 : 6))
  xdotool mousemove --window "$ICON_win" 10 "$MENU_CLICK_Y" click 3
  wait_for "the tray menu" new_window_since "$before"
  # It opens at the pointer (moved left where the screen ends).
  local pointer_y menu_y
  pointer_y=$(xdotool getmouselocation --shell | sed -n 's/^Y=//p')
  menu_y=$(xwininfo -id "$MENU_win" | sed -n 's/^ *Absolute upper-left Y: *//p')
  [ "$menu_y" -eq "$pointer_y" ] || fail "tray menu at y $menu_y, the pointer at y $pointer_y"
  xdotool key "$1"
  wait_for "the tray menu to close" gone "$MENU_win"
}

# The user clicks the close button at the right end of the main window's title bar (openbox:
# square buttons as high as the title bar).
close_main_window() {
  local frame frame_x frame_y frame_width title_height
  frame=$(xwininfo -id "$MAIN_win" -children | awk '/Parent window id/ {print $4}')
  read -r frame_x frame_y frame_width < <(xwininfo -id "$frame" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width/ {w = $2} END {print x, y, w}')
  title_height=$(xwininfo -id "$MAIN_win" | awk '/Relative upper-left Y/ {print $4}')
  xdotool mousemove $((frame_x + frame_width - title_height / 2)) $((frame_y + title_height / 2)) click 1
  wait_for "the main window to be hidden" window_hidden "$MAIN_win"
}

start_tray_host
APP=$WORK/app
make_app_folder "$APP"
printf 'Hallo\r\n' >"$APP/Mustertexte/Hallo.txt"
start_quillon "$APP"
icon_count_is 0 || fail "an icon before parking"

note "the close button hides the main window, the program keeps running and shows one icon"
close_main_window
wait_for "Quillon's tray icon" icon_count_is 1
ICON_win=$(quillon_icons)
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
