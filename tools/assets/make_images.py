#!/usr/bin/env python3
"""Draws every image of Nine Moons from code into assets/img/.

Usage (from anywhere; Python 3 with Pillow, Debian package python3-pil):
    /usr/bin/python3 tools/assets/make_images.py [--only NAME ...]
    /usr/bin/python3 tools/assets/make_images.py --dark [--only NAME ...]

--dark draws the pictures that carry a light ground (DARK_IMAGES) again in
the dark palette's grounds (Theme.h, namespace night) into assets/img/dark/,
under the same names; the app picks them while it draws dark. The shades
are swapped before anything is drawn (use_night), so both sets come from the
same drawing code.

Everything is drawn with Pillow's primitives at SS times the final size and
scaled down with LANCZOS, which gives smooth anti-aliased edges. Nothing is
random except the dither of the backgrounds, and that comes from a seeded
generator, so two runs write the same files. PNGs are 8-bit RGBA, JPEGs are
baseline at quality 88.

The pixel size of each image is part of the layout: the screens place and
stretch images by their size (rows stack at their own height, the calendar
background is scaled to the screen width, ...). The sizes below and the
reasons for them are listed in assets/README.md; change the two together.
"""
import argparse
import math
import pathlib
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import theme  # noqa: E402  (tools/assets/theme.py)

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "img"
UI_FONT = ROOT / "assets" / "fonts" / "UVNCatBienNhe_R.ttf"  # theme::font::kUi

SS = 4  # supersampling factor

# ---------------------------------------------------------------------------
# Palette: the app's one family, read from src/ui/Theme.h (tools/assets/
# theme.py), so that the images and the screens' texts are drawn in the same
# shades: cream and ivory grounds, rose, plum for emphasis, a touch of sage.
THEME = theme.load()
_P = THEME.palette
IVORY = _P["kIvory"]
CREAM = _P["kCream"]
CREAM_WARM = _P["kCreamWarm"]
BLUSH = _P["kBlush"]
ROSE_LIGHT = _P["kRoseLight"]
ROSE = _P["kRose"]
ROSE_DEEP = _P["kRoseDeep"]
PLUM = _P["kPlum"]
PLUM_SOFT = _P["kPlumSoft"]
PLUM_DEEP = _P["kPlumDeep"]
SAGE = _P["kSage"]
SAGE_LIGHT = _P["kSageLight"]
WHITE = _P["kWhite"]
SHINE = _P["kWhite"]  # highlights on the size pictures' fruit: white by day and by night
LINE = _P["kLine"]  # hairlines and rings on light grounds

# The mid tone of the bars that carry white titles on some screens and
# black ones on others (banner2, bannerBT): pure white and pure black both
# reach 4.5 : 1 on it only between relative luminance 0.175 and 0.183, so
# those bars are flat in this one shade.
MID_ROSE = _P["kRoseMid"]
# Glyphs and rings on the plain (white) chips and today's ring.
GLYPH = PLUM
# A noted day's cell.
MARKED = ((246, 170, 182), (238, 150, 166))

DARK = False


def day_or_night(light, dark):
    """A shade written out in a drawing: `light` by day, `dark` for the dark set."""
    return dark if DARK else light


def use_night():
    """Swaps the grounds for the dark palette's: what is white by day (cards,
    rows, chips) becomes night kWhite, the grounds night kIvory..kBlush, and
    the glyphs that were plum on white turn light."""
    global DARK, OUT, IVORY, CREAM, CREAM_WARM, BLUSH, ROSE_LIGHT, WHITE, LINE, SAGE_LIGHT, MID_ROSE, GLYPH, MARKED
    n = THEME.night
    DARK = True
    OUT = ROOT / "assets" / "img" / "dark"
    IVORY, CREAM, CREAM_WARM, BLUSH = n["kIvory"], n["kCream"], n["kCreamWarm"], n["kBlush"]
    ROSE_LIGHT, WHITE, LINE, SAGE_LIGHT = n["kRoseLight"], n["kWhite"], n["kLine"], n["kSageLight"]
    MID_ROSE, GLYPH = n["kRoseMid"], n["kGlyph"]
    MARKED = (mix(n["kRoseMarked"], ROSE, 0.12), n["kRoseMarked"])

# ---------------------------------------------------------------------------
# Layout facts that the image sizes answer to (design units; the screen is
# always 960 wide).
SCREEN_W = 960
ROW_IMAGE_W = 800  # rows are centred at width/2 + 80 and stretched to 960
ROW_STRETCH = SCREEN_W / ROW_IMAGE_W
CAL_COLUMN_STEP = SCREEN_W / 7.75
# The grid's first column stands one step right of its origin, and the
# home screen puts the origin where the seven columns come out centred.
CAL_ORIGIN_X = SCREEN_W / 2 - 4 * CAL_COLUMN_STEP
CAL_ROW_STEP = 90
DAY_CELL = (100, 74)
DAY_CELL_SCALE = 1.1
# A day's number is placed 0.1 cell heights below the cell's centre, and a
# label's box is centred 0.025 em above where its digits' ink is centred
# (Quicksand: ascent 1.0, descent 0.25, digits 0 to 0.7 em): the cell's body
# is drawn centred on the digits, this far below the image's centre.
DAY_NUMBER_SIZE = 45
DAY_BODY_DROP = (0.1 * DAY_CELL[1] * DAY_CELL_SCALE + 0.025 * DAY_NUMBER_SIZE) / DAY_CELL_SCALE  # image pixels
DAY_BODY = (84, 53)  # the drawn cell, image pixels: gaps of about 32 units both ways at scale 1.1
TODAY_SCALE = 0.8


def font_line_height(path, size):
    """Height of a one-line label, as SDL_ttf reports it (ascent - descent)."""
    from fontTools.ttLib import TTFont  # optional; only the calendar needs it

    hhea = TTFont(str(path))["hhea"]
    upm = TTFont(str(path))["head"].unitsPerEm
    return math.ceil((hhea.ascent - hhea.descent) * size / upm)


# ---------------------------------------------------------------------------
# Drawing helpers


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)


def relative_luminance(c):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2])


def contrast(l1, l2):
    hi, lo = max(l1, l2), min(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


def gradient(size, stops, vertical=True):
    """An RGBA image filled with a linear gradient through (t, colour) stops."""
    w, h = size
    n = h if vertical else w
    line = []
    for i in range(n):
        t = i / max(1, n - 1)
        for k in range(len(stops) - 1):
            t0, c0 = stops[k]
            t1, c1 = stops[k + 1]
            if t <= t1 or k == len(stops) - 2:
                u = 0 if t1 == t0 else min(1, max(0, (t - t0) / (t1 - t0)))
                c = mix(c0, c1, u)
                break
        line.append(c if len(c) == 4 else with_alpha(c, 255))
    strip = Image.new("RGBA", (1, n) if vertical else (n, 1))
    strip.putdata(line)
    return strip.resize((w, h), Image.NEAREST)


class Art:
    """An RGBA canvas drawn at SS times its final size.

    Coordinates passed to the helpers are in final pixels; the helpers
    multiply them by SS.
    """

    def __init__(self, w, h, ss=SS, background=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), background)

    def s(self, v):
        return v * self.ss

    def pts(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def mask(self, draw_fn):
        m = Image.new("L", self.img.size, 0)
        draw_fn(ImageDraw.Draw(m), self)
        return m

    def fill(self, mask, paint):
        """Paints a colour or an image of the canvas size through a mask."""
        if isinstance(paint, tuple):
            paint = Image.new("RGBA", self.img.size, paint if len(paint) == 4 else with_alpha(paint, 255))
        # The mask goes into the alpha channel only: pasting through it would
        # blend the colour towards the empty layer's black at soft edges.
        layer = paint.copy()
        layer.putalpha(ImageChops.multiply(mask, paint.getchannel("A")))
        self.img.alpha_composite(layer)

    def shadow(self, mask, blur, offset=(0, 0), colour=PLUM, alpha=60):
        m = ImageChops.offset(mask, round(offset[0] * self.ss), round(offset[1] * self.ss))
        m = m.filter(ImageFilter.GaussianBlur(blur * self.ss))
        m = m.point(lambda v: v * alpha // 255)
        self.fill(m, colour)

    def glyph(self, draw_fn, colour):
        """Draws a glyph on its own layer (so holes can be erased) and adds it."""
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        draw_fn(ImageDraw.Draw(layer), self, with_alpha(colour, 255))
        self.img.alpha_composite(layer)

    def final(self, size=None):
        return self.img.resize(size or (self.w, self.h), Image.LANCZOS)


ERASE = (0, 0, 0, 0)


def stroke(d, art, points, width, fill):
    """A polyline with round joints and round caps (final-pixel units)."""
    p = art.pts(points)
    w = art.s(width)
    d.line(p, fill=fill, width=round(w), joint="curve")
    r = w / 2
    for x, y in (p[0], p[-1]):
        d.ellipse([x - r, y - r, x + r, y + r], fill=fill)


def disc(d, art, cx, cy, r, fill):
    s = art.ss
    d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], fill=fill)


