# shellcheck shell=bash
# Shared by the desktop rings (sourced, not run): a real desktop run headless as the ring's
# unprivileged user with a session bus of its own, the real portal started by that bus as on a
# user's desktop, Quillon, the ring's text target and the user's keyboard and mouse. Builds on
# lib.sh (the work folder, the user, waiting).
#
#   desktop_begin DESKTOP          the work folder, RING_ENV for a session of DESKTOP (KDE, GNOME)
#                                  on the display wayland-q
#   gnome_begin BUILD_DIR LAYOUT   desktop_begin GNOME, then gnome-shell headless on LAYOUT with
#                                  its private system bus, the session bus, PipeWire, the user's
#                                  keyboard and mouse (the overview closed) and the portal
#                                  GNOME_MAJOR is the shell's major version
#   gnome_pick_snippet [SHOTS]     on GNOME: the user's hotkey (GNOME 48+: Ctrl+K, bound through
#                                  the portal at Quillon's first start; GNOME 43: the picker
#                                  command), a click on its first snippet
#                                  (answer_box_after); SHOTS-picker.png and SHOTS-box.png, given
#                                  a prefix
#   gnome_picker_shown IN OUT [SHOT]  on GNOME: the picker takes the focus from the target and is
#                                  drawn
#   gnome_give_consent [SHOT]      on GNOME: the desktop's question answered as a user does
#                                  ("Allow remote interaction" on, "Share"); SHOT, a picture of it
#   kde_begin BUILD_DIR LAYOUTS [ACTIVE]  desktop_begin KDE, then kwin_wayland headless with the
#                                  layouts LAYOUTS as KDE lists them ("us,de"), the one of index
#                                  ACTIVE (0 unless given) chosen, the session bus, PipeWire, the
#                                  permission to control the keyboard granted to Quillon's app id
#                                  (KDE_APP_ID, from BUILD_DIR) in advance, the user's keyboard and
#                                  mouse and the portal; KWIN_VERSION is KWin's ("6.3.6")
#   kwin_windows                   on KDE: KWIN_WINDOWS, a line per window ("caption|x|y|active|
#                                  WIDTHxHEIGHT|noBorder") from a script run in KWin (kwin_script)
#   kwin_window_active CAPTION     on KDE: the window captioned CAPTION has the keyboard
#   kwin_activate_window CAPTION   on KDE: ... is brought to the front, as by a click on its title
#   kde_picker_shown               on KDE: the picker (KDE_PICKER_CAPTION) has the keyboard;
#                                  PICKER_ENTRY is where its first snippet is
#   button_shows NAME, button_pressed NAME  a button of a desktop program's dialog, found by its
#                                  name through the accessibility bus, shows; ... and is pressed
#   shortcut_question_answered BUTTON LOG  the desktop's question about Quillon's shortcut at its
#                                  first start (GNOME 48+: "Add Keyboard Shortcuts"; Plasma 6.7:
#                                  "Global Shortcuts Requested") answered with BUTTON, where it
#                                  asks, until the desktop bound it (LOG, Quillon's log, says so)
#                                  and the question has gone (question_gone BUTTON)
#   portal_restores_sessions       the portal restores remote desktop sessions (its version 2)
#   remote_session_active          a remote desktop session other than the ring's own is open in
#                                  mutter: GNOME shows its "being controlled" indicator for it
#   stop_quillon                   Quillon ends as when the user quits it
#   clear_target                   the target's text selected and deleted by the user
#   start_session_bus              the session bus (services it starts get the session's variables)
#   start_pipewire                 PipeWire, which the portal needs for remote desktop sessions
#   start_portal                   the portal, up and offering remote desktop sessions
#   desktop_process NAME COMMAND...  a process of the desktop, its output in $WORK/NAME.log; the
#                                  ring fails with that log when it dies (check_desktop_alive)
#   start_user_input PROGRAM       the user's keyboard and mouse (a helper reading user_input_line.h)
#   user_input LINE...             the user's keys and clicks, one after the other
#   quillon_app BUILD_DIR [SNIPPET]  Quillon in $WORK/app with the hotkey Ctrl+K and one snippet:
#                                  the file SNIPPET, or else the ring's "zeichen.txt" of
#                                  character_table.py; what the ring reads from Quillon (its log
#                                  lines QUILLON_LOG_*, see load_ring_facts) from BUILD_DIR
#   quillon_menu_entry APP_ID      Quillon's menu entry as RING_QUILLON has it: "installed" (the
#                                  default; written by the install's own step) or "unpacked" (none:
#                                  Quillon writes it at its start); ENTRY_AT_FIRST_START is what
#                                  Quillon's log then says of it
#   quillon_entry_is WORDS LOG     Quillon's log LOG says WORDS of its menu entry; else ENTRY_FAULT
#                                  says what it said
#   start_quillon                  Quillon started as a user starts it
#   start_target TITLE             once Quillon's main window is in front where Quillon was started,
#                                  the text target of the ring's build folder BUILD; returns once it
#                                  has the focus. RING_TARGET
#                                  chooses it: qt (text_target, the default), gtk (a GTK 4 text
#                                  field) or foot (foot_target.py in foot)
#   target_focus_is IN OUT         the target got the focus IN times and lost it OUT times
#   target_focus_reached IN OUT    ... at least IN and OUT times
#   click_into_target              the user clicks into the target's text where no window of
#                                  Quillon comes (mutter centres them), until the target is in front
#   answer_box_after COMMAND...    runs COMMAND (a click in the picker) until the picker steps
#                                  aside or Quillon asks about characters the layout lacks; then
#                                  answers "Ohne diese Zeichen tippen" (Alt+O). BOX_ANSWERED
#                                  tells whether it asked; BOX_SHOT, where set, names a picture
#                                  of the box
#   character_report LABEL [LAYOUT]  the table of what reached the target; fails on a loss (see
#                                  character_table.py for LAYOUT)

