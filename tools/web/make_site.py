#!/usr/bin/env python3
"""Makes the browser build's site folder from emcc's output and the page
sources: every file but index.html, manifest.webmanifest and sw.js gets the
start of its content's hash in its name, so that a new version never meets
an old file in a cache; the service worker's cache is named for the whole
set. Each file worth it is also written precompressed (.gz, and .br where
the brotli program is found), for the service to send as it is.

Usage:
    make_site.py --app DIR_WITH_ninemoons.js/.wasm/.data --page src/web/site --out SITE
"""
import argparse
import gzip
import hashlib
import json
import pathlib
import shutil
import subprocess


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def versioned(name, data):
    stem, dot, ext = name.partition(".")
    return f"{stem}.{digest(data)}.{ext}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--app", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    app, page, out = pathlib.Path(args.app), pathlib.Path(args.page), pathlib.Path(args.out)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)

    files = {}  # the name the page asks for -> the versioned name

    def put(name, data):
        files[name] = versioned(name, data)
        (out / files[name]).write_bytes(data)

    for name in ("ninemoons.wasm", "ninemoons.data", "ninemoons.js"):
        put(name, (app / name).read_bytes())
    # The PDF report's module, where the build has one: fetched by the page
    # only when the user asks for a report, so the service worker keeps it
    # after that first use instead of at install.
    on_demand = set()
    # So are the dark pictures, the first time the screens turn dark.
    for name in ("ninemoons-report.js", "ninemoons-report.wasm", "ninemoons-dark.pack"):
        if (app / name).exists():
            put(name, (app / name).read_bytes())
            on_demand.add(files[name])
    for name in ("icon-192.png", "icon-512.png", "site.css"):
        put(name, (page / name).read_bytes())

    def fill(text):
        return (text.replace("@ICON192@", files["icon-192.png"]).replace("@ICON512@", files["icon-512.png"])
                .replace("@CSS@", files["site.css"]))

    manifest = fill((page / "manifest.webmanifest").read_text())
    (out / "manifest.webmanifest").write_text(manifest)
    # The boot script carries the table of names; the service worker is
    # found through it too (its own name stays, as browsers look it up).
    table = dict(files, **{"sw.js": "sw.js"})
    sizes = {name: (out / files[name]).stat().st_size for name in ("ninemoons.wasm", "ninemoons.data")}
    boot = ("(function (nm) {\n  nm.files = " + json.dumps(table, sort_keys=True) + ";\n  nm.sizes = "
            + json.dumps(sizes, sort_keys=True) + ";\n})(window.ninemoons = window.ninemoons || {});\n"
            + (page / "page.js").read_text())
    put("boot.js", boot.encode())
    # emscripten's script is asked for by the boot script; the preload line
    # lets its download start with the page's.
    index = (fill((page / "index.html").read_text()).replace("@BOOT@", files["boot.js"])
             .replace("@APPJS@", files["ninemoons.js"]))
    (out / "index.html").write_text(index)
    version = digest(json.dumps(files, sort_keys=True).encode() + manifest.encode() + index.encode())
    cached = ["./", "manifest.webmanifest"] + sorted(n for n in files.values() if n not in on_demand)
    sw = (page / "sw.js").read_text().replace("@VERSION@", version).replace("@FILES@", json.dumps(cached))
    (out / "sw.js").write_text(sw)

    brotli = shutil.which("brotli")
    for f in sorted(out.iterdir()):
        if f.suffix in (".png",) or f.stat().st_size < 256:
            continue
        data = f.read_bytes()
        (out / (f.name + ".gz")).write_bytes(gzip.compress(data, 9, mtime=0))
        if brotli:
            subprocess.run([brotli, "-q", "11", "-f", "-o", str(out / (f.name + ".br")), str(f)], check=True)
    print(out)


if __name__ == "__main__":
    main()
