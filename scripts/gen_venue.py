#!/usr/bin/python3
"""Writes the Harbour Club venue's room into data/locations/harbour_club/: the text-export model
(harbour_club.ase), its scene description (harbour_club.xml), the room's textures and the loading
picture (drawn with Pillow). Run it with /usr/bin/python3 after changing the room; the sounds are
scripts/gen_venue_sounds.sh's.

World frame of a match: metres, z up, the table's cloth at z = 0 centred on the origin, its long
axis along y. The room is 9 m by 11 m, its floor 0.8 m below the cloth, its ceiling 2.6 m above.

The room: a carpeted floor, panelled walls with wallpaper above a dado rail, a coffered ceiling;
over the table a bar lamp with two long shades and a small downlight between them (the three
spot lights of the lighting profile sit inside them); benches with seated spectators on the
long sides (the four benches are the crowd positions "CROWD_POS1" to "CROWD_POS4", where the
crowd's murmur, reactions and coughs come from); a bar with bottles in the baulk-end corner, a
door, a cue rack, two windows onto the harbour at night, two paintings, wall lights and the LED
scoreboard "led_scoreboard" on the far wall.

What keeps it cheap to draw on a software rasteriser: about 1,100 triangles in 14 objects, one
material each; small textures (the largest 128 x 256) with mipmaps; every quad wound so that back
faces are culled, faces against walls or the floor left out; the scene description lists the
small pieces first and the floor, walls and ceiling last, so that the depth test spares most of
the big surfaces' pixels behind them. Everything hung above the table is named "over..." so that
the plan and overhead views, which look down through it, leave it out."""
import math
import os
import random

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "locations", "harbour_club")

FLOOR, CEILING = -0.8, 2.6
HALF_X, HALF_Y = 4.5, 5.5
WALL_TILE = 1.2  # metres of wall per repeat of the wall texture (one panel)
FLOOR_TILE = 1.0
CEILING_TILE = 1.5
WOOD_TILE = 0.8

# ---- materials -----------------------------------------------------------------------------------
# The renderer lights texels as they are stored and maps the result to the screen through its tone
# curve (1 - exp(-3 x)) and gamma (1 / 2.2). So that a surface under the room's ambient light
# (about 1/3) shows the colour it was drawn in, the pictures are stored linear, (c / 255) ^ 2.2,
# doubled for precision in the darks; the materials take half (lit) or a sixth (unlit) of it.
LINEAR_GAIN = 2.0
LIT = 1.0 / LINEAR_GAIN
UNLIT = 1.0 / (3.0 * LINEAR_GAIN)

# name, diffuse colour, bitmap, shader (None: the default lit one), self-illumination
MATERIALS = [
    ("harbour_pieces", (LIT, LIT, LIT), "harbour_pieces.png", None, 0.05),
    ("harbour_wood", (LIT, LIT, LIT), "harbour_wood.png", None, 0.05),
    # Lamp diffusers and wall lights: unlit and far brighter than white, so they read as lights.
    ("harbour_glow", (3.0, 2.7, 2.2), "harbour_pieces.png", "color.shd", 0.0),
    # The windows show the harbour at night: unlit.
    ("harbour_window", (UNLIT, UNLIT, UNLIT), "harbour_views.png", "color.shd", 0.0),
    ("harbour_painting", (LIT, LIT, LIT), "harbour_views.png", None, 0.1),
    ("led_scoreboard", (1.0, 1.0, 1.0), "harbour_screen.png", "ledScreen.shd", 0.0),
    # The floor takes the lamps' light round the table; the walls and ceiling a little light of
    # their own for what the lamps throw about the room.
    ("harbour_floor", (LIT, LIT, LIT), "harbour_floor.png", None, 0.0),
    ("harbour_wall", (LIT, LIT, LIT), "harbour_wall.png", None, 0.08),
    ("harbour_ceiling", (LIT, LIT, LIT), "harbour_ceiling.png", None, 0.05),
]
MAT = {m[0]: i for i, m in enumerate(MATERIALS)}

# Cells of the 128 x 128 pieces atlas (4 x 4 cells of 32 pixels): name -> (column, row from the top).
ATLAS = {
    "glow": (0, 0), "enamel": (1, 0), "brass": (2, 0), "iron": (3, 0),
    "skin1": (0, 1), "skin2": (1, 1), "skin3": (2, 1), "hair": (3, 1),
    "navy": (0, 2), "burgundy": (1, 2), "grey": (2, 2), "mustard": (3, 2),
    "slate": (0, 3), "maple": (1, 3), "green_glass": (2, 3), "amber_glass": (3, 3),
}


def cell(name):
    """The UV rectangle (u0, v0, u1, v1) of an atlas cell, inset by two texels so that filtering and
    the smaller mipmaps stay inside it (v runs up from the picture's bottom row)."""
    col, row = ATLAS[name]
    inset = 2.0 / 128.0
    u0, u1 = col / 4.0 + inset, (col + 1) / 4.0 - inset
    v1, v0 = 1.0 - row / 4.0 - inset, 1.0 - (row + 1) / 4.0 + inset
    return (u0, v0, u1, v1)