# shellcheck source=tests/wayland/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly TARGET_OUT_NAME=target.txt
readonly KEY_ESC=1 KEY_SPACE=57 KEY_O=24 KEY_A=30 KEY_K=37 KEY_DELETE=111 KEY_LEFTMETA=125
readonly GNOME_SCREEN_WIDTH=1280 GNOME_SCREEN_HEIGHT=1024
# The picker's inside (394 x 400) and Qt's own window frame on GNOME, which draws none for its
# programs: 30 pixels of title bar above, 3 at the other sides. mutter centres new windows here,
# in the room below the shell's top bar.
readonly PICKER_WIDTH=394 PICKER_HEIGHT=400 FRAME_TOP=30 FRAME_SIDE=3 TOP_BAR=32
# The top of the picker's list, its frame (on every desktop).
readonly PICKER_LIST_TOP=2
# GNOME's question about remote control: its "Share" button, and on GNOME 48 the switch "Allow
# remote interaction".
readonly SHARE_BUTTON_43='842 400' SHARE_BUTTON_48='927 300' REMOTE_SWITCH_48='884 435'
readonly KDE_SCREEN_WIDTH=1280 KDE_SCREEN_HEIGHT=1024
# Where the desktop does not tell programs the title of the window in front (KDE), the picker's
# caption ends after "in" (KWin shows it without the blank).
readonly KDE_PICKER_CAPTION="Texte erstellen in"
readonly RING_DISPLAY=wayland-q
# The buttons that grant Quillon its shortcut in the desktops' questions; read by the rings.
# shellcheck disable=SC2034
readonly GNOME_ADD_BUTTON=Add KDE_OK_BUTTON=OK
readonly QUILLON_LOG_RULES='quillon.*.debug=false;quillon.*=true'
DESKTOP_PROCESSES=()
# Every wait of a desktop ring also watches the desktop: one that died fails the ring at once,
# with its log. The bound fits a machine busy with a build beside the ring.
WAIT_BOUND_SECONDS=${WAYLAND_WAIT_BOUND_SECONDS:-60}
WAIT_WATCH=check_desktop_alive

