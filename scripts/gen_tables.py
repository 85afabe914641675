#!/usr/bin/env python3
"""Writes the tables under data/tables: table files (.mes), their physics scene descriptions
(*_physics.xml) and physics models (*_physics.ase), from the published playing dimensions of each
table, and their graphics scenes and models (the table file's "gfx_file", see "Graphics models"
below) with the common table textures under data/common/textures.

Run from anywhere:  /usr/bin/python3 scripts/gen_tables.py   (needs Pillow; rewrites the files)

Physics model conventions (what the table loader reads):
  metres, z up, the cloth is the plane z = 0, the playing area (between the cushion noses) is
  centred on the origin with its long axis along y; the head end (baulk, kitchen) is at -y.
  Objects are named by role: playing_area, cloth, cushionN (N = 1..4: 1 at x = +W/2, 2 at
  y = -L/2, 3 at x = -W/2, 4 at y = +L/2; the long rails of pocket tables hold two objects each),
  int_cushion (the jaws: cushion noses turning into the pocket mouths), pocketN (the catch at
  the bottom of pocket N: a ball that touches it is pocketed), pos_pocketN (a marker across
  the mouth of pocket N: its first face's normal points into the table, its centre is the aim
  point, its width the mouth width), int_pocketN (the walls of the pocket's drop hole and its
  back above the cloth), border_cloth (the cloth-covered top of the cushion rubber, 5 cm wide
  (less on tables with rounded jaws), rising 3 mm), sup_cushion (the wooden rail tops) and rail_outer (the outside faces of the
  rails: "other" surfaces). Pockets are numbered 1 (-x, -y), 2 (-x, 0), 3 (-x, +y), 4 (+x, +y),
  5 (+x, 0), 6 (+x, -y).
  Every triangle is wound so that its normal (P1 - P0) x (P2 - P0) faces the side a ball comes
  from: up for cloth, rail and cushion tops and pocket catches, into the table (and down) for
  cushion faces, towards the hole's axis for pocket walls.

Cushion faces are undercut: the nose runs at the cushion height and the rubber face slopes down
and back 12 mm to the cloth, so that a ball meets the nose line above its equator, as on a real
cushion.

Sources of the dimensions:
  - Pool, 9 ft (WPA equipment specifications): playing surface 100 x 50 in (2.54 x 1.27 m);
    ball 2 1/4 in (57.15 mm); cushion nose height 63.5 % of the ball diameter (36 mm); corner
    pocket mouth 4 1/2 to 4 5/8 in, side pocket mouth 5 to 5 1/8 in, measured between the
    cushion noses; corner pocket cut angle 142 deg, side 104 deg; vertical pocket cut (shelf)
    1 to 2 1/4 in deep at the corners, 0 to 3/8 in at the sides; rail width with the cushion
    4 to 7 1/2 in.
  - Snooker, 12 ft (WPBSA): playing area 11 ft 8 1/2 in x 5 ft 10 in (3.569 x 1.778 m); ball
    52.5 mm; the pocket openings follow the WPBSA templates, approximated here by a corner
    opening of 86 mm and a middle opening of 105 mm between the virtual nose points, with
    rounded jaws (radius 32 mm at the corners, 40 mm at the middle pockets); cushion nose at
    29 mm, the height the game uses for snooker tables.
  - Carom, match table (UMB): playing area 2.84 x 1.42 m, ball 61.5 mm, cushion nose height
    37 mm (UMB: 37 mm +- 1 mm), no pockets.
  - British pool, 7 ft (the blackball tables of the English and world associations): playing
    area 6 x 3 ft (1.829 x 0.914 m); balls 2 in (50.8 mm); rounded pocket jaws as on snooker
    tables, corner openings 3 1/2 in (89 mm) and middle openings 3 3/4 in (95 mm) between the
    virtual nose points; cushion nose at 26.5 mm, the height the game uses for these tables.
  - Chinese pool, 9 ft (the tables of Chinese eight-ball): playing area 2.54 x 1.27 m, as a
    nine-foot pool table; balls 57.15 mm; tight pockets with rounded jaws, corner openings 86 mm
    and middle openings 96 mm; cushion nose at 31.56 mm, the height the game uses for them.
The slate holes (drop holes) are not standardised; their radii below are chosen to be wider
than the throat between the jaws so that the jaws overhang the hole, as on real tables.
"""

import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TABLES = os.path.join(ROOT, "data", "tables")

UNDERCUT = 0.012        # how far the rubber face reaches back from the nose at cloth level
BORDER_WIDTH = 0.05     # cloth-covered top of the cushion, behind the nose (less behind
                        # rounded jaws, whose arcs it must not fold over)
BORDER_RISE = 0.003     # its rise from the nose to the rail
POCKET_DEPTH = 0.12     # depth of the pocket catch below the cloth
BACK_HEIGHT = 0.02      # the pocket back stands this much above the cushion nose
RAIL_DROP = 0.20        # the outer rail faces reach this far below the cloth
HOLE_SEGMENTS = 24      # segments of a drop-hole circle
ARC_SEGMENTS = 6        # segments of a rounded jaw


# ---------------------------------------------------------------------------------------------
# Small vector helpers (2D tuples for plan coordinates, 3D tuples for model vertices)

def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def mul(a, k):
    return tuple(x * k for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def norm(a):
    return math.sqrt(dot(a, a))


def unit(a):
    n = norm(a)
    return mul(a, 1.0 / n)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def left(d):
    """The 2D vector turned 90 degrees counter-clockwise."""
    return (-d[1], d[0])


def right(d):
    return (d[1], -d[0])


# ---------------------------------------------------------------------------------------------
# Meshes

class Mesh:
    """One object of the physics model: a name, a surface file and triangles."""

    def __init__(self, name, surface):
        self.name = name
        self.surface = surface
        self.vertices = []
        self.faces = []
        self.normals = []
        self.index = {}

    def vertex(self, p):
        key = tuple(round(c, 7) for c in p)
        if key not in self.index:
            self.index[key] = len(self.vertices)
            self.vertices.append(key)
        return self.index[key]

    def triangle(self, a, b, c, facing, normal=None):
        """Adds the triangle a, b, c wound so that its normal has a positive component along
        `facing`; `normal` overrides the normal written for its corners."""
        n = cross(sub(b, a), sub(c, a))
        if norm(n) < 1e-12:
            return
        if dot(n, facing) < 0:
            b, c = c, b
            n = mul(n, -1)
        self.faces.append((self.vertex(a), self.vertex(b), self.vertex(c)))
        self.normals.append(unit(normal) if normal is not None else unit(n))

    def quad(self, a, b, c, d, facing):
        """The quadrilateral a, b, c, d (in order around it) as two triangles."""
        self.triangle(a, b, c, facing)
        self.triangle(a, c, d, facing)

    def edges(self):
        seen = []
        found = set()
        for f in self.faces:
            for i in range(3):
                e = (f[i], f[(i + 1) % 3])
                k = (min(e), max(e))
                if k not in found:
                    found.add(k)
                    seen.append(e)
        return seen


def fmt(x):
    s = "%.6f" % x
    return "0.000000" if s == "-0.000000" else s


def ase_geomobject(m, between, after):
    """One mesh as a GEOMOBJECT block: transform, vertices and faces, then the lines `between`,
    the normals, and the lines `after` inside the object."""
    out = ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % m.name, "\t*NODE_TM {", '\t\t*NODE_NAME "%s"' % m.name,
           "\t\t*TM_ROW0 1.000000\t0.000000\t0.000000", "\t\t*TM_ROW1 0.000000\t1.000000\t0.000000",
           "\t\t*TM_ROW2 0.000000\t0.000000\t1.000000", "\t\t*TM_ROW3 0.000000\t0.000000\t0.000000",
           "\t\t*TM_POS 0.000000\t0.000000\t0.000000", "\t}", "\t*MESH {", "\t\t*TIMEVALUE 0",
           "\t\t*MESH_NUMVERTEX %d" % len(m.vertices), "\t\t*MESH_NUMFACES %d" % len(m.faces),
           "\t\t*MESH_VERTEX_LIST {"]
    for i, v in enumerate(m.vertices):
        out.append("\t\t\t*MESH_VERTEX %4d\t%s\t%s\t%s" % (i, fmt(v[0]), fmt(v[1]), fmt(v[2])))
    out.append("\t\t}")
    out.append("\t\t*MESH_FACE_LIST {")
    for i, f in enumerate(m.faces):
        out.append("\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    1"
                   "\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0" % (i, f[0], f[1], f[2]))
    out.append("\t\t}")
    out += between
    out.append("\t\t*MESH_NORMALS {")
    for i, (f, n) in enumerate(zip(m.faces, m.normals)):
        out.append("\t\t\t*MESH_FACENORMAL %d\t%s\t%s\t%s" % (i, fmt(n[0]), fmt(n[1]), fmt(n[2])))
        for v in f:
            out.append("\t\t\t\t*MESH_VERTEXNORMAL %d\t%s\t%s\t%s" % (v, fmt(n[0]), fmt(n[1]), fmt(n[2])))
    out.append("\t\t}")
    out.append("\t}")
    return out + after + ["}"]


