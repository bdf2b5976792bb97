#!/usr/bin/env python3
"""Writes the default picture of a user, shown wherever a user has no avatar (yet).

  faces/default/default.png   40 x 40 (the size of the avatar thumbnails the rows ask for):
                              a white head and shoulders on a soft grey-lilac ground; the
                              avatar control clips it to a circle

Drawn with the shapes and the sampling renderer of gen_ui_icons.py; byte-for-byte the same on
every run.
Usage: gen_default_face.py [res folder]   (default: resources/res)
"""

import os
import sys

from gen_ui_icons import clip, circle, ellipse, flat, gradient, rect, render, union
from png_image import write_png

SIZE = 40
GROUND_TOP = (0xC9, 0xC0, 0xE0)
GROUND_BOTTOM = (0xAD, 0xA2, 0xCC)
WHITE = (0xFF, 0xFF, 0xFF)


def default_face():
    ground = rect(0, 0, SIZE, SIZE)
    head = circle(20, 15.5, 7.5)
    shoulders = clip(ellipse(20, 38, 14, 12), rect(0, 0, SIZE, SIZE))
    return render(SIZE, [(ground, gradient(GROUND_TOP, GROUND_BOTTOM)),
                         (union(head, shoulders), flat(WHITE))])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "res")
    folder = os.path.join(res, "faces", "default")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "default.png")
    write_png(path, SIZE, SIZE, default_face())
    print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
