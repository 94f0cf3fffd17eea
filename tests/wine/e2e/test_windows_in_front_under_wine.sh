#!/usr/bin/env bash
# Quillon.exe under Wine: every window of the main window's menus comes up above the main window,
# which stays on top of the other programs; one that does not stay on top itself (the settings,
# the help, the other products) belongs to the main window and stays above it when the main
# window is clicked. In the start look and in the look "Windows"; with E2E_SCREENSHOTS set, the
# windows are saved there.
#   test_windows_in_front_under_wine.sh WINE_RUN PREFIX QUILLON_EXE
set -euo pipefail
WINE_RUN=$1 PREFIX=$2 QUILLON_EXE=$3
source "$(dirname "${BASH_SOURCE[0]}")/../wine_ring.sh"
wine_ring_start wine-front

APP=$WORK/app
QUILLON=$QUILLON_EXE make_app_folder "$APP"
mv "$APP/quillon" "$APP/Quillon.exe"
help_file=$(dirname "$QUILLON_EXE")/Quillon-Hilfe.chm
[ -f "$help_file" ] && cp "$help_file" "$APP/"

for look in 'Emerald Light Slate' 'Windows'; do
  LOOK_SLUG=wine-$(tr ' A-Z' '-a-z' <<<"$look")
  printf '%s' "$look" >"$APP/Styledat.txt"
  (cd "$APP" && exec bash "$WINE_RUN" "$PREFIX" "$APP/Quillon.exe") >"$WORK/quillon.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for "Quillon's main window" window_named "$MAIN_CAPTION"
  MAIN_win=$(window_named "$MAIN_CAPTION")

  note "$look: the windows that stay on top themselves come up above the main window"
  from_main_menu 'alt+d t'
  expect_in_front editor 'Texte anzeigen'
  close_with "$WIN" alt+F4
  from_main_menu 'alt+s f'
  expect_in_front 'style chooser' 'Farbwahl'
  close_with "$WIN" alt+F4
  from_main_menu 'alt+s a'
  expect_in_front 'author box' 'Information'
  close_with "$WIN" Return

  note "$look: the settings, the help and the other products belong to the main window"
  from_main_menu 'alt+s e'
  expect_in_front settings 'Einstellungen'
  # Escape belongs to the hotkey field, which has the focus: it would become the hotkey.
  close_with "$WIN" alt+F4
  for entry in 'alt+h h:help' 'alt+s w:other products from Sonstiges' 'alt+h w:other products from Hilfe'; do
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
  bash "$WINE_RUN" "$PREFIX" --stop-server
  bash "$WINE_RUN" "$PREFIX" --start-server
done
note "passed"
