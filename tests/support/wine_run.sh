#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in a Wine prefix of that build:
#   wine_run.sh PREFIX PROGRAM [ARGUMENT...]
# The prefix is made on first use (wineboot -i, once, also when several programs start at the
# same time); Mono and Gecko are not installed into it. The exit code is the program's.
#   wine_run.sh PREFIX --start-server   keeps a wineserver running (later starts are quicker)
#   wine_run.sh PREFIX --stop-server    ends it and every program still running in the prefix
# Windows shown on an X display need DISPLAY set where the prefix's server starts: the first
# program of a server session picks the display driver for all that follow.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" WINEARCH=win64

mkdir -p "$prefix"
(
  flock 9
  if [ ! -f "$prefix/.quillon-ready" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.quillon-ready"
  fi
) 9>"$prefix.lock"

if [ "${1:-}" = --stop-server ]; then
  wineserver -k 2>/dev/null || true
  exit 0
fi
if [ "${1:-}" = --start-server ]; then
  # Fails when a server already runs for the prefix, which is as good.
  wineserver -p </dev/null >/dev/null 2>&1 || true
fi
# Wine's own background processes (its server, services and desktop) outlive the program. Started
# here first, without our output, they do not hold it open: whoever reads the program's output
# (the build, ctest) sees it end with the program.
wine cmd /c exit </dev/null >/dev/null 2>&1
[ "${1:-}" = --start-server ] && exit 0
exec wine "$@"
