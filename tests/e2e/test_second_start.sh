#!/usr/bin/env bash
# Nothing the user chose is lost without a word. Quillon started again from its folder ends at
# once and brings the running one's main window to the front, from the tray as well; one from
# another folder whose hotkey the first holds says so; settings that cannot be saved are named in
# the error box; a settings file that is a named pipe is named at start and left as it is. In the
# start look and in a dark one; with E2E_SCREENSHOTS set, pictures of each box land there.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

start_tray_host
start_xterm ziel 'Ziel' +20+420

process_gone() {
  ! kill -0 "$1" 2>/dev/null
}

# Starts the program in folder $1 as the user does once more; its pid lands in STARTED_PID.
start_again() {
  (cd / && exec "$1/quillon") >>"$WORK/again.log" 2>&1 &
  STARTED_PID=$!
  E2E_PIDS+=("$STARTED_PID")
}

expect_ended_at_once() {
  wait_for "the start in the same folder to end" process_gone "$STARTED_PID"
  wait "$STARTED_PID" || fail "the start in the same folder ended with status $?"
}

main_windows() {
  xdotool search --onlyvisible --name '^    Quillon  1\.12' | wc -l
}

# The box titled "Quillon" that the program with pid $1 shows; its id lands in BOX_win.
box_of() {
  BOX_win=$(xdotool search --onlyvisible --pid "$1" --name '^Quillon$' | head -n 1)
  [ -n "$BOX_win" ]
}

round=0
for look in 'Emerald Light Slate' 'Ruby Graphite'; do
  round=$((round + 1))
  slug=$(tr ' A-Z' '-a-z' <<<"$look")
  APP=$WORK/app$round
  make_app_folder "$APP"
  printf '%s' "$look" >"$APP/Styledat.txt"
  start_quillon "$APP"

  note "$look: a second start in the same folder ends, and the main window comes to the front"
  activate "${WINDOW_OF[ziel]}"
  start_again "$APP"
  expect_ended_at_once
  wait_for "the main window in front" is_active "$MAIN_win"
  [ "$(main_windows)" -eq 1 ] || fail "$(main_windows) main windows after the second start"

  note "$look: from the tray as well"
  close_main_window
  wait_for "Quillon's tray icon" icon_count_is 1
  activate "${WINDOW_OF[ziel]}"
  start_again "$APP"
  expect_ended_at_once
  wait_for "the main window back" window_shown "$MAIN_win"
  wait_for "the main window in front" is_active "$MAIN_win"

  note "$look: a Quillon from another folder with the same hotkey says that Strg+K is held"
  OTHER=$WORK/other$round
  make_app_folder "$OTHER"
  start_again "$OTHER"
  wait_for "the box on the held hotkey" box_of "$STARTED_PID"
  screenshot "hotkey-held-$slug"
  close_with "$BOX_win" Return
  # The first Quillon keeps its hotkey: Ctrl+K in the target still opens its picker.
  activate "${WINDOW_OF[ziel]}"
  press_hotkey_expect_picker 'Texte erstellen in Ziel'
  click_beenden_and_wait
  kill "$STARTED_PID"
  wait "$STARTED_PID" 2>/dev/null || true

  note "$look: Speichern on a write-protected Quillon.kfg names it in the error box"
  chmod a-w "$APP/Quillon.kfg"
  before=$(od -An -tx1 -v "$APP/Quillon.kfg")
  from_main_menu 'alt+s e'
  wait_for "the settings window" window_named 'Einstellungen'
  SETTINGS_win=$(window_named 'Einstellungen')
  wait_for "the settings window's frame" outer_width "$SETTINGS_win"
  half=$(($(outer_width "$SETTINGS_win") / 2))
  xdotool mousemove --window "$SETTINGS_win" $((half - 127 + 37)) $((125 + 8 + 12)) click 1
  wait_for "the error box" window_named 'Fehler'
  ERROR_win=$(window_named 'Fehler')
  screenshot "settings-not-saved-$slug"
  close_with "$ERROR_win" Return
  [ "$(od -An -tx1 -v "$APP/Quillon.kfg")" = "$before" ] || fail "the write-protected settings file changed"
  close_with "$SETTINGS_win" Escape
  stop_quillon
done

note "a Quillon.kfg that is a named pipe: named at start, read from and written to never"
PIPE_APP=$WORK/pipe
make_app_folder "$PIPE_APP"
rm "$PIPE_APP/Quillon.kfg"
mkfifo "$PIPE_APP/Quillon.kfg"
start_again "$PIPE_APP"
wait_for "the box on the settings file" box_of "$STARTED_PID"
screenshot "settings-file-no-plain-file"
close_with "$BOX_win" Return
MAIN_CAPTION='    Quillon  1.12   '
wait_for "the main window with the zero settings" window_named "$MAIN_CAPTION"
[ -p "$PIPE_APP/Quillon.kfg" ] || fail "the named pipe was replaced"
note "passed"