def ring(d, art, cx, cy, r, width, fill):
    s = art.ss
    d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], outline=fill, width=round(width * s))


def rrect(d, art, box, radius, fill=None, outline=None, width=0):
    s = art.ss
    d.rounded_rectangle([v * s for v in box], radius=radius * s, fill=fill, outline=outline,
                        width=round(width * s))


def heart_points(cx, cy, size, n=180):
    """A heart (the classic parametric curve) about size wide, centred."""
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 34, cy - (y + 2.5) * size / 34))
    return pts


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def crescent(d, art, cx, cy, r, fill, cut=0.62, tilt=-35):
    """A crescent: a disc with an offset disc erased (drawn on a glyph layer)."""
    disc(d, art, cx, cy, r, fill)
    a = math.radians(tilt)
    disc(d, art, cx + r * cut * math.cos(a), cy + r * cut * math.sin(a), r * 0.86, ERASE)


def moon_row(art, cx, y, r, spacing, ring_colour, lit_colour):
    """Nine moon phases in a row, new on the left to full on the right: the
    nine months."""
    for i in range(9):
        x = cx + (i - 4) * spacing
        art.fill(art.mask(lambda d, a: ring(d, a, x, y, r, max(1.2, r / 6), 255)), ring_colour)
        if i == 0:
            continue
        lit = art.mask(lambda d, a: disc(d, a, x, y, r, 255))
        if i < 8:
            lit = ImageChops.subtract(lit, art.mask(lambda d, a: disc(d, a, x - 2 * r * i / 8, y, r, 255)))
        art.fill(lit, lit_colour)


# ---------------------------------------------------------------------------
# Glyphs: each draws into a glyph layer, centred at (cx, cy), about s wide.


def g_hamburger(d, art, c, cx, cy, s):
    for dy in (-0.24, 0, 0.24):
        stroke(d, art, [(cx - 0.30 * s, cy + dy * s), (cx + 0.30 * s, cy + dy * s)], 0.13 * s, c)


def g_share(d, art, c, cx, cy, s):
    a, b, e = (cx - 0.25 * s, cy), (cx + 0.22 * s, cy - 0.26 * s), (cx + 0.22 * s, cy + 0.26 * s)
    stroke(d, art, [b, a, e], 0.075 * s, c)
    for x, y in (a, b, e):
        disc(d, art, x, y, 0.12 * s, c)


def g_house(d, art, c, cx, cy, s):
    roof = [(cx, cy - 0.40 * s), (cx + 0.44 * s, cy - 0.02 * s), (cx - 0.44 * s, cy - 0.02 * s)]
    stroke(d, art, roof + [roof[0]], 0.10 * s, c)
    d.polygon(art.pts(roof), fill=c)
    rrect(d, art, (cx - 0.29 * s, cy - 0.10 * s, cx + 0.29 * s, cy + 0.36 * s), 0.06 * s, fill=c)
    rrect(d, art, (cx - 0.08 * s, cy + 0.08 * s, cx + 0.08 * s, cy + 0.37 * s), 0.05 * s, fill=ERASE)


def g_note(d, art, c, cx, cy, s):
    rrect(d, art, (cx - 0.33 * s, cy - 0.38 * s, cx + 0.19 * s, cy + 0.38 * s), 0.08 * s, fill=c)
    for k in range(3):
        y = cy + (-0.18 + 0.15 * k) * s
        stroke(d, art, [(cx - 0.21 * s, y), (cx + 0.05 * s, y)], 0.055 * s, ERASE)
    # a pencil leaning across the lower right corner, cut out of the sheet first
    p0, p1 = (cx + 0.34 * s, cy - 0.16 * s), (cx - 0.02 * s, cy + 0.32 * s)
    stroke(d, art, [p0, p1], 0.22 * s, ERASE)
    stroke(d, art, [p0, (p1[0] + 0.05 * s, p1[1] - 0.07 * s)], 0.12 * s, c)
    tip = [(p1[0] + 0.02 * s, p1[1] - 0.11 * s), (p1[0] + 0.09 * s, p1[1] - 0.02 * s), (p1[0] - 0.03 * s, p1[1] + 0.03 * s)]
    d.polygon(art.pts(tip), fill=c)


def g_chart(d, art, c, cx, cy, s):
    stroke(d, art, [(cx - 0.36 * s, cy - 0.36 * s), (cx - 0.36 * s, cy + 0.34 * s), (cx + 0.38 * s, cy + 0.34 * s)], 0.08 * s, c)
    line = [(cx - 0.22 * s, cy + 0.14 * s), (cx - 0.04 * s, cy - 0.06 * s), (cx + 0.10 * s, cy + 0.06 * s), (cx + 0.30 * s, cy - 0.24 * s)]
    stroke(d, art, line, 0.08 * s, c)
    for x, y in line:
        disc(d, art, x, y, 0.075 * s, c)


def g_bubble(d, art, c, cx, cy, s):
    rrect(d, art, (cx - 0.40 * s, cy - 0.32 * s, cx + 0.40 * s, cy + 0.20 * s), 0.16 * s, fill=c)
    tail = [(cx - 0.22 * s, cy + 0.12 * s), (cx - 0.26 * s, cy + 0.40 * s), (cx + 0.02 * s, cy + 0.16 * s)]
    d.polygon(art.pts(tail), fill=c)
    for k in (-1, 0, 1):
        disc(d, art, cx + k * 0.20 * s, cy - 0.06 * s, 0.06 * s, ERASE)


def g_gear(d, art, c, cx, cy, s):
    teeth = 8
    for i in range(teeth):
        a = 2 * math.pi * i / teeth
        x0, y0 = cx + 0.22 * s * math.cos(a), cy + 0.22 * s * math.sin(a)
        x1, y1 = cx + 0.39 * s * math.cos(a), cy + 0.39 * s * math.sin(a)
        stroke(d, art, [(x0, y0), (x1, y1)], 0.15 * s, c)
    disc(d, art, cx, cy, 0.30 * s, c)
    disc(d, art, cx, cy, 0.12 * s, ERASE)


def g_star(d, art, c, cx, cy, s):
    pts = star_points(cx, cy + 0.03 * s, 0.44 * s, 0.19 * s)
    d.polygon(art.pts(pts), fill=c)
    stroke(d, art, pts + [pts[0]], 0.06 * s, c)  # rounds the points a little


def g_chevron(d, art, c, cx, cy, s, direction):
    """A bold chevron pointing left (-1) or right (+1)."""
    k = direction
    stroke(d, art, [(cx - k * 0.10 * s, cy - 0.26 * s), (cx + k * 0.14 * s, cy), (cx - k * 0.10 * s, cy + 0.26 * s)], 0.13 * s, c)


def g_plus(d, art, c, cx, cy, s):
    stroke(d, art, [(cx - 0.26 * s, cy), (cx + 0.26 * s, cy)], 0.13 * s, c)
    stroke(d, art, [(cx, cy - 0.26 * s), (cx, cy + 0.26 * s)], 0.13 * s, c)


def g_plane(d, art, c, cx, cy, s):
    """A paper plane flying up and to the right: the send action."""
    nose = (cx + 0.40 * s, cy - 0.30 * s)
    left = (cx - 0.42 * s, cy - 0.02 * s)
    tail = (cx - 0.06 * s, cy + 0.10 * s)
    bottom = (cx + 0.06 * s, cy + 0.40 * s)
    d.polygon(art.pts([nose, left, tail]), fill=c)
    d.polygon(art.pts([nose, tail, bottom]), fill=c[:3] + (200,))  # the far wing, a shade softer
    stroke(d, art, [nose, (cx - 0.02 * s, cy + 0.05 * s)], 0.04 * s, ERASE)  # the fold


def g_foot(d, art, c, cx, cy, s):
    """A baby's footprint: the sole and five toes (the kick counter)."""
    sole = (cx - 0.20 * s, cy - 0.12 * s, cx + 0.16 * s, cy + 0.44 * s)
    d.ellipse([art.s(v) for v in sole], fill=c)
    toes = [(-0.20, -0.22, 0.085), (-0.06, -0.30, 0.075), (0.07, -0.31, 0.066), (0.18, -0.26, 0.058), (0.26, -0.17, 0.052)]
    for dx, dy, r in toes:
        disc(d, art, cx + dx * s, cy + dy * s, r * s, c)


