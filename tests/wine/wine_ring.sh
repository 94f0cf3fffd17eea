# shellcheck shell=bash
# What the Wine rings share, sourced after WINE_RUN (tests/support/wine_run.sh) and PREFIX (a Wine
# prefix of the ring) are set: the X11 ring's display and waits, a work folder, and the edit box
# of the tests as the window that receives keys.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

# wine_ring_start NAME: the work folder $WORK, a private display with openbox, and the prefix's
# server kept running (the prefix is made on first use) before any wait is bounded; what the ring
# reads from Quillon.exe, from the build folder of QUILLON_EXE. At the end every Windows program
# of the prefix ends before its display does.
wine_ring_start() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-$1.XXXXXX")
  E2E_PIDS=()
  trap wine_ring_end EXIT
  e2e_facts "$(dirname "$QUILLON_EXE")"
  export LC_ALL=C.UTF-8
  start_display
  bash "$WINE_RUN" "$PREFIX" --start-server
}

wine_ring_end() {
  local status=$?
  bash "$WINE_RUN" "$PREFIX" --stop-server
  finish_ring "$status" "${E2E_PIDS[@]}"
}

# The Windows name of a file here: Wine shows the root of this machine as drive Z:.
winepath_of() {
  printf 'Z:%s' "${1//\//\\}"
}

# start_edit_box EXE TITLE FILE: the edit box program EXE titled TITLE, writing its text to FILE,
# active on the display when this returns; its window is in EDIT_BOX_WINDOW.
start_edit_box() {
  bash "$WINE_RUN" "$PREFIX" --start-server
  rm -f "$3"
  bash "$WINE_RUN" "$PREFIX" "$1" "$(winepath_of "$3")" "$2" >"$3.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for "the edit box '$2'" window_named "$2"
  EDIT_BOX_WINDOW=$(window_named "$2")
  wait_for "the edit box '$2' to be active" is_active "$EDIT_BOX_WINDOW"
}