desktop_begin() {
  ring_work
  # The menu entries folder exists before the desktop's services start: they watch it from then on.
  mkdir -p "$WORK/home/.config" "$WORK/home/.local/share/applications"
  [ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$WORK/home"
  RING_WAYLAND_DISPLAY=$RING_DISPLAY
  RING_ENV=("DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/run/bus" "XDG_CURRENT_DESKTOP=$1" "XDG_SESSION_TYPE=wayland"
    "XDG_CONFIG_HOME=$WORK/home/.config" "XDG_DATA_HOME=$WORK/home/.local/share" "XDG_CACHE_HOME=$WORK/home/.cache"
    "QT_QPA_PLATFORM=wayland" "QT_LOGGING_RULES=$QUILLON_LOG_RULES"
    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")
  ATSPI_BUTTON=$(ring_program "$(dirname "${BASH_SOURCE[0]}")/atspi_button.py")
}

button_shows() {
  as_user python3 "$ATSPI_BUTTON" "$1"
}

button_pressed() {
  as_user python3 "$ATSPI_BUTTON" "$1" press
}

shortcut_bound_in() {
  grep -qF -e "$QUILLON_LOG_LISTED_AS_BOUND" -e "$QUILLON_LOG_BOUND" "$1"
}

shortcut_asked_or_bound() {
  button_shows "$1" || shortcut_bound_in "$2"
}

shortcut_question_answered() {
  local button=$1 log=$2
  WAIT_BOUND_SECONDS=90 wait_for "the desktop's question about the shortcut, or its binding" \
    shortcut_asked_or_bound "$button" "$log"
  shortcut_bound_in "$log" && return 0
  wait_for "the press of $button" button_pressed "$button"
  wait_for "the desktop to bind Quillon's shortcut" shortcut_bound_in "$log"
  question_gone "$button"
}

button_gone() {
  ! button_shows "$1"
}

# The user goes on once the desktop's question has gone: a loaded GNOME 50 still took no key of the
# seat's while it was closing.
question_gone() {
  wait_for "the desktop's question to close" button_gone "$1"
}

gnome_begin() {
  local build_dir=$1 layout=$2
  desktop_begin GNOME
  GNOME_MAJOR=$(gnome-shell --version | grep -o '[0-9]\+' | head -n 1)
  SHARE_BUTTON=$SHARE_BUTTON_43
  ((GNOME_MAJOR < 48)) || SHARE_BUTTON=$SHARE_BUTTON_48
  RING_ENV+=("DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WORK/run/system-bus")
  # gnome-shell asks the system bus for logins and devices: a private one answers without them.
  sed "s|@SOCKET@|$WORK/run/system-bus|" "$(dirname "${BASH_SOURCE[0]}")/system-bus.conf.in" >"$WORK/system-bus.conf"
  chmod 0644 "$WORK/system-bus.conf"
  desktop_process system-bus dbus-daemon --config-file="$WORK/system-bus.conf" --nofork
  wait_for "the system bus" test -S "$WORK/run/system-bus"
  start_session_bus
  start_pipewire

  as_user gsettings set org.gnome.desktop.input-sources sources "[('xkb', '$layout')]"
  as_user gsettings set org.gnome.shell welcome-dialog-last-shown-version '999'
  as_user gsettings set org.gnome.mutter center-new-windows true
  # The ring's mouse starts each click from the top left corner, which would open the overview.
  as_user gsettings set org.gnome.desktop.interface enable-hot-corners false

  desktop_process gnome-shell gnome-shell --headless --wayland --no-x11 --wayland-display "$RING_DISPLAY" \
    --virtual-monitor "${GNOME_SCREEN_WIDTH}x$GNOME_SCREEN_HEIGHT"
  wait_for "GNOME's display" test -S "$WORK/run/$RING_DISPLAY"
  check_desktop_alive
  wait_for "mutter's remote desktop service" mutter_answers
  # The seat has a keyboard only while a remote desktop session is open; the shell starts in its
  # overview, whose search field would take the keys: Esc closes it. An Esc that comes while the
  # overview is still being opened is lost (GNOME 48): the user presses it until it is closed.
  start_user_input "$build_dir/mutter_user_input"
  # The user waits for the shell's start to end, with its animation into the overview: until
  # then the shell runs no keybinding, and an Esc during that animation closed the overview
  # before the animation could end, which left a loaded GNOME 50 without any keybinding for good
  # (the shortcut Quillon had bound never came, however often it was pressed).
  WAIT_BOUND_SECONDS=160 wait_for "the shell's start to end" shell_started
  wait_for "the shell's overview at its start" overview_is true
  local presses=0
  until user_input "$KEY_ESC" && (WAIT_BOUND_SECONDS=3 wait_for "the overview to close" overview_is false) 2>/dev/null; do
    presses=$((presses + 1))
    ((presses < 5)) || fail "the overview stayed open after 5 presses of Esc"
  done

  start_portal
}

# mutter's remote desktop sessions other than the one of the ring's keyboard and mouse, whose
# path its helper names in its log. GNOME shows its indicator while there is one.
remote_session_active() {
  local own
  own=$(sed -n 's/^session //p' "$WORK/user-input.log")
  as_user gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop \
    --object-path /org/gnome/Mutter/RemoteDesktop/Session --only-properties |
    sed -n 's/^ \+node \([^ ]*\) {.*/\1/p' | grep -qvxF "${own##*/}"
}

remote_session_ended() {
  ! remote_session_active
}

portal_restores_sessions() {
  [ "$(portal_offers_remote_desktop | sed -n 's/.*uint32 //p')" -ge 2 ]
}

shell_started() {
  grep -qF "GNOME Shell started at" "$WORK/gnome-shell.log"
}

overview_is() {
  as_user gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q "<$1>"
}

mutter_answers() {
  as_user gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop --object-path /org/gnome/Mutter/RemoteDesktop
}

# The focus leaves the target before the picker is drawn: the click waits until the picker's
# list covers the white of the target behind it.
screen_not_white_at() {
  user_input "screenshot $WORK/screen.png"
  [ "$(convert "$WORK/screen.png" -format "%[pixel:p{$1,$2}]" info:)" != "srgba(255,255,255,1)" ]
}

# The user's hotkey; the picker takes the focus from the target. GNOME 48 and later have bound
# Ctrl+K for Quillon; on GNOME 43 the key the user bound runs the picker command. (GNOME 50 leaves
# a picker that the command shows after a text behind the target, without the focus: the command
# has no activation token to hand on.)
gnome_pick_snippet() {
  local shots=${1:-} in out
  read -r in out <<<"$(target_focus_counts)"
  if ((GNOME_MAJOR >= 48)); then
    user_input "ctrl+$KEY_K"
  else
    as_user "$APP/quillon" --picker
  fi
  gnome_picker_shown "$in" "$out" "${shots:+$shots-picker.png}"
  PICKER_ASIDE="$((in + 1)) $((out + 1))"
  [ -n "$shots" ] && BOX_SHOT=$shots-box.png
  answer_box_after user_input "click $PICKER_ENTRY"
}

# gnome_picker_shown IN OUT [SHOT]: the picker, opened while the target had got the focus IN
# times and lost it OUT times, takes the focus and is drawn; PICKER_ENTRY is where its first
# snippet is, SHOT a picture of it.
gnome_picker_shown() {
  local in=$1 out=$2 shot=${3:-}
  local x y
  x=$(((GNOME_SCREEN_WIDTH - PICKER_WIDTH - 2 * FRAME_SIDE) / 2 + FRAME_SIDE + 80))
  y=$(((GNOME_SCREEN_HEIGHT + TOP_BAR - PICKER_HEIGHT - FRAME_TOP - FRAME_SIDE) / 2 + FRAME_TOP + PICKER_LIST_TOP +
    QUILLON_PICKER_ENTRY_HEIGHT / 2))
  PICKER_ENTRY="$x $y"
  # A loaded GNOME 48 once left the focus with the target for a minute after the command had
  # shown the picker (a request with no activation token). Where the picker is on the screen all
  # the same, the user clicks into its list below the entries, which chooses nothing; where it is
  # not, the ring fails with the screen.
  if ! (WAIT_BOUND_SECONDS=20 wait_for "the picker in front" target_focus_reached "$in" $((out + 1))) 2>/dev/null; then
    picker_drawn_or_fail "$x" "$y"
    note "the desktop showed the picker without the focus; the user clicks into it"
    user_input "click $x $((y + PICKER_HEIGHT / 2))"
    wait_for "the picker in front after the click into it" target_focus_reached "$in" $((out + 1))
  fi
  check_desktop_alive
  picker_drawn_or_fail "$x" "$y"
  [ -z "$shot" ] || user_input "screenshot $shot"
}

# The picker's entry at X Y is drawn over the white target, or the ring fails with the screen.
picker_drawn_or_fail() {
  if ! (wait_for "the picker drawn" screen_not_white_at "$1" "$2"); then
    cp "$WORK/screen.png" "$WORK/picker-missing.png"
    fail "the picker was not drawn (the screen: $WORK/picker-missing.png)"
  fi
}

read_share_pixel() {
  user_input "screenshot $WORK/screen.png"
  SHARE_PIXEL=$(convert "$WORK/screen.png" -format "%[pixel:p{${SHARE_BUTTON/ /,}}]" info:)
}

share_pixel_changed_from() {
  read_share_pixel
  [ "$SHARE_PIXEL" != "$1" ]
}

# The picker steps aside; the desktop asks whether Quillon may control the keyboard. The user
# switches on "Allow remote interaction" and clicks "Share" (the question is centred on the
# screen, its button at the top right), once that button is enabled. On GNOME 43 the switch has
# the focus; GNOME 48's question (GTK 4) gives it to "Remember this selection" (left on): the
# user clicks the switch.
gnome_give_consent() {
  local shot=${1:-}
  local in out
  read -r in out <<<"$PICKER_ASIDE"
  WAIT_BOUND_SECONDS=60 wait_for "the desktop's question" target_focus_reached "$in" $((out + 1))
  [ -n "$shot" ] && user_input "screenshot $shot"
  read_share_pixel
  local disabled_share=$SHARE_PIXEL
  if ((GNOME_MAJOR < 48)); then
    user_input "$KEY_SPACE"
  else
    user_input "click $REMOTE_SWITCH_48"
  fi
  # "Share" can be clicked once the switch is on: it turns from pale to full colour.
  wait_for "the Share button to be enabled" share_pixel_changed_from "$disabled_share"
  user_input "click $SHARE_BUTTON"
}

# kde_begin BUILD_DIR LAYOUTS [ACTIVE]: see the list at the top. Plasma 6 asks the user before a
# program may control the keyboard, in a dialog of the full workspace, which this desktop lacks:
# without it the portal refuses at once. A desktop with nobody at it grants the permission in
# advance, here for Quillon's app id, and for programs without one where the portal takes none
# (Plasma 5 asks nothing and does not look at it). kwin_wayland carries a file capability that
# containers refuse: a copy has none. KWin's fake input (the user's keyboard and mouse here) is
# kept for programs it knows unless told otherwise.
kde_begin() {
  local build_dir=$1 layouts=$2 active=${3:-0} granted
  KDE_APP_ID=$(sed -n 's/^QUILLON_APP_ID:STRING=//p' "$build_dir/CMakeCache.txt")
  [ -n "$KDE_APP_ID" ] || fail "no QUILLON_APP_ID in $build_dir/CMakeCache.txt"
  desktop_begin KDE
  cat >"$WORK/home/.config/kxkbrc" <<CONFIG
[Layout]
LayoutList=$layouts
Use=true
CONFIG
  [ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$WORK/home"
  start_session_bus
  start_pipewire
  for granted in "$KDE_APP_ID" ""; do
    as_user dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.PermissionStore \
      /org/freedesktop/impl/portal/PermissionStore org.freedesktop.impl.portal.PermissionStore.SetPermission \
      string:kde-authorized boolean:true string:remote-desktop string:"$granted" array:string:yes >/dev/null
  done
  desktop_process kwin env KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES=kwin_scripting=true \
    "$(ring_program /usr/bin/kwin_wayland)" --virtual --socket "$RING_DISPLAY" --no-lockscreen \
    --width "$KDE_SCREEN_WIDTH" --height "$KDE_SCREEN_HEIGHT"
  wait_for "KWin's display" test -S "$WORK/run/$RING_DISPLAY"
  check_desktop_alive
  wait_for "KWin's version" kwin_version
  [ "$active" = 0 ] || wait_for "KWin to switch to layout $active" kde_choose_layout "$active"
  start_user_input "$build_dir/kwin_user_input"
  start_portal
}

kwin_call() {
  as_user dbus-send --session --print-reply --dest=org.kde.KWin "$@"
}

kwin_version() {
  KWIN_VERSION=$(kwin_call /KWin org.kde.KWin.supportInformation | grep -o 'KWin version: [0-9.]*' | cut -d' ' -f3)
  [ -n "$KWIN_VERSION" ]
}

kde_choose_layout() {
  as_user dbus-send --session --print-reply --dest=org.kde.keyboard /Layouts org.kde.KeyboardLayouts.setLayout \
    uint32:"$1"
}

# kwin_script NAME BODY: runs the script BODY in KWin, tagged NAME and a count (unique per run);
# KWIN_OUT := what it printed, each line without the tag. out(LINE) in the body prints, to KWin's
# log. Plasma 6 renamed the list of windows and the active window, hence `plasma6` and the two
# names below.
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

# KWIN_WINDOWS := one line per window, "caption|x|y|active|WIDTHxHEIGHT|noBorder", with x y the
# top left of its inside and its size. Plasma 6 draws a frame around each window where Plasma 5
# here draws none (nor tells scripts the inside of a window).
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

kwin_activate_window() {
  kwin_script activate "
for (const w of windows) {
    if (w.caption === \"$1\") {
        if (plasma6) workspace.activeWindow = w; else workspace.activeClient = w;
    }
}"
}

kwin_window_active() {
  kwin_windows
  awk -F'|' -v caption="$1" '$1 == caption && $4 == "true" { found = 1 } END { exit !found }' <<<"$KWIN_WINDOWS"
}

# Where KWin draws no frame around a window (Plasma 6.7 here, without its decoration plugins),
# Qt 6.11 draws its own inside it: a title bar above, thin sides, told by the window's size.
kde_picker_shown() {
  wait_for "the picker captioned '$KDE_PICKER_CAPTION'" kwin_window_active "$KDE_PICKER_CAPTION"
  check_desktop_alive
  local x y
  IFS='|' read -r x y <<<"$(awk -F'|' -v caption="$KDE_PICKER_CAPTION" -v width="$PICKER_WIDTH" \
    -v height="$PICKER_HEIGHT" '$1 == caption {
    split($5, size, "x"); side = (size[1] - width) / 2
    print $2 + side "|" $3 + size[2] - height - side; exit }' <<<"$KWIN_WINDOWS")"
  PICKER_ENTRY="$((x + 80)) $((y + PICKER_LIST_TOP + QUILLON_PICKER_ENTRY_HEIGHT / 2))"
}

# desktop_process NAME COMMAND...
desktop_process() {
  local name=$1
  shift
  user_command "$@"
  "${USER_COMMAND[@]}" >"$WORK/$name.log" 2>&1 &
  RING_PIDS+=($!)
  DESKTOP_PROCESSES+=("$name:$!")
}

# gnome-shell 43 starts programs (ibus-daemon at its start) with a JavaScript function run in the
# child between fork and exec. That child can hang on a lock another thread of the shell held at
# the fork (its backtrace: g_type_get_qdata in the child setup of g_spawn_async), and the shell
# then waits for it, frozen, for ever; on a loaded machine about one start in ten. A child of the
# shell that is still the shell (its program never started) after 10 s is such a child: ended,
# the shell reports the program as not started and goes on, as it does where that program is
# missing.
end_stuck_shell_spawns() {
  local child
  for child in $(pgrep -P "$1" -x gnome-shell); do
    (($(ps -o etimes= -p "$child" || echo 0) >= 10)) || continue
    note "gnome-shell's child $child hung before starting its program; ended, so that the shell goes on"
    kill -KILL "$child" 2>/dev/null || true
  done
}

# Fails the ring, with its log, when one of the desktop's processes has died.
check_desktop_alive() {
  local entry
  for entry in "${DESKTOP_PROCESSES[@]}"; do
    [ "${entry%%:*}" = gnome-shell ] && end_stuck_shell_spawns "${entry#*:}"
    kill -0 "${entry#*:}" 2>/dev/null && continue
    echo "-- the desktop's process ${entry%%:*} has died; its log:" >&2
    tail -n 40 "$WORK/${entry%%:*}.log" >&2
    fail "${entry%%:*} died"
  done
}

start_session_bus() {
  desktop_process session-bus dbus-daemon --session --nofork --address="unix:path=$WORK/run/bus"
  wait_for "the session bus" test -S "$WORK/run/bus"
}

# The portal offers remote desktop only where it reaches PipeWire (for screen casts).
start_pipewire() {
  desktop_process pipewire pipewire
  wait_for "PipeWire" test -S "$WORK/run/pipewire-0"
}

portal_offers_remote_desktop() {
  as_user dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.freedesktop.DBus.Properties.Get string:org.freedesktop.portal.RemoteDesktop string:version
}

# The portal as a running session has it: started by its first caller through the session bus.
# It takes seconds to start its backends, longer than Quillon waits for an answer at its start.
start_portal() {
  WAIT_BOUND_SECONDS=40 wait_for "the portal's remote desktop" portal_offers_remote_desktop
}

user_input_ready() {
  grep -q '^ready$' "$WORK/user-input.log"
}

start_user_input() {
  mkfifo "$WORK/user-input"
  chmod 0644 "$WORK/user-input"
  user_command "$(ring_program "$1")"
  "${USER_COMMAND[@]}" <"$WORK/user-input" >"$WORK/user-input.log" 2>&1 &
  RING_PIDS+=($!)
  exec 7>"$WORK/user-input"
  # A desktop just started under load takes long to open its remote desktop session: gnome-shell
  # has been seen to answer nothing for over a minute after its start.
  WAIT_BOUND_SECONDS=160 wait_for "the user's keyboard and mouse" user_input_ready
}

user_input() {
  send_to_helper "$WORK/user-input.log" "the user's keys and clicks" "$@"
}

# gnome_quillon_with_letter BUILD LETTER TITLE: Quillon of BUILD with the letter LETTER (lines
# ending in CR, as letter_text.py writes them) as its one snippet in Windows' line ends, started as
# a user meets it the first time, and the text target titled TITLE.
gnome_quillon_with_letter() {
  python3 -c 'import sys; open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read().replace(b"\r", b"\r\n"))' \
    "$2" "$WORK/brief.txt"
  quillon_app "$1" "$WORK/brief.txt"
  start_quillon
  # GNOME 48 and later ask about Quillon's shortcut at its first start: the user adds it.
  ((GNOME_MAJOR < 48)) || shortcut_question_answered "$GNOME_ADD_BUTTON" "$WORK/quillon.log"
  wait_for "Quillon's start to hand requests over" test -S "$(picker_socket)"
  start_target "$3"
}

quillon_app() {
  local build_dir=$1
  APP=$WORK/app
  load_ring_facts "$build_dir"
  mkdir -p "$APP/Mustertexte"
  cp "$build_dir/quillon" "$APP/quillon"
  write_quillon_settings "$APP"
  if [ -n "${2:-}" ]; then
    cp "$2" "$APP/Mustertexte/"
  else
    python3 "$(dirname "${BASH_SOURCE[0]}")/character_table.py" snippet "$APP/Mustertexte/zeichen.txt"
  fi
  [ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$APP"
  return 0
}

# ENTRY_AT_FIRST_START is read by the rings that source this.
# shellcheck disable=SC2034
quillon_menu_entry() {
  local app_id=$1 sources
  sources=$(dirname "${BASH_SOURCE[0]}")/../..
  case "${RING_QUILLON:=installed}" in
    installed)
      XDG_DATA_HOME=$WORK/home/.local/share cmake -DSOURCE_DIR="$sources" -DPREFIX="$APP" -DAPP_ID="$app_id" \
        -P "$sources/cmake/InstallDesktopEntry.cmake" >/dev/null
      [ "$(id -u)" -eq 0 ] && chown -R "$RING_USER:" "$WORK/home/.local"
      ENTRY_AT_FIRST_START=$QUILLON_LOG_MENU_ENTRY_RIGHT
      ;;
    unpacked)
      ENTRY_AT_FIRST_START="$QUILLON_LOG_MENU_ENTRY_WRITTEN $WORK/home/.local/share/applications/$app_id.desktop starts $APP/quillon"
      ;;
    *) fail "RING_QUILLON is installed or unpacked, not $RING_QUILLON" ;;
  esac
}

