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
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + WAIT_BOUND_SECONDS))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "gave up waiting ${WAIT_BOUND_SECONDS}s for: $what"
    sleep "$POLL_SECONDS"
  done
}

# finish_ring STATUS PID...: ends the ring's background programs, newest first, and waits for
# them; then removes $WORK, or after a failure keeps it and shows the end of each of its logs.
finish_ring() {
  local status=$1 i
  shift
  local pids=("$@")
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    wait "${pids[i]}" 2>/dev/null || true
  done
  if ((status != 0)) && [ -n "${WORK:-}" ]; then
    echo "-- logs in $WORK:" >&2
    tail -n 20 "$WORK"/*.log >&2 2>/dev/null || true
    return
  fi
  [ -n "${WORK:-}" ] && rm -rf "$WORK"
}
