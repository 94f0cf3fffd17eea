#!/usr/bin/env python3
"""Runs every benchmark of bench/ against a build folder and prints one table: what was
measured, the result, the goal and whether it is met. Used by scripts/bench.

    bench/report.py BUILD_FOLDER
"""
import json
import os
import re
import shutil
import subprocess
import sys

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
BENCH = os.path.dirname(os.path.abspath(__file__))
rows = []  # (what, result, goal, met: True/False/None)
notes = []
wlroots_seconds = {}  # the wlroots rows of this run, for the portal row to be set beside


def row(what, result, goal, met):
    rows.append((what, result, goal, met))


def run(command, env=None):
    merged = dict(os.environ, **(env or {}))
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=merged)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed ({done.returncode}):\n{done.stderr[-2000:]}")
    return done.stdout


def google_benchmark(program, *arguments, env=None):
    """The benchmarks a Google Benchmark program reports, from its JSON output."""
    output = run([os.path.join(BUILD, program), "--benchmark_format=json", *arguments], env)
    return json.loads(output)["benchmarks"]


def missing(what, goal, piece):
    row(what, "not measured", goal, None)
    notes.append(f"{what}: not built here; build it with {piece}.")


def reading_snippets():
    goal = 500.0
    for b in google_benchmark("bench_muster_lesen"):
        rate = b["bytes_per_second"] / 1e6
        row(f"Reading a 10 MB snippet ({b.get('label', b['name'])})", f"{rate:.0f} MB/s", f">= {goal:.0f} MB/s",
            rate >= goal)


def listing_files():
    if not os.path.exists(os.path.join(BUILD, "bench_picker_list")):
        return missing("Listing 10,000 snippet files", "<= 50 ms", "bench_picker_list")
    for b in google_benchmark("bench_picker_list", env={"QT_QPA_PLATFORM": "offscreen"}):
        if b.get("aggregate_name", "median") == "median":
            scale = 1 if b["time_unit"] == "ms" else 1e-6
            ms, cpu_ms = b["real_time"] * scale, b["cpu_time"] * scale
            row("Listing 10,000 snippet files (median of 5)", f"{ms:.1f} ms (CPU {cpu_ms:.1f} ms)", "<= 50 ms", ms <= 50)
            if ms > 50 >= cpu_ms:
                notes.append(f"Listing: the wall time is over the goal but the work itself (CPU time {cpu_ms:.1f} ms) "
                             "is within it; the rest is waiting for a busy processor. On an idle machine the two "
                             "are close.")


def picker_typing():
    what = "Resident memory while typing a 10 MB snippet (UTF-8), over the idle picker"
    goal = "peak <= 2.5 x the text in UTF-16"
    if not os.path.exists(os.path.join(BUILD, "bench_picker_typing")):
        return missing(what, goal, "bench_picker_typing")
    (b,) = google_benchmark("bench_picker_typing", env={"QT_QPA_PLATFORM": "offscreen"})
    text, peak, first = b["text_utf16_mb"], b["resident_peak_mb"], b["resident_at_first_key_mb"]
    # The memo's text and the copy being typed, each the text once.
    row(what, f"peak {peak:.1f} MB = {peak / text:.2f} x the text ({text:.1f} MB in UTF-16; {first:.1f} MB at the "
        "first key)", goal, peak <= 2.5 * text)
    row("  its first key after the click", f"{b['first_key_ms']:.0f} ms", "<= 100 ms", b["first_key_ms"] <= 100)


def startup():
    output = run([os.path.join(BENCH, "startup.sh"), BUILD])
    found = dict((m[0], (float(m[1]), int(m[2]))) for m in
                 re.findall(r"startup (\w+) mapped_ms=([0-9.]+) rss_kb=([0-9]+)", output))
    (quillon_ms, quillon_kb), (bare_ms, bare_kb) = found["quillon"], found["bare"]
    # Six windows, ten styles and the keyboard map may cost a fifth of a second over a bare window.
    limit_ms = bare_ms + 200
    row("Start -> main window mapped (median of 11)", f"{quillon_ms:.0f} ms (bare Qt window {bare_ms:.0f} ms)",
        f"<= bare + 200 ms = {limit_ms:.0f} ms", quillon_ms <= limit_ms)
    limit_kb = bare_kb + 16 * 1024
    row("Resident memory after start", f"{quillon_kb / 1024:.1f} MB (bare Qt window {bare_kb / 1024:.1f} MB)",
        f"<= bare + 16 MB = {limit_kb / 1024:.1f} MB", quillon_kb <= limit_kb)


