#!/usr/bin/env python3
"""GIF pictures through duvo's load and save, checked against other readers; the
probe, the nearest colour and the checks are the PNG tests' own.

- Round trip: a canvas of every colour index saved as GIF reads back in Pillow and
  ImageMagick as exactly its pixels and colours, and loads back in duvo as the same
  canvas, index for index.
- A table of GIFs (Pillow's, and ones written by the small encoder below for what
  Pillow does not write on purpose): global and local colour tables, tables of 2 to
  256 entries, transparency, interlaced or not, several frames, a frame offset in
  its screen, bigger than the canvas; each loaded onto a canvas of known pixels and
  compared with Pillow's decode of the first frame in the nearest colours.
- A save of few colours (a table of only those, with duvo's index block): Pillow
  and ImageMagick show its exact colours, duvo loads it back index for index, and
  their rewrites of it (the block dropped, or kept beside another table) load as
  the canvas they show.
- Broken files: each gives its result and message with the canvas untouched.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "png"))
import png_pictures_tests as shared  # noqa: E402
from png_pictures_tests import W, H, Nearest, check, known_canvas  # noqa: E402


class Probe(shared.Probe):
    def load(self, picture, canvas):
        """(result, pixels, palette as 8-bit triples, message) after loading."""
        out = os.path.join(self.work, "out.raw")
        subprocess.run([self.exe, "load", self.sheet, self._canvas_file(canvas), picture,
                        out], check=True)
        with open(out, "rb") as f:
            data = f.read()
        assert len(data) == 1 + W * H + 768 + 12
        palette = [c * 255 // 63 for c in data[1 + W * H:1 + W * H + 768]]
        return (data[0], data[1:1 + W * H],
                [tuple(palette[3 * i:3 * i + 3]) for i in range(256)],
                data[-12:].decode("latin-1"))


# --- GIFs written by hand -----------------------------------------------------------

def lzw(indices, min_size):
    """The frame's LZW data as sub-blocks, ending with the empty block."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    bits, nbits, out = 0, 0, bytearray()

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_size + 1

    table, next_code, size = reset()
    emit(clear, size)
    w = b""
    for k in indices:
        wk = w + bytes([k])
        if wk in table:
            w = wk
            continue
        emit(table[w], size)
        if next_code < 4096:
            table[wk] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, next_code, size = reset()
        w = bytes([k])
    if w:
        emit(table[w], size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\0")


def table_bits(table):
    """The size field of a colour table of len(table) entries (a power of 2)."""
    n = len(table)
    assert n >= 2 and n & (n - 1) == 0
    return n.bit_length() - 2


def table_bytes(table):
    return bytes(c for rgb in table for c in rgb)


def interlaced_order(h):
    return [y for first, step in ((0, 8), (4, 8), (2, 4), (1, 2))
            for y in range(first, h, step)]


def gcb(transparent=None, index=0):
    """A graphics control extension: transparency on with transparent, else off but
    with index in the field."""
    flags = 1 if transparent is not None else 0
    return b"\x21\xF9\x04" + bytes([flags]) + b"\0\0" + \
        bytes([transparent if transparent is not None else index]) + b"\0"


def frame(left, top, w, h, sample, local=None, interlace=False, min_size=None,
          control=b""):
    """A frame: its graphics control, descriptor, local table and data; sample(x, y)
    gives the index at (x, y) of the frame."""
    packed = 0
    if local is not None:
        packed |= 0x80 | table_bits(local)
    if interlace:
        packed |= 0x40
    rows = interlaced_order(h) if interlace else range(h)
    indices = [sample(x, y) for y in rows for x in range(w)]
    if min_size is None:
        min_size = max(2, max(indices, default=0).bit_length())
    data = control + b"," + struct.pack("<HHHHB", left, top, w, h, packed)
    if local is not None:
        data += table_bytes(local)
    return data + lzw(indices, min_size)


def gif(screen_w, screen_h, frames, global_table=None, extensions=b""):
    packed = 0
    if global_table is not None:
        packed = 0x80 | 0x70 | table_bits(global_table)
    data = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, packed, 0, 0)
    if global_table is not None:
        data += table_bytes(global_table)
    return data + extensions + b"".join(frames) + b";"