def ase_text(meshes, comment):
    out = ["*3DSMAX_ASCIIEXPORT\t200", '*COMMENT "%s"' % comment]
    for m in meshes:
        edges = ["\t\t*MESH_EDGE_LIST {"]
        for i, e in enumerate(m.edges()):
            edges.append("\t\t\t*MESH_EDGE %4d: %d %d" % (i, e[0], e[1]))
        edges.append("\t\t}")
        out += ase_geomobject(m, edges, ["\t*PROP_SURFACE = %s" % m.surface])
    return "\n".join(out) + "\n"


def scene_text(model_base, meshes):
    out = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
           "<!-- Physics scene of a table: every object of the model, named by its role. -->",
           "<scene>",
           "    <searchGfxFile>%s</searchGfxFile>" % model_base]
    for m in meshes:
        out.append('    <object name="%s" defaultMesh="%s"/>' % (m.name, m.name))
    out.append("</scene>")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------------
# Plan geometry of one table

def polygon_area(points):
    a = 0.0
    for i in range(len(points)):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % len(points)]
        a += x0 * y1 - x1 * y0
    return a / 2


def triangulate(points):
    """Ear clipping of a simple counter-clockwise polygon; returns index triples."""
    idx = list(range(len(points)))

    def area2(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])

    def inside(p, a, b, c):
        return area2(a, b, p) >= -1e-15 and area2(b, c, p) >= -1e-15 and area2(c, a, p) >= -1e-15

    # Drop vertices on a straight line, which make zero-area ears.
    changed = True
    while changed and len(idx) > 3:
        changed = False
        for k in range(len(idx)):
            a, b, c = points[idx[k - 1]], points[idx[k]], points[idx[(k + 1) % len(idx)]]
            if abs(area2(a, b, c)) < 1e-14:
                del idx[k]
                changed = True
                break

    tris = []
    guard = 0
    while len(idx) > 3:
        guard += 1
        if guard > 100000:
            raise RuntimeError("triangulation failed")
        # Of all ears, clip the one with the widest smallest angle: keeps triangles well shaped.
        best = None
        for k in range(len(idx)):
            ia, ib, ic = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = points[ia], points[ib], points[ic]
            if area2(a, b, c) <= 1e-14:
                continue
            if any(inside(points[j], a, b, c) for j in idx if j not in (ia, ib, ic)):
                continue
            q = min_angle(a, b, c)
            if best is None or q > best[0]:
                best = (q, k)
        if best is None:
            raise RuntimeError("polygon has no ear")
        k = best[1]
        tris.append((idx[k - 1], idx[k], idx[(k + 1) % len(idx)]))
        del idx[k]
    tris.append(tuple(idx))
    return tris


def min_angle(a, b, c):
    def ang(p, q, r):
        u, v = sub(q, p), sub(r, p)
        return math.acos(max(-1.0, min(1.0, dot(u, v) / (norm(u) * norm(v)))))
    return min(ang(a, b, c), ang(b, c, a), ang(c, a, b))


def offset_polyline(points, d, closed):
    """The polyline moved by d to the right of its direction, corners mitred."""
    n = len(points)
    segs = n if closed else n - 1
    normals = [unit(right(sub(points[(i + 1) % n], points[i]))) for i in range(segs)]
    out = []
    for i in range(n):
        if closed:
            n1, n2 = normals[i - 1], normals[i % segs]
        else:
            n1 = normals[i - 1] if i > 0 else normals[0]
            n2 = normals[i] if i < segs else normals[-1]
        m = add(n1, n2)
        k = 1.0 + dot(n1, n2)
        out.append(add(points[i], mul(m, d / k)))
    return out


class Pocket:
    """A pocket in plan: mouth centre, outward axis (into the pocket) and its cut."""

    def __init__(self, number, mouth, axis, width, cut, shelf, hole, rounding):
        self.number = number
        self.mouth = mouth          # mouth centre, on the line between the nose points
        self.u = unit(axis)         # outward, into the pocket
        self.v = left(self.u)       # across the mouth
        self.width = width          # between the virtual nose points
        self.cut = math.radians(cut)  # how much each jaw turns in from the axis
        self.shelf = shelf          # mouth line to the near edge of the drop hole
        self.radius = hole          # drop-hole radius
        self.rounding = rounding    # jaw radius (0: a sharp nose)
        self.centre = self.world((shelf + hole, 0.0))

    def world(self, p):
        return add(self.mouth, add(mul(self.u, p[0]), mul(self.v, p[1])))

    def nose_point(self, side):
        return self.world((0.0, side * self.width / 2))

    def jaw_direction(self, side):
        """Into the pocket along the jaw on side +1 or -1, turning towards the axis."""
        return unit(add(mul(self.u, math.cos(self.cut)), mul(self.v, -side * math.sin(self.cut))))

    def jaw_end(self, side):
        """Where the jaw on that side reaches the line across the hole's centre."""
        j = self.nose_point(side)
        d = self.jaw_direction(side)
        t = (self.shelf + self.radius) / dot(d, self.u)
        return add(j, mul(d, t))

    def jaw(self, side, rail_direction):
        """The nose line of the jaw on one side, from where it leaves the cushion line
        (`rail_direction` points along the cushion away from the pocket) to its end over the
        hole, as a list of plan points."""
        j = self.nose_point(side)
        d = self.jaw_direction(side)
        end = self.jaw_end(side)
        if self.rounding <= 0:
            return [j, end]
        c = rail_direction
        turn = math.acos(max(-1.0, min(1.0, dot(c, d))))   # angle of the rubber at the nose
        t = self.rounding / math.tan(turn / 2)
        t1 = add(j, mul(c, t))
        t2 = add(j, mul(d, t))
        bis = unit(add(c, d))
        centre = add(j, mul(bis, self.rounding / math.sin(turn / 2)))
        a1 = math.atan2(t1[1] - centre[1], t1[0] - centre[0])
        a2 = math.atan2(t2[1] - centre[1], t2[0] - centre[0])
        da = a2 - a1
        while da > math.pi:
            da -= 2 * math.pi
        while da < -math.pi:
            da += 2 * math.pi
        arc = [add(centre, (self.rounding * math.cos(a1 + da * k / ARC_SEGMENTS),
                            self.rounding * math.sin(a1 + da * k / ARC_SEGMENTS)))
               for k in range(ARC_SEGMENTS + 1)]
        return arc + [end]

    def hole_crossing(self, polyline):
        """The first point where the polyline (walking into the pocket) enters the hole, and
        the index of the segment it lies on."""
        for i in range(len(polyline) - 1):
            a, b = polyline[i], polyline[i + 1]
            if norm(sub(a, self.centre)) > self.radius >= norm(sub(b, self.centre)):
                d = sub(b, a)
                f = sub(a, self.centre)
                qa, qb, qc = dot(d, d), 2 * dot(f, d), dot(f, f) - self.radius ** 2
                t = (-qb - math.sqrt(qb * qb - 4 * qa * qc)) / (2 * qa)
                return add(a, mul(d, t)), i
        raise RuntimeError("jaw of pocket %d never reaches its hole" % self.number)

    def angle_of(self, p):
        return math.atan2(p[1] - self.centre[1], p[0] - self.centre[0])

    def hole_point(self, angle, z=0.0):
        return (self.centre[0] + self.radius * math.cos(angle),
                self.centre[1] + self.radius * math.sin(angle), z)