quillon_entry_is() {
  grep -qF "$1" "$2" && return 0
  # Read by the rings that source this.
  # shellcheck disable=SC2034
  ENTRY_FAULT="Quillon logged not \"$1\" of its menu entry but: $(grep -F "$QUILLON_LOG_MENU_ENTRY" "$2")"
  return 1
}

# Each start logs to a file of its own: quillon.log, quillon-2.log, ...
QUILLON_STARTS=0
start_quillon() {
  QUILLON_STARTS=$((QUILLON_STARTS + 1))
  local name=quillon
  ((QUILLON_STARTS == 1)) || name=quillon-$QUILLON_STARTS
  desktop_process "$name" "$APP/quillon"
  QUILLON_PID=$!
}

# The way the keys of Quillon's current start went through the portal: "EIS" (the desktop's
# emulated-input server) or "key calls".
quillon_keys_way() {
  local log=$WORK/quillon.log
  ((QUILLON_STARTS == 1)) || log=$WORK/quillon-$QUILLON_STARTS.log
  if grep -qF "$QUILLON_LOG_KEYS_THROUGH_EIS" "$log"; then echo EIS; else echo "key calls"; fi
}

# Whether BUILD types through the EIS here: it has libei, and the portal hands the EIS out (GNOME
# 46 and later).
types_through_eis() {
  grep -q '^LIBEI_FOUND:INTERNAL=1' "$1/CMakeCache.txt" && ((GNOME_MAJOR >= 46))
}