# The views picture: 128 x 64, the harbour at night on the left half, a painting on the right.
VIEW_WINDOW = (0.0 + 1 / 128, 0.0 + 1 / 64, 0.5 - 1 / 128, 1.0 - 1 / 64)
VIEW_PAINTING = (0.5 + 1 / 128, 0.0 + 1 / 64, 1.0 - 1 / 128, 1.0 - 1 / 64)


# ---- geometry ------------------------------------------------------------------------------------
class Mesh:
    """One object of the model: quads of one material, each with its four UV corners."""

    def __init__(self, name, material):
        self.name = name
        self.material = MAT[material]
        self.quads = []

    def quad(self, corners, normal, uvs):
        """Adds a quad over four corners (in order round its edge), wound counter-clockwise seen from
        `normal` so that back-face culling keeps the side the normal faces."""
        a, b, c = corners[0], corners[1], corners[2]
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        if sum(n[i] * normal[i] for i in range(3)) < 0:
            corners, uvs = list(reversed(corners)), list(reversed(uvs))
        self.quads.append((list(corners), tuple(normal), list(uvs)))

    def triangles(self):
        return 2 * len(self.quads)


FACES = {
    # face: normal, the two world axes its texture runs along (u, v)
    "top": ((0, 0, 1), (0, 1)), "bottom": ((0, 0, -1), (0, 1)),
    "+x": ((1, 0, 0), (1, 2)), "-x": ((-1, 0, 0), (1, 2)),
    "+y": ((0, 1, 0), (0, 2)), "-y": ((0, -1, 0), (0, 2)),
}


def box(mesh, lo, hi, faces=("top", "+x", "-x", "+y", "-y"), tile=None, region=None):
    """Adds the faces of the box from `lo` to `hi` to `mesh`. The texture is either repeated every
    `tile` metres along the face (world-planar), or `region` (u0, v0, u1, v1) is stretched over each
    face. Faces hidden against the floor or a wall are left out by the caller."""
    for face in faces:
        normal, (ua, va) = FACES[face]
        axis = [i for i in range(3) if normal[i] != 0][0]
        fixed = hi[axis] if normal[axis] > 0 else lo[axis]

        def point(s, t):
            p = [0.0, 0.0, 0.0]
            p[axis] = fixed
            p[ua] = lo[ua] + s * (hi[ua] - lo[ua])
            p[va] = lo[va] + t * (hi[va] - lo[va])
            return tuple(p)

        st = [(0, 0), (1, 0), (1, 1), (0, 1)]
        corners = [point(s, t) for s, t in st]
        if region is not None:
            u0, v0, u1, v1 = region
            uvs = [(u0 + s * (u1 - u0), v0 + t * (v1 - v0)) for s, t in st]
        else:
            uvs = [(c[ua] / tile, c[va] / tile) for c in corners]
        mesh.quad(corners, normal, uvs)


def panel(mesh, centre, normal, width, height, region):
    """A flat upright rectangle facing `normal` (horizontal, along an axis), `region` stretched over
    it the right way round seen from the front."""
    cx, cy, cz = centre
    right = (-normal[1], normal[0], 0)  # seen from the front, looking along -normal with z up
    hw, hh = width / 2.0, height / 2.0
    corners = [(cx - right[0] * hw, cy - right[1] * hw, cz - hh), (cx + right[0] * hw, cy + right[1] * hw, cz - hh),
               (cx + right[0] * hw, cy + right[1] * hw, cz + hh), (cx - right[0] * hw, cy - right[1] * hw, cz + hh)]
    u0, v0, u1, v1 = region
    mesh.quad(corners, normal, [(u0, v0), (u1, v0), (u1, v1), (u0, v1)])


def room():
    """The floor, the four walls and the ceiling."""
    x, y = HALF_X, HALF_Y
    floor = Mesh("floor", "harbour_floor")
    floor.quad([(-x, -y, FLOOR), (x, -y, FLOOR), (x, y, FLOOR), (-x, y, FLOOR)], (0, 0, 1),
               [(-x / FLOOR_TILE, -y / FLOOR_TILE), (x / FLOOR_TILE, -y / FLOOR_TILE),
                (x / FLOOR_TILE, y / FLOOR_TILE), (-x / FLOOR_TILE, y / FLOOR_TILE)])
    ceiling = Mesh("ceiling", "harbour_ceiling")
    ceiling.quad([(-x, -y, CEILING), (x, -y, CEILING), (x, y, CEILING), (-x, y, CEILING)], (0, 0, -1),
                 [(-x / CEILING_TILE, -y / CEILING_TILE), (x / CEILING_TILE, -y / CEILING_TILE),
                  (x / CEILING_TILE, y / CEILING_TILE), (-x / CEILING_TILE, y / CEILING_TILE)])
    # The wall texture covers the whole height once (v from floor to ceiling) and repeats along.
    walls = Mesh("walls", "harbour_wall")
    for (ax, ay), (bx, by), normal in [((x, y), (-x, y), (0, -1, 0)), ((-x, -y), (x, -y), (0, 1, 0)),
                                       ((x, -y), (x, y), (-1, 0, 0)), ((-x, y), (-x, -y), (1, 0, 0))]:
        length = math.hypot(bx - ax, by - ay) / WALL_TILE
        walls.quad([(ax, ay, FLOOR), (bx, by, FLOOR), (bx, by, CEILING), (ax, ay, CEILING)], normal,
                   [(0, 0), (length, 0), (length, 1), (0, 1)])
    return [floor, walls, ceiling]


