#!/usr/bin/python3
"""Writes a country-flag atlas: one picture of square flags side by side and its description
(data/gui/countries/<size>.xml) naming each flag by its country code. "zz" is the blank flag of
a side without a country. Usage: gen_flag_atlas.py <size in pixels>."""
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gui", "countries")


def stripes(draw, box, colours, vertical):
    x0, y0, x1, y1 = box
    n = len(colours)
    for i, colour in enumerate(colours):
        if vertical:
            draw.rectangle([x0 + (x1 - x0) * i // n, y0, x0 + (x1 - x0) * (i + 1) // n - 1, y1 - 1], fill=colour)
        else:
            draw.rectangle([x0, y0 + (y1 - y0) * i // n, x1 - 1, y0 + (y1 - y0) * (i + 1) // n - 1], fill=colour)


def flag(draw, code, box):
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    if code == "es":
        stripes(draw, box, [(170, 21, 27), (241, 191, 0), (241, 191, 0), (170, 21, 27)], False)
    elif code == "fr":
        stripes(draw, box, [(0, 35, 149), (255, 255, 255), (237, 41, 57)], True)
    elif code == "it":
        stripes(draw, box, [(0, 146, 70), (255, 255, 255), (206, 43, 55)], True)
    elif code == "de":
        stripes(draw, box, [(0, 0, 0), (221, 0, 0), (255, 206, 0)], False)
    elif code == "gb":
        draw.rectangle([x0, y0, x1 - 1, y1 - 1], fill=(1, 33, 105))
        draw.line([x0, y0, x1 - 1, y1 - 1], fill=(255, 255, 255), width=max(1, w // 6))
        draw.line([x0, y1 - 1, x1 - 1, y0], fill=(255, 255, 255), width=max(1, w // 6))
        draw.rectangle([x0 + w * 2 // 5, y0, x0 + w * 3 // 5, y1 - 1], fill=(200, 16, 46))
        draw.rectangle([x0, y0 + h * 2 // 5, x1 - 1, y0 + h * 3 // 5], fill=(200, 16, 46))
    elif code == "us":
        stripes(draw, box, [(178, 34, 52), (255, 255, 255)] * 3 + [(178, 34, 52)], False)
        draw.rectangle([x0, y0, x0 + w * 2 // 5, y0 + h * 4 // 7], fill=(60, 59, 110))
    elif code == "zz":
        draw.rectangle([x0, y0, x1 - 1, y1 - 1], fill=(200, 200, 200, 255))


def main():
    size = int(sys.argv[1]) if len(sys.argv) > 1 else 32
    codes = ["es", "fr", "gb", "de", "it", "us", "zz"]
    image = Image.new("RGBA", (size * len(codes), size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             f'<textureatlas imagepath="flags{size}.png">']
    for i, code in enumerate(codes):
        flag(draw, code, (i * size, 0, (i + 1) * size, size))
        lines.append(f'  <subtexture name="{code}" x="{i * size}" y="0" width="{size}" height="{size}"/>')
    lines.append("</textureatlas>")
    os.makedirs(ROOT, exist_ok=True)
    image.save(os.path.join(ROOT, f"flags{size}.png"))
    with open(os.path.join(ROOT, f"{size}.xml"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