def g_stopwatch(d, art, c, cx, cy, s):
    """A stopwatch: its face, the crown and one hand (the contraction timer)."""
    ring(d, art, cx, cy + 0.06 * s, 0.34 * s, 0.09 * s, c)
    rrect(d, art, (cx - 0.09 * s, cy - 0.42 * s, cx + 0.09 * s, cy - 0.30 * s), 0.03 * s, fill=c)
    stroke(d, art, [(cx, cy + 0.06 * s), (cx + 0.13 * s, cy - 0.10 * s)], 0.08 * s, c)
    disc(d, art, cx, cy + 0.06 * s, 0.06 * s, c)


def make_btRound():
    """The big round button of the kick counter and the contraction timer,
    400 x 400: a white disc with a rose ring, so that a black caption of any
    length reads on it; the screens write their words over it."""
    return chip(400, lambda d, a, c, x, y, s: None, "soft")


# ---------------------------------------------------------------------------
# Chips: round buttons that carry a glyph.


def chip(size, glyph, style, glow_only=False, glyph_scale=0.52):
    """A round button of `size` pixels with a glyph.

    style "primary": rose disc, white glyph (actions on content).
    style "soft": white disc with a rose ring, plum glyph (navigation).
    glow_only: a shadow without offset, for images the screens rotate.
    """
    art = Art(size, size)
    c = size / 2
    r = size * 0.42
    body = art.mask(lambda d, a: disc(d, a, c, c, r, 255))
    art.shadow(body, blur=size * 0.035, offset=(0, 0) if glow_only else (0, size * 0.025), alpha=70)
    if style == "primary":
        art.fill(body, gradient(art.img.size, [(0.25, ROSE), (0.85, ROSE_DEEP)]))
        ring_mask = art.mask(lambda d, a: ring(d, a, c, c, r - size * 0.015, size * 0.025, 255))
        art.fill(ring_mask, with_alpha(WHITE, 90))
        colour = WHITE
    else:
        art.fill(body, WHITE)
        ring_mask = art.mask(lambda d, a: ring(d, a, c, c, r, size * 0.04, 255))
        art.fill(ring_mask, ROSE_LIGHT)
        colour = GLYPH
    art.glyph(lambda d, a, col: glyph(d, a, col, c, c, size * glyph_scale), colour)
    return art.final()


# ---------------------------------------------------------------------------
# Backgrounds (960 x 2080: a 1080 x 2340 phone shows them 1:1, 960 x 640
# shows the middle band; soft gradients and blurred light only, no subject).


def dither(img, seed, amount=2):
    """Adds a seeded +-amount noise so long soft gradients do not band in JPEG."""
    rng = random.Random(seed)
    tile = Image.new("L", (128, 128))
    tile.putdata([128 + rng.randint(-amount, amount) for _ in range(128 * 128)])
    noise = Image.new("L", img.size)
    for y in range(0, img.size[1], 128):
        for x in range(0, img.size[0], 128):
            noise.paste(tile, (x, y))
    # add() computes band + noise - 128 and clips, i.e. band + n
    return Image.merge("RGB", [ImageChops.add(b, noise, 1, -128) for b in img.convert("RGB").split()])


def soft_lights(img, lights, blur):
    """Paints blurred translucent circles (x, y, r, colour, alpha).

    Only the alpha is blurred: blurring colour next to transparent black
    would leave grey rims."""
    for x, y, r, colour, alpha in lights:
        m = Image.new("L", img.size, 0)
        ImageDraw.Draw(m).ellipse([x - r, y - r, x + r, y + r], fill=alpha)
        layer = Image.new("RGBA", img.size, with_alpha(colour, 255))
        layer.putalpha(m.filter(ImageFilter.GaussianBlur(blur)))
        img.alpha_composite(layer)


