#!/usr/bin/env python3
"""A letter of LENGTH characters for the typing tests and benchmarks: words drawn (seeded, so
every run types the same) from the words given on stdin, lines of about 70 characters ending in
CR, the last character a CR. Written as UTF-8 to OUTPUT.

    letter_text.py LENGTH SEED OUTPUT < WORDS
"""
import random
import sys

length, seed, output = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
words = sys.stdin.read().split()
random.seed(seed)
# Parts joined once: adding to one string at the top level copies it each time, which for a
# letter of 400,000 characters takes over a minute.
parts, size, line = [], 0, 0
while size < length:
    word = random.choice(words)
    parts.append(word)
    size += len(word) + 1
    line += len(word) + 1
    if line > 70:
        parts.append("\r")
        line = 0
    else:
        parts.append(" ")
text = "".join(parts)
with open(output, "wb") as f:
    f.write((text[:length - 1] + "\r").encode())
