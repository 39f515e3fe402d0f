#!/usr/bin/env python3
"""Writes the seed pictures of the PCX reader's fuzz corpus, each named after its fault.

Run it from anywhere; it rewrites tests/fuzz/corpus/ beside this file. The files are
committed, so the fuzzer and the regression table read them without running this.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def header(xmin=0, ymin=0, xmax=319, ymax=239, planes=1, bpl=None, version=5,
           first=10, bits=8):
    """A 128-byte header; words are packed as unsigned 16-bit values."""
    if bpl is None:
        width = (xmax - xmin + 1) & 0xFFFF
        bpl = (width + 1) & ~1
    h = bytearray(128)
    h[0] = first
    h[1] = version
    h[2] = 1
    h[3] = bits
    struct.pack_into("<6H", h, 4, xmin & 0xFFFF, ymin & 0xFFFF, xmax & 0xFFFF,
                     ymax & 0xFFFF, 320, 240)
    h[65] = planes
    struct.pack_into("<4H", h, 66, bpl & 0xFFFF, 1, 320, 240)
    return bytes(h)


def encode_row(row):
    """Run-length encodes one row on its own, runs of at most 63."""
    out = bytearray()
    i = 0
    while i < len(row):
        n = 1
        while i + n < len(row) and n < 63 and row[i + n] == row[i]:
            n += 1
        if n > 1 or row[i] >= 192:
            out += bytes([192 + n, row[i]])
        else:
            out.append(row[i])
        i += n
    return bytes(out)


def palette():
    """The byte 12 and 256 entries of 8-bit components: a ramp per channel."""
    p = bytearray([12])
    for i in range(256):
        p += bytes([(i * 4) & 0xFF, (255 - i) & 0xFF, (i * 7) & 0xFF])
    return bytes(p)


def flat_areas(w, h):
    """Rows of a picture made of a few flat areas, one value of 192 or more."""
    rows = []
    for y in range(h):
        if y < h // 3:
            rows.append(bytes([28]) * w)
        elif y < 2 * h // 3:
            rows.append(bytes([1]) * (w // 2) + bytes([200]) * (w - w // 2))
        else:
            rows.append(bytes([(x // 10) % 2 * 77 + 3 for x in range(w)]))
    return rows


def picture(w, h, **kw):
    """A complete, well-formed picture of w x h at (0, 0) unless kw moves it."""
    xmin = kw.pop("xmin", 0)
    ymin = kw.pop("ymin", 0)
    bpl = (w + 1) & ~1
    body = b"".join(encode_row(r + bytes(bpl - w)) for r in flat_areas(w, h))
    return header(xmin, ymin, xmin + w - 1, ymin + h - 1, bpl=bpl, **kw) + body


def raw_rows(count, length, value):
    return b"".join(encode_row(bytes([value]) * length) for _ in range(count))


def noise_rows(w, h, seed=1):
    """Rows of noise from the program's generator: few runs, many bytes of 192 or
    more, so the encoding is longer than the picture."""
    state = seed
    rows = []
    for _ in range(h):
        row = bytearray()
        for _ in range(w):
            state = (state * 1103515245 + 12345) & 0xFFFFFFFF
            row.append((state >> 16) & 0xFF)
        rows.append(bytes(row))
    return rows


# The reader takes the data after the header in chunks of this many bytes.
READ_BUFFER = 16 * 1024


def count_byte_at_buffer_end():
    """A 320 x 240 picture whose first chunk ends between a count byte and its
    value: lone bytes up to there, then a run, then rows of runs."""
    data = bytearray(bytes([5]) * (READ_BUFFER - 1))
    data += bytes([192 + 9, 77])
    while len(data) < 320 * 240 // 4:
        data += bytes([192 + 63, 42])
    return header(0, 0, 319, 239) + bytes(data)


def rows_end_at_buffer_end():
    """128-pixel rows of lone bytes: row 128 ends exactly where the first chunk
    does, and the picture goes on past it."""
    rows = [bytes([(x + y) % 190 for x in range(128)]) for y in range(200)]
    return header(0, 0, 127, 199) + b"".join(rows) + palette()


def main():
    os.makedirs(OUT, exist_ok=True)
    real = picture(320, 240) + palette()
    small = picture(16, 8)
    cases = {
        # Well-formed pictures.
        "real_320x240.pcx": real,
        "small_16x8_at_origin.pcx": small + palette(),
        "small_unaligned_xmin.pcx": picture(7, 5, xmin=5, ymin=3) + palette(),
        "version4_with_palette.pcx": picture(16, 8, version=4) + palette(),
        "header_only.pcx": header(0, 0, 15, 7),
        # Cut short.
        "empty.pcx": b"",
        "truncated_header.pcx": real[:60],
        "header_one_byte_short.pcx": real[:127],
        "truncated_rows.pcx": real[:128 + 1500],
        "truncated_palette.pcx": real[:len(real) - 400],
        "palette_marker_without_palette.pcx": small + bytes([12]) + bytes(10),
        "count_byte_at_end.pcx": small + bytes([0xC5]),
        # Not a PCX at all.
        "first_byte_not_10.pcx": bytes([11]) + real[1:],
        "text_file.pcx": b"This is a text file, not a picture.\n" * 8,
        # Header windows that lie.
        "xmax_below_xmin.pcx": header(100, 10, 50, 20) + raw_rows(11, 52, 9),
        "ymax_below_ymin.pcx": header(0, 100, 15, 50) + raw_rows(4, 16, 9),
        "width_65535.pcx": header(0, 0, 65534, 2, bpl=65535) + raw_rows(8, 63, 17),
        "xmax_65535.pcx": header(0, 0, 65535, 3) + raw_rows(8, 63, 17),
        "height_65536.pcx": header(0, 0, 15, 65535) + raw_rows(300, 16, 33),
        "origin_negative_as_signed.pcx": header(0xFFF0, 0xFFF8, 15, 7)
        + raw_rows(40, 32, 44),
        "origin_off_screen.pcx": header(400, 300, 415, 307) + raw_rows(8, 16, 55),
        "reaches_past_bottom_right.pcx": header(300, 230, 339, 249)
        + raw_rows(20, 40, 66),
        # Row layouts the reader must not trust.
        "bytes_per_line_0.pcx": header(0, 0, 15, 7, bpl=0) + raw_rows(8, 16, 5),
        "bytes_per_line_odd.pcx": header(0, 0, 15, 7, bpl=17) + raw_rows(8, 17, 6),
        "bytes_per_line_below_width.pcx": header(0, 0, 319, 3, bpl=4)
        + raw_rows(4, 4, 7),
        "planes_0.pcx": header(0, 0, 15, 7, planes=0) + raw_rows(8, 16, 8),
        "planes_3.pcx": header(0, 0, 15, 7, planes=3) + raw_rows(8, 48, 8),
        "planes_200.pcx": header(0, 0, 15, 7, planes=200) + raw_rows(8, 63, 8),
        "bits_per_pixel_1.pcx": header(0, 0, 15, 7, bits=1) + raw_rows(8, 16, 8),
        # Runs that reach beyond the picture.
        "run_crosses_last_row.pcx": header(0, 0, 15, 3)
        + raw_rows(3, 16, 70) + bytes([192 + 63, 71]) * 2,
        "run_crosses_row_end.pcx": header(0, 0, 15, 3)
        + bytes([192 + 40, 9, 192 + 24, 10]),
        "runs_of_length_0.pcx": header(0, 0, 15, 3) + bytes([192, 1]) * 200,
        "all_bytes_255.pcx": header(0, 0, 319, 239) + bytes([255]) * 4000,
        # Larger than the reader's 16 KiB buffer: tokens and rows across its end.
        "noise_across_read_buffer.pcx": header(0, 0, 319, 79)
        + b"".join(encode_row(r) for r in noise_rows(320, 80)) + palette(),
        "count_byte_at_read_buffer_end.pcx": count_byte_at_buffer_end(),
        "rows_end_at_read_buffer_end.pcx": rows_end_at_buffer_end(),
    }
    # Files added to the corpus by hand (minimized finds) are left alone.
    for name, data in cases.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
