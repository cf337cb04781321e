"""The app's palettes and their text roles, read from src/ui/Theme.h.

The screens take their colours and fonts from Theme.h; the image scripts
take theirs from here, which reads the same file, so the pictures and the
texts stay one family. It knows the kinds of lines Theme.h writes:

    inline constexpr tk::Color3B kRose{226, 118, 138};      (namespace palette / night)
    inline constexpr char kUi[] = "UVNCatBienNhe_R.ttf";
    .kAlert = palette::kRoseInk,                            (inside kLight / kDark)
    .kGuidance{46, 46, 46},

Usage:
    import theme
    t = theme.load()
    t.palette["kRose"]      # (226, 118, 138): the light shades
    t.night["kWhite"]       # (54, 40, 58): the dark pictures' grounds
    t.roles["kAlert"]       # (172, 30, 70): the light palette's roles
    t.dark_roles["kAlert"]  # the dark palette's
    t.fonts["kDisplay"]     # "UTMTimesBold.ttf"
"""
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
THEME_H = ROOT / "src" / "ui" / "Theme.h"

_COLOUR = re.compile(r"inline constexpr tk::Color3B (k\w+)\{(\d+), (\d+), (\d+)\};")
_ROLE = re.compile(r"^\s*\.(k\w+)\{(\d+), (\d+), (\d+)\},")
_ROLE_ALIAS = re.compile(r"^\s*\.(k\w+) = (palette|night)::(k\w+),")
_FONT = re.compile(r'inline constexpr char (k\w+)\[\] = "([^"]+)";')
_SHADES = {"namespace palette {": "palette", "namespace night {": "night"}
_PALETTES = {"inline constexpr Palette kLight{": "roles", "inline constexpr Palette kDark{": "dark_roles"}


class Theme:
    def __init__(self, palette, night, roles, dark_roles, fonts):
        self.palette, self.night, self.roles, self.dark_roles, self.fonts = palette, night, roles, dark_roles, fonts


def load(path=THEME_H):
    found = {"palette": {}, "night": {}, "roles": {}, "dark_roles": {}}
    fonts = {}
    section = None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if line in _SHADES or line in _PALETTES:
            section = _SHADES.get(line) or _PALETTES[line]
            continue
        if line.startswith("}"):
            section = None
            continue
        if section in ("palette", "night") and (m := _COLOUR.search(line)):
            found[section][m.group(1)] = tuple(int(m.group(i)) for i in (2, 3, 4))
        elif section in ("roles", "dark_roles") and (m := _ROLE.search(line)):
            found[section][m.group(1)] = tuple(int(m.group(i)) for i in (2, 3, 4))
        elif section in ("roles", "dark_roles") and (m := _ROLE_ALIAS.search(line)):
            source = found[m.group(2)].get(m.group(3))
            if source is None:
                raise ValueError(f"{path}: {m.group(1)} names {m.group(2)}::{m.group(3)}, which is not defined above it")
            found[section][m.group(1)] = source
        elif m := _FONT.search(line):
            fonts[m.group(1)] = m.group(2)
    if not all(found.values()):
        raise ValueError(f"{path}: a palette or its roles were not found; has its layout changed?")
    if found["roles"].keys() != found["dark_roles"].keys():
        raise ValueError(f"{path}: the light and dark palettes name different roles")
    return Theme(found["palette"], found["night"], found["roles"], found["dark_roles"], fonts)
