#!/usr/bin/python3
"""Writes the replay viewer's logo, plain, as data/gui/source/logo_replay.png (220 x 64: a red
"REPLAY" with a play mark in a light rounded frame on a transparent ground). The game reads only
its enciphered twin data/gui/logo_replay.pngx, which scripts/encipher-data.sh makes from it. Run
from anywhere; the files are committed."""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gui")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def logo():
    img = Image.new("RGBA", (220, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, 219, 63), radius=12, outline=(236, 236, 232, 255), width=3)
    d.polygon([(16, 16), (44, 32), (16, 48)], fill=(196, 30, 36, 255))
    d.text((56, 13), "REPLAY", font=ImageFont.truetype(FONT, 32), fill=(236, 236, 232, 255))
    return img


def main():
    os.makedirs(os.path.join(ROOT, "source"), exist_ok=True)
    logo().save(os.path.join(ROOT, "source", "logo_replay.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