def lamp():
    """The bar lamp over the table: a brass bar on two rods from the ceiling, two long enamel shades
    over the ends of the table and a small downlight at the centre. Their undersides glow."""
    body = Mesh("over_lamp", "harbour_pieces")
    glow = Mesh("over_lamp_glow", "harbour_glow")
    bottom, top = 1.05, 1.24
    box(body, (-0.02, -1.35, top), (0.02, 1.35, top + 0.05), faces=("top", "bottom", "+x", "-x", "+y", "-y"),
        region=cell("brass"))
    for ry in (-1.2, 1.2):
        box(body, (-0.01, ry - 0.01, top + 0.05), (0.01, ry + 0.01, CEILING), faces=("+x", "-x", "+y", "-y"),
            region=cell("brass"))
    for sy in (-0.9, 0.9):
        lo, hi = (-0.22, sy - 0.42, bottom), (0.22, sy + 0.42, top)
        box(body, lo, hi, faces=("top", "bottom", "+x", "-x", "+y", "-y"), region=cell("enamel"))
        # The diffuser, just below the shade's bottom.
        box(glow, (lo[0] + 0.03, lo[1] + 0.03, bottom - 0.003), (hi[0] - 0.03, hi[1] - 0.03, bottom - 0.003),
            faces=("bottom",), region=cell("glow"))
    box(body, (-0.07, -0.07, 1.14), (0.07, 0.07, top), faces=("top", "bottom", "+x", "-x", "+y", "-y"),
        region=cell("brass"))
    box(glow, (-0.05, -0.05, 1.137), (0.05, 0.05, 1.137), faces=("bottom",), region=cell("glow"))
    return [body, glow]


def seated(people, rng, rest, y, facing):
    """One seated spectator on a bench whose back rest's front is at x = `rest`, facing the table
    (`facing` is +1 or -1 in x): torso, head (its hair on top), thighs along the seat, lower legs down."""
    seat = FLOOR + 0.45
    cloth = rng.choice(["navy", "burgundy", "grey", "mustard", "slate"])
    trousers = rng.choice(["navy", "grey", "slate", "iron"])
    skin = rng.choice(["skin1", "skin2", "skin3"])
    scale = rng.uniform(0.93, 1.07)
    back = rest + facing * 0.02

    def span(a, b):  # x from a to b metres in front of the back
        return sorted([back + facing * a, back + facing * b])

    toward, away = ("+x", "-x") if facing > 0 else ("-x", "+x")
    x0, x1 = span(0.0, 0.24)
    box(people, (x0, y - 0.2, seat), (x1, y + 0.2, seat + 0.55 * scale), faces=("top", "+y", "-y", toward, away),
        region=cell(cloth))
    x0, x1 = span(0.04, 0.22)
    head = ((x0, y - 0.09, seat + 0.57 * scale), (x1, y + 0.09, seat + 0.79 * scale))
    box(people, head[0], head[1], faces=("+y", "-y", toward), region=cell(skin))
    box(people, head[0], head[1], faces=(away,), region=cell("hair"))
    box(people, head[0], head[1], faces=("top",), region=cell("hair"))
    x0, x1 = span(0.2, 0.62)
    box(people, (x0, y - 0.18, seat), (x1, y + 0.18, seat + 0.14), faces=("top", "+y", "-y", toward),
        region=cell(trousers))
    x0, x1 = span(0.5, 0.62)
    box(people, (x0, y - 0.17, FLOOR), (x1, y + 0.17, seat), faces=("+y", "-y", toward), region=cell(trousers))