def hotkey_latency():
    script = os.path.join(BENCH, "hotkey_latency.sh")
    if not os.path.exists(script):
        return missing("Hotkey -> picker mapped", "median <= 50 ms", "bench/hotkey_latency.sh")
    output = run([script, BUILD])
    # Google Benchmark's console table: the aggregates of the 20 presses, in milliseconds.
    median = re.search(r"_median\s+([0-9.]+) ms", output)
    worst = re.search(r"_max\s+([0-9.]+) ms", output)
    if not median:
        raise RuntimeError("hotkey_latency.sh printed no median:\n" + output)
    ms = float(median.group(1))
    extra = f", worst {float(worst.group(1)):.0f} ms" if worst else ""
    row("Hotkey -> picker mapped (20 presses)", f"median {ms:.1f} ms{extra}", "median <= 50 ms", ms <= 50)


def first_key_x11():
    script = os.path.join(BENCH, "first_key_xterm.sh")
    what = "Click on a snippet -> first character in xterm (X11, 9 clicks)"
    if not os.path.exists(os.path.join(BUILD, "bench_first_key")):
        return missing(what, "median <= 30 ms", "bench_first_key")
    output = run([script, BUILD])
    found = {name: re.search(r"_" + name + r"\s+([0-9.]+) ms", output) for name in ("median", "min", "max")}
    if not all(found.values()):
        raise RuntimeError("first_key_xterm.sh printed no median, least and most:\n" + output[-2000:])
    median, least, most = (float(found[name].group(1)) for name in ("median", "min", "max"))
    row(what, f"median {median:.1f} ms ({least:.1f} to {most:.1f} ms)", "median <= 30 ms", median <= 30)


# bench/first_key_*.sh on a display of their own: "first key  median M ms  (LEAST to MOST ms)  of N".
# The desktop benches also name the desktop's version ("KWin 6.3.6") and say whether each text
# restored the portal's session by its token or the first text's session was kept; KEPT_MS, where
# given, is the goal for a kept session, which costs no start of a session per text.
def first_key_on(what, script, goal_ms, desktop, program, *arguments, kept_ms=None):
    goal = f"median <= {goal_ms} ms" + (f", <= {kept_ms} ms where the session is kept" if kept_ms else "")
    if not shutil.which(desktop):
        row(what, "not measured", goal, None)
        return notes.append(f"{what}: {desktop} is not installed here.")
    if not os.path.exists(os.path.join(BUILD, program)):
        return missing(what, goal, program)
    output = run([os.path.join(BENCH, script), BUILD, *arguments])
    m = re.search(r"^first key\s+median ([0-9.]+) ms\s+\(([0-9.]+) to ([0-9.]+) ms\)\s+of (\d+)", output, re.MULTILINE)
    if not m:
        raise RuntimeError(f"{script} printed no first-key line:\n" + output[-2000:])
    median, least, most, clicks = float(m.group(1)), float(m.group(2)), float(m.group(3)), int(m.group(4))
    version = re.search(r"^(KWin|GNOME Shell) ([0-9.]+)$", output, re.MULTILINE)
    session = re.search(r"^sessions? (kept|restored)$", output, re.MULTILINE)
    if kept_ms and session and session.group(1) == "kept":
        goal_ms = kept_ms
    row(f"{what} ({clicks} clicks{f', {version.group(1)} {version.group(2)}' if version else ''})",
        f"median {median:.1f} ms ({least:.1f} to {most:.1f} ms){f', session {session.group(1)}' if session else ''}",
        f"median <= {goal_ms} ms", median <= goal_ms)


