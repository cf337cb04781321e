"""The app's one palette and its text roles, read from src/ui/Theme.h.

The screens take their colours and fonts from Theme.h; the image scripts
take theirs from here, which reads the same file, so the pictures and the
texts stay one family. It knows the two kinds of lines Theme.h writes:

    inline constexpr tk::Color3B kRose{226, 118, 138};
    inline constexpr tk::Color3B kAlert = palette::kRoseInk;
    inline constexpr char kUi[] = "UVNCatBienNhe_R.ttf";

Usage:
    import theme
    t = theme.load()
    t.palette["kRose"]   # (226, 118, 138)
    t.roles["kAlert"]    # (172, 30, 70)
    t.fonts["kDisplay"]  # "UTMTimesBold.ttf"
"""
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
THEME_H = ROOT / "src" / "ui" / "Theme.h"

_COLOUR = re.compile(r"inline constexpr tk::Color3B (k\w+)\{(\d+), (\d+), (\d+)\};")
_ALIAS = re.compile(r"inline constexpr tk::Color3B (k\w+) = (?:palette::)?(k\w+);")
_FONT = re.compile(r'inline constexpr char (k\w+)\[\] = "([^"]+)";')


class Theme:
    def __init__(self, palette, roles, fonts):
        self.palette, self.roles, self.fonts = palette, roles, fonts


def load(path=THEME_H):
    palette, roles, fonts = {}, {}, {}
    in_palette = False
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line.startswith("namespace palette {"):
            in_palette = True
            continue
        if line.startswith("}  // namespace palette"):
            in_palette = False
            continue
        target = palette if in_palette else roles
        if m := _COLOUR.search(line):
            target[m.group(1)] = tuple(int(m.group(i)) for i in (2, 3, 4))
        elif m := _ALIAS.search(line):
            source = palette.get(m.group(2)) or roles.get(m.group(2))
            if source is None:
                raise ValueError(f"{path}: {m.group(1)} names {m.group(2)}, which is not defined above it")
            target[m.group(1)] = source
        elif m := _FONT.search(line):
            fonts[m.group(1)] = m.group(2)
    if not palette or not roles:
        raise ValueError(f"{path}: no palette or no roles found; has its layout changed?")
    return Theme(palette, roles, fonts)
