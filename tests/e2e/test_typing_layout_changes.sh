#!/usr/bin/env bash
# Texts clicked back to back into an xterm running cat while the keyboard layout changes under
# Quillon (setxkbmap) and the user switches the layout group: every text arrives exactly once,
# with every character, in order.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"
XKB_GROUP=$(dirname "$QUILLON")/xkb_group
[ -x "$XKB_GROUP" ] || fail "no xkb_group beside $QUILLON"
# A long text under load takes seconds; the waits are on conditions, the bound only ends a hang.
LONG_WAIT=$((WAIT_BOUND_SECONDS * 6))

APP=$WORK/app
make_app_folder "$APP"
write_awkward_snippets "$APP/Mustertexte"
mapfile -t SNIPPETS < <(cd "$APP/Mustertexte" && ls)
setxkbmap de
start_quillon "$APP"
start_keys_xterm ziel 'Ziel' +20+20
expected=''

activate "${WINDOW_OF[ziel]}"
press_hotkey_expect_picker 'Texte erstellen in Ziel'

# Clicks entry $1 and waits until exactly its text has arrived, after all before it.
type_entry() {
  click_entry "$1"
  expected+=$(received_from_snippet "$APP/Mustertexte/${SNIPPETS[$1]}"; printf x)
  expected=${expected%x}
  expect_received_text ziel "$expected" "$LONG_WAIT"
}

note "five texts on de, one after another"
for entry in 0 1 2 3 4; do type_entry "$entry"; done

note "right after a text that put the acute accent on a spare key code, setxkbmap us: the next text finds it"
type_entry 1
setxkbmap us
type_entry 1

note "the five again on us"
for entry in 0 1 2 3 4; do type_entry "$entry"; done

note "ru,de with the group switched between texts"
setxkbmap 'ru,de'
for group in 1 0 1 0; do
  "$XKB_GROUP" "$group"
  type_entry 1
  type_entry 4
done
[ "$("$XKB_GROUP")" = 0 ] || fail "typing left another group locked"

note "nothing arrives late: a marker typed after everything comes right behind it"
"$XKB_GROUP" 1
settle_with_marker ziel
expect_received_text ziel "${expected}MARKE"$'\n'
note "passed"
