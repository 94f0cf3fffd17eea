"""The characters the desktop rings type, one per line, and the table of what arrived.

    character_table.py snippet FILE
        writes the snippet: every printable Windows-1252 character, the capital sharp s and an
        emoji, each on a line of its own, then the line "ENDE"
    character_table.py report OUTPUT LABEL [BOXED]
        compares the target's text OUTPUT with the snippet, line by line, and prints one row per
        character: exact, lost, or what came instead. BOXED (a file holding the characters the
        box named, "-" for none) marks the characters left out after the user's answer.
        Exits 1 when a character did not arrive exactly and the box did not name it.
"""
import sys

END = "ENDE"


def characters():
    found = []
    for byte in list(range(0x20, 0x7F)) + list(range(0x80, 0x100)):
        try:
            found.append(bytes([byte]).decode("cp1252"))
        except UnicodeDecodeError:
            pass  # the five bytes Windows-1252 leaves undefined
    return found + ["\u1e9e", "\U0001f600"]


def snippet(path):
    with open(path, "wb") as file:
        file.write("\r\n".join(characters() + [END]).encode("utf-8"))


def compare(expected, lines):
    """(character, what arrived) per expected character, lines matched up where Returns were
    lost or added; what arrived is None where its line is missing."""
    import difflib
    pairs = []
    matcher = difflib.SequenceMatcher(None, expected, lines, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        got = lines[j1:j2]
        for k, want in enumerate(expected[i1:i2]):
            pairs.append((want, got[k] if k < len(got) else None))
    return pairs


def report(output, label, boxed_path=None):
    boxed = ""
    if boxed_path and boxed_path != "-":
        boxed = open(boxed_path, encoding="utf-8").read()
    text = open(output, encoding="utf-8").read()
    # The picker's memo ends the text with a line break, as on every desktop.
    lines = text.removesuffix("\n").split("\n")
    expected = characters() + [END]
    counts = {"exakt": 0, "Box": 0, "verloren": 0, "falsch": 0}
    for want, got in compare(expected, lines)[:-1]:
        if got == want:
            result = "exakt"
        elif not got and want in boxed:
            result = "Box"
        elif not got:
            result = "verloren"
        else:
            result = "falsch"
        counts[result] += 1
        shown = f" -> {got!r}" if result == "falsch" else ""
        print(f"{label}\tU+{ord(want):04X}\t{want!r}\t{result}{shown}")
    extra = len(lines) - len(expected)
    summary = ", ".join(f"{name} {count}" for name, count in counts.items())
    print(f"{label}: {summary}" + (f"; {extra} Zeilen zu viel" if extra > 0 else ""))
    return 1 if counts["verloren"] or counts["falsch"] or extra > 0 else 0


if __name__ == "__main__":
    if sys.argv[1] == "snippet":
        snippet(sys.argv[2])
    else:
        sys.exit(report(*sys.argv[2:5]))
