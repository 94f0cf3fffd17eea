#!/usr/bin/env bash
# The whole road on the real KDE Plasma desktop (kwin_wayland, headless; Plasma 5.27 or 6) with
# its real portal:
# Quillon binds its hotkey through the portal's global shortcuts (Plasma 6.7 asks the user first),
# the user presses Ctrl+K as a key
# of the desktop in the ring's text target, clicks the snippet in the picker, and the target
# receives every character of it exactly, or the box named the characters the layout lacks and
# the user chose to type the text without them. Quillon started a second time gets its hotkey
# bound again without a question, and Ctrl+K opens the picker again.
#   ring_kde.sh BUILD_DIR LAYOUTS [ACTIVE]    LAYOUTS as KDE lists them ("us,de"), ACTIVE the
#                                             index of the active one (0 unless given)
# RING_TARGET chooses the target program: qt (the default) or gtk (see start_target in
# desktop_lib.sh); RING_QUILLON, whether Quillon is installed or unpacked (quillon_menu_entry there).
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
layouts=${2:?layouts}
active=${3:-0}
readonly TARGET_TITLE='Notizen – Grüße'

kde_begin "$BUILD" "$layouts" "$active"
quillon_app "$BUILD"
quillon_menu_entry "$KDE_APP_ID"
start_quillon
# Plasma 6.7 asks about the shortcut at Quillon's first start (the user grants it); earlier ones bind
# it without a question.
shortcut_question_answered "$KDE_OK_BUTTON" "$WORK/quillon.log"
quillon_entry_is "$ENTRY_AT_FIRST_START" "$WORK/quillon.log" || fail "$ENTRY_FAULT"
start_target "$TARGET_TITLE"
wait_for "the target in front" kwin_window_active "$TARGET_TITLE"

user_input "ctrl+$KEY_K"
kde_picker_shown
answer_box_after user_input "click $PICKER_ENTRY"

WAIT_BOUND_SECONDS=90 wait_for "the end of the snippet in the target" target_has_line ENDE
check_desktop_alive
active_layout=$(cut -d, -f$((active + 1)) <<<"$layouts")
label="KDE $KWIN_VERSION $layouts${3:+ (aktiv: $active)} $RING_TARGET ($(quillon_keys_way))"
if $BOX_ANSWERED; then
  character_report "$label" "$active_layout"
else
  character_report "$label"
fi

# The second start: the desktop binds the hotkey again without asking, and Ctrl+K in the target
# opens the picker as before.
stop_quillon
start_quillon
wait_for "Quillon's hotkey to be bound again at its second start" shortcut_bound_in "$WORK/quillon-2.log"
quillon_entry_is "$QUILLON_LOG_MENU_ENTRY_RIGHT" "$WORK/quillon-2.log" || fail "$ENTRY_FAULT"
target_brought_to_front() {
  kwin_activate_window "$TARGET_TITLE" && kwin_window_active "$TARGET_TITLE"
}
wait_for "the target in front again" target_brought_to_front
user_input "ctrl+$KEY_K"
wait_for "the picker at the second start" kwin_window_active "$KDE_PICKER_CAPTION"
check_desktop_alive
note "KDE $KWIN_VERSION $layouts: Ctrl+K on the seat's keyboard opened the picker at the second start too"
