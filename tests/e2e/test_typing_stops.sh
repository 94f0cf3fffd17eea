#!/usr/bin/env bash
# A long text stops part way when the user clicks into another xterm or presses the hotkey: the
# box says how far it got, the target holds exactly that beginning and not one control byte, the
# other xterm nothing (the user's part: typing_stop_user.py).
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

readonly TEXT_LENGTH=${E2E_STOP_TEXT_LENGTH:-1000000}
APP=$WORK/app
make_app_folder "$APP"
# Numbered lines show any character lost, doubled or out of order; the umlauts are on no key of
# "us" (spare key codes).
python3 - "$TEXT_LENGTH" "$WORK/text" "$APP/Mustertexte/Brief.txt" <<'PY'
import sys
length, lines, n = int(sys.argv[1]), [], 0
while sum(map(len, lines)) < length:
    n += 1
    lines.append(f"Zeile {n:06d}: sehr geehrte Damen und Herren, vielen Dank für Ihre Grüße.\r")
text = "".join(lines)[:length - 1] + "\r"
open(sys.argv[2], "w", encoding="utf-8").write(text)
open(sys.argv[3], "w", encoding="utf-8").write(text.replace("\r", "\r\n"))
PY
QT_LOGGING_RULES="$QUILLON_HOTKEY_CATEGORY.info=true" start_quillon "$APP"

for mode in click hotkey; do
  note "$mode part way through the text"
  rm -f "$WORK/a.out" "$WORK/b.out"
  start_keys_xterm a A +20+20
  start_keys_xterm b B +20+420
  activate "${WINDOW_OF[a]}"
  press_hotkey_expect_picker 'Texte erstellen in A'
  click_entry 0
  QUILLON_LOG_TEXT_STOPPED=$QUILLON_LOG_TEXT_STOPPED QUILLON_LOG_TEXT_LEFT_FRONT=$QUILLON_LOG_TEXT_LEFT_FRONT \
    python3 "$(dirname "$0")/typing_stop_user.py" "$WORK" "$mode" "$PICKER_win" "${WINDOW_OF[a]}" "${WINDOW_OF[b]}"
  close_xterm a
  close_xterm b
done
note "passed"
