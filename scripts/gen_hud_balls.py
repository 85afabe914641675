#!/usr/bin/python3
"""Writes the head-up display's ball pictures into data/gui/hud/balls/, as the program
"common/shaders/hud_ball.shd" reads them: red = the light on the ball, green = how white a texel
is (1 in the number disc and the stripes' white caps, 0 where the ball takes its tint), alpha =
the ball's round outline. ball_solid.png has a white number disc, ball_stripe.png white caps
above and below a tinted band and the disc, ball_nonumber.png is tinted all over."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gui", "hud", "balls")
SIZE = 64


def save_png(path, rows):
    """Writes 8-bit RGBA rows (lists of (r, g, b, a)) as a PNG file."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                chunk(b"IEND", b""))


def ball(name, disc, band):
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    c = (SIZE - 1) / 2.0
    radius = SIZE / 2.0 - 1.0
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = (x - c) / radius, (y - c) / radius
            r = math.hypot(dx, dy)
            # Coverage from the outline, a pixel wide.
            alpha = max(0.0, min(1.0, (1.0 - r) * radius + 0.5))
            # Full light in the middle, darker toward the rim.
            light = 1.0 if r < 0.6 else max(0.55, 1.0 - 1.1 * (r - 0.6))
            white = 0.0
            if disc and r < 0.5:
                white = 1.0
            if band and abs(dy) > 0.55:
                white = 1.0
            pixels[y][x] = (int(round(255 * light)), int(round(255 * white)), 0, int(round(255 * alpha)))
    save_png(os.path.join(ROOT, name), pixels)


def main():
    os.makedirs(ROOT, exist_ok=True)
    ball("ball_solid.png", True, False)
    ball("ball_stripe.png", True, True)
    ball("ball_nonumber.png", False, False)


if __name__ == "__main__":
    main()
