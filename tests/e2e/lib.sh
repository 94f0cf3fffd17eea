# shellcheck shell=bash
# Shared by the end-to-end tests (sourced, not run): a virtual display with a window manager,
# xterms running `cat > FILE` as target programs, the real Quillon in a folder of its own, and
# xdotool as the user. Every wait is on a condition, polled every 15 ms up to a bound.
#
#   e2e_begin PATH_OF_QUILLON   work folder, display, openbox, US layout; cleanup on exit
#   start_xterm NAME TITLE [+X+Y [COLSxROWS]]
#                               an xterm writing what it receives to "$WORK/NAME.out"; its window
#                               id lands in ${WINDOW_OF[NAME]}, its process id in ${PID_OF[NAME]}
#   start_keys_xterm ...        the same with stty -icanon -isig -echo
#   make_app_folder DIR         Quillon, Ctrl+K settings, help and style file, empty Mustertexte
#   MAIN_CAPTION                the main window's caption start_quillon waits for (Ctrl+K stored);
#                               ring_facts caption [KEY] gives it for another hotkey or none
#   start_quillon DIR [FOLDER]  runs DIR/quillon in the working folder FOLDER (default /) and
#                               waits for its main window
#   start_tray_host             trayer as the notification area (start it before Quillon parks)
#   take_icon                   ICON_win := the one icon of the running Quillon in the tray
#   tray_menu_choose KEY        the icon's menu (ICON_win) opened, an entry chosen by access key
#   close_xterm NAME            xterm NAME ends; returns once its window is gone

set -euo pipefail

WAIT_BOUND_SECONDS=${E2E_WAIT_BOUND_SECONDS:-10}
# shellcheck source=tests/support/ring_shell.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/ring_shell.sh"
XTERM_OPTIONS=(-fa 'DejaVu Sans Mono' -fs 10 -xrm 'XTerm*allowTitleOps: false')

E2E_PIDS=()
declare -gA WINDOW_OF=() PID_OF=()

e2e_cleanup() {
  local status=$?
  finish_ring "$status" "${E2E_PIDS[@]}"
}

e2e_begin() {
  QUILLON=$(readlink -f "${1:?path of the built quillon}")
  [ -x "$QUILLON" ] || fail "no program at $1"
  e2e_facts "$(dirname "$QUILLON")"
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  export LC_ALL=C.UTF-8
  unset WAYLAND_DISPLAY
  start_display
}

# e2e_facts BUILD_DIR: load_ring_facts, and MAIN_CAPTION for a folder of make_app_folder.
e2e_facts() {
  load_ring_facts "$1"
  MAIN_CAPTION=$QUILLON_MAIN_CAPTION
}

display_number_written() {
  [[ $(cat "$WORK/display" 2>/dev/null) =~ ^[0-9]+$ ]]
}

# Without -noreset the server drops the keyboard layout whenever its last client leaves.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  E2E_PIDS+=($!)
  wait_for "Xvfb to name its display" display_number_written
  DISPLAY=":$(cat "$WORK/display")"
  export DISPLAY
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for "openbox to manage the screen" window_manager_running
  setxkbmap us
}

window_manager_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# The one viewable window whose title is exactly $1.
window_named() {
  local pattern
  pattern=$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')
  xdotool search --onlyvisible --name "^${pattern}\$" | head -n 1
}

active_window() {
  xdotool getactivewindow 2>/dev/null
}

is_active() {
  [ "$(active_window)" = "$1" ]
}

file_exists() {
  [ -e "$1" ]
}

start_xterm() {
  local name=$1 title=$2 place=${3:-+20+20} size=${4:-80x12}
  # "$0" is the inner shell's: the file that cat writes.
  # shellcheck disable=SC2016
  xterm "${XTERM_OPTIONS[@]}" -geometry "$size$place" -T "$title" \
    -e sh -c "${XTERM_STTY:+stty $XTERM_STTY; }"'exec cat > "$0"' "$WORK/$name.out" 2>"$WORK/$name.log" &
  E2E_PIDS+=($!)
  PID_OF[$name]=$!
  wait_for "xterm $name to start cat" file_exists "$WORK/$name.out"
  wait_for "xterm $name to be mapped" window_named "$title"
  local window
  window=$(window_named "$title")
  [ -n "$window" ] || fail "xterm $name has no window"
  WINDOW_OF[$name]=$window
  activate "$window"
}

window_destroyed() {
  ! xwininfo -id "$1" >/dev/null 2>&1
}

