#!/usr/bin/env python3
"""Makes the pseudo-translation from a Qt Linguist source file.

Every source text becomes an accented copy of itself, padded to about 40%
more characters and put in brackets: "Cancel" -> "[Çàñçéļ ŵx]". Placeholders
(%1, %n, %L1) and the & that marks a shortcut letter are kept as they are, so
the translated texts still work where the program fills them in.

usage: pseudo-translate.py SOURCE.ts OUTPUT.ts
"""

import math
import re
import sys
import xml.etree.ElementTree as ET

ACCENTED = dict(zip(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ",
    "àƀçđéƒĝĥîĵķļɱñöþǫŕšţûṽŵẋýžÀƁÇĐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŠŢÛṼŴẊÝŽ"))
# Letters of ordinary width fill the padding, so that the padded text is about
# as wide as a real translation of that length would be.
FILLER = "ŵẋýžàƀçđéƒĝĥîĵķ"
GROWTH = 1.4
KEEP = re.compile(r"%L?\d+|%n|&&|&.|<[^>]*>|\n")


def pseudo(text: str) -> str:
    pieces = []
    pos = 0
    for match in KEEP.finditer(text):
        pieces.append("".join(ACCENTED.get(c, c) for c in text[pos:match.start()]))
        kept = match.group(0)
        if kept.startswith("&") and kept != "&&":
            kept = "&" + ACCENTED.get(kept[1], kept[1])
        pieces.append(kept)
        pos = match.end()
    pieces.append("".join(ACCENTED.get(c, c) for c in text[pos:]))
    body = "".join(pieces)
    # The brackets count towards the growth: even a two-letter text grows.
    extra = max(0, math.ceil(len(text) * GROWTH) - len(text) - 2)
    filler = (FILLER * (extra // len(FILLER) + 1))[:extra]
    if extra >= 2:
        filler = " " + filler[:-1]
    return "[" + body + filler + "]"


def main() -> int:
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    tree = ET.parse(sys.argv[1])
    root = tree.getroot()
    root.set("language", "en_XA")
    root.set("sourcelanguage", "en")
    for message in root.iter("message"):
        source = message.find("source")
        translation = message.find("translation")
        if source is None or translation is None:
            continue
        plurals = translation.findall("numerusform")
        translation.attrib.pop("type", None)
        if message.get("numerus") == "yes":
            for form in plurals:
                form.text = pseudo(source.text or "")
        else:
            translation.text = pseudo(source.text or "")
    tree.write(sys.argv[2], encoding="utf-8", xml_declaration=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
