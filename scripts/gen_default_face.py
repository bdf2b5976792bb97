#!/usr/bin/env python3
"""Writes the default picture of a user, shown wherever a user has no avatar (yet).

  faces/default/default.png   40 x 40 (the size of the avatar thumbnails the rows ask for):
                              a white head and shoulders on a soft grey-lilac ground; the
                              avatar control clips it to a circle
  faces/default/default_64.png
                              the same face at 64 x 64, the size of a room seat's avatar, for a
                              seated user whose avatar is not (yet) there: the avatar control
                              draws a picture at its own size, so a 40 px face would fill only
                              a corner of the seat

Drawn with the shapes and the sampling renderer of gen_ui_icons.py; byte-for-byte the same on
every run.
Usage: gen_default_face.py [res folder]   (default: resources/res)
"""

import os
import sys

from gen_ui_icons import clip, circle, ellipse, flat, gradient, rect, render, union
from png_image import write_png

SIZE = 40
SEAT_SIZE = 64
GROUND_TOP = (0xC9, 0xC0, 0xE0)
GROUND_BOTTOM = (0xAD, 0xA2, 0xCC)
WHITE = (0xFF, 0xFF, 0xFF)


def default_face(size):
    """The face drawn on a 40 px grid, scaled to `size`."""
    k = size / SIZE
    ground = rect(0, 0, size, size)
    head = circle(20 * k, 15.5 * k, 7.5 * k)
    shoulders = clip(ellipse(20 * k, 38 * k, 14 * k, 12 * k), rect(0, 0, size, size))
    return render(size, [(ground, gradient(GROUND_TOP, GROUND_BOTTOM)),
                         (union(head, shoulders), flat(WHITE))])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "res")
    folder = os.path.join(res, "faces", "default")
    os.makedirs(folder, exist_ok=True)
    for name, size in (("default.png", SIZE), ("default_64.png", SEAT_SIZE)):
        path = os.path.join(folder, name)
        write_png(path, size, size, default_face(size))
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
