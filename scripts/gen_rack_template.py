#!/usr/bin/env python3
"""Writes data/common/textures/rack_template.png, the texture of the aim line's strip and of
its square marker: 64 x 64 RGBA, white, opaque along the middle and fading to transparent
towards the four edges (a soft-edged band that reads as a line when stretched along it).

Run from anywhere:  python3 scripts/gen_rack_template.py   (standard library only)
"""

import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "data", "common", "textures", "rack_template.png")
SIZE = 64


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def alpha(i):
    # 1 in the middle half, falling linearly to 0 at the edges.
    d = abs((i + 0.5) / SIZE - 0.5) * 2.0
    return max(0.0, min(1.0, (1.0 - d) * 2.0))


def main():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            a = int(round(255 * alpha(x) * alpha(y)))
            rows += bytes((255, 255, 255, a))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
