#!/usr/bin/python3
"""The user of the real-desktop rings: one driver for every Wayland desktop Quillon claims.

    desktop_ring.py gnome BUILD_DIR LAYOUT [SCREENSHOT_FOLDER]
        the whole road on GNOME (gnome-shell headless, its real portal): the user's hotkey opens
        the picker, a click on the snippet, the desktop's question about remote control answered,
        and the ring's text target receives every character exactly (or the box named the ones
        the layout lacks and the user typed without them); where the portal restores sessions,
        the next text and the next start of Quillon type unasked, and no remote desktop session
        stays open once a text is in

The driver plays the user: keys on the seat and clicks with the desktop's pointer go through the
desktop's own input helper (mutter_user_input, speaking user_input_line.h's lines); the desktop's
dialogs are found by their role and name through the accessibility bus and answered there, never
at a screen position. Every wait is bounded and named; a failure keeps the work folder with every
log, a picture of the screen where the desktop gives one, and what the lost input tells.

Python with GObject introspection, because every system the rings run on has it (python3-gi,
gir1.2-atspi-2.0: the desktops' dialogs and D-Bus are a library call away), and a ring is a user's
sequence of waits and answers, which reads as code where shell needed globals and retry loops.
The desktops differ only in the rows of DESKTOP_ROWS: how the desktop starts headless, how the
user opens the picker, which questions it asks and how they are answered.

Runs as root (CI) or as a user; under root every program of the session runs as the ring's
unprivileged user, and so does the session hand (this file run with --session-hand), which asks
the accessibility bus and the session bus on the driver's behalf, one JSON request a line.
RING_TARGET chooses the target (qt, gtk, foot); QUILLON_RING_SESSION_KEPT=1 lets the remote
desktop session stay open between texts (noted, not failed); QUILLON_RING_TABLE names a file the
table of characters is added to; RING_HOLD=SECONDS keeps a failed ring's desktop running that long,
to look into it by hand.
"""
import dataclasses
import hashlib
import json
import os
import queue
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
RING_USER = "quillon-ring"
RING_DISPLAY = "wayland-q"
POLL_SECONDS = 0.015
# The bound of a wait fits a machine busy with a build beside the ring.
WAIT_BOUND = float(os.environ.get("WAYLAND_WAIT_BOUND_SECONDS", "60"))
END_BOUND = 10
LOG_RULES = "quillon.*.debug=false;quillon.*=true"
TARGET_TITLE = "Notizen – Grüße"
TARGET_OUT = "target.txt"

# evdev key codes of the user's keys
KEY_ESC, KEY_TAB, KEY_O, KEY_A, KEY_K, KEY_SPACE, KEY_DELETE, KEY_LEFTMETA = 1, 15, 24, 30, 37, 57, 111, 125


class RingFailed(Exception):
    pass


def note(text):
    print(f"-- {text}", flush=True)


# ---- the desktops: what differs ---------------------------------------------------------------

@dataclasses.dataclass(frozen=True)
class Question:
    """A question of the desktop, answered by the user: CONTROLS are (roles, names, how) in order,
    found by one of their roles and names on the accessibility bus; how is "on" for a switch
    turned on, "press" for a button pressed once it can be."""
    what: str
    controls: tuple


# GTK 4 names a button's role "button", GTK 3 and Qt "push button"; GTK 4.8 (GNOME 43) gives its
# switches the role "check box" and names a button with a mnemonic by its label twice ("_Share
# Share").
BUTTON = ("push button", "button")
SWITCH = ("toggle button", "switch", "check box")


@dataclasses.dataclass(frozen=True)
class GnomeRow:
    # the user opens the picker with the hotkey bound through the portal, or else with the key
    # that runs "quillon --picker"
    portal_hotkey: bool
    # the question at Quillon's first start about its shortcut, answered with "Add"
    shortcut_question: Question | None
    # the question about remote control, at the first text
    consent: Question
    # the portal hands out the EIS, through which Quillon then types
    eis: bool


CONSENT_43 = Question("remote control", (
    (SWITCH, ("Allow remote interaction",), "on"), (BUTTON, ("Share", "_Share Share"), "press")))
CONSENT_48 = Question("remote control", (
    (SWITCH, ("Allow remote interaction", "Allow Remote Interaction"), "on"), (BUTTON, ("Share",), "press")))
SHORTCUTS_48 = Question("Quillon's shortcut", ((BUTTON, ("Add",), "press"),))

# GNOME's rows by major version: a version uses the row of the highest one not above it.
DESKTOP_ROWS = {
    "gnome": {
        43: GnomeRow(portal_hotkey=False, shortcut_question=None, consent=CONSENT_43, eis=False),
        46: GnomeRow(portal_hotkey=False, shortcut_question=None, consent=CONSENT_48, eis=True),
        48: GnomeRow(portal_hotkey=True, shortcut_question=SHORTCUTS_48, consent=CONSENT_48, eis=True),
    },
}


def row_for(desktop, major):
    rows = DESKTOP_ROWS[desktop]
    fitting = [version for version in rows if version <= major]
    if not fitting:
        raise RingFailed(f"{desktop} {major} is older than every row of the ring's table")
    return rows[max(fitting)]


# ---- what the ring reads from Quillon ----------------------------------------------------------

def ring_facts(build):
    """NAME -> value of build/ring_facts.sh, written from the program's own code."""
    path = os.path.join(build, "ring_facts.sh")
    if not os.access(path, os.R_OK):
        raise RingFailed(f"no {path}: build the tests first")
    facts = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#") or "=" not in line:
                continue
            name, value = line.rstrip("\n").split("=", 1)
            facts[name] = shlex.split(value)[0] if value else ""
    return facts


# ---- the ring: its folder, its user, its processes, its waits -----------------------------------

