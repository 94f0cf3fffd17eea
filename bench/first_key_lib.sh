# shellcheck shell=bash
# Shared by the desktop first-key benchmarks (sourced, not run); builds on desktop_lib.sh. The
# target is titled TARGET_TITLE, Quillon's one snippet is SNIPPET.
#
#   first_key_quillon BUILD_DIR
#       Quillon of BUILD_DIR with SNIPPET, started
#   first_key_clicks CLICKS SHOW_PICKER
#       CLICKS times: the target emptied, the command SHOW_PICKER (it brings up the picker and
#       sets PICKER_ENTRY, where its snippet is), the user's click on the snippet; the clock runs
#       from the press the user's helper reports to the first byte in the target's file (the
#       target writes it within 5 ms of a change), and the click ends once SNIPPET stands there.
#       Then prints "sessions restored" where each text restored a session of the portal by its
#       token (and ended it), else "session kept", and "first key  median M ms  (LEAST to MOST ms)
#       of N".

# shellcheck source=tests/wayland/desktop_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/wayland/desktop_lib.sh"
# Read by the benches that source this.
# shellcheck disable=SC2034
readonly TARGET_TITLE='Notizen – Erster Buchstabe'
readonly SNIPPET='Guten Tag'

first_key_quillon() {
  printf '%s\r\n' "$SNIPPET" >"$WORK/gruss.txt"
  quillon_app "$1" "$WORK/gruss.txt"
  start_quillon
}

presses_told() {
  grep -c '^pressed ' "$WORK/user-input.log" || true
}

first_key_clicks() {
  local clicks=$1 show_picker=$2 click presses pressed watcher stamps=()
  local clock
  clock=$(dirname "${BASH_SOURCE[0]}")/first_key_clock.py
  for ((click = 1; click <= clicks; click++)); do
    clear_target
    "$show_picker"
    rm -f "$WORK/watching"
    python3 "$clock" first-byte "$WORK/$TARGET_OUT_NAME" "$WORK/watching" >"$WORK/first-byte" &
    watcher=$!
    # Python takes longer to start than Quillon to type where the click is pressed at once.
    wait_for "the clock to watch the target's file" test -e "$WORK/watching"
    presses=$(presses_told)
    user_input "click $PICKER_ENTRY"
    (($(presses_told) > presses)) ||
      fail "the user's helper told no time of its press ($click)"
    pressed=$(sed -n 's/^pressed //p' "$WORK/user-input.log" | tail -n 1)
    wait "$watcher"
    [ -s "$WORK/first-byte" ] || fail "no character arrived within 30 s of click $click"
    stamps+=("$pressed" "$(cat "$WORK/first-byte")")
    wait_for "the snippet in the target" target_has_line "$SNIPPET"
  done
  check_desktop_alive
  if (($(log_count "$QUILLON_LOG_SESSION_CLOSED_UNTIL_NEXT") >= clicks)); then
    echo "sessions restored"
  else
    echo "session kept"
  fi
  python3 "$clock" report "${stamps[@]}"
}