# A fall back to key calls where the EIS is handed out is a fault the ring must show.
expect_keys_way() {
  local build_dir=$1 expected="key calls" way
  types_through_eis "$build_dir" && expected=EIS
  way=$(quillon_keys_way)
  [ "$way" = "$expected" ] || fail "the keys went by $way, not by $expected"
}

stop_quillon() {
  local entry kept=()
  for entry in "${DESKTOP_PROCESSES[@]}"; do
    [ "${entry#*:}" = "$QUILLON_PID" ] || kept+=("$entry")
  done
  DESKTOP_PROCESSES=("${kept[@]}")
  kill "$QUILLON_PID"
  wait_for "Quillon to end" process_gone "$QUILLON_PID"
}

# A Quillon takes connections on its picker socket (one that ended may have left the file).
quillon_listening() {
  as_user python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).connect(sys.argv[1])' "$(picker_socket)"
}

process_gone() {
  ! kill -0 "$1" 2>/dev/null
}

RING_TARGET=${RING_TARGET:-qt}

# Quillon's main window comes to the front at its start, on a loaded desktop at times only after its
# socket listens: a target started before it would lose the focus to it.
quillon_in_front() {
  as_user python3 "$ATSPI_BUTTON" "$QUILLON_MAIN_CAPTION" active
}

