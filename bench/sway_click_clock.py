#!/usr/bin/env python3
"""Clicks at X Y through sway's IPC and prints the milliseconds from the release of the button until the first
new byte shows in FILE; "again" when after a second none has come and the window titled PICKER is
still there (the click was not taken), "none" when none has come within 5 s. Used by
first_key_foot_wayland.sh.

    bench/sway_click_clock.py SWAYSOCK X Y FILE PICKER
"""
import json
import os
import socket
import struct
import sys
import time

SOCK, X, Y, FILE, PICKER = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
MAGIC = b"i3-ipc"
RUN_COMMAND, GET_TREE = 0, 4


def ask(ipc, kind, text=""):
    payload = text.encode()
    ipc.sendall(MAGIC + struct.pack("=II", len(payload), kind) + payload)
    header = b""
    while len(header) < 14:
        header += ipc.recv(14 - len(header))
    length, _ = struct.unpack("=II", header[6:])
    body = b""
    while len(body) < length:
        body += ipc.recv(length - len(body))
    return json.loads(body)


def command(ipc, text):
    answers = ask(ipc, RUN_COMMAND, text)
    if not all(answer.get("success") for answer in answers):
        sys.exit(f"sway refused {text!r}: {answers!r}")


def shown(node, title):
    return node.get("name") == title or any(
        shown(child, title) for child in node.get("nodes", []) + node.get("floating_nodes", []))


def size():
    try:
        return os.stat(FILE).st_size
    except FileNotFoundError:
        return 0


with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as ipc:
    ipc.connect(SOCK)
    command(ipc, f"seat seat0 cursor set {X} {Y}")
    before = size()
    command(ipc, "seat seat0 cursor press button1")
    # The picker acts on the release: the clock starts as it is sent, as Quillon may type its
    # first key before this end reads sway's answer.
    clicked = time.monotonic()
    command(ipc, "seat seat0 cursor release button1")
    asked = False
    while size() <= before:
        waited = time.monotonic() - clicked
        if waited > 1 and not asked:
            asked = True
            if shown(ask(ipc, GET_TREE), PICKER):
                print("again")
                sys.exit(0)
        if waited > 5:
            print("none")
            sys.exit(0)
        time.sleep(0.0002)
    print(f"{(time.monotonic() - clicked) * 1000:.2f}")
