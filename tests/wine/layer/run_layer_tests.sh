#!/usr/bin/env bash
# The Windows desktop layer under Wine on a private X display with openbox and the US layout:
#   run_layer_tests.sh WINE_RUN PREFIX TEST_PROGRAM QUILLON_EXE
# WINE_RUN is tests/support/wine_run.sh, PREFIX a Wine prefix of this ring, QUILLON_EXE the build's
# program (what the ring reads from Quillon comes from its build folder). Two edit boxes are
# started first and seen active on the display, for the test that brings one back from behind
# the other; the other tests run in a second Wine process.
set -euo pipefail
WINE_RUN=$1 PREFIX=$2 TESTS=$3 QUILLON_EXE=$4
source "$(dirname "${BASH_SOURCE[0]}")/../wine_ring.sh"
TARGET=$(dirname "$TESTS")/edit_target.exe
wine_ring_start wine-layer

start_edit_box "$TARGET" "Dahinter" "$WORK/behind.txt"
start_edit_box "$TARGET" "Davor" "$WORK/front.txt"
QUILLON_BEHIND_TITLE=Dahinter QUILLON_FRONT_TITLE=Davor QUILLON_BEHIND_FILE=$(winepath_of "$WORK/behind.txt") \
  bash "$WINE_RUN" "$PREFIX" "$TESTS" --gtest_filter='*FromBehind*'
bash "$WINE_RUN" "$PREFIX" "$TESTS" --gtest_filter='-*FromBehind*'