def benches_and_crowd():
    """Four benches on the long sides, 1.2 m out from the walls and clear of the players' cues (the
    crowd positions: the crowd is heard from where it sits), and the spectators on them."""
    rng = random.Random(11)
    benches = []
    people = Mesh("crowd_people", "harbour_pieces")
    positions = [(-1, -2.3), (-1, 2.3), (1, -2.3), (1, 2.3)]
    for i, (side, cy) in enumerate(positions, start=1):
        bench = Mesh("CROWD_POS%d" % i, "harbour_wood")
        front, back = side * 2.75, side * 3.35
        toward, away = ("-x", "+x") if side > 0 else ("+x", "-x")
        xs = sorted([front, back])
        # Seat block and back rest.
        box(bench, (xs[0], cy - 1.3, FLOOR), (xs[1], cy + 1.3, FLOOR + 0.45), faces=("top", "+y", "-y", toward, away),
            tile=WOOD_TILE)
        rx = sorted([back, back - side * 0.08])
        box(bench, (rx[0], cy - 1.3, FLOOR + 0.45), (rx[1], cy + 1.3, FLOOR + 1.0),
            faces=("top", "+y", "-y", toward, away), tile=WOOD_TILE)
        benches.append(bench)
        # Three or four people per bench, not evenly spaced.
        for k, dy in enumerate([-0.95, -0.3, 0.45, 1.05]):
            if (i + k) % 5 == 3:
                continue
            seated(people, rng, back - side * 0.08, cy + dy + rng.uniform(-0.08, 0.08), -side)
    return benches + [people]


def furniture():
    """The bar in the baulk-end corner with its bottles, the door, the cue rack, the windows and
    paintings with their frames, the wall lights and the scoreboard's frame."""
    wood = Mesh("room_wood", "harbour_wood")
    pieces = Mesh("room_pieces", "harbour_pieces")
    glow = Mesh("wall_lights", "harbour_glow")
    window = Mesh("windows", "harbour_window")
    paintings = Mesh("paintings", "harbour_painting")
    x, y = HALF_X, HALF_Y

    # Bar: a counter along the south wall from the west wall, a top, a back shelf with bottles.
    box(wood, (-x, -y + 0.55, FLOOR), (-x + 2.6, -y + 0.65, FLOOR + 1.05), faces=("+y", "+x"), tile=WOOD_TILE)
    box(wood, (-x + 2.5, -y, FLOOR), (-x + 2.6, -y + 0.55, FLOOR + 1.05), faces=("+x",), tile=WOOD_TILE)
    box(wood, (-x, -y, FLOOR + 1.05), (-x + 2.65, -y + 0.72, FLOOR + 1.1), faces=("top", "+y", "+x"),
        tile=WOOD_TILE)
    for shelf_z in (FLOOR + 1.45, FLOOR + 1.85):
        box(wood, (-x, -y, shelf_z), (-x + 2.4, -y + 0.25, shelf_z + 0.04), faces=("top", "+y", "+x", "bottom"),
            tile=WOOD_TILE)
        rng = random.Random(int(shelf_z * 100))
        bx = -x + 0.15
        while bx < -x + 2.25:
            w = rng.uniform(0.06, 0.09)
            h = rng.uniform(0.22, 0.32)
            glass = rng.choice(["green_glass", "amber_glass", "amber_glass", "slate"])
            box(pieces, (bx, -y + 0.06, shelf_z + 0.04), (bx + w, -y + 0.06 + w, shelf_z + 0.04 + h),
                faces=("top", "+y", "+x", "-x"), region=cell(glass))
            bx += w + rng.uniform(0.03, 0.08)

    # Door in the south wall, near the east corner; a brass handle.
    box(wood, (2.3, -y, FLOOR), (3.3, -y + 0.04, FLOOR + 2.15), faces=("+y", "+x", "-x", "top"), tile=WOOD_TILE)
    box(pieces, (2.4, -y + 0.04, FLOOR + 1.0), (2.55, -y + 0.08, FLOOR + 1.04), faces=("+y", "top"),
        region=cell("brass"))

    # Cue rack on the east wall behind the table's middle: a board and eight cues standing in it.
    box(wood, (x - 0.04, -0.7, FLOOR + 0.2), (x, 0.7, FLOOR + 1.75), faces=("-x", "top", "+y", "-y"),
        tile=WOOD_TILE)
    for k in range(8):
        cy = -0.56 + k * 0.16
        box(pieces, (x - 0.09, cy - 0.014, FLOOR + 0.25), (x - 0.06, cy + 0.014, FLOOR + 1.7),
            faces=("-x", "+y", "-y"), region=cell("maple"))
        box(pieces, (x - 0.092, cy - 0.016, FLOOR + 0.25), (x - 0.058, cy + 0.016, FLOOR + 0.75),
            faces=("-x", "+y", "-y"), region=cell("iron" if k % 2 else "burgundy"))

    # Two windows onto the harbour on the west wall, above the benches, with frames.
    for cy in (-2.3, 2.3):
        panel(window, (-x + 0.01, cy, FLOOR + 2.0), (1, 0, 0), 1.5, 1.0, VIEW_WINDOW)
        for (y0, y1, z0, z1) in [(cy - 0.8, cy + 0.8, FLOOR + 1.45, FLOOR + 1.5), (cy - 0.8, cy + 0.8, FLOOR + 2.5,
                                                                                 FLOOR + 2.55),
                                 (cy - 0.8, cy - 0.75, FLOOR + 1.5, FLOOR + 2.5), (cy + 0.75, cy + 0.8, FLOOR + 1.5,
                                                                                  FLOOR + 2.5),
                                 (cy - 0.025, cy + 0.025, FLOOR + 1.5, FLOOR + 2.5)]:
            box(wood, (-x, y0, z0), (-x + 0.05, y1, z1), faces=("+x", "top", "bottom", "+y", "-y"), tile=WOOD_TILE)

    # Two paintings on the east wall, in frames.
    for cy in (-2.8, 2.8):
        panel(paintings, (x - 0.03, cy, FLOOR + 2.05), (-1, 0, 0), 1.0, 0.7, VIEW_PAINTING)
        box(wood, (x - 0.03, cy - 0.58, FLOOR + 1.62), (x, cy + 0.58, FLOOR + 2.48), faces=("-x",),
            tile=WOOD_TILE)

    # Wall lights: a brass plate and a glowing shade, on the long walls between the windows and
    # paintings and either side of the scoreboard.
    sconces = [((-x, cy), (1, 0)) for cy in (-4.3, 0.0, 4.3)] + [((x, cy), (-1, 0)) for cy in (-4.3, 4.3)]
    sconces += [((cx, y), (0, -1)) for cx in (-2.2, 2.2)]
    for (sx, sy), (nx, ny) in sconces:
        z = FLOOR + 2.0
        if nx:
            plate = sorted([sx, sx + nx * 0.02])
            shade = sorted([sx + nx * 0.02, sx + nx * 0.14])
            box(pieces, (plate[0], sy - 0.07, z - 0.14), (plate[1], sy + 0.07, z + 0.14),
                faces=("+x" if nx > 0 else "-x", "+y", "-y", "top"), region=cell("brass"))
            box(glow, (shade[0], sy - 0.08, z - 0.06), (shade[1], sy + 0.08, z + 0.1),
                faces=("+x" if nx > 0 else "-x", "+y", "-y", "top", "bottom"), region=cell("glow"))
        else:
            plate = sorted([sy, sy + ny * 0.02])
            shade = sorted([sy + ny * 0.02, sy + ny * 0.14])
            box(pieces, (sx - 0.07, plate[0], z - 0.14), (sx + 0.07, plate[1], z + 0.14),
                faces=("+y" if ny > 0 else "-y", "+x", "-x", "top"), region=cell("brass"))
            box(glow, (sx - 0.08, shade[0], z - 0.06), (sx + 0.08, shade[1], z + 0.1),
                faces=("+y" if ny > 0 else "-y", "+x", "-x", "top", "bottom"), region=cell("glow"))

    # The scoreboard's frame on the north wall (the screen itself hangs 5 cm out).
    box(pieces, (-1.3, y - 0.04, 0.92), (1.3, y, 1.98), faces=("-y", "top", "bottom", "+x", "-x"),
        region=cell("iron"))
    screen = Mesh("led_scoreboard", "led_scoreboard")
    screen.quad([(1.2, y - 0.05, 1.0), (-1.2, y - 0.05, 1.0), (-1.2, y - 0.05, 1.9), (1.2, y - 0.05, 1.9)],
                (0, -1, 0), [(0, 0), (1, 0), (1, 1), (0, 1)])
    return [screen, window, paintings, glow, pieces, wood]