def lerp(a, b, t):
    """The point at t along a to b, exactly a at 0 and b at 1."""
    if t <= 0:
        return a
    if t >= 1:
        return b
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def table_geometry(modelo, cushion_step=None):
    """All meshes of one table's physics model. With `cushion_step` the cushion and jaw faces
    are cut into pieces no longer than that along the nose (the graphics model dents them
    where balls press in)."""
    W, L = modelo["width"], modelo["length"]
    H = modelo["cushion_height"]
    rail = modelo["rail_width"]
    border_width = BORDER_WIDTH
    pockets = []
    if modelo.get("pockets"):
        cp, sp = modelo["pockets"]["corner"], modelo["pockets"]["side"]
        s2 = math.sqrt(0.5)

        def corner(n, sx, sy):
            a = cp["width"] * s2   # distance of each nose point from the corner
            mouth = (sx * (W / 2 - a / 2), sy * (L / 2 - a / 2))
            return Pocket(n, mouth, (sx, sy), cp["width"], cp["cut"], cp["shelf"], cp["hole"], cp["rounding"])

        def side(n, sx):
            return Pocket(n, (sx * W / 2, 0.0), (sx, 0.0), sp["width"], sp["cut"], sp["shelf"], sp["hole"],
                          sp["rounding"])

        pockets = [corner(1, -1, -1), side(2, -1), corner(3, -1, 1), corner(4, 1, 1), side(5, 1), corner(6, 1, -1)]
        rounded = [p.rounding for p in pockets if p.rounding > 0]
        if rounded:
            border_width = min(BORDER_WIDTH, 0.75 * min(rounded))

    meshes = []
    area = Mesh("playing_area", "default.srf")
    area.quad((-W / 2, -L / 2, 0), (W / 2, -L / 2, 0), (W / 2, L / 2, 0), (-W / 2, L / 2, 0), (0, 0, 1))
    meshes.append(area)

    # The rubber runs counter-clockwise around the table. On a pocket table each run goes from
    # one pocket's jaw end over its jaw, along one cushion and into the next pocket's jaw; a
    # carom table has one closed run of four cushions.
    runs = []      # (points, roles per segment, closed)
    cloth_outline = []
    if not pockets:
        corners = [(-W / 2, -L / 2), (W / 2, -L / 2), (W / 2, L / 2), (-W / 2, L / 2)]
        runs.append((corners, ["cushion2", "cushion1", "cushion4", "cushion3"], True, None))
        cloth_outline = list(corners)
    else:
        # Counter-clockwise order of the pockets, and each pocket's two jaws walked from the
        # cushion line into the hole: "in" on the side the run arrives from, "out" on the side
        # it leaves by.
        ring = [1, 6, 5, 4, 3, 2]
        by_number = {p.number: p for p in pockets}
        jaw_in, jaw_out = {}, {}
        for k, num in enumerate(ring):
            p = by_number[num]
            nxt, prv = by_number[ring[(k + 1) % 6]], by_number[ring[k - 1]]
            jaw_out[num] = p.jaw(+1, unit(sub(nxt.nose_point(-1), p.nose_point(+1))))
            jaw_in[num] = p.jaw(-1, unit(sub(prv.nose_point(+1), p.nose_point(-1))))
        cushions = {(1, 6): "cushion2", (6, 5): "cushion1_a", (5, 4): "cushion1_b",
                    (4, 3): "cushion4", (3, 2): "cushion3_a", (2, 1): "cushion3_b"}
        for k, a_num in enumerate(ring):
            b_num = ring[(k + 1) % 6]
            pa, pb = by_number[a_num], by_number[b_num]
            out_jaw = list(reversed(jaw_out[a_num]))      # from over a's hole out to the rail
            in_jaw = jaw_in[b_num]                         # from the rail into b's hole
            rubber_out, rubber_in = out_jaw, in_jaw
            if cushion_step:
                # The graphics end the rubber where the jaws' noses enter the holes: nothing of
                # it hangs over a hole, and the rail plate round the hole meets it there.
                xa, ia = pa.hole_crossing(jaw_out[a_num])
                xb, ib = pb.hole_crossing(in_jaw)
                rubber_out = [xa] + list(reversed(jaw_out[a_num][:ia + 1]))
                rubber_in = in_jaw[:ib + 1] + [xb]
                # A crossing within a millimetre of the jaw's last point replaces it: a sliver
                # of a segment would bend the border's mitred back line out of true.
                if norm(sub(rubber_out[0], rubber_out[1])) < 0.001 and len(rubber_out) > 2:
                    del rubber_out[1]
                if norm(sub(rubber_in[-1], rubber_in[-2])) < 0.001 and len(rubber_in) > 2:
                    del rubber_in[-2]
            points = rubber_out + rubber_in
            roles = (["int_cushion"] * (len(rubber_out) - 1) + [cushions[(a_num, b_num)]] +
                     ["int_cushion"] * (len(rubber_in) - 1))
            runs.append((points, roles, False, (a_num, b_num)))
            # Cloth edge: from where a's outgoing jaw leaves a's hole, along the noses, to where
            # b's incoming jaw enters b's hole, then round b's hole on the table side.
            xa, ia = pa.hole_crossing(jaw_out[a_num])
            xb, ib = pb.hole_crossing(in_jaw)
            cloth_outline.append(xa)
            cloth_outline.extend(reversed(jaw_out[a_num][:ia + 1]))
            cloth_outline.extend(in_jaw[:ib + 1])
            cloth_outline.append(xb)
            # Clockwise about b's hole centre, through its point nearest the table.
            xb_out, _ = pb.hole_crossing(jaw_out[b_num])
            a0, a1 = pb.angle_of(xb), pb.angle_of(xb_out)
            while a1 > a0:
                a1 -= 2 * math.pi
            steps = max(2, int(math.ceil((a0 - a1) / (2 * math.pi / HOLE_SEGMENTS))))
            for s in range(1, steps):
                cloth_outline.append(pb.hole_point(a0 + (a1 - a0) * s / steps)[:2])
        # The outline starts at pocket 1's outgoing crossing; the loop closes there.

    # Cloth.
    if polygon_area(cloth_outline) <= 0:
        raise RuntimeError("cloth outline is not counter-clockwise")
    cloth = Mesh("cloth", "cloth.srf")
    for a, b, c in triangulate(cloth_outline):
        cloth.triangle(cloth_outline[a] + (0.0,), cloth_outline[b] + (0.0,), cloth_outline[c] + (0.0,), (0, 0, 1))
    meshes.append(cloth)

    # Cushions and jaws: the undercut rubber faces.
    cushion_meshes = {}
    jaws = Mesh("int_cushion", "cushion.srf")
    border = Mesh("border_cloth", "cloth.srf")
    rails = Mesh("sup_cushion", "wood.srf")
    outer = Mesh("rail_outer", "wood.srf")
    rail_ends = {}   # per pocket table run: its points, its border's back line, its rail's ends
    for points, roles, closed, pair in runs:
        foot = offset_polyline(points, UNDERCUT, closed)
        back = offset_polyline(points, border_width, closed)
        edge = offset_polyline(points, border_width + rail, closed)
        n = len(points)
        for i in range(n if closed else n - 1):
            j = (i + 1) % n
            d = unit(sub(points[j], points[i]))
            towards_table = left(d) + (0.0,)
            role = roles[i]
            if role == "int_cushion":
                mesh = jaws
            else:
                mesh = cushion_meshes.setdefault(role, Mesh(role, "cushion.srf"))
            # Nose edge first, so that the triangle holding it is the first of the pair.
            nose_i, nose_j = points[i] + (H,), points[j] + (H,)
            foot_i, foot_j = foot[i] + (0.0,), foot[j] + (0.0,)
            if cushion_step:
                # The graphics' bed runs on under the nose to the rubber's foot, so that no
                # crack opens between the bed's edge and the nose above it.
                cloth.quad(points[i] + (0.0,), points[j] + (0.0,), foot_j, foot_i, (0, 0, 1))
            facing = add(towards_table, (0.0, 0.0, -0.3))
            pieces = 1
            if cushion_step:
                pieces = max(1, int(math.ceil(norm(sub(points[j], points[i])) / cushion_step)))
            for k in range(pieces):
                a, b = k / pieces, (k + 1) / pieces
                n0, n1 = lerp(nose_i, nose_j, a), lerp(nose_i, nose_j, b)
                f0, f1 = lerp(foot_i, foot_j, a), lerp(foot_i, foot_j, b)
                mesh.triangle(n0, n1, f1, facing)
                mesh.triangle(n0, f1, f0, facing)
            top = BORDER_RISE + H
            border.quad(nose_i, nose_j, back[j] + (top,), back[i] + (top,), (0, 0, 1))
            if role == "int_cushion":
                continue
            # The wooden rail behind a cushion; around the pockets the rail is cut away.
            if closed:
                out_i, out_j = edge[i], edge[j]
            else:
                out_i, out_j = add(back[i], mul(right(d), rail)), add(back[j], mul(right(d), rail))
            rails.quad(back[i] + (top,), back[j] + (top,), out_j + (top,), out_i + (top,), (0, 0, 1))
            if pair:
                rail_ends[pair] = (points, back, i, j, out_i, out_j, d)
            away = right(d) + (0.0,)
            outer.quad(out_i + (top,), out_j + (top,), out_j + (-RAIL_DROP,), out_i + (-RAIL_DROP,), away)
        if cushion_step and pair:
            # The undercut rubber is closed where it ends at the holes, so that nothing is seen
            # through under the nose there.
            for k, inwards in ((0, unit(sub(points[1], points[0]))), (n - 1, unit(sub(points[-2], points[-1])))):
                jaws.triangle(points[k] + (H,), foot[k] + (0.0,), points[k] + (0.0,), mul(inwards, -1.0) + (0.0,))
    for name in sorted(cushion_meshes):
        meshes.append(cushion_meshes[name])
    if jaws.faces:
        meshes.append(jaws)

    # Pockets: the marker across the mouth, the catch at the bottom, the walls and back.
    for p in pockets:
        inward = mul(p.u, -1) + (0.0,)
        a, b = p.nose_point(-1), p.nose_point(+1)
        marker = Mesh("pos_pocket%d" % p.number, "default.srf")
        marker.quad(a + (-0.005,), b + (-0.005,), b + (0.005,), a + (0.005,), inward)
        meshes.append(marker)
    for p in pockets:
        catch = Mesh("pocket%d" % p.number, "pocket.srf")
        mid = p.centre + (-POCKET_DEPTH,)
        for k in range(HOLE_SEGMENTS):
            a0 = 2 * math.pi * k / HOLE_SEGMENTS
            a1 = 2 * math.pi * (k + 1) / HOLE_SEGMENTS
            catch.triangle(mid, p.hole_point(a0, -POCKET_DEPTH), p.hole_point(a1, -POCKET_DEPTH), (0, 0, 1))
        meshes.append(catch)
    for p in pockets:
        wall = Mesh("int_pocket%d" % p.number, "pocket.srf")
        axis_angle = math.atan2(p.u[1], p.u[0])
        for k in range(HOLE_SEGMENTS):
            a0 = 2 * math.pi * k / HOLE_SEGMENTS
            a1 = 2 * math.pi * (k + 1) / HOLE_SEGMENTS
            mid = (a0 + a1) / 2
            towards_axis = (-math.cos(mid), -math.sin(mid), 0.0)
            wall.quad(p.hole_point(a0, 0.0), p.hole_point(a1, 0.0), p.hole_point(a1, -POCKET_DEPTH),
                      p.hole_point(a0, -POCKET_DEPTH), towards_axis)
            # The back of the pocket, above the cloth, on the far half of the hole.
            rel = math.atan2(math.sin(mid - axis_angle), math.cos(mid - axis_angle))
            if abs(rel) < math.pi / 2:
                wall.quad(p.hole_point(a0, H + BACK_HEIGHT), p.hole_point(a1, H + BACK_HEIGHT),
                          p.hole_point(a1, 0.0), p.hole_point(a0, 0.0), towards_axis)
        meshes.append(wall)

    if cushion_step and pockets:
        plates = Mesh("rail_plate", "wood.srf")
        rims = Mesh("pocket_rim", "pocket.srf")
        for p in pockets:
            pocket_plate(p, rail_ends, H, BORDER_RISE + H, plates, outer, rims)
            # A liner just outside the hole's wall, from the cloth down to the catch: the cloth's
            # and the wall's edges round the hole follow the circle in different steps, and the
            # slivers between them show the liner rather than what lies under the table.
            liner = p.radius * 1.01
            for k in range(2 * HOLE_SEGMENTS):
                a0, a1 = math.pi * k / HOLE_SEGMENTS, math.pi * (k + 1) / HOLE_SEGMENTS
                q0 = (p.centre[0] + liner * math.cos(a0), p.centre[1] + liner * math.sin(a0))
                q1 = (p.centre[0] + liner * math.cos(a1), p.centre[1] + liner * math.sin(a1))
                mid = (a0 + a1) / 2
                rims.quad(q0 + (0.0,), q1 + (0.0,), q1 + (-POCKET_DEPTH,), q0 + (-POCKET_DEPTH,),
                          (-math.cos(mid), -math.sin(mid), 0.0))
        meshes.extend([plates, rims])
    meshes.extend([border, rails, outer])
    return meshes


