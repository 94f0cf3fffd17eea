#!/usr/bin/env bash
# The whole road on the real GNOME desktop (gnome-shell, headless) with its real portal: the
# user's hotkey runs "quillon --picker" (GNOME 43 has no global shortcuts for programs), the user
# clicks the snippet in the picker, allows the remote control in the desktop's question, and the
# ring's text target receives every character of the snippet exactly, or the box named the
# characters the layout lacks and the user chose to type the text without them.
#   ring_gnome.sh BUILD_DIR LAYOUT [SCREENSHOT_FOLDER]
# The ring's user must be able to write SCREENSHOT_FOLDER. RING_TARGET chooses the target
# program: qt (the default), gtk or foot (see start_target in desktop_lib.sh).
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
shots=${3:-}
readonly TARGET_TITLE='Notizen – Grüße'

gnome_begin "$BUILD" "$layout"
quillon_app "$BUILD"
start_quillon
wait_for "Quillon's start to hand requests over" test -S "$(picker_socket)"
start_target "$TARGET_TITLE"

# The key the user bound runs the picker command; the user clicks the snippet and gives consent.
gnome_pick_snippet "${shots:+$shots/gnome-$layout}"
gnome_give_consent "${shots:+$shots/gnome-$layout-consent.png}"

WAIT_BOUND_SECONDS=90 wait_for "the end of the snippet in the target" target_has_line ENDE
check_desktop_alive
if $BOX_ANSWERED; then
  character_report "GNOME $layout $RING_TARGET" "$layout"
else
  character_report "GNOME $layout $RING_TARGET"
fi
