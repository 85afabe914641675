#!/usr/bin/python3
"""Writes the Harbour Club venue's room into data/locations/harbour_club/: the text-export model
(harbour_club.ase: floor, four walls, ceiling, an LED scoreboard on the far wall, four crowd
positions and four spot lights), its scene description (harbour_club.xml), the room's textures and
the loading picture (drawn with Pillow).

World frame of a match: metres, z up, the table's cloth at z = 0 centred on the origin, its long
axis along y. The room is 9 m by 11 m, its floor 0.8 m below the cloth, its ceiling 2.6 m above."""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "locations", "harbour_club")

FLOOR, CEILING = -0.8, 2.6
HALF_X, HALF_Y = 4.5, 5.5

# name, diffuse colour, bitmap (None: none), shader (None: the default)
MATERIALS = [
    ("harbour_floor", (0.35, 0.12, 0.10), "harbour_floor.png", None),
    ("harbour_wall", (0.55, 0.38, 0.22), "harbour_wall.png", None),
    ("harbour_ceiling", (0.85, 0.82, 0.75), "harbour_ceiling.png", None),
    ("harbour_crowd", (0.20, 0.20, 0.25), "harbour_wall.png", None),
    ("led_scoreboard", (1.0, 1.0, 1.0), "harbour_screen.png", "ledScreen.shd"),
]


def quad(name, material, corners, normal):
    """One mesh of two triangles over four corners (counter-clockwise seen from the normal)."""
    return {"name": name, "material": material, "corners": corners, "normal": normal}


def room_meshes():
    x, y = HALF_X, HALF_Y
    meshes = [
        quad("floor", 0, [(-x, -y, FLOOR), (x, -y, FLOOR), (x, y, FLOOR), (-x, y, FLOOR)], (0, 0, 1)),
        quad("ceiling", 2, [(-x, -y, CEILING), (-x, y, CEILING), (x, y, CEILING), (x, -y, CEILING)], (0, 0, -1)),
        quad("wall_north", 1, [(x, y, FLOOR), (-x, y, FLOOR), (-x, y, CEILING), (x, y, CEILING)], (0, -1, 0)),
        quad("wall_south", 1, [(-x, -y, FLOOR), (x, -y, FLOOR), (x, -y, CEILING), (-x, -y, CEILING)], (0, 1, 0)),
        quad("wall_east", 1, [(x, -y, FLOOR), (x, y, FLOOR), (x, y, CEILING), (x, -y, CEILING)], (-1, 0, 0)),
        quad("wall_west", 1, [(-x, y, FLOOR), (-x, -y, FLOOR), (-x, -y, CEILING), (-x, y, CEILING)], (1, 0, 0)),
        # The scoreboard hangs on the north wall, 5 cm in front of it.
        quad("led_scoreboard", 4, [(1.2, y - 0.05, 1.0), (-1.2, y - 0.05, 1.0), (-1.2, y - 0.05, 1.9),
                                   (1.2, y - 0.05, 1.9)], (0, -1, 0)),
    ]
    # Crowd positions: small benches along the long walls; the crowd's sounds come from them.
    for i, (cx, cy) in enumerate([(-3.6, -2.5), (-3.6, 2.5), (3.6, -2.5), (3.6, 2.5)], start=1):
        z = FLOOR + 0.45
        meshes.append(quad("CROWD_POS%d" % i, 3, [(cx - 0.4, cy - 0.8, z), (cx + 0.4, cy - 0.8, z),
                                                  (cx + 0.4, cy + 0.8, z), (cx - 0.4, cy + 0.8, z)], (0, 0, 1)))
    return meshes


# name, position, target, hotspot and falloff (degrees), intensity
LIGHTS = [
    ("lamp_centre", (0.0, 0.0, 1.2), (0.0, 0.0, 0.0), 80.0, 110.0, 1.0),
    ("lamp_baulk", (0.0, -0.9, 1.2), (0.0, -0.9, 0.0), 70.0, 100.0, 0.8),
    ("lamp_top", (0.0, 0.9, 1.2), (0.0, 0.9, 0.0), 70.0, 100.0, 0.8),
    ("bar_light", (3.5, 4.5, 2.4), (3.5, 4.5, FLOOR), 60.0, 90.0, 0.5),
]


