#!/usr/bin/env python3
"""Writes the animations of the service's animated demo gifts into resources/res/gift/.

4_effect.webp (钻戒, a ring), 5_effect.webp (跑车, a car) and 6_effect.gif (城堡, a castle): the
gift flies in from below, grows, hovers and fades out, while sparkles blink around it; 256 x 256,
24 frames of 60 ms (1.44 s), played once. The WebP files keep a full alpha channel, the GIF a
transparent colour. Drawn with Pillow (Debian package python3-pil); the same on every run.
Usage: gen_gift_animations.py [output folder]
"""

import math
import os
import sys

from PIL import Image, ImageDraw

SIZE = 256
FRAMES = 24
DELAY_MS = 60
GOLD = (0xFF, 0xC8, 0x3D)
GOLD_DARK = (0xC8, 0x8A, 0x12)
GEM = (0x8F, 0xE9, 0xFF)
GEM_DARK = (0x2F, 0xA8, 0xD8)
CAR = (0xE5, 0x39, 0x35)
CAR_DARK = (0x9A, 0x1C, 0x1A)
GLASS = (0xB3, 0xE5, 0xFC)
TYRE = (0x26, 0x26, 0x2E)
STONE = (0xB3, 0x9D, 0xDB)
STONE_DARK = (0x6A, 0x4F, 0xA8)
FLAG = (0xFF, 0x52, 0x7A)
WHITE = (0xFF, 0xFF, 0xFF)


def output_folder():
    if len(sys.argv) > 1:
        return sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.join(here, "..", "resources", "res", "gift")


def ring(draw, cx, cy, s, alpha):
    r = 34 * s
    w = max(2, int(9 * s))
    draw.ellipse([cx - r, cy - r * 0.55, cx + r, cy + r * 1.25], outline=GOLD_DARK + (alpha,), width=w + 2)
    draw.ellipse([cx - r, cy - r * 0.55, cx + r, cy + r * 1.25], outline=GOLD + (alpha,), width=w)
    g = 22 * s
    top = cy - r * 0.55
    gem = [(cx - g, top - g * 0.2), (cx - g * 0.5, top - g), (cx + g * 0.5, top - g), (cx + g, top - g * 0.2),
           (cx, top + g * 0.9)]
    draw.polygon(gem, fill=GEM + (alpha,), outline=GEM_DARK + (alpha,))
    draw.line([(cx - g * 0.5, top - g), (cx, top + g * 0.9), (cx + g * 0.5, top - g)], fill=GEM_DARK + (alpha,),
              width=max(1, int(2 * s)))


def car(draw, cx, cy, s, alpha):
    w, h = 70 * s, 22 * s
    draw.rounded_rectangle([cx - w, cy - h, cx + w, cy + h], radius=12 * s, fill=CAR + (alpha,),
                           outline=CAR_DARK + (alpha,), width=max(1, int(3 * s)))
    draw.polygon([(cx - w * 0.45, cy - h), (cx - w * 0.2, cy - h * 2.1), (cx + w * 0.35, cy - h * 2.1),
                  (cx + w * 0.6, cy - h)], fill=CAR + (alpha,), outline=CAR_DARK + (alpha,))
    draw.polygon([(cx - w * 0.32, cy - h * 1.05), (cx - w * 0.14, cy - h * 1.8), (cx + w * 0.3, cy - h * 1.8),
                  (cx + w * 0.46, cy - h * 1.05)], fill=GLASS + (alpha,))
    for wx in (cx - w * 0.55, cx + w * 0.55):
        r = 15 * s
        draw.ellipse([wx - r, cy + h - r, wx + r, cy + h + r], fill=TYRE + (alpha,))
        draw.ellipse([wx - r * 0.45, cy + h - r * 0.45, wx + r * 0.45, cy + h + r * 0.45], fill=GOLD + (alpha,))


