#!/usr/bin/env python3
"""Writes the gift banner's combo pictures under resources/themes/default/ruzerazo/lianji: the
digits 0 to 9 (24 x 29, slanted seven-segment figures in gold with a dark rim) and the combo
sign x.png (18 x 16). Drawn from polygons, 4x4 samples per pixel, with the seat pictures'
renderer; only the standard library is used and the output is the same on every run.
Usage: gen_combo_digits.py [output folder]
"""

import os
import sys

from gen_seat_images import polygon, render
from png_image import write_png

GOLD = (0xFF, 0xC8, 0x3D)
RIM = (0x7A, 0x3B, 0x00)

DIGIT_WIDTH, DIGIT_HEIGHT = 24, 29
SIGN_WIDTH, SIGN_HEIGHT = 18, 16
SLANT = 0.12  # x shift per pixel up

# The segments lit for each digit: a top, b top right, c bottom right, d bottom, e bottom left,
# f top left, g middle.
SEGMENTS = {
    "0": "abcdef", "1": "bc", "2": "abged", "3": "abgcd", "4": "fgbc",
    "5": "afgcd", "6": "afgedc", "7": "abc", "8": "abcdefg", "9": "abcdfg",
}


def slanted(points):
    return [(x + (DIGIT_HEIGHT - y) * SLANT, y) for x, y in points]


def segment(name, grow):
    """The segment's hexagon, `grow` pixels larger all round (the rim)."""
    left, right, top, mid, bottom, t = 4.0, 17.0, 3.0, 14.5, 26.0, 3.4
    h = t / 2 + grow

    def horizontal(y):
        return [(left + 1 - grow, y), (left + 1 + h, y - h), (right - 1 - h, y - h),
                (right - 1 + grow, y), (right - 1 - h, y + h), (left + 1 + h, y + h)]

    def vertical(x, y0, y1):
        return [(x, y0 + 1 - grow), (x + h, y0 + 1 + h), (x + h, y1 - 1 - h), (x, y1 - 1 + grow),
                (x - h, y1 - 1 - h), (x - h, y0 + 1 + h)]

    shapes = {
        "a": horizontal(top), "g": horizontal(mid), "d": horizontal(bottom),
        "f": vertical(left, top, mid), "b": vertical(right, top, mid),
        "e": vertical(left, mid, bottom), "c": vertical(right, mid, bottom),
    }
    return polygon(slanted(shapes[name]))


def digit_layers(digit):
    lit = SEGMENTS[digit]
    return ([(RIM, 1.0, segment(s, 1.2)) for s in lit] +
            [(GOLD, 1.0, segment(s, 0.0)) for s in lit])


def sign_layers():
    # An "x" of two bars, rimmed like the digits.
    def bar(grow, rising):
        t = 1.6 + grow
        x0, y0, x1, y1 = (3.0, 13.0, 15.0, 3.0) if rising else (3.0, 3.0, 15.0, 13.0)
        dx, dy = x1 - x0, y1 - y0
        length = (dx * dx + dy * dy) ** 0.5
        nx, ny = -dy / length * t, dx / length * t
        ex, ey = dx / length * grow, dy / length * grow
        return polygon([(x0 - ex + nx, y0 - ey + ny), (x1 + ex + nx, y1 + ey + ny),
                        (x1 + ex - nx, y1 + ey - ny), (x0 - ex - nx, y0 - ey - ny)])
    return [(RIM, 1.0, bar(1.2, True)), (RIM, 1.0, bar(1.2, False)),
            (GOLD, 1.0, bar(0.0, True)), (GOLD, 1.0, bar(0.0, False))]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "themes", "default", "ruzerazo")
    folder = os.path.join(out_dir, "lianji")
    os.makedirs(folder, exist_ok=True)
    for digit in SEGMENTS:
        write_png(os.path.join(folder, digit + ".png"), DIGIT_WIDTH, DIGIT_HEIGHT,
                  render(DIGIT_WIDTH, DIGIT_HEIGHT, digit_layers(digit)))
    write_png(os.path.join(folder, "x.png"), SIGN_WIDTH, SIGN_HEIGHT,
              render(SIGN_WIDTH, SIGN_HEIGHT, sign_layers()))


if __name__ == "__main__":
    main()