def first_key_sway():
    first_key_on("Click on a snippet -> first character in foot (sway)", "first_key_foot_wayland.sh", 30, "sway",
                 "quillon")


# GNOME 43's portal keeps the session of the first text; later ones restore a session by its token.
def first_key_gnome():
    first_key_on("Click on a snippet -> first character in the Qt target (GNOME, its portal)", "first_key_gnome.sh",
                 100, "gnome-shell", "mutter_user_input", kept_ms=30)


# Plasma 5.27's portal keeps the session of the first text; from Plasma 6 on each text restores one.
def first_key_kde():
    first_key_on("Click on a snippet -> first character in the Qt target (KDE Plasma, its portal)", "first_key_kde.sh",
                 100, "kwin_wayland", "kwin_user_input", "9", kept_ms=30)


def typing():
    program = os.path.join(BUILD, "typing_xterm")
    goal = "exact, median <= 1.1 x bare loop"
    if not os.path.exists(program):
        return missing("Typing 10,000 characters into xterm", goal, "typing_xterm")
    # It exits with 1 when its goal is not met; the table says so.
    output = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    rounds = re.findall(r"round\s+\d+\s+Quillon\s+([0-9.]+) s (exact|NOT EXACT)\s+bare\s+([0-9.]+) s (exact|NOT EXACT)\s+"
                        r"([0-9.]+) x\s+\(load ([0-9.]+)\)", output)
    quillon = re.search(r"Quillon TypeText\s+([0-9.]+) s\s+median of (\d+)\s+(exact|NOT EXACT)\s+lost (\d+)\s+"
                        r"reordered (\d+)", output)
    bare = re.search(r"bare XTest loop\s+([0-9.]+) s\s+median of", output)
    against = re.search(r"Quillon against bare\s+([0-9.]+) x", output)
    cpu = re.search(r"the same in processor time\s+([0-9.]+) x", output)
    xdotool = re.search(r"xdotool type --delay 0\s+([0-9.]+) s.*?lost (\d+)\s+reordered (\d+)", output)
    if not (rounds and quillon and bare and against and cpu and xdotool):
        raise RuntimeError("typing_xterm printed no rounds or no medians:\n" + output[-2000:])
    exact = quillon.group(3) == "exact" and all(q == "exact" and b == "exact" for _, q, _, b, _, _ in rounds)
    median_ratio = float(against.group(1))
    row("Typing 10,000 characters into xterm (de)",
        f"median {median_ratio:.2f} x bare XTest loop over {len(rounds)} rounds (Quillon {float(quillon.group(1)):.2f} s, "
        f"bare {float(bare.group(1)):.2f} s; processor time {float(cpu.group(1)):.2f} x), lost {quillon.group(4)}, "
        f"reordered {quillon.group(5)}",
        goal, exact and median_ratio <= 1.1)
    notes.append("Typing into xterm, the rounds (Quillon, bare loop, ratio, load): " + "; ".join(
        f"{q} s / {b} s = {r} x (load {load})" for q, _, b, _, r, load in rounds) + ".")
    row("  the same by xdotool type --delay 0",
        f"{float(xdotool.group(1)):.2f} s, lost {xdotool.group(2)}, reordered {xdotool.group(3)}", "(for comparison)", None)
    for layout, name in (("ru,de", "ru,de with ru active"), ("us", "us")):
        m = re.search(r"Quillon TypeText on " + re.escape(layout) +
                      r"\s+([0-9.]+) s\s+([0-9.]+) x de\s+(exact|NOT EXACT)\s+lost (\d+)\s+reordered (\d+)", output)
        if not m:
            raise RuntimeError(f"typing_xterm printed no line for {layout}:\n" + output[-2000:])
        seconds, ratio, exact = float(m.group(1)), float(m.group(2)), m.group(3) == "exact"
        row(f"  the same on {name}", f"{seconds:.2f} s = {ratio:.2f} x de, lost {m.group(4)}, reordered {m.group(5)}",
            "exact, <= 1.5 x de", exact and ratio <= 1.5)
    m = re.search(r"Windows-1252 on us\s+([0-9.]+) s\s+(\d+) characters on no key, (\d+) spare key codes, (\d+) "
                  r"batches\s+(exact|NOT EXACT)\s+lost (\d+)", output)
    if not m:
        raise RuntimeError("typing_xterm printed no line for Windows-1252:\n" + output[-2000:])
    row(f"Every printable Windows-1252 character on us ({m.group(2)} on no key: {m.group(4)} batches of "
        f"{m.group(3)} spare key codes, the safe wait between)", f"{float(m.group(1)):.2f} s, lost {m.group(6)}",
        "exact", m.group(5) == "exact")


