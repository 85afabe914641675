#!/usr/bin/python3
"""Writes the carrousel items' placeholder pictures (Pillow; run with /usr/bin/python3):
  data/gui/no_avatar.png                   the avatar of a player without a picture of their own
  data/common/textures/gui/cloth.png       the cloth-colour swatch, a light weave the colour tints
  data/common/textures/gui/all_white.png   the "all makers" item of the element selector
  data/common/textures/gui/no_preview.png  the preview of an element without a picture"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
GUI = os.path.join(ROOT, "data", "gui")
TEXTURES = os.path.join(ROOT, "data", "common", "textures", "gui")


def no_avatar():
    image = Image.new("RGBA", (64, 64), (58, 66, 72, 255))
    draw = ImageDraw.Draw(image)
    draw.ellipse([20, 10, 44, 34], fill=(170, 176, 180, 255))           # head
    draw.pieslice([8, 36, 56, 84], 180, 360, fill=(170, 176, 180, 255))  # shoulders
    image.save(os.path.join(GUI, "no_avatar.png"), optimize=True)


def cloth():
    image = Image.new("RGBA", (64, 40), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, 63, 39], radius=6, fill=(235, 235, 235, 255))
    for x in range(2, 62, 4):
        draw.line([(x, 2), (x, 37)], fill=(215, 215, 215, 255))
    image.save(os.path.join(TEXTURES, "cloth.png"), optimize=True)


def all_white():
    Image.new("RGBA", (160, 100), (255, 255, 255, 255)).save(os.path.join(TEXTURES, "all_white.png"), optimize=True)


def no_preview():
    image = Image.new("RGBA", (160, 100), (70, 70, 70, 255))
    draw = ImageDraw.Draw(image)
    draw.rectangle([8, 8, 151, 91], outline=(150, 150, 150, 255), width=3)
    draw.line([(8, 8), (151, 91)], fill=(150, 150, 150, 255), width=3)
    draw.line([(8, 91), (151, 8)], fill=(150, 150, 150, 255), width=3)
    image.save(os.path.join(TEXTURES, "no_preview.png"), optimize=True)


if __name__ == "__main__":
    os.makedirs(GUI, exist_ok=True)
    os.makedirs(TEXTURES, exist_ok=True)
    no_avatar()
    cloth()
    all_white()
    no_preview()
