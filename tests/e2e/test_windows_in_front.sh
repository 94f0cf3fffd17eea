#!/usr/bin/env bash
# Every window comes up where the user sees it: the picker above the always-on-top main window
# after the hotkey, a minimised picker back again at the next hotkey, the help of the modal
# settings window centred above it, closed by Esc; fixed-size windows cannot be maximised. Every
# window and box that the menu bar, the tray menu and the editor open comes up above the main
# window; one that does not stay on top itself stays above it when the main window is clicked or
# comes back from the tray. In the start look and in a dark one; with E2E_SCREENSHOTS set,
# pictures of both land there.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_tray_host
start_xterm ziel 'Ziel' +20+20

help_named() {
  [ -n "$(window_named 'Quillon-Hilfe – Einstellungen')" ]
}

no_help() {
  [ -z "$(window_named 'Quillon-Hilfe – Einstellungen')" ]
}

# The centre of window $1's client area, as "x y".
centre_of() {
  xdotool getwindowgeometry "$1" | sed -nE 's/.*Position: ([0-9]+),([0-9]+).*/\1 \2/p;s/.*Geometry: ([0-9]+)x([0-9]+).*/\1 \2/p' |
    tr '\n' ' ' | { read -r x y w h; echo $((x + w / 2)) $((y + h / 2)); }
}

no_settings() {
  [ -z "$(window_named 'Einstellungen')" ]
}

picker_in_front() {
  is_viewable "$PICKER_win" && is_above "$PICKER_win" "$MAIN_win"
}