def typing_wayland():
    script = os.path.join(BENCH, "typing_foot_wayland.sh")
    what = "Typing 10,000 German characters into foot (sway headless, de)"
    goal = "exact, <= 3 x X11 (xterm; Qt on X11), same text, same run"
    if not os.path.exists(os.path.join(BUILD, "wayland_type_text")):
        return missing(what, goal, "wayland_type_text")
    output = run([script, BUILD])
    found = {}
    for name in ("quillon", "qt", "wtype"):
        m = re.search(r"^" + name + r"\s+([0-9.]+) s\s+(\d+) sent\s+(\d+) arrived\s+(\d+) lost\s+(\d+) out of place\s+"
                      r"(exact|NOT exact)", output, re.MULTILINE)
        if not m:
            raise RuntimeError(f"typing_foot_wayland.sh printed no line for {name}:\n" + output[-2000:])
        found[name] = (float(m.group(1)), int(m.group(4)), int(m.group(5)), m.group(6) == "exact")
        wlroots_seconds[name] = float(m.group(1))
    anchors = {}
    for name in ("x11", "x11-qt"):
        m = re.search(r"^" + name + r"\s+([0-9.]+) s\s+mean of the two\s+(exact|NOT exact)", output, re.MULTILINE)
        if not m:
            raise RuntimeError(f"typing_foot_wayland.sh printed no {name} line:\n" + output[-2000:])
        anchors[name] = (float(m.group(1)), m.group(2) == "exact")
    # Each Wayland target against its own kind on X11: foot against xterm, the Qt text field
    # against itself on X11.
    for name, anchor, label in (("quillon", "x11", what), ("qt", "x11-qt", "  the same into a Qt text field on Wayland")):
        seconds, lost, reordered, exact = found[name]
        x11, x11_exact = anchors[anchor]
        row(label, f"{seconds:.2f} s = {seconds / x11:.2f} x X11 ({x11:.2f} s), lost {lost}, reordered {reordered}",
            goal, exact and x11_exact and seconds <= 3 * x11)
    wtype, wtype_lost, wtype_reordered, _ = found["wtype"]
    row("  the same by wtype into foot (the same run)", f"{wtype:.2f} s, lost {wtype_lost}, reordered {wtype_reordered}",
        "(for comparison)", None)
    x11 = anchors["x11"][0]
    row("  the Qt text field on Wayland against xterm on X11", f"{found['qt'][0] / x11:.2f} x", "(for comparison)",
        None)


# The time a character may take through the portal, by the way the keys go: one D-Bus round trip
# through three processes per key by the key calls, a round trip every 16 characters through the
# EIS (bench/typing_gnome_eis.sh sets the two side by side).
PORTAL_MS_PER_CHARACTER = {"calls": 1.5, "EIS": 0.4}


