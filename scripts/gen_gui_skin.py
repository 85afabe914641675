#!/usr/bin/python3
"""Writes the GUI skin "Felt9" in CEGUI 0.8's formats under datafiles/:

  imagesets/Felt9.png, imagesets/Felt9.imageset  the skin's images (a white brush that the
                                                 looks tint, cursors, mouse buttons, arrows,
                                                 check marks, the connection-error icon)
  imagesets/Countries.png, .imageset             the room lists' flags by country code
                                                 (drawn as scripts/gen_flag_atlas.py draws them)
  looknfeel/Felt9.looknfeel                      the looks of every window type the GUI makes
  schemes/Felt9.scheme                           the window types ("Felt9/Button", …)
  looknfeel/animations.xml                       the GUI's animations ("FadeIn": a window fades
                                                 in over 0.3 s each time it is shown;
                                                 "HighlightOn"/"HighlightOff": an option row's
                                                 frame lights up under the pointer)
  fonts/*.font                                   the fonts the GUI's aliases can choose, on
                                                 DejaVu Sans (copied in) and on faces linked
                                                 from Debian's font packages (FONTS below)

Flat colours on a dark felt green; every widget is drawn with the one white brush, so the
colours below are the whole look. The generated files are committed; run this again after a
change here. Needs python3-pil.
"""

import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "datafiles")

# ---- colours (AARRGGBB) ----------------------------------------------------------------------
FELT = "FF1E5C3A"
FELT_HOVER = "FF2A7A4E"
FELT_PUSHED = "FF143F28"
BORDER = "FF3FA36B"
PANEL = "F0101814"
EDIT = "FF0C120F"
TRACK = "FF24302A"
DISABLED = "FF4A4A4A"
DISABLED_BORDER = "FF6A6A6A"
TEXT = "FFFFFFFF"
TEXT_HOVER = "FFC8F0D8"
TEXT_DISABLED = "FF9A9A9A"
TEXT_TAB = "FFC8C8C8"
SELECTION = "FF3FA36B"
SHADE = "FF000000"

