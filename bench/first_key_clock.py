#!/usr/bin/env python3
"""The clock of the desktop first-key benchmarks (first_key_lib.sh), the monotonic one the user's
input helpers stamp their presses with ("pressed SECONDS", tests/wayland/user_input_line.h):

    bench/first_key_clock.py first-byte FILE READY
        creates READY once it watches, then prints the time at which FILE first holds a byte, or
        nothing after 30 s
    bench/first_key_clock.py report PRESSED FIRST [PRESSED FIRST ...]
        prints "first key  median M ms  (LEAST to MOST ms)  of N" of the spans from each press
        to its first byte
"""
import os
import statistics
import sys
import time

if sys.argv[1] == "first-byte":
    open(sys.argv[3], "w").close()
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if os.path.getsize(sys.argv[2]) > 0:
            print(time.monotonic())
            break
        time.sleep(0.0005)
elif sys.argv[1] == "report":
    stamps = [float(t) for t in sys.argv[2:]]
    spans = sorted((first - pressed) * 1000 for pressed, first in zip(stamps[::2], stamps[1::2]))
    print(f"first key  median {statistics.median(spans):.1f} ms  ({spans[0]:.1f} to {spans[-1]:.1f} ms)  "
          f"of {len(spans)}")
else:
    sys.exit(f"unknown command {sys.argv[1]}")
