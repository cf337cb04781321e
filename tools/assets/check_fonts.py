#!/usr/bin/env python3
"""Checks that fonts cover every letter Vietnamese text needs.

Usage: check_fonts.py FONT...   (default: every font under assets/fonts)
Prints one line per font and exits non-zero when any letter is missing, so a
font swap that would draw boxes instead of toned vowels is caught at once.
"""
import pathlib
import sys
import unicodedata

from fontTools.ttLib import TTFont

BASE_LETTERS = "ĂÂÊÔƠƯĐăâêôơưđ"
# Every vowel with each of the five tone marks, lower and upper case.
TONED_LOWER = (
    "àáảãạ" "ằắẳẵặ" "ầấẩẫậ" "èéẻẽẹ" "ềếểễệ" "ìíỉĩị"
    "òóỏõọ" "ồốổỗộ" "ờớởỡợ" "ùúủũụ" "ừứửữự" "ỳýỷỹỵ"
)
PLAIN = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:;!?%-|()/"


def required_letters():
    letters = set(BASE_LETTERS) | set(TONED_LOWER) | set(TONED_LOWER.upper()) | set(PLAIN)
    return sorted(letters)


def missing_in(path):
    font = TTFont(str(path), fontNumber=0, lazy=True)
    cmap = font.getBestCmap()
    return [ch for ch in required_letters() if ord(ch) not in cmap]


def main(argv):
    root = pathlib.Path(__file__).resolve().parents[2]
    paths = [pathlib.Path(p) for p in argv[1:]] or sorted(
        p for p in (root / "assets" / "fonts").iterdir() if p.suffix.lower() in (".ttf", ".otf")
    )
    failed = False
    for path in paths:
        missing = missing_in(path)
        if missing:
            failed = True
            names = ", ".join(f"{ch} ({unicodedata.name(ch, '?')})" for ch in missing[:12])
            print(f"MISSING {len(missing):3d}  {path.name}: {names}")
        else:
            print(f"ok  {len(required_letters())} letters  {path.name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