def pocket_plate(p, rail_ends, nose, top, plates, outer, rims):
    """The rail's top round pocket p, where the rails behind the two cushions stop: from the end
    of the rail arriving at the pocket, along the back of the cloth over its jaw to where its nose
    enters the hole, round the far side of the hole, back out along the other jaw to the next
    rail; outside, the two rails' outer lines meeting at the table's corner. The outer faces of
    the rail follow it down."""
    arriving = next(v for (a, b), v in rail_ends.items() if b == p.number)
    leaving = next(v for (a, b), v in rail_ends.items() if a == p.number)
    pts_a, back_a, _, j_a, _, out_a, d_a = arriving
    pts_b, back_b, i_b, _, out_b, _, d_b = leaving
    outline = [(out_a, top), (back_a[j_a], top)]
    outline += [(q, top) for q in back_a[j_a + 1:]]
    outline.append((pts_a[-1], nose))
    # Round the far side of the hole, from where the arriving jaw enters it to where the leaving
    # one leaves it.
    a0, a1 = p.angle_of(pts_a[-1]), p.angle_of(pts_b[0])
    axis = math.atan2(p.u[1], p.u[0])
    span = (a1 - a0) % (2 * math.pi)
    # The far side holds the pocket's axis; go the other way round when this way misses it.
    if (axis - a0) % (2 * math.pi) > span:
        span -= 2 * math.pi
    # At the angles of the hole's own wall segments, so that the rim's foot meets the top of the
    # wall below the cloth edge to edge, without cracks.
    step = 2 * math.pi / HOLE_SEGMENTS
    arc = [(pts_a[-1], nose)]
    if span > 0:
        k = math.floor(a0 / step) + 1
        while k * step < a0 + span - 1e-9:
            arc.append((p.hole_point(k * step)[:2], top))
            k += 1
    else:
        k = math.ceil(a0 / step) - 1
        while k * step > a0 + span + 1e-9:
            arc.append((p.hole_point(k * step)[:2], top))
            k -= 1
    arc.append((pts_b[0], nose))
    outline += arc[1:]
    # The hole's wall under the plate, from its edge down to the cloth (the walls below the
    # cloth belong to the pocket itself).
    for (q0, z0), (q1, z1) in zip(arc, arc[1:]):
        mid = ((q0[0] + q1[0]) / 2, (q0[1] + q1[1]) / 2)
        towards_axis = (p.centre[0] - mid[0], p.centre[1] - mid[1], 0.0)
        rims.quad(q0 + (z0,), q1 + (z1,), q1 + (0.0,), q0 + (0.0,), towards_axis)
    outline += [(q, top) for q in back_b[:i_b + 1]]
    outline.append((out_b, top))
    # The outer corner: where the two rails' outer lines meet (none at a middle pocket, whose
    # rails run on in one line).
    cross = d_a[0] * d_b[1] - d_a[1] * d_b[0]
    if abs(cross) > 1e-9:
        t = ((out_b[0] - out_a[0]) * d_b[1] - (out_b[1] - out_a[1]) * d_b[0]) / cross
        corner = add(out_a, mul(d_a, t))
        outline.append((corner, top))
    plan = [q for q, _ in outline]
    if polygon_area(plan) < 0:
        outline.reverse()
        plan.reverse()
    for a, b, c in triangulate(plan):
        plates.triangle(plan[a] + (outline[a][1],), plan[b] + (outline[b][1],), plan[c] + (outline[c][1],), (0, 0, 1))
    # The outer faces: from the arriving rail's outer end round the corner to the leaving one's.
    rim = [out_a] + ([corner] if abs(cross) > 1e-9 else []) + [out_b]
    for q0, q1 in zip(rim, rim[1:]):
        away = right(unit(sub(q1, q0))) + (0.0,)
        outer.quad(q0 + (top,), q1 + (top,), q1 + (-RAIL_DROP,), q0 + (-RAIL_DROP,), away)


