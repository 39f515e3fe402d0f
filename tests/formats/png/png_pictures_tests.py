#!/usr/bin/env python3
"""PNG pictures through duvo's load and save, checked against other readers.

- Round trip: a canvas of every colour index saved as PNG reads back in Pillow and
  ImageMagick as exactly its pixels and colours, passes pngcheck and libpng's
  pngfix, and loads back in duvo as the same canvas.
- A table of PNGs in every colour type and bit depth (Pillow writes those it can, a
  small encoder below the rest, and the interlaced ones), each loaded onto a canvas
  of known pixels and compared with the nearest colours worked out here from
  Pillow's own decode; transparency; pictures bigger and smaller than the canvas.
- Hostile files: each gives its result with the canvas untouched.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

W, H = 320, 240
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


# --- duvo through the probe --------------------------------------------------------

def known_canvas():
    """A canvas whose every pixel differs from its neighbours'."""
    return bytes((x * 7 + y * 13 + (x * y) // 5) % 256 for y in range(H) for x in range(W))


class Probe:
    def __init__(self, exe, sheet, work):
        self.exe, self.sheet, self.work = exe, sheet, work

    def _canvas_file(self, canvas):
        path = os.path.join(self.work, "canvas.raw")
        with open(path, "wb") as f:
            f.write(canvas)
        return path

    def load(self, picture, canvas):
        """(result, pixels, palette as 8-bit triples) after loading picture."""
        out = os.path.join(self.work, "out.raw")
        subprocess.run([self.exe, "load", self.sheet, self._canvas_file(canvas), picture,
                        out], check=True)
        with open(out, "rb") as f:
            data = f.read()
        assert len(data) == 1 + W * H + 768 + 12
        palette = [c * 255 // 63 for c in data[1 + W * H:]]
        return data[0], data[1:1 + W * H], [tuple(palette[3 * i:3 * i + 3])
                                             for i in range(256)]

    def save(self, picture, canvas):
        return subprocess.run([self.exe, "save", self.sheet, self._canvas_file(canvas),
                               picture]).returncode


# --- the nearest colour, worked out independently ------------------------------------

class Nearest:
    def __init__(self, palette):
        self.palette, self.cache = palette, {}

    def __call__(self, rgb):
        if rgb not in self.cache:
            r, g, b = rgb
            best, best_d = 0, None
            for i, (pr, pg, pb) in enumerate(self.palette):
                m = (r + pr) // 2
                d = (((512 + m) * (r - pr) ** 2) >> 8) + 4 * (g - pg) ** 2 + \
                    (((767 - m) * (b - pb) ** 2) >> 8)
                if best_d is None or d < best_d:
                    best, best_d = i, d
            self.cache[rgb] = best
        return self.cache[rgb]


def pillow_rgba(path):
    """Pillow's decode as rows of 8-bit (r, g, b, a); 16-bit grey by its high byte."""
    im = Image.open(path)
    im.load()
    if im.mode in ("I", "I;16", "I;16B"):
        trns = im.info.get("transparency")
        return im.size, [(v >> 8, v >> 8, v >> 8, 0 if v == trns else 255)
                         for v in im.getdata()]
    return im.size, list(im.convert("RGBA").getdata())


def expected_canvas(path, canvas, nearest):
    (w, h), pixels = pillow_rgba(path)
    out = bytearray(canvas)
    for y in range(min(h, H)):
        for x in range(min(w, W)):
            r, g, b, a = pixels[y * w + x]
            if a >= 128:
                out[y * W + x] = nearest((r, g, b))
    return bytes(out)


# --- PNGs written by hand, for what Pillow does not write ----------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + \
        struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4),
         (1, 0, 2, 2), (0, 1, 1, 2)]


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc, bits = acc << depth | s, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def encode_png(path, w, h, ctype, depth, sample, palette=None, trns=None,
               interlace=False):
    """sample(x, y) gives the pixel's samples as a tuple."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, w, dx)
        if not xs:
            continue
        for y in range(y0, h, dy):
            raw += b"\0" + pack_row([s for x in xs for s in sample(x, y)], depth)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(
        ">IIBBBBB", w, h, depth, ctype, 0, 0, 1 if interlace else 0))
    if palette is not None:
        data += chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def header_of(path):
    """(width, height, bit depth, colour type, interlace) from the IHDR."""
    with open(path, "rb") as f:
        data = f.read(33)
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    return w, h, depth, ctype, interlace


# --- the table ----------------------------------------------------------------------

def pillow_image(mode, w, h, fn):
    im = Image.new(mode, (w, h))
    im.putdata([fn(x, y) for y in range(h) for x in range(w)])
    return im


def rng_palette(n, seed):
    r = random.Random(seed)
    return [(r.randrange(256), r.randrange(256), r.randrange(256)) for _ in range(n)]


def make_table(work):
    """[(name, path, expected (depth, colour type, interlaced))]."""
    table = []

    def pillow(name, im, header, **save):
        path = os.path.join(work, name + ".png")
        im.save(path, **save)
        table.append((name, path, header))

    def by_hand(name, header, w, h, sample, **kw):
        path = os.path.join(work, name + ".png")
        depth, ctype, interlace = header
        encode_png(path, w, h, ctype, depth, sample, interlace=bool(interlace), **kw)
        table.append((name, path, header))

    pillow("grey_1", pillow_image("1", 37, 29, lambda x, y: 255 * ((x ^ y) & 1)),
           (1, 0, 0))
    by_hand("grey_2", (2, 0, 0), 33, 21, lambda x, y: ((x + y) % 4,))
    by_hand("grey_4", (4, 0, 0), 35, 22, lambda x, y: ((x * 3 + y) % 16,))
    pillow("grey_8", pillow_image("L", 64, 40, lambda x, y: (x * 4 + y * 3) % 256),
           (8, 0, 0))
    pillow("grey_8_transparent", pillow_image("L", 30, 30, lambda x, y: (x * 8) % 256),
           (8, 0, 0), transparency=64)
    pillow("grey_16", pillow_image("I;16", 40, 20, lambda x, y: x * 1500 + y * 37),
           (16, 0, 0))
    by_hand("grey_16_transparent", (16, 0, 0), 20, 10,
            lambda x, y: (x * 3000 + (y & 1),), trns=struct.pack(">H", 3000))
    pillow("rgb_8", pillow_image("RGB", 60, 50,
                                 lambda x, y: (x * 4, y * 5, (x * y) % 256)), (8, 2, 0))
    pillow("rgb_8_transparent", pillow_image(
        "RGB", 30, 20, lambda x, y: (x * 8, 10, 200) if x % 3 else (1, 2, 3)),
        (8, 2, 0), transparency=(1, 2, 3))
    by_hand("rgb_16", (16, 2, 0), 31, 17,
            lambda x, y: (x * 2000 + 255, y * 3000, 0x7FFF + x * 300))
    for bits in (1, 2, 4, 8):
        n = 1 << bits
        im = pillow_image("P", 41, 23, lambda x, y, n=n: (x + 2 * y) % n)
        im.putpalette([c for rgb in rng_palette(n, bits) for c in rgb])
        pillow("palette_%d" % bits, im, (bits, 3, 0), bits=bits)
    im = pillow_image("P", 40, 20, lambda x, y: x % 8)
    im.putpalette([c for rgb in rng_palette(8, 99) for c in rgb])
    pillow("palette_transparent", im, (4, 3, 0), bits=4,
           transparency=bytes([0, 127, 128, 255, 255, 255, 255, 255]))
    pillow("grey_alpha_8", pillow_image("LA", 33, 33,
                                        lambda x, y: ((x * 7) % 256, (y * 8) % 256)),
           (8, 4, 0))
    by_hand("grey_alpha_16", (16, 4, 0), 20, 20,
            lambda x, y: (x * 3000, 32767 + (x + y) % 3 - 1))
    pillow("rgba_8", pillow_image("RGBA", 40, 30, lambda x, y: (
        x * 6, y * 8, 90, (0, 127, 128, 255)[(x + y) % 4])), (8, 6, 0))
    by_hand("rgba_16", (16, 6, 0), 25, 15,
            lambda x, y: (x * 2600, y * 4300, 40000, 32767 + (x % 2)))
    # Interlaced, including pictures too small for some passes.
    by_hand("interlaced_rgb_8", (8, 2, 1), 333, 250,
            lambda x, y: ((x * 3) % 256, (y * 2) % 256, (x + y) % 256))
    by_hand("interlaced_palette_4", (4, 3, 1), 7, 5, lambda x, y: ((x + y * 7) % 16,),
            palette=rng_palette(16, 4))
    by_hand("interlaced_grey_1", (1, 0, 1), 1, 1, lambda x, y: (1,))
    by_hand("interlaced_rgba_16", (16, 6, 1), 9, 11,
            lambda x, y: (x * 7000, y * 5000, 1234, 65535 * ((x + y) % 2)))
    # Bigger than the canvas: only its top-left part lands.
    pillow("bigger_rgb", pillow_image("RGB", 400, 300, lambda x, y: (
        x % 256, y % 256, (x // 2 + y) % 256)), (8, 2, 0))
    return table


def hostile_files(work, good):
    """[(name, path, result)]: files that must leave the canvas untouched."""
    with open(good, "rb") as f:
        data = f.read()
    idat = data.index(b"IDAT")
    cases = []

    def put(name, content, result=2):
        path = os.path.join(work, name + ".png")
        with open(path, "wb") as f:
            f.write(content)
        cases.append((name, path, result))

    def ihdr(w, h, depth=8, ctype=2):
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(
            ">IIBBBBB", w, h, depth, ctype, 0, 0, 0))

    put("text", b"just some words, not a picture\n")
    put("empty", b"")
    for cut in (7, 8, 20, 33, idat + 50, len(data) // 2, len(data) - 1):
        put("truncated_at_%d" % cut, data[:cut])
    bad = bytearray(data)
    bad[idat + 40] ^= 0xFF
    put("bad_crc_idat", bytes(bad))
    bad = bytearray(data)
    bad[29] ^= 0x01  # the IHDR's CRC
    put("bad_crc_ihdr", bytes(bad))
    rows = zlib.compress(b"\0" + bytes(3 * 65535) * 1)
    put("huge_declared", ihdr(65535, 65535) + chunk(b"IDAT", rows) + chunk(b"IEND", b""))
    put("beyond_limits", ihdr(65536, 1) + chunk(b"IDAT", zlib.compress(bytes(196609)))
        + chunk(b"IEND", b""))
    put("taller_than_limits", ihdr(1, 65536)
        + chunk(b"IDAT", zlib.compress(bytes(4 * 65536))) + chunk(b"IEND", b""))
    put("zero_width", ihdr(0, 10) + chunk(b"IDAT", zlib.compress(b"\0" * 10))
        + chunk(b"IEND", b""))
    put("too_little_data", ihdr(50, 50) + chunk(b"IDAT", zlib.compress(bytes(151)))
        + chunk(b"IEND", b""))
    missing = os.path.join(work, "missing.png")
    cases.append(("missing", missing, 1))
    folder = os.path.join(work, "folder.png")
    os.mkdir(folder)
    cases.append(("directory", folder, 2))
    return cases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    ap.add_argument("--sheet", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="duvo-png-")
    try:
        run(Probe(args.probe, args.sheet, work), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        return 1
    print("all PNG checks passed")
    return 0


def run(probe, work):
    canvas = known_canvas()
    # The palette in force, read back through a load that fails.
    _, _, palette = probe.load(os.path.join(work, "none.png"), canvas)
    nearest = Nearest(palette)

    # Round trip: every index, saved and read back by three other readers and duvo.
    saved = os.path.join(work, "Saved.PNG")
    check(probe.save(saved, canvas) == 0, "save succeeds")
    im = Image.open(saved)
    check(im.mode == "P" and im.size == (W, H), "Pillow sees a 320x240 palette picture")
    check(bytes(im.getdata()) == canvas, "Pillow reads the canvas's indices")
    pil_palette = im.getpalette()[:768]
    check([tuple(pil_palette[3 * i:3 * i + 3]) for i in range(256)] == palette,
          "Pillow reads the palette in force")
    convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
    rgb = subprocess.run([convert, saved, "-depth", "8", "rgb:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    check(rgb == b"".join(bytes(palette[i]) for i in canvas),
          "ImageMagick reads the canvas's colours")
    check(subprocess.run(["pngcheck", "-q", saved]).returncode == 0, "pngcheck passes")
    check(subprocess.run(["pngfix", "-q", saved]).returncode == 0,
          "libpng's pngfix finds nothing to fix")
    result, pixels, _ = probe.load(saved, bytes(W * H))
    check(result == 0 and pixels == canvas, "duvo loads back the same canvas")

    # Every colour type and depth, against Pillow's decode.
    for name, path, (depth, ctype, interlace) in make_table(work):
        w, h, d, c, i = header_of(path)
        check((d, c, i) == (depth, ctype, interlace), "%s is written as meant" % name)
        result, pixels, _ = probe.load(path, canvas)
        check(result == 0, "%s loads" % name)
        check(pixels == expected_canvas(path, canvas, nearest),
              "%s shows Pillow's pixels in the nearest colours" % name)

    # A picture in the palette in force loads index for index, even where entries
    # share a colour (several are black or white).
    exact = os.path.join(work, "exact.png")
    im = Image.new("P", (50, 30))
    indices = [(x * 5 + y * 11) % 256 for y in range(30) for x in range(50)]
    im.putdata(indices)
    im.putpalette([c for rgb in palette for c in rgb])
    im.save(exact)
    result, pixels, _ = probe.load(exact, canvas)
    want = bytearray(canvas)
    for y in range(30):
        want[y * W:y * W + 50] = bytes(indices[y * 50:(y + 1) * 50])
    check(result == 0 and pixels == bytes(want), "the palette in force loads index for index")

    # Hostile files: their result, and the canvas as it was.
    for name, path, want_result in hostile_files(work, saved):
        result, pixels, _ = probe.load(path, canvas)
        check(result == want_result, "%s gives %d (got %d)" % (name, want_result, result))
        check(pixels == canvas, "%s leaves the canvas untouched" % name)


if __name__ == "__main__":
    sys.exit(main())
