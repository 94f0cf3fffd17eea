#!/usr/bin/env python3
"""A button of a desktop program's window, found by its name through the accessibility bus.

  atspi_button.py NAME           exit 0 while a button NAME shows on the screen, else 1
  atspi_button.py NAME press     the same, and the button pressed (its own click action)
  atspi_button.py - list         the programs on the accessibility bus, one a line
  atspi_button.py TITLE active   exit 0 while a window titled TITLE is the active one

Run in the desktop's session (its session bus leads to the accessibility bus). GTK 4 names a
button's role "button", GTK 3 and Qt "push button"; the portal's dialogs nest them some 13 levels
deep. The shell's own tree is large and holds no dialog of a program: it is skipped.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BUTTON_ROLES = {"button", "push button"}
MAX_DEPTH = 40
SKIPPED_PROGRAMS = {"gnome-shell"}


def showing(node):
    states = node.get_state_set()
    return states.contains(Atspi.StateType.SHOWING) and states.contains(Atspi.StateType.VISIBLE)


def find_button(node, name, depth):
    if depth > MAX_DEPTH or not showing(node):
        return None
    if node.get_name() == name and node.get_role_name() in BUTTON_ROLES:
        return node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        found = find_button(child, name, depth + 1)
        if found is not None:
            return found
    return None


def programs():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        program = desktop.get_child_at_index(index)
        if program is not None:
            yield program


def windows(program):
    for index in range(program.get_child_count()):
        window = program.get_child_at_index(index)
        if window is not None:
            yield window


def main():
    name = sys.argv[1]
    mode = sys.argv[2] if len(sys.argv) > 2 else ""
    if mode == "list":
        for program in programs():
            print(program.get_name())
        return 0
    if mode == "active":
        return 0 if any(window.get_name() == name and window.get_state_set().contains(Atspi.StateType.ACTIVE)
                        for program in programs() if program.get_name() not in SKIPPED_PROGRAMS
                        for window in windows(program)) else 1
    for program in programs():
        if program.get_name() in SKIPPED_PROGRAMS:
            continue
        for window in windows(program):
            button = find_button(window, name, 1)
            if button is None:
                continue
            if mode == "press":
                action = button.get_action_iface()
                if action is None or not action.do_action(0):
                    print(f"the button {name} of {program.get_name()} took no press", file=sys.stderr)
                    return 1
            print(program.get_name())
            return 0
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main())
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        sys.exit(1)