def ase_material(i, name, colour, bitmap, shader):
    lines = ["\t*MATERIAL %d {" % i, '\t\t*MATERIAL_NAME "%s"' % name]
    if shader:
        lines.append('\t\t*MATERIAL_PROP_SHADER "%s"' % shader)
    lines += ["\t\t*MATERIAL_AMBIENT %f\t%f\t%f" % colour, "\t\t*MATERIAL_DIFFUSE %f\t%f\t%f" % colour,
              "\t\t*MATERIAL_SPECULAR 0.100000\t0.100000\t0.100000", "\t\t*MATERIAL_SHINE 0.100000",
              # The model reader takes *MATERIAL_TRANSPARENCY as the opacity: 1 is opaque.
              "\t\t*MATERIAL_SHINESTRENGTH 0.200000", "\t\t*MATERIAL_TRANSPARENCY 1.000000"]
    if bitmap:
        lines += ["\t\t*MAP_DIFFUSE {", "\t\t\t*MAP_AMOUNT 1.000000", '\t\t\t*BITMAP "%s"' % bitmap, "\t\t}"]
    lines.append("\t}")
    return lines


def ase_mesh(mesh):
    name = mesh["name"]
    c = mesh["corners"]
    n = mesh["normal"]
    uv = [(0, 0), (1, 0), (1, 1), (0, 1)]
    lines = ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % name, "\t*NODE_TM {", '\t\t*NODE_NAME "%s"' % name,
             "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000", "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000",
             "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000", "\t\t*TM_ROW3 0.000000\t0.000000\t0.000000",
             "\t\t*TM_POS 0.000000\t0.000000\t0.000000", "\t}", "\t*MESH {", "\t\t*TIMEVALUE 0",
             "\t\t*MESH_NUMVERTEX 4", "\t\t*MESH_NUMFACES 2", "\t\t*MESH_VERTEX_LIST {"]
    for i, p in enumerate(c):
        lines.append("\t\t\t*MESH_VERTEX    %d\t%f\t%f\t%f" % (i, p[0], p[1], p[2]))
    lines += ["\t\t}", "\t\t*MESH_FACE_LIST {"]
    for f, (a, b, d) in enumerate([(0, 1, 2), (0, 2, 3)]):
        lines.append("\t\t\t*MESH_FACE    %d:    A:    %d B:    %d C:    %d AB:    1 BC:    1 CA:    1"
                     "\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0" % (f, a, b, d))
    lines += ["\t\t}", "\t\t*MESH_NUMTVERTEX 4", "\t\t*MESH_TVERTLIST {"]
    for i, (u, v) in enumerate(uv):
        lines.append("\t\t\t*MESH_TVERT %d\t%f\t%f\t0.000000" % (i, u, v))
    lines += ["\t\t}", "\t\t*MESH_NUMTVFACES 2", "\t\t*MESH_TFACELIST {", "\t\t\t*MESH_TFACE 0\t0\t1\t2",
              "\t\t\t*MESH_TFACE 1\t0\t2\t3", "\t\t}", "\t\t*MESH_NORMALS {"]
    for f, verts in enumerate([(0, 1, 2), (0, 2, 3)]):
        lines.append("\t\t\t*MESH_FACENORMAL %d\t%f\t%f\t%f" % ((f,) + n))
        for v in verts:
            lines.append("\t\t\t\t*MESH_VERTEXNORMAL %d\t%f\t%f\t%f" % ((v,) + n))
    lines += ["\t\t}", "\t}", "\t*MATERIAL_REF %d" % mesh["material"], "}"]
    return lines


