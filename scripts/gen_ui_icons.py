#!/usr/bin/env python3
"""Writes the theme's own pictures: the program icon and the login window's field icons.

  public/app_icon.png       128 x 128: a white microphone on a rounded square in the theme's
                            purple, top to bottom from the hover to the pressed button colour
  login/user.png            20 x 20 field icons in the theme's purple: a person (mobile number),
  login/lock.png            a padlock (password) and a speech bubble (SMS code); each also as
  login/sms.png             <name>_error.png in the error red, which the skin shows while the
                            field is flagged (the control disabled)

Shapes are drawn by sampling each pixel 8 x 8 times, so edges are smooth. Only the standard
library is used and the output is byte-for-byte the same on every run.
Usage: gen_ui_icons.py [theme folder]   (default: resources/themes/default)
"""

import math
import os
import sys

from png_image import write_png

PURPLE = (0x8A, 0x5C, 0xF5)        # bk_title, btn_blue_normal
PURPLE_LIGHT = (0x9B, 0x73, 0xF7)  # btn_blue_hot
PURPLE_DARK = (0x74, 0x47, 0xE0)   # btn_blue_pushed
RED = (0xE8, 0x4A, 0x4A)           # red
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 8  # per axis


# Shapes: functions (x, y) -> bool in the picture's own units, with y growing downwards.

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def rounded_rect(left, top, right, bottom, r):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + r), right - r)
        cy = min(max(y, top + r), bottom - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(left, top, right, bottom):
    return lambda x, y: left <= x <= right and top <= y <= bottom


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        return (d1 >= 0 and d2 >= 0 and d3 >= 0) or (d1 <= 0 and d2 <= 0 and d3 <= 0)
    return inside


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def clip(shape, region):
    return lambda x, y: shape(x, y) and region(x, y)


def coverage(shape, size):
    """Share (0..1) of each pixel inside `shape`, row by row."""
    step = 1.0 / SAMPLES
    grid = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = 0
            for sy in range(SAMPLES):
                y = py + (sy + 0.5) * step
                for sx in range(SAMPLES):
                    if shape(px + (sx + 0.5) * step, y):
                        hits += 1
            row.append(hits / float(SAMPLES * SAMPLES))
        grid.append(row)
    return grid


def render(size, layers):
    """RGBA rows of `layers` (shape, colour function of y) painted bottom first."""
    grids = [(coverage(shape, size), colour) for shape, colour in layers]
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = a = 0.0  # premultiplied
            for grid, colour in grids:
                cov = grid[y][x]
                if cov == 0.0:
                    continue
                cr, cg, cb = colour((y + 0.5) / size)
                r = cr * cov + r * (1 - cov)
                g = cg * cov + g * (1 - cov)
                b = cb * cov + b * (1 - cov)
                a = 255 * cov + a * (1 - cov)
            if a > 0:
                r, g, b = r * 255 / a, g * 255 / a, b * 255 / a
            row += bytes([int(round(min(v, 255))) for v in (r, g, b, a)])
        rows.append(bytes(row))
    return rows


def flat(rgb):
    return lambda t: rgb


def gradient(top, bottom):
    return lambda t: tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))


def app_icon():
    """The program's icon: a microphone, for a voice chat-room client."""
    size = 128
    tile = rounded_rect(4, 4, 124, 124, 28)
    capsule = rounded_rect(50, 20, 78, 76, 14)
    holder = clip(ring(64, 62, 27, 20), rect(0, 62, size, size))
    stem = rect(60.5, 86, 67.5, 100)
    foot = rounded_rect(44, 97, 84, 105, 4)
    microphone = union(capsule, holder, stem, foot)
    return size, render(size, [(tile, gradient(PURPLE_LIGHT, PURPLE_DARK)),
                               (microphone, flat(WHITE))])


def user_icon():
    head = circle(10, 6.2, 3.9)
    shoulders = clip(ellipse(10, 19.5, 7.5, 8.2), rect(0, 0, 20, 18.2))
    return union(head, shoulders)


def lock_icon():
    body = rounded_rect(3.5, 8.5, 16.5, 18.5, 2.2)
    shackle = union(clip(ring(10, 8.5, 5.2, 3.3), rect(0, 0, 20, 8.5)),
                    rect(4.8, 8, 6.7, 9.5), rect(13.3, 8, 15.2, 9.5))
    keyhole = union(circle(10, 12.6, 1.5), rect(9.4, 12.6, 10.6, 15.6))
    return union(minus(body, keyhole), shackle)


def sms_icon():
    bubble = union(rounded_rect(1.5, 3, 18.5, 14.5, 3.2), triangle((5, 13), (10, 13), (4.5, 18)))
    dots = union(circle(6, 8.8, 1.35), circle(10, 8.8, 1.35), circle(14, 8.8, 1.35))
    return minus(bubble, dots)


FIELD_ICONS = [("user", user_icon), ("lock", lock_icon), ("sms", sms_icon)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    theme = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources", "themes", "default")
    written = []

    for folder in ("public", "login"):
        os.makedirs(os.path.join(theme, folder), exist_ok=True)
    size, rows = app_icon()
    path = os.path.join(theme, "public", "app_icon.png")
    write_png(path, size, size, rows)
    written.append(path)

    for name, shape in FIELD_ICONS:
        for suffix, colour in (("", PURPLE), ("_error", RED)):
            path = os.path.join(theme, "login", "%s%s.png" % (name, suffix))
            write_png(path, 20, 20, render(20, [(shape(), flat(colour))]))
            written.append(path)
    for path in written:
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