def meshes():
    """Every object, in the order the scene description lists them (the order they are drawn in)."""
    return lamp() + furniture() + benches_and_crowd() + room()


# name, position, target, hotspot and falloff (degrees), intensity. The three over the table sit
# inside the lamp's shades and downlight; "bar_light", over the bar, is one no profile keeps.
# Together with the room's ambient light they light the middle of the bed to about 1, the level
# at which the cloth and the balls show the colours they were drawn in; the cushions and the
# table's ends lie in their cones' softer edges.
LIGHTS = [
    ("lamp_centre", (0.0, 0.0, 1.2), (0.0, 0.0, 0.0), 80.0, 110.0, 0.5),
    ("lamp_baulk", (0.0, -0.9, 1.2), (0.0, -0.9, 0.0), 70.0, 100.0, 0.4),
    ("lamp_top", (0.0, 0.9, 1.2), (0.0, 0.9, 0.0), 70.0, 100.0, 0.4),
    ("bar_light", (-3.2, -5.0, 2.4), (-3.2, -5.0, FLOOR), 60.0, 90.0, 0.5),
]


# ---- the model file ------------------------------------------------------------------------------
def ase_material(i, name, colour, bitmap, shader, emit):
    lines = ["\t*MATERIAL %d {" % i, '\t\t*MATERIAL_NAME "%s"' % name]
    if shader:
        lines.append('\t\t*MATERIAL_PROP_SHADER "%s"' % shader)
    lines += ["\t\t*MATERIAL_AMBIENT %f\t%f\t%f" % colour, "\t\t*MATERIAL_DIFFUSE %f\t%f\t%f" % colour,
              "\t\t*MATERIAL_SPECULAR 0.100000\t0.100000\t0.100000", "\t\t*MATERIAL_SHINE 0.100000",
              "\t\t*MATERIAL_SHINESTRENGTH 0.200000", "\t\t*MATERIAL_EMIT %f" % emit,
              # The model reader takes *MATERIAL_TRANSPARENCY as the opacity: 1 is opaque.
              "\t\t*MATERIAL_TRANSPARENCY 1.000000"]
    lines += ["\t\t*MAP_DIFFUSE {", "\t\t\t*MAP_AMOUNT 1.000000", '\t\t\t*BITMAP "%s"' % bitmap, "\t\t}", "\t}"]
    return lines