start_target() {
  local title=$1 out=$WORK/$TARGET_OUT_NAME focus=$WORK/target-focus
  ((QUILLON_STARTS == 0)) || wait_for "Quillon's main window in front" quillon_in_front
  case "$RING_TARGET" in
    qt) desktop_process target "$(ring_program "$BUILD/text_target")" "$title" "$out" "$focus" ;;
    # Drawn without GL, as the headless desktops have none; no accessibility bus to wait for.
    gtk) desktop_process target env GSK_RENDERER=cairo GTK_A11Y=none "$(ring_program "$BUILD/gtk_text_target")" \
      "$title" "$out" "$focus" ;;
    foot)
      local script
      script=$(ring_program "$(dirname "${BASH_SOURCE[0]}")/foot_target.py")
      # White like the other targets: the ring sees the picker drawn over it.
      desktop_process target foot --title "$title" --log-level=warning \
        --override=colors.background=ffffff --override=colors.foreground=000000 sh -c \
        "stty raw -echo; printf '\\033[?1004h'; exec python3 '$script' '$out' '$focus'"
      ;;
    *) fail "no target program named $RING_TARGET" ;;
  esac
  # mutter once did not give a new target the keyboard for a minute on a loaded GNOME 43; the user
  # then clicks into it, as into any window that comes up without the focus.
  if ! (WAIT_BOUND_SECONDS=20 wait_for "the target to have the focus" target_focus_is 1 0) 2>/dev/null; then
    note "the desktop did not give the new target the focus; the user clicks into it"
    wait_for "the target drawn" screen_white_at "${TARGET_SPOT% *}" "${TARGET_SPOT#* }"
    click_into_target
  fi
  target_focus_is 1 0 || fail "the target has the focus, but not as its first (focus: $(target_focus_counts))"
}

