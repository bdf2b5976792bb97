#!/usr/bin/env python3
"""Writes the user-level badges: resources/res/diamondicons/<rank>-<level>.png.

Each badge is a 32 x 16 RGBA pill in the colour of its rank with the level number in white.
Only the standard library is used and the output is byte-for-byte the same on every run.
Usage: gen_level_icons.py [output folder]
"""

import os
import sys

from png_image import write_png

WIDTH, HEIGHT = 32, 16
SUPERSAMPLE = 4  # per axis, for the pill's soft edge
DIGIT_SCALE = 2  # the 3 x 5 digits are drawn 6 x 10

# (first level, last level, file name stem, pill colour)
GROUPS = [
    (1, 5, "qishi", (0x8C, 0x9B, 0xA8)),
    (6, 10, "nanjue", (0x4C, 0xAF, 0x50)),
    (11, 15, "zijue", (0x26, 0xA6, 0x9A)),
    (16, 20, "bojue", (0x29, 0x8D, 0xE0)),
    (21, 25, "houjue", (0x3F, 0x51, 0xB5)),
    (26, 30, "gongjue", (0x7E, 0x57, 0xC2)),
    (31, 31, "diwang", (0xD4, 0xA0, 0x17)),
    (32, 40, "xuanxian", (0x00, 0x97, 0xA7)),
    (41, 49, "shangxian", (0x1E, 0x88, 0xE5)),
    (50, 58, "jinxian", (0xE6, 0x9A, 0x00)),
    (59, 67, "xiandi", (0xAB, 0x47, 0xBC)),
    (68, 76, "zhushen", (0xE5, 0x73, 0x73)),
    (77, 85, "tianshen", (0xF4, 0x51, 0x1E)),
    (86, 94, "shenwang", (0xD8, 0x1B, 0x60)),
    (95, 103, "shenhuang", (0xC6, 0x28, 0x28)),
    (104, 115, "tianzun", (0x6A, 0x1B, 0x9A)),
    (116, 230, "chuanshuo", (0x21, 0x21, 0x21)),
]

# 3 x 5 digits, one string per row, "#" = lit.
DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", "###", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", "..#", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
}
GLYPH_W, GLYPH_H, GLYPH_GAP = 3, 5, 1


def pill_coverage(x, y):
    """Share (0..1) of pixel (x, y) inside a capsule filling the badge."""
    radius = HEIGHT / 2.0
    inside = 0
    for sy in range(SUPERSAMPLE):
        for sx in range(SUPERSAMPLE):
            px = x + (sx + 0.5) / SUPERSAMPLE
            py = y + (sy + 0.5) / SUPERSAMPLE
            cx = min(max(px, radius), WIDTH - radius)
            if (px - cx) ** 2 + (py - radius) ** 2 <= radius * radius:
                inside += 1
    return inside / float(SUPERSAMPLE * SUPERSAMPLE)


def digit_mask(text):
    """Set of lit (x, y) pixels of `text`, centred on the badge."""
    cell = (GLYPH_W + GLYPH_GAP) * DIGIT_SCALE
    text_w = len(text) * cell - GLYPH_GAP * DIGIT_SCALE
    text_h = GLYPH_H * DIGIT_SCALE
    left = (WIDTH - text_w) // 2
    top = (HEIGHT - text_h) // 2
    lit = set()
    for i, ch in enumerate(text):
        for row, line in enumerate(DIGITS[ch]):
            for col, mark in enumerate(line):
                if mark != "#":
                    continue
                for dy in range(DIGIT_SCALE):
                    for dx in range(DIGIT_SCALE):
                        lit.add((left + i * cell + col * DIGIT_SCALE + dx,
                                 top + row * DIGIT_SCALE + dy))
    return lit


COVERAGE = [[pill_coverage(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]


def badge_pixels(level, colour):
    lit = digit_mask(str(level))
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            alpha = int(round(COVERAGE[y][x] * 255))
            rgb = (255, 255, 255) if (x, y) in lit else colour
            row += bytes(rgb) + bytes([alpha])
        rows.append(bytes(row))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "resources", "res", "diamondicons")
    os.makedirs(out_dir, exist_ok=True)
    count = 0
    for first, last, stem, colour in GROUPS:
        for level in range(first, last + 1):
            path = os.path.join(out_dir, "%s-%d.png" % (stem, level))
            write_png(path, WIDTH, HEIGHT, badge_pixels(level, colour))
            count += 1
    print("wrote %d badges to %s" % (count, os.path.normpath(out_dir)))


if __name__ == "__main__":
    main()
