#!/usr/bin/env python3
"""German prose for the typing benchmarks, the same for every run: words with umlauts and ß,
capitals, no digits, a line break after about 70 characters. Prints exactly LENGTH characters
(UTF-8), the last one a line break.

    bench/german_prose.py LENGTH
"""
import random
import sys

length = int(sys.argv[1])
random.seed(1252)
words = ("Grüße für Sie aus Köln, wir möchten Ihnen heute unsere Maße und Größen nennen. "
         "Über die Straße führt ein schöner Weg zur Brücke; dort hören wir Vögel. Äpfel, Öl, "
         "Übung, süß, heiß, weiß, groß, Fuß, Spaß, Soße, Ärger, Öffnung, Überraschung.").split()
text, line = "", 0
while len(text) < length:
    word = random.choice(words)
    text += word
    line += len(word) + 1
    if line > 70:
        text += "\n"
        line = 0
    else:
        text += " "
sys.stdout.buffer.write((text[:length - 1] + "\n").encode())