class Ring:
    def __init__(self, build):
        self.build = build
        self.facts = ring_facts(build)
        self.root = os.getuid() == 0
        self.work = tempfile.mkdtemp(prefix="quillon-wayland.", dir=os.environ.get("TMPDIR", "/tmp"))
        self.processes = []   # (name, Popen), the ones that must not die
        self.others = []      # Popen, ended with the ring
        self.watch = None     # run on every poll; raises when the desktop died
        self.env = {}
        for folder in ("run", "home", "bin", "home/.config", "home/.local/share/applications"):
            os.makedirs(os.path.join(self.work, folder), exist_ok=True)
        os.chmod(os.path.join(self.work, "run"), 0o700)
        if self.root:
            if subprocess.run(["id", "-u", RING_USER], capture_output=True).returncode != 0:
                subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                                RING_USER], capture_output=True)
            self.chown(self.work)
            os.chmod(self.work, 0o755)

    def path(self, *names):
        return os.path.join(self.work, *names)

    def chown(self, path):
        if self.root:
            subprocess.run(["chown", "-R", f"{RING_USER}:", path], check=True)

    def program(self, source):
        """A copy of a program where the ring's user can run it (the clone may be closed to it)."""
        copy = self.path("bin", os.path.basename(source))
        shutil.copy(source, copy)
        os.chmod(copy, 0o755)
        return copy

    def user_command(self, args, extra_env=None):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.path("home"), "LANG": "C.UTF-8",
               "LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": self.path("run"), "WAYLAND_DISPLAY": RING_DISPLAY}
        env.update(self.env)
        env.update(extra_env or {})
        command = ["env", "-i", "-C", self.path("home")] + [f"{k}={v}" for k, v in env.items()] + list(args)
        if self.root:
            command = ["setpriv", f"--reuid={RING_USER}", f"--regid={RING_USER}", "--init-groups", "--"] + command
        return command

    def as_user(self, args, **kwargs):
        return subprocess.run(self.user_command(args), capture_output=True, text=True, **kwargs)

    def start(self, name, args, watched=True, **kwargs):
        """A process of the session, its output in NAME.log; a watched one fails the ring when it dies."""
        log = open(self.path(f"{name}.log"), "wb")
        process = subprocess.Popen(self.user_command(args), stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=False, **kwargs)
        log.close()
        (self.processes if watched else self.others).append((name, process))
        return process

    def forget(self, process):
        self.processes = [(n, p) for n, p in self.processes if p is not process]

    def check_alive(self):
        for name, process in self.processes:
            if process.poll() is not None:
                print(f"-- the desktop's process {name} has died; its log:", file=sys.stderr)
                print(tail(self.path(f"{name}.log"), 40), file=sys.stderr)
                raise RingFailed(f"{name} died")
        if self.watch:
            self.watch()

    def wait_for(self, what, condition, bound=None, quiet=False):
        """Polls CONDITION until it holds, at most BOUND seconds; fails naming WHAT, or with quiet
        returns False."""
        deadline = time.monotonic() + (WAIT_BOUND if bound is None else bound)
        while True:
            if condition():
                return True
            self.check_alive()
            if time.monotonic() >= deadline:
                if quiet:
                    return False
                raise RingFailed(f"gave up waiting {WAIT_BOUND if bound is None else bound:g}s for: {what}")
            time.sleep(POLL_SECONDS)

    def retried(self, what, act, taken, tries=5, bound=3):
        """ACT until TAKEN holds within BOUND seconds of it: a desktop just showing a window may take
        no input yet. Each lost try is logged; fails after TRIES."""
        for attempt in range(1, tries + 1):
            act()
            if self.wait_for(what, taken, bound=bound, quiet=True):
                return
            note(f"{what}: try {attempt} of {tries} not taken")
        raise RingFailed(f"{what}: none of {tries} tries taken")

    def finish(self, failed):
        everything = [p for _, p in self.processes] + [p for _, p in self.others]
        children = []
        for process in everything:
            children += child_pids(process.pid)
        for process in reversed(everything):
            if process.poll() is None:
                signal_process(process.pid, signal.SIGTERM)
        for pid in children:
            signal_process(pid, signal.SIGTERM)
        deadline = time.monotonic() + END_BOUND
        for process in reversed(everything):
            try:
                process.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                print(f"-- process {process.pid} did not end within {END_BOUND}s: killed", file=sys.stderr)
                process.kill()
                process.wait()
        for pid in children:
            signal_process(pid, signal.SIGKILL)
        if failed:
            print(f"-- logs in {self.work}:", file=sys.stderr)
            for name in sorted(os.listdir(self.work)):
                if name.endswith(".log"):
                    print(f"==> {name} <==\n{tail(self.path(name), 20)}", file=sys.stderr)
        else:
            shutil.rmtree(self.work, ignore_errors=True)


def tail(path, count):
    try:
        with open(path, encoding="utf-8", errors="replace") as text:
            return "".join(text.readlines()[-count:])
    except OSError as error:
        return str(error)


def child_pids(pid):
    found = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    return [int(child) for child in found]


def signal_process(pid, number):
    try:
        os.kill(pid, number)
    except ProcessLookupError:
        pass


# ---- helpers spoken to by lines ----------------------------------------------------------------

class LineHelper:
    """A program of the session read and answered by lines; its answers also go to NAME.log."""

    def __init__(self, ring, name, args):
        self.ring = ring
        self.name = name
        self.lines = queue.Queue()
        self.heard = []
        log = open(ring.path(f"{name}.log"), "w", encoding="utf-8")
        self.process = subprocess.Popen(ring.user_command(args), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=log, text=True, bufsize=1)
        ring.processes.append((name, self.process))
        threading.Thread(target=self._read, args=(log,), daemon=True).start()

    def _read(self, log):
        for line in self.process.stdout:
            log.write(line)
            log.flush()
            self.heard.append(line.rstrip("\n"))
            self.lines.put(line.rstrip("\n"))
        log.close()

    def send(self, line):
        try:
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            self.ring.check_alive()
            raise RingFailed(f"{self.name} took no more lines")

    def answer(self, what, wanted, bound=None):
        """The next line of the helper for which WANTED holds (lines before it are kept in heard)."""
        deadline = time.monotonic() + (WAIT_BOUND if bound is None else bound)
        while True:
            try:
                line = self.lines.get(timeout=0.2)
                if wanted(line):
                    return line
            except queue.Empty:
                self.ring.check_alive()
            if time.monotonic() >= deadline:
                raise RingFailed(f"gave up waiting for {what} ({self.name})")


