#!/usr/bin/env bash
# The whole road on a headless sway: sway binds Ctrl+K to "quillon --picker"; the first press
# starts Quillon, the next ones in a foot hand the request to it and end: the picker shows foot's
# title in its caption and floats; a click on a snippet hides
# the picker, and foot receives exactly the snippet's bytes: German text and characters that
# neither the us nor the de layout has. The next Ctrl+K opens the picker again. The other
# products, opened from the main window's menu, come up in front of the main window.
#   test_picker.sh BUILD_DIR LAYOUT
source "$(dirname "$0")/lib.sh"

build=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
load_ring_facts "$build"
readonly KEY_K=37
readonly PICKER_LIST_TOP=2
readonly TARGET_TITLE='Brief an Jürgen'
readonly PICKER_CAPTION="Texte erstellen in $TARGET_TITLE"
readonly MAIN_CAPTION=$QUILLON_MAIN_CAPTION

ring_begin "$layout"
start_user_keyboard "$build" "$layout"

# Quillon in a folder of its own, the hotkey Ctrl+K in its settings, two snippets.
app=$WORK/app
mkdir -p "$app/Mustertexte"
cp "$build/quillon" "$app/quillon"
write_quillon_settings "$app"
python3 - "$app" <<'PY'
import sys
app = sys.argv[1]
open(f"{app}/Mustertexte/a-kurz.txt", "wb").write(b"kurz\r\n")
open(f"{app}/Mustertexte/b-brief.txt", "wb").write(
    "Sehr geehrte Damen und Herren,\r\n\r\nGrüße aus Köln: € @ ñ ẞ 😀 Œuvre ½\r\nmit freundlichen Grüßen".encode())
# One letter as Windows Notepad saves it (UTF-8, with and without the byte-order mark) and as an
# old German Windows did (Windows-1252): the same text from each.
letter = "Sehr geehrte Frau Müller,\r\nGrüße – „bis bald“ – 5 €\r\n"
open(f"{app}/Mustertexte/c-marke.txt", "wb").write(b"\xef\xbb\xbf" + letter.encode())
open(f"{app}/Mustertexte/d-notepad.txt", "wb").write(letter.encode())
open(f"{app}/Mustertexte/e-windows.txt", "wb").write(letter.encode("cp1252"))
PY
[ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$app"

# Only the Quillons of this ring's folder: rings of other clones run theirs as the same user.
readonly THIS_RINGS_QUILLONS="^$app/quillon( |\$)"
ring_also_end "$THIS_RINGS_QUILLONS"
quillon_count() {
  pgrep -u "$(ring_user_id)" -f "$THIS_RINGS_QUILLONS" | wc -l
}
quillon_count_is() {
  [ "$(quillon_count)" -eq "$1" ]
}

# The first Ctrl+K finds no Quillon running: it starts one, whose main window takes the focus.
as_user swaymsg "bindsym ctrl+k exec $app/quillon --picker >$WORK/quillon.log 2>&1" >/dev/null
start_foot target "$TARGET_TITLE"
user_press "ctrl+$KEY_K"
wait_for "Quillon's main window" window_field "$MAIN_CAPTION" focused
as_user swaymsg '[app_id="quillon-target"] focus' >/dev/null
wait_for "foot to have the focus again" is_focused quillon-target

# Ctrl+K in foot; the picker names foot and floats (it has a fixed size).
pick() {
  local entry=$1
  is_focused quillon-target || fail "foot does not have the focus before Ctrl+K"
  user_press "ctrl+$KEY_K"
  wait_for "the picker captioned '$PICKER_CAPTION'" window_is "$PICKER_CAPTION" focused
  window_is "$PICKER_CAPTION" floating || fail "the picker does not float"
  # The start that handed the request over has ended.
  wait_for "one Quillon" quillon_count_is 1
  local x y
  read -r x y < <(window_field "$PICKER_CAPTION" content)
  user_click $((x + 80)) $((y + PICKER_LIST_TOP + QUILLON_PICKER_ENTRY_HEIGHT * entry + QUILLON_PICKER_ENTRY_HEIGHT / 2))
  wait_for "the picker to step aside" window_gone "$PICKER_CAPTION"
}

pick 1
expected=$'Sehr geehrte Damen und Herren,\n\nGrüße aus Köln: € @ ñ ẞ 😀 Œuvre ½\nmit freundlichen Grüßen\n'
printf '%s' "$expected" >"$WORK/expected"
wait_for "foot to have the focus back" is_focused quillon-target
pick 0
expected+=$'kurz\n'
for entry in 2 3 4; do
  # Everything before has arrived: the next snippet follows it, not its keys.
  printf '%s' "$expected" >"$WORK/expected"
  wait_for_file_size "$WORK/target.out" "$(stat -c %s "$WORK/expected")"
  wait_for "foot to have the focus back" is_focused quillon-target
  pick "$entry"
  expected+=$'Sehr geehrte Frau Müller,\nGrüße – „bis bald“ – 5 €\n'
done
printf '%s' "$expected" >"$WORK/expected"
wait_for_file_size "$WORK/target.out" "$(stat -c %s "$WORK/expected")"

if ! cmp -s "$WORK/expected" "$WORK/target.out"; then
  diff <(od -An -c "$WORK/expected") <(od -An -c "$WORK/target.out") >&2 || true
  fail "foot received other bytes than the snippets (layout $layout)"
fi
note "layout $layout: five snippets by Ctrl+K and a click, $(stat -c %s "$WORK/expected") bytes exactly"

# The other products, from the main window's "Sonstiges" menu (Alt+S, W), come up in front of the
# main window: both float (the main window has a fixed size, the other products belong to it),
# and sway stacks the floating windows in the order of the workspace's list, the last on top.
readonly KEY_S=31 KEY_W=17
readonly PROGRAMS_CAPTION='Weitere Software des Autors.'
floating_above() {
  as_user swaymsg -t get_tree | python3 -c '
import json, sys
upper, lower = sys.argv[1], sys.argv[2]
def workspaces(node):
    if node.get("type") == "workspace":
        yield node
    for child in node.get("nodes", []):
        yield from workspaces(child)
for workspace in workspaces(json.load(sys.stdin)):
    names = [node.get("name") for node in workspace.get("floating_nodes", [])]
    if upper in names and lower in names:
        sys.exit(0 if names.index(upper) > names.index(lower) else 1)
sys.exit(1)' "$1" "$2"
}
as_user swaymsg '[title="^    Quillon  1\.12"] focus' >/dev/null
wait_for "the main window to have the focus" window_is "$MAIN_CAPTION" focused
user_press "alt+$KEY_S" "$KEY_W"
wait_for "the other products" window_is "$PROGRAMS_CAPTION" focused
window_is "$PROGRAMS_CAPTION" floating || fail "the other products do not float: the main window covers them"
floating_above "$PROGRAMS_CAPTION" "$MAIN_CAPTION" || fail "the other products lie under the main window"
if [ -n "${E2E_SCREENSHOTS:-}" ]; then
  as_user grim "$WORK/home/other-products.png"
  mkdir -p "$E2E_SCREENSHOTS"
  cp "$WORK/home/other-products.png" "$E2E_SCREENSHOTS/sway-other-products-$layout.png"
fi
note "layout $layout: the other products above the main window"