def ase_light(name, pos, target, hotspot, falloff, intensity):
    def tm(node, p):
        return ["\t*NODE_TM {", '\t\t*NODE_NAME "%s"' % node, "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000",
                "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000", "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000",
                "\t\t*TM_ROW3 %f\t%f\t%f" % p, "\t\t*TM_POS %f\t%f\t%f" % p,
                "\t\t*TM_ROTAXIS 0.000000\t0.000000\t0.000000", "\t\t*TM_ROTANGLE 0.000000", "\t}"]
    return (["*LIGHTOBJECT {", '\t*NODE_NAME "%s"' % name, "\t*LIGHT_TYPE Target"] + tm(name, pos) +
            tm(name + ".Target", target) +
            ["\t*LIGHT_SHADOWS Off", "\t*LIGHT_USELIGHT 1", "\t*LIGHT_SETTINGS {", "\t\t*TIMEVALUE 0",
             "\t\t*LIGHT_COLOR 1.000000\t0.950000\t0.850000", "\t\t*LIGHT_INTENS %f" % intensity,
             "\t\t*LIGHT_HOTSPOT %f" % hotspot, "\t\t*LIGHT_FALLOFF %f" % falloff,
             "\t\t*LIGHT_TDIST %f" % (pos[2] - target[2]), "\t}", "}"])


def write_model():
    meshes = room_meshes()
    lines = ["*3DSMAX_ASCIIEXPORT\t200", '*COMMENT "Harbour Club: the room around the table (scripts/gen_venue.py)"',
             "*MATERIAL_LIST {", "\t*MATERIAL_COUNT %d" % len(MATERIALS)]
    for i, m in enumerate(MATERIALS):
        lines += ase_material(i, *m)
    lines.append("}")
    for mesh in meshes:
        lines += ase_mesh(mesh)
    for light in LIGHTS:
        lines += ase_light(*light)
    with open(os.path.join(ROOT, "harbour_club.ase"), "w") as f:
        f.write("\n".join(lines) + "\n")

    xml = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- The Harbour Club's room: every mesh of the model is one object. -->", "<scene>",
           "    <searchGfxFile>harbour_club</searchGfxFile>"]
    for mesh in meshes:
        xml.append('    <object name="%s" defaultMesh="%s"/>' % (mesh["name"], mesh["name"]))
    xml.append("</scene>")
    with open(os.path.join(ROOT, "harbour_club.xml"), "w") as f:
        f.write("\n".join(xml) + "\n")


def write_pictures():
    from PIL import Image, ImageDraw, ImageFont

    def gradient(size, top, bottom):
        w, h = size
        image = Image.new("RGB", size)
        pixels = image.load()
        for y in range(h):
            t = y / max(1, h - 1)
            colour = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3))
            for x in range(w):
                pixels[x, y] = colour
        return image

    # Carpet: a dark red with a regular small pattern; wood: vertical planks; ceiling: plain.
    floor = Image.new("RGB", (64, 64), (90, 28, 22))
    draw = ImageDraw.Draw(floor)
    for i in range(0, 64, 8):
        draw.line([(i, 0), (i, 63)], fill=(70, 20, 16))
        draw.line([(0, i), (63, i)], fill=(70, 20, 16))
    floor.save(os.path.join(ROOT, "harbour_floor.png"))
    wall = gradient((64, 64), (138, 95, 54), (107, 69, 39))
    draw = ImageDraw.Draw(wall)
    for x in range(0, 64, 16):
        draw.line([(x, 0), (x, 63)], fill=(80, 52, 30))
    wall.save(os.path.join(ROOT, "harbour_wall.png"))
    Image.new("RGB", (16, 16), (216, 209, 191)).save(os.path.join(ROOT, "harbour_ceiling.png"))
    # The scoreboard's picture starts empty (transparent): the renderer draws the players into it.
    Image.new("RGBA", (128, 64), (0, 0, 0, 0)).save(os.path.join(ROOT, "harbour_screen.png"))

    picture = gradient((640, 360), (43, 29, 18), (122, 85, 50))
    draw = ImageDraw.Draw(picture)
    draw.rectangle([200, 150, 440, 230], outline=(242, 230, 200), width=3)
    draw.text((320, 190), "Harbour Club", fill=(242, 230, 200), font=ImageFont.load_default(), anchor="mm")
    picture.save(os.path.join(ROOT, "harbour_club_preview_loading.jpg"), quality=85)


if __name__ == "__main__":
    write_model()
    write_pictures()
