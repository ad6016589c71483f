#!/usr/bin/python3
"""Prints every character the game itself may draw: those of the texts in its sources (the
Japanese and English of its dialogs, buttons and labels), printable ASCII, the kana and the
punctuation a name is typed with. The browser build's first download carries the CJK faces cut
to these (font-subset.py); the full faces come later, when another character is drawn.

usage: game-characters.py OUT SOURCE_DIR..."""
import pathlib
import sys


def main():
    out, roots = sys.argv[1], sys.argv[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars |= {chr(c) for c in range(0x3000, 0x3100)}  # CJK punctuation, hiragana, katakana
    chars |= {chr(c) for c in range(0xFF01, 0xFF5F)}  # full-width forms
    chars |= set("…‥・ー～〜×÷±°‰′″€£¥©®™←↑→↓「」『』【】〈〉《》")
    for root in roots:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.is_file():
                chars |= {c for c in path.read_text(encoding="utf-8") if ord(c) > 0x7F and c.isprintable()}
    pathlib.Path(out).write_text("".join(sorted(chars)), encoding="utf-8")


if __name__ == "__main__":
    main()