class UserInput(LineHelper):
    """The user's keyboard and mouse (user_input_line.h)."""

    def __init__(self, ring, program):
        super().__init__(ring, "user-input", [ring.program(program)])
        # A desktop just started under load takes long to open its remote desktop session.
        self.answer("the user's keyboard and mouse", lambda line: line == "ready", bound=160)
        sessions = [line.split(" ", 1)[1] for line in self.heard if line.startswith("session ")]
        self.session = sessions[0] if sessions else ""

    def do(self, *lines):
        for line in lines:
            self.send(line)
            self.answer(f"the user's input: {line}", lambda answer: answer == "done")

    def key(self, code, held=()):
        self.do("+".join(list(held) + [str(code)]))

    def click(self, x, y):
        self.do(f"click {x} {y}")

    def screenshot(self, path):
        self.do(f"screenshot {path}")


class SessionHand(LineHelper):
    """This file run as the ring's user in the session: asks the accessibility bus and the session
    bus for the driver (see hand_main)."""

    def __init__(self, ring):
        super().__init__(ring, "session-hand", [PYTHON, ring.program(os.path.abspath(__file__)), "--session-hand"])

    def ask(self, **request):
        self.send(json.dumps(request))
        reply = json.loads(self.answer(f"the session's answer to {request['op']}", lambda line: line.startswith("{")))
        return reply

    def control(self, roles, names, how=None):
        """The control of one of ROLES and NAMES visible in a program's window: its program, whether
        it can be used and is checked, whether HOW ("press", "on") was done; None where none shows."""
        reply = self.ask(op="control", roles=list(roles), names=list(names), how=how)
        return reply if reply.get("program") else None

    def property(self, bus_name, path, interface, name):
        """The D-Bus property, or None where the session bus gives none (yet)."""
        return self.ask(op="property", bus_name=bus_name, path=path, interface=interface, name=name).get("value")

    def nodes(self, bus_name, path):
        """The names of the objects below PATH, or None where the session bus gives none (yet)."""
        return self.ask(op="nodes", bus_name=bus_name, path=path).get("nodes")

    def dump(self, path):
        """The programs' trees on the accessibility bus, into PATH: what a question showed instead."""
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(self.ask(op="dump").get("tree", [])) + "\n")


# ---- the session hand: runs as the ring's user ----------------------------------------------------

def hand_main():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib

    # The shell's own tree is large and holds no dialog of a program.
    skipped = {"gnome-shell"}
    max_depth = 40

    def action_count(node):
        try:
            return Atspi.Action.get_n_actions(node)
        except GLib.Error:  # a node without actions
            return 0

    # GTK 4.8 tells no control of its dialogs as showing, only as visible.
    def visible(node):
        return node.get_state_set().contains(Atspi.StateType.VISIBLE)

    def find(node, roles, names, depth):
        if depth > max_depth or not visible(node):
            return None
        if node.get_name() in names and node.get_role_name() in roles:
            return node
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            found = child and find(child, roles, names, depth + 1)
            if found:
                return found
        return None

    def dump(node, depth, out):
        if depth > max_depth:
            return
        states = node.get_state_set()
        flags = [n for n, s in (("visible", Atspi.StateType.VISIBLE), ("sensitive", Atspi.StateType.SENSITIVE),
                                ("checked", Atspi.StateType.CHECKED), ("focused", Atspi.StateType.FOCUSED))
                 if states.contains(s)]
        actions = []
        for index in range(action_count(node)):
            try:
                actions.append(Atspi.Action.get_name(node, index))
            except GLib.Error as error:  # GTK 4 counts actions it then does not name
                actions.append(error.message)
        out.append("  " * depth + f"{node.get_role_name()} {node.get_name()!r} {flags} {actions}")
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child:
                dump(child, depth + 1, out)

    def programs():
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for index in range(desktop.get_child_count()):
            program = desktop.get_child_at_index(index)
            if program is not None and program.get_name() not in skipped:
                yield program

    def control(request):
        for program in programs():
            for index in range(program.get_child_count()):
                window = program.get_child_at_index(index)
                node = window and find(window, set(request["roles"]), set(request["names"]), 1)
                if not node:
                    continue
                states = node.get_state_set()
                # GTK 4.8 tells a control that can be used as sensitive only, not as enabled.
                reply = {"program": program.get_name(), "enabled": states.contains(Atspi.StateType.SENSITIVE),
                         "checked": states.contains(Atspi.StateType.CHECKED),
                         "active": states.contains(Atspi.StateType.ACTIVE),
                         "focused": states.contains(Atspi.StateType.FOCUSED), "done": False}
                how = request.get("how")
                if how == "press" or (how == "on" and not reply["checked"]):
                    try:
                        reply["done"] = bool(action_count(node) and Atspi.Action.do_action(node, 0))
                    except GLib.Error:  # libadwaita's switch rows count an action they do not do
                        reply["done"] = False
                return reply
        return {}

    bus = Gio.bus_get_sync(Gio.BusType.SESSION)

    def call(request, method, arguments, reply_type):
        return bus.call_sync(request["bus_name"], request["path"], request.get("call_interface", ""), method,
                             arguments, GLib.VariantType(reply_type), Gio.DBusCallFlags.NONE, 10000, None)

    def answer(request):
        op = request["op"]
        if op == "control":
            return control(request)
        if op == "dump":
            out = []
            for program in programs():
                dump(program, 0, out)
            return {"tree": out}
        if op == "property":
            request["call_interface"] = "org.freedesktop.DBus.Properties"
            value = call(request, "Get", GLib.Variant("(ss)", (request["interface"], request["name"])), "(v)")
            return {"value": value.unpack()[0]}
        if op == "nodes":
            request["call_interface"] = "org.freedesktop.DBus.Introspectable"
            xml = call(request, "Introspect", None, "(s)").unpack()[0]
            return {"nodes": [node.name for node in Gio.DBusNodeInfo.new_for_xml(xml).nodes]}
        return {"error": f"no such request {op}"}

    for line in sys.stdin:
        try:
            reply = answer(json.loads(line))
        except GLib.Error as error:
            reply = {"error": error.message}
        except Exception as error:  # a request that failed is told to the driver, which goes on
            reply = {"error": f"{type(error).__name__}: {error}"}
        print(json.dumps(reply), flush=True)
    return 0


