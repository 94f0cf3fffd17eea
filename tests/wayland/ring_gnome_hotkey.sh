#!/usr/bin/env bash
# The hotkey from the desktop on GNOME 48 and later (gnome-shell headless, its real portal): Quillon,
# known to the desktop by its app id, asks for its hotkey through the portal's global shortcuts;
# GNOME asks the user ("Add Keyboard Shortcuts"), the user adds it, and Ctrl+K pressed on the seat's
# keyboard in the ring's text target opens the picker. Quillon started a second time finds its
# shortcut bound: GNOME asks nothing, Ctrl+K opens the picker again.
# RING_QUILLON chooses how Quillon is there: "installed" (the default: its menu entry as `cmake
# --install` writes it) or "unpacked" (a folder without one: Quillon writes its entry at its start).
#   ring_gnome_hotkey.sh BUILD_DIR LAYOUT APP_ID [SCREENSHOT_FOLDER]
# The ring's user must be able to write SCREENSHOT_FOLDER (default: $QUILLON_RING_SHOTS).
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
app_id=${3:?app id}
shots=${4:-${QUILLON_RING_SHOTS:-}}
readonly TARGET_TITLE='Notizen – Kürzel'
readonly KEY_S=31 KEY_E=18
shot_prefix=${shots:+$shots/gnome-hotkey-$layout}

gnome_begin "$BUILD" "$layout"
# Before 48 GNOME serves no global shortcuts to programs: the ring is skipped (ctest's code 77).
((GNOME_MAJOR >= 48)) || { note "GNOME $GNOME_MAJOR serves no global shortcuts to programs"; exit 77; }
quillon_app "$BUILD"
quillon_menu_entry "$app_id"

# The portal's logs (it is started by the session bus) and the shell's, after a failure of the
# desktop's side.
desktop_side_log() {
  echo "-- Quillon's log:" >&2
  cat "$WORK/quillon"*.log >&2
  echo "-- the session bus's services (the portals):" >&2
  tail -n 40 "$WORK/session-bus.log" >&2
  echo "-- gnome-shell:" >&2
  grep -iE "shortcut|app.?id|portal" "$WORK/gnome-shell.log" | tail -n 20 >&2 || true
}

# quillon_says LOG PHRASE...: Quillon's log LOG holds one of the phrases.
quillon_says() {
  local log=$1 phrase patterns=()
  shift
  for phrase in "$@"; do
    patterns+=(-e "$phrase")
  done
  grep -qF "${patterns[@]}" "$log"
}

# The host registry took Quillon's app id: its line of success ends with it. With Qt 6.10 and later
# Quillon leaves the registration to Qt, which logs only its failure; where the portal had not yet
# seen the menu entry then, Quillon registers again on new connections, and the binding shows
# whether that helped.
registered_as_app_id() {
  local line
  while IFS= read -r line; do
    [[ $line == *"$QUILLON_LOG_REGISTERED_AS $app_id" || $line == *"$QUILLON_LOG_LEFT_TO_QT "* ]] && return 0
  done <"$1"
  return 1
}

# start_quillon, then its lines of the menu entry (what it says is $1) and the host registry, which
# must be those of success.
start_registered_quillon() {
  start_quillon
  local log=$WORK/quillon.log
  ((QUILLON_STARTS == 1)) || log=$WORK/quillon-$QUILLON_STARTS.log
  QUILLON_START_LOG=$log
  wait_for "Quillon's word with the host registry" quillon_says "$log" "$QUILLON_LOG_HOST_REGISTRY"
  quillon_entry_is "$1" "$log" || { desktop_side_log; fail "$ENTRY_FAULT"; }
  if ! registered_as_app_id "$log"; then
    desktop_side_log
    fail "the desktop did not take Quillon's app id: $(grep -F -e "$QUILLON_LOG_HOST_REGISTRY" -e "host portal" "$log")"
  fi
}

bound_or_refused() {
  quillon_says "$QUILLON_START_LOG" "$QUILLON_LOG_LISTED_AS_BOUND" "$QUILLON_LOG_BOUND" "$QUILLON_LOG_NOT_ALL_LISTED" \
    "$QUILLON_LOG_CREATE_SESSION_FAILED"
}

hotkey_bound() {
  WAIT_BOUND_SECONDS=60 wait_for "the desktop's answer about the shortcut" bound_or_refused
  if ! quillon_says "$QUILLON_START_LOG" "$QUILLON_LOG_LISTED_AS_BOUND" "$QUILLON_LOG_BOUND"; then
    desktop_side_log
    fail "the desktop did not bind Quillon's hotkey ($1): $(grep -F -e "$QUILLON_LOG_HOST_REGISTRY" -e "host portal" -e "app id" "$QUILLON_START_LOG")"
  fi
}

