#!/usr/bin/env bash
# A layout switch in the middle of a long text on the real GNOME desktop (gnome-shell, headless)
# with its real portal: Quillon types a long letter through the desktop's emulated-input server
# on German, and once the first keys are in the target the user's input source becomes US
# English. The desktop replaces its emulated keyboard at the switch: Quillon types on from the
# first character the old keyboard did not answer, and the target must hold the letter exactly as
# the box after it says: each character from there on as written (z and y, which the two layouts
# swap, included), the one sent to the old keyboard unanswered at most once more before it, and
# before that each as written or, in one stretch up to the switch (the keys the window had not
# handled yet), as the same keys make it on US English; nothing lost.
#   ring_gnome_layout.sh BUILD_DIR
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
readonly TARGET_TITLE='Notizen – Umstellung'
gnome_begin "$BUILD" de
# The desktop replaces a keyboard only where it hands one out: GNOME 46 and later, with libei.
types_through_eis "$BUILD" || { note "GNOME $GNOME_MAJOR, or this build, types without the EIS"; exit 77; }
# Long enough that the switch comes while Quillon still sends (it came after 150 to 1,200
# characters), and short enough that the desktop never drops the target for the events waiting for
# it: mutter holds at most 1 MB for a program, and a target that has read nothing yet was dropped
# under load at 30,000 characters ("Data too big for buffer"). A character is 48 bytes of key
# events, a shifted one 152 with the shift key and the shift state around it: this letter's 8,000
# (about one in ten shifted) are some 0.5 MB, which fit whatever the target's pace. Made only of
# what both layouts type without a dead key.
readonly TEXT_LENGTH=8000
python3 "$(dirname "$0")/letter_text.py" "$TEXT_LENGTH" 4711 "$WORK/letter" <<'WORDS'
Sehr geehrte Frau Meyer, zur Anfrage vom 12. Juni: 3 Kartons zu 25 Stueck, Preis 149,90 Euro.
Yacht Zoo Pizza Xylophon Zypresse Yoga; Fragen? Gerne! Zahlung bis Montag - Ihr Zentrallager.
WORDS
gnome_quillon_with_letter "$BUILD" "$WORK/letter" "$TARGET_TITLE"

# Without pictures, which are optional.
# shellcheck disable=SC2119
gnome_pick_snippet
$BOX_ANSWERED && fail "Quillon asked about characters of the letter: it must type every one"
# shellcheck disable=SC2119
gnome_give_consent

target_size_at_least() {
  file_size_at_least "$WORK/$TARGET_OUT_NAME" "$1"
}
wait_for "the first keys in the target" target_size_at_least 1
as_user gsettings set org.gnome.desktop.input-sources sources "[('xkb', 'us')]"

tr '\r' '\n' <"$WORK/letter" >"$WORK/expected"
# Its end, as a character before the switch may stand twice.
target_ends_as_letter() {
  cmp -s <(tail -c 64 "$WORK/expected") <(tail -c 64 "$WORK/$TARGET_OUT_NAME")
}
WAIT_BOUND_SECONDS=180 wait_for "the whole letter in the target" target_ends_as_letter
check_desktop_alive
replaced=$(grep -F "$QUILLON_LOG_EIS_KEYBOARD_REPLACED" "$WORK/quillon.log" | head -n 1 || true)
[ -n "$replaced" ] ||
  fail "the desktop did not replace its keyboard while Quillon typed: the switch came too late to show anything"
# "... after N of M characters (and U unanswered) ...": the first N reached the old keyboard, and U
# (0 or 1) went to it with no answer before it was gone. The box says so.
reached=$(sed -E 's/.* after ([0-9]+) of [0-9]+ characters.*/\1/' <<<"$replaced")
unanswered=$(sed -E 's/.*characters \(and ([0-9]+) unanswered\).*/\1/' <<<"$replaced")
python3 - "$WORK/expected" "$WORK/$TARGET_OUT_NAME" "$reached" "$unanswered" <<'PY' || fail "the letter did not arrive as the box says across the layout switch"
import sys
expected = open(sys.argv[1], encoding="utf-8").read()
got = open(sys.argv[2], encoding="utf-8", errors="replace").read()
reached, unanswered = int(sys.argv[3]), int(sys.argv[4])
# What the keys of the letter's characters on German make on US English; the others are the same.
on_us = str.maketrans("zyZY:;?-", "yzYZ><_/")
# ... without the shift key: the window's new keymap comes with no key held, so the character being
# typed at that moment loses the shift pressed before it.
bare = {c: c.lower().translate(on_us) for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"} | dict(zip(":;?!", ".,-1"))
rest = expected[reached:]
if unanswered not in (0, 1) or not got.endswith(rest):
    i = next((i for i, (a, b) in enumerate(zip(reversed(rest), reversed(got))) if a != b), len(got))
    sys.exit(f"{i} characters before the end, after the switch at {reached}: sent {rest[-i - 10:len(rest) - i + 10]!r}")
before = got[: len(got) - len(rest)]
# GNOME 50 takes the character sent to the removed keyboard, in the new layout; GNOME 48 drops it.
twice = len(before) - reached
if twice not in range(unanswered + 1):
    sys.exit(f"{len(before)} characters before the switch at {reached}, {unanswered} sent unanswered")
sent = expected[: reached + twice]
# From the first character that differs up to the switch, the window read the keys in the new layout.
first = next((i for i, (a, b) in enumerate(zip(sent, before)) if a != b), len(sent))
if first < len(sent):
    if before[first] not in (sent[first].translate(on_us), bare.get(sent[first], sent[first].translate(on_us))):
        sys.exit(f"character {first + 1} before the switch at {reached} is {before[first]!r}, sent {sent[first]!r}")
    if before[first + 1 :] != sent[first + 1 :].translate(on_us):
        i = next(i for i in range(first + 1, len(sent)) if before[i] != sent[i].translate(on_us))
        sys.exit(f"character {i + 1} before the switch at {reached} is {before[i]!r}, sent {sent[i]!r}")
print(f"switch at {reached}: {len(sent) - first} characters before it in the new layout,"
      f" {'one' if twice else 'none'} twice")
PY
expect_keys_way "$BUILD"
note "GNOME $GNOME_MAJOR: the letter of $TEXT_LENGTH characters arrived whole across the layout switch, typed on" \
  "from character $reached"
