#!/usr/bin/env python3
"""Draws duvo's 64 x 64 desktop icon, data/duvo.png, after the title picture: its
night-sky colours behind a spray, a stamp and a rainbow stroke over a menu strip.

    python3 art/make_icon.py [data-dir]
"""

import math
import os
import random
import sys

from PIL import Image, ImageDraw

SIZE = 64
# Colour indices of the program's palette (art/palette.h).
BORDER, STRIP, BUTTON, BUBBLE_HUES = 12, 7, 5, 32
SPRAY, STAMP, RIM = 254, 96 + 8 * 2 + 3, 91


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data")
    sheet = Image.open(os.path.join(data, "duvo01.chk"))
    palette = sheet.getpalette()

    def rgb(index):
        return tuple(palette[3 * index:3 * index + 3]) + (255,)

    title = Image.open(os.path.join(data, "duvo02.chk")).convert("RGB")
    icon = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    # The title's sky, top to bottom, squeezed into the icon's height.
    sky = Image.new("RGBA", (SIZE, SIZE))
    for y in range(SIZE):
        colour = title.getpixel((4, y * (title.height - 1) // (SIZE - 1)))
        sky.paste(colour + (255,), (0, y, SIZE, y + 1))
    mask = Image.new("L", (SIZE, SIZE), 0)
    ImageDraw.Draw(mask).rounded_rectangle((1, 1, 62, 62), radius=9, fill=255)
    icon.paste(sky, (0, 0), mask)
    draw = ImageDraw.Draw(icon)
    draw.rounded_rectangle((1, 1, 62, 62), radius=9, outline=rgb(BORDER), width=2)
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
    for t in range(0, 47):
        x, y = 8 + t, 40 - 9 * math.sin(t / 7.0)
        hue = BUBBLE_HUES + t * 15 // 47
        draw.ellipse((x - 2, y - 2, x + 2, y + 2), fill=rgb(hue))
    icon.save(os.path.join(data, "duvo.png"), optimize=True)


if __name__ == "__main__":
    main()
