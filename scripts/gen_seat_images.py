#!/usr/bin/env python3
"""Writes the room seats' pictures under resources/themes/default: the seat itself (open,
closed, boss), the boss decoration, the name backgrounds of the male and female seats, the mute
mask, the king and queen tags, the selection frames, the speaking mark and the radio room's
guard labels. Drawn here from circles, rounded bars and polygons, 4x4 samples per pixel.
Only the standard library is used and the output is the same on every run.
Usage: gen_seat_images.py [output folder]
"""

import math
import os
import sys

from png_image import write_png

PURPLE = (0x8A, 0x5C, 0xF5)
WHITE = (0xFF, 0xFF, 0xFF)
GREY = (0x8E, 0x8E, 0x99)
DARK = (0x22, 0x22, 0x2A)
GOLD = (0xF5, 0xB7, 0x2E)
SILVER = (0x8F, 0x9A, 0xAE)
BRONZE = (0xC9, 0x7C, 0x45)
PINK = (0xFF, 0x6F, 0xA8)
BLUE = (0x4A, 0x9B, 0xFF)
GREEN = (0x3D, 0xD6, 0x8C)
RED = (0xFF, 0x4D, 0x4F)

SAMPLES = 4


def render(width, height, layers):
    """`layers`: list of (colour, alpha 0..1, inside(x, y) -> bool), painted in order."""
    rows = []
    for y in range(height):
        line = bytearray()
        for x in range(width):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = x + (sx + 0.5) / SAMPLES
                    py = y + (sy + 0.5) / SAMPLES
                    cr = cg = cb = ca = 0.0
                    for colour, alpha, inside in layers:
                        if inside(px, py):
                            # "over" compositing, premultiplied
                            cr = colour[0] * alpha + cr * (1 - alpha)
                            cg = colour[1] * alpha + cg * (1 - alpha)
                            cb = colour[2] * alpha + cb * (1 - alpha)
                            ca = alpha + ca * (1 - alpha)
                    r, g, b, a = r + cr, g + cg, b + cb, a + ca
            n = SAMPLES * SAMPLES
            a /= n
            if a > 0:
                line += bytes([int(round(r / n / a)), int(round(g / n / a)), int(round(b / n / a)),
                               int(round(a * 255))])
            else:
                line += b"\x00\x00\x00\x00"
        rows.append(bytes(line))
    return rows


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rounded(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        nx = min(max(x, left + radius), right - radius)
        ny = min(max(y, top + radius), bottom - radius)
        return (x - nx) ** 2 + (y - ny) ** 2 <= radius * radius
    return inside


def outline(left, top, right, bottom, radius, width):
    outer = rounded(left, top, right, bottom, radius)
    inner = rounded(left + width, top + width, right - width, bottom - width, max(radius - width, 0))
    return lambda x, y: outer(x, y) and not inner(x, y)


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def crown(cx, cy, w, h):
    left, right, top, bottom = cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2
    return polygon([(left, bottom), (left, top + h * 0.3), (cx - w * 0.25, top + h * 0.6), (cx, top),
                    (cx + w * 0.25, top + h * 0.6), (right, top + h * 0.3), (right, bottom)])


def microphone(cx, cy, scale):
    body = rounded(cx - 5 * scale, cy - 11 * scale, cx + 5 * scale, cy + 3 * scale, 5 * scale)
    cup = lambda x, y: (ring(cx, cy - 1 * scale, 9 * scale, 7 * scale)(x, y) and y >= cy - 1 * scale)
    stand = segment(cx, cy + 8 * scale, cx, cy + 12 * scale, 2 * scale)
    base = segment(cx - 5 * scale, cy + 12 * scale, cx + 5 * scale, cy + 12 * scale, 2 * scale)
    return lambda x, y: body(x, y) or cup(x, y) or stand(x, y) or base(x, y)


def padlock(cx, cy, scale):
    body = rounded(cx - 9 * scale, cy - 2 * scale, cx + 9 * scale, cy + 12 * scale, 2.5 * scale)
    shackle = lambda x, y: ring(cx, cy - 4 * scale, 7 * scale, 4.5 * scale)(x, y) and y <= cy - 1 * scale
    legs = lambda x, y: (cy - 4 * scale <= y <= cy and
                         (cx - 7 * scale <= x <= cx - 4.5 * scale or cx + 4.5 * scale <= x <= cx + 7 * scale))
    return lambda x, y: body(x, y) or shackle(x, y) or legs(x, y)


def heart(cx, cy, size):
    def inside(x, y):
        u = (x - cx) / size
        v = -(y - cy) / size + 0.25
        return (u * u + v * v - 0.35) ** 3 - u * u * v ** 3 <= 0
    return inside


def seat_pictures():
    c = 32
    open_seat = [(WHITE, 0.18, circle(c, c, 30)), (WHITE, 0.75, ring(c, c, 30, 28)),
                 (WHITE, 0.85, microphone(c, c + 2, 1.3))]
    shut_seat = [(DARK, 0.45, circle(c, c, 30)), (GREY, 0.9, ring(c, c, 30, 28)),
                 (GREY, 0.95, padlock(c, c, 1.3))]
    boss_seat = [(GOLD, 0.22, circle(c, c, 30)), (GOLD, 0.9, ring(c, c, 30, 27.5)),
                 (GOLD, 0.95, crown(c, c + 1, 26, 18))]
    mute_mask = [(DARK, 0.55, circle(c, c, 32)), (WHITE, 0.95, microphone(c, c + 1, 1.2)),
                 (RED, 0.95, segment(c - 14, c - 14, c + 14, c + 16, 3.5))]
    c2 = 38
    boss_ring = [(GOLD, 0.95, ring(c2, c2 + 2, 36, 33)), (GOLD, 1.0, crown(c2, 7, 22, 12)),
                 (WHITE, 0.9, circle(c2, 6, 1.8))]
    s = 36
    unselect = [(GREY, 0.9, ring(s, s, 35, 32.5))]
    select_female = [(PINK, 1.0, ring(s, s, 35, 31.5)), (PINK, 1.0, heart(s + 22, s - 23, 9)),
                     (WHITE, 1.0, heart(s + 22, s - 23, 4.5))]
    select_male = [(BLUE, 1.0, ring(s, s, 35, 31.5)), (BLUE, 1.0, heart(s + 22, s - 23, 9)),
                   (WHITE, 1.0, heart(s + 22, s - 23, 4.5))]
    speaking = [(GREEN, 1.0, ring(s, s, 36, 32.5)), (GREEN, 0.45, ring(s, s, 32.5, 30))]
    return [
        ("ruzerazo/audio_chat_room_seat.png", 64, 64, open_seat),
        ("ruzerazo/audio_chat_room_shut_seat.png", 64, 64, shut_seat),
        ("ruzerazo/icon_chating_boss_null.png", 64, 64, boss_seat),
        ("ruzerazo/icon_gold_chating_boss.png", 76, 76, boss_ring),
        ("ruzerazo/audio_chat_room_seat_unselect.png", 72, 72, unselect),
        ("ruzerazo/audio_chat_room_seat_select_female.png", 72, 72, select_female),
        ("ruzerazo/audio_chat_room_seat_select_male.png", 72, 72, select_male),
        ("ruzerazo/seat_speaking.png", 72, 72, speaking),
        ("public/headmask/icon_headimage_mute_mask_64x64.png", 64, 64, mute_mask),
    ]


def tag_pictures():
    pictures = []
    # The seat number sits on the white disc at the left.
    for name, colour in (("bk_male_seat.png", BLUE), ("bk_female_seat.png", PINK)):
        pictures.append(("ruzerazo/" + name, 76, 18, [(colour, 0.85, rounded(0, 0, 76, 18, 9)),
                                                      (WHITE, 1.0, circle(10, 9, 7))]))
    for name, colour in (("icon_king_tag.png", BLUE), ("icon_queen_tag.png", PINK)):
        pictures.append(("ruzerazo/" + name, 30, 16,
                         [(colour, 1.0, rounded(0, 0, 30, 16, 8)), (GOLD, 1.0, crown(15, 8, 16, 10))]))
    # The guard label: the pill under a guard seat's caption (84 x 20, its text from x 16 on, right
    # of the crown) and the guard badge of a message row, drawn at that size in both.
    w = 84
    for metal, colour in (("gold", GOLD), ("silver", SILVER), ("bronze", BRONZE)):
        pictures.append(("ruzerazo/label_radio_%s.png" % metal, w, 20,
                         [(colour, 1.0, rounded(0, 0, w, 20, 10)), (WHITE, 0.9, crown(10, 10, 12, 8))]))
        pictures.append(("ruzerazo/label_radio_%s_empty.png" % metal, w, 20,
                         [(colour, 0.9, outline(0, 0, w, 20, 10, 1.5)), (colour, 0.6, crown(10, 10, 12, 8))]))
    return pictures


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "themes", "default")
    for name, width, height, layers in seat_pictures() + tag_pictures():
        path = os.path.join(out_dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, width, height, render(width, height, layers))


if __name__ == "__main__":
    main()