def first_frame_of(path):
    """(left, top, width, height, has local table, interlaced) of the first frame,
    from the file's own records."""
    with open(path, "rb") as f:
        data = f.read()
    at = 13
    if data[10] & 0x80:
        at += 3 << ((data[10] & 7) + 1)
    while data[at] == 0x21:
        at += 2
        while data[at]:
            at += data[at] + 1
        at += 1
    assert data[at] == 0x2C
    left, top, w, h, packed = struct.unpack("<HHHHB", data[at + 1:at + 10])
    return left, top, w, h, bool(packed & 0x80), bool(packed & 0x40)


# --- the table ----------------------------------------------------------------------

def rng_table(n, seed):
    r = random.Random(seed)
    return [(r.randrange(256), r.randrange(256), r.randrange(256)) for _ in range(n)]


def pillow_image(mode, w, h, fn):
    im = Image.new(mode, (w, h))
    im.putdata([fn(x, y) for y in range(h) for x in range(w)])
    return im


def make_table(work):
    """[(name, path, expected (local table, interlaced) of the first frame)]."""
    table = []

    def pillow(name, header, im, **save):
        path = os.path.join(work, name + ".gif")
        im.save(path, **save)
        table.append((name, path, header))

    def by_hand(name, header, content):
        path = os.path.join(work, name + ".gif")
        with open(path, "wb") as f:
            f.write(content)
        table.append((name, path, header))

    photo = pillow_image("RGB", 90, 70, lambda x, y: (x * 2, y * 3, (x * y) % 256))
    pillow("pillow_rgb", (False, True), photo)
    pillow("pillow_not_interlaced", (False, False), photo, interlace=False)
    im = pillow_image("P", 60, 40, lambda x, y: (x + y) % 16)
    im.putpalette(table_bytes(rng_table(16, 1)))
    pillow("pillow_transparent", (False, True), im, transparency=3)
    frames = []
    for k in range(3):
        f = pillow_image("P", 50, 30, lambda x, y, k=k: (x * (k + 1) + y) % 32)
        f.putpalette(table_bytes(rng_table(32, 10 + k)))
        frames.append(f)
    pillow("pillow_frames", (False, False), frames[0], save_all=True,
           append_images=frames[1:], duration=100)

    pattern = lambda n: (lambda x, y: (x * 3 + y * 5) % n)
    by_hand("global_256", (False, False),
            gif(70, 30, [frame(0, 0, 70, 30, pattern(256))], rng_table(256, 2)))
    by_hand("local_over_global", (True, False),
            gif(40, 20, [frame(0, 0, 40, 20, pattern(64), local=rng_table(64, 3))],
                rng_table(256, 4)))
    by_hand("local_only", (True, False),
            gif(33, 17, [frame(0, 0, 33, 17, pattern(8), local=rng_table(8, 5))]))
    for n in (2, 4, 16, 128):
        by_hand("table_of_%d" % n, (False, False),
                gif(31, 19, [frame(0, 0, 31, 19, pattern(n))], rng_table(n, n)))
    # A code size wider than the table needs.
    by_hand("code_size_8_for_4_colours", (False, False),
            gif(20, 10, [frame(0, 0, 20, 10, pattern(4), min_size=8)], rng_table(4, 6)))
    for w, h in ((37, 29), (5, 3), (1, 1), (7, 9)):
        by_hand("interlaced_%dx%d" % (w, h), (False, True),
                gif(w, h, [frame(0, 0, w, h, lambda x, y: (y * 16 + x) % 256,
                                 interlace=True)], rng_table(256, 7)))
    by_hand("transparent", (False, False),
            gif(30, 30, [frame(0, 0, 30, 30, pattern(16), control=gcb(5))],
                rng_table(16, 8)))
    # The field of a control whose transparency is off names no transparent index.
    by_hand("transparency_off", (False, False),
            gif(30, 30, [frame(0, 0, 30, 30, pattern(16), control=gcb(None, 5))],
                rng_table(16, 8)))
    by_hand("several_frames", (True, False), gif(60, 40, [
        frame(0, 0, 60, 40, pattern(32), local=rng_table(32, 9), control=gcb(2)),
        frame(10, 10, 20, 20, lambda x, y: 7, control=gcb(None)),
        frame(0, 0, 60, 40, pattern(4), local=rng_table(4, 11))], rng_table(256, 12)))
    # Noise fills the code table again and again; a frame of more pixels than the
    # reader decodes whole goes row by row.
    noise = random.Random(28)
    cells = [noise.randrange(256) for _ in range(200 * 150)]
    by_hand("noise_past_full_tables", (False, False),
            gif(200, 150, [frame(0, 0, 200, 150, lambda x, y: cells[y * 200 + x])],
                rng_table(256, 15)))
    by_hand("more_pixels_than_decoded_whole", (False, False), gif(420, 400, [
        frame(0, 0, 420, 400, lambda x, y: cells[(y * 420 + x) % len(cells)])],
        rng_table(256, 16)))
    by_hand("offset_in_screen", (False, True), gif(120, 90, [
        frame(30, 20, 45, 33, pattern(64), interlace=True)], rng_table(64, 13)))
    by_hand("offset_past_the_canvas", (False, False), gif(400, 300, [
        frame(290, 220, 60, 50, pattern(32))], rng_table(32, 14)))
    comment = b"\x21\xFE\x05hello\x03abc\x00"
    app = b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    by_hand("extensions_first", (False, False), gif(25, 25, [
        frame(0, 0, 25, 25, pattern(16))], rng_table(16, 15),
        extensions=comment + app + comment))
    by_hand("bigger_than_the_canvas", (False, False), gif(400, 300, [
        frame(0, 0, 400, 300, lambda x, y: (x // 3 + y // 2) % 256)],
        rng_table(256, 16)))
    return table


def expected_canvas(path, canvas, nearest):
    """Pillow's first frame, within the frame's rectangle, in the nearest colours;
    its transparent pixels and everything outside the frame keep the canvas's."""
    left, top, w, h, _, _ = first_frame_of(path)
    im = Image.open(path)
    im.load()
    rgba = im.convert("RGBA")
    sw = rgba.size[0]
    pixels = list(rgba.getdata())
    out = bytearray(canvas)
    for y in range(top, min(top + h, H)):
        for x in range(left, min(left + w, W)):
            r, g, b, a = pixels[y * sw + x]
            if a >= 128:
                out[y * W + x] = nearest((r, g, b))
    return bytes(out)


def broken_files(work, good):
    """[(name, path, result)]: files that must leave the canvas untouched."""
    with open(good, "rb") as f:
        data = f.read()
    frame_at = 13 + 768
    cases = []

    def put(name, content, result=2):
        path = os.path.join(work, name + ".gif")
        with open(path, "wb") as f:
            f.write(content)
        cases.append((name, path, result))

    small = rng_table(4, 20)
    one = frame(0, 0, 10, 10, lambda x, y: (x + y) % 4)
    put("text", b"just some words, not a picture\n")
    put("empty", b"")
    put("a PNG named .gif", b"\x89PNG\r\n\x1a\n" + bytes(40))
    put("wrong version", b"GIF88a" + data[6:])
    for cut in (3, 6, 10, 13, 200, frame_at, frame_at + 5, frame_at + 11,
                len(data) // 2, len(data) - 3, len(data) - 2):
        put("truncated at %d" % cut, data[:cut])
    put("no frame", gif(10, 10, [], small))
    put("no colour table", gif(10, 10, [one]))
    put("zero width", gif(10, 10, [frame(0, 0, 0, 10, lambda x, y: 0)], small))
    put("zero height", gif(10, 10, [frame(0, 0, 10, 0, lambda x, y: 0)], small))
    # Its data ends (the end code, then the empty block) after 100 pixels.
    put("huge frame, little data", gif(65535, 65535, [
        b"," + struct.pack("<HHHHB", 0, 0, 65535, 65535, 0) + lzw([0] * 100, 2)], small))
    put("code size beyond 8",
        gif(10, 10, [one[:10] + bytes([12]) + one[11:]], small))
    # Three-bit codes: clear (4), 0, then 7, which no entry of the table is yet.
    put("undefined code", gif(10, 10, [
        b"," + struct.pack("<HHHHB", 0, 0, 10, 10, 0) + b"\x02\x02\xC4\x01\x00"], small))
    put("unknown record before the frame",
        b"GIF89a" + struct.pack("<HHBBB", 10, 10, 0x81, 0, 0) + table_bytes(small)
        + b"\x42" + one + b";")
    put("trailer before the frame", gif(10, 10, [b";", one], small))
    put("extension cut short", gif(10, 10, [], small)[:-1] + b"\x21\xFE\x05ab")
    put("too many extensions first",
        gif(10, 10, [b"\x21\xFE\x01x\x00" * 5000 + one], small))
    missing = os.path.join(work, "missing.gif")
    cases.append(("missing", missing, 1))
    folder = os.path.join(work, "folder.gif")
    os.mkdir(folder)
    cases.append(("directory", folder, 2))
    return cases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    ap.add_argument("--sheet", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="duvo-gif-")
    try:
        run(Probe(args.probe, args.sheet, work), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if shared.failures:
        print("%d failure(s)" % len(shared.failures))
        return 1
    print("all GIF checks passed")
    return 0


def rewrite(path, tool, again, convert):
    """ImageMagick's or Pillow's own GIF of the picture at path, written to again."""
    if tool == "imagemagick":
        subprocess.run([convert, path, again], check=True)
    else:
        Image.open(path).save(again)
    return again


def run(probe, work):
    canvas = known_canvas()
    # The palette in force, read back through a load that fails.
    _, _, palette, _ = probe.load(os.path.join(work, "none.gif"), canvas)
    nearest = Nearest(palette)

    # Round trip: every index, saved and read back by two other readers and duvo.
    saved = os.path.join(work, "Saved.GIF")
    check(probe.save(saved, canvas) == 0, "save succeeds")
    with open(saved, "rb") as f:
        check(f.read(6) in (b"GIF87a", b"GIF89a"), "the save is a GIF")
    im = Image.open(saved)
    check(im.mode == "P" and im.size == (W, H), "Pillow sees a 320x240 palette picture")
    check(getattr(im, "n_frames", 1) == 1, "Pillow sees one frame")
    check(bytes(im.getdata()) == canvas, "Pillow reads the canvas's indices")
    pil_palette = im.getpalette()[:768]
    check([tuple(pil_palette[3 * i:3 * i + 3]) for i in range(256)] == palette,
          "Pillow reads the palette in force")
    convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
    rgb = subprocess.run([convert, saved, "-depth", "8", "rgb:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    check(rgb == b"".join(bytes(palette[i]) for i in canvas),
          "ImageMagick reads the canvas's colours")
    result, pixels, _, _ = probe.load(saved, bytes(W * H))
    check(result == 0 and pixels == canvas, "duvo loads back the same canvas")

    # Pictures made elsewhere: ImageMagick's and Pillow's own GIFs of the saved one.
    for tool in ("imagemagick", "pillow"):
        again = rewrite(saved, tool, os.path.join(work, "again_%s.gif" % tool), convert)
        # Where the rewrite keeps the palette in force, index for index; else (a
        # table reordered or cut to the colours used) in the nearest colours.
        table = Image.open(again).getpalette()
        kept = [tuple(table[3 * i:3 * i + 3]) for i in range(len(table) // 3)]
        want = canvas if kept == palette[:len(kept)] else \
            expected_canvas(again, bytes(W * H), nearest)
        result, pixels, _, _ = probe.load(again, bytes(W * H))
        check(result == 0 and pixels == want,
              "%s's rewrite of the save loads as the canvas it shows" % tool)

    # A save of three colours at high indices, two of them the colour of lower
    # entries (so a nearest-colour read could not give them back).
    pairs = {}
    for i, rgb in enumerate(palette):
        pairs.setdefault(rgb, []).append(i)
    shared_colour = next(ix for ix in pairs.values() if len(ix) > 1 and ix[-1] > 100)
    few = (shared_colour[-1], 230, 250)
    sparse = bytes(few[(x // 16 + y // 12) % 3] for y in range(H) for x in range(W))
    dense = os.path.join(work, "few.gif")
    check(probe.save(dense, sparse) == 0, "the save of few colours succeeds")
    with open(dense, "rb") as f:
        dense_bytes = f.read()
    check(b"DUVOINDX1.0" in dense_bytes and dense_bytes[10] & 7 == 1,
          "few colours are saved with a table of 4 and the index block")
    rgb = subprocess.run([convert, dense, "-depth", "8", "rgb:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    check(rgb == b"".join(bytes(palette[i]) for i in sparse),
          "ImageMagick shows the few colours exactly")
    check(Image.open(dense).convert("RGB").tobytes() == rgb,
          "Pillow shows the few colours exactly")
    result, pixels, _, _ = probe.load(dense, bytes(W * H))
    check(result == 0 and pixels == sparse, "duvo loads the few colours' indices back")
    for tool in ("imagemagick", "pillow"):
        again = rewrite(dense, tool, os.path.join(work, "few_again_%s.gif" % tool),
                        convert)
        with open(again, "rb") as f:
            data = f.read()
        same_table = data[10] == dense_bytes[10] and data[13:25] == dense_bytes[13:25]
        want = sparse if b"DUVOINDX1.0" in data and same_table else \
            expected_canvas(again, bytes(W * H), nearest)
        result, pixels, _, _ = probe.load(again, bytes(W * H))
        check(result == 0 and pixels == want,
              "%s's rewrite of the few colours loads as the canvas it shows" % tool)

    # The table, against Pillow's decode of each first frame.
    for name, path, (local, interlaced) in make_table(work):
        _, _, _, _, has_local, is_interlaced = first_frame_of(path)
        check((has_local, is_interlaced) == (local, interlaced),
              "%s is written as meant" % name)
        result, pixels, _, message = probe.load(path, canvas)
        check(result == 0, "%s loads (got %d, %r)" % (name, result, message))
        check(pixels == expected_canvas(path, canvas, nearest),
              "%s shows Pillow's pixels in the nearest colours" % name)

    # A frame in the palette in force loads index for index, even where entries
    # share a colour (several are black or white), and with a transparent index; so
    # does a smaller table that is the palette's first entries, whose indices beyond
    # it (its code size allows them) are black, as for any table.
    for n, used, transparent in ((256, 256, None), (256, 256, 5), (16, 16, None),
                                 (16, 32, None)):
        exact = os.path.join(work, "exact_%d_%d_%s.gif" % (n, used, transparent))
        sample = lambda x, y: (x * 5 + y * 11) % used  # noqa: E731
        with open(exact, "wb") as f:
            f.write(gif(50, 30, [frame(0, 0, 50, 30, sample, control=gcb(transparent))],
                        palette[:n]))
        result, pixels, _, _ = probe.load(exact, canvas)
        want = bytearray(canvas)
        for y in range(30):
            for x in range(50):
                i = sample(x, y)
                if i != transparent:
                    want[y * W + x] = i if i < n else nearest((0, 0, 0))
        check(result == 0 and pixels == bytes(want),
              "a table of %d entries of the palette in force, %d used, transparent %s, "
              "loads index for index" % (n, used, transparent))

    # Broken files: their result and message, and the canvas as it was.
    messages = {1: "not found...", 2: "not a GIF..."}
    for name, path, want_result in broken_files(work, saved):
        result, pixels, _, message = probe.load(path, canvas)
        check(result == want_result and message == messages[want_result],
              "%s gives %d %r (got %d %r)" % (name, want_result, messages[want_result],
                                              result, message))
        check(pixels == canvas, "%s leaves the canvas untouched" % name)


if __name__ == "__main__":
    sys.exit(main())