# Quillon logs each press of its shortcut that the desktop passes on.
quillon_heard_press() {
  (($(log_count "$QUILLON_LOG_ACTIVATED") > HEARD_BEFORE))
}

# Ctrl+K on the seat's keyboard while the target is in front: Quillon hears of the press, and the
# picker takes the focus and is drawn. Where Quillon hears of none, the ring says what the
# desktop still handles.
hotkey_opens_picker() {
  local in out
  read -r in out <<<"$(target_focus_counts)"
  HEARD_BEFORE=$(log_count "$QUILLON_LOG_ACTIVATED")
  user_input "ctrl+$KEY_K"
  if ! (WAIT_BOUND_SECONDS=20 wait_for "Quillon to hear of the press" quillon_heard_press) 2>/dev/null; then
    describe_lost_input
    fail "the desktop passed no press of Ctrl+K on to Quillon within 20 s ($1 start)"
  fi
  gnome_picker_shown "$in" "$out" "${shot_prefix:+$shot_prefix-$1-picker.png}"
  note "GNOME $GNOME_MAJOR $layout: Ctrl+K on the seat's keyboard opened the picker ($1 start)"
}

screen_settled() {
  cp "$WORK/screen.png" "$WORK/screen-before.png"
  user_input "screenshot $WORK/screen.png"
  [ "$(compare -metric AE "$WORK/screen-before.png" "$WORK/screen.png" null: 2>&1)" = 0 ]
}

# A picture of the settings window, opened from the main window's menu (Sonstiges, Einstellungen),
# whose line names the key GNOME bound; Esc closes it again. Keys that come just after the window
# is in front may find the menu bar not yet taking them (seen once in two on a fast machine): the
# user presses again, after an Esc that closes a menu opened without its entry.
settings_picture() {
  user_input "screenshot $WORK/main-window.png"
  local presses=0
  until user_input "alt+$KEY_S" "$KEY_E" &&
    (WAIT_BOUND_SECONDS=3 wait_for "the settings window" screen_middle_changed_from "$WORK/main-window.png") 2>/dev/null; do
    presses=$((presses + 1))
    ((presses < 5)) || fail "the settings window did not open after 5 presses of Alt+S, E"
    user_input "$KEY_ESC"
  done
  wait_for "the settings window drawn" screen_settled
  cp "$WORK/screen.png" "$1"
  user_input "$KEY_ESC"
}

# The first start: GNOME asks whether Quillon may have its shortcut; the user adds it.
start_registered_quillon "$ENTRY_AT_FIRST_START"
WAIT_BOUND_SECONDS=90 wait_for "GNOME's question about the shortcut (its button $GNOME_ADD_BUTTON)" button_shows "$GNOME_ADD_BUTTON"
[ -z "$shot_prefix" ] || user_input "screenshot $shot_prefix-question.png"
wait_for "the press of $GNOME_ADD_BUTTON" button_pressed "$GNOME_ADD_BUTTON"
hotkey_bound "first start"
question_gone "$GNOME_ADD_BUTTON"
grep -F "$QUILLON_LOG_BIND_ANSWERED" "$QUILLON_START_LOG" | sed 's/^/-- first start: /' || true
start_target "$TARGET_TITLE"
hotkey_opens_picker first

# The second start: the shortcut is bound already. Quillon's new session may bind it again (GNOME
# 48 lists no shortcut for a session before that), and GNOME answers without a question: a question
# would hold its answer back until the user pressed a button.
stop_quillon
wait_for "the target in front once Quillon has ended" target_in_front
read -r in out <<<"$(target_focus_counts)"
start_registered_quillon "$QUILLON_LOG_MENU_ENTRY_RIGHT"
asked_or_answered() {
  button_shows "$GNOME_ADD_BUTTON" || bound_or_refused
}
WAIT_BOUND_SECONDS=60 wait_for "the desktop's answer about the shortcut, or its question" asked_or_answered
if button_shows "$GNOME_ADD_BUTTON"; then
  [ -z "$shot_prefix" ] || user_input "screenshot $shot_prefix-asked-again.png"
  fail "GNOME asked again about the shortcut at Quillon's second start"
fi
hotkey_bound "second start"
grep -F "$QUILLON_LOG_BIND_ANSWERED" "$QUILLON_START_LOG" | sed 's/^/-- second start: /' || true
note "GNOME $GNOME_MAJOR $layout: the second start asked nothing, the shortcut was listed as bound"
wait_for "Quillon's window in front" target_focus_is "$in" $((out + 1))
[ -z "$shot_prefix" ] || settings_picture "$shot_prefix-settings.png"
click_into_target
hotkey_opens_picker second
check_desktop_alive
