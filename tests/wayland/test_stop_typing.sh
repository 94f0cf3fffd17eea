#!/usr/bin/env bash
# The hotkey stops a long text on a headless sway: Quillon types a long letter into foot, and
# part way through the user presses Ctrl+K again (sway's binding runs "quillon --picker"). The
# text stops, a box says how far it got, and foot holds exactly that beginning of the text and
# nothing after it; a key the user types next arrives as itself, right after it (no key of
# Quillon's is left down: a held key would repeat in foot or change the user's key). With
# E2E_SCREENSHOTS set, a picture of the box goes there.
#   test_stop_typing.sh BUILD_DIR LAYOUT
source "$(dirname "$0")/lib.sh"

build=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
load_ring_facts "$build"
readonly KEY_K=37 KEY_X=45 KEY_RETURN=28
readonly PICKER_LIST_TOP=2
readonly TARGET_TITLE='Langer Brief'
readonly PICKER_CAPTION="Texte erstellen in $TARGET_TITLE"
readonly MAIN_CAPTION=$QUILLON_MAIN_CAPTION
readonly BOX_CAPTION='Information'
# Long enough that the press, which starts a program, comes while keys are still going out.
readonly TEXT_LENGTH=${STOP_RING_TEXT_LENGTH:-400000}

ring_begin "$layout"
start_user_keyboard "$build" "$layout"

app=$WORK/app
mkdir -p "$app/Mustertexte"
cp "$build/quillon" "$app/quillon"
write_quillon_settings "$app"
# A letter of 20,000 characters, repeated (the generator takes long for a long one).
python3 "$(dirname "$0")/letter_text.py" 20000 4242 "$WORK/part" <<'WORDS'
Sehr geehrte Frau Müller, für Ihre Anfrage vom 12. März danken wir herzlich. Größe:
3 Kartons à 25 Stück, Preis 149,90 € (zzgl. 19 % MwSt.) – „Schöne Grüße“ & Öl, Äpfel,
Übermaß; E-Mail: info@beispiel.de, §4 Abs. 2; {x} [y] <z> ~ | \ ^ ° ´ ` ' " # * + = ? ! $ /
WORDS
python3 - "$WORK/part" "$TEXT_LENGTH" "$WORK/letter" "$app/Mustertexte/brief.txt" "$WORK/expected-all" <<'PY'
import sys
part, length = open(sys.argv[1], encoding="utf-8").read(), int(sys.argv[2])
text = (part * (length // len(part) + 1))[:length].encode()
open(sys.argv[3], "wb").write(text)
open(sys.argv[4], "wb").write(text.replace(b"\r", b"\r\n"))   # as Windows saves it
open(sys.argv[5], "wb").write(text.replace(b"\r", b"\n"))     # as foot's cat writes it
PY
[ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$app"

readonly THIS_RINGS_QUILLONS="^$app/quillon( |\$)"
ring_also_end "$THIS_RINGS_QUILLONS"
# Every start appends: the running Quillon's lines stay readable while later starts hand over.
as_user swaymsg "bindsym ctrl+k exec env QT_LOGGING_RULES=$QUILLON_HOTKEY_CATEGORY.info=true $app/quillon --picker \
>>$WORK/quillon.log 2>&1" >/dev/null
start_foot target "$TARGET_TITLE"
user_press "ctrl+$KEY_K"
wait_for "Quillon's main window" window_field "$MAIN_CAPTION" focused
as_user swaymsg '[app_id="quillon-target"] focus' >/dev/null
wait_for "foot to have the focus again" is_focused quillon-target

user_press "ctrl+$KEY_K"
wait_for "the picker" window_is "$PICKER_CAPTION" focused
read -r x y < <(window_field "$PICKER_CAPTION" content)
user_click $((x + 80)) $((y + PICKER_LIST_TOP + QUILLON_PICKER_ENTRY_HEIGHT / 2))
wait_for "the picker to step aside" window_gone "$PICKER_CAPTION"

# Part way through the text, the user presses the hotkey again.
total_bytes=$(stat -c %s "$WORK/expected-all")
wait_for_file_size "$WORK/target.out" $((total_bytes / 50))
user_press "ctrl+$KEY_K"

wait_for_stop
typed=$STOPPED_AFTER
wait_for "the box" window_is "$BOX_CAPTION" focused
if [ -n "${E2E_SCREENSHOTS:-}" ]; then
  as_user grim "$WORK/home/stop-box.png"
  mkdir -p "$E2E_SCREENSHOTS"
  cp "$WORK/home/stop-box.png" "$E2E_SCREENSHOTS/sway-stop-box-$layout.png"
fi
window_gone "$PICKER_CAPTION" || fail "the press that stopped the text opened the picker"
user_press "$KEY_RETURN"
wait_for "the box to close" window_gone "$BOX_CAPTION"
wait_for "foot to have the focus back" is_focused quillon-target

# The user's next key comes after everything Quillon sent: what foot holds before it is exactly
# the beginning the box names.
user_press "$KEY_X"
python3 - "$WORK/letter" "$typed" "$WORK/expected" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()[: int(sys.argv[2])]
open(sys.argv[3], "w", encoding="utf-8").write(text.replace("\r", "\n") + "x")
PY
wait_for_file_size "$WORK/target.out" "$(stat -c %s "$WORK/expected")"
if ! cmp -s "$WORK/expected" "$WORK/target.out"; then
  diff <(tail -c 300 "$WORK/expected" | fold -w 60) <(tail -c 300 "$WORK/target.out" | fold -w 60) >&2 || true
  fail "foot holds other bytes than the $typed characters the box names and the user's x (layout $layout)"
fi
((typed > 0 && typed < $(python3 -c 'import sys; print(len(open(sys.argv[1], encoding="utf-8").read()))' "$WORK/letter"))) ||
  fail "the stop came at $typed characters, not part way"
note "layout $layout: stopped after $typed of $TEXT_LENGTH characters ($(stat -c %s "$WORK/target.out") bytes with the user's x)"
