#!/usr/bin/env python3
"""Writes the room window's pictures into resources/themes/default/ruzerazo/.

The backgrounds of the templates are drawn here: a diagonal gradient with soft glows, and the
radio room's faint waves; so are the message rows' and member rows' role badges (a gradient pill around an
Adwaita symbol) and the white gender signs. The small icons of the header and the input are symbolic icons of
the Adwaita icon theme (Debian package adwaita-icon-theme, licensed CC-BY-SA 3.0 or LGPL-3;
see resources/README.md), recoloured. Only the standard library is used and the output is the
same on every run.
Usage: gen_room_images.py [output folder]
"""

import math
import os

from gen_lobby_icons import ADWAITA, output_folder, read_png, write_icons
from jpeg_image import write_jpeg
from png_image import write_png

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
    ("member_checking.png", "actions/object-select-symbolic", 16, PURPLE),
]

# Role badges of the message rows: (output name, Adwaita icon, top colour, bottom colour). The
# owner's badge is named with a trailing blank where the rows ask for it; the file has none. The
# guard badges are the seats' guard labels, drawn by gen_seat_images.py.
BADGE_WIDTH, BADGE_HEIGHT = 36, 18
BADGES = [
    ("btn_master.png", "status/starred-symbolic", (0xFF, 0xC8, 0x4A), (0xF5, 0x8F, 0x1E)),
    ("btn_admin.png", "status/avatar-default-symbolic", (0x5C, 0xA8, 0xFF), (0x2F, 0x6B, 0xF0)),
    ("btn_host.png", "devices/audio-input-microphone-symbolic", (0xB0, 0x7C, 0xFF), (0x7A, 0x45, 0xF0)),
    ("btn_host_radio.png", "devices/audio-input-microphone-symbolic", (0x3F, 0xD0, 0xD8), (0x17, 0x8C, 0xB0)),
    # The member rows' role marks: the owner's and an admin's.
    ("icon_master.png", "status/starred-symbolic", (0xFF, 0xC8, 0x4A), (0xF5, 0x8F, 0x1E)),
    ("icon-admin.png", "status/avatar-default-symbolic", (0x5C, 0xA8, 0xFF), (0x2F, 0x6B, 0xF0)),
]
GENDER_SIZE = 12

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


def background(look):
    length = math.hypot(WIDTH, HEIGHT)

    def pixel(x, y):
        t = (x * WIDTH + y * HEIGHT) / (length * length)
        colour = mix(look["from"], look["to"], t)
        for gx, gy, radius, glow, strength in look["glows"]:
            d = math.hypot(x - gx, y - gy) / radius
            if d < 1.0:
                colour = mix(colour, glow, strength * (1 - d) ** 2)
        if look["waves"]:
            d = math.hypot(x - look["waves"][0], y - look["waves"][1])
            ring = 0.5 + 0.5 * math.cos(d / 9.0)
            colour = mix(colour, WHITE, 0.06 * ring ** 8 * max(0.0, 1 - d / 330))
        return tuple(max(0, min(255, int(round(c)))) for c in colour)

    return pixel


def coverage(size_x, size_y, inside, samples=4):
    """Rows of 0..1 coverage of the shape `inside(x, y)` over a size_x by size_y grid."""
    rows = []
    for y in range(size_y):
        row = []
        for x in range(size_x):
            hits = sum(1 for sy in range(samples) for sx in range(samples)
                       if inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples))
            row.append(hits / (samples * samples))
        rows.append(row)
    return rows


def badge(icon, top, bottom):
    """A pill in a vertical gradient with the white icon in its middle."""
    radius = BADGE_HEIGHT / 2.0

    def inside(x, y):
        cx = min(max(x, radius), BADGE_WIDTH - radius)
        return math.hypot(x - cx, y - radius) <= radius

    pill = coverage(BADGE_WIDTH, BADGE_HEIGHT, inside)
    width, height, icon_rows = read_png(os.path.join(ADWAITA, "16x16", icon + ".symbolic.png"))
    left, top_edge = (BADGE_WIDTH - width) // 2, (BADGE_HEIGHT - height) // 2
    rows = []
    for y in range(BADGE_HEIGHT):
        line = bytearray()
        colour = mix(top, bottom, y / (BADGE_HEIGHT - 1))
        for x in range(BADGE_WIDTH):
            ix, iy = x - left, y - top_edge
            mark = icon_rows[iy][ix * 4 + 3] / 255.0 if 0 <= ix < width and 0 <= iy < height else 0.0
            pixel = mix(colour, WHITE, mark)
            line += bytes(int(round(c)) for c in pixel) + bytes([int(round(255 * pill[y][x]))])
        rows.append(bytes(line))
    return rows


def gender_mark(male):
    """White gender sign: a ring with an arrow up-right (male) or a cross below (female)."""
    size, stroke = GENDER_SIZE, 1.3

    def near_segment(x, y, ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) <= stroke / 2

    if male:
        cx, cy, r = 4.8, 7.2, 3.3
        segments = [(7.2, 4.8, 10.8, 1.2), (7.4, 1.2, 10.8, 1.2), (10.8, 1.2, 10.8, 4.6)]
    else:
        cx, cy, r = 6.0, 4.4, 3.3
        segments = [(6.0, 7.7, 6.0, 11.4), (3.8, 9.6, 8.2, 9.6)]

    def inside(x, y):
        if abs(math.hypot(x - cx, y - cy) - r) <= stroke / 2:
            return True
        return any(near_segment(x, y, *segment) for segment in segments)

    return [bytes(b for value in row for b in (255, 255, 255, int(round(255 * value))))
            for row in coverage(size, size, inside)]


def main():
    out_dir = output_folder()
    write_icons(out_dir, ICONS)
    for name, icon, top, bottom in BADGES:
        write_png(os.path.join(out_dir, name), BADGE_WIDTH, BADGE_HEIGHT, badge(icon, top, bottom))
    for name, male in (("white_male.png", True), ("white_female.png", False)):
        write_png(os.path.join(out_dir, name), GENDER_SIZE, GENDER_SIZE, gender_mark(male))
    for name, look in BACKGROUNDS.items():
        write_jpeg(os.path.join(out_dir, name), WIDTH, HEIGHT, background(look))


if __name__ == "__main__":
    main()