# ---- the user's ways on any desktop --------------------------------------------------------------

class Session:
    """What the user of any desktop does: Quillon, the target, the picker, the box, the questions."""

    def __init__(self, ring, desktop):
        self.ring = ring
        self.desktop = desktop
        self.facts = ring.facts
        self.app = ring.path("app")
        self.quillon = None
        self.starts = 0
        self.target_kind = os.environ.get("RING_TARGET", "qt")

    def log(self, name):
        return self.facts[f"QUILLON_LOG_{name}"]

    # Quillon
    def quillon_app(self, snippet=None):
        folder = os.path.join(self.app, "Mustertexte")
        os.makedirs(folder)
        shutil.copy(os.path.join(self.ring.build, "quillon"), os.path.join(self.app, "quillon"))
        shutil.copy(os.path.join(self.ring.build, "ring-settings.kfg"), os.path.join(self.app, "Quillon.kfg"))
        with open(os.path.join(self.app, "Quillon-Hilfe.chm"), "w") as help_file:
            help_file.write("ITSF")
        with open(os.path.join(self.app, "Styledat.txt"), "w") as style:
            style.write(os.environ.get("QUILLON_RING_STYLE", "Emerald Light Slate"))
        if snippet:
            shutil.copy(snippet, folder)
        else:
            subprocess.run([PYTHON, os.path.join(HERE, "character_table.py"), "snippet",
                            os.path.join(folder, "zeichen.txt")], check=True)
        self.ring.chown(self.app)

    def quillon_log(self):
        return self.ring.path("quillon.log" if self.starts == 1 else f"quillon-{self.starts}.log")

    def start_quillon(self):
        self.starts += 1
        name = os.path.basename(self.quillon_log())[:-4]
        self.quillon = self.ring.start(name, [os.path.join(self.app, "quillon")])

    def main_window_in_front(self):
        """Quillon's main window comes to the front at its start, at times only after its socket
        listens: a target started before it would lose the focus to it."""
        caption = self.facts["QUILLON_MAIN_CAPTION"]
        self.ring.wait_for("Quillon's main window in front",
                           lambda: (self.desktop.hand.control(("frame",), (caption,)) or {}).get("active"))

    def main_window_left_front(self):
        """Quillon itself no longer counts its main window in front: a hotkey it hears while it does
        leaves the picker as it is. A loaded Quillon hears of the focus leaving it well after the
        target has it."""
        caption = self.facts["QUILLON_MAIN_CAPTION"]
        self.ring.wait_for("Quillon to see its main window leave the front",
                           lambda: not (self.desktop.hand.control(("frame",), (caption,)) or {}).get("active"))

    def stop_quillon(self):
        self.ring.forget(self.quillon)
        self.quillon.terminate()
        self.ring.wait_for("Quillon to end", lambda: self.quillon.poll() is not None)

    def picker_socket(self):
        digest = hashlib.sha256(self.app.encode()).hexdigest()[:16]
        return self.ring.path("run", f"quillon-{digest}.sock")

    def listening(self):
        try:
            with socket.socket(socket.AF_UNIX) as connection:
                connection.connect(self.picker_socket())
            return True
        except OSError:
            return False

    def log_count(self, phrase, followed_by=None):
        """Lines of Quillon's logs, over every start, holding PHRASE (followed by a non-blank)."""
        count = 0
        for name in os.listdir(self.ring.work):
            if name.startswith("quillon") and name.endswith(".log"):
                with open(self.ring.path(name), encoding="utf-8", errors="replace") as log:
                    for line in log:
                        at = line.find(phrase)
                        if at >= 0 and (not followed_by or line[at + len(phrase):].startswith(" ")
                                        and line[at + len(phrase) + 1:][:1].strip()):
                            count += 1
        return count

    def logged(self, *phrases, log=None):
        try:
            with open(log or self.quillon_log(), encoding="utf-8", errors="replace") as text:
                content = text.read()
        except OSError:
            return False
        return any(phrase in content for phrase in phrases)

    def keys_way(self):
        return "EIS" if self.logged(self.log("KEYS_THROUGH_EIS")) else "key calls"

    # the target
    def start_target(self, title):
        out, focus = self.ring.path(TARGET_OUT), self.ring.path("target-focus")
        build = self.ring.build
        if self.target_kind == "qt":
            args = [self.ring.program(os.path.join(build, "text_target")), title, out, focus]
        elif self.target_kind == "gtk":
            # Drawn without GL, as the headless desktops have none.
            args = ["env", "GSK_RENDERER=cairo", "GTK_A11Y=none",
                    self.ring.program(os.path.join(build, "gtk_text_target")), title, out, focus]
        elif self.target_kind == "foot":
            script = self.ring.program(os.path.join(HERE, "foot_target.py"))
            # White like the other targets: the ring sees the picker drawn over it.
            args = ["foot", "--title", title, "--log-level=warning", "--override=colors.background=ffffff",
                    "--override=colors.foreground=000000", "sh", "-c",
                    f"stty raw -echo; printf '\\033[?1004h'; exec python3 '{script}' '{out}' '{focus}'"]
        else:
            raise RingFailed(f"no target program named {self.target_kind}")
        self.ring.start("target", args)
        # A loaded desktop once did not give a new target the keyboard for a minute; the user then
        # clicks into it, as into any window that comes up without the focus.
        if not self.ring.wait_for("the target to have the focus", lambda: self.focus() == (1, 0), bound=20,
                                  quiet=True):
            note("the desktop did not give the new target the focus; the user clicks into it")
            self.ring.wait_for("the target drawn", lambda: self.desktop.screen_white_at(*self.desktop.target_spot))
            self.click_into_target()
        if self.focus() != (1, 0):
            raise RingFailed(f"the target has the focus, but not as its first (focus: {self.focus()})")

    def focus(self):
        """How often the target got and lost the focus."""
        try:
            with open(self.ring.path("target-focus")) as lines:
                seen = [line.strip() for line in lines]
        except OSError:
            return 0, 0
        return seen.count("in"), seen.count("out")

    def focus_reached(self, got, lost):
        now = self.focus()
        return now[0] >= got and now[1] >= lost

    def target_in_front(self):
        got, lost = self.focus()
        return got == lost + 1

    def click_into_target(self):
        self.ring.retried("a click into the target", lambda: self.desktop.input.click(*self.desktop.target_spot),
                          self.target_in_front)

    def target_text(self):
        try:
            with open(self.ring.path(TARGET_OUT), encoding="utf-8", errors="replace") as text:
                return text.read()
        except OSError:
            return None

    def target_has_line(self, line):
        return line in (self.target_text() or "").splitlines()

    def clear_target(self):
        self.desktop.input.key(KEY_A, held=["ctrl"])
        self.desktop.input.key(KEY_DELETE)
        self.ring.wait_for("the target's text deleted", lambda: self.target_text() == "")

    # the picker and the box
    def choose_in_picker(self, click, aside, box_shot=None):
        """CLICK (on the picker's snippet) until the picker takes it; then the picker steps aside
        (ASIDE holds) or Quillon asks about characters the layout lacks, which the user answers
        "Ohne diese Zeichen tippen" (Alt+O). Returns whether it asked."""
        asked = self.log_count(self.log("ASKING_WITHOUT"))
        answered = self.log_count(self.log("TYPING_WITHOUT"))
        chosen = self.log_count(self.log("CHOSEN"), followed_by=True)
        try:
            self.ring.retried("the click on the picker's snippet", click,
                              lambda: self.log_count(self.log("CHOSEN"), followed_by=True) > chosen)
        except RingFailed:
            self.desktop.input.screenshot(self.ring.path("clicks-lost.png"))
            self.desktop.describe_lost_input(self)
            raise RingFailed(f"the picker took no click (the screen after them: {self.ring.path('clicks-lost.png')})")

        def box_asked():
            return self.log_count(self.log("ASKING_WITHOUT")) > asked
        self.ring.wait_for("the picker to step aside after the snippet was chosen", lambda: aside() or box_asked())
        if not box_asked():
            return False
        if box_shot:
            self.desktop.box_picture(box_shot)
        # Quillon says it asks before the box is shown and has the keyboard.
        self.ring.retried("Alt+O in the box", lambda: self.desktop.input.key(KEY_O, held=["alt"]),
                          lambda: self.log_count(self.log("TYPING_WITHOUT")) > answered)
        self.ring.wait_for("the picker to step aside", aside)
        return True

    def character_report(self, label, layout=None):
        args = [PYTHON, os.path.join(HERE, "character_table.py"), "report", self.ring.path(TARGET_OUT), label]
        report = subprocess.run(args + ([layout] if layout else []), capture_output=True, text=True)
        print(report.stdout, end="", flush=True)
        table = os.environ.get("QUILLON_RING_TABLE")
        if table:
            with open(table, "a", encoding="utf-8") as out:
                out.write(report.stdout)
        if report.returncode != 0:
            raise RingFailed(f"the target did not receive the snippet exactly ({label}) {report.stderr.strip()}")

    # the desktop's questions
    def answer_question(self, question, shot=None):
        """Every control of QUESTION answered in order, each once it shows and can be used; where
        one is not, the accessibility bus's trees and the screen are kept."""
        try:
            self._answer_question(question, shot)
        except RingFailed:
            self.desktop.hand.dump(self.ring.path("accessible-tree.txt"))
            self.desktop.input.screenshot(self.ring.path("question.png"))
            raise

    def _answer_question(self, question, shot):
        hand = self.desktop.hand
        for roles, names, how in question.controls:
            name = names[0]
            self.ring.wait_for(f"{name} in the desktop's question about {question.what}",
                               lambda: (c := hand.control(roles, names)) is not None and c["enabled"])
            if shot:
                self.desktop.input.screenshot(shot)
                shot = None
            if how == "on":
                self.switch_on(roles, names)
            else:
                self.ring.retried(f"the press of {name}", lambda: hand.control(roles, names, "press"),
                                  lambda: not (hand.control(roles, names) or {}).get("enabled"))

    def switch_on(self, roles, names):
        """The switch turned on by its own action; where it has none that works (libadwaita's switch
        rows), the user tabs to it and presses Space, as on a keyboard."""
        hand, name = self.desktop.hand, names[0]

        def checked():
            return (hand.control(roles, names) or {}).get("checked")
        if (hand.control(roles, names, "on") or {}).get("done"):
            self.ring.wait_for(f"{name} switched on", checked)
            return
        user = self.desktop.input
        self.ring.retried(f"Tab to {name}", lambda: user.key(KEY_TAB),
                          lambda: (hand.control(roles, names) or {}).get("focused"), tries=8, bound=1)
        self.ring.retried(f"Space on {name}", lambda: user.key(KEY_SPACE), checked)

    def question_gone(self, question):
        roles, names, _ = question.controls[-1]
        # A loaded GNOME 50 still took no key of the seat's while its question was closing.
        self.ring.wait_for(f"the desktop's question about {question.what} to close",
                           lambda: self.desktop.hand.control(roles, names) is None)


