# Solids for the models: extruded convex polygons, lofted rings and single faces, each face wound so
# that (b - a) x (c - a) points outwards, the way the demo's renderer culls and lights them.
import math


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalize(v):
    length = math.sqrt(dot(v, v))
    return (v[0] / length, v[1] / length, v[2] / length) if length > 0 else (0.0, 0.0, 0.0)


def polygonNormal(points):
    n = (0.0, 0.0, 0.0)
    for i in range(1, len(points) - 1):
        c = cross(sub(points[i], points[0]), sub(points[i + 1], points[0]))
        n = (n[0] + c[0], n[1] + c[1], n[2] + c[2])
    return n


def centroid(points):
    k = float(len(points))
    return tuple(sum(p[i] for p in points) / k for i in range(3))


def flatFace(mesh, points, material, uvs, outside):
    """One face with its own vertices and one normal; turned so that it faces `outside`."""
    n = polygonNormal(points)
    if dot(n, outside) < 0:
        points = list(reversed(points))
        uvs = list(reversed(uvs))
        n = (-n[0], -n[1], -n[2])
    n = normalize(n)
    mesh.addFace([mesh.addVertex(p, n, uv) for p, uv in zip(points, uvs)], material)


def ccw(poly):
    area = sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
               for i in range(len(poly)))
    return list(poly) if area > 0 else list(reversed(poly))


def extrude(mesh, poly, z0, z1, front, back, side, frontUv):
    """A convex polygon in the xy plane, extruded from z0 (front, towards -z) to z1."""
    poly = ccw(poly)
    uv = [frontUv(x, y) for x, y in poly]
    flatFace(mesh, [(x, y, z0) for x, y in poly], front, uv, (0, 0, -1))
    flatFace(mesh, [(x, y, z1) for x, y in poly], back, [(1 - u, v) for u, v in uv], (0, 0, 1))
    depth = z1 - z0
    for i in range(len(poly)):
        (ax, ay), (bx, by) = poly[i], poly[(i + 1) % len(poly)]
        length = math.hypot(bx - ax, by - ay)
        if length < 1e-9:
            continue
        out = (by - ay, -(bx - ax), 0.0)
        quad = [(ax, ay, z0), (bx, by, z0), (bx, by, z1), (ax, ay, z1)]
        s = length / depth
        flatFace(mesh, quad, side, [(0, 0), (s, 0), (s, 1), (0, 1)], out)


def loft(mesh, rings, material, centres, uScale=1.0, capStart=None, capEnd=None):
    """A smooth surface through rings of equal point counts (closed loops); the normal of each
    vertex points away from its ring's centre. Optional flat caps close the first and last ring."""
    count = len(rings[0])
    rows = []
    for r, (ring, c) in enumerate(zip(rings, centres)):
        row = []
        for k in range(count + 1):
            p = ring[k % count]
            n = normalize(sub(p, c))
            row.append(mesh.addVertex(p, n, (r / (len(rings) - 1.0) * uScale, k / float(count))))
        rows.append(row)
    for r in range(len(rings) - 1):
        mid = centroid([centres[r], centres[r + 1]])
        for k in range(count):
            quad = [rows[r][k], rows[r][k + 1], rows[r + 1][k + 1], rows[r + 1][k]]
            pts = [mesh.positions[i] for i in quad]
            if dot(polygonNormal(pts), sub(centroid(pts), mid)) < 0:
                quad.reverse()
            mesh.addFace(quad, material)
    for cap, ring, c, other in ((capStart, rings[0], centres[0], centres[1]),
                                (capEnd, rings[-1], centres[-1], centres[-2])):
        if cap is None:
            continue
        uvs = [(0.5 + 0.5 * math.cos(2 * math.pi * k / count), 0.5 + 0.5 * math.sin(2 * math.pi * k / count))
               for k in range(count)]
        flatFace(mesh, list(ring), cap, uvs, sub(c, other))


def ellipse(centre, axisA, axisB, ra, rb, count, start=0.0):
    pts = []
    for k in range(count):
        a = start + 2 * math.pi * k / count
        ca, sb = math.cos(a) * ra, math.sin(a) * rb
        pts.append(tuple(centre[i] + axisA[i] * ca + axisB[i] * sb for i in range(3)))
    return pts


def translation(x, y, z):
    return [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [x, y, z, 1]]


def rotationX(degrees, then=(0, 0, 0)):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [[1, 0, 0, 0], [0, c, s, 0], [0, -s, c, 0], [then[0], then[1], then[2], 1]]


def rotationZ(degrees, then=(0, 0, 0)):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [[c, s, 0, 0], [-s, c, 0, 0], [0, 0, 1, 0], [then[0], then[1], then[2], 1]]
