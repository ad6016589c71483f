#!/usr/bin/python3
"""Copies the faces of the game's font chain (the fallbacks FontLibrary lists, for scripts and
emoji the CJK face lacks) that are installed on this machine into OUT_DIR, with list.json naming
them; the browser fetches them when a character needs one.

usage: fallback-fonts.py FONT_LIBRARY_SOURCE FONT_ROOT OUT_DIR"""
import json
import pathlib
import re
import shutil
import sys


def main():
    source, root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    # The chain's files as FontLibrary names them, relative to its fallback root.
    names = re.findall(r'"([A-Za-z0-9_-]+/[A-Za-z0-9_.-]+\.(?:ttf|otf|ttc))"', source.read_text(encoding="utf-8"))
    found = []
    for name in dict.fromkeys(names):
        if (root / name).is_file():
            (out / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(root / name, out / name)
            found.append(name)
    (out / "list.json").write_text(json.dumps(found), encoding="utf-8")


if __name__ == "__main__":
    main()
