#!/usr/bin/env bash
# A long letter (6,000 characters: umlauts, ß, €, @, the symbols of both layouts, line breaks)
# typed by Quillon's virtual keyboard into a real foot and into a Qt text field running natively
# on Wayland under a headless sway: every byte exactly, in order, on both.
#   test_long_text.sh BUILD_DIR LAYOUT
source "$(dirname "$0")/lib.sh"

build=$(readlink -f "${1:?build folder}")
layout=${2:?layout}

ring_begin "$layout"
start_user_keyboard "$build" "$layout"  # a seat with a keyboard: the targets get the focus

python3 "$(dirname "$0")/letter_text.py" 6000 5000 "$WORK/text" <<'WORDS'
Sehr geehrte Frau Müller, für Ihre Anfrage vom 12. März danken wir herzlich. Größe:
3 Kartons à 25 Stück, Preis 149,90 € (zzgl. 19 % MwSt.) – „Schöne Grüße“ & Öl, Äpfel,
Übermaß; E-Mail: info@beispiel.de, §4 Abs. 2; {x} [y] <z> ~ | \ ^ ° ´ ` ' " # * + = ? ! $ /
WORDS
chmod 0644 "$WORK/text"
tr '\r' '\n' <"$WORK/text" >"$WORK/expected"
expected_size=$(stat -c %s "$WORK/expected")
typer=$(ring_program "$build/wayland_type_text")

expect_text() {
  local name=$1
  wait_for_file_size "$WORK/$name.out" "$expected_size"
  if ! cmp -s "$WORK/expected" "$WORK/$name.out"; then
    diff <(fold -w 60 "$WORK/expected") <(fold -w 60 "$WORK/$name.out") >&2 || true
    fail "$name received other bytes than typed (layout $layout)"
  fi
  note "layout $layout: $expected_size bytes arrived exactly in $name"
}

start_foot foot
as_user "$typer" "$WORK/text" || fail "typing into foot failed"
expect_text foot

start_target qt "$build/wayland_qt_text_target"
as_user "$typer" "$WORK/text" || fail "typing into the Qt program failed"
expect_text qt
