#!/usr/bin/env bash
# The Windows desktop layer under Wine on a private X display with openbox and the US layout:
#   run_layer_tests.sh WINE_RUN PREFIX TEST_PROGRAM
# WINE_RUN is tests/support/wine_run.sh, PREFIX a Wine prefix of this ring. Two edit boxes are
# started first and seen active on the display, for the test that brings one back from behind
# the other; the other tests run in a second Wine process.
set -euo pipefail
WINE_RUN=$1 PREFIX=$2 TESTS=$3
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/lib.sh"
TARGET=$(dirname "$TESTS")/edit_target.exe

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-wine-layer.XXXXXX")
E2E_PIDS=()
ring_end() {
  local status=$?
  # Every Windows program of the prefix ends before its display does.
  bash "$WINE_RUN" "$PREFIX" --stop-server
  finish_ring "$status" "${E2E_PIDS[@]}"
}
trap ring_end EXIT
export LC_ALL=C.UTF-8
start_display
# The prefix is made (once) and its server kept running before any wait is bounded.
bash "$WINE_RUN" "$PREFIX" --start-server

# An edit box titled $1 writing to $WORK/$2, active on the display when this returns.
start_target() {
  bash "$WINE_RUN" "$PREFIX" "$TARGET" "$(winepath_of "$WORK/$2")" "$1" >"$WORK/$2.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for "the edit box '$1'" window_named "$1"
  local window
  window=$(window_named "$1")
  wait_for "the edit box '$1' to be active" is_active "$window"
}

# The Windows name of a file here: Wine shows the root of this machine as drive Z:.
winepath_of() {
  printf 'Z:%s' "${1//\//\\}"
}

start_target "Dahinter" behind.txt
start_target "Davor" front.txt
QUILLON_BEHIND_TITLE=Dahinter QUILLON_FRONT_TITLE=Davor QUILLON_BEHIND_FILE=$(winepath_of "$WORK/behind.txt") \
  bash "$WINE_RUN" "$PREFIX" "$TESTS" --gtest_filter='*FromBehind*'
bash "$WINE_RUN" "$PREFIX" "$TESTS" --gtest_filter='-*FromBehind*'
