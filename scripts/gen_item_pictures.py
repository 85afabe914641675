#!/usr/bin/python3
"""Writes the carrousel items' placeholder pictures (Pillow; run with /usr/bin/python3):
  data/gui/no_avatar.png                   the avatar of a player without a picture of their own
  data/common/textures/gui/cloth.png       the cloth-colour swatch, a light weave the colour tints
  data/common/textures/gui/all_white.png   the "all makers" item of the element selector
  data/common/textures/gui/no_preview.png  the preview of an element without a picture
  data/common/textures/gui/all_black.png   the "all makers" logo of the table and ball-set pages
  data/common/textures/gui/placeholders/no_cue_preview.png           a cue without a usable preview
  data/common/textures/gui/placeholders/no_manufacturer_preview.png  a maker without a logo
  data/brands/source/orbis.png, tessera.png  the shipped makers' logos, enciphered into
                                             data/brands/KEY/KEY.pngx by scripts/encipher-data.sh
  data/tests/rules/drill_card.png          the card picture of the tests' drill collection"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
GUI = os.path.join(ROOT, "data", "gui")
TEXTURES = os.path.join(ROOT, "data", "common", "textures", "gui")
PLACEHOLDERS = os.path.join(TEXTURES, "placeholders")
BRANDS = os.path.join(ROOT, "data", "brands", "source")
TESTS = os.path.join(ROOT, "data", "tests", "rules")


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


def all_black():
    Image.new("RGBA", (192, 128), (0, 0, 0, 255)).save(os.path.join(TEXTURES, "all_black.png"), optimize=True)


def crossed_frame(size, name):
    image = Image.new("RGBA", size, (60, 60, 60, 120))
    draw = ImageDraw.Draw(image)
    right, bottom = size[0] - 1, size[1] - 1
    draw.line([(0, 0), (right, bottom)], fill=(110, 110, 110, 160), width=2)
    draw.line([(0, bottom), (right, 0)], fill=(110, 110, 110, 160), width=2)
    draw.rectangle([0, 0, right, bottom], outline=(150, 150, 150, 200), width=3)
    image.save(os.path.join(PLACEHOLDERS, name), optimize=True)


def logos():
    # Orbis: a ring with an orbiting ball and a stroke of the name's rhythm.
    image = Image.new("RGBA", (192, 128), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([16, 16, 112, 112], outline=(240, 240, 240, 255), width=10)
    draw.ellipse([94, 20, 114, 40], fill=(230, 180, 40, 255))
    for x in range(120, 180, 20):
        draw.rectangle([x, 52, x + 13, 76], fill=(240, 240, 240, 255))
    image.save(os.path.join(BRANDS, "orbis.png"), optimize=True)
    # Tessera: a mosaic of tiles in three colours.
    image = Image.new("RGBA", (192, 128), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    colours = [(200, 60, 50, 255), (240, 240, 240, 255), (40, 110, 190, 255)]
    for row in range(4):
        for column in range(10):
            x, y = 16 + 16 * column, 32 + 16 * row
            draw.rectangle([x, y, x + 13, y + 13], fill=colours[(column + 2 * row) % 3])
    image.save(os.path.join(BRANDS, "tessera.png"), optimize=True)


def drill_card():
    # A green table seen from above: a cushion frame, a pocket and a white ball.
    image = Image.new("RGBA", (64, 48), (110, 60, 25, 255))
    draw = ImageDraw.Draw(image)
    draw.rectangle([3, 3, 60, 44], fill=(30, 120, 60, 255))
    draw.ellipse([2, 2, 10, 10], fill=(20, 20, 20, 255))
    draw.ellipse([34, 18, 46, 30], fill=(245, 245, 240, 255))
    image.save(os.path.join(TESTS, "drill_card.png"), optimize=True)


if __name__ == "__main__":
    os.makedirs(GUI, exist_ok=True)
    os.makedirs(TEXTURES, exist_ok=True)
    no_avatar()
    cloth()
    all_white()
    no_preview()
    all_black()
    for folder in (PLACEHOLDERS, BRANDS, TESTS):
        os.makedirs(folder, exist_ok=True)
    crossed_frame((512, 32), "no_cue_preview.png")
    crossed_frame((192, 128), "no_manufacturer_preview.png")
    logos()
    drill_card()
