#!/usr/bin/env python3
"""Writes the blind-date room's animation pictures into resources/themes/default/ruzerazo/.

icon_love_star.png: the heart that flies from the selecting seat to the chosen one (60 x 60, a
shaded heart with a white gleam and a small star). blind_date_match.gif: the match window's
animation (360 x 300, ten frames of 100 ms): a beating heart on a purple-to-pink ground with
sparkles circling it. Only the standard library is used and the output is the same on every run.
Usage: gen_blind_date_images.py [output folder]
"""

import math
import os

from gen_lobby_icons import output_folder
from gif_image import write_gif
from png_image import write_png

HEART_SIZE = 60
MATCH_WIDTH, MATCH_HEIGHT = 360, 300
MATCH_FRAMES = 10
MATCH_DELAY_CS = 10

DEEP = (0xE0, 0x2A, 0x6A)
LIGHT = (0xFF, 0x9C, 0xC4)
GROUND_FROM = (0x3A, 0x1F, 0x6B)
GROUND_TO = (0xC8, 0x3C, 0x8C)
SPARK = (0xFF, 0xB0, 0xD0)
WHITE = (0xFF, 0xFF, 0xFF)


def mix(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def in_heart(x, y):
    """The heart curve, x and y in about -1.3 .. 1.3, y pointing up."""
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0


def heart_shade(x, y):
    """0 at the heart's lower edge, 1 at its upper left lobe."""
    return min(1.0, max(0.0, 0.55 + 0.35 * y - 0.2 * x))


def star(dx, dy, radius):
    """1 inside a four-pointed star of `radius` around the origin, fading to 0 outside."""
    ax, ay = abs(dx), abs(dy)
    d = (ax ** 0.5 + ay ** 0.5) ** 2
    return max(0.0, 1.0 - d / radius)


def heart_icon():
    size = HEART_SIZE
    samples = 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            cover = 0
            shade = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    x = ((px + (sx + 0.5) / samples) / size - 0.5) * 2.7
                    y = -((py + (sy + 0.5) / samples) / size - 0.55) * 2.7
                    if in_heart(x, y):
                        cover += 1
                        shade += heart_shade(x, y)
            if not cover:
                row += bytes((0, 0, 0, 0))
                continue
            colour = mix(DEEP, LIGHT, shade / cover)
            # The gleam on the upper left lobe.
            gx, gy = px - size * 0.33, py - size * 0.3
            gleam = max(0.0, 1.0 - (gx * gx / 30.0 + gy * gy / 12.0))
            colour = mix(colour, WHITE, gleam * 0.85)
            sparkle = star(px - size * 0.68, py - size * 0.3, 7.0)
            colour = mix(colour, WHITE, sparkle)
            row += bytes(colour + (int(round(255 * cover / (samples * samples))),))
        rows.append(bytes(row))
    return rows


def match_palette():
    """0..127 the ground, 128..191 the heart's shades, 192..255 sparkle pink to white."""
    palette = [mix(GROUND_FROM, GROUND_TO, i / 127) for i in range(128)]
    palette += [mix(DEEP, LIGHT, i / 63) for i in range(64)]
    palette += [mix(SPARK, WHITE, i / 63) for i in range(64)]
    return palette


def match_frame(frame):
    width, height = MATCH_WIDTH, MATCH_HEIGHT
    beat = 1.0 + 0.12 * math.sin(2 * math.pi * frame / MATCH_FRAMES)
    cx, cy, scale = width / 2, 118, 78 * beat
    sparks = []
    for k in range(8):
        angle = 2 * math.pi * (k / 8 + frame / (MATCH_FRAMES * 4))
        radius = 128 + 10 * math.sin(2 * math.pi * (frame + k) / MATCH_FRAMES)
        size = 9 + 4 * ((k + frame) % 3)
        sparks.append((cx + radius * math.cos(angle), cy + 0.72 * radius * math.sin(angle), size))
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            x = (px - cx) / scale
            y = -(py - cy) / scale
            if in_heart(x, y):
                row.append(128 + int(63 * heart_shade(x, y)))
                continue
            light = 0.0
            for sx, sy, size in sparks:
                if abs(px - sx) < size and abs(py - sy) < size:
                    light = max(light, star(px - sx, py - sy, size))
            if light > 0.05:
                row.append(192 + int(63 * light))
                continue
            t = (px / width + py / height) / 2
            row.append(int(127 * t))
        rows.append(row)
    return rows


def main():
    out_dir = output_folder()
    write_png(os.path.join(out_dir, "icon_love_star.png"), HEART_SIZE, HEART_SIZE, heart_icon())
    write_gif(os.path.join(out_dir, "blind_date_match.gif"), MATCH_WIDTH, MATCH_HEIGHT, match_palette(),
              [match_frame(f) for f in range(MATCH_FRAMES)], MATCH_DELAY_CS)


if __name__ == "__main__":
    main()
