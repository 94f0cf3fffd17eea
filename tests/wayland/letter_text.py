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
text, line = "", 0
while len(text) < length:
    word = random.choice(words)
    text += word
    line += len(word) + 1
    if line > 70:
        text += "\r"
        line = 0
    else:
        text += " "
with open(output, "wb") as f:
    f.write((text[:length - 1] + "\r").encode())
