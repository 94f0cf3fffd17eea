#!/usr/bin/env bash
# Quillon.exe under Wine started again from its folder while the user works in a Windows edit
# box: the new start ends at once, and a parked main window comes back in front. A Quillon.exe from another folder with the same hotkey says at its start that
# Strg+K is held.
#   test_second_start_under_wine.sh WINE_RUN PREFIX QUILLON_EXE EDIT_TARGET_EXE
set -euo pipefail
WINE_RUN=$1 PREFIX=$2 QUILLON_EXE=$3 EDIT_TARGET=$4
source "$(dirname "${BASH_SOURCE[0]}")/../wine_ring.sh"
wine_ring_start wine-again

start_edit_box "$EDIT_TARGET" 'Ziel' "$WORK/ziel.txt"
ziel_win=$EDIT_BOX_WINDOW

windows_app_folder() {
  QUILLON=$QUILLON_EXE make_app_folder "$1"
  mv "$1/quillon" "$1/Quillon.exe"
}

# Starts Quillon.exe in folder $1; the pid of its start lands in STARTED_PID.
start_exe() {
  (cd "$1" && exec bash "$WINE_RUN" "$PREFIX" "$1/Quillon.exe") >>"$WORK/quillon.log" 2>&1 &
  STARTED_PID=$!
  E2E_PIDS+=("$STARTED_PID")
}

process_gone() {
  ! kill -0 "$1" 2>/dev/null
}

expect_ended_at_once() {
  wait_for "the start in the same folder to end" process_gone "$STARTED_PID"
  wait "$STARTED_PID" || fail "the start in the same folder ended with status $?"
}

held_box() {
  BOX_win=$(window_named 'Quillon')
  [ -n "$BOX_win" ]
}

APP=$WORK/app
windows_app_folder "$APP"
start_exe "$APP"
wait_for "Quillon's main window" window_named "$MAIN_CAPTION"
MAIN_win=$(window_named "$MAIN_CAPTION")

note "a second start in the same folder ends at once, and no second main window comes"
# Wine asks the window manager for the focus as an application does, which openbox refuses to a
# window that did not just appear: the main window comes to the front where it comes out of the
# tray (below), the X11 ring shows it for a shown one.
activate "$ziel_win"
start_exe "$APP"
expect_ended_at_once
[ "$(xdotool search --onlyvisible --name '^    Quillon  1\.12' | wc -l)" -eq 1 ] ||
  fail "more than one main window after the second start"

note "from the tray as well"
activate "$MAIN_win"
xdotool key alt+F4
wait_for "the main window to park" window_hidden "$MAIN_win"
activate "$ziel_win"
start_exe "$APP"
expect_ended_at_once
wait_for "the main window back" window_shown "$MAIN_win"
wait_for "the main window in front" is_active "$MAIN_win"

note "a Quillon.exe from another folder with the same hotkey says that Strg+K is held"
OTHER=$WORK/other
windows_app_folder "$OTHER"
start_exe "$OTHER"
wait_for "the box on the held hotkey" held_box
screenshot "wine-hotkey-held"
close_with "$BOX_win" Return
note "passed"