# ---------------------------------------------------------------------------------------------
# Graphics models: what the renderer draws of a table, written beside its physics model.
#
# Objects (a scene object names one mesh):
#   cloth "cloth_gfx" (the bed) and "cloth_gfx_border" (the cloth over the cushion tops),
#   each cushion face "cloth_gfx_cushion_gfx_N" in the group "table_cushion_gfx_N" (N from 1, in
#   the order of the physics roles), the jaws "cloth_gfx_jaws_cushion_gfx" in the unnumbered
#   group "table_cushion_gfx", the rails "rail_gfx", the pockets "pocket_gfx" (drop holes and
#   catches) and the body under the slate with its legs "body_gfx".
#   Cushions and jaws are covered with the cloth: their names hold "cloth_gfx" so that they take
#   the cloth's colour and textures, and "cushion_gfx" so that the renderer dents them where balls
#   press in (their faces are cut every GFX_CUSHION_STEP along the nose for that).
# Materials: "cloth" (common/shaders/cloth.shd: the weave, dirt and relief maps, replaced by the
#   cloth in use), "rail" and its variant "tight_rail" (chosen by the "tight" variation prefix),
#   "pocket" and "body". Textures are common (data/common/textures), written by this script.

GFX_CUSHION_STEP = 0.015    # longest piece of a cushion face along the nose
GFX_RAIL_DROP = 0.30        # the rails' outer faces reach this far below the cloth
GFX_BODY_DROP = 0.45        # the body under the slate
GFX_FLOOR = -0.80           # the legs stand on the floor, this far below the cloth
GFX_LEG = 0.12              # leg section
UV_METRE = 4.0              # texture repeats per metre on wood and leather

# The wood and leather pictures are stored as the venue's are (scripts/gen_venue.py): linear,
# (c / 255) ^ 2.2, doubled for precision in the darks, so that the materials take half of them
# and a surface under the room's ambient light shows about the colour it was drawn in; the lamps
# make the rails over the table brighter, the body under them stays in shade. The cloth's
# shader takes the cloth's own colour; its weave and relief are plain modulations.
LINEAR_GAIN = 2.0
LIT = 1.0 / LINEAR_GAIN

GFX_MATERIALS = [
    # name, shader (None: the default), diffuse colour, maps (kind token, bitmap)
    ("cloth", "cloth.shd", (1.0, 1.0, 1.0),
     [("MAP_DIFFUSE", "textura_tapete.png"), ("MAP_SPECULAR", "suciedad_tapete.png"),
      ("MAP_BUMP", "textura_tapete_b.png")]),
    ("rail", None, (LIT, LIT, LIT), [("MAP_DIFFUSE", "table_wood.png")]),
    ("tight_rail", None, (LIT, LIT, LIT), [("MAP_DIFFUSE", "table_wood_dark.png")]),
    ("pocket", None, (LIT, LIT, LIT), [("MAP_DIFFUSE", "table_pocket.png")]),
    ("body", None, (0.8 * LIT, 0.8 * LIT, 0.8 * LIT), [("MAP_DIFFUSE", "table_wood_dark.png")]),
]


