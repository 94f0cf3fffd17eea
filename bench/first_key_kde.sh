#!/usr/bin/env bash
# Click on a snippet → its first character in the desktop rings' text target, on a real KDE Plasma
# (kwin_wayland headless) with its portal (layout de): Quillon's hotkey bound through the portal
# (Plasma 6.7 asks the user first), the first text, then CLICKS more, each on a picker the user's
# Ctrl+K opened in the target. The clock runs from the button press the user's helper hands to
# KWin to the first byte in the target's file. Prints "KWin VERSION", then
# "sessions restored" or "session kept" and "first key  median M ms  (LEAST to MOST ms)  of N".
# Usage: bench/first_key_kde.sh [build folder] [CLICKS]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
CLICKS=${2:-5}
# shellcheck source=bench/first_key_lib.sh
source "$(dirname "$0")/first_key_lib.sh"

kde_begin "$BUILD" de
echo "KWin $KWIN_VERSION"
first_key_quillon "$BUILD"
shortcut_question_answered "$KDE_OK_BUTTON" "$WORK/quillon.log"
start_target "$TARGET_TITLE"

picker_by_hotkey() {
  wait_for "the target in front" kwin_window_active "$TARGET_TITLE"
  user_input "ctrl+$KEY_K"
  kde_picker_shown
}
picker_by_hotkey
answer_box_after user_input "click $PICKER_ENTRY"
WAIT_BOUND_SECONDS=60 wait_for "the first text in the target" target_has_line "$SNIPPET"

first_key_clicks "$CLICKS" picker_by_hotkey
