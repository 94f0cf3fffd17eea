#!/usr/bin/env bash
# The main road: the hotkey in an xterm opens the picker named after it, and every selection
# (click, click on the selected entry, arrow key) types its snippet into that xterm, in whatever
# encoding and under whatever name Windows or Linux saved it; what is not typed (a control
# character, a file beyond what a person types) a box asks about first.
source "$(dirname "$0")/lib.sh"
e2e_begin "$1"

APP=$WORK/app
make_app_folder "$APP"
# The locale's code set is UTF-8, so are the snippet files.
printf 'Sehr geehrte Damen und Herren,\r\n\r\nvielen Dank.\r\n' >"$APP/Mustertexte/Anrede.txt"
printf 'Mit freundlichen Gruessen' >"$APP/Mustertexte/gruss.TXT"
printf 'Grüße aus Köln: ä ö ü Ä Ö Ü ß € „Zitat“\r\n' >"$APP/Mustertexte/Umlaute.txt"
# One letter as Windows Notepad saves it (UTF-8, with and without the byte-order mark) and as an
# old German Windows did (Windows-1252).
letter='Sehr geehrte Frau Müller,\r\nGrüße – „bis bald“ – 5 €\r\n'
printf '\xEF\xBB\xBF%b' "$letter" >"$APP/Mustertexte/Vorlage-Marke.txt"
printf '%b' "$letter" >"$APP/Mustertexte/Vorlage-Notepad.txt"
printf '%b' "$letter" | iconv -f UTF-8 -t CP1252 >"$APP/Mustertexte/Vorlage-Windows.txt"
# The same as Windows Notepad's "Unicode" (UTF-16 LE with its byte-order mark).
printf '\xFF\xFE' >"$APP/Mustertexte/Vorlage-Unicode.txt"
printf '%b' "$letter" | iconv -f UTF-8 -t UTF-16LE >>"$APP/Mustertexte/Vorlage-Unicode.txt"
# From a Windows zip: a name in Windows-1252 bytes ("Wünsche.txt"), a text with old Mac line
# ends (lone CRs).
printf 'Alles Gute,\rviele Grüße\r' | iconv -f UTF-8 -t CP1252 >"$APP/Mustertexte/W$(printf '\xFC')nsche.txt"
# A stray Backspace byte (0x08), as text copied from a terminal holds: pressed, it would erase the
# "c" before it in the xterm's line.
printf 'abc\x08d\r\n' >"$APP/Mustertexte/Zurueck.txt"
# A file of 4,000,001 bytes, beyond what a person types.
head -c 4000001 /dev/zero | tr '\0' x >"$APP/Mustertexte/Zusammenfassung.txt"
start_quillon "$APP"
# Both targets start now: the first X client started after keys were put on spare key codes
# takes seconds to start.
long_title=$(printf 'T%.0s' {1..250})ENDE$(printf 'x%.0s' {1..46})
start_xterm lang "$long_title" +700+20
start_xterm ziel 'Ziel' +20+20

note "hotkey in xterm: the picker names it; a click types the snippet, each line ended by Return"
activate "${WINDOW_OF[ziel]}"
press_hotkey_expect_picker 'Texte erstellen in Ziel'
click_entry 0
expected='Sehr geehrte Damen und Herren,\n\nvielen Dank.\n'
expect_received ziel "$expected"

note "a second selection and a click on the selected entry type into the same xterm"
click_entry 1
expected+='Mit freundlichen Gruessen\n'
expect_received ziel "$expected"
click_entry 1
expected+='Mit freundlichen Gruessen\n'
expect_received ziel "$expected"

note "an arrow key in the list types the newly selected German snippet exactly, on a US layout"
activate "$PICKER_win"
xdotool key Down
expected+='Grüße aus Köln: ä ö ü Ä Ö Ü ß € „Zitat“\n'
expect_received ziel "$expected"
[ "$(setxkbmap -query | awk '/^layout/ {print $2}')" = us ] || fail "the layout changed"

note "Notepad snippets in UTF-8 with and without the mark and in UTF-16, and a Windows-1252 one type the same letter"
for entry in 3 4 5 6; do
  click_entry "$entry"
  expected+='Sehr geehrte Frau Müller,\nGrüße – „bis bald“ – 5 €\n'
  expect_received ziel "$expected"
done

note "a snippet named in Windows-1252 bytes is typed, its lone CRs as line ends"
click_entry 7
expected+='Alles Gute,\nviele Grüße\n'
expect_received ziel "$expected"

note "a control character is not pressed: the box names it, and the text comes without it"
click_entry 8
wait_for "the box naming the control character" window_named 'Quillon'
BOX_win=$(window_named 'Quillon')
activate "$BOX_win"
screenshot box-control-character
xdotool key alt+o
wait_for "the box to close" gone "$BOX_win"
expected+='abcd\n'
expect_received ziel "$expected"

note "a file beyond what a person types is asked about first; its default answer types nothing"
click_entry 9
wait_for "the box asking about the large file" window_named 'Quillon'
BOX_win=$(window_named 'Quillon')
activate "$BOX_win"
screenshot box-large-file
xdotool key Return
wait_for "the box to close" gone "$BOX_win"
settle_with_marker ziel
expected+='MARKE\n'
expect_received ziel "$expected"

note "a title of 300 characters is cut to 254 in the caption"
activate "${WINDOW_OF[lang]}"
press_hotkey_expect_picker "Texte erstellen in ${long_title:0:254}"
click_entry 1
expect_received lang 'Mit freundlichen Gruessen\n'
expect_received ziel "$expected" 1
note "passed"
