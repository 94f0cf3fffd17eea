"""The characters the desktop rings type, one per line, and the table of what arrived.

    character_table.py snippet FILE
        writes the snippet: every printable Windows-1252 character, the capital sharp s, an emoji
        and the accents of dead keys that Windows-1252 lacks, each on a line of its own, a line of
        words with characters of dead keys, then the line "ENDE"
    character_table.py report OUTPUT LABEL [LAYOUT]
        compares the target's text OUTPUT with the snippet, line by line, and prints one row per
        character (and one for the line of words): exact, lost, or what came instead. Given the
        xkb LAYOUT the user typed on (after the user answered Quillon's box with "type without
        them"), a character no key of LAYOUT makes counts as left out on the box's word ("Box"),
        and must not arrive at all (a dead key makes nothing by itself: Quillon types no dead key
        through the portal). Exits 1 when a line did not arrive exactly and was not left out so.
"""
import ctypes
import sys

END = "ENDE"
# Dead-key characters between letters: the sequence must end where the next key begins.
WORDS = "2^10, geht´s, `a`, ^e, ´´"


def characters():
    found = []
    for byte in list(range(0x20, 0x7F)) + list(range(0x80, 0x100)):
        try:
            found.append(bytes([byte]).decode("cp1252"))
        except UnicodeDecodeError:
            pass  # the five bytes Windows-1252 leaves undefined
    # Then the capital sharp s, an emoji, and the spacing accents and combining marks that dead keys
    # make with space on de, fr or us(intl).
    return found + ["\u1e9e", "\U0001f600", "\u02c7", "\u02d8", "\u02d9", "\u02db", "\u02dd", "\u0323"]


def lines():
    return characters() + [WORDS, END]


def snippet(path):
    with open(path, "wb") as file:
        file.write("\r\n".join(lines()).encode("utf-8"))


def compare(expected, arrived):
    """(character, what arrived) per expected character, lines matched up where Returns were
    lost or added; what arrived is None where its line is missing."""
    import difflib
    pairs = []
    matcher = difflib.SequenceMatcher(None, expected, arrived, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        got = arrived[j1:j2]
        for k, want in enumerate(expected[i1:i2]):
            pairs.append((want, got[k] if k < len(got) else None))
    return pairs


def keyless(layout):
    """The characters no key of the xkb layout makes at any level (libxkbcommon's own lookup)."""
    xkb = ctypes.CDLL("libxkbcommon.so.0")
    xkb.xkb_context_new.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    for name in ("min_keycode", "max_keycode"):
        getattr(xkb, "xkb_keymap_" + name).argtypes = [ctypes.c_void_p]
    xkb.xkb_keymap_num_levels_for_key.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32]
    xkb.xkb_keymap_key_get_syms_by_level.argtypes = [
        ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
        ctypes.POINTER(ctypes.POINTER(ctypes.c_uint32))]

    class Names(ctypes.Structure):
        _fields_ = [(field, ctypes.c_char_p) for field in ("rules", "model", "layout", "variant", "options")]

    names = Names(b"evdev", b"pc105", layout.encode(), b"", b"")
    keymap = xkb.xkb_keymap_new_from_names(xkb.xkb_context_new(0), ctypes.byref(names), 0)
    made = set()
    # Keys above 255 do not count: X programs under XWayland never see them, so Quillon does not
    # type with them (on us, the euro sign is on such a key only).
    for key in range(xkb.xkb_keymap_min_keycode(keymap), min(xkb.xkb_keymap_max_keycode(keymap), 255) + 1):
        for level in range(xkb.xkb_keymap_num_levels_for_key(keymap, key, 0)):
            syms = ctypes.POINTER(ctypes.c_uint32)()
            for i in range(xkb.xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, ctypes.byref(syms))):
                made.add(xkb.xkb_keysym_to_utf32(syms[i]))
    return {c for c in characters() if ord(c) not in made}


def report(output, label, layout=None):
    boxed = keyless(layout) if layout else set()
    text = open(output, encoding="utf-8").read()
    # The picker's memo ends the text with a line break, as on every desktop.
    arrived = text.removesuffix("\n").split("\n")
    expected = [line if len(line) == 1 else "".join(c for c in line if c not in boxed) for line in lines()]
    counts = {"exakt": 0, "Box": 0, "verloren": 0, "falsch": 0}
    for want, got in compare(expected, arrived)[:-1]:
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
        code = f"U+{ord(want):04X}" if len(want) == 1 else "Wörter"
        print(f"{label}\t{code}\t{want!r}\t{result}{shown}")
    extra = len(arrived) - len(expected)
    summary = ", ".join(f"{name} {count}" for name, count in counts.items())
    print(f"{label}: {summary}" + (f"; {extra} Zeilen zu viel" if extra > 0 else ""))
    return 1 if counts["verloren"] or counts["falsch"] or extra > 0 else 0


if __name__ == "__main__":
    if sys.argv[1] == "snippet":
        snippet(sys.argv[2])
    else:
        sys.exit(report(*sys.argv[2:5]))