close_xterm() {
  kill "${PID_OF[$1]}"
  wait_for "the closed xterm's window to go" window_destroyed "${WINDOW_OF[$1]}"
}

# The same with the terminal's line editing and signal characters off: cat gets every key at
# once, a Ctrl+Z as the byte 0x1a.
start_keys_xterm() {
  XTERM_STTY='-icanon -isig -echo' start_xterm "$@"
}

# Brings a window to the front and waits until it is active.
activate() {
  xdotool windowactivate "$1" 2>/dev/null || true
  wait_for "window $1 to become active" is_active "$1"
}

# A folder holding a copy of Quillon with the hotkey Ctrl+K stored in its settings.
make_app_folder() {
  local dir=$1
  mkdir -p "$dir/Mustertexte"
  cp "$QUILLON" "$dir/quillon"
  put_ring_settings "$dir"
  printf 'ITSF' >"$dir/Quillon-Hilfe.chm"
  printf 'Emerald Light Slate' >"$dir/Styledat.txt"
}

start_quillon() {
  local dir=$1 working_folder=${2:-/}
  (cd "$working_folder" && exec "$dir/quillon") >"$WORK/quillon.log" 2>&1 &
  QUILLON_PID=$!
  E2E_PIDS+=("$QUILLON_PID")
  wait_for "Quillon's main window" window_named "$MAIN_CAPTION"
  MAIN_win=$(window_named "$MAIN_CAPTION")
}

stop_quillon() {
  kill "$QUILLON_PID" 2>/dev/null || true
  wait "$QUILLON_PID" 2>/dev/null || true
}

# --- the picker ---

PICKER_LIST_TOP=2  # the list's frame

picker_shown_as() {
  [ "$(window_named "$1")" != "" ]
}

# Closing a window ends its X window (Qt 6): the next show makes a new one.
picker_hidden() {
  ! xwininfo -id "$PICKER_win" 2>/dev/null | grep -q 'IsViewable'
}

# The user presses Ctrl+K in the active window; waits for the picker captioned $1.
press_hotkey_expect_picker() {
  xdotool key ctrl+k
  wait_for "the picker captioned '$1'" picker_shown_as "$1"
  PICKER_win=$(window_named "$1")
}

# Clicks entry $1 (0 = first) of the picker's list.
click_entry() {
  local y=$((PICKER_LIST_TOP + QUILLON_PICKER_ENTRY_HEIGHT * $1 + QUILLON_PICKER_ENTRY_HEIGHT / 2))
  xdotool mousemove --window "$PICKER_win" 80 "$y" click 1
}

# "Beenden": hides the picker. Quillon handles events in order, so once the picker is hidden,
# everything the user did before has been handled, typing included.
click_beenden_and_wait() {
  xdotool mousemove --window "$PICKER_win" $((152 + 37)) $((355 + 8 + 15)) click 1
  wait_for "the picker to be hidden" picker_hidden
}

# The same where the first click may not reach the picker: openbox keeps a click that comes right
# after it has brought the picker back from being minimised for itself (the focus goes to a window
# of its own). Clicks again, a second or more apart, while the picker stays on the screen.
click_beenden_until_hidden() {
  local deadline=$((SECONDS + WAIT_BOUND_SECONDS)) clicked_at
  until picker_hidden; do
    ((SECONDS < deadline)) || fail "the picker stayed on the screen after clicks on Beenden"
    xdotool mousemove --window "$PICKER_win" $((152 + 37)) $((355 + 8 + 15)) click 1
    clicked_at=$SECONDS
    until picker_hidden || ((SECONDS > clicked_at + 1)); do
      sleep "$POLL_SECONDS"
    done
  done
}

# The colour in the middle of entry $1 of the picker's list as the screen shows it.
entry_colour() {
  local y=$((PICKER_LIST_TOP + QUILLON_PICKER_ENTRY_HEIGHT * $1 + QUILLON_PICKER_ENTRY_HEIGHT / 2))
  import -window "$PICKER_win" png:- | convert png:- -crop "1x1+200+$y" -format '%[hex:p{0,0}]' info:
}

# --- what arrived ---

file_is() {
  [ "$(od -An -tx1 -v "$1")" = "$(printf '%s' "$2" | od -An -tx1 -v)" ]
}

# Waits until target NAME's file holds exactly the text $2 (backslash escapes such as \n
# allowed); $3 bounds the wait in seconds.
expect_received() {
  local text
  text=$(printf '%b' "$2"; printf x)
  expect_received_text "$1" "${text%x}" "${3:-$WAIT_BOUND_SECONDS}"
}