# ---- GNOME ------------------------------------------------------------------------------------

SYSTEM_BUS_CONFIG = os.path.join(HERE, "system-bus.conf.in")


class Gnome:
    """gnome-shell headless with a private system bus, the session bus, PipeWire, the portal, and
    mutter's own remote desktop session as the user's keyboard and mouse."""
    width, height = 1280, 1024
    # The picker's inside (394 x 400) and the frame mutter draws for Qt's windows: 30 pixels of title
    # bar above, 3 at the sides; mutter centres new windows in the room below the shell's top bar.
    picker_width, picker_height, frame_top, frame_side, top_bar = 394, 400, 30, 3, 32
    picker_list_top = 2
    # A spot in the target's text where no window of Quillon comes.
    target_spot = (340, 700)

    def __init__(self, ring, layout):
        self.ring = ring
        self.layout = layout
        self.major = int(ring_output(["gnome-shell", "--version"]).split()[-1].split(".")[0])
        self.row = row_for("gnome", self.major)
        ring.env = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={ring.path('run', 'bus')}", "XDG_CURRENT_DESKTOP": "GNOME",
                    "XDG_SESSION_TYPE": "wayland", "XDG_CONFIG_HOME": ring.path("home", ".config"),
                    "XDG_DATA_HOME": ring.path("home", ".local", "share"),
                    "XDG_CACHE_HOME": ring.path("home", ".cache"), "QT_QPA_PLATFORM": "wayland",
                    "QT_LOGGING_RULES": LOG_RULES, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={ring.path('run', 'system-bus')}"}
        self.input = None
        self.hand = None

    def begin(self, build):
        ring = self.ring
        # gnome-shell asks the system bus for logins and devices: a private one answers without them.
        config = ring.path("system-bus.conf")
        with open(config, "w") as out:
            with open(SYSTEM_BUS_CONFIG) as template:
                out.write(template.read().replace("@SOCKET@", ring.path("run", "system-bus")))
        os.chmod(config, 0o644)
        ring.start("system-bus", ["dbus-daemon", f"--config-file={config}", "--nofork"])
        ring.wait_for("the system bus", lambda: os.path.exists(ring.path("run", "system-bus")))
        ring.start("session-bus", ["dbus-daemon", "--session", "--nofork", f"--address=unix:path={ring.path('run', 'bus')}"])
        ring.wait_for("the session bus", lambda: os.path.exists(ring.path("run", "bus")))
        # The portal offers remote desktop only where it reaches PipeWire (for screen casts).
        ring.start("pipewire", ["pipewire"])
        ring.wait_for("PipeWire", lambda: os.path.exists(ring.path("run", "pipewire-0")))
        for key, value in (("org.gnome.desktop.input-sources sources", f"[('xkb', '{self.layout}')]"),
                           ("org.gnome.shell welcome-dialog-last-shown-version", "999"),
                           ("org.gnome.mutter center-new-windows", "true"),
                           # The user's clicks start from the top left corner, which would open the overview.
                           ("org.gnome.desktop.interface enable-hot-corners", "false")):
            ring.as_user(["gsettings", "set"] + key.split() + [value], check=True)
        shell = ring.start("gnome-shell", ["gnome-shell", "--headless", "--wayland", "--no-x11", "--wayland-display",
                                           RING_DISPLAY, "--virtual-monitor", f"{self.width}x{self.height}"])
        ring.watch = lambda: end_stuck_shell_spawns(shell.pid)
        ring.wait_for("GNOME's display", lambda: os.path.exists(ring.path("run", RING_DISPLAY)))
        self.hand = SessionHand(ring)
        ring.wait_for("mutter's remote desktop service", lambda: self.hand.nodes(
            "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop") is not None)
        # The seat has a keyboard only while a remote desktop session is open; the shell starts in
        # its overview, whose search field would take the keys: Esc closes it (an Esc that comes
        # while the overview is still opening is lost).
        self.input = UserInput(ring, os.path.join(build, "mutter_user_input"))
        # Until the shell's start has ended, with its animation into the overview, it runs no
        # keybinding; an Esc during that animation left a loaded GNOME 50 without any for good.
        ring.wait_for("the shell's start to end", lambda: "GNOME Shell started at" in tail(
            ring.path("gnome-shell.log"), 10**6), bound=160)
        ring.wait_for("the shell's overview at its start", lambda: self.overview() is True)
        ring.retried("Esc closing the overview", lambda: self.input.key(KEY_ESC), lambda: self.overview() is False)
        # The portal is started by its first caller; its backends take seconds.
        ring.wait_for("the portal's remote desktop", lambda: self.portal_version() is not None, bound=40)

    def overview(self):
        return self.hand.property("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive")

    def portal_version(self):
        return self.hand.property("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.RemoteDesktop", "version")

    def remote_session_active(self):
        """A remote desktop session of mutter's other than the user's own: GNOME shows its indicator."""
        sessions = self.hand.nodes("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop/Session")
        # With no session left mutter has no such object to introspect.
        return any(node != self.input.session.rsplit("/", 1)[-1] for node in sessions or [])

    def pixel(self, x, y):
        picture = self.ring.path("screen.png")
        self.input.screenshot(picture)
        return ring_output(["convert", picture, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"])

    def screen_white_at(self, x, y):
        return self.pixel(x, y) == "srgba(255,255,255,1)"

    def box_picture(self, path):
        """The first screen whose middle changed since Quillon said it asks, or the last after 5 s."""
        before = self.ring.path("asked.png")
        self.input.screenshot(before)
        middle = "300x160+490+430"
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            self.input.screenshot(self.ring.path("screen.png"))
            compared = subprocess.run(["compare", "-metric", "AE", f"{before}[{middle}]",
                                       f"{self.ring.path('screen.png')}[{middle}]", "null:"],
                                      capture_output=True, text=True)
            if compared.stderr.strip() != "0":
                break
            time.sleep(POLL_SECONDS)
        shutil.copy(self.ring.path("screen.png"), path)

    def picker_entry(self, entry_height):
        x = (self.width - self.picker_width - 2 * self.frame_side) // 2 + self.frame_side + 80
        y = ((self.height + self.top_bar - self.picker_height - self.frame_top - self.frame_side) // 2 +
             self.frame_top + self.picker_list_top + entry_height // 2)
        return x, y

    def describe_lost_input(self, session):
        """Where the picker took no click: what Quillon's threads did, whether the desktop still
        handles keys (Super opens the overview) and clicks into other windows."""
        note(f"Quillon's threads after the lost input: {process_threads(session.quillon.pid)}")
        self.input.key(KEY_LEFTMETA)
        if not self.ring.wait_for("the overview", lambda: self.overview() is True, bound=5, quiet=True):
            note("the desktop handles no keys either: Super did not open the overview within 5 s")
            return
        note("the desktop still handles keys: Super opened the overview")
        self.input.key(KEY_ESC)
        if not self.ring.wait_for("the overview to close", lambda: self.overview() is False, bound=5, quiet=True):
            return
        got, lost = session.focus()
        self.input.click(*self.target_spot)
        if self.ring.wait_for("the target", lambda: session.focus_reached(got + 1, lost), bound=5, quiet=True):
            note("a click into the target beside the picker brought it to the front")
        else:
            note("a click into the target beside the picker was lost too")

    def open_picker(self, session):
        """The user's hotkey: bound through the portal (Ctrl+K), or the key that runs the picker
        command. (GNOME 50 leaves a picker the command shows after a text behind the target: the
        command has no activation token to hand on.)"""
        if self.row.portal_hotkey:
            # A shortcut just bound, its question just closed, may find the seat's keys not yet
            # in the target's hands: the user clicks into the target and presses once more.
            pressed = session.log_count(session.log("ACTIVATED"))

            def taken():
                return session.log_count(session.log("ACTIVATED")) > pressed
            self.input.key(KEY_K, held=["ctrl"])
            if self.ring.wait_for("Ctrl+K, Quillon's shortcut", taken, bound=10, quiet=True):
                return
            note("Quillon heard of no press of Ctrl+K within 10 s; the user clicks into the target and presses again")
            self.describe_lost_input(session)
            self.input.click(*self.target_spot)
            self.input.key(KEY_K, held=["ctrl"])
            self.ring.wait_for("Ctrl+K pressed again, Quillon's shortcut", taken, bound=10)
        else:
            self.ring.as_user([os.path.join(session.app, "quillon"), "--picker"], check=True)

    def picker_shown(self, session, got, lost, refused, shot=None):
        """The picker, opened while the target had got the focus GOT times and lost it LOST times
        and Quillon had refused the hotkey REFUSED times, takes the focus and is drawn; returns
        where its first snippet is."""
        x, y = self.picker_entry(int(session.facts["QUILLON_PICKER_ENTRY_HEIGHT"]))

        def in_front_or_refused():
            return (session.focus_reached(got, lost + 1) or
                    session.log_count(session.log("OWN_WINDOW_IN_FRONT")) > refused)
        in_front = self.ring.wait_for("the picker in front", in_front_or_refused, bound=20, quiet=True)
        if in_front and not session.focus_reached(got, lost + 1):
            # The hotkey reached Quillon while it still counted its own window in front, as a
            # loaded Quillon can after the target took the focus: the user presses it once more.
            note("Quillon still counted its own window in front at the hotkey; the user presses it once more")
            self.open_picker(session)
            in_front = self.ring.wait_for("the picker in front after the second press",
                                          lambda: session.focus_reached(got, lost + 1), bound=20, quiet=True)
        # A loaded GNOME 48 once left the focus with the target for a minute after the command had
        # shown the picker. Where the picker is on the screen all the same, the user clicks into its
        # list below the entries, which chooses nothing.
        if not in_front:
            self.picker_drawn_or_fail(x, y)
            note("the desktop showed the picker without the focus; the user clicks into it")
            self.input.click(x, y + self.picker_height // 2)
            self.ring.wait_for("the picker in front after the click into it",
                               lambda: session.focus_reached(got, lost + 1))
        self.ring.check_alive()
        self.picker_drawn_or_fail(x, y)
        if shot:
            self.input.screenshot(shot)
        return x, y

    def picker_drawn_or_fail(self, x, y):
        # The focus leaves the target before the picker is drawn: the click waits until the
        # picker's list covers the white of the target behind it.
        if not self.ring.wait_for("the picker drawn", lambda: not self.screen_white_at(x, y), quiet=True):
            missing = self.ring.path("picker-missing.png")
            shutil.copy(self.ring.path("screen.png"), missing)
            raise RingFailed(f"the picker was not drawn (the screen: {missing})")


def ring_output(args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()


def end_stuck_shell_spawns(shell):
    """gnome-shell 43 starts programs with a function run in the child between fork and exec, which
    can hang on a lock another thread held at the fork; the shell then waits for it for ever. A child
    still named gnome-shell after 10 s is such a child: ended, the shell goes on as where that
    program is missing."""
    for child in child_pids(shell):
        try:
            with open(f"/proc/{child}/comm") as comm:
                if comm.read().strip() != "gnome-shell":
                    continue
            started = float(ring_output(["ps", "-o", "etimes=", "-p", str(child)]) or 0)
        except (OSError, subprocess.CalledProcessError, ValueError):
            continue
        if started >= 10:
            note(f"gnome-shell's child {child} hung before starting its program; ended, so that the shell goes on")
            signal_process(child, signal.SIGKILL)


def process_threads(pid):
    described = []
    for task in sorted(os.listdir(f"/proc/{pid}/task")) if os.path.isdir(f"/proc/{pid}/task") else []:
        try:
            base = f"/proc/{pid}/task/{task}"
            stat = open(f"{base}/stat").read().rsplit(") ", 1)[1].split()
            comm = open(f"{base}/comm").read().strip()
            wchan = open(f"{base}/wchan").read().strip()
        except OSError:
            continue
        described.append(f"{comm} {stat[0]} {wchan} ({int(stat[11]) + int(stat[12])} ticks)")
    return "; ".join(described)


# ---- the roads ----------------------------------------------------------------------------------

class GnomeRoad:
    def __init__(self, ring, layout, shots):
        self.ring = ring
        self.layout = layout
        self.gnome = Gnome(ring, layout)
        self.session = Session(ring, self.gnome)
        self.prefix = os.path.join(shots, f"gnome{self.gnome.major}-{layout}") if shots else None
        self.aside = (2, 1)

    def shot(self, suffix):
        return f"{self.prefix}-{suffix}" if self.prefix else None

    def pick_snippet(self, shots=None):
        """The user's hotkey, a click on the picker's first snippet, the box where Quillon asks."""
        session, gnome = self.session, self.gnome
        got, lost = session.focus()
        refused = session.log_count(session.log("OWN_WINDOW_IN_FRONT"))
        session.main_window_left_front()
        gnome.open_picker(session)
        x, y = gnome.picker_shown(session, got, lost, refused, shots and f"{shots}-picker.png")
        self.aside = (got + 1, lost + 1)
        return session.choose_in_picker(lambda: gnome.input.click(x, y),
                                        lambda: session.focus_reached(*self.aside),
                                        shots and f"{shots}-box.png")

    def report(self, asked, suffix=""):
        session = self.session
        expected = "EIS" if self.eis_here() else "key calls"
        if session.keys_way() != expected:
            raise RingFailed(f"the keys went by {session.keys_way()}, not by {expected}")
        label = f"GNOME {self.gnome.major} {self.layout} {session.target_kind}{suffix} ({session.keys_way()})"
        session.character_report(label, self.layout if asked else None)

    def eis_here(self):
        try:
            with open(os.path.join(self.ring.build, "CMakeCache.txt")) as cache:
                has_libei = "LIBEI_FOUND:INTERNAL=1\n" in cache.read()
        except OSError:
            has_libei = False
        return has_libei and self.gnome.row.eis

    def session_ends_after_text(self, what):
        if os.environ.get("QUILLON_RING_SESSION_KEPT") == "1":
            if self.gnome.remote_session_active():
                note("QUILLON_RING_SESSION_KEPT: the remote desktop session stays open after the text")
            return
        self.ring.wait_for(f"the remote desktop session to end after the text ({what})",
                           lambda: not self.gnome.remote_session_active())

    def type_unasked(self, what, suffix):
        """The snippet picked again types without a question: the target, back in front once the
        picker steps aside, keeps the focus until the whole text is in."""
        session = self.session
        session.clear_target()
        asked = self.pick_snippet(self.shot(suffix))
        self.ring.wait_for(f"the end of the snippet in the target ({what})",
                           lambda: session.target_has_line("ENDE") or session.focus_reached(0, self.aside[1] + 1),
                           bound=90)
        if not session.target_has_line("ENDE"):
            if self.prefix:
                self.gnome.input.screenshot(self.shot(f"{suffix}-asked.png"))
            raise RingFailed(f"the desktop took the focus from the target before the text was in: it asked again ({what})")
        self.ring.check_alive()
        self.report(asked, f", {what}")
        self.session_ends_after_text(what)

    def shortcut_question_answered(self):
        """GNOME 48 and later ask about Quillon's shortcut at its first start: the user adds it."""
        question = self.gnome.row.shortcut_question
        session, hand = self.session, self.gnome.hand
        roles, names, _ = question.controls[0]

        def bound():
            return session.logged(session.log("LISTED_AS_BOUND"), session.log("BOUND"))
        self.ring.wait_for("the desktop's question about the shortcut, or its binding",
                           lambda: bound() or hand.control(roles, names) is not None, bound=90)
        if bound():
            return
        session.answer_question(question)
        self.ring.wait_for("the desktop to bind Quillon's shortcut", bound)
        session.question_gone(question)

    def run(self):
        ring, gnome, session = self.ring, self.gnome, self.session
        gnome.begin(ring.build)
        session.quillon_app()
        session.start_quillon()
        if gnome.row.shortcut_question:
            self.shortcut_question_answered()
        ring.wait_for("Quillon's start to hand requests over", session.listening)
        session.main_window_in_front()
        session.start_target(TARGET_TITLE)

        asked = self.pick_snippet(self.prefix)
        # The picker steps aside; the desktop asks whether Quillon may control the keyboard.
        ring.wait_for("the desktop's question", lambda: session.focus_reached(self.aside[0], self.aside[1] + 1))
        session.answer_question(gnome.row.consent, self.shot("consent.png"))
        ring.wait_for("the end of the snippet in the target", lambda: session.target_has_line("ENDE"), bound=90)
        ring.check_alive()
        self.report(asked)
        if (gnome.portal_version() or 0) < 2:
            return
        self.session_ends_after_text("first text")
        self.type_unasked("next text", "next")
        # Quillon's window comes to the front at its start; the user clicks into the target's text
        # beside it (mutter centres both) and then picks the snippet.
        got, lost = session.focus()
        session.stop_quillon()
        session.start_quillon()
        ring.wait_for("the new start to hand requests over", session.listening)
        if gnome.row.portal_hotkey:
            ring.wait_for("the shortcut bound again, unasked", lambda: session.logged(
                session.log("LISTED_AS_BOUND"), session.log("BOUND")))
        ring.wait_for("Quillon's window in front", lambda: session.focus_reached(got, lost + 1))
        session.click_into_target()
        self.type_unasked("next start", "restart")


ROADS = {"gnome": GnomeRoad}


def main(argv):
    if len(argv) >= 2 and argv[1] == "--session-hand":
        return hand_main()
    if len(argv) < 4 or argv[1] not in ROADS:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.realpath(argv[2])
    shots = argv[4] if len(argv) > 4 else os.environ.get("QUILLON_RING_SHOTS", "")
    ring = None
    failed = True
    try:
        ring = Ring(build)
        ROADS[argv[1]](ring, argv[3], shots).run()
        failed = False
    except RingFailed as failure:
        print(f"FAIL: {failure}", file=sys.stderr, flush=True)
        time.sleep(float(os.environ.get("RING_HOLD", "0")))
    except Exception:
        traceback.print_exc()
    finally:
        if ring:
            ring.finish(failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
