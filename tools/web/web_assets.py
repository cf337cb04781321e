#!/usr/bin/python3
"""Makes the browser build's copy of the assets folder: every file as it is,
but README.md and LICENSES (the page ships no documents), and the fonts
without what the browser's text drawing never reads: SDL2_ttf there is built
without HarfBuzz, so the OpenType layout tables (GSUB, GPOS, GDEF) and the
signature go unread, as do the glyph names of the post table. Glyphs,
metrics, hinting and cmap stay as they are, so text is drawn the same.
The pictures are packed again by optipng, losslessly and in their own
colour type and depth (the same pixels, some tenth fewer bytes), without
their metadata chunks, which the app's decoder does not read.
The dark twins of the pictures (img/dark/) are left out of the folder and
written into one pack instead (--dark-pack), which the page fetches only
when the screens first turn dark: most first visits never need them.
Debian's own interpreter, for Debian's python3-fonttools.

Usage:
    web_assets.py --assets assets --out DIR [--dark-pack FILE]

A pack is, for each file, its path under the assets folder and its size in
bytes, each on a line of its own, then its bytes.
"""
import argparse
import pathlib
import shutil
import subprocess

from fontTools.ttLib import TTFont

UNREAD = ("GSUB", "GPOS", "GDEF", "DSIG")


def slim_font(source, target):
    font = TTFont(str(source))
    for tag in UNREAD:
        if tag in font:
            del font[tag]
    if "post" in font:
        font["post"].formatType = 3.0  # no glyph names
    font.save(str(target))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--dark-pack")
    args = ap.parse_args()
    assets, out = pathlib.Path(args.assets), pathlib.Path(args.out)
    if out.exists():
        shutil.rmtree(out)
    for f in sorted(assets.rglob("*")):
        rel = f.relative_to(assets)
        if rel.parts[0] in ("README.md", "LICENSES") or not f.is_file():
            continue
        target = out / rel
        target.parent.mkdir(parents=True, exist_ok=True)
        if f.suffix.lower() == ".ttf":
            slim_font(f, target)
        else:
            shutil.copyfile(f, target)
    pictures = sorted(str(p) for p in out.rglob("*.png"))
    if pictures:
        subprocess.run(["optipng", "-quiet", "-o2", "-nc", "-nb", "-np", "-strip", "all"] + pictures, check=True)
    dark = out / "img" / "dark"
    if args.dark_pack:
        pack = bytearray()
        for f in sorted(p for p in dark.rglob("*") if p.is_file()):
            data = f.read_bytes()
            pack += f"{f.relative_to(out).as_posix()}\n{len(data)}\n".encode() + data
        pathlib.Path(args.dark_pack).parent.mkdir(parents=True, exist_ok=True)
        pathlib.Path(args.dark_pack).write_bytes(bytes(pack))
        shutil.rmtree(dark, ignore_errors=True)


if __name__ == "__main__":
    main()
