#!/usr/bin/env bash
# Click on a snippet → its first character in the desktop rings' text target, on a real GNOME
# Shell run headless with its portal (layout de): the first text with the desktop's question
# answered as a user does, then CLICKS more, each on a picker the user's command opened. Debian
# 12's portal keeps the first text's session; from GNOME 46 on each text restores a session of its
# own by the token, without a question. The clock runs from the button press the user's helper
# hands to the desktop (after the pause it makes between moving the pointer and pressing, as a hand
# does) to the first byte in the target's file (the target writes it within 5 ms of a change). Prints
# "first key  median M ms  (LEAST to MOST ms)  of N".
# Usage: bench/first_key_gnome.sh [build folder] [CLICKS]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
CLICKS=${2:-5}
source "$(dirname "$0")/../tests/wayland/desktop_lib.sh"
readonly TARGET_TITLE='Notizen – Erster Buchstabe'
readonly SNIPPET='Guten Tag'

gnome_begin "$BUILD" de
printf '%s\r\n' "$SNIPPET" >"$WORK/gruss.txt"
quillon_app "$BUILD" "$WORK/gruss.txt"
start_quillon
((GNOME_MAJOR < 48)) || shortcut_question_answered "$GNOME_ADD_BUTTON" "$WORK/quillon.log"
wait_for "Quillon's start to hand requests over" test -S "$(picker_socket)"
start_target "$TARGET_TITLE"
# Without pictures, which are optional.
# shellcheck disable=SC2119
gnome_pick_snippet
# shellcheck disable=SC2119
gnome_give_consent
WAIT_BOUND_SECONDS=60 wait_for "the first text in the target" target_has_line "$SNIPPET"

times=()
for ((click = 1; click <= CLICKS; click++)); do
  clear_target
  ! portal_restores_sessions || wait_for "the session of the text before to end" remote_session_ended
  read -r in out <<<"$(target_focus_counts)"
  as_user "$APP/quillon" --picker
  gnome_picker_shown "$in" "$out"
  # The target's first byte, on the monotonic clock.
  python3 - "$WORK/$TARGET_OUT_NAME" >"$WORK/first-byte" <<'PY' &
import os, sys, time
deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    if os.path.getsize(sys.argv[1]) > 0:
        print(time.monotonic())
        break
    time.sleep(0.0005)
PY
  watcher=$!
  user_input "click $PICKER_ENTRY"
  pressed=$(sed -n 's/^pressed //p' "$WORK/user-input.log" | tail -n 1)
  [ -n "$pressed" ] || fail "the user's helper told no time of its press ($click)"
  wait "$watcher"
  [ -s "$WORK/first-byte" ] || fail "no character arrived within 30 s of click $click"
  times+=("$(python3 -c 'import sys; print(f"{(float(sys.argv[2]) - float(sys.argv[1])) * 1000:.1f}")' \
    "$pressed" "$(cat "$WORK/first-byte")")")
  wait_for "the snippet in the target" target_has_line "$SNIPPET"
done
check_desktop_alive
python3 - "${times[@]}" <<'PY'
import statistics, sys
times = sorted(float(t) for t in sys.argv[1:])
print(f"first key  median {statistics.median(times):.1f} ms  ({times[0]:.1f} to {times[-1]:.1f} ms)  of {len(times)}")
PY
