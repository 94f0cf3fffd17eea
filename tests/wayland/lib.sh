# shellcheck shell=bash
# Shared by the Wayland ring (sourced, not run): a headless sway with a layout of its choosing,
# foot terminals running `cat > FILE` as target programs. sway refuses to run as root, so under
# root (CI) sway and every program on it run as an unprivileged user made for the ring. Every
# wait is on a condition, polled every 15 ms up to a bound.
#
#   ring_work                the work folder (and the ring's user under root); cleanup on exit
#   ring_begin LAYOUT        ring_work, then sway with `input * xkb_layout LAYOUT`
#   as_user COMMAND...       runs COMMAND as the ring's user in the session; RING_ENV holds the
#                            session's variables (VAR=VALUE) besides the ones every ring sets
#   user_command COMMAND...  the same as a command line in USER_COMMAND, to start in the background
#   ring_program PATH        a copy of a program of the build in the work folder, where the ring's
#                            user can run it (the clone may lie in a folder only root can enter)
#   start_user_keyboard BUILD_DIR LAYOUT
#                            the user's keyboard (headless sway has none) with LAYOUT
#   user_press KEYCODE...    the user presses and releases these evdev keys, one after the other
#   start_foot NAME [TITLE]  a foot whose shell writes what it receives to "$WORK/NAME.out";
#                            returns once it has the focus and its `cat` runs
#   start_target NAME PROGRAM [ARG...]
#                            a target program of the build (qt_text_target, stalling_target) run
#                            as PROGRAM "$WORK/NAME.out" ARG...; returns once it reports the
#                            focus ("$WORK/NAME.out.ready"), its process id in TARGET_PID
#   wait_for_file_size FILE BYTES
#   window_field TITLE FIELD the window titled TITLE in sway's tree: its "focused", "floating"
#                            (true for a floating window) or "content" (x y of its inside) field;
#                            fails when there is no such window
#   user_click X Y           the user clicks the left button at X Y of the layout
#   write_quillon_settings APP   Quillon's files in its folder APP: the hotkey Ctrl+K, a help
#                            file, the look ($QUILLON_RING_STYLE, or the start look); after
#                            load_ring_facts (ring_shell.sh), which also gives what the ring
#                            reads from Quillon: its log lines, captions, the picker's entries
#   wait_for_stop            Quillon logs that the hotkey stopped its text; STOPPED_AFTER := the
#                            characters it says it typed before

set -euo pipefail

WAIT_BOUND_SECONDS=${WAYLAND_WAIT_BOUND_SECONDS:-20}
# shellcheck source=tests/support/ring_shell.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/ring_shell.sh"
RING_USER=quillon-ring

RING_PIDS=()

