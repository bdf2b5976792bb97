#!/usr/bin/env python3
"""Writes the icons a rich edit draws for a file object: resources/res/icons/file_*.png.

They are the full-colour mimetype icons of the Adwaita icon theme (Debian package
adwaita-icon-theme, licensed CC-BY-SA 3.0 or LGPL-3; see resources/README.md), 48 x 48, written
again as plain RGBA PNG. Only the standard library is used and the output is the same on every run.
Usage: gen_file_icons.py [output folder]
"""

import os
import sys

from gen_lobby_icons import read_png
from png_image import write_png

MIMETYPES = "/usr/share/icons/Adwaita/48x48/mimetypes"

# (icon file, Adwaita mimetype icon)
ICONS = [
    ("file_doc.png", "x-office-document"),
    ("file_ppt.png", "x-office-presentation"),
    ("file_excel.png", "x-office-spreadsheet"),
    ("file_mp3.png", "audio-x-generic"),
    ("file_html.png", "text-html"),
    ("file_txt.png", "text-x-generic"),
    ("file_pdf.png", "text-x-preview"),
    ("file_zip.png", "package-x-generic"),
    ("file_rar.png", "x-package-repository"),
    ("file_default.png", "application-x-generic"),
]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "res", "icons")
    os.makedirs(out_dir, exist_ok=True)
    for name, icon in ICONS:
        width, height, rows = read_png(os.path.join(MIMETYPES, icon + ".png"))
        write_png(os.path.join(out_dir, name), width, height, [bytes(row) for row in rows])


if __name__ == "__main__":
    main()