screen_white_at() {
  ! screen_not_white_at "$@"
}

# A spot in the target's text where no window of Quillon comes.
readonly TARGET_SPOT='340 700'

target_in_front() {
  local in out
  read -r in out <<<"$(target_focus_counts)"
  ((in == out + 1))
}

click_into_target() {
  local clicks=0
  until user_input "click $TARGET_SPOT" && (WAIT_BOUND_SECONDS=3 wait_for "the target in front" target_in_front) 2>/dev/null; do
    clicks=$((clicks + 1))
    ((clicks < 5)) || fail "the target took none of 5 clicks"
  done
}

target_focus_is() {
  [ "$(target_focus_counts)" = "$1 $2" ]
}

# The target got the focus at least IN times and lost it at least OUT times: a state that lasts
# only a moment (the target in front between the picker and the desktop's question) still counts.
target_focus_reached() {
  local in out
  read -r in out <<<"$(target_focus_counts)"
  ((in >= $1 && out >= $2))
}

# How often the target got and lost the focus: "IN OUT".
target_focus_counts() {
  echo "$(grep -c '^in$' "$WORK/target-focus" 2>/dev/null) $(grep -c '^out$' "$WORK/target-focus" 2>/dev/null)"
}

target_is_empty() {
  [ -f "$WORK/$TARGET_OUT_NAME" ] && [ ! -s "$WORK/$TARGET_OUT_NAME" ]
}

clear_target() {
  user_input "ctrl+$KEY_A" "$KEY_DELETE"
  wait_for "the target's text deleted" target_is_empty
}

target_has_line() {
  grep -qxF "$1" "$WORK/$TARGET_OUT_NAME" 2>/dev/null
}

# log_count PHRASE [AFTER]: the lines of Quillon's log, over every start of it, that hold PHRASE
# followed by what the regular expression AFTER matches.
log_count() {
  cat "$WORK"/quillon*.log 2>/dev/null |
    awk -v phrase="$1" -v after="^${2:-}" 'i = index($0, phrase) { n += substr($0, i + length(phrase)) ~ after }
      END { print n + 0 }'
}

quillon_asked() {
  (($(log_count "$QUILLON_LOG_ASKING_WITHOUT") > ASKED_BEFORE))
}

box_answered() {
  (($(log_count "$QUILLON_LOG_TYPING_WITHOUT") > ANSWERED_BEFORE))
}

# The picker stepped aside: the target got the focus back (PICKER_ASIDE, "IN OUT", as
# target_focus_reached counts it).
picker_aside() {
  local in out
  read -r in out <<<"${PICKER_ASIDE:-2 1}"
  target_focus_reached "$in" "$out"
}

picker_aside_or_box() {
  picker_aside || quillon_asked
}