stopped_after() {
  local line count
  line=$(grep -F "$QUILLON_LOG_TEXT_STOPPED " "$WORK/quillon.log" | tail -n 1) || return 0
  count=${line#*"$QUILLON_LOG_TEXT_STOPPED "}
  count=${count%% *}
  [[ $count =~ ^[0-9]+$ ]] && echo "$count"
  return 0
}
stop_logged() {
  [ -n "$(stopped_after)" ]
}
wait_for_stop() {
  WAIT_BOUND_SECONDS=60 wait_for "Quillon to stop the text" stop_logged
  # Read by the rings that source this.
  # shellcheck disable=SC2034
  STOPPED_AFTER=$(stopped_after)
}

# Programs the ring starts through sway (its `exec`) are no children of this shell: ring_also_end
# PATTERN has the cleanup end the ring user's processes whose command line matches PATTERN.
RING_ALSO_END=()
ring_also_end() {
  RING_ALSO_END+=("$1")
}

ring_user_id() {
  if [ "$(id -u)" -eq 0 ]; then id -u "$RING_USER"; else id -u; fi
}

# Ending sway makes every client on it report a dead compositor; the line in sway's log says
# that this end was the ring's, and after a failure the list shows what else the ring's user
# ran at that moment (rings of other clones share the user).
ring_cleanup() {
  local status=$?
  { exec 7>&-; } 2>/dev/null || true
  if [ -n "${WORK:-}" ] && [ -e "$WORK/sway.log" ]; then
    echo "-- the ring ends (status $status) and stops sway and its clients" >>"$WORK/sway.log"
  fi
  if ((status != 0)); then
    echo "-- processes of $RING_USER at the end:" >&2
    ps -u "$(ring_user_id)" -o pid,ppid,etime,args >&2 2>/dev/null || true
  fi
  local pattern
  for pattern in "${RING_ALSO_END[@]}"; do
    pkill -u "$(ring_user_id)" -f "$pattern" 2>/dev/null || true
  done
  # A program killed because it hung in its end leaves its own children behind (gnome-shell's
  # second process, services a bus started): they end with the ring, first.
  local children=()
  ((${#RING_PIDS[@]})) && mapfile -t children < <(pgrep -P "$(IFS=,; echo "${RING_PIDS[*]}")" || true)
  finish_ring "$status" "${RING_PIDS[@]}" "${children[@]}"
}

ensure_ring_user() {
  id -u "$RING_USER" >/dev/null 2>&1 && return
  useradd --system --no-create-home --shell /usr/sbin/nologin "$RING_USER" 2>/dev/null ||
    id -u "$RING_USER" >/dev/null 2>&1 || fail "cannot create the user $RING_USER"
}

# USER_COMMAND := COMMAND... run as the ring's user in the sway session. Started in the
# background straight from the caller's shell, its process id is that of COMMAND itself. It
# starts in the user's home: the caller's folder may be closed to that user.
user_command() {
  USER_COMMAND=(env -i -C "$WORK/home" "PATH=$PATH" "HOME=$WORK/home" "LANG=C.UTF-8" "LC_ALL=C.UTF-8"
    "XDG_RUNTIME_DIR=$WORK/run" "WAYLAND_DISPLAY=${RING_WAYLAND_DISPLAY:-}" "SWAYSOCK=${RING_SWAYSOCK:-}"
    "${RING_ENV[@]}" "$@")
  if [ "$(id -u)" -eq 0 ]; then
    USER_COMMAND=(setpriv --reuid="$RING_USER" --regid="$RING_USER" --init-groups -- "${USER_COMMAND[@]}")
  fi
}

as_user() {
  user_command "$@"
  "${USER_COMMAND[@]}"
}

wayland_socket_ready() {
  [ -S "$WORK/run/wayland-1" ] && [ -S "$RING_SWAYSOCK" ]
}

sway_answers() {
  as_user swaymsg -t get_version
}

RING_ENV=()

ring_work() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillon-wayland.XXXXXX")
  trap ring_cleanup EXIT
  mkdir -p "$WORK/run" "$WORK/home"
  chmod 0700 "$WORK/run"
  if [ "$(id -u)" -eq 0 ]; then
    ensure_ring_user
    chown -R "$RING_USER:" "$WORK"
    chmod 0755 "$WORK"
  fi
}

ring_begin() {
  local layout=$1
  ring_work
  cat >"$WORK/sway.config" <<CONFIG
input * xkb_layout $layout
default_border normal
xwayland disable
CONFIG
  chmod 0644 "$WORK/sway.config"
  RING_SWAYSOCK=$WORK/run/sway-ipc.sock
  user_command env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$WORK/sway.config"
  "${USER_COMMAND[@]}" >"$WORK/sway.log" 2>&1 &
  RING_PIDS+=($!)
  wait_for "sway to open its sockets" wayland_socket_ready
  RING_WAYLAND_DISPLAY=wayland-1
  wait_for "sway to answer" sway_answers
}

ring_program() {
  mkdir -p "$WORK/bin"
  chmod 0755 "$WORK/bin"
  local copy
  copy="$WORK/bin/$(basename "$1")"
  cp "$1" "$copy"
  chmod 0755 "$copy"
  echo "$copy"
}

user_keyboard_ready() {
  grep -q '^ready$' "$WORK/user-keyboard.log"
}

start_user_keyboard() {
  mkfifo "$WORK/user-keys"
  chmod 0644 "$WORK/user-keys"
  user_command "$(ring_program "$1/wayland_user_keyboard")" "$2"
  "${USER_COMMAND[@]}" <"$WORK/user-keys" >"$WORK/user-keyboard.log" 2>&1 &
  RING_PIDS+=($!)
  exec 7>"$WORK/user-keys"
  wait_for "the user's keyboard" user_keyboard_ready
}

helper_lines_done() {
  [ "$(grep -c '^done$' "$1")" -ge "$2" ]
}

# send_to_helper LOG WHAT LINE...: writes each LINE to the user's helper (on descriptor 7) and
# waits until the helper has answered "done" to each in LOG. Counted from the log, not in a
# variable: a call from a subshell would leave this shell's count behind, and the next call would
# not wait for its own lines.
send_to_helper() {
  local log=$1 what=$2 before line
  shift 2
  before=$(grep -c '^done$' "$log" || true)
  for line in "$@"; do
    echo "$line" >&7
  done
  wait_for "$what" helper_lines_done "$log" $((before + $#))
}

user_press() {
  send_to_helper "$WORK/user-keyboard.log" "the user's key presses" "$@"
}

# The app_id of the focused window, from sway's tree.
focused_app_id() {
  as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("focused"):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = walk(child)
        if found:
            return found
found = walk(json.load(sys.stdin))
print(found.get("app_id") or "" if found else "")'
}

is_focused() {
  [ "$(focused_app_id)" = "$1" ]
}

start_foot() {
  local name=$1 title=${2:-foot}
  user_command foot --app-id "quillon-$name" --title "$title" --log-level=warning \
    sh -c "stty -icanon -echo; touch '$WORK/$name.ready'; exec cat > '$WORK/$name.out'"
  "${USER_COMMAND[@]}" >"$WORK/foot-$name.log" 2>&1 &
  RING_PIDS+=($!)
  wait_for "foot $name to run cat" test -e "$WORK/$name.ready"
  wait_for "foot $name to have the focus" is_focused "quillon-$name"
}

start_target() {
  local name=$1 program=$2
  shift 2
  user_command env QT_QPA_PLATFORM=wayland "$(ring_program "$program")" "$WORK/$name.out" "$@"
  "${USER_COMMAND[@]}" >"$WORK/$name.log" 2>&1 &
  TARGET_PID=$!
  RING_PIDS+=("$TARGET_PID")
  wait_for "$name to have the focus" test -e "$WORK/$name.out.ready"
}

file_size_at_least() {
  [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ]
}

wait_for_file_size() {
  wait_for "$2 bytes in $1" file_size_at_least "$1" "$2"
}

window_field() {
  as_user swaymsg -t get_tree | python3 -c '
import json, sys
title, field = sys.argv[1], sys.argv[2]
def walk(node, floating):
    if node.get("name") == title and node.get("type") in ("con", "floating_con") and node.get("pid"):
        return node, floating
    for child in node.get("nodes", []):
        found = walk(child, floating)
        if found:
            return found
    for child in node.get("floating_nodes", []):
        found = walk(child, True)
        if found:
            return found
found = walk(json.load(sys.stdin), False)
if not found:
    sys.exit(1)
node, floating = found
if field == "floating":
    print("true" if floating else "false")
elif field == "content":
    print(node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"])
else:
    print("true" if node.get(field) else "false")' "$1" "$2"
}

window_is() {
  [ "$(window_field "$1" "$2")" = true ]
}

window_gone() {
  ! window_field "$1" focused
}

user_click() {
  as_user swaymsg seat seat0 cursor set "$1" "$2" >/dev/null
  as_user swaymsg seat seat0 cursor press button1 >/dev/null
  as_user swaymsg seat seat0 cursor release button1 >/dev/null
}

write_quillon_settings() {
  put_ring_settings "$1"
  printf 'ITSF' >"$1/Quillon-Hilfe.chm"
  printf '%s' "${QUILLON_RING_STYLE:-Emerald Light Slate}" >"$1/Styledat.txt"
}
