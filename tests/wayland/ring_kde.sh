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
# Where the desktop does not tell programs the title of the window in front, the caption ends
# after "in" (KWin shows it without the blank).
readonly PICKER_CAPTION="Texte erstellen in"
app_id=$(sed -n 's/^QUILLON_APP_ID:STRING=//p' "$BUILD/CMakeCache.txt")

desktop_begin KDE
cat >"$WORK/home/.config/kxkbrc" <<CONFIG
[Layout]
LayoutList=$layouts
Use=true
CONFIG
[ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$WORK/home"
start_session_bus
start_pipewire
# Plasma 6 asks the user before a program may control the keyboard, in a dialog of the full
# workspace, which this desktop lacks: without it the portal refuses at once. A desktop with
# nobody at it grants the permission in advance, here for Quillon's app id, and for programs
# without one where the portal takes none (Plasma 5 asks nothing and does not look at it).
for granted in "$app_id" ""; do
  as_user dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.PermissionStore \
    /org/freedesktop/impl/portal/PermissionStore org.freedesktop.impl.portal.PermissionStore.SetPermission \
    string:kde-authorized boolean:true string:remote-desktop string:"$granted" array:string:yes >/dev/null
done

# kwin_wayland carries a file capability that containers refuse: a copy has none. KWin's fake
# input (the user's keyboard and mouse here) is kept for programs it knows unless told otherwise.
desktop_process kwin env KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES=kwin_scripting=true \
  "$(ring_program /usr/bin/kwin_wayland)" --virtual --socket "$RING_DISPLAY" --no-lockscreen --width 1280 --height 1024
wait_for "KWin's display" test -S "$WORK/run/$RING_DISPLAY"
check_desktop_alive

kwin_call() {
  as_user dbus-send --session --print-reply --dest=org.kde.KWin "$@"
}

# KWIN_VERSION := "6.3.6", as KWin reports it, for the table.
kwin_version() {
  KWIN_VERSION=$(kwin_call /KWin org.kde.KWin.supportInformation | grep -o 'KWin version: [0-9.]*' | cut -d' ' -f3)
  [ -n "$KWIN_VERSION" ]
}
wait_for "KWin's version" kwin_version

# Runs the script body $2 in KWin, tagged $1 (unique per run); KWIN_OUT := what it printed, each
# line without the tag. print() in the body goes to KWin's log. Plasma 6 renamed the list of
# windows and the active window, hence `plasma6` and the two names below.
KWIN_QUERIES=0
kwin_script() {
  KWIN_QUERIES=$((KWIN_QUERIES + 1))
  local tag="quillon-ring-$1-$KWIN_QUERIES"
  local script="$WORK/$tag.js"
  cat >"$script" <<JS
const plasma6 = typeof workspace.windowList === "function";
const windows = plasma6 ? workspace.windowList() : workspace.clientList();
const out = line => print("$tag|" + line);
$2
out("end");
JS
  chmod 0644 "$script"
  kwin_call /Scripting org.kde.kwin.Scripting.loadScript string:"$script" string:"$tag" >/dev/null
  kwin_call /Scripting org.kde.kwin.Scripting.start >/dev/null
  wait_for "KWin's answer to its script $1" grep -q "js: $tag|end" "$WORK/kwin.log"
  KWIN_OUT=$(grep "js: $tag|" "$WORK/kwin.log" | grep -v "|end$" | sed "s/^.*js: $tag|//")
  kwin_call /Scripting org.kde.kwin.Scripting.unloadScript string:"$tag" >/dev/null
}

# KWIN_WINDOWS := one line per window, "caption|x|y|active", with x y the top left of its inside.
# Plasma 6 draws a frame around each window where Plasma 5 here draws none (nor tells scripts the
# inside of a window).
kwin_windows() {
  kwin_script list '
const active = plasma6 ? workspace.activeWindow : workspace.activeClient;
for (const w of windows) {
    const inside = plasma6 ? w.clientGeometry : w.frameGeometry;
    out(w.caption + "|" + inside.x + "|" + inside.y + "|" + (w === active)
        + "|" + inside.width + "x" + inside.height + "|" + w.noBorder);
}'
  KWIN_WINDOWS=$KWIN_OUT
}

# The window captioned $1 comes to the front with the keyboard, as after a click on its title.
activate_window() {
  kwin_script activate "
for (const w of windows) {
    if (w.caption === \"$1\") {
        if (plasma6) workspace.activeWindow = w; else workspace.activeClient = w;
    }
}"
}

window_active() {
  kwin_windows
  awk -F'|' -v caption="$1" '$1 == caption && $4 == "true" { found = 1 } END { exit !found }' <<<"$KWIN_WINDOWS"
}

# "x|y" of the top left of the picker's list (the picker captioned $1) in the last list. Where
# KWin draws no frame around a window (Plasma 6.7 here, without its decoration plugins), Qt 6.11
# draws its own inside it: a title bar above, thin sides, told by the window's size.
picker_list_origin() {
  awk -F'|' -v caption="$1" -v width="$PICKER_WIDTH" -v height="$PICKER_HEIGHT" '$1 == caption {
    split($5, size, "x"); side = (size[1] - width) / 2
    print $2 + side "|" $3 + size[2] - height - side; exit }' <<<"$KWIN_WINDOWS"
}

# The layout of the user's choice among those listed.
choose_layout() {
  as_user dbus-send --session --print-reply --dest=org.kde.keyboard /Layouts org.kde.KeyboardLayouts.setLayout \
    uint32:"$active"
}
[ "$active" = 0 ] || wait_for "KWin to switch to layout $active" choose_layout
start_user_input "$BUILD/kwin_user_input"

start_portal
quillon_app "$BUILD"
quillon_menu_entry "$app_id"
start_quillon
# Plasma 6.7 asks about the shortcut at Quillon's first start (the user grants it); earlier ones bind
# it without a question.
shortcut_question_answered "$KDE_OK_BUTTON" "$WORK/quillon.log"
quillon_entry_is "$ENTRY_AT_FIRST_START" "$WORK/quillon.log" || fail "$ENTRY_FAULT"
start_target "$TARGET_TITLE"
wait_for "the target in front" window_active "$TARGET_TITLE"

user_input "ctrl+$KEY_K"
wait_for "the picker captioned '$PICKER_CAPTION'" window_active "$PICKER_CAPTION"
check_desktop_alive
IFS='|' read -r x y <<<"$(picker_list_origin "$PICKER_CAPTION")"
answer_box_after user_input "click $((x + 80)) $((y + PICKER_LIST_TOP + QUILLON_PICKER_ENTRY_HEIGHT / 2))"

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
  activate_window "$TARGET_TITLE" && window_active "$TARGET_TITLE"
}
wait_for "the target in front again" target_brought_to_front
user_input "ctrl+$KEY_K"
wait_for "the picker at the second start" window_active "$PICKER_CAPTION"
check_desktop_alive
note "KDE $KWIN_VERSION $layouts: Ctrl+K on the seat's keyboard opened the picker at the second start too"
