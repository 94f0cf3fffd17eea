#!/usr/bin/env bash
# Click on a snippet → its first character in xterm, 9 clicks, on a virtual display of its own:
# Xvfb + openbox, an xterm whose cat gets every key at once as the target, and the real Quillon
# with Ctrl+K. Usage: bench/first_key_xterm.sh [build folder]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_begin "$BUILD/quillon"

readonly SNIPPET='Guten Tag'
make_app_folder "$WORK/app"
printf '%s\r\n' "$SNIPPET" >"$WORK/app/Mustertexte/text.txt"
start_quillon "$WORK/app"
start_keys_xterm ziel 'Ziel' +20+20
press_hotkey_expect_picker 'Texte erstellen in Ziel'
TARGET_WINDOW=${WINDOW_OF[ziel]} TARGET_OUT=$WORK/ziel.out SNIPPET_BYTES=$((${#SNIPPET} + 1)) \
  ENTRY_HEIGHT=$QUILLON_PICKER_ENTRY_HEIGHT \
  "$BUILD/bench_first_key" --benchmark_counters_tabular=true
