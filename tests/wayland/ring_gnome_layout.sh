#!/usr/bin/env bash
# A layout switch in the middle of a long text on the real GNOME desktop (gnome-shell, headless)
# with its real portal: Quillon types a long letter through the desktop's emulated-input server
# on German, and once the first keys are in the target the user's input source becomes US
# English. The desktop replaces its emulated keyboard at the switch, and keys sent until Quillon
# hears of it may go nowhere: Quillon types on from the first character the old keyboard did not
# confirm, and from there the target must hold each exactly as written (z and y, which the two
# layouts swap, included), with nothing lost before it.
#   ring_gnome_layout.sh BUILD_DIR
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
readonly TARGET_TITLE='Notizen – Umstellung'
gnome_begin "$BUILD" de
# The desktop replaces a keyboard only where it hands one out: GNOME 46 and later, with libei.
types_through_eis "$BUILD" || { note "GNOME $GNOME_MAJOR, or this build, types without the EIS"; exit 77; }
# Long enough that the switch comes while Quillon still sends (it came after 900 to 2,800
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
WAIT_BOUND_SECONDS=180 wait_for "the whole letter in the target" target_size_at_least "$(stat -c %s "$WORK/expected")"
check_desktop_alive
replaced=$(grep -F "$QUILLON_LOG_EIS_KEYBOARD_REPLACED" "$WORK/quillon.log" | head -n 1 || true)
[ -n "$replaced" ] ||
  fail "the desktop did not replace its keyboard while Quillon typed: the switch came too late to show anything"
# "... after N of M characters ...": the first N reached the old keyboard.
reached=$(sed -E 's/.* after ([0-9]+) of .*/\1/' <<<"$replaced")
# From the first character Quillon typed on the new keyboard on, each arrives exactly as written.
# Before it, the window read in the new layout the keys it had not yet handled at the switch (the
# same keys, the other layout's characters), and the desktop may have taken the keys sent to the
# old keyboard after its last confirmation all the same (GNOME 50 does; GNOME 48 drops them): those
# stand twice, at most the characters of the two round trips around the switch.
python3 - "$WORK/expected" "$WORK/$TARGET_OUT_NAME" "$reached" <<'PY' || fail "the letter did not arrive whole across the layout switch"
import sys
expected = open(sys.argv[1], encoding="utf-8").read()
got = open(sys.argv[2], encoding="utf-8", errors="replace").read()
reached = int(sys.argv[3])
twice = len(got) - len(expected)
if not 0 <= twice <= 32:
    sys.exit(f"{len(got)} characters arrived, {len(expected)} were sent")
rest = expected[reached:]
if not got.endswith(rest):
    i = next(i for i, (a, b) in enumerate(zip(reversed(rest), reversed(got))) if a != b)
    sys.exit(f"{i} characters before the end, after the switch at {reached}: sent {rest[-i - 10:len(rest) - i + 10]!r}")
print(f"{twice} characters twice at the switch")
PY
expect_keys_way "$BUILD"
note "GNOME $GNOME_MAJOR: the letter of $TEXT_LENGTH characters arrived whole across the layout switch, typed on" \
  "from character $reached"
