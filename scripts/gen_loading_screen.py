#!/usr/bin/env python3
"""Writes data/gui/loading_screen.png: the welcome and loading screens' picture, a 16:9 view
of a billiards table from above (a green cloth in a wooden frame on a dark floor)."""
import struct
import zlib
from pathlib import Path

W, H = 640, 360


def pixel(x, y):
    # Dark floor, wooden rail, green cloth, six pockets.
    tx0, ty0, tx1, ty1 = 80, 50, 560, 310
    pockets = [(tx, ty) for tx in (100, 320, 540) for ty in (70, 290)]
    for px, py in pockets:
        if (x - px) ** 2 + (y - py) ** 2 < 13 ** 2:
            return (10, 10, 10)
    if tx0 + 20 <= x < tx1 - 20 and ty0 + 20 <= y < ty1 - 20:
        shade = 1.0 - 0.25 * (((x - 320) / 240) ** 2 + ((y - 180) / 130) ** 2)
        return (int(20 * shade), int(110 * shade), int(55 * shade))
    if tx0 <= x < tx1 and ty0 <= y < ty1:
        return (110, 62, 28)
    return (28, 24, 30)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def main():
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(W)) for y in range(H))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    out = Path(__file__).resolve().parent.parent / "data" / "gui" / "loading_screen.png"
    out.write_bytes(png)


if __name__ == "__main__":
    main()
