#!/usr/bin/env bash
# Click on a snippet → its first character in foot, 9 clicks, on a headless sway (layout de):
# sway binds Ctrl+K to "quillon --picker" as the README says, the user presses it in foot and
# clicks the snippet; the clock runs from the button's release sent to sway until the first byte
# in the file foot's cat writes. Prints "first key  median M ms  (LEAST to MOST ms)  of N".
# Usage: bench/first_key_foot_wayland.sh [build folder]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
source "$(dirname "$0")/../tests/wayland/lib.sh"
load_ring_facts "$BUILD"
readonly KEY_K=37 CLICKS=9
readonly PICKER_LIST_TOP=2
readonly TARGET_TITLE='Ziel'
readonly PICKER_CAPTION="Texte erstellen in $TARGET_TITLE"
readonly MAIN_CAPTION=$QUILLON_MAIN_CAPTION
readonly SNIPPET='Guten Tag'

ring_begin de
start_user_keyboard "$BUILD" de
app=$WORK/app
mkdir -p "$app/Mustertexte"
cp "$BUILD/quillon" "$app/quillon"
write_quillon_settings "$app"
printf '%s\r\n' "$SNIPPET" >"$app/Mustertexte/text.txt"
[ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$app"
ring_also_end "^$app/quillon( |\$)"

# The first Ctrl+K starts Quillon, whose main window takes the focus.
as_user swaymsg "bindsym ctrl+k exec $app/quillon --picker >>$WORK/quillon.log 2>&1" >/dev/null
start_foot target "$TARGET_TITLE"
user_press "ctrl+$KEY_K"
wait_for "Quillon's main window" window_field "$MAIN_CAPTION" focused
as_user swaymsg '[app_id="quillon-target"] focus' >/dev/null

times=()
for ((click = 1; click <= CLICKS; click++)); do
  wait_for "foot to have the focus" is_focused quillon-target
  user_press "ctrl+$KEY_K"
  wait_for "the picker" window_is "$PICKER_CAPTION" focused
  before=$(stat -c %s "$WORK/target.out")
  # A click that comes as the picker is being shown may be lost, and sway may still move the picker
  # once it is in front: the user clicks again where the picker is now while it is still there, and
  # the clock runs from the click it took.
  for ((tries = 1; ; tries++)); do
    read -r x y < <(window_field "$PICKER_CAPTION" content)
    ms=$("$(dirname "$0")/sway_click_clock.py" "$RING_SWAYSOCK" $((x + 80)) \
      $((y + PICKER_LIST_TOP + QUILLON_PICKER_ENTRY_HEIGHT / 2)) "$WORK/target.out" "$PICKER_CAPTION")
    [ "$ms" = again ] || break
    ((tries < 5)) || fail "the picker took none of 5 clicks ($click)"
  done
  [ "$ms" != none ] || fail "no character arrived within 5 s of click $click"
  times+=("$ms")
  wait_for_file_size "$WORK/target.out" $((before + ${#SNIPPET} + 1))
done
python3 - "${times[@]}" <<'PY'
import statistics, sys
times = sorted(float(t) for t in sys.argv[1:])
print(f"first key  median {statistics.median(times):.2f} ms  ({times[0]:.2f} to {times[-1]:.2f} ms)  of {len(times)}")
PY