def typing_gnome():
    what = "Typing 10,000 German characters through the GNOME portal (headless, de)"
    goal = "exact, per character <= 1.5 ms by key calls, <= 0.4 ms through the EIS"
    if not os.path.exists(os.path.join(BUILD, "text_target")):
        return missing(what, goal, "text_target")
    output = run([os.path.join(BENCH, "typing_gnome_portal.sh"), BUILD])
    # The row begins with the way the keys went: the desktop's EIS, or the portal's key calls.
    m = re.search(r"^(EIS|calls)\s+([0-9.]+) s\s+(\d+) sent\s+(\d+) arrived\s+(\d+) lost\s+(\d+) out of place\s+"
                  r"(exact|NOT exact)\s+([0-9.]+) ms per character", output, re.MULTILINE)
    if not m:
        raise RuntimeError("typing_gnome_portal.sh printed no row of the EIS or the key calls:\n" + output[-2000:])
    way = {"EIS": "the EIS", "calls": "key calls"}[m.group(1)]
    seconds, sent, exact, per_character = float(m.group(2)), int(m.group(3)), m.group(7) == "exact", float(m.group(8))
    # The same text on sway in the same run, for comparison: the faster of its two targets.
    wlroots = min((wlroots_seconds[name] for name in ("quillon", "qt") if name in wlroots_seconds), default=None)
    beside = f" (wlroots {wlroots / sent * 1000:.3f} ms)" if wlroots is not None else ""
    row(what, f"{seconds:.2f} s = {per_character:.3f} ms per character, {way}{beside}, lost {m.group(5)}, "
        f"reordered {m.group(6)}", goal, exact and per_character <= PORTAL_MS_PER_CHARACTER[m.group(1)])


def typing_wine():
    what = "Typing 2,000 German characters into Notepad under Wine (us)"
    build_win64 = os.path.join(os.path.dirname(BUILD), "build-win64")
    if not os.path.exists(os.path.join(build_win64, "notepad_watch.exe")):
        return missing(what, "exact, <= the X server's time", "build-win64 (scripts/windows)")
    output = run([os.path.join(BENCH, "typing_notepad_wine.sh"), build_win64])
    found = {}
    for name, key in (("anchor: xdotool type --delay 0 into Notepad", "anchor"), ("Quillon.exe into Notepad", "quillon")):
        m = re.search(re.escape(name) + r"\s+([0-9.]+) s\s+(\d+) of (\d+) characters\s+(exact|NOT_exact)", output)
        if not m:
            raise RuntimeError(f"typing_notepad_wine.sh printed no line for {name}:\n" + output[-2000:])
        found[key] = (float(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(4) == "exact")
    (quillon, arrived, expected, exact), (anchor, anchor_arrived, _, anchor_exact) = found["quillon"], found["anchor"]
    row(what, f"{quillon:.2f} s, {arrived} of {expected} characters", "exact, <= the X server's time",
        exact and quillon <= anchor)
    row("  the same from the X server (xdotool type, the same run)",
        f"{anchor:.2f} s, {anchor_arrived} of {expected} characters{'' if anchor_exact else ', not exact'}",
        "(for comparison)", None)


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


load_before = load()
for measure in (typing, typing_wayland, typing_gnome, typing_wine, hotkey_latency, first_key_x11, first_key_sway, first_key_gnome,
                first_key_kde, startup, reading_snippets, picker_typing, listing_files):
    try:
        measure()
    except Exception as error:  # one broken benchmark must not hide the others' rows
        row(measure.__name__, "FAILED", "-", False)
        notes.append(f"{measure.__name__}: {error}")

widths = [max(len(str(r[i])) for r in rows + [("What", "Result", "Goal")]) for i in range(3)]
line = lambda a, b, c, d: f"{a:<{widths[0]}}  {b:<{widths[1]}}  {c:<{widths[2]}}  {d}"
print(line("What", "Result", "Goal", "Met"))
print(line("-" * widths[0], "-" * widths[1], "-" * widths[2], "---"))
for what, result, goal, met in rows:
    print(line(what, result, goal, {True: "met", False: "NOT MET", None: "-"}[met]))
busy = max(load_before, load()) > os.cpu_count()
if busy and any(met is False for *_, met in rows):
    notes.append(f"The machine was busy during the run (load average {max(load_before, load()):.1f} on "
                 f"{os.cpu_count()} processors): the timings, and the ratios against the yardsticks measured "
                 "beside them, vary from run to run. Run scripts/bench on an idle machine before taking a "
                 "\"NOT MET\" as a fault of the program.")
print(f"(load average {load_before:.1f} before, {load():.1f} after, {os.cpu_count()} processors)")
for note in notes:
    print("Note: " + note)
sys.exit(0 if all(met is not False for *_, met in rows) else 1)
