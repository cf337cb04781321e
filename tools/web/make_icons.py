#!/usr/bin/env python3
"""Draws the browser build's installable icons from the app icon's art
(tools/assets/make_images.py): the same crescent, heart and star on the
same rose ground, but full-bleed, with the figure inside the central 80 %,
so that a launcher may cut any mask shape out of it ("maskable").

Usage (Python 3 with Pillow, Debian package python3-pil):
    /usr/bin/python3 tools/web/make_icons.py [OUT_DIR]   # default src/web/site
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "assets"))
import make_images as mi  # noqa: E402


def make_maskable(size):
    art = mi.Art(size, size)
    whole = art.mask(lambda d, a: d.rectangle([0, 0, a.s(size), a.s(size)], fill=255))
    art.fill(whole, mi.gradient(art.img.size, [(0, mi.ROSE), (1, mi.ROSE_DEEP)]))
    # The app icon's figure lies in its 256-unit tile; here it is scaled into
    # the safe zone (a centred circle of 80 % of the side).
    k = size * 0.8 / 256
    o = size * 0.1

    def x(v):
        return o + v * k

    art.glyph(lambda d, a, col: mi.crescent(d, a, x(118), x(126), 78 * k, col, cut=0.55, tilt=-30), mi.CREAM)
    art.glyph(lambda d, a, col: d.polygon(a.pts(mi.heart_points(x(170), x(150), 54 * k)), fill=col), mi.WHITE)
    art.glyph(lambda d, a, col: d.polygon(a.pts(mi.star_points(x(186), x(70), 14 * k, 6 * k)), fill=col),
              mi.with_alpha(mi.CREAM, 230))
    return art.final()


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "src/web/site"
    out.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        img = make_maskable(size).convert("RGB")
        img.save(out / f"icon-{size}.png", optimize=True)
        print(out / f"icon-{size}.png")


if __name__ == "__main__":
    main()