# The middle of the screen, where the box comes up, differs from the picture $1.
screen_middle_changed_from() {
  user_input "screenshot $WORK/screen.png"
  local middle=300x160+490+430
  [ "$(compare -metric AE "$1[$middle]" "$WORK/screen.png[$middle]" null: 2>&1)" != 0 ]
}

# Quillon says it asks a moment before the box is drawn: the picture $1 is the first screen whose
# middle has changed, or the last one after 5 s (a box drawn already leaves the middle as it is).
box_picture() {
  user_input "screenshot $WORK/asked.png"
  local deadline=$((SECONDS + 5))
  until screen_middle_changed_from "$WORK/asked.png" || ((SECONDS >= deadline)); do
    sleep "$POLL_SECONDS"
  done
  cp "$WORK/screen.png" "$1"
}

# A snippet chosen in the picker since CHOSEN_BEFORE: Quillon logs each click on an entry, with
# the entry's name.
snippet_chosen() {
  (($(log_count "$QUILLON_LOG_CHOSEN" ' [^ ]') > CHOSEN_BEFORE))
}

# A click that comes as the picker is being shown may be lost: the user clicks again while the
# picker has not taken it. Once it has, the user waits for the picker to step aside (or the box),
# however long a loaded desktop takes.
answer_box_after() {
  local clicks=0
  ASKED_BEFORE=$(log_count "$QUILLON_LOG_ASKING_WITHOUT")
  ANSWERED_BEFORE=$(log_count "$QUILLON_LOG_TYPING_WITHOUT")
  CHOSEN_BEFORE=$(log_count "$QUILLON_LOG_CHOSEN" ' [^ ]')
  until "$@" && (WAIT_BOUND_SECONDS=3 wait_for "the picker's answer to the click" snippet_chosen) 2>/dev/null; do
    clicks=$((clicks + 1))
    if ((clicks == 5)); then
      user_input "screenshot $WORK/clicks-lost.png"
      describe_lost_input
      fail "the picker took none of 5 clicks (the screen after them: $WORK/clicks-lost.png)"
    fi
  done
  wait_for "the picker to step aside after the snippet was chosen" picker_aside_or_box
  # Read by the rings that source this.
  # shellcheck disable=SC2034
  BOX_ANSWERED=false
  if quillon_asked; then
    # shellcheck disable=SC2034
    BOX_ANSWERED=true
    [ -n "${BOX_SHOT:-}" ] && box_picture "$BOX_SHOT"
    # Quillon says it asks before the box is shown and has the keyboard: the user presses the
    # access key of "Ohne diese Zeichen tippen" again while the box has not taken it.
    local presses=0
    until user_input "alt+$KEY_O" && (WAIT_BOUND_SECONDS=3 wait_for "the box's answer" box_answered) 2>/dev/null; do
      presses=$((presses + 1))
      ((presses < 5)) || fail "the box took none of 5 presses of Alt+O"
    done
    wait_for "the picker to step aside" picker_aside
  fi
}

# Where the picker took no click, or Quillon heard of no press of its shortcut: what Quillon's
# threads were doing (a thread's state, what it waits in in the kernel, its processor time in
# ticks) and, on GNOME, whether the desktop still handles the user's input at all (Super opens the
# overview) and clicks into other windows (one into the target beside the picker brings it to the
# front).
describe_lost_input() {
  note "Quillon's threads after the lost input: $(process_threads "$QUILLON_PID")"
  [ -n "${GNOME_MAJOR:-}" ] || return 0
  if ! (user_input "$KEY_LEFTMETA" && WAIT_BOUND_SECONDS=5 wait_for "the overview" overview_is true) 2>/dev/null; then
    note "the desktop handles no keys either: Super did not open the overview within 5 s"
    return 0
  fi
  note "the desktop still handles keys: Super opened the overview"
  (user_input "$KEY_ESC" && WAIT_BOUND_SECONDS=5 wait_for "the overview to close" overview_is false) 2>/dev/null ||
    return 0
  local in out
  read -r in out <<<"$(target_focus_counts)"
  if (user_input "click $TARGET_SPOT" && WAIT_BOUND_SECONDS=5 wait_for "the target" target_focus_reached $((in + 1)) "$out") 2>/dev/null; then
    note "a click into the target beside the picker brought it to the front"
  else
    note "a click into the target beside the picker was lost too"
  fi
}

process_threads() {
  local task stat
  for task in /proc/"$1"/task/*; do
    stat=$(cat "$task/stat" 2>/dev/null) || continue
    stat=${stat##*) }
    printf '%s %s %s (%s ticks); ' "$(cat "$task/comm")" "${stat%% *}" "$(cat "$task/wchan" 2>/dev/null)" \
      "$(cut -d' ' -f12,13 <<<"$stat" | tr ' ' +)"
  done
}

character_report() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/character_table.py" report "$WORK/$TARGET_OUT_NAME" "$@" |
    tee -a "${QUILLON_RING_TABLE:-/dev/null}"
  return "${PIPESTATUS[0]}"
}

# The socket a running Quillon takes "quillon --picker" requests on (in the runtime folder,
# named after a hash of its folder).
picker_socket() {
  echo "$WORK/run/quillon-$(printf %s "$APP" | sha256sum | cut -c1-16).sock"
}
