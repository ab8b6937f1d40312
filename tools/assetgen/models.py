# The six models. Sizes follow the scene: the camera sits at z = -15 looking along +z with a 90-degree
# vertical field of view; logos are drawn at scale 0.5, the ship at 0.015, stars at 0.0015 and the
# background at 3.85 at z = 100.
import math

from .font import layout
from .geometry import ellipse, extrude, flatFace, loft, rotationX, rotationZ, translation
from .xfile import Frame, Material, Mesh

WHITE = (1.0, 1.0, 1.0, 1.0)


def logo(name, words, height, width, stroke, spacing, depth, offsetY, front, side, back, wordGap=None):
    """Extruded lettering; each word is a mesh under its own frame, moved into place by that
    frame's transform. Front caps take the front material with one texture across the whole
    logo."""
    lines = [layout(w, width, height, stroke, spacing) for w in words]
    gap = wordGap if wordGap is not None else width * 0.7
    total = sum(w for _, w in lines) + gap * (len(lines) - 1)
    frames, x = [], -total / 2
    for i, (pieces, w) in enumerate(lines):
        centre = x + w / 2
        mesh = Mesh(words[i].capitalize() + "Letters")

        def frontUv(px, py, centre=centre):
            return ((px + centre + total / 2) / total, 0.5 - py / height)

        for p in pieces:
            extrude(mesh, p, -depth / 2, depth / 2, front, back, side, frontUv)
        frames.append(Frame("%s_%s" % (name, words[i].lower()), translation(centre, 0, 0), [mesh]))
        x += w + gap
    return [Frame(name, translation(0, offsetY, 0), frames)]


def subjectLogo():
    front = Material("ChromeFace", WHITE, 24.0, (0.6, 0.6, 0.6), (0.2, 0.2, 0.2), "chrome.dds")
    side = Material("BlueEdge", (0.15, 0.4, 0.95, 1.0), 8.0, (0.3, 0.3, 0.3), (0.05, 0.1, 0.25))
    back = Material("StripedBack", (0.7, 0.7, 0.8, 1.0), 4.0, texture="stripes.bmp")
    return logo("Subject", ["ZENTU"], 9.0, 10.0, 2.2, 2.5, 3.0, -2.0, front, side, back)


def presentsLogo():
    front = Material("GoldFace", WHITE, 16.0, (0.5, 0.4, 0.2), (0.2, 0.18, 0.1), "gold.bmp")
    side = Material("CopperEdge", (0.8, 0.35, 0.1, 1.0), 8.0, emissive=(0.15, 0.05, 0.0))
    back = Material("StripedBack", (0.7, 0.7, 0.8, 1.0), 4.0, texture="stripes.bmp")
    return logo("Presents", ["PRESENTS"], 7.0, 6.5, 1.7, 1.6, 2.4, 3.6, front, side, back)


def megademoLogo():
    front = Material("PlasmaFace", WHITE, 16.0, (0.4, 0.4, 0.4), (0.2, 0.2, 0.2), "plasma.png")
    side = Material("PurpleEdge", (0.4, 0.08, 0.5, 1.0), 8.0, emissive=(0.08, 0.0, 0.1))
    back = Material("StripedBack", (0.7, 0.7, 0.8, 1.0), 4.0, texture="stripes.bmp")
    return logo("Megademo", ["MINI", "DEMO"], 18.0, 6.8, 3.1, 2.6, 3.5, 0.0, front, side, back, wordGap=4.5)


def background():
    mesh = Mesh("Sky")
    mat = Material("Nebula", WHITE, 0.0, emissive=(0.25, 0.25, 0.25), texture="nebula.jpg")
    cols, rows = 8, 6
    for j in range(rows):
        for i in range(cols):
            x0, x1 = -60 + 120.0 * i / cols, -60 + 120.0 * (i + 1) / cols
            y0, y1 = -45 + 90.0 * j / rows, -45 + 90.0 * (j + 1) / rows
            quad = [(x0, y0, 0), (x1, y0, 0), (x1, y1, 0), (x0, y1, 0)]
            uvs = [((x + 60) / 120.0, (45 - y) / 90.0) for x, y, _ in quad]
            flatFace(mesh, quad, mat, uvs, (0, 0, -1))
    return [Frame("Background", translation(0, 0, 0), [mesh])]


def star():
    mesh = Mesh("Star")
    mat = Material("StarGlow", WHITE, 0.0, emissive=(0.7, 0.7, 0.75), texture="star.tga")
    points = []
    for k in range(16):
        a = math.pi / 2 + 2 * math.pi * k / 16
        r = 100.0 if k % 2 == 0 else (45.0 if k % 4 == 1 or k % 4 == 3 else 45.0)
        if k % 4 == 2:
            r = 70.0
        points.append((r * math.cos(a), r * math.sin(a)))
    # Sixteen points around the centre: each a thin triangle, so the star is one flat fan.
    for k in range(16):
        (ax, ay), (bx, by) = points[k], points[(k + 1) % 16]
        tri = [(0.0, 0.0), (ax, ay), (bx, by)]

        def uv(x, y):
            return (0.5 + x / 200.0, 0.5 - y / 200.0)

        extrude(mesh, tri, -4.0, 4.0, mat, mat, mat, uv)
    return [Frame("StarFrame", rotationZ(0.0), [mesh])]


