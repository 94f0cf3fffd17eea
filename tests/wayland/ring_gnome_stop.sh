#!/usr/bin/env bash
# The hotkey stops a long text on the real GNOME desktop (gnome-shell, headless) with its real
# portal: Quillon types a long letter into the ring's text target through the remote desktop
# session, and part way through the user's hotkey runs "quillon --picker" again. The text stops,
# a box says how far it got, and the target holds exactly that beginning and nothing after it; a
# key the user types next arrives as itself, right after it (a level key of Quillon's left down
# would change it).
#   ring_gnome_stop.sh BUILD_DIR LAYOUT [SCREENSHOT_FOLDER]
# The ring's user must be able to write SCREENSHOT_FOLDER.
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
shots=${3:-}
readonly TARGET_TITLE='Notizen – Langer Brief'
readonly KEY_RETURN=28 KEY_X=45
gnome_begin "$BUILD" "$layout"
# Quillon hands the keys to the desktop faster than the target takes them in, through the EIS
# most of all: a fast machine sent the whole of a 40,000 character letter in 0.7 s, while the
# target had shown 321 bytes of it. So the press comes with the first keys in the target, and the
# letter is one that no machine sends whole before the press arrives (0.017 ms a character
# was the fastest seen: some 7 s). Only what comes before the press is ever typed.
readonly TEXT_LENGTH=400000
# Words that every key of us and de makes without a dead key: no box before the first key.
python3 "$(dirname "$0")/letter_text.py" "$TEXT_LENGTH" 4343 "$WORK/letter" <<'WORDS'
Sehr geehrte Frau Müller, für Ihre Anfrage vom 12. März danken wir herzlich. Größe:
3 Kartons zu 25 Stück, Preis 149,90 € (zzgl. 19 % MwSt.) – Schöne Grüße & Öl, Äpfel,
Übermaß; E-Mail: info@beispiel.de, §4 Abs. 2; {x} [y] <z> ~ | \ * + = ? ! $ /
WORDS
gnome_quillon_with_letter "$BUILD" "$WORK/letter" "$TARGET_TITLE"

gnome_pick_snippet "${shots:+$shots/gnome-stop-$layout}"
$BOX_ANSWERED && fail "Quillon asked about characters of the letter: it must type every one"
# Without a picture, which is optional.
# shellcheck disable=SC2119
gnome_give_consent

target_size_at_least() {
  file_size_at_least "$WORK/$TARGET_OUT_NAME" "$1"
}
wait_for "the first keys in the target" target_size_at_least 1
# The key the user bound runs the picker command again.
as_user "$APP/quillon" --picker

wait_for_stop
typed=$STOPPED_AFTER
check_desktop_alive
if [ -n "$shots" ]; then
  box_picture "$shots/gnome-stop-$layout-box.png"
fi

# The box has the focus; Return closes it and the focus goes back to the target.
target_focus_back() {
  [ "$(tail -n 1 "$WORK/target-focus")" = in ]
}
box_took_focus() {
  [ "$(tail -n 1 "$WORK/target-focus")" = out ]
}
wait_for "the box to take the focus" box_took_focus
user_input "$KEY_RETURN"
wait_for "the target to have the focus back" target_focus_back

python3 - "$WORK/letter" "$typed" "$WORK/expected" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()[: int(sys.argv[2])]
open(sys.argv[3], "w", encoding="utf-8").write(text.replace("\r", "\n") + "x")
PY
user_input "$KEY_X"
wait_for "the user's x after the text" target_size_at_least "$(stat -c %s "$WORK/expected")"
if ! cmp -s "$WORK/expected" "$WORK/$TARGET_OUT_NAME"; then
  diff <(tail -c 300 "$WORK/expected" | fold -w 60) <(tail -c 300 "$WORK/$TARGET_OUT_NAME" | fold -w 60) >&2 || true
  fail "the target holds other text than the $typed characters the box names and the user's x (layout $layout)"
fi
((typed > 0 && typed < TEXT_LENGTH)) || fail "the stop came at $typed characters, not part way"
expect_keys_way "$BUILD"
check_desktop_alive
note "GNOME $layout ($(quillon_keys_way)): stopped after $typed of $TEXT_LENGTH characters, nothing after them, the user's x as typed"
