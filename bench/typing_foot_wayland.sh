#!/usr/bin/env bash
# 10,000 German characters typed into a real foot under a headless sway (layout de), by Quillon's
# virtual keyboard and by wtype, and by Quillon into a Qt text field running natively on Wayland;
# in the same run Quillon types the same text on X11 into xterm and into the same Qt program
# (before and after, the means are the anchors). Each row: the time until the last byte arrived,
# and how many characters were lost or arrived out of place. Goal: exact, and Quillon on Wayland
# at most 3 x the X11 time (foot against xterm, the Qt program against itself).
# Usage: bench/typing_foot_wayland.sh [build folder]
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
source "$(dirname "$0")/../tests/wayland/lib.sh"
readonly KEY_1=2

ring_begin de
start_user_keyboard "$BUILD" de

# German prose without digits: a "1" from the user's keyboard marks the start and the end of
# each run.
"$(dirname "$0")/german_prose.py" 10000 | tr '\n' '\r' >"$WORK/text"
chmod 0644 "$WORK/text"

cat >"$WORK/wtype.sh" <<'SH'
#!/bin/sh
exec wtype "$(cat "$1")"
SH
chmod 0755 "$WORK/wtype.sh"

ends_with_sentinel() {
  [ "$(stat -c %s "$1")" -gt 1 ] && [ "$(tail -c 1 "$1")" = 1 ]
}

# run NAME TYPER START...: START (a command of lib.sh) opens the target NAME, TYPER types into it.
run() {
  local name=$1 typer=$2
  shift 2
  "$@"
  # The target reads keys before the clock starts; this first byte is not counted.
  user_press "$KEY_1"
  wait_for_file_size "$WORK/$name.out" 1
  local start end
  start=$(date +%s.%N)
  as_user "$typer" "$WORK/text" || note "$name: the typer failed"
  user_press "$KEY_1"
  WAIT_BOUND_SECONDS=120 wait_for "the end of $name's text" ends_with_sentinel "$WORK/$name.out"
  end=$(date +%s.%N)
  python3 - "$name" "$start" "$end" "$WORK/text" "$WORK/$name.out" <<'PY'
import collections, difflib, sys
name, start, end, sent_path, got_path = sys.argv[1:]
sent = open(sent_path, encoding="utf-8").read().replace("\r", "\n")
got = open(got_path, encoding="utf-8", errors="replace").read()[1:-1]  # without the marks
lost = sum((collections.Counter(sent) - collections.Counter(got)).values())
in_place = sum(b.size for b in difflib.SequenceMatcher(None, sent, got, autojunk=False).get_matching_blocks())
reordered = len(sent) - lost - in_place
print(f"{name:8} {float(end) - float(start):8.2f} s  {len(sent)} sent  {len(got)} arrived  "
      f"{lost} lost  {reordered} out of place  {'exact' if got == sent else 'NOT exact'}")
PY
}

# Quillon on X11, the same text into xterm and into the same Qt text field (a private X server
# of its own): the lines "x11 ..." and "x11-qt ...".
x11_rows() {
  "$BUILD/typing_xterm" --text "$WORK/text" --qt "$BUILD/wayland_qt_text_target" | grep '^x11'
}

x11_first=$(x11_rows)
quillon=$(ring_program "$BUILD/wayland_type_text")
echo "typer    to last byte  (10,000 characters, sway 1.7 headless, layout de)"
run quillon "$quillon" start_foot quillon
run qt "$quillon" start_target qt "$BUILD/wayland_qt_text_target"
run wtype "$WORK/wtype.sh" start_foot wtype
x11_last=$(x11_rows)
printf '%s\n' "$x11_first" | sed 's/^x11\(-qt\)\{0,1\} /&(first) /'
printf '%s\n' "$x11_last" | sed 's/^x11\(-qt\)\{0,1\} /&(last) /'
python3 - "$x11_first" "$x11_last" <<'PY'
import sys
runs = [dict((line.split()[0], line) for line in run.splitlines()) for run in sys.argv[1:]]
for name in ("x11", "x11-qt"):
    lines = [run.get(name, "") for run in runs]
    times = [float(line.split()[1]) for line in lines if line]
    exact = len(times) == len(lines) and all("NOT" not in line for line in lines)
    print(f"{name:8} {sum(times) / max(len(times), 1):8.3f} s  mean of the two  {'exact' if exact else 'NOT exact'}")
PY