round=0
for look in 'Emerald Light Slate' 'Ruby Graphite'; do
  round=$((round + 1))
  slug=$(tr ' A-Z' '-a-z' <<<"$look")
  LOOK_SLUG=$slug
  APP=$WORK/app$round
  make_app_folder "$APP"
  cp "$(dirname "$QUILLON")/Quillon-Hilfe.chm" "$APP/Quillon-Hilfe.chm"
  printf '%s' "$look" >"$APP/Styledat.txt"
  printf 'Hallo\r\n' >"$APP/Mustertexte/Gruss.txt"
  printf 'Tschüss\r\n' >"$APP/Mustertexte/Abschied.txt"
  start_quillon "$APP"

  note "$look: the hotkey shows the picker above the main window, which has the focus"
  activate "${WINDOW_OF[ziel]}"
  press_hotkey_expect_picker 'Texte erstellen in Ziel'
  wait_for "the main window to be active" is_active "$MAIN_win"
  wait_for "the picker above the main window" picker_in_front
  screenshot "picker-over-main-$slug"
  for window in "$PICKER_win" "$MAIN_win"; do
    ! can_maximise "$window" || fail "fixed-size window $window can be maximised"
  done

  note "$look: a minimised picker comes back at the next hotkey"
  xdotool windowminimize "$PICKER_win"
  wait_for "the picker to be minimised" picker_hidden
  activate "${WINDOW_OF[ziel]}"
  xdotool key ctrl+k
  wait_for "the picker back in front" picker_in_front
  click_beenden_until_hidden

  note "$look: the settings' Hilfe opens centred above the modal settings window; Esc closes it"
  activate "$MAIN_win"
  xdotool key alt+s e
  wait_for "the settings window" window_named 'Einstellungen'
  SETTINGS_win=$(window_named 'Einstellungen')
  ! can_maximise "$SETTINGS_win" || fail "the settings window can be maximised"
  wait_for "the settings window's frame" outer_width "$SETTINGS_win"
  half=$(($(outer_width "$SETTINGS_win") / 2))
  # "Hilfe" at H + 32 in the panel at 125 (H = half the outer width).
  xdotool mousemove --window "$SETTINGS_win" $((half + 32 + 37)) $((125 + 8 + 12)) click 1
  in_front "$SETTINGS_win" || fail "the settings window came up under the main window"
  wait_for "the help of the settings" help_named
  HELP_win=$(window_named 'Quillon-Hilfe – Einstellungen')
  wait_for "the help above the settings window" is_above "$HELP_win" "$SETTINGS_win"
  is_above "$HELP_win" "$MAIN_win" || fail "the help lies under the main window"
  can_close "$HELP_win" || fail "the help window offers no close button"
  read -r hx hy <<<"$(centre_of "$HELP_win")"
  read -r sx sy <<<"$(centre_of "$SETTINGS_win")"
  ((hx - sx <= 16 && sx - hx <= 16 && hy - sy <= 32 && sy - hy <= 32)) ||
    fail "help centred at $hx,$hy, the settings window at $sx,$sy"
  screenshot "help-over-settings-$slug"
  wait_for "the help to be active" is_active "$HELP_win"
  xdotool key Escape
  wait_for "Esc to close the help" no_help
  activate "$SETTINGS_win"
  xdotool key Escape
  wait_for "the settings window to close" no_settings

  note "$look: the editor, its open and save dialogs above it, the style chooser, the author box"
  from_main_menu 'alt+d t'
  expect_in_front editor 'Texte anzeigen'
  EDITOR_win=$WIN
  # "Öffnen" and "Speichern" in the bar at the foot of the editor; "Speichern" asks for a name
  # for a new text, once the text has changed.
  xdotool mousemove --window "$EDITOR_win" $((71 + 37)) $((256 + 8 + 15)) click 1
  expect_in_front 'open dialog' 'Öffnen' "$EDITOR_win"
  close_with "$WIN" Escape
  xdotool mousemove --window "$EDITOR_win" 100 100 click 1
  xdotool type --delay 0 'Entwurf'
  xdotool mousemove --window "$EDITOR_win" $((152 + 37)) $((256 + 8 + 15)) click 1
  expect_in_front 'save dialog' 'Speichern unter' "$EDITOR_win"
  close_with "$WIN" Escape
  close_with "$EDITOR_win" alt+F4
  from_main_menu 'alt+s f'
  expect_in_front 'style chooser' 'Farbwahl'
  close_with "$WIN" alt+F4
  from_main_menu 'alt+s a'
  expect_in_front 'author box' 'Information'
  close_with "$WIN" Return
  from_main_menu 'alt+d e'
  expect_in_front 'picker from the menu' 'Texte erstellen in '
  PICKER_win=$WIN
  click_beenden_and_wait

  note "$look: the help topics and the other products, from both menus, stay above the main window"
  for entry in 'alt+h s:quick start' 'alt+h h:help' 'alt+s w:other products from Sonstiges' 'alt+h w:other products from Hilfe'; do
    keys=${entry%%:*} what=${entry#*:}
    from_main_menu "$keys"
    case $what in
    other*) expect_in_front "$what" 'Weitere Software des Autors.' ;;
    *) expect_in_front "$what" 'Quillon-Hilfe' ;;
    esac
    activate "$MAIN_win"
    in_front "$WIN" || fail "a click on the main window covered window $WIN ($keys)"
    close_with "$WIN" alt+F4
  done

  note "$look: the updater's box comes up above the main window, which then parks"
  from_main_menu 'alt+s u'
  expect_in_front 'updater box' 'Quillon'
  close_with "$WIN" Return
  wait_for "the main window to park" window_hidden "$MAIN_win"
  take_icon

  note "$look: what the tray menu opens stays above the main window when it comes back"
  tray_menu_choose w
  wait_for "the other products" window_named 'Weitere Software des Autors.'
  PROGRAMS_win=$(window_named 'Weitere Software des Autors.')
  tray_menu_choose a
  wait_for "the updater's box" window_named 'Quillon'
  close_with "$(window_named 'Quillon')" Return
  tray_menu_choose h
  wait_for "the main window back" window_shown "$MAIN_win"
  wait_for "the other products above the main window that came back" in_front "$PROGRAMS_win"
  screenshot "tray-other-products-$slug"
  close_with "$PROGRAMS_win" alt+F4
  stop_quillon
done
note "passed"
