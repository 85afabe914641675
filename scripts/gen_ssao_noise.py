#!/usr/bin/python3
"""Writes data/common/shaders/noiseSSAO.bmp: the 4 x 4 tile of random rotations the ambient
occlusion turns its sample disc by, one per texel. Red and green hold a unit direction in the
screen plane as (cos, sin) * 0.5 + 0.5, blue 128. A fixed seed keeps the file the same on every
run. 24-bit uncompressed BMP, rows bottom-up."""
import math
import os
import random
import struct

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "common", "shaders", "noiseSSAO.bmp")
SIZE = 4


def main():
    rng = random.Random(7)
    # Sixteen angles spread evenly over the circle, then shuffled, so that each 4 x 4 tile
    # turns its samples all the way round.
    angles = [(i + rng.random()) * 2 * math.pi / (SIZE * SIZE) for i in range(SIZE * SIZE)]
    rng.shuffle(angles)
    row_bytes = (SIZE * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            a = angles[y * SIZE + x]
            r = round((math.cos(a) * 0.5 + 0.5) * 255)
            g = round((math.sin(a) * 0.5 + 0.5) * 255)
            row += bytes((128, g, r))  # stored blue, green, red
        pixels += row + b"\0" * (row_bytes - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(PATH, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main()
