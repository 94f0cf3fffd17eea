#!/usr/bin/env python3
"""Clicks at X Y through sway's IPC and prints the milliseconds from the click until the first
new byte shows in FILE (or "none" after a second: the click was not taken). Used by
first_key_foot_wayland.sh.

    bench/sway_click_clock.py SWAYSOCK X Y FILE
"""
import json
import os
import socket
import struct
import sys
import time

SOCK, X, Y, FILE = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
MAGIC = b"i3-ipc"
RUN_COMMAND = 0


def command(ipc, text):
    payload = text.encode()
    ipc.sendall(MAGIC + struct.pack("=II", len(payload), RUN_COMMAND) + payload)
    header = b""
    while len(header) < 14:
        header += ipc.recv(14 - len(header))
    length, _ = struct.unpack("=II", header[6:])
    body = b""
    while len(body) < length:
        body += ipc.recv(length - len(body))
    if not all(answer.get("success") for answer in json.loads(body)):
        sys.exit(f"sway refused {text!r}: {body!r}")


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
    command(ipc, "seat seat0 cursor release button1")
    # sway has handled the release once it answers.
    clicked = time.monotonic()
    deadline = clicked + 1
    while size() <= before:
        if time.monotonic() > deadline:
            print("none")
            sys.exit(0)
        time.sleep(0.0002)
    print(f"{(time.monotonic() - clicked) * 1000:.2f}")