def num(v):
    """A coordinate as short as it reads exactly to the millimetre (or a thousandth of a texture)."""
    text = "%.3f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def ase_mesh(mesh):
    verts, tverts, faces, normals = [], [], [], []
    for corners, normal, uvs in mesh.quads:
        base = len(verts)
        verts += corners
        tverts += uvs
        for a, b, c in [(0, 1, 2), (0, 2, 3)]:
            faces.append((base + a, base + b, base + c))
            normals.append(normal)
    name = mesh.name
    lines = ["*GEOMOBJECT {", '*NODE_NAME "%s"' % name, "*NODE_TM {", '*NODE_NAME "%s"' % name,
             "*TM_ROW0 1 0 0", "*TM_ROW1 0 1 0", "*TM_ROW2 0 0 1", "*TM_ROW3 0 0 0", "*TM_POS 0 0 0", "}",
             "*MESH {", "*TIMEVALUE 0", "*MESH_NUMVERTEX %d" % len(verts), "*MESH_NUMFACES %d" % len(faces),
             "*MESH_VERTEX_LIST {"]
    lines += ["*MESH_VERTEX %d %s %s %s" % ((i,) + tuple(num(c) for c in p)) for i, p in enumerate(verts)]
    lines += ["}", "*MESH_FACE_LIST {"]
    lines += ["*MESH_FACE %d: A: %d B: %d C: %d AB: 1 BC: 1 CA: 1 *MESH_SMOOTHING 1 *MESH_MTLID 0" % ((f,) + face)
              for f, face in enumerate(faces)]
    lines += ["}", "*MESH_NUMTVERTEX %d" % len(tverts), "*MESH_TVERTLIST {"]
    lines += ["*MESH_TVERT %d %s %s 0" % (i, num(u), num(v)) for i, (u, v) in enumerate(tverts)]
    # Texture faces index the texture vertices as the faces index the vertices.
    lines += ["}", "*MESH_NUMTVFACES %d" % len(faces), "*MESH_TFACELIST {"]
    lines += ["*MESH_TFACE %d %d %d %d" % ((f,) + face) for f, face in enumerate(faces)]
    lines += ["}", "*MESH_NORMALS {"]
    for f, (face, n) in enumerate(zip(faces, normals)):
        n = " ".join(num(c) for c in n)
        lines.append("*MESH_FACENORMAL %d %s" % (f, n))
        lines += ["*MESH_VERTEXNORMAL %d %s" % (v, n) for v in face]
    lines += ["}", "}", "*MATERIAL_REF %d" % mesh.material, "}"]
    return lines


def ase_light(name, pos, target, hotspot, falloff, intensity):
    def tm(node, p):
        return ["\t*NODE_TM {", '\t\t*NODE_NAME "%s"' % node, "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000",
                "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000", "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000",
                "\t\t*TM_ROW3 %f\t%f\t%f" % p, "\t\t*TM_POS %f\t%f\t%f" % p,
                "\t\t*TM_ROTAXIS 0.000000\t0.000000\t0.000000", "\t\t*TM_ROTANGLE 0.000000", "\t}"]
    # The model reader keeps the transform rows of a light's last block, its target's, as the
    # light's placement, and reads the target's position from that block's TM_POS alone: the
    # target's rows carry the light's own placement, so that the lamp shines from where it hangs.
    target_block = tm(name + ".Target", pos)
    target_block[-4] = "\t\t*TM_POS %f\t%f\t%f" % target
    return (["*LIGHTOBJECT {", '\t*NODE_NAME "%s"' % name, "\t*LIGHT_TYPE Target"] + tm(name, pos) + target_block +
            ["\t*LIGHT_SHADOWS Off", "\t*LIGHT_USELIGHT 1", "\t*LIGHT_SETTINGS {", "\t\t*TIMEVALUE 0",
             "\t\t*LIGHT_COLOR 1.000000\t0.950000\t0.850000", "\t\t*LIGHT_INTENS %f" % intensity,
             "\t\t*LIGHT_HOTSPOT %f" % hotspot, "\t\t*LIGHT_FALLOFF %f" % falloff,
             "\t\t*LIGHT_TDIST %f" % (pos[2] - target[2]), "\t}", "}"])