def linear(colour):
    """A colour drawn for the screen as the linear texel the renderer lights (see LINEAR_GAIN)."""
    return tuple(min(255, int(round(255 * LINEAR_GAIN * (c / 255.0) ** 2.2))) for c in colour)
GFX_MATERIAL_INDEX = {m[0]: i for i, m in enumerate(GFX_MATERIALS)}


def box(mesh, lo, hi):
    """The four sides and the bottom of an axis-aligned box (its top is hidden)."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    mesh.quad((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), (0, -1, 0))
    mesh.quad((x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (0, 1, 0))
    mesh.quad((x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (-1, 0, 0))
    mesh.quad((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1), (1, 0, 0))
    mesh.quad((x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (0, 0, -1))


def merge(name, material, parts):
    m = Mesh(name, "")
    m.material = material
    for part in parts:
        for f, n in zip(part.faces, part.normals):
            m.faces.append(tuple(m.vertex(part.vertices[v]) for v in f))
            m.normals.append(n)
    return m


def gfx_geometry(modelo):
    """The graphics meshes of one table and the scene groups that hold them, in scene order."""
    W, L = modelo["width"], modelo["length"]
    by_name = {m.name: m for m in table_geometry(modelo, GFX_CUSHION_STEP)}
    meshes, groups = [], []

    def add_mesh(group, mesh):
        meshes.append(mesh)
        groups.append((group, mesh.name))

    add_mesh("cloth", merge("cloth_gfx", "cloth", [by_name["cloth"]]))
    add_mesh("cloth_border", merge("cloth_gfx_border", "cloth", [by_name["border_cloth"]]))
    cushions = sorted(n for n in by_name if n.startswith("cushion"))
    for number, role in enumerate(cushions, start=1):
        add_mesh("table_cushion_gfx_%d" % number,
                 merge("cloth_gfx_cushion_gfx_%d" % number, "cloth", [by_name[role]]))
    if "int_cushion" in by_name:
        add_mesh("table_cushion_gfx", merge("cloth_gfx_jaws_cushion_gfx", "cloth", [by_name["int_cushion"]]))

    # The rails' outer faces reach further down than the physics needs, onto the body.
    rails = merge("rail_gfx", "rail", [by_name["sup_cushion"]] + ([by_name["rail_plate"]] if "rail_plate" in by_name else []))
    outer = by_name["rail_outer"]
    for f, n in zip(outer.faces, outer.normals):
        corners = [outer.vertices[v] for v in f]
        corners = [(c[0], c[1], -GFX_RAIL_DROP if c[2] < 0 else c[2]) for c in corners]
        rails.faces.append(tuple(rails.vertex(c) for c in corners))
        rails.normals.append(n)
    add_mesh("rails", rails)

    pockets = [by_name[n] for n in sorted(by_name)
               if (n.startswith("pocket") or n.startswith("int_pocket")) and n != "pocket_rim"]
    if pockets:
        # Above the cloth the hole's wall is the rim under the rail plate, which follows the
        # plate round the hole; the physics' back of the pocket is left out.
        pocket_mesh = merge("pocket_gfx", "pocket", pockets + [by_name["pocket_rim"]])
        below = Mesh("pocket_gfx", "")
        below.material = "pocket"
        rim = {by_name["pocket_rim"].vertices[v] for f in by_name["pocket_rim"].faces for v in f}
        for f, n in zip(pocket_mesh.faces, pocket_mesh.normals):
            corners = [pocket_mesh.vertices[v] for v in f]
            if min(c[2] for c in corners) >= 0.0 and not all(c in rim for c in corners):
                continue
            below.faces.append(tuple(below.vertex(c) for c in corners))
            below.normals.append(n)
        add_mesh("pockets", below)

    # The body under the slate, inside the rails, and a leg under each corner.
    body = Mesh("body_gfx", "")
    body.material = "body"
    reach_x, reach_y = W / 2 + modelo["rail_width"] * 0.5, L / 2 + modelo["rail_width"] * 0.5
    box(body, (-reach_x, -reach_y, -GFX_BODY_DROP), (reach_x, reach_y, -GFX_RAIL_DROP))
    # The slate's underside, just below the pocket catches, under the rails (inside their outer
    # faces): what a hair's breadth between two of the table's surfaces lets through is the
    # table, never the room under it.
    edge_x = W / 2 + modelo["rail_width"]
    edge_y = L / 2 + modelo["rail_width"]
    under = -POCKET_DEPTH - 0.002
    body.quad((-edge_x, -edge_y, under), (edge_x, -edge_y, under), (edge_x, edge_y, under), (-edge_x, edge_y, under), (0, 0, 1))
    for sx in (-1, 1):
        for sy in (-1, 1):
            cx, cy = sx * (W / 2 - 0.1), sy * (L / 2 - 0.1)
            box(body, (cx - GFX_LEG / 2, cy - GFX_LEG / 2, GFX_FLOOR), (cx + GFX_LEG / 2, cy + GFX_LEG / 2, -GFX_BODY_DROP))
    add_mesh("body", body)
    return meshes, groups


def gfx_uv(mesh, corner, normal, modelo):
    """Texture coordinates of one corner: the cloth spans the playing area once (its dirt map),
    wood and leather repeat UV_METRE times a metre, projected along the face's main axis."""
    x, y, z = corner
    if mesh.material == "cloth":
        return ((x + modelo["width"] / 2) / modelo["width"], (y + modelo["length"] / 2) / modelo["length"])
    ax = [abs(c) for c in normal]
    if ax[2] >= ax[0] and ax[2] >= ax[1]:
        u, v = x, y
    elif ax[0] >= ax[1]:
        u, v = y, z
    else:
        u, v = x, z
    return (u * UV_METRE, v * UV_METRE)


def gfx_ase_text(meshes, modelo, comment):
    out = ["*3DSMAX_ASCIIEXPORT\t200", '*COMMENT "%s"' % comment, "*MATERIAL_LIST {",
           "\t*MATERIAL_COUNT %d" % len(GFX_MATERIALS)]
    for i, (name, shader, colour, maps) in enumerate(GFX_MATERIALS):
        out.append("\t*MATERIAL %d {" % i)
        out.append('\t\t*MATERIAL_NAME "%s"' % name)
        if shader:
            out.append('\t\t*MATERIAL_PROP_SHADER "%s"' % shader)
        rgb = "\t".join(fmt(c) for c in colour)
        out += ["\t\t*MATERIAL_AMBIENT " + rgb, "\t\t*MATERIAL_DIFFUSE " + rgb,
                "\t\t*MATERIAL_SPECULAR 0.200000\t0.200000\t0.200000", "\t\t*MATERIAL_SHINE 0.200000",
                "\t\t*MATERIAL_SHINESTRENGTH 0.300000",
                # The model reader takes *MATERIAL_TRANSPARENCY as the opacity: 1 is opaque.
                "\t\t*MATERIAL_TRANSPARENCY 1.000000"]
        for kind, bitmap in maps:
            out += ["\t\t*%s {" % kind, "\t\t\t*MAP_AMOUNT 1.000000", '\t\t\t*BITMAP "%s"' % bitmap, "\t\t}"]
        out.append("\t}")
    out.append("}")
    for m in meshes:
        # One texture vertex per face corner.
        uv = ["\t\t*MESH_NUMTVERTEX %d" % (3 * len(m.faces)), "\t\t*MESH_TVERTLIST {"]
        for i, (f, n) in enumerate(zip(m.faces, m.normals)):
            for k, v in enumerate(f):
                u, w = gfx_uv(m, m.vertices[v], n, modelo)
                uv.append("\t\t\t*MESH_TVERT %d\t%s\t%s\t0.000000" % (3 * i + k, fmt(u), fmt(w)))
        uv += ["\t\t}", "\t\t*MESH_NUMTVFACES %d" % len(m.faces), "\t\t*MESH_TFACELIST {"]
        for i in range(len(m.faces)):
            uv.append("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d" % (i, 3 * i, 3 * i + 1, 3 * i + 2))
        uv.append("\t\t}")
        out += ase_geomobject(m, uv, ["\t*MATERIAL_REF %d" % GFX_MATERIAL_INDEX[m.material]])
    return "\n".join(out) + "\n"


