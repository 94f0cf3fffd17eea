#!/usr/bin/env bash
# Click on a snippet → its first character in the desktop rings' text target, on a real GNOME
# Shell run headless with its portal (layout de): the first text with the desktop's question
# answered as a user does, then CLICKS more, each on a picker the user's command opened. Debian
# 12's portal keeps the first text's session; from GNOME 46 on each text restores a session of its
# own by the token, without a question. The clock runs from the button press the user's helper
# hands to the desktop (after the pause it makes between moving the pointer and pressing, as a hand
# does) to the first byte in the target's file. Prints the shell's version ("GNOME Shell 43.9"),
# "sessions restored" or "session kept" and "first key  median M ms  (LEAST to MOST ms)  of N".
# Usage: bench/first_key_gnome.sh [build folder] [CLICKS]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
CLICKS=${2:-5}
# shellcheck source=bench/first_key_lib.sh
source "$(dirname "$0")/first_key_lib.sh"

gnome_begin "$BUILD" de
gnome-shell --version
first_key_quillon "$BUILD"
((GNOME_MAJOR < 48)) || shortcut_question_answered "$GNOME_ADD_BUTTON" "$WORK/quillon.log"
wait_for "Quillon's start to hand requests over" test -S "$(picker_socket)"
start_target "$TARGET_TITLE"
# Without pictures, which are optional.
# shellcheck disable=SC2119
gnome_pick_snippet
# shellcheck disable=SC2119
gnome_give_consent
WAIT_BOUND_SECONDS=60 wait_for "the first text in the target" target_has_line "$SNIPPET"

picker_by_command() {
  ! portal_restores_sessions || wait_for "the session of the text before to end" remote_session_ended
  local in out
  read -r in out <<<"$(target_focus_counts)"
  as_user "$APP/quillon" --picker
  gnome_picker_shown "$in" "$out"
}
first_key_clicks "$CLICKS" picker_by_command
