# Waiting and failing for the shell-driven rings (sourced, not run). The sourcing lib sets
# WAIT_BOUND_SECONDS first; every wait polls its condition every 15 ms up to that bound.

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
