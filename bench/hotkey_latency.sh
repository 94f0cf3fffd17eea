#!/usr/bin/env bash
# Hotkey → picker mapped, 20 presses, on a virtual display of its own: Xvfb + openbox, an xterm
# as the target and the real Quillon with Ctrl+K. Usage: bench/hotkey_latency.sh [build folder]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
source "$(dirname "$0")/../tests/e2e/lib.sh"
e2e_begin "$BUILD/quillon"

make_app_folder "$WORK/app"
printf 'Text\r\n' >"$WORK/app/Mustertexte/text.txt"
start_quillon "$WORK/app"
start_xterm ziel 'Ziel' +20+20
press_hotkey_expect_picker 'Texte erstellen in Ziel'
TARGET_WINDOW=${WINDOW_OF[ziel]} "$BUILD/bench_hotkey_latency" --benchmark_counters_tabular=true