def shipMaterials():
    return {
        "hull": Material("Hull", (0.9, 0.9, 0.95, 1.0), 20.0, (0.5, 0.5, 0.5), (0.12, 0.12, 0.14), "hull.dds"),
        "wing": Material("Wing", WHITE, 12.0, (0.3, 0.3, 0.3), (0.1, 0.1, 0.1), "wing.png"),
        "glass": Material("Canopy", (0.15, 0.55, 0.9, 1.0), 40.0, (0.9, 0.9, 0.9), (0.05, 0.2, 0.35)),
        "engine": Material("Engine", (0.55, 0.55, 0.6, 1.0), 10.0, (0.3, 0.3, 0.3), (0.05, 0.05, 0.05), "hull.dds"),
        "exhaust": Material("Exhaust", WHITE, 0.0, emissive=(1.0, 0.6, 0.25), texture="flame.tga"),
    }


def fuselage(m):
    mesh = Mesh("Fuselage")
    stations = [(-300, 45, 60), (-270, 62, 80), (-160, 75, 95), (0, 78, 95), (150, 68, 80), (250, 50, 58),
                (330, 26, 30), (385, 6, 6)]
    rings, centres = [], []
    for x, ry, rz in stations:
        rings.append(ellipse((x, 0, 0), (0, 1, 0), (0, 0, 1), ry, rz, 16))
        centres.append((x, 0, 0))
    loft(mesh, rings, m["hull"], centres, uScale=2.0, capStart=m["engine"], capEnd=m["hull"])
    return mesh


def canopy(m):
    """Half an ellipsoid: rings from its rim upwards, the rim closed by nothing (it sits in the hull)."""
    mesh = Mesh("Canopy")
    rings, centres = [], []
    steps = 6
    for i in range(steps):
        a = math.pi / 2 * i / steps
        h, s = math.sin(a), math.cos(a)
        rings.append([(p[0], 0.0, p[2]) for p in ellipse((0, 0, 0), (1, 0, 0), (0, 0, 1), 110 * s, 42 * s, 16)])
        rings[-1] = [(x, 45 * h, z) for x, _, z in rings[-1]]
        centres.append((0.0, 45 * h - 30.0, 0.0))
    rings.append([(0.0, 45.0, 0.0)] * 16)
    centres.append((0.0, 0.0, 0.0))
    loft(mesh, rings, m["glass"], centres)
    return mesh


def wing(m, side):
    """A swept wing in the xz plane, its root at z = 0 and its tip towards `side` (1 or -1)."""
    mesh = Mesh("Wing" + ("Right" if side > 0 else "Left"))
    outline = [(-190, 0), (90, 0), (-150, 330), (-250, 330)]
    poly = [(x, z * side) for x, z in outline]
    # Extrude in y: build in (x, z) and turn the xy extrusion into an xz one.
    tmp = Mesh("tmp")

    def uv(x, z):
        return ((x + 250) / 340.0, abs(z) / 330.0)

    extrude(tmp, poly, -8, 8, m["wing"], m["wing"], m["hull"], uv)
    for face, mat in zip(tmp.faces, tmp.faceMaterials):
        pts = [(tmp.positions[i][0], tmp.positions[i][2], tmp.positions[i][1]) for i in face]
        n = tmp.normals[face[0]]
        flatFace(mesh, pts, tmp.materials[mat], [tmp.uvs[i] for i in face], (n[0], n[2], n[1]))
    return mesh


def fin(m):
    mesh = Mesh("Fin")
    outline = [(-300, 0), (-130, 0), (-250, 170), (-310, 170)]

    def uv(x, y):
        return ((x + 310) / 180.0, 1 - y / 170.0)

    extrude(mesh, outline, -7, 7, m["wing"], m["wing"], m["hull"], uv)
    return mesh


def nacelle(m):
    mesh = Mesh("Nacelle")
    stations = [(-150, 0, 26), (-130, 0, 36), (40, 0, 36), (70, 0, 22)]
    rings = [ellipse((x, 0, 0), (0, 1, 0), (0, 0, 1), r, r, 12) for x, _, r in stations]
    centres = [(x, 0, 0) for x, _, _ in stations]
    loft(mesh, rings, m["engine"], centres, capStart=m["exhaust"], capEnd=m["engine"])
    return mesh


def ship():
    m = shipMaterials()
    # Frames nest: the whole ship is tilted a little so its top shows; the wings carry a dihedral.
    body = Frame("Body", translation(0, 0, 0), [fuselage(m)])
    cockpit = Frame("Cockpit", translation(150, 50, 0), [canopy(m)])
    wingR = Frame("WingRight", rotationX(-8.0, (0, -20, 55)), [wing(m, 1),
                  Frame("EngineRight", translation(-170, -10, 190), [nacelle(m)])])
    wingL = Frame("WingLeft", rotationX(8.0, (0, -20, -55)), [wing(m, -1),
                  Frame("EngineLeft", translation(-170, -10, -190), [nacelle(m)])])
    tail = Frame("Tail", translation(0, 55, 0), [fin(m)])
    return [Frame("Ship", rotationZ(8.0), [body, cockpit, wingR, wingL, tail])]
