#!/usr/bin/env python3
"""Draws duvo's 64 x 64 desktop icon, data/duvo.png, in the menu sheet's colours:
a small canvas with a spray, a stamp and a freehand stroke over a menu strip.

    python3 art/make_icon.py [data-dir]
"""

import math
import os
import random
import sys

from PIL import Image, ImageDraw

SIZE = 64
# Colour indices of the program's palette (art/palette.h).
CANVAS, PAINT, BORDER, STRIP, BUTTON = 28, 1, 12, 7, 5
SPRAY, STAMP, RIM = 96 + 8 * 11 + 3, 96 + 8 * 0 + 3, 91


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data")
    sheet = Image.open(os.path.join(data, "duvo01.chk"))
    palette = sheet.getpalette()

    def rgb(index):
        return tuple(palette[3 * index:3 * index + 3]) + (255,)

    icon = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    draw = ImageDraw.Draw(icon)
    draw.rounded_rectangle((1, 1, 62, 62), radius=9, fill=rgb(CANVAS), outline=rgb(BORDER),
                           width=2)
    # The menu strip along the bottom, with three buttons.
    draw.rectangle((3, 48, 60, 57), fill=rgb(STRIP))
    for x in (7, 25, 43):
        draw.rectangle((x, 50, x + 13, 55), fill=rgb(BUTTON))
    # A spray: random points in a disc, fixed by the seed.
    rng = random.Random(22)
    for _ in range(260):
        a, r = rng.uniform(0, 2 * math.pi), 13 * math.sqrt(rng.random())
        draw.point((int(20 + r * math.cos(a)), int(20 + r * 0.9 * math.sin(a))), fill=rgb(SPRAY))
    # A stamp with a rim, and a freehand stroke across.
    draw.ellipse((34, 10, 54, 30), fill=rgb(STAMP), outline=rgb(RIM), width=2)
    stroke = [(8 + t, 40 - 9 * math.sin(t / 7.0)) for t in range(0, 49, 2)]
    draw.line(stroke, fill=rgb(PAINT), width=3, joint="curve")
    icon.save(os.path.join(data, "duvo.png"), optimize=True)


if __name__ == "__main__":
    main()
