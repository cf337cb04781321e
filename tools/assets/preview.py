#!/usr/bin/env python3
"""Mocks a few screens from the images and fonts in assets/, by the layout
rules the screens follow, to judge the image sizes and colours by eye.

Usage: /usr/bin/python3 tools/assets/preview.py OUTDIR [--height H ...]
Options: --lang en|vn and --week N pick the guidance texts of the home screen
from assets/lang (default: English, week 16).

Writes OUTDIR/<screen>-960x<H>.png for the home screen, the day note screen,
the first-run setup, the settings list and the passcode screen, at
960 x 640 and 960 x 2080 unless heights are given, and prints the text
contrast of the images that carry text.

This is a developer's sketch, not the app: it knows only the few rules it
copies (positions in design units, origin bottom-left, labels as tall as
the font's ascent plus descent) and draws sample texts. Scroll views are
shown at their starting position.
"""
import argparse
import math
import pathlib
import sys

from fontTools.ttLib import TTFont
from PIL import Image, ImageDraw, ImageFont

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
UI = "UVNCatBienNhe_R.ttf"
TIMES = "UTMTimesBold.ttf"
W = 960

# The screens' colour words, in the shades of src/ui/Theme.h.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import theme  # noqa: E402  (tools/assets/theme.py)

_ROLES = theme.load().roles
BLACK, WHITE, RED, BLUE = _ROLES["kText"], _ROLES["kTextOnDark"], _ROLES["kAlert"], _ROLES["kCountdown"]
ORANGE, GUIDE = _ROLES["kValue"], _ROLES["kGuidance"]
PRIMARY = _ROLES["kButtonPrimary"]  # the tint of a filled caption button
MAGENTA = _ROLES["kDescription"]

_fonts = {}
_metrics = {}


