#!/usr/bin/env python3
"""Draws duvo's desktop icon after the title picture: its night-sky colours behind a
spray, a stamp and a rainbow stroke over a menu strip. The drawing is laid out on a
64 x 64 grid and drawn afresh at each size the desktop looks for, into
data/icons/duvo-N.png (N = 16, 32, 48, 64, 128, 256, and 192 and 512 for the web
page's manifest); the 64-pixel one also into data/duvo.png. A maskable one for the
web page, data/icons/duvo-maskable-512.png, fills its whole square with the sky and
keeps the drawing inside the middle 80 %, which any mask shape leaves whole.

    python3 art/make_icon.py [data-dir]
"""

import math
import os
import random
import sys

from PIL import Image, ImageDraw

GRID = 64
SIZES = (16, 32, 48, 64, 128, 192, 256, 512)
MASKABLE = 512
# The share of a maskable icon every mask leaves (its safe zone).
SAFE_ZONE = 0.8
# Colour indices of the program's palette (art/palette.h).
BORDER, STRIP, BUTTON, BUBBLE_HUES = 12, 7, 5, 32
SPRAY, STAMP, RIM = 254, 96 + 8 * 2 + 3, 91


def draw_icon(size, rgb, title):
    s = size / GRID

    def at(*v):
        return tuple(round(c * s) for c in v)

    def width(w):
        return max(1, round(w * s))

    icon = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    # The title's sky, top to bottom, squeezed into the icon's height.
    sky = sky_of(size, title)
    mask = Image.new("L", (size, size), 0)
    frame = at(1, 1, 62.9, 62.9) if size != GRID else (1, 1, 62, 62)
    ImageDraw.Draw(mask).rounded_rectangle(frame, radius=width(9), fill=255)
    icon.paste(sky, (0, 0), mask)
    draw = ImageDraw.Draw(icon)
    draw.rounded_rectangle(frame, radius=width(9), outline=rgb(BORDER), width=width(2))
    # The menu strip along the bottom, with three buttons.
    draw.rectangle(at(3, 48, 60, 57), fill=rgb(STRIP))
    for x in (7, 25, 43):
        draw.rectangle(at(x, 50, x + 13, 55), fill=rgb(BUTTON))
    # A spray: random points in a disc, fixed by the seed; bigger dots when bigger.
    rng = random.Random(22)
    dot = width(1) - 1
    for _ in range(260 if s >= 1 else round(260 * s * s)):
        a, r = rng.uniform(0, 2 * math.pi), 13 * math.sqrt(rng.random())
        x, y = int((20 + r * math.cos(a)) * s), int((20 + r * 0.9 * math.sin(a)) * s)
        if dot:
            draw.rectangle((x, y, x + dot, y + dot), fill=rgb(SPRAY))
        else:
            draw.point((x, y), fill=rgb(SPRAY))
    # A stamp with a rim, and a freehand stroke across.
    draw.ellipse(at(34, 10, 54, 30), fill=rgb(STAMP), outline=rgb(RIM), width=width(2))
    for t in range(0, 47):
        x, y = 8 + t, 40 - 9 * math.sin(t / 7.0)
        hue = BUBBLE_HUES + t * 15 // 47
        if size == GRID:
            draw.ellipse((x - 2, y - 2, x + 2, y + 2), fill=rgb(hue))
        else:
            draw.ellipse(at(x - 2, y - 2, x + 2, y + 2), fill=rgb(hue))
    return icon


def sky_of(size, title):
    sky = Image.new("RGBA", (size, size))
    for y in range(size):
        colour = title.getpixel((4, y * (title.height - 1) // (size - 1)))
        sky.paste(colour + (255,), (0, y, size, y + 1))
    return sky


def draw_maskable(size, rgb, title):
    # The sky to every edge, the icon itself centred in the safe zone.
    icon = sky_of(size, title)
    inner = round(size * SAFE_ZONE)
    drawn = draw_icon(inner, rgb, title)
    at = (size - inner) // 2
    icon.paste(drawn, (at, at), drawn)
    return icon


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data")
    sheet = Image.open(os.path.join(data, "duvo01.chk"))
    palette = sheet.getpalette()

    def rgb(index):
        return tuple(palette[3 * index:3 * index + 3]) + (255,)

    title = Image.open(os.path.join(data, "duvo02.chk")).convert("RGB")
    os.makedirs(os.path.join(data, "icons"), exist_ok=True)
    for size in SIZES:
        icon = draw_icon(size, rgb, title)
        icon.save(os.path.join(data, "icons", "duvo-%d.png" % size), optimize=True)
        if size == GRID:
            icon.save(os.path.join(data, "duvo.png"), optimize=True)
    draw_maskable(MASKABLE, rgb, title).save(
        os.path.join(data, "icons", "duvo-maskable-%d.png" % MASKABLE), optimize=True)


if __name__ == "__main__":
    main()