# ---- images ------------------------------------------------------------------------------------
# name: (x, y, width, height) in the picture (PICTURE_SIZE).
IMAGES = {
    "White": (1, 1, 2, 2),
    "MouseArrow": (8, 0, 16, 24),
    "MouseHand": (26, 0, 20, 24),
    "MouseL": (48, 0, 16, 24),
    "MouseR": (66, 0, 16, 24),
    "MouseM": (84, 0, 16, 24),
    # The mouse moved up and down, and moved in any direction (the controls help's key column).
    "MouseY": (102, 0, 12, 24),
    "MouseXY": (115, 0, 12, 24),
    "ArrowUp": (0, 32, 12, 12),
    "ArrowDown": (14, 32, 12, 12),
    "ArrowLeft": (28, 32, 12, 12),
    "ArrowRight": (42, 32, 12, 12),
    "Tick": (56, 32, 12, 12),
    "Dot": (70, 32, 12, 12),
    "ButtonSelectPrev": (86, 32, 20, 22),
    "ButtonSelectNext": (108, 32, 20, 22),
    # The list rows' selection highlight: the white brush again, tinted by each row.
    "ListboxSelectionBrush": (1, 1, 2, 2),
    # The selection brush of list rows that cannot be used (the replay manager's unreadable files).
    "ListboxSelectionUnsuportedBrush": (101, 135, 2, 2),
    # The replay viewer's bars: an open hand over a thumb, a closed one while it drags.
    "MouseGrab": (0, 64, 20, 24),
    "MouseGrabbing": (22, 64, 20, 24),
    # The View buttons beside lists of elements: a magnifying glass.
    "View": (44, 64, 20, 20),
    # The mark after a label that has help under the pointer: a question mark on a disc.
    "Help": (66, 64, 16, 16),
    # The connection-error form's icon: a broken link on a dark disc.
    "ConnectionError": (0, 160, 32, 32),
    # The chat: its pop-up menu's icons (report, mute, unmute), the mark of a user who went
    # offline, the close button's cross, and the text cursor over its input line.
    "IconReportUser": (130, 82, 16, 16),
    "IconMuteUser": (148, 82, 16, 16),
    "IconUnmuteUser": (166, 82, 16, 16),
    "userDisconnected": (184, 82, 16, 16),
    "Close": (202, 82, 16, 16),
    "MouseText": (220, 82, 12, 24),
}
# The replay viewer's transport buttons, 20 x 20 each: a symbol on a dark disc ("Normal") and on a
# lit disc ("Highlight"), six to a row below the cursors.
REPLAY_SYMBOLS = ("Play", "Pause", "First", "Previous", "Next", "Last", "Begin", "End")
for _i, (_symbol, _state) in enumerate((s, st) for s in REPLAY_SYMBOLS for st in ("Normal", "Highlight")):
    IMAGES[f"Rpl{_symbol}ButtonMiddle{_state}"] = (21 * (_i % 6), 90 + 21 * (_i // 6), 20, 20)
# The web screen's navigation bar: eight 20 x 20 symbols right of the cursors, four to a row, and
# the brand's logo under them.
WEB_NAV_SYMBOLS = ("Back", "Forward", "Reload", "Home", "Profile", "Settings", "Offline", "Exit")
for _i, _symbol in enumerate(WEB_NAV_SYMBOLS):
    IMAGES[f"WebNav{_symbol}"] = (130 + 22 * (_i % 4), 2 + 22 * (_i // 4), 20, 20)
IMAGES["logo"] = (130, 50, 120, 28)
PICTURE_SIZE = (256, 192)


def draw_images(path):
    picture = Image.new("RGBA", PICTURE_SIZE, (0, 0, 0, 0))
    d = ImageDraw.Draw(picture)
    white, black = (255, 255, 255, 255), (0, 0, 0, 255)
    d.rectangle([0, 0, 3, 3], fill=white)

    def at(name, points):
        x, y = IMAGES[name][:2]
        return [(x + px, y + py) for px, py in points]

    arrow = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]
    d.polygon(at("MouseArrow", arrow), fill=white, outline=black)
    hand = [(6, 0), (9, 0), (9, 9), (18, 10), (19, 20), (16, 23), (7, 23), (1, 14), (3, 12), (6, 15)]
    d.polygon(at("MouseHand", hand), fill=white, outline=black)
    for name, pressed in (("MouseL", 0), ("MouseR", 1), ("MouseM", 2)):
        x, y = IMAGES[name][:2]
        d.rounded_rectangle([x + 1, y + 1, x + 14, y + 22], radius=6, fill=white, outline=black)
        d.line([x + 1, y + 10, x + 14, y + 10], fill=black)
        if pressed == 0:
            d.rectangle([x + 3, y + 3, x + 7, y + 9], fill=black)
        elif pressed == 1:
            d.rectangle([x + 8, y + 3, x + 12, y + 9], fill=black)
        else:
            d.rectangle([x + 6, y + 3, x + 9, y + 9], fill=black)
    for name in ("MouseY", "MouseXY"):
        x, y = IMAGES[name][:2]
        d.rounded_rectangle([x + 1, y + 9, x + 10, y + 23], radius=4, fill=white, outline=black)
        d.line([x + 5, y + 0, x + 5, y + 7], fill=white)
        d.polygon([(x + 5, y + 0), (x + 8, y + 3), (x + 2, y + 3)], fill=white)
        if name == "MouseXY":
            d.line([x + 1, y + 4, x + 10, y + 4], fill=white)
            d.polygon([(x + 0, y + 4), (x + 2, y + 2), (x + 2, y + 6)], fill=white)
            d.polygon([(x + 11, y + 4), (x + 9, y + 2), (x + 9, y + 6)], fill=white)
    d.polygon(at("ArrowUp", [(6, 2), (11, 9), (1, 9)]), fill=white)
    d.polygon(at("ArrowDown", [(1, 3), (11, 3), (6, 10)]), fill=white)
    d.polygon(at("ArrowLeft", [(2, 6), (9, 1), (9, 11)]), fill=white)
    d.polygon(at("ArrowRight", [(3, 1), (10, 6), (3, 11)]), fill=white)
    d.line(at("Tick", [(1, 6), (4, 10), (11, 1)]), fill=white, width=2)
    x, y = IMAGES["Dot"][:2]
    d.ellipse([x + 2, y + 2, x + 9, y + 9], fill=white)
    # The carrousels' arrows: a white chevron on a round dark disc.
    for name, points in (("ButtonSelectPrev", [(13, 5), (6, 11), (13, 17)]),
                         ("ButtonSelectNext", [(7, 5), (14, 11), (7, 17)])):
        x, y = IMAGES[name][:2]
        d.ellipse([x + 0, y + 1, x + 19, y + 20], fill=(0, 0, 0, 160))
        d.line([(x + px, y + py) for px, py in points], fill=white, width=3)
    # The grabbing hands: fingers open over the thumb, a fist while dragging.
    x, y = IMAGES["MouseGrab"][:2]
    d.polygon([(x + px, y + py) for px, py in
               [(3, 6), (6, 2), (9, 6), (10, 1), (13, 6), (15, 3), (18, 8), (17, 18), (13, 23), (6, 23), (1, 14)]],
              fill=white, outline=black)
    x, y = IMAGES["MouseGrabbing"][:2]
    d.polygon([(x + px, y + py) for px, py in
               [(3, 9), (17, 9), (18, 18), (14, 23), (6, 23), (2, 16)]], fill=white, outline=black)
    x, y = IMAGES["ListboxSelectionUnsuportedBrush"][:2]
    d.rectangle([x - 1, y - 1, x + 2, y + 2], fill=(221, 34, 34, 255))
    x, y = IMAGES["View"][:2]
    d.ellipse([x + 2, y + 2, x + 13, y + 13], outline=white, width=2)
    d.line([x + 12, y + 12, x + 18, y + 18], fill=white, width=3)
    x, y = IMAGES["Help"][:2]
    d.ellipse([x, y, x + 15, y + 15], fill=(63, 163, 107, 255))
    d.arc([x + 4, y + 2, x + 11, y + 8], start=180, end=90, fill=white, width=2)
    d.line([x + 8, y + 8, x + 8, y + 10], fill=white, width=2)
    d.rectangle([x + 7, y + 12, x + 8, y + 13], fill=white)
    for symbol in REPLAY_SYMBOLS:
        for state, disc in (("Normal", (0, 0, 0, 170)), ("Highlight", (63, 163, 107, 255))):
            x, y = IMAGES[f"Rpl{symbol}ButtonMiddle{state}"][:2]
            d.ellipse([x, y, x + 19, y + 19], fill=disc)
            draw_replay_symbol(d, symbol, x, y, white)
    x, y = IMAGES["ConnectionError"][:2]
    d.ellipse([x, y, x + 31, y + 31], fill=(0, 0, 0, 170))
    d.rounded_rectangle([x + 5, y + 12, x + 14, y + 19], radius=3, outline=white, width=2)
    d.rounded_rectangle([x + 17, y + 12, x + 26, y + 19], radius=3, outline=white, width=2)
    d.line([x + 15, y + 6, x + 16, y + 10], fill=(221, 34, 34, 255), width=2)
    d.line([x + 15, y + 21, x + 16, y + 25], fill=(221, 34, 34, 255), width=2)
    draw_chat_icons(d, white, black)
    for symbol in WEB_NAV_SYMBOLS:
        x, y = IMAGES[f"WebNav{symbol}"][:2]
        draw_web_nav_symbol(d, symbol, x, y, white)
    x, y, w, h = IMAGES["logo"]
    d.rounded_rectangle([x, y, x + w - 1, y + h - 1], radius=6, fill=(226, 30, 34, 255))
    d.ellipse([x + 6, y + 5, x + 23, y + 22], fill=white)
    d.ellipse([x + 11, y + 10, x + 18, y + 17], fill=(226, 30, 34, 255))
    d.text((x + 32, y + 8), "CUEVORA", fill=white)
    picture.save(path)


def draw_chat_icons(d, white, black):
    red, grey = (221, 34, 34, 255), (170, 170, 170, 255)
    # Report: an exclamation mark on a red disc.
    x, y = IMAGES["IconReportUser"][:2]
    d.ellipse([x, y, x + 15, y + 15], fill=red)
    d.rectangle([x + 7, y + 3, x + 8, y + 9], fill=white)
    d.rectangle([x + 7, y + 11, x + 8, y + 12], fill=white)
    # Mute and unmute: a speaker, crossed out or with its sound waves.
    for name in ("IconMuteUser", "IconUnmuteUser"):
        x, y = IMAGES[name][:2]
        d.polygon([(x + 1, y + 5), (x + 4, y + 5), (x + 8, y + 1), (x + 8, y + 14), (x + 4, y + 10), (x + 1, y + 10)],
                  fill=white)
        if name == "IconMuteUser":
            d.line([x + 10, y + 5, x + 15, y + 10], fill=red, width=2)
            d.line([x + 10, y + 10, x + 15, y + 5], fill=red, width=2)
        else:
            d.arc([x + 6, y + 4, x + 12, y + 11], start=-60, end=60, fill=white, width=1)
            d.arc([x + 6, y + 1, x + 15, y + 14], start=-60, end=60, fill=white, width=1)
    # Offline: a grey plug with a red slash.
    x, y = IMAGES["userDisconnected"][:2]
    d.ellipse([x + 1, y + 1, x + 14, y + 14], outline=grey, width=2)
    d.line([x + 3, y + 12, x + 12, y + 3], fill=red, width=2)
    # Close: a white cross.
    x, y = IMAGES["Close"][:2]
    d.line([x + 3, y + 3, x + 12, y + 12], fill=white, width=2)
    d.line([x + 3, y + 12, x + 12, y + 3], fill=white, width=2)
    # The text cursor: an I-beam, white with a black outline.
    x, y = IMAGES["MouseText"][:2]
    d.rectangle([x + 4, y + 1, x + 7, y + 22], fill=black)
    d.rectangle([x + 1, y + 0, x + 10, y + 3], fill=black)
    d.rectangle([x + 1, y + 20, x + 10, y + 23], fill=black)
    d.line([x + 2, y + 1, x + 9, y + 1], fill=white)
    d.line([x + 2, y + 22, x + 9, y + 22], fill=white)
    d.line([x + 5, y + 1, x + 5, y + 22], fill=white, width=2)


def draw_web_nav_symbol(d, symbol, x, y, colour):
    """The navigation bar's symbol `symbol` inside the 20 x 20 square at (x, y)."""
    def p(points):
        return [(x + px, y + py) for px, py in points]

    if symbol == "Back":
        d.polygon(p([(3, 10), (11, 3), (11, 17)]), fill=colour)
        d.rectangle([x + 11, y + 8, x + 17, y + 12], fill=colour)
    elif symbol == "Forward":
        d.polygon(p([(17, 10), (9, 3), (9, 17)]), fill=colour)
        d.rectangle([x + 3, y + 8, x + 9, y + 12], fill=colour)
    elif symbol == "Reload":
        d.arc([x + 3, y + 3, x + 16, y + 16], start=40, end=330, fill=colour, width=2)
        d.polygon(p([(12, 1), (17, 5), (11, 8)]), fill=colour)
    elif symbol == "Home":
        d.polygon(p([(10, 2), (18, 10), (2, 10)]), fill=colour)
        d.rectangle([x + 4, y + 10, x + 15, y + 17], fill=colour)
    elif symbol == "Profile":
        d.ellipse([x + 6, y + 2, x + 13, y + 9], fill=colour)
        d.pieslice([x + 3, y + 10, x + 16, y + 24], start=180, end=360, fill=colour)
    elif symbol == "Settings":
        d.ellipse([x + 3, y + 3, x + 16, y + 16], outline=colour, width=3)
        for px, py in ((10, 1), (10, 18), (1, 10), (18, 10)):
            d.rectangle([x + px - 1, y + py - 1, x + px + 1, y + py + 1], fill=colour)
    elif symbol == "Offline":
        d.ellipse([x + 2, y + 2, x + 17, y + 17], outline=colour, width=2)
        d.line(p([(4, 16), (16, 4)]), fill=colour, width=2)
    elif symbol == "Exit":
        d.line(p([(4, 4), (15, 15)]), fill=colour, width=3)
        d.line(p([(15, 4), (4, 15)]), fill=colour, width=3)


# The room lists' flags, named by lower-case country code; "zz" is the blank flag of a user
# whose country is unknown.
COUNTRY_CODES = ("es", "fr", "gb", "de", "it", "us", "zz")
FLAG_SIZE = (16, 11)


def draw_countries(path):
    import gen_flag_atlas
    w, h = FLAG_SIZE
    picture = Image.new("RGBA", (w * len(COUNTRY_CODES), h), (0, 0, 0, 0))
    d = ImageDraw.Draw(picture)
    for i, code in enumerate(COUNTRY_CODES):
        gen_flag_atlas.flag(d, code, (i * w, 0, (i + 1) * w, h))
    picture.save(path)


def countries_xml():
    w, h = FLAG_SIZE
    lines = ['<?xml version="1.0" ?>',
             '<Imageset version="2" name="Countries" imagefile="Countries.png" autoScaled="false" '
             'nativeHorzRes="1024" nativeVertRes="768">']
    for i, code in enumerate(COUNTRY_CODES):
        lines.append(f'    <Image name="{code}" xPos="{i * w}" yPos="0" width="{w}" height="{h}" />')
    lines.append("</Imageset>")
    return "\n".join(lines) + "\n"


def draw_replay_symbol(d, symbol, x, y, colour):
    """The transport symbol `symbol` inside the 20 x 20 square at (x, y)."""
    def tri(points):
        d.polygon([(x + px, y + py) for px, py in points], fill=colour)

    def bar(left, right):
        d.rectangle([x + left, y + 5, x + right, y + 14], fill=colour)

    if symbol == "Play":
        tri([(7, 5), (15, 10), (7, 15)])
    elif symbol == "Pause":
        bar(6, 8)
        bar(11, 13)
    elif symbol == "First":
        bar(4, 5)
        tri([(11, 5), (6, 10), (11, 15)])
        tri([(16, 5), (11, 10), (16, 15)])
    elif symbol == "Previous":
        tri([(10, 5), (5, 10), (10, 15)])
        tri([(15, 5), (10, 10), (15, 15)])
    elif symbol == "Next":
        tri([(5, 5), (10, 10), (5, 15)])
        tri([(10, 5), (15, 10), (10, 15)])
    elif symbol == "Last":
        tri([(4, 5), (9, 10), (4, 15)])
        tri([(9, 5), (14, 10), (9, 15)])
        bar(15, 16)
    elif symbol == "Begin":
        bar(5, 6)
        tri([(14, 5), (7, 10), (14, 15)])
    elif symbol == "End":
        tri([(6, 5), (13, 10), (6, 15)])
        bar(14, 15)


def imageset_xml():
    lines = ['<?xml version="1.0" ?>',
             '<Imageset version="2" name="Felt9" imagefile="Felt9.png" autoScaled="false" '
             'nativeHorzRes="1024" nativeVertRes="768">']
    for name, (x, y, w, h) in IMAGES.items():
        lines.append(f'    <Image name="{name}" xPos="{x}" yPos="{y}" width="{w}" height="{h}" />')
    lines.append("</Imageset>")
    return "\n".join(lines) + "\n"


# ---- looks ---------------------------------------------------------------------------------------
def absolute(v):
    return f'<AbsoluteDim value="{v}" />'


def unified(scale, offset, kind):
    return f'<UnifiedDim scale="{scale}" offset="{offset}" type="{kind}" />'


def widget_dim(widget, dimension):
    return f'<WidgetDim widget="{widget}" dimension="{dimension}" />'


def subtract(a, b):
    return f'<OperatorDim op="Subtract">{a}{b}</OperatorDim>'


def area(left=None, top=None, right=None, bottom=None, width=None, height=None):
    dims = []
    for kind, value in (("LeftEdge", left), ("TopEdge", top), ("RightEdge", right),
                        ("BottomEdge", bottom), ("Width", width), ("Height", height)):
        if value is not None:
            dims.append(f'<Dim type="{kind}">{value}</Dim>')
    return "<Area>" + "".join(dims) + "</Area>" if dims else ""


def inset(pixels):
    """The whole window less `pixels` on every side."""
    return area(absolute(pixels), absolute(pixels), unified(1, -pixels, "RightEdge"),
                unified(1, -pixels, "BottomEdge"))


def colours(c):
    return f'<Colours topLeft="{c}" topRight="{c}" bottomLeft="{c}" bottomRight="{c}" />'


def brush(colour, where=""):
    return (f'<ImageryComponent>{where}<Image name="Felt9/White" />{colours(colour)}'
            '<VertFormat type="Stretched" /><HorzFormat type="Stretched" /></ImageryComponent>')


def property_brush(colour_property, where=""):
    """The white brush in the colours of a ColourRect property of the window."""
    return (f'<ImageryComponent>{where}<Image name="Felt9/White" /><ColourRectProperty name="{colour_property}" />'
            '<VertFormat type="Stretched" /><HorzFormat type="Stretched" /></ImageryComponent>')


def image(name, where="", colour=TEXT, horz="CentreAligned", vert="CentreAligned"):
    return (f'<ImageryComponent>{where}<Image name="Felt9/{name}" />{colours(colour)}'
            f'<VertFormat type="{vert}" /><HorzFormat type="{horz}" /></ImageryComponent>')


def box(fill, border, where=""):
    """A filled rectangle with a one-pixel border (over `where`, the whole window by default)."""
    if not where:
        return brush(border) + brush(fill, inset(1))
    return brush(border, where)


def text(colour, horz="CentreAligned", vert="CentreAligned", where=""):
    return (f'<TextComponent>{where}{colours(colour)}<VertFormat type="{vert}" />'
            f'<HorzFormat type="{horz}" /></TextComponent>')


def section(name, *components):
    return f'<ImagerySection name="{name}">' + "".join(components) + "</ImagerySection>"


def state(name, *sections):
    layer = "".join(f'<Section section="{s}" />' for s in sections)
    return f'<StateImagery name="{name}"><Layer>{layer}</Layer></StateImagery>' if sections else \
        f'<StateImagery name="{name}" />'


def named_area(name, where=""):
    return f'<NamedArea name="{name}">{where}</NamedArea>'


def child(kind, suffix, where="", properties=(), horz=None, vert=None):
    props = "".join(f'<Property name="{n}" value="{v}" />' for n, v in properties)
    align = ""
    if horz:
        align += f'<HorzAlignment type="{horz}" />'
    if vert:
        align += f'<VertAlignment type="{vert}" />'
    return f'<Child type="Felt9/{kind}" nameSuffix="{suffix}">{where}{align}{props}</Child>'


def prop(name, value):
    return f'<Property name="{name}" value="{value}" />'


def colour_definition(name, value):
    return f'<PropertyDefinition name="{name}" initialValue="{value}" redrawOnWrite="true" type="ColourRect" />'


def look(name, *parts):
    return f'    <WidgetLook name="Felt9/{name}">\n        ' + "\n        ".join(parts) + "\n    </WidgetLook>"


SCROLLBAR_SIZE = 14


def scrollbar_children():
    """The two scroll bars of lists, texts and panes, at the right and the bottom edge."""
    return [
        child("VerticalScrollbar", "__auto_vscrollbar__",
              area(width=absolute(SCROLLBAR_SIZE), bottom=subtract(unified(1, 0, "BottomEdge"),
                                                                   absolute(SCROLLBAR_SIZE))),
              [("NonClient", "true")], horz="RightAligned"),
        child("HorizontalScrollbar", "__auto_hscrollbar__",
              area(height=absolute(SCROLLBAR_SIZE), right=subtract(unified(1, 0, "RightEdge"),
                                                                   absolute(SCROLLBAR_SIZE))),
              [("NonClient", "true")], vert="BottomAligned"),
    ]


def scrolled_areas(base, margin):
    """`base`, `base`HScroll, `base`VScroll and `base`HVScroll: the inner area less the bars."""
    right = unified(1, -margin, "RightEdge")
    bottom = unified(1, -margin, "BottomEdge")
    right_bar = subtract(right, widget_dim("__auto_vscrollbar__", "Width"))
    bottom_bar = subtract(bottom, widget_dim("__auto_hscrollbar__", "Height"))
    m = absolute(margin)
    return [
        named_area(base, area(m, m, right, bottom)),
        named_area(base + "HScroll", area(m, m, right, bottom_bar)),
        named_area(base + "VScroll", area(m, m, right_bar, bottom)),
        named_area(base + "HVScroll", area(m, m, right_bar, bottom_bar)),
    ]


def button_look(name, fill, hover, pushed, with_box=True):
    sections = [
        section("label", text(TEXT)),
        section("label_hover", text(TEXT_HOVER)),
        section("label_disabled", text(TEXT_DISABLED)),
    ]
    if with_box:
        sections += [section("normal", box(fill, BORDER)), section("hover", box(hover, BORDER)),
                     section("pushed", box(pushed, BORDER)), section("disabled", box(DISABLED, DISABLED_BORDER))]
        states = [state("Normal", "normal", "label"), state("Hover", "hover", "label_hover"),
                  state("Pushed", "pushed", "label"), state("PushedOff", "hover", "label"),
                  state("Disabled", "disabled", "label_disabled")]
        return look(name, prop("Size", "{{0, 96}, {0, 28}}"), *sections, *states)
    # A text alone, in the colours of its four text-colour properties (the flash buttons of the
    # menus set them every frame).
    roles = (("Normal", "NormalTextColour", TEXT), ("Hover", "HoverTextColour", TEXT_HOVER),
             ("Pushed", "PushedTextColour", TEXT_HOVER), ("PushedOff", "NormalTextColour", TEXT),
             ("Disabled", "DisabledTextColour", TEXT_DISABLED))
    definitions = [colour_definition(p, c) for p, c in (("NormalTextColour", TEXT), ("HoverTextColour", TEXT_HOVER),
                                                        ("PushedTextColour", TEXT_HOVER),
                                                        ("DisabledTextColour", TEXT_DISABLED))]
    sections = [section("label", '<TextComponent><VertFormat type="CentreAligned" />'
                                 '<HorzFormatProperty name="HorzLabelFormatting" /></TextComponent>')]
    states = [f'<StateImagery name="{s}"><Layer><Section section="label"><ColourProperty name="{p}" />'
              '</Section></Layer></StateImagery>' for s, p, _ in roles]
    return look(name, *definitions,
                '<PropertyDefinition name="HorzLabelFormatting" initialValue="CentreAligned" redrawOnWrite="true" '
                'type="HorizontalTextFormatting" />',
                prop("Size", "{{0, 96}, {0, 28}}"), *sections, *states)


def image_button_look():
    """A button drawn as its image property of each state (the carrousels' arrows)."""
    roles = ("Normal", "Hover", "Pushed", "Disabled")
    definitions = [f'<PropertyDefinition name="{r}Image" initialValue="" redrawOnWrite="true" type="Image" />'
                   for r in roles]
    sections = [section(r.lower(), '<ImageryComponent><ImageProperty name="' + r + 'Image" />'
                                   '<VertFormat type="Stretched" /><HorzFormat type="Stretched" /></ImageryComponent>')
                for r in roles]
    states = [state(r, r.lower()) for r in roles] + [state("PushedOff", "hover")]
    return look("ImageButton", *definitions, prop("Size", "{{0, 20}, {0, 22}}"), *sections, *states)


def replay_button_look():
    """The replay viewer's transport buttons: the image property of each state, with "XImage" lit
    over it under the pointer, and the caption below the symbol."""
    roles = ("Normal", "Hover", "Pushed", "Disabled", "X")
    definitions = [f'<PropertyDefinition name="{r}Image" initialValue="" redrawOnWrite="true" type="Image" />'
                   for r in roles]
    symbol = area(unified(0.5, -10, "LeftEdge"), absolute(0), width=absolute(20), height=absolute(20))
    caption = area(absolute(0), absolute(20), unified(1, 0, "RightEdge"), unified(1, 0, "BottomEdge"))
    sections = [section(r.lower(), f'<ImageryComponent>{symbol}<ImageProperty name="{r}Image" />'
                                   '<VertFormat type="Stretched" /><HorzFormat type="Stretched" /></ImageryComponent>')
                for r in roles]
    sections.append(section("label", text(TEXT, where=caption)))
    sections.append(section("label_disabled", text(TEXT_DISABLED, where=caption)))
    states = [state("Normal", "normal", "label"), state("Hover", "hover", "x", "label"),
              state("Pushed", "pushed", "label"), state("PushedOff", "hover", "x", "label"),
              state("Disabled", "disabled", "label_disabled")]
    return look("ReplayButton", *definitions, prop("Size", "{{0, 40}, {0, 34}}"), *sections, *states)


def arrow_button_look(direction):
    return look(f"Arrow{direction}Button",
                section("normal", box(FELT, BORDER), image(f"Arrow{direction}")),
                section("hover", box(FELT_HOVER, BORDER), image(f"Arrow{direction}")),
                section("pushed", box(FELT_PUSHED, BORDER), image(f"Arrow{direction}")),
                section("disabled", box(DISABLED, DISABLED_BORDER), image(f"Arrow{direction}", colour=TEXT_DISABLED)),
                state("Normal", "normal"), state("Hover", "hover"), state("Pushed", "pushed"),
                state("PushedOff", "hover"), state("Disabled", "disabled"))


def thumb_look(name):
    return look(name, section("normal", brush(BORDER)), section("hover", brush(TEXT_HOVER)),
                state("Normal", "normal"), state("Hover", "hover"), state("Pushed", "hover"),
                state("PushedOff", "normal"), state("Disabled", "normal"))


def scrollbar_look(name, vertical):
    if vertical:
        track = area(top=absolute(SCROLLBAR_SIZE), bottom=unified(1, -SCROLLBAR_SIZE, "BottomEdge"))
        children = [
            child("ArrowUpButton", "__auto_decbtn__", area(height=absolute(SCROLLBAR_SIZE))),
            child("ArrowDownButton", "__auto_incbtn__", area(height=absolute(SCROLLBAR_SIZE)), vert="BottomAligned"),
            child("VerticalScrollbarThumb", "__auto_thumb__", area(height=unified(0.1, 0, "Height")),
                  [("MinSize", "{{0,0},{0,12}}")]),
        ]
    else:
        track = area(left=absolute(SCROLLBAR_SIZE), right=unified(1, -SCROLLBAR_SIZE, "RightEdge"))
        children = [
            child("ArrowLeftButton", "__auto_decbtn__", area(width=absolute(SCROLLBAR_SIZE))),
            child("ArrowRightButton", "__auto_incbtn__", area(width=absolute(SCROLLBAR_SIZE)), horz="RightAligned"),
            child("HorizontalScrollbarThumb", "__auto_thumb__", area(width=unified(0.1, 0, "Width")),
                  [("MinSize", "{{0,12},{0,0}}")]),
        ]
    size = "{{0, 14}, {1, 0}}" if vertical else "{{1, 0}, {0, 14}}"
    return look(name, prop("Size", size), prop("VerticalScrollbar", "true" if vertical else "false"),
                named_area("ThumbTrackArea", track), *children,
                section("main", brush(TRACK, track)),
                state("Enabled", "main"), state("Disabled", "main"))


def toggle_look(name, mark):
    indicator = area(width=absolute(16), height=absolute(16), top=unified(0.5, -8, "TopEdge"))
    inner = area(absolute(1), unified(0.5, -7, "TopEdge"), width=absolute(14), height=absolute(14))
    label_area = area(left=absolute(22))
    # The label takes the colour of the state's text-colour property (the chat's silence box
    # sets them); their initial values are the skin's text colours.
    definitions = [colour_definition(p, c) for p, c in (("NormalTextColour", TEXT), ("HoverTextColour", TEXT),
                                                        ("PushedTextColour", TEXT),
                                                        ("DisabledTextColour", TEXT_DISABLED))]

    def toggle_state(state_name, colour_property, *sections):
        layer = "".join(f'<Section section="{s}" />' for s in sections)
        layer += f'<Section section="label"><ColourProperty name="{colour_property}" /></Section>'
        return f'<StateImagery name="{state_name}"><Layer>{layer}</Layer></StateImagery>'

    return look(name, *definitions, prop("Size", "{{0, 128}, {0, 24}}"),
                section("normal", brush(BORDER, indicator), brush(EDIT, inner)),
                section("mark", image(mark, indicator, colour=SELECTION)),
                section("label", f'<TextComponent>{label_area}<VertFormat type="CentreAligned" />'
                                 '<HorzFormat type="LeftAligned" /></TextComponent>'),
                toggle_state("Normal", "NormalTextColour", "normal"),
                toggle_state("Hover", "HoverTextColour", "normal"),
                toggle_state("Pushed", "PushedTextColour", "normal"),
                toggle_state("Disabled", "DisabledTextColour", "normal"),
                toggle_state("SelectedNormal", "NormalTextColour", "normal", "mark"),
                toggle_state("SelectedHover", "HoverTextColour", "normal", "mark"),
                toggle_state("SelectedPushed", "PushedTextColour", "normal", "mark"),
                toggle_state("SelectedDisabled", "DisabledTextColour", "normal", "mark"))


def editbox_look(name):
    return look(name,
                colour_definition("NormalTextColour", TEXT), colour_definition("SelectedTextColour", "FF000000"),
                colour_definition("ActiveSelectionColour", SELECTION), colour_definition("InactiveSelectionColour", "FF808080"),
                prop("Size", "{{0, 128}, {0, 28}}"),
                named_area("TextArea", inset(4)),
                section("container", box(EDIT, BORDER)),
                section("container_disabled", box(DISABLED, DISABLED_BORDER)),
                section("selection", brush(TEXT)),
                section("Caret", brush(TEXT, area(width=absolute(1), bottom=unified(1, 0, "BottomEdge")))),
                state("Enabled", "container"), state("ReadOnly", "container"), state("Disabled", "container_disabled"),
                f'<StateImagery name="ActiveSelection"><Layer><Section section="selection">'
                f'<ColourProperty name="ActiveSelectionColour" /></Section></Layer></StateImagery>',
                f'<StateImagery name="InactiveSelection"><Layer><Section section="selection">'
                f'<ColourProperty name="InactiveSelectionColour" /></Section></Layer></StateImagery>')


def static_sections():
    """The frame (a one-pixel border) and the background, inside the frame or without it, of the
    static widgets."""
    return [section("frame", brush(BORDER, area(height=absolute(1))),
                    brush(BORDER, area(top=unified(1, -1, "TopEdge"), height=absolute(1))),
                    brush(BORDER, area(width=absolute(1))),
                    brush(BORDER, area(left=unified(1, -1, "LeftEdge"), width=absolute(1)))),
            section("background", brush(PANEL, inset(1))),
            section("background_noframe", brush(PANEL))]


def static_states():
    """The states of the static widgets, drawn with the sections of static_sections."""
    return [state("Enabled"), state("Disabled"),
            state("EnabledFrame", "frame"), state("DisabledFrame", "frame"),
            state("WithFrameEnabledBackground", "background"),
            state("WithFrameDisabledBackground", "background"),
            state("NoFrameEnabledBackground", "background_noframe"),
            state("NoFrameDisabledBackground", "background_noframe")]


def static_text_look():
    return look("StaticText",
                colour_definition("FrameColours", BORDER), colour_definition("BackgroundColours", PANEL),
                prop("FrameEnabled", "true"), prop("BackgroundEnabled", "true"),
                prop("TextColours", f"tl:{TEXT} tr:{TEXT} bl:{TEXT} br:{TEXT}"),
                prop("Size", "{{0, 256}, {0, 32}}"),
                *scrolled_areas("WithFrameTextRenderArea", 4), *scrolled_areas("NoFrameTextRenderArea", 0),
                *scrollbar_children(),
                *static_sections(),
                *static_states())


def static_image_look():
    image_component = ('<ImageryComponent>{}<ImageProperty name="Image" />{}<VertFormat type="Stretched" />'
                       '<HorzFormat type="Stretched" /></ImageryComponent>')
    return look("StaticImage",
                prop("FrameEnabled", "true"), prop("BackgroundEnabled", "false"),
                prop("Size", "{{0, 128}, {0, 128}}"),
                *static_sections(),
                section("image_withframe", image_component.format(inset(1), colours(TEXT))),
                section("image_noframe", image_component.format("", colours(TEXT))),
                *static_states(),
                state("WithFrameImage", "image_withframe"), state("NoFrameImage", "image_noframe"))


def listbox_look(name):
    return look(name, prop("Size", "{{0, 256}, {0, 128}}"),
                *scrolled_areas("ItemRenderingArea", 2), *scrollbar_children(),
                section("main", box(EDIT, BORDER)), section("main_disabled", box(DISABLED, DISABLED_BORDER)),
                state("Enabled", "main"), state("Disabled", "main_disabled"))


def combobox_look():
    edit_height = '<FontDim type="LineSpacing" padding="10" />'
    return look("Combobox", prop("Size", "{{0, 200}, {0, 150}}"),
                child("ComboEditbox", "__auto_editbox__",
                      area(right=subtract(unified(1, 0, "RightEdge"), edit_height), height=edit_height)),
                child("ComboDropList", "__auto_droplist__",
                      area(top=widget_dim("__auto_editbox__", "BottomEdge"))),
                child("ArrowDownButton", "__auto_button__",
                      area(width=widget_dim("__auto_editbox__", "Height"),
                           height=widget_dim("__auto_editbox__", "Height")), horz="RightAligned"),
                state("Enabled"), state("Disabled"))


def spinner_look():
    return look("Spinner", prop("Size", "{{0, 96}, {0, 28}}"),
                child("Editbox", "__auto_editbox__", area(right=unified(1, -16, "RightEdge"))),
                child("ArrowUpButton", "__auto_incbtn__", area(width=absolute(16), height=unified(0.5, 0, "Height")),
                      horz="RightAligned"),
                child("ArrowDownButton", "__auto_decbtn__",
                      area(top=unified(0.5, 0, "TopEdge"), width=absolute(16), height=unified(0.5, 0, "Height")),
                      horz="RightAligned"),
                state("Enabled"), state("Disabled"))


def frame_window_look():
    title = widget_dim("__auto_titlebar__", "BottomEdge")
    states = []
    for activity in ("Active", "Inactive", "Disabled"):
        for has_title in ("WithTitle", "NoTitle"):
            for has_frame in ("WithFrame", "NoFrame"):
                sections = ["client"] if has_frame == "NoFrame" else ["frame", "client_framed"]
                states.append(state(activity + has_title + has_frame, *sections))
    return look("FrameWindow",
                prop("Size", "{{0.3, 0}, {0.3, 0}}"),
                named_area("ClientWithTitleWithFrame", area(absolute(1), title, unified(1, -1, "RightEdge"),
                                                            unified(1, -1, "BottomEdge"))),
                named_area("ClientWithTitleNoFrame", area(top=title)),
                named_area("ClientNoTitleWithFrame", inset(1)),
                named_area("ClientNoTitleNoFrame", ""),
                child("Titlebar", "__auto_titlebar__", area(height=absolute(24)), [("NonClient", "true")]),
                child("Button", "__auto_closebutton__",
                      area(left=unified(1, -22, "LeftEdge"), top=absolute(3), width=absolute(18), height=absolute(18)),
                      [("NonClient", "true"), ("AlwaysOnTop", "true"), ("Text", "x")]),
                colour_definition("ClientAreaColour", PANEL),
                section("frame", brush(BORDER)),
                section("client_framed", property_brush("ClientAreaColour", inset(1))),
                section("client", property_brush("ClientAreaColour")),
                *states)


def titlebar_look():
    return look("Titlebar", prop("Size", "{{1, 0}, {0, 24}}"),
                section("main", brush(FELT)), section("caption", text(TEXT, "LeftAligned", where=area(left=absolute(6)))),
                state("Active", "main", "caption"), state("Inactive", "main", "caption"),
                state("Disabled", "main", "caption"))


def multiline_editbox_look():
    return look("MultiLineEditbox",
                colour_definition("NormalTextColour", TEXT), colour_definition("SelectedTextColour", "FF000000"),
                colour_definition("ActiveSelectionColour", SELECTION), colour_definition("InactiveSelectionColour", "FF808080"),
                prop("SelectionBrushImage", "Felt9/White"), prop("Size", "{{0, 256}, {0, 128}}"),
                *scrolled_areas("TextArea", 4), *scrollbar_children(),
                section("main", box(EDIT, BORDER)), section("main_disabled", box(DISABLED, DISABLED_BORDER)),
                section("Caret", brush(TEXT, area(width=absolute(1), bottom=unified(1, 0, "BottomEdge")))),
                state("Enabled", "main"), state("ReadOnly", "main"), state("Disabled", "main_disabled"))


def popup_menu_look():
    return look("PopupMenu", prop("Size", "{{0, 128}, {0, 32}}"),
                named_area("ItemRenderArea", inset(2)),
                section("frame", box(PANEL, BORDER)),
                state("Enabled", "frame"), state("Disabled", "frame"))


def menu_item_look():
    content = area(width='<OperatorDim op="Add"><FontDim type="HorzExtent" />' + absolute(16) + "</OperatorDim>",
                   height='<OperatorDim op="Add"><FontDim type="LineSpacing" />' + absolute(8) + "</OperatorDim>")
    popup = area(width='<OperatorDim op="Add"><FontDim type="HorzExtent" />' + absolute(32) + "</OperatorDim>",
                 height='<OperatorDim op="Add"><FontDim type="LineSpacing" />' + absolute(8) + "</OperatorDim>")
    return look("MenuItem", prop("Size", "{{0, 128}, {0, 28}}"),
                named_area("ContentSize", content), named_area("HasPopupContentSize", popup),
                section("label", text(TEXT, "LeftAligned", where=area(left=absolute(8)))),
                section("label_disabled", text(TEXT_DISABLED, "LeftAligned", where=area(left=absolute(8)))),
                section("hover", brush(FELT_HOVER)), section("pushed", brush(FELT_PUSHED)),
                section("arrow", image("ArrowRight", area(left=unified(1, -14, "LeftEdge"), width=absolute(12)))),
                state("EnabledNormal", "label"), state("EnabledHover", "hover", "label"),
                state("EnabledPushed", "pushed", "label"), state("EnabledPopupOpen", "pushed", "label"),
                state("DisabledNormal", "label_disabled"), state("DisabledHover", "label_disabled"),
                state("DisabledPushed", "label_disabled"), state("DisabledPopupOpen", "label_disabled"),
                state("PopupClosedIcon", "arrow"), state("PopupOpenIcon", "arrow"))


def tooltip_look():
    return look("Tooltip", prop("Size", "{{0, 128}, {0, 24}}"),
                named_area("TextArea", inset(4)),
                section("main", box(PANEL, BORDER)), section("label", text(TEXT, where=inset(4))),
                state("Enabled", "main", "label"), state("Disabled", "main", "label"))


def scrollable_pane_look():
    return look("ScrollablePane", prop("Size", "{{0, 256}, {0, 128}}"),
                *scrolled_areas("ViewableArea", 0), *scrollbar_children(),
                state("Enabled"), state("Disabled"))


# A tab's caption keeps a contrast of at least 4.5:1 with its box: the other tabs' light grey on
# the dark felt, white on the lit felt under the pointer.
TAB_COLOURS = (("Normal", TEXT_TAB, FELT_PUSHED), ("Hover", TEXT, FELT_HOVER),
               ("Selected", TEXT, FELT), ("Pushed", TEXT, FELT_HOVER), ("Disabled", DISABLED_BORDER, DISABLED))


def property_dim(name, kind=None, widget=None):
    on = f' widget="{widget}"' if widget else ""
    typed = f' type="{kind}"' if kind else ""
    return f'<PropertyDim{on} name="{name}"{typed} />'


def multiply(a, b):
    return f'<OperatorDim op="Multiply">{a}{b}</OperatorDim>'


def uint_definition(name, value):
    return (f'<PropertyDefinition name="{name}" initialValue="{value}" redrawOnWrite="true" layoutOnWrite="true" '
            'type="uint" />')


def tab_button_look():
    """A tab's caption over a box; the chosen tab in the felt colour, the others darker."""
    sections, states = [], []
    for role, colour, fill in TAB_COLOURS:
        sections.append(section(role.lower(), box(fill, BORDER), text(colour)))
        states += [state("Top" + role, role.lower()), state("Bottom" + role, role.lower())]
    return look("TabButton", *sections, *states)


def tab_pane_look(name, top, bottom):
    """The content pane and the button pane: a thin felt line along the edge next to the tabs."""
    return look(name, uint_definition("EnableTop", top), uint_definition("EnableBottom", bottom),
                section("normal", brush(BORDER, area(height=absolute(1)))),
                state("Enabled", "normal"), state("Disabled", "normal"))


def tab_control_look():
    """CEGUI's tab control: the button pane (tab height) above the content pane, and the two
    scroll arrows over the ends of the button pane."""
    tabs = "__auto_TabPane__Buttons"
    content = child("TabContentPane", "__auto_TabPane__",
                    area(top=multiply(property_dim("EnableBottom", widget="__auto_TabPane__"),
                                      property_dim("TabHeight", "Height")),
                         height=subtract(unified(1, 0, "Height"), property_dim("TabHeight", "Height"))))
    buttons = child("TabButtonPane", tabs,
                    area(top=multiply(property_dim("EnableTop", widget=tabs),
                                      subtract(unified(1, 0, "Height"), property_dim("TabHeight", "Height"))),
                         height=property_dim("TabHeight", "Height")))
    left = child("ArrowLeftButton", "__auto_TabPane__ScrollLeft",
                 area(left=absolute(0), top=widget_dim(tabs, "TopEdge"), width=widget_dim(tabs, "Height"),
                      height=widget_dim(tabs, "Height")), (("AlwaysOnTop", "true"),))
    right = child("ArrowRightButton", "__auto_TabPane__ScrollRight",
                  area(left=subtract(unified(1, 0, "Width"), widget_dim(tabs, "Height")),
                       top=widget_dim(tabs, "TopEdge"), width=widget_dim(tabs, "Height"),
                       height=widget_dim(tabs, "Height")), (("AlwaysOnTop", "true"),))
    return look("TabControl", prop("TabButtonType", "Felt9/TabButton"), prop("TabTextPadding", "{0,6}"),
                content, buttons, left, right, state("Enabled"), state("Disabled"))


def looknfeel_xml():
    looks = [
        button_look("Button", FELT, FELT_HOVER, FELT_PUSHED),
        button_look("TextButton", FELT, FELT_HOVER, FELT_PUSHED, with_box=False),
        image_button_look(), replay_button_look(),
        *(arrow_button_look(d) for d in ("Up", "Down", "Left", "Right")),
        thumb_look("HorizontalScrollbarThumb"), thumb_look("VerticalScrollbarThumb"),
        scrollbar_look("HorizontalScrollbar", False), scrollbar_look("VerticalScrollbar", True),
        static_text_look(), static_image_look(),
        toggle_look("Checkbox", "Tick"), toggle_look("RadioButton", "Dot"),
        editbox_look("Editbox"), editbox_look("ComboEditbox"),
        spinner_look(), listbox_look("Listbox"), listbox_look("ComboDropList"), combobox_look(),
        scrollable_pane_look(), titlebar_look(), frame_window_look(), multiline_editbox_look(),
        popup_menu_look(), menu_item_look(), tooltip_look(),
        tab_button_look(), tab_pane_look("TabContentPane", 0, 0), tab_pane_look("TabButtonPane", 1, 1),
        tab_control_look(),
    ]
    return ('<?xml version="1.0" ?>\n<!-- Generated by scripts/gen_gui_skin.py: edit there. -->\n'
            '<Falagard version="7">\n' + "\n".join(looks) + "\n</Falagard>\n")


# ---- animations ------------------------------------------------------------------------------
FADE_IN_SECONDS = 0.3


def animations_xml():
    return ('<?xml version="1.0" ?>\n<!-- Generated by scripts/gen_gui_skin.py: edit there. -->\n<Animations>\n'
            f'    <AnimationDefinition name="FadeIn" duration="{FADE_IN_SECONDS}" replayMode="once">\n'
            '        <Affector property="Alpha" interpolator="float">\n'
            '            <KeyFrame position="0" value="0" />\n'
            f'            <KeyFrame position="{FADE_IN_SECONDS}" value="1" />\n'
            '        </Affector>\n'
            '        <Subscription event="Shown" action="Start" />\n'
            '    </AnimationDefinition>\n'
            + highlight_xml("HighlightOn", ROW_COLOUR, ROW_HIGHLIGHT, HIGHLIGHT_SECONDS, "MouseEntersArea")
            + highlight_xml("HighlightOff", ROW_HIGHLIGHT, ROW_COLOUR, HIGHLIGHT_SECONDS, "MouseLeavesArea")
            + '</Animations>\n')


# The option rows' frames light up while the pointer is over them ("ClientAreaColour").
ROW_COLOUR = "15000000"
ROW_HIGHLIGHT = "30FFFFFF"
HIGHLIGHT_SECONDS = 0.15


def highlight_xml(name, start, end, seconds, event):
    def rect(c):
        return f"tl:{c} tr:{c} bl:{c} br:{c}"
    return (f'    <AnimationDefinition name="{name}" duration="{seconds}" replayMode="once">\n'
            '        <Affector property="ClientAreaColour" interpolator="ColourRect">\n'
            f'            <KeyFrame position="0" value="{rect(start)}" />\n'
            f'            <KeyFrame position="{seconds}" value="{rect(end)}" />\n'
            '        </Affector>\n'
            f'        <Subscription event="{event}" action="Start" />\n'
            '    </AnimationDefinition>\n')


# ---- scheme ------------------------------------------------------------------------------------
# window type: (CEGUI class, window renderer, look)
MAPPINGS = [
    ("Button", "CEGUI/PushButton", "Core/Button", "Button"),
    ("TextButton", "CEGUI/PushButton", "Core/Button", "TextButton"),
    ("ImageButton", "CEGUI/PushButton", "Core/Button", "ImageButton"),
    ("ReplayButton", "CEGUI/PushButton", "Core/Button", "ReplayButton"),
    ("ArrowUpButton", "CEGUI/PushButton", "Core/Button", "ArrowUpButton"),
    ("ArrowDownButton", "CEGUI/PushButton", "Core/Button", "ArrowDownButton"),
    ("ArrowLeftButton", "CEGUI/PushButton", "Core/Button", "ArrowLeftButton"),
    ("ArrowRightButton", "CEGUI/PushButton", "Core/Button", "ArrowRightButton"),
    ("HorizontalScrollbarThumb", "CEGUI/Thumb", "Core/Button", "HorizontalScrollbarThumb"),
    ("VerticalScrollbarThumb", "CEGUI/Thumb", "Core/Button", "VerticalScrollbarThumb"),
    ("HorizontalScrollbar", "CEGUI/Scrollbar", "Core/Scrollbar", "HorizontalScrollbar"),
    ("VerticalScrollbar", "CEGUI/Scrollbar", "Core/Scrollbar", "VerticalScrollbar"),
    ("StaticText", "DefaultWindow", "Core/StaticText", "StaticText"),
    ("StaticTextChat", "DefaultWindow", "Core/StaticText", "StaticText"),
    ("StaticImage", "DefaultWindow", "Core/StaticImage", "StaticImage"),
    ("Checkbox", "CEGUI/ToggleButton", "Core/ToggleButton", "Checkbox"),
    ("RadioButton", "CEGUI/RadioButton", "Core/ToggleButton", "RadioButton"),
    ("Editbox", "CEGUI/Editbox", "Core/Editbox", "Editbox"),
    ("ChatEditbox", "CEGUI/Editbox", "Core/Editbox", "Editbox"),
    ("ComboEditbox", "CEGUI/Editbox", "Core/Editbox", "ComboEditbox"),
    ("Spinner", "CEGUI/Spinner", "Core/Default", "Spinner"),
    ("Listbox", "CEGUI/Listbox", "Core/Listbox", "Listbox"),
    ("ChatUserListbox", "CEGUI/Listbox", "Core/Listbox", "Listbox"),
    ("DrillsListbox", "CEGUI/Listbox", "Core/Listbox", "Listbox"),
    ("OnlineMatchPlayersListbox", "CEGUI/Listbox", "Core/Listbox", "Listbox"),
    ("ComboDropList", "CEGUI/ComboDropList", "Core/Listbox", "ComboDropList"),
    ("Combobox", "CEGUI/Combobox", "Core/Default", "Combobox"),
    ("ComboboxStyle2", "CEGUI/Combobox", "Core/Default", "Combobox"),
    ("ScrollablePane", "CEGUI/ScrollablePane", "Core/ScrollablePane", "ScrollablePane"),
    ("Titlebar", "CEGUI/Titlebar", "Core/Titlebar", "Titlebar"),
    ("FrameWindow", "CEGUI/FrameWindow", "Core/FrameWindow", "FrameWindow"),
    ("ModernMessageBoxWindow", "CEGUI/FrameWindow", "Core/FrameWindow", "FrameWindow"),
    ("ModernFrameWindow", "CEGUI/FrameWindow", "Core/FrameWindow", "FrameWindow"),
    ("MultiLineEditbox", "CEGUI/MultiLineEditbox", "Core/MultiLineEditbox", "MultiLineEditbox"),
    ("PopupMenu", "CEGUI/PopupMenu", "Core/PopupMenu", "PopupMenu"),
    ("MenuItem", "CEGUI/MenuItem", "Core/MenuItem", "MenuItem"),
    ("Tooltip", "CEGUI/Tooltip", "Core/Tooltip", "Tooltip"),
    ("TabButton", "CEGUI/TabButton", "Core/TabButton", "TabButton"),
    ("TabControl", "CEGUI/TabControl", "Core/TabControl", "TabControl"),
    ("TabContentPane", "DefaultWindow", "Core/Default", "TabContentPane"),
    ("TabButtonPane", "DefaultWindow", "Core/Default", "TabButtonPane"),
]

# Window types of the skin that are CEGUI's own types under another name: (name, CEGUI type).
ALIASES = [
    ("HorizontalLayoutContainerChat", "HorizontalLayoutContainer"),
]

# The GUI's fonts: (name, face file in fonts/, size in points). Debian has none of the original
# faces; the stand-ins are DejaVu Sans (copied in), and Roboto, Roboto Condensed, Noto Sans
# Display and Noto Sans CJK, linked from the Debian font packages (SYSTEM_FACES).
SYSTEM_FACES = {
    "RobotoCondensed-Light.ttf": "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Light.ttf",
    "RobotoCondensed-Regular.ttf": "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf",
    "RobotoCondensed-Medium.ttf": "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Medium.ttf",
    "RobotoCondensed-Bold.ttf": "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
    "Roboto-Regular.ttf": "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
    "NotoSansDisplay-Regular.ttf": "/usr/share/fonts/truetype/noto/NotoSansDisplay-Regular.ttf",
    "NotoSansDisplay-Bold.ttf": "/usr/share/fonts/truetype/noto/NotoSansDisplay-Bold.ttf",
    "NotoSansCJK-Regular.ttc": "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
}
FONTS = [
    ("button", "DejaVuSans.ttf", 12),
    *((f"notosansdisplay_regular_{s}", "NotoSansDisplay-Regular.ttf", s) for s in (9, 10, 12, 14, 16, 22, 25)),
    # Debian ships the Medium weight only in fonts-noto-extra: the medium names use Regular.
    *((f"notosansdisplay_medium_{s}", "NotoSansDisplay-Regular.ttf", s) for s in (11, 12)),
    *((f"notosansdisplay_bold_{s}", "NotoSansDisplay-Bold.ttf", s) for s in (10, 12, 14, 16, 20)),
    # The CJK collection's first face (Japanese forms) stands in for the Traditional Chinese set.
    *((f"notosanscjk_regular_{s}", "NotoSansCJK-Regular.ttc", s) for s in (9, 12, 14, 22, 64)),
    *((f"notosanstc_regular_{s}", "NotoSansCJK-Regular.ttc", s) for s in (9, 12, 14, 22, 64)),
    ("khand_light_25", "RobotoCondensed-Light.ttf", 25),
    ("khand_regular_14", "RobotoCondensed-Regular.ttf", 14),
    ("khand_semibold_26", "RobotoCondensed-Medium.ttf", 26),
    ("SuiGeneris_8", "RobotoCondensed-Bold.ttf", 8),
    ("SuiGeneris_64", "RobotoCondensed-Bold.ttf", 64),
    ("robotocondensed_regular_64", "RobotoCondensed-Regular.ttf", 64),
    ("roboto_regular_12", "Roboto-Regular.ttf", 12),
    ("advice_title", "RobotoCondensed-Regular.ttf", 22),
    ("advice_body", "Roboto-Regular.ttf", 12),
]


def scheme_xml():
    lines = ['<?xml version="1.0" ?>', '<!-- Generated by scripts/gen_gui_skin.py: edit there. -->',
             '<GUIScheme version="5" name="Felt9">',
             '    <Imageset filename="Felt9.imageset" />', '    <Imageset filename="Countries.imageset" />']
    lines += [f'    <Font filename="{name}.font" />' for name, _, _ in FONTS[:1]]
    lines += ['    <LookNFeel filename="Felt9.looknfeel" />',
              '    <WindowRendererSet filename="CEGUICoreWindowRendererSet" />']
    # The chat's close bar: CEGUI's own horizontal layout container under the skin's name.
    lines += [f'    <WindowAlias alias="Felt9/{alias}" target="{target}" />' for alias, target in ALIASES]
    for window_type, target, renderer, look_name in MAPPINGS:
        lines.append(f'    <FalagardMapping windowType="Felt9/{window_type}" targetType="{target}" '
                     f'renderer="{renderer}" lookNFeel="Felt9/{look_name}" />')
    lines.append("</GUIScheme>")
    return "\n".join(lines) + "\n"


def font_xml(name, face, size):
    return (f'<?xml version="1.0" ?>\n<Font version="3" name="{name}" filename="{face}" '
            f'type="FreeType" size="{size}" nativeHorzRes="1024" nativeVertRes="768" autoScaled="disabled" />\n')


def write(relative, content):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def main():
    os.makedirs(os.path.join(ROOT, "imagesets"), exist_ok=True)
    draw_images(os.path.join(ROOT, "imagesets", "Felt9.png"))
    write("imagesets/Felt9.imageset", imageset_xml())
    draw_countries(os.path.join(ROOT, "imagesets", "Countries.png"))
    write("imagesets/Countries.imageset", countries_xml())
    write("looknfeel/Felt9.looknfeel", looknfeel_xml())
    write("schemes/Felt9.scheme", scheme_xml())
    write("looknfeel/animations.xml", animations_xml())
    for name, face, size in FONTS:
        write(f"fonts/{name}.font", font_xml(name, face, size))
    for face, target in SYSTEM_FACES.items():
        link = os.path.join(ROOT, "fonts", face)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(target, link)
    return 0


if __name__ == "__main__":
    sys.exit(main())