def font(name, size):
    key = (name, size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(str(ASSETS / "fonts" / name), size)
    return _fonts[key]


def ascent_descent(name, size):
    if name not in _metrics:
        t = TTFont(str(ASSETS / "fonts" / name))
        _metrics[name] = (t["hhea"].ascent, t["hhea"].descent, t["head"].unitsPerEm)
    a, d, upm = _metrics[name]
    return math.ceil(a * size / upm), math.ceil(-d * size / upm)


def image(name):
    return Image.open(ASSETS / "img" / name).convert("RGBA")


class Screen:
    """Nodes are collected with a z-order and drawn at the end, lowest first
    (stable for equal z), like the scene graph does."""

    def __init__(self, h, ground=(0, 0, 0)):
        self.h = h
        self.nodes = []
        self.ground = ground

    # --- nodes -------------------------------------------------------------
    def sprite(self, name, x, y, anchor=(0.5, 0.5), sx=1.0, sy=None, rot=0, opacity=255, z=0, size=None):
        img = image(name)
        sy = sx if sy is None else sy
        w, h = img.size
        self.nodes.append((z, len(self.nodes), ("sprite", img, x, y, anchor, sx, sy, rot, opacity, size)))
        return w, h

    def label(self, text, size, colour, x, y, anchor=(0.5, 0.5), sx=1.0, sy=1.0, name=UI, wrap=0, opacity=255, z=0):
        lines = wrap_text(text, font(name, size), wrap) if wrap else [text]
        asc, desc = ascent_descent(name, size)
        lh = asc + desc
        w = max(font(name, size).getlength(l) for l in lines) if text else 0
        h = lh * len(lines) if text else 0
        self.nodes.append((z, len(self.nodes), ("label", lines, size, name, colour, x, y, anchor, sx, sy, opacity, w, h)))
        return w, h

    # --- drawing -----------------------------------------------------------
    def render(self):
        canvas = Image.new("RGBA", (W, self.h), self.ground + (255,))
        for _, _, node in sorted(self.nodes, key=lambda n: (n[0], n[1])):
            if node[0] == "sprite":
                self._sprite(canvas, *node[1:])
            else:
                self._label(canvas, *node[1:])
        return canvas

    def _place(self, canvas, img, x, y, anchor, opacity):
        if opacity < 255:
            a = img.getchannel("A").point(lambda v: v * opacity // 255)
            img.putalpha(a)
        left = round(x - anchor[0] * img.size[0])
        top = round(self.h - y - (1 - anchor[1]) * img.size[1])
        layer = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
        layer.paste(img, (left, top))
        canvas.alpha_composite(layer)

    def _sprite(self, canvas, img, x, y, anchor, sx, sy, rot, opacity, size):
        w, h = size or (max(1, round(img.size[0] * sx)), max(1, round(img.size[1] * sy)))
        img = img.resize((w, h), Image.LANCZOS)
        if rot:
            img = img.rotate(-rot, resample=Image.BICUBIC, expand=True)
            anchor = (0.5, 0.5)
        self._place(canvas, img, x, y, anchor, opacity)

    def _label(self, canvas, lines, size, name, colour, x, y, anchor, sx, sy, opacity, w, h):
        if not lines or not lines[0]:
            return
        asc, desc = ascent_descent(name, size)
        img = Image.new("RGBA", (max(1, math.ceil(w)), max(1, h)), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        for i, line in enumerate(lines):
            d.text((0, i * (asc + desc) + asc), line, font=font(name, size), fill=colour + (255,), anchor="ls")
        img = img.resize((max(1, round(img.size[0] * sx)), max(1, round(img.size[1] * sy))), Image.LANCZOS)
        self._place(canvas, img, x, y, anchor, opacity)


def wrap_text(text, f, width):
    words, lines, cur = text.split(" "), [], ""
    for word in words:
        trial = (cur + " " + word).strip()
        if f.getlength(trial) <= width or not cur:
            cur = trial
        else:
            lines.append(cur)
            cur = word
    lines.append(cur)
    return lines


def cover(screen, name, cx, cy, z=-100):
    w, h = image(name).size
    s = max(W / w, screen.h / h)
    screen.sprite(name, cx, cy, sx=s, z=z)


def slide_menu(screen, z=50):
    h = screen.h
    for name, x, anchor in (("menu/btMenu.png", 30, (0, 0.5)), ("menu/btMenu2.png", W - 30, (1, 0.5))):
        bh = image(name).size[1] * 1.5
        screen.sprite(name, x, h - 50 - bh / 2, anchor=anchor, sx=1.5, z=z)


# ---------------------------------------------------------------------------


OPTIONS = {"lang": "en", "week": 16}


def guidance_texts():
    """The five guidance lines of the chosen week from lang/, or samples
    when the language file is not there."""
    path = ASSETS / "lang" / f"Localized_{OPTIONS['lang']}.json"
    if not path.exists():
        return ["Second trimester", "Week 16: the baby is about the size of an avocado.",
                "Most women first feel movements between 16 and 24 weeks.", "Food advice",
                "Eat fish twice a week, plenty of greens, and keep up your iron and calcium."]
    texts = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith('"') and '" = "' in line:
            key, _, value = line.partition('" = "')
            texts[key[1:]] = value.rstrip().rstrip(";").rstrip('"')
    w = OPTIONS["week"]
    stage = "stg1" if w <= 9 else "stg2" if w <= 19 else "stg3"
    food = next(k for lo, k in ((38, "foodRc6"), (31, "foodRc5"), (21, "foodRc4"), (19, "foodRc3"), (7, "foodRc2"),
                                (5, "foodRc1"), (0, "")) if w >= lo)
    return [texts.get(k, "") for k in (stage, f"week{w}", f"week{w}N", "foodRc" if w > 4 else "", food)]


def home(h, open_drawer=False):
    s = Screen(h)
    cover(s, "bg3.jpg", W / 2, h / 2)
    slide_menu(s)
    y0 = int(h - 108)
    s.label("8 months  12 days  23 hours left", 65, BLUE, W / 2, y0 - 75, anchor=(0.5, 0), name=TIMES, z=5)
    strip_h = image("bg_Item_title.png").size[1]
    strip_y = y0 - 150
    s.sprite("bg_Item_title.png", W / 2, strip_y, sx=1.5, z=1)
    s.sprite("bg_home_note.png", W / 2, strip_y - strip_h / 2, anchor=(0.5, 1), sx=1.5, z=0)
    s.label("Reminder", 50, WHITE, 24, strip_y, anchor=(0, 0.5), z=5)
    y1 = int(strip_y - strip_h - 48)
    s.label("Today: Sunday, March 15, 2026", 45, RED, 108, y1, anchor=(0, 0.5), z=5)
    texts = guidance_texts()
    bullets = [y1 - 96, y1 - 192, y1 - 288, y1 - 480, y1 - 576]
    bw, bh = image("icon_item_home.png").size
    for by in bullets:
        s.sprite("icon_item_home.png", 24, by, anchor=(0, 0.5), sx=1.5, z=5)
    running = y1 - 96
    for text in texts:
        _, lh = s.label(text, 40, GUIDE, 108, running, anchor=(0, 1), wrap=0.8 * W, z=5)
        running = int(running - lh - 30)

    title_h = sum(ascent_descent(UI, 70))
    ty = 0.8 * running
    s.label("March   2026", 70, WHITE, W / 2, ty, z=2)
    s.sprite("bt/btArr.png", 0.12 * W, ty, rot=180, z=2)
    s.sprite("bt/btArr.png", 0.88 * W, ty, z=2)
    cal_h = image("calBg.png").size[1]
    s.sprite("calBg.png", W / 2, ty - cal_h / 2 + 0.65 * title_h, sx=W / image("calBg.png").size[0], z=0)
    step = (W / 7.75, 90)
    ox, oy = W / 2 - 4 * step[0], ty - 2 * title_h  # the seven columns centred
    grid = [(ox + c * step[0], oy - r * step[1]) for r in range(1, 7) for c in range(1, 8)]
    names = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
    for i, n in enumerate(names):
        s.label(n, 42, RED if i >= 5 else BLACK, grid[i][0], grid[i][1] + 80, z=6)
    first, days, g = 6, 31, 1  # March 2026 starts on a Sunday; Monday first
    marked = {3, 9, 10, 14, 22}
    cell = image("bt/btChoseDay.png").size

    def add_cell(pos, number, size, opacity, mark):
        x, y = grid[pos]
        s.sprite("bt/btExPreiods.png" if mark else "bt/btChoseDay.png", x, y, sx=1.1, z=6)
        s.label(str(number), size, BLACK, x, y - 0.1 * cell[1], opacity=opacity if not mark or opacity < 255 else 200, z=7)

    for d in range(1, days + 1):
        add_cell(d + first - g, d, 45, 255, d in marked)
        if d == 15:
            x, y = grid[d + first - g]
            s.sprite("bt/btToday.png", x - 0.3 * cell[0], y - 0.3 * cell[1], sx=0.8, z=9)
    prev_days = 28
    for i in range(first, g - 1, -1):
        add_cell(i - g, prev_days + i - first, 42, 80, False)
    i = 1
    while i < 42 + g - first - days:
        add_cell(first + days + i - g, i, 42, 80, i == 2)
        i += 1
    if open_drawer:
        drawer(s)
    return s


def drawer(s):
    h = s.h
    z = 60
    pw, ph = image("menu/bgShowMn.png").size
    s.sprite("menu/bgShowMn.png", 0, h / 2, anchor=(0, 0.5), z=z)
    hw, hh = image("menu/bgShowMn2.png").size
    top = h - 20
    s.sprite("menu/bgShowMn2.png", pw / 2, top - hh * 1.5 / 2, sx=1.5, z=z + 1)
    bh = image("menu/btHome.png").size[1] * 1.4
    ref = h - 20
    for k, name in zip((2.5, 4, 5.5, 7, 8.5), ("btHome", "btNote", "btChart", "btChat", "btSt")):
        s.sprite(f"menu/{name}.png", pw / 2, ref - k * bh, sx=1.4, z=z + 1)


def day_note(h):
    s = Screen(h)
    cover(s, "bg2.jpg", W / 2, h / 2)
    slide_menu(s)
    off = -200  # content layer at (0, H/2 - 200) in a 1.5 H container shown from its top
    bgw, bgh = image("bg1.jpg").size
    s.sprite("bg1.jpg", W / 2, h / 2 + off, sx=max(W / bgw, h / bgh), z=-50)
    bw, bh = image("banner2.png").size
    by = h - bh / 2
    s.sprite("banner2.png", W / 2, by + off, sx=W / bw, sy=1, z=-40)
    s.sprite("bt/btBack.png", image("bt/btBack.png").size[0] / 2 + 30, by + off, z=-30)
    s.label("Sunday, March 15, 2026", 55, WHITE, W / 2, by + off, z=-30)
    rx = image("bannerBT.png").size[0] / 2 + 80
    ref = by - 1.5 * bh
    rw, rh = image("bannerBT3.png").size
    rows = [("Intercourse", "bt/btInterOn.png", None), ("Symptoms", "bt/btAdds.png", "Tired in the afternoon, a little..."),
            ("Moods", "bt/btAdds.png", ""), ("Temperature", "bt/btAdds.png", "36.60"),
            ("Weight", "bt/btAdds.png", "58.20"), ("Medicine", "bt/btAdds.png", "Folic acid"),
            ("Note", "bt/btAdds.png", "First kick felt today!")]
    for k, (title, icon, value) in enumerate(rows):
        y = ref - k * rh + off
        s.sprite("bannerBT3.png", rx, y, sx=W / rw, sy=1, z=-20)
        s.sprite(icon, W - 80, y, z=-10)
        if value is None:
            s.label(title, 40, BLACK, 70, y, anchor=(0, 0.5), sx=1.3, z=-10)
        else:
            s.label(title, 40, BLACK, 70, y + 40, anchor=(0, 0.5), sx=1.3, z=-10)
            s.label(value, 35, ORANGE, 70, y + 40 - 75, anchor=(0, 0.5), sx=1.3, z=-10)
    return s


def first_run(h):
    s = Screen(h, ground=WHITE)
    tw, th = s.label("Welcome", 70, BLACK, 0, 0, sx=1.3, z=-999)  # measure
    s.nodes.pop()
    s.label("Welcome", 70, BLACK, 1.2 * tw, h - 0.9 * th, sx=1.3)
    s.label("I know my due date", 50, BLACK, 30, 0.78 * h, anchor=(0, 0.5), sx=1.3)
    _, lh = s.label("I know my last period", 50, BLACK, 30, 0.68 * h, anchor=(0, 0.5), sx=1.3)
    cw = image("bt/btCheckOn.png").size[0]
    s.sprite("bt/btCheckOn.png", W - cw, 0.78 * h)
    s.sprite("bt/btCheckOff.png", W - cw, 0.68 * h)
    day_h = sum(ascent_descent(UI, 50))
    ny = 0.68 * h - 3.5 * day_h
    for x, v in ((0.25 * W, "15"), (0.5 * W, "2"), (0.75 * W, "2026")):
        s.label(v, 50, BLACK, x, ny)
        s.sprite("bt/btArr.png", x, ny + 100, sx=0.8, rot=-90)
        s.sprite("bt/btArr.png", x, ny - 100, sx=0.8, rot=90)
    lw = image("bt/btLow.png").size[0]
    s.sprite("bt/btLow.png", 0.5 * W, 0.3 * h, sx=W / lw, sy=1, rot=180, z=5)
    s.label("Continue", 60, BLACK, 0.5 * W, 0.3 * h, sx=1.3, z=6)
    return s


def settings(h):
    s = Screen(h)
    cover(s, "bg2.jpg", W / 2, h / 2)
    slide_menu(s)
    off = (h - (h + 700)) + (h / 2 - 200)  # container (h + 700) scrolled to its top
    bgw, bgh = image("bg3.jpg").size
    s.sprite("bg3.jpg", W / 2, h / 2 + off, sx=max(W / bgw, h / bgh), z=-50)
    bw, bh = image("banner2.png").size
    by = h - 0.7 * bh - 200
    s.sprite("banner2.png", W / 2, by + off, sx=W / bw, sy=1, z=-40)
    s.label("Settings", 65, WHITE, W / 2, by + off, sx=1.2, sy=1.2, z=-30)
    s.sprite("bt/btBack.png", image("bt/btBack.png").size[0] / 2 + 30, by + off, z=-30)
    rw, rh = image("bannerBT2.png").size
    hy = by - 2 * 1.05 * bh + off
    s.sprite("bannerBT.png", W / 2, hy, sx=W / image("bannerBT.png").size[0], sy=1, z=-20)
    s.label("General", 65, WHITE, W / 2, hy, z=-10)
    rows = [("First day of the week", "Choose Monday or Sunday"), ("Abstinence", "Hide the intercourse row"),
            ("Backup", "Keep your notes safe online"), ("Passcode", "Lock the app with a code"),
            ("Language", "English or Tiếng Việt"), ("Delete data", "Start again from the beginning"),
            ("Rate", "Tell us what you think"), ("Share", "Tell a friend about Nine Moons")]
    for n, (title, desc) in enumerate(rows, start=1):
        y = by - (n + 2) * 1.05 * bh + off
        s.sprite("bannerBT2.png", rw / 2 + 80, y, sx=W / rw, sy=1, z=-20)
        s.label(title, 45, BLACK, 80, y + 0.15 * rh, anchor=(0, 0.5), z=-10)
        s.label(desc, 35, MAGENTA, 80, y - 0.25 * rh, anchor=(0, 0.5), z=-10)
    return s


def week_panel(h):
    """The week-start panel: the panel frame with a chosen and an unchosen row."""
    s = Screen(h)
    cover(s, "bg2.jpg", W / 2, h / 2)
    off = -200
    bw, bh = image("banner2.png").size
    by = h - 0.7 * bh
    s.sprite("banner2.png", W / 2, by + off, sx=W / bw, sy=1)
    s.label("First day of the week", 60, WHITE, W / 2, by + off, sx=1.2, sy=1.2, z=2)
    s.sprite("bt/btBack.png", image("bt/btBack.png").size[0] / 2 + 30, by + off, z=2)
    s.label("Which day starts your week?", 50, BLACK, 70, by - 1.3 * bh + off, anchor=(0, 0.5))
    rw, rh = image("bannerBT2.png").size
    for k, (name, cap) in ((2, ("bannerBT.png", "Monday")), (3, ("bannerBT2.png", "Sunday"))):
        y = by - k * 1.3 * bh + off
        s.sprite(name, rw / 2 + 80, y)
        s.label(cap, 55, BLACK, rw / 2 + 80, y, z=2)
    # the two-button footer of the passcode and deletion panels, for the white captions
    lw, lh = image("bt/btLow.png").size
    for x, cap in ((0.75 * W, "Save"), (0.25 * W, "Close")):
        s.sprite("bt/btLow.png", x, 0.2 * h, sx=0.5 * W / lw, sy=1, rot=180)
        s.label(cap, 60, WHITE, x, 0.2 * h, sx=1.3, sy=1.3, z=2)
    return s


def passcode(h):
    s = Screen(h)
    cover(s, "bg2.jpg", W / 2, h / 2)
    cover(s, "bg1.jpg", W / 2, h / 2, z=-90)
    bw, bh = image("banner2.png").size
    by = h - 0.7 * bh
    s.sprite("banner2.png", W / 2, by, sx=W / bw, sy=1)
    s.label("Enter passcode", 70, BLACK, W / 2, by, sx=1.2, sy=1.2, z=5)
    s.label("Type your 6-digit code", 55, BLACK, 70, by - 1.5 * 1.3 * bh, anchor=(0, 0.5), z=5)
    nine_slice_box(s, "textBG.png", W / 2, 0.65 * h, W, 0.1 * h)
    s.label("••••", 40, BLACK, 40, 0.65 * h, anchor=(0, 0.5), z=3)
    lw, lh = image("bt/btLow.png").size
    y = 0.5 * lh + 0.3 * h
    for x, cap in ((0.75 * W, "Login"), (0.25 * W, "Close")):
        s.sprite("bt/btLow.png", x, y, sx=0.5 * W / lw, sy=1, rot=180, z=5)
        s.label(cap, 60, BLACK, x, y, sx=1.3, z=6)
    return s


def nine_slice_box(s, name, cx, cy, bw, bh, z=2):
    """Draws the edit box ground as the toolkit does: corners of a third of
    the image keep their size, edges and centre stretch."""
    img = image(name)
    iw, ih = img.size
    inset = min(iw, ih) // 3
    corner = min(inset, bw / 2, bh / 2)
    bw, bh = round(bw), round(bh)
    out = Image.new("RGBA", (bw, bh), (0, 0, 0, 0))
    sx = [0, inset, iw - inset, iw]
    dx = [0, round(corner), bw - round(corner), bw]
    sy = [0, inset, ih - inset, ih]
    dy = [0, round(corner), bh - round(corner), bh]
    for r in range(3):
        for c in range(3):
            piece = img.crop((sx[c], sy[r], sx[c + 1], sy[r + 1]))
            tw, th = dx[c + 1] - dx[c], dy[r + 1] - dy[r]
            if tw > 0 and th > 0:
                out.paste(piece.resize((tw, th), Image.LANCZOS), (dx[c], dy[r]))
    s.nodes.append((z, len(s.nodes), ("sprite", out, cx, cy, (0.5, 0.5), 1, 1, 0, 255, (bw, bh))))


# ---------------------------------------------------------------------------


def luminance(c):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4

    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2])


def ratio(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def mean_colour(name, box):
    img = image(name).convert("RGB").crop(box)
    px = list(img.getdata())
    return tuple(sum(p[i] for p in px) / len(px) for i in range(3))


def contrast_report():
    checks = [
        ("banner2.png (title bar)", "banner2.png", (300, 20, 660, 100), [("white", WHITE), ("black", BLACK)]),
        ("btLow.png (secondary, as drawn)", "bt/btLow.png", (80, 25, 400, 90), [("black", BLACK)]),
        ("bannerBT.png (chosen row)", "bannerBT.png", (100, 30, 700, 100), [("white", WHITE), ("black", BLACK)]),
        ("bannerBT2.png (settings row)", "bannerBT2.png", (60, 20, 740, 110), [("black", BLACK), ("magenta", MAGENTA)]),
        ("bannerBT3.png (day note row)", "bannerBT3.png", (60, 20, 740, 130), [("black", BLACK), ("orange", ORANGE)]),
        ("calBg.png top band (month title)", "calBg.png", (200, 10, 760, 110), [("white", WHITE)]),
        ("calBg.png weekday strip", "calBg.png", (60, 225, 900, 260), [("black", BLACK), ("red", RED)]),
        ("bg_Item_title.png left (Reminder)", "bg_Item_title.png", (10, 10, 180, 55), [("white", WHITE)]),
        ("bg_home_note.png (guidance)", "bg_home_note.png", (40, 60, 600, 500), [("(46,46,46)", GUIDE), ("red", RED)]),
        ("btExPreiods.png (marked day)", "bt/btExPreiods.png", (25, 20, 75, 60), [("black", BLACK)]),
        ("bg3.jpg top third (countdown)", "bg3.jpg", (0, 0, 960, 1400), [("blue", BLUE)]),
        ("bg1.jpg (black text)", "bg1.jpg", (0, 0, 960, 2080), [("black", BLACK)]),
        ("bg2.jpg (black text)", "bg2.jpg", (0, 0, 960, 2080), [("black", BLACK)]),
        ("textBG.png", "textBG.png", (30, 30, 66, 66), [("black", BLACK)]),
    ]
    print(f"{'ground':38s} {'L':>5s}  contrast")
    tinted = [("btLow.png tinted primary", "bt/btLow.png", (80, 25, 400, 90), [("black", BLACK)], PRIMARY)]
    for title, name, box, texts, *tint in checks + tinted:
        c = mean_colour(name, box)
        if tint:
            c = tuple(c[i] * tint[0][i] / 255 for i in range(3))
        l = luminance(c)
        parts = ", ".join(f"{t} {ratio(l, luminance(tc)):.1f}:1" for t, tc in texts)
        print(f"{title:38s} {l:5.3f}  {parts}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("--height", type=int, nargs="*", default=[640, 2080])
    parser.add_argument("--lang", choices=["en", "vn"], default="en", help="guidance texts from lang/")
    parser.add_argument("--week", type=int, default=16, help="pregnancy week of the guidance texts")
    args = parser.parse_args(argv[1:])
    OPTIONS.update(lang=args.lang, week=args.week)
    out = pathlib.Path(args.outdir)
    out.mkdir(parents=True, exist_ok=True)
    screens = {"home": home, "home-drawer": lambda h: home(h, open_drawer=True), "daynote": day_note,
               "firstrun": first_run, "settings": settings, "weekpanel": week_panel, "passcode": passcode}
    for h in args.height:
        for name, build in screens.items():
            path = out / f"{name}-960x{h}.png"
            build(h).render().convert("RGB").save(path)
            print(path)
    contrast_report()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
