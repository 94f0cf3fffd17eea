#!/usr/bin/env bash
# A new user's first start: the program folder as the build leaves it (program, help, style file,
# samples), copied to a fresh folder, starts without a single message box, in the start look.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

BUILT=$(dirname "$QUILLON")
APP=$WORK/neu
mkdir -p "$APP"
for shipped in quillon Quillon-Hilfe.chm Styledat.txt Mustertexte; do
  [ -e "$BUILT/$shipped" ] || fail "the build leaves no $shipped beside the program"
  cp -r "$BUILT/$shipped" "$APP/"
done
rm -f "$APP/Quillon.kfg"

note "the first start shows the main window and nothing else"
# A box at start is modal and comes before the main window: once the main window is there,
# every box would have been on the screen already, and would still be.
MAIN_CAPTION=$(ring_facts caption)
start_quillon "$APP"
visible=$(xdotool search --onlyvisible --pid "$QUILLON_PID" | wc -l)
[ "$visible" -eq 1 ] || fail "Quillon shows $visible windows at its first start, expected only its main window"
[ -f "$APP/Quillon.kfg" ] || fail "no settings file after the first start"
note "passed"