def gfx_scene_text(model_base, groups):
    out = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
           "<!-- Graphics scene of a table: the cloth, the cushions in their numbered groups, rails, "
           "pockets and body. -->",
           "<scene>",
           "    <searchGfxFile>%s</searchGfxFile>" % model_base]
    for group, mesh in groups:
        out.append('    <object name="%s" defaultMesh="%s"/>' % (group, mesh))
    out.append("</scene>")
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------------
# Common textures of the tables (Pillow; fixed seeds, so the files come out the same every run)

def write_textures():
    import random
    from PIL import Image, ImageFilter

    folder = os.path.join(ROOT, "data", "common", "textures")
    os.makedirs(folder, exist_ok=True)

    # The weave: a light grey twill that the cloth colour tints, and its relief as a normal map.
    size = 64
    weave = Image.new("L", (size, size))
    height = []
    for y in range(size):
        row = []
        for x in range(size):
            diagonal = ((x + y) // 2) % 4 < 2
            h = 0.5 + 0.5 * math.sin(2 * math.pi * (x + (y if diagonal else -y)) / 8.0)
            row.append(h)
            weave.putpixel((x, y), int(200 + 40 * h))
        height.append(row)
    weave.convert("RGB").save(os.path.join(folder, "textura_tapete.png"), optimize=True)
    normal = Image.new("RGB", (size, size))
    for y in range(size):
        for x in range(size):
            dx = height[y][(x + 1) % size] - height[y][(x - 1) % size]
            dy = height[(y + 1) % size][x] - height[(y - 1) % size][x]
            n = unit((-dx * 0.6, -dy * 0.6, 1.0))
            normal.putpixel((x, y), tuple(int(round(127.5 + 127.5 * c)) for c in n))
    normal.save(os.path.join(folder, "textura_tapete_b.png"), optimize=True)
    # Both in one picture for the cloth's program: the relief's two tilts in red and green (its
    # blue, the upright part, is never read) and the grey weave in blue, so that a pixel of the
    # cloth reads one texture where it read two.
    red, green, _ = normal.split()
    Image.merge("RGB", (red, green, weave)).save(os.path.join(folder, "textura_tapete_rt.png"), optimize=True)

    # Dirt over the whole playing area: white (clean) with soft chalk and wear marks, heaviest
    # on the head string and around the spots where balls are racked and broken.
    rnd = random.Random(49)
    dirt = Image.new("L", (64, 128), 255)
    for _ in range(60):
        cx, cy = rnd.randrange(64), int(rnd.triangular(0, 128, 96))
        r = rnd.randrange(2, 7)
        shade = rnd.randrange(170, 235)
        for y in range(max(0, cy - r), min(128, cy + r + 1)):
            for x in range(max(0, cx - r), min(64, cx + r + 1)):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    dirt.putpixel((x, y), min(dirt.getpixel((x, y)), shade))
    dirt = dirt.filter(ImageFilter.GaussianBlur(2))
    dirt.convert("RGB").save(os.path.join(folder, "suciedad_tapete.png"), optimize=True)

    # Wood: streaks along u on a warm brown; the dark stain of the variants and the body.
    for name, base in (("table_wood.png", (150, 92, 48)), ("table_wood_dark.png", (72, 40, 24))):
        wood = Image.new("RGB", (128, 128))
        phase = [rnd.uniform(0, 2 * math.pi) for _ in range(4)]
        for y in range(128):
            for x in range(128):
                g = 0.5 + 0.5 * math.sin(2 * math.pi * (y / 16.0 + 0.15 * math.sin(2 * math.pi * x / 128 + phase[0])))
                k = 0.82 + 0.18 * g
                wood.putpixel((x, y), linear(tuple(int(c * k) for c in base)))
        wood.save(os.path.join(folder, name), optimize=True)

    # Leather of the pockets: a dark brown with a fine grain.
    leather = Image.new("RGB", (32, 32))
    for y in range(32):
        for x in range(32):
            k = rnd.uniform(0.85, 1.0)
            leather.putpixel((x, y), linear((int(48 * k), int(30 * k), int(22 * k))))
    leather.save(os.path.join(folder, "table_pocket.png"), optimize=True)


# ---------------------------------------------------------------------------------------------
# The tables

INCH = 0.0254

POOL_STANDARD = {
    "corner": {"width": 4.625 * INCH, "cut": 142 - 135, "shelf": 1.625 * INCH, "hole": 0.0635, "rounding": 0.0},
    "side": {"width": 5.125 * INCH, "cut": 104 - 90, "shelf": 0.1875 * INCH, "hole": 0.0667, "rounding": 0.0},
}
POOL_TIGHT = {
    "corner": {"width": 4.5 * INCH, "cut": 142 - 135, "shelf": 1.625 * INCH, "hole": 0.0635, "rounding": 0.0},
    "side": {"width": 5.0 * INCH, "cut": 104 - 90, "shelf": 0.1875 * INCH, "hole": 0.0667, "rounding": 0.0},
}
SNOOKER = {
    "corner": {"width": 0.086, "cut": 4, "shelf": 0.02, "hole": 0.05, "rounding": 0.032},
    "side": {"width": 0.105, "cut": 0, "shelf": 0.012, "hole": 0.056, "rounding": 0.04},
}

UK_POOL = {
    "corner": {"width": 3.5 * INCH, "cut": 4, "shelf": 0.016, "hole": 0.05, "rounding": 0.026},
    "side": {"width": 3.75 * INCH, "cut": 0, "shelf": 0.01, "hole": 0.052, "rounding": 0.032},
}
CHINESE_POOL = {
    "corner": {"width": 0.086, "cut": 4, "shelf": 0.02, "hole": 0.056, "rounding": 0.03},
    "side": {"width": 0.096, "cut": 0, "shelf": 0.012, "hole": 0.058, "rounding": 0.036},
}

MODELS = [
    {"folder": "pool_9ft", "base": "classic_9ft_physics", "gfx": "classic_9ft", "width": 1.27, "length": 2.54, "cushion_height": 0.036,
     "rail_width": 0.10, "pockets": POOL_STANDARD,
     "comment": "Pool table 9 ft, playing area 2.54 x 1.27 m, pockets 4 5/8 in and 5 1/8 in"},
    {"folder": "pool_9ft", "base": "classic_9ft_tight_physics", "gfx": "classic_9ft_tight", "width": 1.27, "length": 2.54,
     "cushion_height": 0.036, "rail_width": 0.10, "pockets": POOL_TIGHT,
     "comment": "Pool table 9 ft, playing area 2.54 x 1.27 m, tight pockets 4 1/2 in and 5 in"},
    {"folder": "snooker_12ft", "base": "championship_12ft_physics", "gfx": "championship_12ft", "width": 1.778, "length": 3.569,
     "cushion_height": 0.029, "rail_width": 0.12, "pockets": SNOOKER,
     "comment": "Snooker table 12 ft, playing area 3.569 x 1.778 m"},
    {"folder": "carom_10ft", "base": "match_10ft_physics", "gfx": "match_10ft", "width": 1.42, "length": 2.84, "cushion_height": 0.037,
     "rail_width": 0.11, "pockets": None,
     "comment": "Carom match table, playing area 2.84 x 1.42 m, no pockets"},
    {"folder": "poolbritish_7ft", "base": "league_7ft_physics", "gfx": "league_7ft", "width": 0.914, "length": 1.829,
     "cushion_height": 0.0265, "rail_width": 0.09, "pockets": UK_POOL,
     "comment": "British pool table 7 ft, playing area 1.829 x 0.914 m, pockets 3 1/2 in and 3 3/4 in"},
    {"folder": "poolchinese_9ft", "base": "star_9ft_physics", "gfx": "star_9ft", "width": 1.27, "length": 2.54,
     "cushion_height": 0.03156, "rail_width": 0.10, "pockets": CHINESE_POOL,
     "comment": "Chinese pool table 9 ft, playing area 2.54 x 1.27 m, pockets 86 mm and 96 mm"},
]


def table_file(fields):
    """A table file: JSON with keys in the order given, written by hand to keep it readable."""
    import json
    return json.dumps(fields, indent=4, ensure_ascii=False) + "\n"


TABLE_FILES = [
    ("pool_9ft", "halvorsen_classic_9ft.mes", {
        "name": "Classic",
        "manufacturer": "Halvorsen",
        "tableSize": "9",
        "type": ["pool"],
        "version": "1",
        "description": {"en": "Nine-foot pool table with a slate bed, K-profile cushions and standard pockets."},
        "specs": {"en": "Playing area 2.54 x 1.27 m (100 x 50 in). Corner pockets 4 5/8 in, side pockets "
                        "5 1/8 in, cut at 142 and 104 degrees. Cushion nose 36 mm above the cloth."},
        "physics_file": "classic_9ft_physics.xml",
        "gfx_file": "classic_9ft.xml",
        "cfRestitCushion": 1.0,
        "cfRestitPocketFace": 0.5,
        "tdf": 1.0,
    }),
    ("pool_9ft", "halvorsen_classic_9ft_tight.mes", {
        "parent": "halvorsen_classic_9ft.mes",
        "name": "Tight",
        "description": {"en": "The Classic nine-foot table with tournament-tight pockets."},
        "specs": {"en": "Corner pockets 4 1/2 in, side pockets 5 in; livelier cushions."},
        "physics_file": "classic_9ft_tight_physics.xml",
        "gfx_file": "classic_9ft_tight.xml",
        "variationPrefix": "tight",
        "cfRestitCushion": 1.03,
    }),
    ("snooker_12ft", "ashcombe_championship_12ft.mes", {
        "name": "Championship",
        "manufacturer": "Ashcombe",
        "tableSize": "12",
        "type": ["snooker"],
        "version": "1",
        "description": {"en": "Full-size snooker table with a heated slate bed and rounded pocket jaws."},
        "specs": {"en": "Playing area 3.569 x 1.778 m (11 ft 8 1/2 in x 5 ft 10 in). Corner openings 86 mm, "
                        "middle openings 105 mm, after the WPBSA templates."},
        "physics_file": "championship_12ft_physics.xml",
        "gfx_file": "championship_12ft.xml",
        "cfRestitCushion": 0.84,
        "cfRestitPocketFace": 0.45,
        "tdf": 1.0,
    }),
    ("carom_10ft", "verdier_match_10ft.mes", {
        "name": "Match",
        "manufacturer": "Verdier",
        "tableSize": "10",
        "type": ["carom"],
        "version": "1",
        "description": {"en": "Heated carom match table for three-cushion play."},
        "specs": {"en": "Playing area 2.84 x 1.42 m. Cushion nose 37 mm above the cloth. No pockets."},
        "physics_file": "match_10ft_physics.xml",
        "gfx_file": "match_10ft.xml",
        "cfRestitCushion": 0.9,
        "tdf": 1.0,
    }),
    ("poolbritish_7ft", "ashcombe_league_7ft.mes", {
        "name": "League",
        "manufacturer": "Ashcombe",
        "tableSize": "7",
        "type": ["poolbritish"],
        "version": "1",
        "description": {"en": "Seven-foot British pool table for blackball, with a slate bed and rounded pocket jaws."},
        "specs": {"en": "Playing area 1.829 x 0.914 m (6 x 3 ft). Corner openings 3 1/2 in, middle openings "
                        "3 3/4 in, for 2 in balls. Cushion nose 26.5 mm above the cloth."},
        "physics_file": "league_7ft_physics.xml",
        "gfx_file": "league_7ft.xml",
        "cfRestitCushion": 0.9,
        "cfRestitPocketFace": 0.45,
        "tdf": 1.0,
    }),
    ("poolchinese_9ft", "halvorsen_star_9ft.mes", {
        "name": "Star",
        "manufacturer": "Halvorsen",
        "tableSize": "9",
        "type": ["poolchinese"],
        "version": "1",
        "description": {"en": "Nine-foot table for Chinese eight-ball: a pool bed with tight, rounded snooker-style pockets."},
        "specs": {"en": "Playing area 2.54 x 1.27 m (100 x 50 in). Corner openings 86 mm, middle openings 96 mm. "
                        "Cushion nose 31.56 mm above the cloth."},
        "physics_file": "star_9ft_physics.xml",
        "gfx_file": "star_9ft.xml",
        "cfRestitCushion": 0.95,
        "cfRestitPocketFace": 0.45,
        "tdf": 1.0,
    }),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    for modelo in MODELS:
        meshes = table_geometry(modelo)
        folder = os.path.join(TABLES, modelo["folder"])
        write(os.path.join(folder, modelo["base"] + ".ase"), ase_text(meshes, modelo["comment"]))
        write(os.path.join(folder, modelo["base"] + ".xml"), scene_text(modelo["base"], meshes))
        faces = sum(len(m.faces) for m in meshes)
        print("%s: %d objects, %d triangles" % (modelo["base"], len(meshes), faces))
        gfx_meshes, groups = gfx_geometry(modelo)
        write(os.path.join(folder, modelo["gfx"] + ".ase"), gfx_ase_text(gfx_meshes, modelo, modelo["comment"]))
        write(os.path.join(folder, modelo["gfx"] + ".xml"), gfx_scene_text(modelo["gfx"], groups))
        faces = sum(len(m.faces) for m in gfx_meshes)
        print("%s: %d objects, %d triangles" % (modelo["gfx"], len(gfx_meshes), faces))
    for folder, name, fields in TABLE_FILES:
        write(os.path.join(TABLES, folder, name), table_file(fields))
    write_textures()
    return 0


if __name__ == "__main__":
    sys.exit(main())
