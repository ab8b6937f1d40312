# Writes models in the .x format, as text or binary: frames with transform matrices, meshes with
# normals, texture coordinates and material lists.
import struct


class Material:
    def __init__(self, name, diffuse, power=8.0, specular=(0.0, 0.0, 0.0), emissive=(0.0, 0.0, 0.0),
                 texture=None):
        self.name = name
        self.diffuse = tuple(diffuse)
        self.power = power
        self.specular = tuple(specular)
        self.emissive = tuple(emissive)
        self.texture = texture


class Mesh:
    """Faces are index lists into the vertices; each vertex has one normal and one uv pair."""

    def __init__(self, name):
        self.name = name
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []
        self.faceMaterials = []
        self.materials = []

    def material(self, m):
        if m not in self.materials:
            self.materials.append(m)
        return self.materials.index(m)

    def addVertex(self, p, n, uv):
        self.positions.append(tuple(float(c) for c in p))
        self.normals.append(tuple(float(c) for c in n))
        self.uvs.append((float(uv[0]), float(uv[1])))
        return len(self.positions) - 1

    def addFace(self, indices, material):
        self.faces.append(list(indices))
        self.faceMaterials.append(self.material(material))


class Frame:
    def __init__(self, name, matrix=None, children=None):
        self.name = name
        self.matrix = matrix
        self.children = children or []


def num(v):
    s = "%.6f" % v
    s = s.rstrip("0")
    if s.endswith("."):
        s += "0"
    return "0.0" if s in ("-0.0",) else s


class TextWriter:
    def __init__(self):
        self.lines = ["xof 0302txt 0032", ""]

    def out(self, depth, text):
        self.lines.append(" " * depth + text)

    def frame(self, f, depth=0):
        self.out(depth, "Frame %s {" % f.name)
        if f.matrix is not None:
            self.out(depth + 1, "FrameTransformMatrix {")
            rows = [",".join(num(f.matrix[r][c]) for c in range(4)) for r in range(4)]
            self.out(depth + 2, (",\n" + " " * (depth + 2)).join(rows) + ";;")
            self.out(depth + 1, "}")
        for c in f.children:
            if isinstance(c, Frame):
                self.frame(c, depth + 1)
            else:
                self.mesh(c, depth + 1)
        self.out(depth, "}")

    def vectors(self, depth, vs):
        items = [";".join(num(x) for x in v) + ";" for v in vs]
        self.out(depth, (",\n" + " " * depth).join(items) + ";")

    def faceList(self, depth, faces):
        items = ["%d;%s;" % (len(f), ",".join(str(i) for i in f)) for f in faces]
        self.out(depth, (",\n" + " " * depth).join(items) + ";")

    def mesh(self, m, depth):
        d = depth + 1
        self.out(depth, "Mesh %s {" % m.name)
        self.out(d, "%d;" % len(m.positions))
        self.vectors(d, m.positions)
        self.out(d, "%d;" % len(m.faces))
        self.faceList(d, m.faces)
        self.out(d, "MeshNormals {")
        self.out(d + 1, "%d;" % len(m.normals))
        self.vectors(d + 1, m.normals)
        self.out(d + 1, "%d;" % len(m.faces))
        self.faceList(d + 1, m.faces)
        self.out(d, "}")
        self.out(d, "MeshTextureCoords {")
        self.out(d + 1, "%d;" % len(m.uvs))
        self.vectors(d + 1, m.uvs)
        self.out(d, "}")
        self.out(d, "MeshMaterialList {")
        self.out(d + 1, "%d;" % len(m.materials))
        self.out(d + 1, "%d;" % len(m.faceMaterials))
        self.out(d + 1, (",\n" + " " * (d + 1)).join(str(i) for i in m.faceMaterials) + ";")
        for mat in m.materials:
            self.material(mat, d + 1)
        self.out(d, "}")
        self.out(depth, "}")

    def material(self, mat, depth):
        d = depth + 1
        self.out(depth, "Material %s {" % mat.name)
        self.out(d, ";".join(num(c) for c in mat.diffuse) + ";;")
        self.out(d, num(mat.power) + ";")
        self.out(d, ";".join(num(c) for c in mat.specular) + ";;")
        self.out(d, ";".join(num(c) for c in mat.emissive) + ";;")
        if mat.texture:
            self.out(d, 'TextureFilename { "%s"; }' % mat.texture)
        self.out(depth, "}")


def writeText(path, frames):
    w = TextWriter()
    for f in frames:
        w.frame(f)
    with open(path, "w", newline="\n") as fh:
        fh.write("\n".join(w.lines) + "\n")


# Token codes of the binary encoding.
NAME, STRING, INT_LIST, FLOAT_LIST, OBRACE, CBRACE, SEMICOLON = 1, 2, 6, 7, 10, 11, 20


class BinaryWriter:
    def __init__(self):
        self.b = bytearray(b"xof 0302bin 0032")

    def word(self, v):
        self.b += struct.pack("<H", v)

    def name(self, s):
        self.word(NAME)
        self.b += struct.pack("<I", len(s)) + s.encode("ascii")

    def ints(self, values):
        self.word(INT_LIST)
        self.b += struct.pack("<I", len(values)) + struct.pack("<%dI" % len(values), *values)

    def floats(self, values):
        self.word(FLOAT_LIST)
        self.b += struct.pack("<I", len(values)) + struct.pack("<%df" % len(values), *values)

    def string(self, s):
        self.word(STRING)
        self.b += struct.pack("<I", len(s)) + s.encode("ascii")
        # The terminator as a token of its own, which every reader of the encoding takes.
        self.word(SEMICOLON)

    def begin(self, template, name=None):
        self.name(template)
        if name:
            self.name(name)
        self.word(OBRACE)

    def end(self):
        self.word(CBRACE)

    def faceInts(self, faces):
        out = [len(faces)]
        for f in faces:
            out.append(len(f))
            out.extend(f)
        return out

    def frame(self, f):
        self.begin("Frame", f.name)
        if f.matrix is not None:
            self.begin("FrameTransformMatrix")
            self.floats([f.matrix[r][c] for r in range(4) for c in range(4)])
            self.end()
        for c in f.children:
            if isinstance(c, Frame):
                self.frame(c)
            else:
                self.mesh(c)
        self.end()

    def mesh(self, m):
        self.begin("Mesh", m.name)
        self.ints([len(m.positions)])
        self.floats([c for p in m.positions for c in p])
        self.ints(self.faceInts(m.faces))
        self.begin("MeshNormals")
        self.ints([len(m.normals)])
        self.floats([c for n in m.normals for c in n])
        self.ints(self.faceInts(m.faces))
        self.end()
        self.begin("MeshTextureCoords")
        self.ints([len(m.uvs)])
        self.floats([c for uv in m.uvs for c in uv])
        self.end()
        self.begin("MeshMaterialList")
        self.ints([len(m.materials), len(m.faceMaterials)] + m.faceMaterials)
        for mat in m.materials:
            self.begin("Material", mat.name)
            self.floats(list(mat.diffuse) + [mat.power] + list(mat.specular) + list(mat.emissive))
            if mat.texture:
                self.begin("TextureFilename")
                self.string(mat.texture)
                self.end()
            self.end()
        self.end()
        self.end()


def writeBinary(path, frames):
    w = BinaryWriter()
    for f in frames:
        w.frame(f)
    with open(path, "wb") as fh:
        fh.write(bytes(w.b))
