#!/usr/bin/python3
"""Writes the result screen's scoreboard pictures under data/gui: the header strip, the
competitor bar, the score box (data/gui/marcador/) and the four rank icons
(data/gui/rank/0_64.png to 3_64.png). Run from anywhere; the files are committed."""
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gui")


def header():
    # A light strip with a darker lower edge: the title sits on it in dark text.
    img = Image.new("RGBA", (760, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, 759, 63), radius=10, fill=(236, 236, 232, 255))
    d.rectangle((0, 54, 759, 63), fill=(196, 30, 36, 255))
    return img


def player_bar():
    # A dark bar fading to the right, under a competitor's icon, flag and name.
    img = Image.new("RGBA", (600, 52), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for x in range(600):
        shade = int(70 - 40 * x / 599)
        d.line((x, 0, x, 51), fill=(shade, shade, shade + 8, 235))
    d.line((0, 0, 599, 0), fill=(120, 120, 128, 255))
    return img


def score_box():
    # A light box that holds the score in dark text.
    img = Image.new("RGBA", (120, 52), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, 119, 51), fill=(240, 240, 236, 255))
    d.rectangle((0, 0, 5, 51), fill=(196, 30, 36, 255))
    return img


def rank_icon(level):
    # Chevrons, one more per level (none for level 0: a plain ring).
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((2, 2, 61, 61), outline=(230, 190, 60, 255), width=4)
    for n in range(level):
        y = 40 - n * 12
        d.line((16, y, 32, y - 10, 48, y), fill=(230, 190, 60, 255), width=5)
    return img


def main():
    os.makedirs(os.path.join(ROOT, "marcador"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "rank"), exist_ok=True)
    header().save(os.path.join(ROOT, "marcador", "cabecera.png"))
    player_bar().save(os.path.join(ROOT, "marcador", "player_background.png"))
    score_box().save(os.path.join(ROOT, "marcador", "scoreBg.png"))
    for level in range(4):
        rank_icon(level).save(os.path.join(ROOT, "rank", f"{level}_64.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
