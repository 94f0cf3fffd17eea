#!/usr/bin/env bash
# The whole road on the real GNOME desktop (gnome-shell, headless) with its real portal: the
# user's hotkey runs "quillon --picker" (GNOME 43 has no global shortcuts for programs), the user
# clicks the snippet in the picker, allows the remote control in the desktop's question, and the
# ring's text target receives every character of the snippet exactly, or the box named the
# characters the layout lacks and the user chose to type the text without them.
#   ring_gnome.sh BUILD_DIR LAYOUT [SCREENSHOT_FOLDER]
# The ring's user must be able to write SCREENSHOT_FOLDER.
source "$(dirname "$0")/desktop_lib.sh"

BUILD=$(readlink -f "${1:?build folder}")
layout=${2:?layout}
shots=${3:-}
readonly KEY_ESC=1
readonly TARGET_TITLE='Notizen – Grüße'
readonly SCREEN_WIDTH=1280 SCREEN_HEIGHT=1024
# The picker's inside (394 x 400) and Qt's own window frame on GNOME, which draws none for its
# programs: 30 pixels of title bar above, 3 at the other sides. mutter centres new windows here,
# in the room below the shell's top bar.
readonly PICKER_WIDTH=394 PICKER_HEIGHT=400 FRAME_TOP=30 FRAME_SIDE=3 TOP_BAR=32
readonly PICKER_ENTRY_HEIGHT=15 PICKER_LIST_TOP=2
readonly SHARE_BUTTON='842 400'

desktop_begin GNOME
RING_ENV+=("DBUS_SYSTEM_BUS_ADDRESS=unix:path=$WORK/run/system-bus")
# gnome-shell asks the system bus for logins and devices: a private one answers without them.
cat >"$WORK/system-bus.conf" <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$WORK/run/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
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
  --virtual-monitor "${SCREEN_WIDTH}x$SCREEN_HEIGHT"
wait_for "GNOME's display" test -S "$WORK/run/$RING_DISPLAY"
check_desktop_alive
mutter_answers() {
  as_user gdbus introspect --session --dest org.gnome.Mutter.RemoteDesktop --object-path /org/gnome/Mutter/RemoteDesktop
}
wait_for "mutter's remote desktop service" mutter_answers
# The seat has a keyboard only while a remote desktop session is open; the shell starts in its
# overview, whose search field would take the keys: Esc closes it.
start_user_input "$BUILD/mutter_user_input"
user_input "$KEY_ESC"

start_portal
quillon_app "$BUILD"
start_quillon
wait_for "Quillon's start to hand requests over" test -S "$(picker_socket)"
start_target "$TARGET_TITLE"

# The key the user bound runs the picker command; the picker takes the focus from the target.
as_user "$APP/quillon" --picker
wait_for "the picker in front" target_focus_is 1 1
check_desktop_alive
x=$(((SCREEN_WIDTH - PICKER_WIDTH - 2 * FRAME_SIDE) / 2 + FRAME_SIDE + 80))
y=$(((SCREEN_HEIGHT + TOP_BAR - PICKER_HEIGHT - FRAME_TOP - FRAME_SIDE) / 2 + FRAME_TOP + PICKER_LIST_TOP +
  PICKER_ENTRY_HEIGHT / 2))
# The focus leaves the target before the picker is drawn: the click waits until the picker's
# list covers the white of the target behind it.
screen_not_white_at() {
  user_input "screenshot $WORK/screen.png"
  [ "$(convert "$WORK/screen.png" -format "%[pixel:p{$1,$2}]" info:)" != "srgba(255,255,255,1)" ]
}
wait_for "the picker drawn" screen_not_white_at "$x" "$y"
[ -n "$shots" ] && user_input "screenshot $shots/gnome-$layout-picker.png"
[ -n "$shots" ] && BOX_SHOT=$shots/gnome-$layout-box.png
answer_box_after user_input "click $x $y"

# The picker steps aside; the desktop asks whether Quillon may control the keyboard. The user
# switches on "Allow remote interaction" (it has the focus) and clicks "Share" (the question is
# centred on the screen, its button at the top right), once that button is enabled.
WAIT_BOUND_SECONDS=60 wait_for "the desktop's question" target_focus_is 2 2
[ -n "$shots" ] && user_input "screenshot $shots/gnome-$layout-consent.png"
read_share_pixel() {
  user_input "screenshot $WORK/screen.png"
  SHARE_PIXEL=$(convert "$WORK/screen.png" -format "%[pixel:p{${SHARE_BUTTON/ /,}}]" info:)
}
share_pixel_changed_from() {
  read_share_pixel
  [ "$SHARE_PIXEL" != "$1" ]
}
read_share_pixel
disabled_share=$SHARE_PIXEL
user_input "$KEY_SPACE"
# "Share" can be clicked once the switch is on: it turns from pale to full colour.
wait_for "the Share button to be enabled" share_pixel_changed_from "$disabled_share"
user_input "click $SHARE_BUTTON"

WAIT_BOUND_SECONDS=90 wait_for "the end of the snippet in the target" target_has_line ENDE
check_desktop_alive
if $BOX_ANSWERED; then
  character_report "GNOME $layout" "$layout"
else
  character_report "GNOME $layout"
fi
