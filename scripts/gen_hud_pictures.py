#!/usr/bin/python3
"""Writes the head-up display's pictures into data/gui/hud/: the strips behind the names, the
race-to line and the scores (dark, fading to the right), the turn marker and its two arrows, and
the mask that rounds the corners of a flag (white, its alpha the shape)."""
import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gui", "hud")


def strip(name, size, colour, fade):
    w, h = size
    image = Image.new("RGBA", size)
    pixels = image.load()
    for x in range(w):
        alpha = int(255 * (1.0 - fade * x / max(1, w - 1)))
        for y in range(h):
            shade = 1.0 - 0.25 * abs(y - h / 2) / (h / 2)
            pixels[x, y] = (int(colour[0] * shade), int(colour[1] * shade), int(colour[2] * shade), alpha)
    image.save(os.path.join(ROOT, name))


def marker(name, size, shape):
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    if shape == "dot":
        draw.ellipse([2, 2, size - 3, size - 3], fill=(255, 196, 0, 255))
    else:
        draw.polygon([(size // 4, 2), (size - 3, size // 2), (size // 4, size - 3)], fill=(255, 196, 0, 255))
    image.save(os.path.join(ROOT, name))


def mask(name, size, radius):
    image = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, size - 1, size - 1], radius=radius, fill=(255, 255, 255, 255))
    image.save(os.path.join(ROOT, name))


def main():
    os.makedirs(ROOT, exist_ok=True)
    strip("namesBackground.png", (256, 32), (20, 24, 32), 0.0)
    strip("racetoBackground.png", (256, 32), (40, 44, 52), 0.6)
    strip("scoreBackground.png", (64, 32), (235, 235, 235), 0.0)
    marker("turn.png", 32, "dot")
    marker("arrowTurn.png", 32, "arrow")
    marker("arrowTurnMini.png", 16, "arrow")
    mask("flag_mask.png", 64, 12)


if __name__ == "__main__":
    main()
