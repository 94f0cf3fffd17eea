#!/usr/bin/env python3
"""The user who stops a long text part way, and what each window then holds.

    typing_stop_user.py WORK MODE PICKER A B

Quillon types WORK/text (its CRs as Enter) from its picker PICKER into xterm A; A and B are
xterms whose `cat` writes what they receive to WORK/a.out and WORK/b.out with the terminal's line
editing and signals off, so that a letter typed with Ctrl held arrives as its control byte. Once
A shows half of the text, the user either clicks into B (MODE click) or presses the hotkey Ctrl+K
(MODE hotkey). Then: Quillon's box says
how far the text got, A holds exactly that beginning, not one control byte, and B nothing.
Quillon's log lines that say so come from the build's ring facts, in QUILLON_LOG_TEXT_STOPPED
(the hotkey) and QUILLON_LOG_TEXT_LEFT_FRONT (the click), each followed by the count typed.
Every wait is on a condition, polled every 15 ms up to a bound.
"""
import os
import re
import subprocess
import sys
import time

POLL_SECONDS = 0.015
BOUND_SECONDS = 60
BOX_CAPTION = "Information"
STOP_LINES = {"hotkey": os.environ["QUILLON_LOG_TEXT_STOPPED"], "click": os.environ["QUILLON_LOG_TEXT_LEFT_FRONT"]}


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def note(message):
    print(f"-- {message}", flush=True)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, check=False).stdout.strip()


def wait_for(what, condition):
    deadline = time.monotonic() + BOUND_SECONDS
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(f"gave up waiting {BOUND_SECONDS}s for: {what}")
        time.sleep(POLL_SECONDS)


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def content(path):
    with open(path, "rb") as f:
        return f.read()


def stop_in_log(log):
    """The last stop the log names: what stopped the text (a mode) and the count typed."""
    text = content(log).decode("utf-8", "replace")
    found = [(match.start(), mode, int(match.group(1)))
             for mode, phrase in STOP_LINES.items() for match in re.finditer(re.escape(phrase) + r" (\d+)", text)]
    return max(found)[1:] if found else None


def box():
    return xdotool("search", "--onlyvisible", "--name", f"^{BOX_CAPTION}$").split("\n")[0]


def received_before_marker(window, path):
    """What the xterm holds once a key the user types into it has arrived after it."""
    xdotool("windowactivate", "--sync", window)
    xdotool("key", "x")
    wait_for(f"the marker in {path}", lambda: content(path).endswith(b"x"))
    return content(path)[:-1]


def main():
    work, mode, picker, a, b = sys.argv[1:6]
    text = content(os.path.join(work, "text")).decode("utf-8")
    expected_all = text.replace("\r", "\n").encode("utf-8")
    a_out, b_out, log = (os.path.join(work, name) for name in ("a.out", "b.out", "quillon.log"))

    wait_for("half of the text in A", lambda: size(a_out) >= len(expected_all) // 2)
    if mode == "click":
        xdotool("mousemove", "--window", b, "100", "40", "click", "1")
    else:
        xdotool("key", "ctrl+k")
    note(f"{mode} with {size(a_out)} of {len(expected_all)} bytes in A")

    cause, typed = wait_for("Quillon to stop the text", lambda: stop_in_log(log))
    if cause != mode:
        fail(f"the text stopped for the {cause}, not for the {mode}")
    window = wait_for("the box that says how far the text got", box)
    if shots := os.environ.get("E2E_SCREENSHOTS"):
        os.makedirs(shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(shots, f"x11-stop-box-{mode}.png")], check=False)
    xdotool("windowactivate", "--sync", window)
    xdotool("key", "Return")
    wait_for("the box to close", lambda: not box())
    if mode == "hotkey" and xdotool("search", "--onlyvisible", "--name", "^Texte erstellen in A$") != picker:
        fail("the press that stopped the text changed the picker")

    in_a = received_before_marker(a, a_out)
    in_b = received_before_marker(b, b_out)
    if in_b:
        fail(f"B received {len(in_b)} bytes of the text: {in_b[:60]!r}")
    control = [byte for byte in in_a if byte < 0x20 and byte != 0x0A]
    if control:
        fail(f"A received {len(control)} control bytes, the first {control[:10]}")
    beginning = text[:typed].replace("\r", "\n").encode("utf-8")
    if in_a != beginning:
        at = next((i for i, (x, y) in enumerate(zip(in_a, beginning)) if x != y), min(len(in_a), len(beginning)))
        fail(f"A holds {len(in_a)} bytes, not the {len(beginning)} of the {typed} characters the box names; "
             f"they part at byte {at}: {in_a[at:at + 30]!r} / {beginning[at:at + 30]!r}")
    if not 0 < typed < len(text):
        fail(f"the stop came at {typed} of {len(text)} characters, not part way")
    note(f"{mode}: stopped after {typed} of {len(text)} characters; A holds exactly them, B nothing")


if __name__ == "__main__":
    main()
