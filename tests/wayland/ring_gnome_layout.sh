#!/usr/bin/env bash
# A layout switch in the middle of a long text on the real GNOME desktop (gnome-shell, headless)
# with its real portal: Quillon types a long letter through the desktop's emulated-input server
# on German, and once the first keys are in the target the user's input source becomes US
# English. The desktop replaces its emulated keyboard at the switch; the target must hold the
# letter exactly, every character once and in order (z and y, which the two layouts swap,
# included), typed on from the first character the old keyboard did not get.
#   ring_gnome_layout.sh BUILD_DIR
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
readonly TARGET_TITLE='Notizen – Umstellung'
gnome_begin "$BUILD" de
# The desktop replaces a keyboard only where it hands one out: GNOME 46 and later, with libei.
types_through_eis "$BUILD" || { note "GNOME $GNOME_MAJOR, or this build, types without the EIS"; exit 77; }
# Long enough that the switch comes while Quillon still sends (the fastest machine seen sent
# 0.017 ms a character: some 2 s), and made only of what both layouts type without a dead key.
readonly TEXT_LENGTH=100000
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
if ! cmp -s "$WORK/expected" "$WORK/$TARGET_OUT_NAME"; then
  cmp "$WORK/expected" "$WORK/$TARGET_OUT_NAME" >&2 || true
  fail "the target holds other text than the letter of $TEXT_LENGTH characters"
fi
grep -qF "$QUILLON_LOG_EIS_KEYBOARD_REPLACED" "$WORK/quillon.log" ||
  fail "the desktop did not replace its keyboard while Quillon typed: the switch came too late to show anything"
expect_keys_way "$BUILD"
note "GNOME $GNOME_MAJOR: the letter of $TEXT_LENGTH characters arrived whole across the layout switch" \
  "($(grep -F "$QUILLON_LOG_EIS_KEYBOARD_REPLACED" "$WORK/quillon.log" | head -n 1 | sed 's/.*after //'))"
