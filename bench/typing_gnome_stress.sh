#!/usr/bin/env bash
# The GNOME bench text (10,000 German characters through the portal) RUNS times in a row while
# Quillon's own sources are built over and over beside it, as on a developer's machine: each row
# as typing_gnome_portal.sh gives it, then the sum of lost and misplaced characters. Goal: none.
# Exits 1 when a run was not exact.
# Usage: bench/typing_gnome_stress.sh [build folder] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(readlink -f "${1:-build}")
runs=${2:-10}
busy=$(mktemp -d)
trap 'kill "$builder" 2>/dev/null; wait "$builder" 2>/dev/null; rm -rf "$busy"' EXIT
cmake -S . -B "$busy" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF -DQUILLON_BENCH=OFF >/dev/null
# The compiler cache would make the build beside little more than copying.
(while :; do CCACHE_DISABLE=1 cmake --build "$busy" --clean-first -j2 --target quillon >/dev/null 2>&1; done) &
builder=$!
rows=$(mktemp)
# A run whose desktop gave up before the text (its failure printed) is counted apart: it says
# nothing about the order of what arrives.
failed=0
for ((run = 1; run <= runs; run++)); do
  if output=$(bench/typing_gnome_portal.sh "$build" 2>&1); then
    # What the ring did for the desktop (a hung child of GNOME 43's shell ended), then the row.
    grep "^-- gnome-shell" <<<"$output" || true
    tail -n 1 <<<"$output" | tee -a "$rows"
  else
    failed=$((failed + 1))
    grep -m 1 '^FAIL' <<<"$output" || tail -n 3 <<<"$output"
  fi
done
awk -v failed="$failed" '{ lost += $8; misplaced += $10; inexact += ($14 != "exact") }
     END { printf "%d runs beside a build: %d lost, %d out of place, %d not exact; %d runs failed before the text\n",
                  NR, lost, misplaced, inexact, failed
           exit inexact > 0 }' "$rows"
