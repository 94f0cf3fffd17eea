#!/usr/bin/env bash
# Quillon's virtual keyboard types German text and characters that neither the us nor the de
# layout has into a real foot under a headless sway, every byte exactly, the first one included;
# the user's own keyboard types with its own layout before and after.
#   test_typing.sh BUILD_DIR LAYOUT
source "$(dirname "$0")/lib.sh"

build=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
case "$layout" in
  us) user_y=y ;;  # the key right of T
  de) user_y=z ;;
  *) fail "no expectation for layout $layout" ;;
esac
readonly KEY_Y=21 KEY_ENTER=28

ring_begin "$layout"
start_user_keyboard "$build" "$layout"
start_foot target

# Every printable character of Windows-1252, German text with line breaks, characters the two
# layouts lack (ñ, ẞ, the emoji outside the 16-bit range), and Greek and Cyrillic letters enough
# to need a second keymap in the middle of the text.
text=$(python3 -c '
import sys
cp1252 = bytes(b for b in range(0x20, 0x100) if b != 0x7f).decode("cp1252", errors="ignore")
more = "".join(chr(c) for c in range(0x3B1, 0x3CA)) + "".join(chr(c) for c in range(0x410, 0x430))
sys.stdout.buffer.write(("Grüße € @ ñ ẞ 😀\r" + cp1252 + "\r" + more + "\rSehr geehrte Damen und Herren,\r\r"
                         "mit freundlichen Grüßen " + more + "\r").encode())')
printf '%s' "$text" >"$WORK/text"
chmod 0644 "$WORK/text"
expected=$user_y${text//$'\r'/$'\n'}$user_y$'\n'
printf '%s' "$expected" >"$WORK/expected"

user_press "$KEY_Y"
wait_for_file_size "$WORK/target.out" 1
as_user "$(ring_program "$build/wayland_type_text")" "$WORK/text" || fail "typing failed"
user_press "$KEY_Y" "$KEY_ENTER"
wait_for_file_size "$WORK/target.out" "$(stat -c %s "$WORK/expected")"

if ! cmp -s "$WORK/expected" "$WORK/target.out"; then
  diff <(od -An -c "$WORK/expected") <(od -An -c "$WORK/target.out") >&2 || true
  fail "foot received other bytes than typed (layout $layout)"
fi
note "layout $layout: $(stat -c %s "$WORK/expected") bytes arrived exactly"