def castle(draw, cx, cy, s, alpha):
    w, h = 62 * s, 44 * s
    draw.rectangle([cx - w, cy - h * 0.4, cx + w, cy + h], fill=STONE + (alpha,), outline=STONE_DARK + (alpha,),
                   width=max(1, int(3 * s)))
    for tx in (cx - w, cx + w * 0.55):
        tw = w * 0.45
        draw.rectangle([tx, cy - h * 1.3, tx + tw, cy + h], fill=STONE + (alpha,), outline=STONE_DARK + (alpha,),
                       width=max(1, int(3 * s)))
        draw.polygon([(tx - 4 * s, cy - h * 1.3), (tx + tw / 2, cy - h * 2.1), (tx + tw + 4 * s, cy - h * 1.3)],
                     fill=STONE_DARK + (alpha,))
        draw.line([(tx + tw / 2, cy - h * 2.1), (tx + tw / 2, cy - h * 2.6)], fill=STONE_DARK + (alpha,),
                  width=max(1, int(2 * s)))
        draw.polygon([(tx + tw / 2, cy - h * 2.6), (tx + tw / 2 + 16 * s, cy - h * 2.45), (tx + tw / 2, cy - h * 2.3)],
                     fill=FLAG + (alpha,))
    dw = w * 0.28
    draw.rounded_rectangle([cx - dw, cy + h * 0.1, cx + dw, cy + h], radius=dw, fill=STONE_DARK + (alpha,))


def sparkle(draw, x, y, r, alpha):
    draw.polygon([(x, y - r), (x + r * 0.25, y - r * 0.25), (x + r, y), (x + r * 0.25, y + r * 0.25), (x, y + r),
                  (x - r * 0.25, y + r * 0.25), (x - r, y), (x - r * 0.25, y - r * 0.25)], fill=WHITE + (alpha,))


def frames(shape, seed):
    out = []
    # Sparkle places from a small fixed sequence, so every run draws the same.
    state = seed
    spots = []
    for _ in range(10):
        state = (state * 1103515245 + 12345) % (1 << 31)
        angle = (state % 360) * math.pi / 180
        state = (state * 1103515245 + 12345) % (1 << 31)
        dist = 70 + state % 50
        state = (state * 1103515245 + 12345) % (1 << 31)
        spots.append((angle, dist, state % FRAMES))
    for n in range(FRAMES):
        t = n / (FRAMES - 1)
        image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
        draw = ImageDraw.Draw(image)
        rise = min(1.0, t / 0.35)
        ease = 1 - (1 - rise) ** 3
        cx = SIZE / 2
        cy = SIZE / 2 + 90 * (1 - ease) + 6 * math.sin(t * 4 * math.pi)
        scale = 0.45 + 0.55 * ease
        fade = 1.0 if t < 0.75 else max(0.0, 1 - (t - 0.75) / 0.25)
        alpha = int(255 * min(1.0, rise * 1.5) * fade)
        shape(draw, cx, cy, scale, alpha)
        for angle, dist, phase in spots:
            beat = (n - phase) % FRAMES
            if beat < 8:
                glow = math.sin(beat / 8 * math.pi)
                sparkle(draw, cx + dist * math.cos(angle) * scale, cy + dist * math.sin(angle) * scale,
                        4 + 9 * glow, int(255 * glow * fade))
        out.append(image)
    return out


def write_webp(path, images):
    images[0].save(path, format="WEBP", save_all=True, append_images=images[1:], duration=DELAY_MS, loop=1,
                   lossless=True, method=4, exact=True)


def write_gif(path, images):
    # One transparent colour: a pixel is shown when it is more than half opaque.
    converted = []
    for image in images:
        mask = image.getchannel("A").point(lambda a: 255 if a > 127 else 0)
        flat = Image.new("RGB", image.size, (0, 0, 0))
        flat.paste(image.convert("RGB"), mask=mask)
        paletted = flat.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        palette = paletted.getpalette()[:255 * 3]
        paletted.putpalette(palette + [0, 0, 0])
        paletted.paste(255, mask=mask.point(lambda a: 255 - a))
        converted.append(paletted)
    converted[0].save(path, format="GIF", save_all=True, append_images=converted[1:], duration=DELAY_MS,
                      transparency=255, disposal=2, optimize=False)


def main():
    folder = output_folder()
    os.makedirs(folder, exist_ok=True)
    write_webp(os.path.join(folder, "4_effect.webp"), frames(ring, 4))
    write_webp(os.path.join(folder, "5_effect.webp"), frames(car, 5))
    write_gif(os.path.join(folder, "6_effect.gif"), frames(castle, 6))


if __name__ == "__main__":
    main()
