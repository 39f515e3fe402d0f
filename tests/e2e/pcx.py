"""The PCX variant duvo writes, written out independently of the program, to check
its files byte for byte: header, run-length rows and the 769-byte palette."""

import struct

WIDTH, HEIGHT = 320, 240


def expected_header():
    header = struct.pack("<4B6H48xBBHHHH", 10, 5, 1, 8, 0, 0, WIDTH - 1, HEIGHT - 1,
                         WIDTH, HEIGHT, 0, 1, WIDTH, 1, WIDTH, HEIGHT)
    return header + bytes(128 - len(header))


def encode_row(row):
    out = bytearray()
    i = 0
    while i < len(row):
        value = row[i]
        run = 1
        while i + run < len(row) and row[i + run] == value and run < 63:
            run += 1
        if run > 1 or value >= 192:
            out += bytes((192 + run, value))
        else:
            out.append(value)
        i += run
    return bytes(out)


def decode_rows(data, width, height):
    """Decodes run-length rows, refusing a run that reaches over a row's end.
    Returns (pixels, bytes used)."""
    pixels = bytearray()
    pos = 0
    for y in range(height):
        row = bytearray()
        while len(row) < width:
            if pos >= len(data):
                raise ValueError(f"data ends in row {y}")
            byte = data[pos]
            pos += 1
            if byte >= 192:
                count = byte - 192
                if pos >= len(data):
                    raise ValueError(f"data ends in a run in row {y}")
                row += bytes((data[pos],)) * count
                pos += 1
            else:
                row.append(byte)
        if len(row) != width:
            raise ValueError(f"a run reaches over the end of row {y}")
        pixels += row
    return bytes(pixels), pos


def palette_bytes(palette6):
    """The file's palette: 12, then each 6-bit component c as c * 255 / 63."""
    return bytes((12,)) + bytes(c * 255 // 63 for c in palette6)
