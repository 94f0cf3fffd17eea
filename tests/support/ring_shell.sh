# shellcheck shell=bash
# What the shell-driven rings share (sourced, not run): waiting and failing, and the end of a
# ring. The sourcing lib sets WAIT_BOUND_SECONDS first; every wait polls its condition every 15 ms
# up to that bound.

POLL_SECONDS=0.015

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() {
  echo "-- $*"
}

# wait_for "what we wait for" COMMAND...: runs COMMAND until it succeeds, at most the bound.
# WAIT_WATCH, where set, names a command run on each poll that fails the ring on its own (a
# desktop that died).
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + WAIT_BOUND_SECONDS))
  until "$@" >/dev/null 2>&1; do
    [ -z "${WAIT_WATCH:-}" ] || "$WAIT_WATCH"
    ((SECONDS < deadline)) || fail "gave up waiting ${WAIT_BOUND_SECONDS}s for: $what"
    sleep "$POLL_SECONDS"
  done
}

# load_ring_facts BUILD_DIR: what the scripts read from Quillon, as the build took it from the
# program's own code (tests/support/ring_facts.cpp): the log lines QUILLON_LOG_*, the category
# QUILLON_HOTKEY_CATEGORY, QUILLON_PICKER_ENTRY_HEIGHT and QUILLON_MAIN_CAPTION (with the hotkey
# Ctrl+K). Then:
#   put_ring_settings FOLDER    FOLDER/Quillon.kfg with that hotkey
#   ring_facts caption [KEY]    the main window's caption with the hotkey Ctrl+KEY, or none
#   ring_facts stored-key FILE  the key of the hotkey the settings file FILE holds
load_ring_facts() {
  [ -r "$1/ring_facts.sh" ] || fail "no $1/ring_facts.sh: build the tests first"
  # Written by the build: there is nothing to follow here.
  # shellcheck source=/dev/null
  source "$1/ring_facts.sh"
  RING_FACTS_DIR=$1
}

put_ring_settings() {
  cp "${RING_FACTS_DIR:?load_ring_facts first}/ring-settings.kfg" "$1/Quillon.kfg"
}

ring_facts() {
  "${RING_FACTS_DIR:?load_ring_facts first}/ring_facts" "$@"
}

# Seconds a background program has to end after it was asked to, before it is killed.
readonly END_BOUND_SECONDS=10

any_alive() {
  local pid
  for pid in "$@"; do
    kill -0 "$pid" 2>/dev/null && return 0
  done
  return 1
}

# finish_ring STATUS PID...: ends the ring's background programs, newest first, and waits for
# them (one that hangs in its end is killed); then removes $WORK, or after a failure keeps it
# and shows the end of each of its logs.
finish_ring() {
  local status=$1 i
  shift
  local pids=("$@")
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  local deadline=$((SECONDS + END_BOUND_SECONDS))
  while any_alive "${pids[@]}" && ((SECONDS < deadline)); do
    sleep "$POLL_SECONDS"
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    if kill -0 "${pids[i]}" 2>/dev/null; then
      echo "-- process ${pids[i]} did not end within ${END_BOUND_SECONDS}s: killed" >&2
      kill -KILL "${pids[i]}" 2>/dev/null || true
    fi
    wait "${pids[i]}" 2>/dev/null || true
  done
  if ((status != 0)) && [ -n "${WORK:-}" ]; then
    echo "-- logs in $WORK:" >&2
    tail -n 20 "$WORK"/*.log >&2 2>/dev/null || true
    return
  fi
  [ -n "${WORK:-}" ] && rm -rf "$WORK"
}
