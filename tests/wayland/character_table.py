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


def report(output, label, boxed_path=None):
    boxed = ""
    if boxed_path and boxed_path != "-":
        boxed = open(boxed_path, encoding="utf-8").read()
    lines = open(output, encoding="utf-8").read().split("\n")
    expected = characters()
    if len(lines) != len(expected) + 1 or lines[-1] != END:
        print(f"{label}: {len(lines)} lines arrived for {len(expected) + 1}; the Returns did not all arrive")
        return 1
    failed = 0
    counts = {"exakt": 0, "Box": 0, "verloren": 0, "falsch": 0}
    for want, got in zip(expected, lines):
        if got == want:
            result = "exakt"
        elif got == "" and want in boxed:
            result = "Box"
        elif got == "":
            result = "verloren"
        else:
            result = "falsch"
        counts[result] += 1
        if result in ("verloren", "falsch"):
            failed += 1
        shown = "" if result in ("exakt", "Box", "verloren") else f" -> {got!r}"
        print(f"{label}\tU+{ord(want):04X}\t{want!r}\t{result}{shown}")
    print(f"{label}: " + ", ".join(f"{name} {count}" for name, count in counts.items()))
    return 1 if failed else 0


if __name__ == "__main__":
    if sys.argv[1] == "snippet":
        snippet(sys.argv[2])
    else:
        sys.exit(report(*sys.argv[2:5]))
