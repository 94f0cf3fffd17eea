#!/usr/bin/env bash
# 10,000 German characters typed by Quillon through the desktop portal of a real GNOME Shell run
# headless (layout de) into the desktop rings' text target: the user runs the picker command,
# clicks the snippet and allows the remote control in the desktop's question, as in the GNOME
# ring. The row: the time from the first to the last byte in the target (the question and the
# wait of a new portal session for the focus are not counted), how many characters were sent,
# arrived, lost and out of place, and the time per character (set beside the wlroots rows of
# typing_foot_wayland.sh). Goal: exact, at most 1.5 ms a character by the portal's key calls and
# 0.4 ms through the desktop's EIS.
# Usage: bench/typing_gnome_portal.sh [build folder]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
source "$(dirname "$0")/../tests/wayland/desktop_lib.sh"
readonly TARGET_TITLE='Notizen – Bank'
# German prose has no digits: a "1" after it says that the last character has arrived (the picker
# ends that last line with a line end of its own).
readonly END_MARK=1

gnome_begin "$BUILD" de
"$(dirname "$0")/german_prose.py" 10000 >"$WORK/text"
{
  sed 's/$/\r/' "$WORK/text" | head -c -1
  printf '%s' "$END_MARK"
} >"$WORK/prosa.txt"
quillon_app "$BUILD" "$WORK/prosa.txt"
start_quillon
# GNOME 48 and later ask about Quillon's shortcut at its first start: the user adds it.
((GNOME_MAJOR < 48)) || shortcut_question_answered "$GNOME_ADD_BUTTON" "$WORK/quillon.log"
wait_for "Quillon's start to hand requests over" test -S "$(picker_socket)"
start_target "$TARGET_TITLE"

# The clock is a watcher of the target's file, started before the first key can arrive. It
# stops at the end mark, once as many characters as were sent have arrived (in whatever order),
# or when nothing more has arrived for 10 s (characters were lost).
python3 - "$WORK/$TARGET_OUT_NAME" "$END_MARK" "$WORK/text" >"$WORK/clock" <<'PY' &
import sys, time
path, mark, sent = sys.argv[1:]
length = len(open(sent, encoding="utf-8").read()) + len(mark) + 1
deadline = time.monotonic() + 300
first = None
seen, changed = "", time.monotonic()
while time.monotonic() < deadline:
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
    except FileNotFoundError:
        text = ""
    now = time.monotonic()
    if text and first is None:
        first = now
    if text != seen:
        seen, changed = text, now
    # The picker ends the last line of the text, after the mark.
    if text.rstrip("\n").endswith(mark) or len(text) >= length:
        print(first, now)
        break
    if first is not None and now - changed > 10:
        print(first, changed)
        break
    time.sleep(0.002)
PY
clock=$!
RING_PIDS+=("$clock")

# Without pictures, which are optional.
# shellcheck disable=SC2119
gnome_pick_snippet
# shellcheck disable=SC2119
gnome_give_consent
wait "$clock" || fail "the clock failed"
read -r first last <"$WORK/clock" || fail "the end of the text did not arrive in the target"
check_desktop_alive

# Which way the keys went: through the desktop's EIS, or by the portal's key calls.
way=calls
grep -qF "$QUILLON_LOG_KEYS_THROUGH_EIS" "$WORK/quillon.log" 2>/dev/null && way=EIS
python3 - "$first" "$last" "$WORK/text" "$WORK/$TARGET_OUT_NAME" "$(gnome-shell --version)" "$way" <<'PY'
import collections, difflib, sys
first, last, sent_path, got_path, shell, way = sys.argv[1:]
sent = open(sent_path, encoding="utf-8").read()
got = open(got_path, encoding="utf-8", errors="replace").read()
got = got[:-1] if got.endswith("\n") else got  # without the line end after the mark
got = got[:-1] if got.endswith("1") else got.replace("1", "", 1)  # without the end mark
lost = sum((collections.Counter(sent) - collections.Counter(got)).values())
in_place = sum(b.size for b in difflib.SequenceMatcher(None, sent, got, autojunk=False).get_matching_blocks())
reordered = len(sent) - lost - in_place
seconds = float(last) - float(first)
# Where the text went wrong, for the one who reads the row: the first few places.
changes = [op for op in difflib.SequenceMatcher(None, sent, got, autojunk=False).get_opcodes() if op[0] != "equal"]
for tag, i1, i2, j1, j2 in changes[:8]:
    print(f"  {tag} at {i1}: sent {sent[max(i1 - 6, 0):i2 + 6]!r}, arrived {got[max(j1 - 6, 0):j2 + 6]!r}",
          file=sys.stderr)
print(f"typer    to last byte  (10,000 characters, {shell} headless, the portal, layout de)")
print(f"{way:8} {seconds:8.2f} s  {len(sent)} sent  {len(got)} arrived  {lost} lost  {reordered} out of place  "
      f"{'exact' if got == sent else 'NOT exact'}  {seconds / len(sent) * 1000:.3f} ms per character")
PY
