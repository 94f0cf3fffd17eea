#!/usr/bin/env bash
# The whole road on the real GNOME desktop (gnome-shell, headless) with its real portal: the
# user's hotkey (GNOME 48 and later: Ctrl+K, which the user adds in GNOME's question at Quillon's
# first start; GNOME 43, which has no global shortcuts for programs: a key that runs "quillon
# --picker") opens the picker, the user clicks the snippet in the picker, allows the remote control in the desktop's question, and the
# ring's text target receives every character of the snippet exactly, or the box named the
# characters the layout lacks and the user chose to type the text without them.
# Where the portal restores sessions (GNOME 44 and later), the question comes once: the next text
# and the next start of Quillon type unasked, and no remote desktop session stays open (GNOME's
# "being controlled" indicator) once a text is typed.
#   ring_gnome.sh BUILD_DIR LAYOUT [SCREENSHOT_FOLDER]
# The ring's user must be able to write SCREENSHOT_FOLDER (default: $QUILLON_RING_SHOTS).
# RING_TARGET chooses the target program: qt (the default), gtk or foot (see start_target in
# desktop_lib.sh). QUILLON_RING_SESSION_KEPT=1 lets the session stay open between texts (noted,
# not failed).
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
shots=${3:-${QUILLON_RING_SHOTS:-}}
readonly TARGET_TITLE='Notizen – Grüße'

gnome_begin "$BUILD" "$layout"
quillon_app "$BUILD"
start_quillon
# GNOME 48 and later ask about Quillon's shortcut at its first start: the user adds it.
((GNOME_MAJOR < 48)) || shortcut_question_answered "$GNOME_ADD_BUTTON" "$WORK/quillon.log"
wait_for "Quillon's start to hand requests over" quillon_listening
start_target "$TARGET_TITLE"

# The key the user bound runs the picker command; the user clicks the snippet and gives consent.
gnome_pick_snippet "${shots:+$shots/gnome$GNOME_MAJOR-$layout}"
gnome_give_consent "${shots:+$shots/gnome$GNOME_MAJOR-$layout-consent.png}"

WAIT_BOUND_SECONDS=90 wait_for "the end of the snippet in the target" target_has_line ENDE
check_desktop_alive
report() {
  expect_keys_way "$BUILD"
  local label
  label="GNOME $GNOME_MAJOR $layout $RING_TARGET$1 ($(quillon_keys_way))"
  if $BOX_ANSWERED; then
    character_report "$label" "$layout"
  else
    character_report "$label"
  fi
}
report ""
portal_restores_sessions || exit 0

session_ends_after_text() {
  if [ "${QUILLON_RING_SESSION_KEPT:-}" = 1 ]; then
    remote_session_ended || note "QUILLON_RING_SESSION_KEPT: the remote desktop session stays open after the text"
    return 0
  fi
  wait_for "the remote desktop session to end after the text ($1)" remote_session_ended
}

text_in_or_focus_lost() {
  target_has_line ENDE || target_focus_reached 0 $((${PICKER_ASIDE#* } + 1))
}

# The user picks the snippet again; the text comes without a question: the target, back in front
# once the picker steps aside, keeps the focus until the whole text is in.
type_unasked() {
  clear_target
  gnome_pick_snippet "${shots:+$shots/gnome$GNOME_MAJOR-$layout-$2}"
  WAIT_BOUND_SECONDS=90 wait_for "the end of the snippet in the target ($1)" text_in_or_focus_lost
  if ! target_has_line ENDE; then
    [ -n "$shots" ] && user_input "screenshot $shots/gnome$GNOME_MAJOR-$layout-$2-asked.png"
    fail "the desktop took the focus from the target before the text was in: it asked again ($1)"
  fi
  check_desktop_alive
  report ", $1"
  session_ends_after_text "$1"
}

session_ends_after_text "first text"
type_unasked "next text" next
# Quillon's window comes to the front at its start; the user clicks into the target's text
# beside it (mutter centres both) and then picks the snippet.
read -r in out <<<"$(target_focus_counts)"
stop_quillon
start_quillon
wait_for "the new start to hand requests over" quillon_listening
((GNOME_MAJOR < 48)) || wait_for "the shortcut bound again, unasked" shortcut_bound_in "$WORK/quillon-2.log"
wait_for "Quillon's window in front" target_focus_reached "$in" $((out + 1))
click_into_target
type_unasked "next start" restart
