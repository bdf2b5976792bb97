#!/usr/bin/env python3
"""Writes the lobby's small pictures: resources/themes/default/ruzerazo/*.png.

Most are symbolic icons of the Adwaita icon theme (Debian package adwaita-icon-theme, licensed
CC-BY-SA 3.0 or LGPL-3; see resources/README.md), recoloured to the
lobby's colours with their shapes (the alpha channel) kept. The busy mark is drawn here.
Only the standard library is used and the output is the same on every run.
Usage: gen_lobby_icons.py [output folder]
"""

import math
import os
import struct
import sys
import zlib

from png_image import write_png

ADWAITA = "/usr/share/icons/Adwaita"

WHITE = (0xFF, 0xFF, 0xFF)
GRAY = (0x99, 0x99, 0x99)
PURPLE = (0x8A, 0x5C, 0xF5)
ORANGE = (0xFF, 0x8A, 0x1E)

# (output name, Adwaita icon, size, colour)
ICONS = [
    ("search.png", "actions/system-search-symbolic", 16, GRAY),
    ("clear_input.png", "actions/edit-clear-symbolic", 16, GRAY),
    ("btn_close.png", "ui/window-close-symbolic", 16, WHITE),
    ("btn_min.png", "ui/window-minimize-symbolic", 16, WHITE),
    ("btn_menu.png", "actions/open-menu-symbolic", 16, WHITE),
    ("lock.png", "status/changes-prevent-symbolic", 16, ORANGE),
    ("people.png", "legacy/system-users-symbolic", 16, GRAY),
    ("room_icon.png", "status/audio-volume-high-symbolic", 16, PURPLE),
    ("exit_room.png", "ui/window-close-symbolic", 16, GRAY),
    ("mark_read.png", "status/mail-unread-symbolic", 16, WHITE),
    ("create_room.png", "actions/list-add-symbolic", 16, WHITE),
]


def read_png(path):
    """Returns (width, height, rows of RGBA bytes) of an 8-bit RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 0xFF
        rows.append(line)
        prev = line
    return width, height, rows


def recolour(rows, colour):
    out = []
    for row in rows:
        line = bytearray(row)
        for x in range(0, len(line), 4):
            line[x:x + 3] = bytes(colour)
        out.append(line)
    return out


def busy_mark(size, colour):
    """A ring with a fading three-quarter arc: the mark shown while a list loads."""
    rows = []
    centre, outer, inner = (size - 1) / 2.0, size / 2.0 - 1, size / 2.0 - 4
    samples = 4
    for y in range(size):
        line = bytearray()
        for x in range(size):
            cover, shade = 0, 0.0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples - 0.5 - centre
                    py = y + (sy + 0.5) / samples - 0.5 - centre
                    r = math.hypot(px, py)
                    if inner <= r <= outer:
                        angle = (math.atan2(py, px) + math.pi / 2) % (2 * math.pi)
                        cover += 1
                        shade += 0.15 + 0.85 * angle / (2 * math.pi)
            alpha = int(round(255 * shade / (samples * samples))) if cover else 0
            line += bytes(colour) + bytes([alpha])
        rows.append(line)
    return rows


def write_icons(out_dir, icons):
    """Writes each (output name, Adwaita icon, size, colour) recoloured into out_dir."""
    for name, icon, size, colour in icons:
        source = os.path.join(ADWAITA, "%dx%d" % (size, size), icon + ".symbolic.png")
        width, height, rows = read_png(source)
        write_png(os.path.join(out_dir, name), width, height,
                  [bytes(row) for row in recolour(rows, colour)])


def output_folder():
    """The folder named on the command line, else the theme's ruzerazo folder (created)."""
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "themes", "default",
        "ruzerazo")
    os.makedirs(out_dir, exist_ok=True)
    return out_dir


def main():
    out_dir = output_folder()
    write_icons(out_dir, ICONS)
    write_png(os.path.join(out_dir, "loading.png"), 24, 24,
              [bytes(row) for row in busy_mark(24, PURPLE)])


if __name__ == "__main__":
    main()
