#!/usr/bin/env bash
# The two ways keys go through the portal on a GNOME that hands out its emulated-input server,
# side by side: the EIS (the build of build/, with libei) and the portal's key calls (a second
# build without it), 10,000 German characters each, in ROUNDS rounds that alternate the two
# (typing_gnome_portal.sh gives each row). Goal of the EIS row: exact, at most 0.4 ms a character.
# Usage (in the Debian 13 system): scripts/debian-system trixie --run bench/typing_gnome_eis.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-2}
cmake -S . -B build-calls -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_BENCH=OFF -DQUILLON_EIS=OFF >/dev/null
cmake --build build-calls -j2 --target quillon text_target mutter_user_input ring_facts_files >/dev/null
for ((round = 1; round <= rounds; round++)); do
  echo "round $round"
  for build in build build-calls; do
    bench/typing_gnome_portal.sh "$build" | tail -n 1
  done
done
