#!/usr/bin/env bash
# A program that stops reading in the middle of a text: Quillon's virtual keyboard waits for it
# and types on, so the program keeps its connection and receives every character in order. One
# that stays silent longer than Quillon waits is left alone: typing stops with a message,
# nothing is lost before that point and the program lives on.
#   test_stalling_target.sh BUILD_DIR LAYOUT
source "$(dirname "$0")/lib.sh"

build=$(readlink -f "${1:?build folder}")
layout=${2:?layout}

ring_begin "$layout"
start_user_keyboard "$build" "$layout"  # a seat with a keyboard: the targets get the focus

# 8,000 characters: at the pace of the keys the desktop would overflow the program's socket
# several times over while it sleeps.
python3 -c '
import sys
line = "Grüße aus Köln – Maße, Größen, Äpfel & Öl für 12,50 € @ Straße Nr. 7; Übung macht den Meister.\r"
sys.stdout.buffer.write((line * 90)[:7999].encode() + b"\r")' >"$WORK/text"
chmod 0644 "$WORK/text"
tr '\r' '\n' <"$WORK/text" >"$WORK/expected"
typer=$(ring_program "$build/wayland_type_text")
target=$build/wayland_stalling_target

# Asleep for 3 s after 500 characters.
start_target stall "$target" 500 3000
as_user "$typer" "$WORK/text" 2>"$WORK/typer.log" || fail "typing failed: $(cat "$WORK/typer.log")"
all_arrived_or_gone() {
  file_size_at_least "$WORK/stall.out" "$(stat -c %s "$WORK/expected")" || ! kill -0 "$TARGET_PID" 2>/dev/null
}
wait_for "every byte in the target, or its end" all_arrived_or_gone
kill -0 "$TARGET_PID" 2>/dev/null || fail "the target lost its connection: $(cat "$WORK/stall.log")"
grep -q woke "$WORK/stall.log" || fail "the target did not sleep: $(cat "$WORK/stall.log")"
cmp -s "$WORK/expected" "$WORK/stall.out" || fail "the target received other bytes than typed (layout $layout)"
note "layout $layout: a target asleep for 3 s received all $(stat -c %s "$WORK/expected") bytes"
kill "$TARGET_PID"

# Asleep for longer than Quillon waits: it gives up with the German message, and the target
# wakes up to an exact beginning of the text, its connection kept.
start_target silent "$target" 500 16000
if as_user "$typer" "$WORK/text" 2>"$WORK/typer.log"; then
  fail "typing into a target that reads nothing for 16 s was reported done"
fi
grep -q "nimmt seit zehn Sekunden keine Tasten mehr an" "$WORK/typer.log" ||
  fail "no message that the target stopped taking keys: $(cat "$WORK/typer.log")"
WAIT_BOUND_SECONDS=30 wait_for "the silent target to wake up" grep -q woke "$WORK/silent.log"
kill -0 "$TARGET_PID" 2>/dev/null || fail "the silent target lost its connection: $(cat "$WORK/silent.log")"
received=$(stat -c %s "$WORK/silent.out")
cmp -s -n "$received" "$WORK/expected" "$WORK/silent.out" || fail "what arrived is no beginning of the text"
note "layout $layout: typing stopped after $received bytes into a target silent for 16 s; it kept its connection"
