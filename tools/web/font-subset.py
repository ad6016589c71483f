#!/usr/bin/python3
"""Writes the faces of the browser build from a Noto Sans CJK collection (face 0: Japanese):
the subset of the characters in CHARS (the first download), or the whole face as one font
(fetched later).

usage: font-subset.py COLLECTION OUT [CHARS]"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main():
    collection, out = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as f:
            text = f.read()
        options = subset.Options()
        options.font_number = 0
        options.layout_features = ["*"]  # kerning, vertical forms, proportional kana as in the full face
        options.name_IDs = ["*"]
        options.notdef_outline = True
        options.recalc_timestamp = False
        font = subset.load_font(collection, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text)
        subsetter.subset(font)
        subset.save_font(font, out, options)
    else:
        font = TTFont(collection, fontNumber=0, recalcTimestamp=False)
        font.save(out)


if __name__ == "__main__":
    main()