def write_model():
    objects = meshes()
    lines = ["*3DSMAX_ASCIIEXPORT\t200", '*COMMENT "Harbour Club: the room around the table (scripts/gen_venue.py)"',
             "*MATERIAL_LIST {", "\t*MATERIAL_COUNT %d" % len(MATERIALS)]
    for i, m in enumerate(MATERIALS):
        lines += ase_material(i, *m)
    lines.append("}")
    for mesh in objects:
        lines += ase_mesh(mesh)
    for light in LIGHTS:
        lines += ase_light(*light)
    with open(os.path.join(ROOT, "harbour_club.ase"), "w") as f:
        f.write("\n".join(lines) + "\n")

    xml = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- The Harbour Club's room (scripts/gen_venue.py): every mesh of the model is one object, the",
           "     small pieces first so that they are drawn before the floor, walls and ceiling. -->", "<scene>",
           "    <searchGfxFile>harbour_club</searchGfxFile>"]
    for mesh in objects:
        xml.append('    <object name="%s" defaultMesh="%s"/>' % (mesh.name, mesh.name))
    xml.append("</scene>")
    with open(os.path.join(ROOT, "harbour_club.xml"), "w") as f:
        f.write("\n".join(xml) + "\n")
    return objects


# ---- textures ------------------------------------------------------------------------------------
def write_pictures():
    from PIL import Image, ImageDraw, ImageFilter, ImageFont

    rng = random.Random(5)
    lut = [min(255, int(round(255 * LINEAR_GAIN * (c / 255.0) ** 2.2))) for c in range(256)]

    def save(image, name):
        """Saves a picture drawn in screen colours as the linear texture the renderer lights."""
        image.point(lut * 3).save(os.path.join(ROOT, name))

    def noisy(size, base, amount, seed):
        """A picture of colour `base` with a little per-texel noise."""
        r = random.Random(seed)
        image = Image.new("RGB", size, base)
        px = image.load()
        for yy in range(size[1]):
            for xx in range(size[0]):
                d = r.uniform(-amount, amount)
                px[xx, yy] = tuple(max(0, min(255, int(c * (1 + d)))) for c in base)
        return image

    def shade(c, f):
        return tuple(max(0, min(255, int(v * f))) for v in c)

    # Carpet (1 m a repeat): deep red with a gold diamond lattice.
    floor = noisy((128, 128), (104, 26, 24), 0.08, 1)
    d = ImageDraw.Draw(floor)
    for k in (-128, 0, 128):
        d.line([(k, 0), (k + 128, 128)], fill=(120, 82, 40), width=2)
        d.line([(k + 128, 0), (k, 128)], fill=(120, 82, 40), width=2)
    d.ellipse([58, 58, 70, 70], outline=(120, 82, 40))
    floor = floor.filter(ImageFilter.SMOOTH)
    save(floor, "harbour_floor.png")

    # Wall (1.2 m a repeat, floor to ceiling): skirting, wooden wainscot panels to the dado rail at
    # 1.05 m, green striped wallpaper above, a cornice under the ceiling. 256 texels span 3.4 m.
    w, h = 128, 256
    px_per_m = h / (CEILING - FLOOR)

    def row(metres):  # picture row of a height above the floor (row 0 is the top)
        return int(round(h - metres * px_per_m))

    wall = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(wall)
    paper = noisy((w, h), (44, 74, 58), 0.05, 2)
    wall.paste(paper)
    for sx in range(0, w, 16):
        d.rectangle([sx, 0, sx + 5, row(1.05)], fill=(50, 82, 64))
    wood = (96, 58, 32)
    d.rectangle([0, row(1.05), w - 1, h - 1], fill=wood)
    for px0 in (6, 70):  # two raised panels per repeat
        d.rectangle([px0, row(0.92), px0 + 51, row(0.2)], outline=shade(wood, 0.7), width=2)
        d.rectangle([px0 + 3, row(0.89), px0 + 48, row(0.23)], fill=shade(wood, 1.12))
    d.rectangle([0, row(1.1), w - 1, row(1.02)], fill=(70, 42, 22))  # dado rail
    d.rectangle([0, row(0.14), w - 1, h - 1], fill=(58, 34, 18))  # skirting
    d.rectangle([0, 0, w - 1, row(3.28)], fill=(196, 188, 166))  # cornice
    d.line([(0, row(3.28)), (w, row(3.28))], fill=(120, 112, 96), width=2)
    # Darker towards the ceiling, as the lamps light the lower room.
    px = wall.load()
    for yy in range(row(1.1)):
        f = 0.75 + 0.25 * yy / max(1, row(1.1))
        for xx in range(w):
            px[xx, yy] = shade(px[xx, yy], f)
    save(wall, "harbour_wall.png")

    # Ceiling (1.5 m a repeat): dark coffers.
    ceiling = Image.new("RGB", (64, 64), (70, 60, 50))
    d = ImageDraw.Draw(ceiling)
    d.rectangle([4, 4, 59, 59], fill=(52, 44, 36))
    d.rectangle([8, 8, 55, 55], fill=(60, 51, 42))
    save(ceiling, "harbour_ceiling.png")

    # Dark polished wood (0.8 m a repeat): streaky grain along u.
    wood_img = Image.new("RGB", (64, 64))
    px = wood_img.load()
    for yy in range(64):
        phase = rng.uniform(0, 6.28)
        for xx in range(64):
            g = 0.85 + 0.1 * math.sin(yy * 0.9 + math.sin(xx * 0.1 + phase) * 2.0) + rng.uniform(-0.03, 0.03)
            px[xx, yy] = shade((110, 64, 34), g)
    save(wood_img, "harbour_wood.png")

    # The pieces atlas.
    colours = {
        "glow": (255, 255, 255), "enamel": (30, 74, 48), "brass": (176, 140, 70), "iron": (40, 40, 44),
        "skin1": (222, 184, 150), "skin2": (184, 134, 96), "skin3": (112, 76, 52), "hair": (48, 36, 28),
        "navy": (36, 44, 78), "burgundy": (110, 30, 40), "grey": (120, 120, 124), "mustard": (176, 140, 52),
        "slate": (70, 80, 92), "maple": (214, 176, 120), "green_glass": (40, 110, 60), "amber_glass": (170, 100, 30),
    }
    atlas = Image.new("RGB", (128, 128))
    for name, (col, row_) in ATLAS.items():
        tile = noisy((32, 32), colours[name], 0.0 if name == "glow" else 0.06, col * 4 + row_)
        if name in ("enamel", "brass"):
            # A sheen across the metal.
            tp = tile.load()
            for yy in range(32):
                for xx in range(32):
                    tp[xx, yy] = shade(tp[xx, yy], 0.8 + 0.4 * math.exp(-((yy - 10) / 6.0) ** 2))
        atlas.paste(tile, (col * 32, row_ * 32))
    save(atlas, "harbour_pieces.png")

    # The views: the harbour at night through the window (left), a painted seascape (right).
    views = Image.new("RGB", (128, 64))
    d = ImageDraw.Draw(views)
    for yy in range(64):
        t = yy / 63.0
        if yy < 34:  # sky, darkest at the top
            c = (int(14 + 30 * t), int(20 + 36 * t), int(46 + 50 * t))
        else:  # water
            c = (int(10 + 8 * t), int(18 + 10 * t), int(34 + 10 * t))
        d.line([(0, yy), (63, yy)], fill=c)
    d.polygon([(0, 34), (10, 30), (22, 31), (30, 28), (44, 30), (56, 27), (63, 29), (63, 34)], fill=(12, 14, 22))
    for k in range(14):  # quay lights and their reflections
        lx = rng.randint(2, 61)
        ly = rng.randint(27, 33)
        colour = rng.choice([(255, 214, 140), (255, 240, 200), (200, 230, 255), (255, 120, 90)])
        d.point((lx, ly), fill=colour)
        for ry in range(36, 36 + rng.randint(4, 12), 2):
            d.point((lx + rng.randint(-1, 1), ry), fill=shade(colour, 0.45))
    d.ellipse([46, 6, 52, 12], fill=(236, 232, 210))  # the moon
    for yy in range(64):  # painting: dusk sky over a green sea, a sailing boat
        t = yy / 63.0
        c = (int(214 - 60 * t), int(160 - 40 * t), int(110 - 20 * t)) if yy < 36 else (40, int(90 - 20 * t), 84)
        d.line([(64, yy), (127, yy)], fill=c)
    d.polygon([(86, 40), (104, 40), (100, 45), (90, 45)], fill=(60, 34, 22))
    d.polygon([(95, 18), (95, 39), (106, 39)], fill=(236, 226, 204))
    d.polygon([(94, 22), (94, 39), (86, 39)], fill=(214, 204, 184))
    d.ellipse([70, 8, 80, 18], fill=(250, 220, 150))
    save(views, "harbour_views.png")

    # The scoreboard's picture starts empty (transparent): the renderer draws the players into it.
    Image.new("RGBA", (128, 64), (0, 0, 0, 0)).save(os.path.join(ROOT, "harbour_screen.png"))

    picture = Image.new("RGB", (640, 360))
    d = ImageDraw.Draw(picture)
    for yy in range(360):
        t = yy / 359.0
        d.line([(0, yy), (639, yy)], fill=(int(43 + 79 * t), int(29 + 56 * t), int(18 + 32 * t)))
    d.rectangle([200, 150, 440, 230], outline=(242, 230, 200), width=3)
    d.text((320, 190), "Harbour Club", fill=(242, 230, 200), font=ImageFont.load_default(), anchor="mm")
    picture.save(os.path.join(ROOT, "harbour_club_preview_loading.jpg"), quality=85)


if __name__ == "__main__":
    objects = write_model()
    write_pictures()
    print("%d objects, %d triangles" % (len(objects), sum(m.triangles() for m in objects)))
