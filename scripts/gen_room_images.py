#!/usr/bin/env python3
"""Writes the room window's pictures into resources/themes/default/ruzerazo/.

The backgrounds of the templates are drawn here: a diagonal gradient with soft glows, and the
radio room's faint waves. The small icons of the header and the input are symbolic icons of
the Adwaita icon theme (Debian package adwaita-icon-theme, licensed CC-BY-SA 3.0 or LGPL-3;
see resources/README.md), recoloured. Only the standard library is used and the output is the
same on every run.
Usage: gen_room_images.py [output folder]
"""

import math
import os

from gen_lobby_icons import output_folder, write_icons
from jpeg_image import write_jpeg

WIDTH, HEIGHT = 560, 360  # drawn at half the window's size; the window stretches them

WHITE = (0xFF, 0xFF, 0xFF)
GOLD = (0xFF, 0xC5, 0x3D)
PURPLE = (0x8A, 0x5C, 0xF5)
PINK = (0xF7, 0x5F, 0x9A)

# (output name, Adwaita icon, size, colour)
ICONS = [
    ("btn_top.png", "actions/view-pin-symbolic", 16, GOLD),
    ("btn_not_top.png", "actions/view-pin-symbolic", 16, WHITE),
    ("btn_face.png", "emotes/face-smile-symbolic", 24, PURPLE),
    ("btn_reward.png", "emotes/emote-love-symbolic", 24, PINK),
]

# Per background: the gradient's two corners (top left, bottom right) and its glows as
# (x, y, radius, colour, strength), in picture coordinates.
BACKGROUNDS = {
    "bg_play.jpg": {
        "from": (0x24, 0x17, 0x4F), "to": (0x6E, 0x2C, 0x86),
        "glows": [(90, 60, 150, (0x8A, 0x5C, 0xF5), 0.55), (470, 300, 190, (0xE0, 0x4F, 0x9C), 0.45),
                  (330, 40, 90, (0x5C, 0x8D, 0xF5), 0.35), (200, 320, 110, (0xB0, 0x6C, 0xF0), 0.3)],
        "waves": None,
    },
    "bg_xiangqin.jpg": {
        "from": (0x8E, 0x2D, 0x6B), "to": (0xF2, 0x7A, 0x8A),
        "glows": [(110, 80, 170, (0xFF, 0xA3, 0xC4), 0.5), (460, 280, 200, (0xFF, 0xC2, 0x8A), 0.4),
                  (300, 180, 120, (0xFF, 0x6F, 0xA8), 0.3)],
        "waves": None,
    },
    "bg_radio.jpg": {
        "from": (0x0B, 0x1F, 0x3F), "to": (0x16, 0x5E, 0x7E),
        "glows": [(280, 150, 200, (0x3A, 0xA8, 0xD8), 0.35), (520, 330, 150, (0x6C, 0x5C, 0xF5), 0.35)],
        "waves": (280, 150),  # centre of the faint rings of a broadcast
    },
}


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background(spec):
    length = math.hypot(WIDTH, HEIGHT)

    def pixel(x, y):
        t = (x * WIDTH + y * HEIGHT) / (length * length)
        colour = mix(spec["from"], spec["to"], t)
        for gx, gy, radius, glow, strength in spec["glows"]:
            d = math.hypot(x - gx, y - gy) / radius
            if d < 1.0:
                colour = mix(colour, glow, strength * (1 - d) ** 2)
        if spec["waves"]:
            d = math.hypot(x - spec["waves"][0], y - spec["waves"][1])
            ring = 0.5 + 0.5 * math.cos(d / 9.0)
            colour = mix(colour, WHITE, 0.06 * ring ** 8 * max(0.0, 1 - d / 330))
        return tuple(max(0, min(255, int(round(c)))) for c in colour)

    return pixel


def main():
    out_dir = output_folder()
    write_icons(out_dir, ICONS)
    for name, spec in BACKGROUNDS.items():
        write_jpeg(os.path.join(out_dir, name), WIDTH, HEIGHT, background(spec))


if __name__ == "__main__":
    main()
