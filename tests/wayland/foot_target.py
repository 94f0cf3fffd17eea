"""foot as the target program of the desktop rings, with the contract of text_target: run in foot
on a terminal that is raw and has focus reports on (ESC [ ? 1004 h, sent before this starts,
so the first focus is not missed), it appends what the keys typed to OUTPUT (UTF-8, Return as
"\\n") and writes a line "in" or "out" to FOCUS at each focus report.

    foot_target.py OUTPUT FOCUS
"""
import os
import sys

FOCUS_REPORTS = {b"\x1b[I": "in\n", b"\x1b[O": "out\n"}


def main(output, focus):
    pending = b""
    with open(output, "ab", buffering=0) as out:
        while True:
            data = os.read(0, 4096)
            if not data:
                return
            pending += data
            typed = bytearray()
            while pending:
                start = pending.find(b"\x1b")
                if start < 0:
                    typed += pending
                    pending = b""
                elif start > 0:
                    typed += pending[:start]
                    pending = pending[start:]
                elif len(pending) < 3:
                    break  # the rest of the report is still on its way
                else:
                    report = FOCUS_REPORTS.get(pending[:3])
                    if report:
                        with open(focus, "a") as log:
                            log.write(report)
                    else:
                        typed += pending[:3]
                    pending = pending[3:]
            if typed:
                out.write(bytes(typed).replace(b"\r", b"\n"))


if __name__ == "__main__":
    main(*sys.argv[1:3])