# The same for a text taken literally.
expect_received_text() {
  local file="$WORK/$1.out" expected=$2
  if ! (WAIT_BOUND_SECONDS=${3:-$WAIT_BOUND_SECONDS} wait_for "$1 to receive the text" file_is "$file" "$expected"); then
    echo "expected:" >&2
    printf '%s' "$expected" | od -c >&2
    echo "received:" >&2
    od -c "$file" >&2
    fail "$1 did not receive exactly the expected bytes"
  fi
}

# Types a marker line into xterm NAME with xdotool and waits for it: whatever Quillon
# typed there before has arrived by then.
settle_with_marker() {
  local name=$1
  activate "${WINDOW_OF[$name]}"
  xdotool type --delay 0 'MARKE'
  xdotool key Return
  wait_for "the marker in $name" marker_arrived "$WORK/$name.out"
}

marker_arrived() {
  tail -c 6 "$1" | grep -q '^MARKE$'
}

# --- the window stack ---

# The outer width of window $1: its client width and the frame the window manager draws.
outer_width() {
  local extents left right width
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -nE 's/.*= *([0-9]+), *([0-9]+), *([0-9]+), *([0-9]+).*/\1 \2/p')
  [ -n "$extents" ] || return 1
  read -r left right <<<"$extents"
  width=$(xdotool getwindowgeometry "$1" | sed -nE 's/.*Geometry: ([0-9]+)x.*/\1/p')
  echo $((width + left + right))
}

# The managed windows from bottom to top, as decimal ids.
stacking_order() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//' | tr ',' '\n' | while read -r id; do
    [ -n "$id" ] && printf '%d\n' "$id"
  done
}

# Window $1 lies above window $2.
is_above() {
  local order upper lower
  order=$(stacking_order)
  upper=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
  lower=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && ((upper > lower))
}

is_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'
}

# The window manager lets the user maximise window $1.
can_maximise() {
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q '_NET_WM_ACTION_MAXIMIZE'
}

can_close() {
  xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q '_NET_WM_ACTION_CLOSE'
}

# The one viewable window whose title starts with $1.
window_starting() {
  xdotool search --onlyvisible --name "^$1" | head -n 1
}

# Window $1 is shown above the main window, and above window $2 where one is given.
in_front() {
  is_viewable "$1" && is_above "$1" "$MAIN_win" && { [ -z "${2:-}" ] || is_above "$1" "$2"; }
}

# expect_in_front WHAT CAPTION_START [OVER]: waits for the window whose title starts with
# CAPTION_START, with the focus, above the main window (and above window OVER); pictures the
# screen (named after WHAT and LOOK_SLUG). Its id lands in WIN.
expect_in_front() {
  local what=$1 caption=$2 over=${3:-}
  wait_for "the $what" window_starting "$caption"
  WIN=$(window_starting "$caption")
  wait_for "the $what to take the focus" is_active "$WIN"
  in_front "$WIN" "$over" || fail "the $what came up under the main window${over:+ or under window $over}"
  screenshot "$(tr ' ' '-' <<<"$what")${LOOK_SLUG:+-$LOOK_SLUG}"
}

# The user closes window $1 with the keys $2.
close_with() {
  activate "$1"
  xdotool key "$2"
  wait_for "window $1 to close" gone "$1"
}

# From the main window the user chooses a menu entry by its access keys ("alt+s w").
from_main_menu() {
  local presses
  read -ra presses <<<"$1"
  activate "$MAIN_win"
  xdotool key "${presses[@]}"
}

# Saves a picture of the whole screen as $E2E_SCREENSHOTS/$1.png when that folder is given.
screenshot() {
  [ -n "${E2E_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$E2E_SCREENSHOTS"
  import -window root "$E2E_SCREENSHOTS/$1.png"
}

# --- the tray ---

# trayer at the top right of the screen; it holds each embedded icon in a window of its own
# inside the "panel" window.
start_tray_host() {
  trayer --edge top --align right --widthtype request --height 32 >"$WORK/trayer.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for "the tray host" tray_panel
  PANEL_win=$(tray_panel)
}

tray_panel() {
  xdotool search --classname '^panel$' | head -n 1 | grep .
}

# The icon windows of the running Quillon that the tray holds, one per line.
quillon_icons() {
  local window
  for window in $(xwininfo -tree -id "$PANEL_win" | awk '/^        0x/ {print $1}'); do
    xprop -id "$window" _NET_WM_PID | grep -qx "_NET_WM_PID(CARDINAL) = $QUILLON_PID" && echo "$window"
  done
  return 0
}

take_icon() {
  wait_for "Quillon's tray icon" icon_count_is 1
  ICON_win=$(quillon_icons)
}

icon_count_is() {
  [ "$(quillon_icons | wc -l)" -eq "$1" ]
}

window_hidden() {
  xwininfo -id "$1" | grep -q 'IsUnMapped'
}

window_shown() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'
}

