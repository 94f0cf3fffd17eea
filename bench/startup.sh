#!/usr/bin/env bash
# Start -> main window mapped, and resident memory, of Quillon and of a bare Qt 6 window, in
# turns, on a virtual display of its own (Xvfb + openbox). Each program runs from a fresh folder.
#   bench/startup.sh [build folder] [runs]
# prints "startup quillon|bare mapped_ms=<median> rss_kb=<median>".
set -euo pipefail
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
RUNS=${2:-11}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-startup.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Waits (polling every 15 ms, at most 10 s) until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + 10))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || { echo "startup: gave up waiting for: $*" >&2; exit 1; }
    sleep 0.015
  done
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" 2>/dev/null &
pids+=($!)
wait_for grep -q '^[0-9]' "$WORK/display"
DISPLAY=":$(cat "$WORK/display")"
export DISPLAY
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"
export LC_ALL=C.UTF-8

# Quillon as installed: its help file, style file and the sample snippets, no settings yet.
mkdir -p "$WORK/quillon/Mustertexte"
cp "$BUILD/quillon" "$BUILD/Quillon-Hilfe.chm" "$WORK/quillon/"
printf 'Emerald Light Slate' >"$WORK/quillon/Styledat.txt"
cp "$BUILD"/Mustertexte/*.txt "$WORK/quillon/Mustertexte/"
cp "$BUILD/bare_qt_window" "$WORK/"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for ((i = 0; i < RUNS; i++)); do
  "$BUILD/startup_timer" 1000 "$WORK/quillon/quillon" >>"$WORK/quillon.runs" 2>>"$WORK/quillon.log"
  rm -f "$WORK/quillon/Quillon.kfg"
  "$BUILD/startup_timer" 1000 "$WORK/bare_qt_window" >>"$WORK/bare.runs" 2>>"$WORK/bare.log"
done
for name in quillon bare; do
  mapped=$(sed 's/.*mapped_ms=\([0-9.]*\).*/\1/' "$WORK/$name.runs" | median)
  rss=$(sed 's/.*rss_kb=\([0-9]*\).*/\1/' "$WORK/$name.runs" | median)
  echo "startup $name mapped_ms=$mapped rss_kb=$rss"
done
