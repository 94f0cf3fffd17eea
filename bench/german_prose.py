#!/usr/bin/env python3
"""German prose for the typing benchmarks, the same for every run: words with umlauts and ß,
capitals, no digits, a line break after about 70 characters. Prints exactly LENGTH characters
(UTF-8), the last one a line break. The letter itself is made by the typing tests' generator.

    bench/german_prose.py LENGTH
"""
import pathlib
import subprocess
import sys

WORDS = ("Grüße für Sie aus Köln, wir möchten Ihnen heute unsere Maße und Größen nennen. "
         "Über die Straße führt ein schöner Weg zur Brücke; dort hören wir Vögel. Äpfel, Öl, "
         "Übung, süß, heiß, weiß, groß, Fuß, Spaß, Soße, Ärger, Öffnung, Überraschung.")
generator = pathlib.Path(__file__).resolve().parent.parent / "tests/wayland/letter_text.py"
letter = subprocess.run([sys.executable, str(generator), sys.argv[1], "1252", "/dev/stdout"],
                        input=WORDS.encode(), stdout=subprocess.PIPE, check=True).stdout
sys.stdout.buffer.write(letter.replace(b"\r", b"\n"))