quillon_windows() {
  xdotool search --onlyvisible --pid "$QUILLON_PID" 2>/dev/null | sort
}

# A window of Quillon's that was not shown before: the tray menu.
new_window_since() {
  MENU_win=$(comm -13 <(printf '%s\n' "$1") <(quillon_windows) | head -n 1)
  [ -n "$MENU_win" ]
}

gone() {
  ! window_shown "$1"
}

# The user opens the icon's menu with the right button and picks an entry by its access key.
# Two right clicks on one spot within the double-click time make a double click, which opens
# no menu: each menu is opened at another spot of the icon.
MENU_CLICK_Y=6
tray_menu_choose() {
  local before
  before=$(quillon_windows)
  MENU_CLICK_Y=$((MENU_CLICK_Y == 6 ? 22 : 6))
  xdotool mousemove --window "$ICON_win" 10 "$MENU_CLICK_Y" click 3
  wait_for "the tray menu" new_window_since "$before"
  # It opens at the pointer (moved left where the screen ends).
  local pointer_y menu_y
  pointer_y=$(xdotool getmouselocation --shell | sed -n 's/^Y=//p')
  menu_y=$(xwininfo -id "$MENU_win" | sed -n 's/^ *Absolute upper-left Y: *//p')
  [ "$menu_y" -eq "$pointer_y" ] || fail "tray menu at y $menu_y, the pointer at y $pointer_y"
  xdotool key "$1"
  wait_for "the tray menu to close" gone "$MENU_win"
}

# The user clicks the close button at the right end of the main window's title bar (openbox:
# square buttons as high as the title bar).
close_main_window() {
  local frame frame_x frame_y frame_width title_height
  frame=$(xwininfo -id "$MAIN_win" -children | awk '/Parent window id/ {print $4}')
  read -r frame_x frame_y frame_width < <(xwininfo -id "$frame" |
    awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} /Width/ {w = $2} END {print x, y, w}')
  title_height=$(xwininfo -id "$MAIN_win" | awk '/Relative upper-left Y/ {print $4}')
  xdotool mousemove $((frame_x + frame_width - title_height / 2)) $((frame_y + title_height / 2)) click 1
  wait_for "the main window to be hidden" window_hidden "$MAIN_win"
}

# --- snippets that need every way of typing ---

# Writes five snippets into folder $1, listed in this order: a German letter, a line of awkward
# symbols (the acute accent first: on "us" the first character on no key), a lone CR and a
# Ctrl+Z, an empty file, and a German text of 5.4 kB whose numbered lines show any
# character lost, doubled or out of order.
write_awkward_snippets() {
  local dir=$1 i
  printf 'Sehr geehrte Frau Müller,\r\n\r\nvielen Dank für Ihr Schreiben.\r\nMit freundlichen Grüßen\r\nJürgen Weiß\r\n' \
    >"$dir/1 Brief.txt"
  printf '%s\r\n' '´ Akzent, ° Grad, § Absatz, € Euro, „Zitat“ '"‚halb‘"' µ ² ³ ½ ¼ × ÷ ~ ^ ` | \ { } [ ] @ # $ % & * < >' \
    >"$dir/2 Zeichen.txt"
  printf 'Erste Zeile\rzweite nach einem CR, dann Strg+Z:\x1a Ende.\r\n' >"$dir/3 Steuerzeichen.txt"
  : >"$dir/4 Leer.txt"
  for ((i = 1; i <= 37; i++)); do
    printf 'Zeile %02d: Für Ihre Anfrage vom 3. März danken wir; die Lieferung über 250 € erfolgt „bald“ – Grüße aus Köln, Düsseldorf & Straße.\r\n' "$i"
  done >"$dir/5 Langer Text.txt"
}

# What a terminal receives when the snippet file $1 is typed into it: the text ends at a Ctrl+Z,
# every line end (CR LF, a lone CR, a lone LF) arrives as LF (typed as Return), and a last line
# without one gets one.
received_from_snippet() {
  perl -0777 -pe 's/\x1a.*//s; s/\r\n?/\n/g; $_ .= "\n" if length && !/\n\z/' "$1"
}