def background(stops, lights, seed, diagonal=0.0):
    w, h = 960, 2080
    img = gradient((w, h), stops)
    if diagonal:
        side = gradient((w, h), [(0, with_alpha(WHITE, round(255 * diagonal))), (1, with_alpha(WHITE, 0))], vertical=False)
        img.alpha_composite(side)
    soft_lights(img, lights, blur=60)
    if DARK:
        # The dark grounds are smoother still: at half the pixels, scaled up
        # by the screens' cover sprite, they look the same and weigh a
        # quarter, which keeps the browser's first download within budget.
        img = img.resize((w // 2, h // 2), Image.LANCZOS)
    return dither(img, seed)


def make_bg1():
    # Passcode cover and the day note page: cream into a warm peach.
    return background(
        [(0, IVORY), (0.5, CREAM), (1, mix(CREAM, CREAM_WARM, 0.55))],
        [(180, 420, 260, CREAM_WARM, 90), (820, 900, 320, BLUSH, 110), (240, 1500, 300, ROSE_LIGHT, 60),
         (760, 1880, 260, CREAM_WARM, 90), (500, 1150, 220, WHITE, 120)],
        seed=1)


def make_bg2():
    # Most screens: ivory with a blush that deepens a little towards the foot.
    return background(
        [(0, IVORY), (0.55, mix(IVORY, BLUSH, 0.55)), (1, BLUSH)],
        [(820, 300, 280, CREAM_WARM, 80), (120, 980, 300, WHITE, 130), (880, 1360, 260, ROSE_LIGHT, 60),
         (300, 1820, 320, CREAM_WARM, 70), (600, 700, 200, SAGE_LIGHT, 45)],
        seed=2, diagonal=0.25)


def make_bg3():
    # Home, settings list and charts. The blue countdown sits on the top
    # third at every screen height (at 960 x 640 the band from 720 to 1360
    # shows), so the top two thirds stay nearly white; the warmth gathers
    # low, where the calendar covers it anyway.
    return background(
        [(0, day_or_night((255, 253, 249), IVORY)), (0.45, IVORY), (0.75, CREAM), (1, mix(CREAM_WARM, BLUSH, 0.5))],
        [(150, 260, 240, BLUSH, 60), (840, 640, 260, CREAM_WARM, 55), (160, 1240, 280, SAGE_LIGHT, 40),
         (800, 1700, 320, ROSE_LIGHT, 70), (420, 1960, 300, CREAM_WARM, 90)],
        seed=3)


# ---------------------------------------------------------------------------
# Bars and rows


def make_banner2():
    """Title bar, 960 x 124, stretched to the screen width.

    Mid tone: white titles on most screens, a black one on the passcode
    screen. The settings list spaces its rows 1.05 bar heights apart, so the
    bar's height also sets the settings row pitch (130.2 for 124).
    """
    w, h = 960, 124
    art = Art(w, h)
    shadow_h = 6
    bar = art.mask(lambda d, a: d.rectangle([0, 0, a.s(w), a.s(h - shadow_h)], fill=255))
    art.shadow(bar, blur=2.5, offset=(0, 2.5), alpha=80)
    art.fill(bar, MID_ROSE)
    # a fine light line under the top edge; nothing else, since titles of
    # any length sit on the middle and the back button on the left
    top = art.mask(lambda d, a: d.rectangle([0, a.s(2), a.s(w), a.s(3.5)], fill=255))
    art.fill(top, with_alpha(WHITE, 70))
    return art.final()


def row_card(w, h, fill, border, accent=None, pad_y=6):
    """A list row drawn as a card for a 960-wide screen, then squeezed to
    w pixels: the screens stretch rows by 960 / w, which restores the round
    corners."""
    disp_w = SCREEN_W
    art = Art(disp_w, h)
    box = (14, pad_y, disp_w - 14, h - pad_y)
    card = art.mask(lambda d, a: rrect(d, a, box, 20, fill=255))
    art.shadow(card, blur=3, offset=(0, 2), alpha=45)
    art.fill(card, fill)
    if border:
        edge = art.mask(lambda d, a: rrect(d, a, box, 20, outline=255, width=2))
        art.fill(edge, border)
    if accent:
        bar = art.mask(lambda d, a: rrect(d, a, (box[0] + 14, box[1] + 22, box[0] + 22, box[3] - 22), 4, fill=255))
        art.fill(bar, accent)
    return art.final((w, h))


def make_bannerBT():
    # The chosen row of a two-way choice and the settings section header:
    # mid rose, so its black captions and the white header both read.
    return row_card(ROW_IMAGE_W, 130, MID_ROSE, with_alpha(WHITE, 110))


def make_bannerBT2():
    # Settings row (also the unchosen choice): near white for black titles
    # and magenta descriptions.
    return row_card(ROW_IMAGE_W, 130, gradient((SCREEN_W * SS, 130 * SS), [(0, WHITE), (1, day_or_night((255, 250, 247), CREAM))]), LINE)


def make_bannerBT3():
    # Day note row: a title (size 40) 40 above the centre and a value (size
    # 35) 35 below it need 150; 156 leaves the card's own margin round them.
    # A small sage mark on the left ties the rows together.
    return row_card(ROW_IMAGE_W, 156, gradient((SCREEN_W * SS, 156 * SS), [(0, WHITE), (1, day_or_night((255, 250, 247), CREAM))]), LINE,
                    accent=SAGE)


def make_textBG():
    """Edit box ground, 96 x 96. The edit box draws it as a nine-slice with
    corners of a third of the image (32), so the rounded corners keep their
    shape in boxes from 672 x 64 to 960 x 416."""
    size = 96
    art = Art(size, size)
    box = (3, 3, size - 3, size - 3)
    body = art.mask(lambda d, a: rrect(d, a, box, 22, fill=255))
    art.fill(body, WHITE)
    edge = art.mask(lambda d, a: rrect(d, a, box, 22, outline=255, width=2.5))
    art.fill(edge, mix(LINE, ROSE, 0.25))
    inner = art.mask(lambda d, a: rrect(d, a, (6, 6, size - 6, size - 6), 19, outline=255, width=1.5))
    art.fill(inner, with_alpha(BLUSH, 160))
    return art.final()


def make_btLow():
    """Wide caption button, 480 x 116, stretched to half the screen (two
    side by side) or to the whole width. Drawn white with a rose edge: the
    screens tint it by its role (theme::kButtonPrimary for the action a
    panel offers, kButtonSecondary, untinted, for the way out, kButtonOnDark
    under a white caption), and a tint multiplies, so white takes the tint's
    shade exactly. Transparent side margins of 24 keep two buttons apart; no
    drop shadow and an even top and bottom, because most screens rotate it by
    180 degrees and some do not. The body is 100 tall: a size 60 caption,
    accents and descenders included, keeps about 16 from its edges."""
    w, h = 480, 116
    art = Art(w, h)
    box = (24, 8, w - 24, h - 8)
    body = art.mask(lambda d, a: rrect(d, a, box, 40, fill=255))
    art.fill(body, WHITE)
    edge = art.mask(lambda d, a: rrect(d, a, box, 40, outline=255, width=3))
    art.fill(edge, ROSE)
    return art.final()


# ---------------------------------------------------------------------------
# Calendar


def calendar_geometry():
    """Where the calendar's parts fall inside calBg, in image pixels from
    the top. The home screen puts the month title (size 70, height T) at y,
    the image's top edge 0.65 T above it, the weekday names 2 T + 10 below
    it and the six rows of cells 2 T + 90 r below it (r = 1..6)."""
    t = font_line_height(UI_FONT, 70)
    top_to_title = 0.65 * t
    rows = [top_to_title + 2 * t + CAL_ROW_STEP * r for r in range(1, 7)]
    weekdays = rows[0] - 80
    cell_half_h = DAY_CELL[1] * DAY_CELL_SCALE / 2
    columns = [CAL_ORIGIN_X + CAL_COLUMN_STEP * c for c in range(1, 8)]
    return {"title_h": t, "title": top_to_title, "weekdays": weekdays, "rows": rows,
            "columns": columns, "grid_top": rows[0] - cell_half_h, "grid_bottom": rows[-1] + cell_half_h}


def make_calBg():
    g = calendar_geometry()
    w = SCREEN_W
    h = math.ceil(g["grid_bottom"] + 34)
    art = Art(w, h)
    sheet = art.mask(lambda d, a: rrect(d, a, (0, 0, w, h), 36, fill=255))
    art.fill(sheet, gradient(art.img.size, [(0, IVORY), (1, day_or_night((255, 248, 242), CREAM))]))

    # The plum band holds the month title and the two arrows; its wavy foot
    # sits well below the arrows (title centre + 45).
    band_bottom = g["title"] + 78

    def band(d, a):
        pts = [(0, 0), (w, 0)]
        for i in range(0, 97):
            x = w - i * w / 96
            pts.append((x, band_bottom + 7 * math.sin(x / w * 2 * math.pi * 2.5)))
        d.polygon(a.pts(pts), fill=255)

    band_mask = ImageChops.multiply(art.mask(band), sheet)
    art.fill(band_mask, gradient(art.img.size, [(0, PLUM_SOFT), (band_bottom / h, PLUM)]))

    # nine small moons waxing from new to full across the foot of the band
    moon_row(art, w / 2, band_bottom - 24, 6.5, 30, with_alpha(WHITE, 80), with_alpha(CREAM, 170))

    # weekday header strip, centred on the weekday names
    wy = g["weekdays"]
    strip = art.mask(lambda d, a: rrect(d, a, (18, wy - 30, w - 18, wy + 30), 18, fill=255))
    art.fill(strip, with_alpha(BLUSH, 150))

    # (the weekend columns get their wash from calWeekend.png: which columns
    # they are depends on the first day of the week)

    # faint dotted guides between the rows, so empty cells still read as a grid
    def guides(d, a, col):
        for r in range(5):
            y = (g["rows"][r] + g["rows"][r + 1]) / 2
            x = 40
            while x < w - 40:
                disc(d, a, x, y, 1.3, col)
                x += 14

    art.glyph(guides, with_alpha(LINE, 255))
    edge = art.mask(lambda d, a: rrect(d, a, (1, 1, w - 1, h - 1), 35, outline=255, width=2))
    art.fill(ImageChops.multiply(edge, ImageChops.invert(band_mask)), LINE)
    return art.final()


def make_calWeekend():
    """A faint rose wash behind one weekend column of the calendar: one
    column step wide less a gap, from 8 above the first row of cells to 8
    below the last. The home screen puts one behind Saturday's column and
    one behind Sunday's, wherever the first day of the week puts them."""
    g = calendar_geometry()
    w = math.ceil(CAL_COLUMN_STEP - 12)
    h = math.ceil(g["grid_bottom"] - g["grid_top"] + 16)
    art = Art(w, h)
    wash = art.mask(lambda d, a: rrect(d, a, (0, 0, w, h), 22, fill=255))
    art.fill(wash, with_alpha(ROSE_LIGHT, 70))
    return art.final()


def day_body_box():
    """The drawn cell inside the 100 x 74 cell image, centred on its number."""
    w, h = DAY_CELL
    cx, cy = w / 2, h / 2 + DAY_BODY_DROP
    bw, bh = DAY_BODY
    return (cx - bw / 2, cy - bh / 2, cx + bw / 2, cy + bh / 2)


def day_cell(fill, border, mark=None):
    w, h = DAY_CELL
    art = Art(w, h)
    box = day_body_box()
    body = art.mask(lambda d, a: rrect(d, a, box, 16, fill=255))
    art.shadow(body, blur=1.5, offset=(0, 1), alpha=40)
    art.fill(body, fill)
    edge = art.mask(lambda d, a: rrect(d, a, box, 16, outline=255, width=2))
    art.fill(edge, border)
    if mark:
        mark(art, box)
    return art.final()


def make_btChoseDay():
    return day_cell(gradient((DAY_CELL[0] * SS, DAY_CELL[1] * SS), [(0, WHITE), (1, day_or_night((255, 249, 246), mix(WHITE, CREAM, 0.5)))]), LINE)


def make_btExPreiods():
    # A day with notes: the same cell filled with a light rose (black day
    # numbers stay legible on it) and a small white heart in the corner.
    def heart(art, box):
        art.glyph(lambda d, a, c: d.polygon(a.pts(heart_points(box[2] - 12, box[1] + 11, 13)), fill=c), WHITE)

    return day_cell(gradient((DAY_CELL[0] * SS, DAY_CELL[1] * SS), [(0, MARKED[0]), (1, MARKED[1])]),
                    ROSE, heart)


def make_btToday():
    """Today's mark: a plum ring round the whole of today's cell, so the day
    is seen at once and its number stays clear, on a plain cell and on a
    marked (rose) one alike. The screen puts this image's centre 0.3 cell
    sizes left of and below the cell's centre, at a scale of 0.8, so the ring
    is drawn off the image's centre by that much, round the cell's body."""
    cell_w, cell_h = DAY_CELL[0] * DAY_CELL_SCALE, DAY_CELL[1] * DAY_CELL_SCALE
    bx0, by0, bx1, by1 = day_body_box()
    body_w, body_h = (bx1 - bx0) * DAY_CELL_SCALE, (by1 - by0) * DAY_CELL_SCALE  # design units
    gap, thick = 4, 5  # design units between the body and the ring, and the ring's width
    ring_w, ring_h = body_w + 2 * (gap + thick), body_h + 2 * (gap + thick)
    # From the image's centre to the ring's centre, in image pixels (y down).
    dx = 0.3 * cell_w / TODAY_SCALE
    dy = -(0.3 * cell_h - DAY_BODY_DROP * DAY_CELL_SCALE) / TODAY_SCALE
    half_w, half_h = ring_w / 2 / TODAY_SCALE, ring_h / 2 / TODAY_SCALE
    w = 2 * math.ceil(abs(dx) + half_w + 4)
    h = 2 * math.ceil(abs(dy) + half_h + 4)
    art = Art(w, h)
    cx, cy = w / 2 + dx, h / 2 + dy
    box = (cx - half_w, cy - half_h, cx + half_w, cy + half_h)
    radius = (16 * DAY_CELL_SCALE + gap + thick) / TODAY_SCALE
    t = thick / TODAY_SCALE
    ring_mask = art.mask(lambda d, a: rrect(d, a, box, radius, outline=255, width=t))
    art.shadow(ring_mask, blur=1.5, alpha=60)
    art.fill(ring_mask, GLYPH)
    return art.final()


# ---------------------------------------------------------------------------
# Buttons


def make_btBack():
    # On the mid-tone title bar: a cream disc with a plum chevron.
    size = 90
    art = Art(size, size)
    c = size / 2
    body = art.mask(lambda d, a: disc(d, a, c, c, 34, 255))
    art.shadow(body, blur=2.5, offset=(0, 2), alpha=70)
    art.fill(body, CREAM)
    art.glyph(lambda d, a, col: g_chevron(d, a, col, c - 3, c, 58, -1), PLUM)
    return art.final()


def make_heart_button(filled):
    size = 84
    art = Art(size, size)
    c = size / 2
    body = art.mask(lambda d, a: disc(d, a, c, c, 35, 255))
    art.shadow(body, blur=2.5, offset=(0, 2), alpha=55)
    art.fill(body, WHITE)
    art.fill(art.mask(lambda d, a: ring(d, a, c, c, 35, 2.5, 255)), ROSE_LIGHT)
    pts = heart_points(c, c + 1, 42)
    if filled:
        art.glyph(lambda d, a, col: d.polygon(a.pts(pts), fill=col), ROSE_DEEP)
        art.glyph(lambda d, a, col: stroke(d, a, [(c - 12, c - 6), (c - 9, c - 10), (c - 4, c - 11)], 3, col),
                  with_alpha(WHITE, 170))
    else:
        art.glyph(lambda d, a, col: stroke(d, a, pts + [pts[0]], 4, col), ROSE)
    return art.final()


def make_check(on):
    size = 78
    art = Art(size, size)
    c = size / 2
    body = art.mask(lambda d, a: disc(d, a, c, c, 29, 255))
    art.shadow(body, blur=2, offset=(0, 1.5), alpha=50)
    art.fill(body, WHITE)
    art.fill(art.mask(lambda d, a: ring(d, a, c, c, 29, 4, 255)), GLYPH if on else mix(LINE, ROSE, 0.35))
    if on:
        dot = art.mask(lambda d, a: disc(d, a, c, c, 16, 255))
        art.fill(dot, gradient(art.img.size, [(0.3, ROSE), (0.7, ROSE_DEEP)]))
    return art.final()


def make_btChat():
    return chip(110, g_plane, "primary", glyph_scale=0.50)


def make_icon():
    size = 256
    art = Art(size, size)
    tile = art.mask(lambda d, a: rrect(d, a, (8, 8, size - 8, size - 8), 56, fill=255))
    art.shadow(tile, blur=5, offset=(0, 3), alpha=70)
    art.fill(tile, gradient(art.img.size, [(0, ROSE), (1, ROSE_DEEP)]))
    art.glyph(lambda d, a, col: crescent(d, a, 118, 126, 78, col, cut=0.55, tilt=-30), CREAM)
    art.glyph(lambda d, a, col: d.polygon(a.pts(heart_points(170, 150, 54)), fill=col), WHITE)
    art.glyph(lambda d, a, col: d.polygon(a.pts(star_points(186, 70, 14, 6)), fill=col), with_alpha(CREAM, 230))
    return art.final()


# ---------------------------------------------------------------------------
# Slide-out menu


def make_bgShowMn():
    """Drawer panel, 280 x 2240: parked 400 off screen, so at most 400 wide;
    vertically centred and tall enough for screens up to 960 x 2240 (21:9).
    Both long edges carry the same soft shadow, because the left drawer shows
    its right edge and the right drawer its left edge."""
    w, h = 280, 2240
    edge = 14  # shadow band on each long side
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    body = gradient((w - 2 * edge, h), [(0, IVORY), (0.5, CREAM), (1, mix(CREAM, BLUSH, 0.7))])
    img.paste(body, (edge, 0))
    d = ImageDraw.Draw(img)
    for i in range(edge):
        a = round(70 * (1 - (i + 1) / (edge + 1)) ** 2)
        d.line([(edge - 1 - i, 0), (edge - 1 - i, h)], fill=with_alpha(PLUM, a))
        d.line([(w - edge + i, 0), (w - edge + i, h)], fill=with_alpha(PLUM, a))
    d.line([(edge, 0), (edge, h)], fill=with_alpha(ROSE_LIGHT, 255), width=2)
    d.line([(w - edge - 2, 0), (w - edge - 2, h)], fill=with_alpha(ROSE_LIGHT, 255), width=2)
    art = Art(w, h, ss=1)
    art.img = img

    # nine moon phases low on the panel; only tall screens see them
    moons = Art(w, 120)
    moon_row(moons, w / 2, 60, 9, 30, with_alpha(ROSE, 120), with_alpha(ROSE, 110))
    art.img.alpha_composite(moons.final(), (0, 1960))
    return art.img


def make_bgShowMn2():
    """Drawer header, 184 x 72 (276 x 108 at its scale of 1.5, inside the
    280-wide drawer): the app's name beside a crescent, the one image that
    carries text."""
    w, h = 184, 72
    art = Art(w, h)
    box = (4, 4, w - 4, h - 6)
    body = art.mask(lambda d, a: rrect(d, a, box, 16, fill=255))
    art.shadow(body, blur=2.5, offset=(0, 2), alpha=70)
    art.fill(body, gradient(art.img.size, [(0, PLUM_SOFT), (1, PLUM)]))
    cy = (box[1] + box[3]) / 2
    art.glyph(lambda d, a, col: crescent(d, a, 30, cy, 16, col, cut=0.55, tilt=-30), CREAM)
    art.glyph(lambda d, a, col: d.polygon(a.pts(star_points(43, cy - 13, 4, 1.8)), fill=col), with_alpha(CREAM, 220))
    text = "Nine Moons"
    left, right = 54, w - 12
    d = ImageDraw.Draw(art.img)
    size = 30
    while True:  # the largest size that fits beside the moon
        font = ImageFont.truetype(str(UI_FONT), size * SS)
        x0, y0, x1, y1 = d.textbbox((0, 0), text, font=font, stroke_width=SS // 2)
        if x1 - x0 <= art.s(right - left) or size <= 12:
            break
        size -= 1
    tx = art.s(left) + (art.s(right - left) - (x1 - x0)) / 2 - x0
    ty = art.s(cy) - (y1 + y0) / 2
    d.text((tx, ty), text, font=font, fill=with_alpha(CREAM, 255), stroke_width=SS // 2,
           stroke_fill=with_alpha(CREAM, 255))
    return art.final()


# ---------------------------------------------------------------------------
# Home guidance


def make_bg_Item_title():
    """"Reminder" strip, 640 x 60 (960 x 90 at its scale of 1.5). A dark
    bar, rounded at the top, that caps the note panel hanging below it: its
    ends line up with the panel's sides (3 px in from the image's edge)."""
    w, h = 640, 60
    art = Art(w, h)
    box = (3, 2, w - 3, h)

    def shape(d, a):
        rrect(d, a, box, 14, fill=255)
        d.rectangle([a.s(box[0]), a.s(h - 20), a.s(box[2]), a.s(h)], fill=255)

    body = art.mask(shape)
    art.fill(body, gradient(art.img.size, [(0, PLUM), (0.55, PLUM_SOFT), (1, ROSE_DEEP)], vertical=False))
    art.glyph(lambda d, a, col: stroke(d, a, heart_points(w - 40, h / 2 + 1, 22) + [heart_points(w - 40, h / 2 + 1, 22)[0]], 2.2, col),
              with_alpha(WHITE, 170))
    art.glyph(lambda d, a, col: d.polygon(a.pts(star_points(w - 72, h / 2 - 8, 5, 2.2)), fill=col), with_alpha(WHITE, 140))
    return art.final()


def make_bg_home_note():
    """Guidance panel, 632 x 600 (948 x 900 at 1.5): hangs from 30 px above
    the strip's centre, so its top edge hides behind the strip. The week
    texts of the language files fill at most 700 units from 204 below the
    strip's centre (stage, two week texts and the food lines, wrapped at 768),
    so 900 backs them with a margin; the calendar below starts clear of it on
    screens taller than about 1600 units and covers its foot on shorter ones."""
    w, h = 632, 600
    art = Art(w, h)
    box = (3, 0, w - 3, h - 5)

    def shape(d, a):
        rrect(d, a, box, 22, fill=255)
        d.rectangle([a.s(box[0]), 0, a.s(box[2]), a.s(40)], fill=255)

    body = art.mask(shape)
    art.shadow(body, blur=2.5, offset=(0, 2), alpha=45)
    art.fill(body, gradient(art.img.size, [(0, day_or_night((255, 253, 250), WHITE)), (1, day_or_night((255, 247, 242), CREAM))]))

    def edge(d, a):
        rrect(d, a, box, 22, outline=255, width=2)

    art.fill(ImageChops.multiply(art.mask(edge), art.mask(lambda d, a: d.rectangle([0, a.s(24), a.s(w), a.s(h)], fill=255))), LINE)
    return art.final()


def make_icon_item_home():
    # Bullet of a guidance line (42 units at its scale of 1.5): a sage disc
    # with a small white heart.
    size = 28
    art = Art(size, size)
    c = size / 2
    art.fill(art.mask(lambda d, a: disc(d, a, c, c, 11.5, 255)), SAGE)
    art.glyph(lambda d, a, col: d.polygon(a.pts(heart_points(c, c + 0.5, 12)), fill=col), WHITE)
    return art.final()


# ---------------------------------------------------------------------------
# Reminders and the weekly card.


def g_bell(d, art, c, cx, cy, s):
    """A bell: the reminders."""
    d.pieslice([art.s(cx - 0.26 * s), art.s(cy - 0.38 * s), art.s(cx + 0.26 * s), art.s(cy + 0.14 * s)],
               180, 360, fill=c)
    d.polygon(art.pts([(cx - 0.26 * s, cy - 0.13 * s), (cx + 0.26 * s, cy - 0.13 * s),
                       (cx + 0.36 * s, cy + 0.24 * s), (cx - 0.36 * s, cy + 0.24 * s)]), fill=c)
    disc(d, art, cx, cy + 0.32 * s, 0.09 * s, c)
    disc(d, art, cx, cy - 0.40 * s, 0.06 * s, c)


def g_cross(d, art, c, cx, cy, s):
    """A cross: remove."""
    k = 0.22 * s
    stroke(d, art, [(cx - k, cy - k), (cx + k, cy + k)], 0.12 * s, c)
    stroke(d, art, [(cx - k, cy + k), (cx + k, cy - k)], 0.12 * s, c)


def make_btAppointment():
    """The calendar's mark of a day with an appointment: a small plum disc
    with a white bell, 30 x 30, set on the cell's upper left corner, where
    the record marker's heart (upper right) and today's ring leave it clear."""
    size = 30
    art = Art(size, size)
    c = size / 2
    body = art.mask(lambda d, a: disc(d, a, c, c, 13, 255))
    art.fill(body, PLUM)
    art.fill(art.mask(lambda d, a: ring(d, a, c, c, 13, 1.6, 255)), WHITE)
    art.glyph(lambda d, a, col: g_bell(d, a, col, c, c + 0.5, 17), WHITE)
    return art.final()


# ---------------------------------------------------------------------------
# The kinds of note a day holds: the calendar's dots and the dialogs' badges,
# one colour per kind (Theme.h: kKind...).

_R = THEME.roles
KIND_COLOURS = {
    "intercourse": _R["kKindIntercourse"],
    "body": _R["kKindBody"],
    "measure": _R["kKindMeasure"],
    "medicine": _R["kKindMedicine"],
    "note": _R["kKindNote"],
}
KIND_DOT = 9  # pixels, shown at scale 1: the dot with its white edge, in the band under the number


def make_kind_dot(kind):
    """A noted day's kind under its number: a small disc in the kind's
    colour with a white edge, so it reads on the rose of a noted cell and on
    a plain one alike. Intercourse is a heart, as on its row."""
    size = KIND_DOT + 2
    art = Art(size, size)
    c = size / 2
    colour = KIND_COLOURS[kind]
    if kind == "intercourse":
        outer = art.mask(lambda d, a: d.polygon(a.pts(heart_points(c, c + 0.3, KIND_DOT + 2)), fill=255))
        inner = art.mask(lambda d, a: d.polygon(a.pts(heart_points(c, c + 0.3, KIND_DOT - 1.5)), fill=255))
    else:
        outer = art.mask(lambda d, a: disc(d, a, c, c, KIND_DOT / 2, 255))
        inner = art.mask(lambda d, a: disc(d, a, c, c, KIND_DOT / 2 - 1.5, 255))
    art.fill(outer, WHITE)
    art.fill(inner, colour)
    return art.final()


def g_pulse(d, art, c, cx, cy, s):
    """A pulse line: how the body feels (symptoms)."""
    stroke(d, art, [(cx - 0.42 * s, cy + 0.02 * s), (cx - 0.18 * s, cy + 0.02 * s), (cx - 0.06 * s, cy - 0.30 * s),
                    (cx + 0.08 * s, cy + 0.32 * s), (cx + 0.20 * s, cy + 0.02 * s), (cx + 0.42 * s, cy + 0.02 * s)],
           0.09 * s, c)


def g_smile(d, art, c, cx, cy, s):
    """A smiling face: moods."""
    ring(d, art, cx, cy, 0.40 * s, 0.08 * s, c)
    disc(d, art, cx - 0.14 * s, cy - 0.10 * s, 0.055 * s, c)
    disc(d, art, cx + 0.14 * s, cy - 0.10 * s, 0.055 * s, c)
    w = art.s(0.07 * s)
    d.arc([art.s(cx - 0.20 * s), art.s(cy - 0.12 * s), art.s(cx + 0.20 * s), art.s(cy + 0.24 * s)], 25, 155,
          fill=c, width=round(w))


def g_thermometer(d, art, c, cx, cy, s):
    """A thermometer: the body temperature."""
    disc(d, art, cx, cy + 0.26 * s, 0.15 * s, c)
    stroke(d, art, [(cx, cy + 0.20 * s), (cx, cy - 0.34 * s)], 0.15 * s, c)
    stroke(d, art, [(cx, cy + 0.10 * s), (cx, cy - 0.28 * s)], 0.05 * s, ERASE)
    for k in range(3):
        y = cy - (0.26 - 0.12 * k) * s
        stroke(d, art, [(cx + 0.14 * s, y), (cx + 0.24 * s, y)], 0.045 * s, c)


def g_scale(d, art, c, cx, cy, s):
    """A bathroom scale with its dial: the weight."""
    rrect(d, art, (cx - 0.38 * s, cy - 0.34 * s, cx + 0.38 * s, cy + 0.38 * s), 0.12 * s, fill=c)
    disc(d, art, cx, cy - 0.08 * s, 0.19 * s, ERASE)
    disc(d, art, cx, cy - 0.08 * s, 0.12 * s, c)
    disc(d, art, cx, cy - 0.08 * s, 0.08 * s, ERASE)
    stroke(d, art, [(cx, cy - 0.08 * s), (cx + 0.08 * s, cy - 0.17 * s)], 0.04 * s, c)
    stroke(d, art, [(cx - 0.20 * s, cy + 0.24 * s), (cx + 0.20 * s, cy + 0.24 * s)], 0.05 * s, ERASE)


def g_pill(d, art, c, cx, cy, s):
    """A capsule lying across: medicine."""
    a, b = (cx - 0.24 * s, cy + 0.24 * s), (cx + 0.24 * s, cy - 0.24 * s)
    stroke(d, art, [a, b], 0.30 * s, c)
    stroke(d, art, [(cx - 0.02 * s, cy + 0.02 * s), (cx + 0.24 * s, cy - 0.24 * s)], 0.18 * s, ERASE)
    stroke(d, art, [(cx - 0.17 * s, cy - 0.17 * s), (cx + 0.17 * s, cy + 0.17 * s)], 0.03 * s, ERASE)


DIALOG_BADGES = {
    "symptoms": ("body", g_pulse),
    "moods": ("body", g_smile),
    "temperature": ("measure", g_thermometer),
    "weight": ("measure", g_scale),
    "medicine": ("medicine", g_pill),
    "note": ("note", g_note),
}


def make_dialog_badge(name):
    """The badge beside a day dialog's title: a disc in the kind's colour
    with the dialog's own white glyph, so that the six dialogs part by
    colour and picture, not by their title alone."""
    kind, glyph = DIALOG_BADGES[name]
    size = 96
    art = Art(size, size)
    c = size / 2
    body = art.mask(lambda d, a: disc(d, a, c, c, size * 0.44, 255))
    art.shadow(body, blur=size * 0.03, offset=(0, size * 0.02), alpha=60)
    art.fill(body, KIND_COLOURS[kind])
    art.glyph(lambda d, a, col: glyph(d, a, col, c, c, size * 0.56), WHITE)
    return art.final()


SIZE_PICTURE = 180  # the weekly card shows them at scale 1 in a 180 box


def size_picture(draw):
    """A baby-size picture: a soft cream disc as the ground and the object
    drawn on it, all in our palette's warm shades with a plum outline."""
    w = SIZE_PICTURE
    art = Art(w, w)
    c = w / 2
    ground = art.mask(lambda d, a: disc(d, a, c, c, 86, 255))
    art.fill(ground, gradient(art.img.size, [(0, day_or_night((255, 246, 238), mix(WHITE, ROSE_LIGHT, 0.45))),
                                              (1, day_or_night((252, 232, 226), mix(WHITE, ROSE_LIGHT, 0.2)))]))
    art.fill(art.mask(lambda d, a: ring(d, a, c, c, 86, 2, 255)), ROSE_LIGHT)
    draw(art, c)
    return art.final()


def blob(art, colour, shape, outline=PLUM_DEEP, width=2.5):
    m = art.mask(shape)
    art.shadow(m, blur=2, offset=(0, 2), alpha=40)
    art.fill(m, colour)
    edge = m.filter(ImageFilter.MaxFilter(3)).point(lambda v: 255 if v > 0 else 0)
    inner = m.filter(ImageFilter.MinFilter(round(width * SS) | 1))
    art.fill(ImageChops.subtract(edge, inner), with_alpha(outline, 150))


def leaf(d, a, x, y, length, angle, width=0.38):
    pts = []
    for i in range(41):
        t = i / 40
        r = math.sin(math.pi * t) * length * width / 2
        pts.append((t * length, r))
    pts += [(t * length, -math.sin(math.pi * t) * length * width / 2) for t in [i / 40 for i in range(40, -1, -1)]]
    ca, sa = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    d.polygon(a.pts([(x + px * ca - py * sa, y + px * sa + py * ca) for px, py in pts]), fill=255)


def ellipse(d, a, cx, cy, rx, ry):
    d.ellipse([a.s(cx - rx), a.s(cy - ry), a.s(cx + rx), a.s(cy + ry)], fill=255)


def dots(art, pts, r, colour):
    art.fill(art.mask(lambda d, a: [disc(d, a, x, y, r, 255) for x, y in pts]), colour)


GREEN = (120, 170, 96)
GREEN_DEEP = (84, 134, 70)


def make_size_seed():
    def draw(art, c):
        blob(art, (196, 150, 98), lambda d, a: ellipse(d, a, c, c, 10, 14))
    return size_picture(draw)


def make_size_blueberry():
    def draw(art, c):
        blob(art, (88, 96, 170), lambda d, a: disc(d, a, c, c + 4, 26, 255))
        art.fill(art.mask(lambda d, a: d.polygon(a.pts(star_points(c, c - 16, 9, 4)), fill=255)), (60, 62, 120))
    return size_picture(draw)


def make_size_raspberry():
    def draw(art, c):
        pts = [(c + dx * 11, c + 8 + dy * 11) for dy in (-1.5, -0.5, 0.5, 1.5) for dx in (-1.5, -0.5, 0.5, 1.5)
               if abs(dx) + abs(dy) < 2.6]
        blob(art, (214, 70, 100), lambda d, a: [disc(d, a, x, y, 8.5, 255) for x, y in pts])
        dots(art, [(x - 2, y - 2) for x, y in pts], 2.2, with_alpha(SHINE, 120))
        art.fill(art.mask(lambda d, a: leaf(d, a, c - 2, c - 16, 22, -150)), GREEN)
        art.fill(art.mask(lambda d, a: leaf(d, a, c + 2, c - 16, 22, -30)), GREEN)
    return size_picture(draw)


def make_size_strawberry():
    def draw(art, c):
        heart = heart_points(c, c + 12, 70)
        blob(art, (226, 64, 80), lambda d, a: d.polygon(a.pts(heart), fill=255))
        dots(art, [(c + dx, c + 12 + dy) for dx, dy in ((-14, -4), (0, 2), (14, -4), (-7, 14), (7, 14), (0, 26))],
             2, (255, 230, 150))
        for ang in (-160, -120, -60, -20):
            art.fill(art.mask(lambda d, a, ang=ang: leaf(d, a, c, c - 14, 22, ang)), GREEN)
    return size_picture(draw)


def citrus(colour, rx, ry):
    def draw(art, c):
        blob(art, colour, lambda d, a: ellipse(d, a, c, c + 6, rx, ry))
        dots(art, [(c - rx * 0.45, c - ry * 0.35 + 6)], rx * 0.18, with_alpha(SHINE, 110))
        art.fill(art.mask(lambda d, a: leaf(d, a, c + 2, c + 6 - ry, 30, -40)), GREEN)
    return draw


def make_size_lime():
    return size_picture(citrus((132, 190, 72), 34, 30))


def make_size_lemon():
    return size_picture(citrus((246, 212, 72), 46, 36))


def make_size_avocado():
    def draw(art, c):
        blob(art, (92, 128, 60), lambda d, a: (ellipse(d, a, c, c + 18, 40, 44), ellipse(d, a, c, c - 20, 26, 30)))
        art.fill(art.mask(lambda d, a: (ellipse(d, a, c, c + 18, 31, 35), ellipse(d, a, c, c - 18, 18, 22))),
                 (214, 228, 140))
        blob(art, (150, 96, 56), lambda d, a: disc(d, a, c, c + 22, 18, 255), width=1.5)
    return size_picture(draw)


def make_size_banana():
    def draw(art, c):
        def shape(d, a):
            outer = [(c + 70 * math.cos(t), c - 40 + 70 * math.sin(t)) for t in
                     [math.radians(20 + i * 3.5) for i in range(41)]]
            inner = [(c + 10 + 52 * math.cos(t), c - 54 + 52 * math.sin(t)) for t in
                     [math.radians(160 - i * 3.5) for i in range(41)]]
            d.polygon(a.pts(outer + inner), fill=255)
        blob(art, (250, 214, 80), shape)
        art.fill(art.mask(lambda d, a: ellipse(d, a, c + 64, c - 18, 5, 5)), (110, 80, 40))
    return size_picture(draw)


def make_size_corn():
    def draw(art, c):
        blob(art, (246, 200, 70), lambda d, a: ellipse(d, a, c, c - 6, 24, 62))
        dots(art, [(c + dx * 12, c - 50 + dy * 13) for dy in range(8) for dx in (-1, 0, 1)], 4.5, (236, 176, 50))
        art.fill(art.mask(lambda d, a: leaf(d, a, c - 6, c + 70, 80, -100, 0.45)), GREEN)
        art.fill(art.mask(lambda d, a: leaf(d, a, c + 6, c + 70, 80, -80, 0.45)), GREEN_DEEP)
    return size_picture(draw)


def make_size_aubergine():
    def draw(art, c):
        blob(art, (110, 60, 120), lambda d, a: (ellipse(d, a, c + 8, c + 16, 36, 50), ellipse(d, a, c - 6, c - 26, 22, 30)))
        dots(art, [(c - 14, c + 4)], 7, with_alpha(SHINE, 90))
        art.fill(art.mask(lambda d, a: (leaf(d, a, c - 8, c - 52, 34, -150, 0.5), leaf(d, a, c - 8, c - 52, 34, -20, 0.5))),
                 GREEN)
        art.fill(art.mask(lambda d, a: d.rectangle([a.s(c - 11), a.s(c - 76), a.s(c - 5), a.s(c - 52)], fill=255)),
                 GREEN_DEEP)
    return size_picture(draw)


def make_size_pineapple():
    def draw(art, c):
        blob(art, (232, 168, 60), lambda d, a: ellipse(d, a, c, c + 22, 36, 48))
        def grid(d, a):
            for k in range(-4, 5):
                d.line(a.pts([(c - 40 + k * 16, c - 30), (c + 40 + k * 16, c + 74)]), fill=255, width=a.s(2))
                d.line(a.pts([(c + 40 + k * 16, c - 30), (c - 40 + k * 16, c + 74)]), fill=255, width=a.s(2))
        lines = ImageChops.multiply(art.mask(grid), art.mask(lambda d, a: ellipse(d, a, c, c + 22, 33, 45)))
        art.fill(lines, (190, 122, 40))
        for ang, ln in ((-90, 48), (-120, 40), (-60, 40), (-145, 32), (-35, 32)):
            art.fill(art.mask(lambda d, a, ang=ang, ln=ln: leaf(d, a, c, c - 22, ln, ang, 0.3)), GREEN)
    return size_picture(draw)


def make_size_watermelon():
    def draw(art, c):
        blob(art, (86, 150, 70), lambda d, a: ellipse(d, a, c, c + 4, 62, 54))
        def stripes(d, a):
            for k in range(-3, 4):
                x = c + k * 17
                d.line(a.pts([(x, c - 54), (x + 0.001, c + 62)]), fill=255, width=a.s(6))
        inside = ImageChops.multiply(art.mask(stripes), art.mask(lambda d, a: ellipse(d, a, c, c + 4, 60, 52)))
        art.fill(inside, (52, 108, 50))
        dots(art, [(c - 26, c - 22)], 9, with_alpha(SHINE, 70))
    return size_picture(draw)


def make_weekCard():
    """The weekly card on home, 912 x 260: spans the guidance panel's width
    below it; the baby-size picture (180) sits in its left 220 with a margin
    above and below, the three lines of text to its right."""
    w, h = 912, 260
    art = Art(w, h)
    box = (3, 2, w - 3, h - 5)
    body = art.mask(lambda d, a: rrect(d, a, box, 26, fill=255))
    art.shadow(body, blur=2.5, offset=(0, 2), alpha=45)
    art.fill(body, gradient(art.img.size, [(0, day_or_night((255, 253, 250), WHITE)), (1, day_or_night((255, 244, 240), mix(WHITE, CREAM, 0.5)))], vertical=False))
    art.fill(art.mask(lambda d, a: rrect(d, a, box, 26, outline=255, width=2)), LINE)
    # a sage band down the left edge, the card's one accent
    band = ImageChops.multiply(body, art.mask(lambda d, a: d.rectangle([0, 0, a.s(12), a.s(h)], fill=255)))
    art.fill(band, SAGE)
    return art.final()


SIZE_PICTURES = {
    "seed": make_size_seed, "blueberry": make_size_blueberry, "raspberry": make_size_raspberry,
    "strawberry": make_size_strawberry, "lime": make_size_lime, "lemon": make_size_lemon,
    "avocado": make_size_avocado, "banana": make_size_banana, "corn": make_size_corn,
    "aubergine": make_size_aubergine, "pineapple": make_size_pineapple, "watermelon": make_size_watermelon,
}


# ---------------------------------------------------------------------------

IMAGES = {
    "bg1.jpg": make_bg1,
    "bg2.jpg": make_bg2,
    "bg3.jpg": make_bg3,
    "banner2.png": make_banner2,
    "bannerBT.png": make_bannerBT,
    "bannerBT2.png": make_bannerBT2,
    "bannerBT3.png": make_bannerBT3,
    "textBG.png": make_textBG,
    "calBg.png": make_calBg,
    "calWeekend.png": make_calWeekend,
    "icon_item_home.png": make_icon_item_home,
    "bg_home_note.png": make_bg_home_note,
    "bg_Item_title.png": make_bg_Item_title,
    "icon.png": make_icon,
    "bt/btLow.png": make_btLow,
    "bt/btAdds.png": lambda: chip(84, g_plus, "primary"),
    "bt/btBack.png": make_btBack,
    "bt/btInter.png": lambda: make_heart_button(False),
    "bt/btInterOn.png": lambda: make_heart_button(True),
    "bt/btCheckOn.png": lambda: make_check(True),
    "bt/btCheckOff.png": lambda: make_check(False),
    "bt/btExPreiods.png": make_btExPreiods,
    "bt/btArr.png": lambda: chip(90, lambda d, a, c, x, y, s: g_chevron(d, a, c, x + 0.03 * s, y, s, 1), "primary",
                                 glow_only=True),
    "bt/btToday.png": make_btToday,
    "bt/btChoseDay.png": make_btChoseDay,
    "bt/btChat.png": make_btChat,
    "menu/bgShowMn.png": make_bgShowMn,
    "menu/bgShowMn2.png": make_bgShowMn2,
    "menu/btMenu.png": lambda: chip(44, g_hamburger, "primary"),
    "menu/btMenu2.png": lambda: chip(44, g_share, "primary"),
    "menu/btHome.png": lambda: chip(46, g_house, "soft"),
    "menu/btNote.png": lambda: chip(46, g_note, "soft"),
    "menu/btChart.png": lambda: chip(46, g_chart, "soft"),
    "menu/btChat.png": lambda: chip(46, g_bubble, "soft"),
    "menu/btSt.png": lambda: chip(46, g_gear, "soft"),
    "menu/btRate.png": lambda: chip(46, g_star, "soft"),
    "menu/btShare.png": lambda: chip(46, g_share, "soft"),
    "menu/btKick.png": lambda: chip(46, g_foot, "soft"),
    "menu/btContraction.png": lambda: chip(46, g_stopwatch, "soft"),
    "bt/btKick.png": lambda: chip(90, g_foot, "primary"),
    "bt/btRound.png": make_btRound,

    "menu/btRemind.png": lambda: chip(46, g_bell, "soft"),
    "bt/btAppointment.png": make_btAppointment,
    "bt/btRemove.png": lambda: chip(70, g_cross, "soft"),
    "weekCard.png": make_weekCard,
    **{f"bt/dot_{kind}.png": (lambda k=kind: make_kind_dot(k)) for kind in KIND_COLOURS},
    **{f"dlg/{name}.png": (lambda n=name: make_dialog_badge(n)) for name in DIALOG_BADGES},
    **{f"size/{name}.png": fn for name, fn in SIZE_PICTURES.items()},
}


# The pictures with a light ground, which the dark screens need in the dark
# palette's grounds: the backgrounds, bars and rows, edit boxes, the calendar
# and its cells, the home panels, the drawer and the white chips. The rest
# (rose chips, badges, dots) read on both grounds.
DARK_IMAGES = [
    "bg1.jpg", "bg2.jpg", "bg3.jpg", "banner2.png", "bannerBT.png", "bannerBT2.png", "bannerBT3.png",
    "textBG.png", "calBg.png", "calWeekend.png", "bt/btChoseDay.png", "bt/btExPreiods.png", "bt/btToday.png",
    "bg_home_note.png", "weekCard.png", "menu/bgShowMn.png", "bt/btCheckOn.png", "bt/btCheckOff.png",
    "bt/btInter.png", "bt/btInterOn.png", "bt/btRemove.png", "bt/btRound.png",
    "menu/btHome.png", "menu/btNote.png", "menu/btChart.png", "menu/btChat.png", "menu/btSt.png",
    "menu/btRate.png", "menu/btShare.png", "menu/btKick.png", "menu/btContraction.png", "menu/btRemind.png",
    *[f"size/{name}.png" for name in SIZE_PICTURES],
]


def save(img, name):
    path = OUT / name
    path.parent.mkdir(parents=True, exist_ok=True)
    if name.endswith(".jpg"):
        img.convert("RGB").save(path, "JPEG", quality=88, optimize=True)
    else:
        img.convert("RGBA").save(path, "PNG", optimize=True)
    return path


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", nargs="*", help="names to draw (default: all)")
    parser.add_argument("--dark", action="store_true", help="draw the dark set into assets/img/dark/")
    args = parser.parse_args(argv[1:])
    if args.dark:
        use_night()
    names = args.only or (DARK_IMAGES if args.dark else list(IMAGES))
    for name in names:
        img = IMAGES[name]()
        path = save(img, name)
        print(f"{img.size[0]:5d} x {img.size[1]:<5d} {path.relative_to(ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
