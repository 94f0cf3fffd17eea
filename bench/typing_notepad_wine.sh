#!/usr/bin/env bash
# 2,000 German characters typed into Wine's Notepad on a private X display (layout us): by
# Quillon.exe (Ctrl+K in Notepad, a click on the snippet) and, as the anchor, by the X server
# (xdotool type) into a Notepad of the same kind. Each run gets a fresh Notepad; a watcher inside
# Wine (notepad_watch.exe) sees every character arrive. Printed per run: the time from the click
# (or the start of xdotool) to the last character in Notepad, and whether the text arrived exactly.
#   bench/typing_notepad_wine.sh BUILD_WIN64 [QUILLON_EXE [RUNS]]
# QUILLON_EXE defaults to BUILD_WIN64/Quillon.exe (give another to compare two builds), RUNS to 1.
set -euo pipefail
BUILD=$(readlink -f "${1:?the Windows build folder}")
QUILLON_EXE=$(readlink -f "${2:-$BUILD/Quillon.exe}")
RUNS=${3:-1}
WINE_RUN=$(readlink -f "$(dirname "$0")/../tests/support/wine_run.sh")
PREFIX=$BUILD/wine-bench-prefix
WATCH=$BUILD/notepad_watch.exe
source "$(dirname "$0")/../tests/wine/wine_ring.sh"
[ -f "$WATCH" ] || fail "no $WATCH: build the Windows build with its tests"
WAIT_BOUND_SECONDS=60
wine_ring_start wine-bench

# German prose: umlauts and ß (on no key of the us layout), capitals, a line break now and then.
# Notepad keeps each line break as CR LF; the snippet is written as an old German Windows saved it.
"$(dirname "$0")/german_prose.py" 2000 >"$WORK/xdotool.txt"
sed 's/$/\r/' "$WORK/xdotool.txt" >"$WORK/expected.txt"
iconv -f UTF-8 -t CP1252 "$WORK/expected.txt" >"$WORK/brief.txt"
characters=$(wc -m <"$WORK/xdotool.txt")

APP=$WORK/app
QUILLON=$QUILLON_EXE make_app_folder "$APP"
mv "$APP/quillon" "$APP/Quillon.exe"
cp "$WORK/brief.txt" "$APP/Mustertexte/brief.txt"
(cd "$APP" && exec bash "$WINE_RUN" "$PREFIX" "$APP/Quillon.exe") >"$WORK/quillon.log" 2>&1 &
E2E_PIDS+=($!)
wait_for "Quillon's main window" window_named "$MAIN_CAPTION"

# By its class: the picker's caption ends with Notepad's title.
notepad_window() {
  xdotool search --onlyvisible --classname '^notepad\.exe$' 2>/dev/null | head -n 1
}
no_notepad() {
  [ -z "$(notepad_window)" ]
}

# A fresh, empty Notepad in front, and the watcher ready for it.
start_notepad() {
  bash "$WINE_RUN" "$PREFIX" notepad >"$WORK/notepad.log" 2>&1 &
  NOTEPAD_PID=$!
  E2E_PIDS+=("$NOTEPAD_PID")
  wait_for "Notepad" notepad_window
  NOTEPAD_win=$(notepad_window)
  activate "$NOTEPAD_win"
  rm -f "$WORK/ready"
  bash "$WINE_RUN" "$PREFIX" "$WATCH" "$(winepath_of "$WORK/expected.txt")" "$(winepath_of "$WORK/ready")" \
    >"$WORK/watch.out" 2>"$WORK/watch.log" &
  WATCH_PID=$!
  wait_for "the watcher" file_exists "$WORK/ready"
}

# Waits for the watcher's line (the text complete, or come to a stop) and closes Notepad;
# RESULT is "SECONDS  ARRIVED of EXPECTED characters  exact|NOT_exact".
finish_run() {
  local started=$1 line
  wait "$WATCH_PID" || true
  line=$(tail -n 1 "$WORK/watch.out")
  [[ $line =~ first_ms=([0-9]+)\ last_ms=([0-9]+)\ arrived=([0-9]+)\ expected=([0-9]+)\ (exact|NOT_exact) ]] ||
    fail "the watcher said: $line"
  ((BASH_REMATCH[2] > 0)) || fail "nothing arrived in Notepad"
  RESULT=$(awk -v a="$started" -v b="${BASH_REMATCH[2]}" 'BEGIN { printf "%.2f s", (b - a) / 1000 }')
  RESULT+="  ${BASH_REMATCH[3]} of ${BASH_REMATCH[4]} characters  ${BASH_REMATCH[5]}"
  kill "$NOTEPAD_PID" 2>/dev/null || true
  wait "$NOTEPAD_PID" 2>/dev/null || true
  wait_for "Notepad to close" no_notepad
}

for ((run = 1; run <= RUNS; run++)); do
  start_notepad
  started=$(date +%s%3N)
  xdotool type --delay 0 --file "$WORK/xdotool.txt"
  finish_run "$started"
  echo "anchor: xdotool type --delay 0 into Notepad  $RESULT"

  start_notepad
  press_hotkey_expect_picker "Texte erstellen in $(xdotool getwindowname "$NOTEPAD_win")"
  started=$(date +%s%3N)
  click_entry 0
  finish_run "$started"
  echo "Quillon.exe into Notepad                    $RESULT"
  click_beenden_and_wait
done
echo "($characters characters, $(basename "$QUILLON_EXE"))"
