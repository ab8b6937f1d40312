/*
 * Generates a square grid mesh and emits it through a writer: writeModel builds positions,
 * normals, texture coordinates, triangles and per-face materials, then issues name, open, ints,
 * floats and close calls in template order. TextWriter renders those calls as .x text and
 * BinaryWriter as 16-bit token codes with counts and raw data. faceList is the one step that
 * differs by format, and it needs the writer to be a TextWriter whenever text is true. compressedX
 * repacks a finished file's bytes as deflate blocks behind the same header.
 */
#include "bench/support/x_grid_model.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zentu::bench {

namespace {

// The same model written once as text and once as binary tokens.
class ModelWriter {
 public:
  virtual ~ModelWriter() = default;
  virtual void name(const char* s) = 0;
  virtual void open() = 0;
  virtual void close() = 0;
  virtual void ints(const std::vector<uint32_t>& v) = 0;
  // `perElement` floats make one array element (0: a plain member).
  virtual void floats(const std::vector<float>& v, int perElement) = 0;
};

class TextWriter final : public ModelWriter {
 public:
  std::string out = "xof 0303txt 0032\n";
  void name(const char* s) override { (out += s) += ' '; }
  void open() override { out += "{\n"; }
  void close() override { out += "}\n"; }
  void ints(const std::vector<uint32_t>& v) override {
    char b[16];
    for (size_t i = 0; i < v.size(); ++i)
      out.append(b, std::snprintf(b, sizeof b, i + 1 < v.size() ? "%u," : "%u;", v[i]));
    out += '\n';
  }
  // Each float ends in ';' and each element of perElement floats adds ',' or, after the last, ';':
  // {1,2,3,4,5,6} with 3 gives "1.000000;2.000000;3.000000;,4.000000;5.000000;6.000000;;".
  void floats(const std::vector<float>& v, int perElement) override {
    char b[32];
    for (size_t i = 0; i < v.size(); ++i) {
      out.append(b, std::snprintf(b, sizeof b, "%.6f;", v[i]));
      if (perElement > 0 && (i + 1) % perElement == 0) out += i + 1 < v.size() ? "," : ";";
    }
    out += '\n';
  }
};

class BinaryWriter final : public ModelWriter {
 public:
  std::vector<uint8_t> out;
  BinaryWriter() { raw("xof 0303bin 0032", 16); }
  // Each call is a 16-bit token code, then its payload; a name carries its byte length and its
  // characters with no terminator.
  void name(const char* s) override {
    word(1);
    dword(static_cast<uint32_t>(std::strlen(s)));
    raw(s, std::strlen(s));
  }
  void open() override { word(10); }
  void close() override { word(11); }
  void ints(const std::vector<uint32_t>& v) override {
    word(6);
    dword(static_cast<uint32_t>(v.size()));
    raw(v.data(), v.size() * 4);
  }
  // perElement is not needed here: a binary float list is only the count and the raw 32-bit
  // floats.
  void floats(const std::vector<float>& v, int) override {
    word(7);
    dword(static_cast<uint32_t>(v.size()));
    raw(v.data(), v.size() * 4);
  }

 private:
  void raw(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void word(uint16_t v) { raw(&v, 2); }
  void dword(uint32_t v) { raw(&v, 4); }
};

// Text puts the face index lists of a mesh as "n;a,b,c;," so they are written face by face.
void faceList(ModelWriter& w, const std::vector<uint32_t>& faces, bool text) {
  if (!text) {
    w.ints(faces);
    return;
  }
  auto& t = static_cast<TextWriter&>(w);
  char b[48];
  for (size_t i = 0; i < faces.size(); i += 4)
    t.out.append(b, std::snprintf(b, sizeof b, "3;%u,%u,%u;%s", faces[i + 1], faces[i + 2], faces[i + 3],
                                  i + 4 < faces.size() ? "," : ";\n"));
}

void writeModel(ModelWriter& w, bool text, int cells) {
  const int side = cells + 1;  // vertices per row
  // For 316 cells: 317 vertices per row, 100 489 vertices and 316 · 316 · 2 = 199 712 triangles.
  const uint32_t triangles = static_cast<uint32_t>(cells * cells * 2);
  const uint32_t vertices = side * side;
  std::vector<float> positions, normals, uvs;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      positions.insert(positions.end(), {x * 0.1f, y * 0.1f, (x * y % 7) * 0.01f});
      normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
      uvs.insert(uvs.end(), {x / float(side), y / float(side)});
    }
  }
  std::vector<uint32_t> faces;
  for (int y = 0; y + 1 < side; ++y) {
    for (int x = 0; x + 1 < side; ++x) {
      // a is a cell's corner, b the next in the row, c and d those one row on; side 317 at x = y =
      // 0 gives 0, 1, 317, 318 and triangles (0,1,318) and (0,318,317).
      uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
      faces.insert(faces.end(), {3, a, b, d, 3, a, d, c});
    }
  }
  std::vector<uint32_t> materials;
  // Alternating 0 and 1 gives the two triangles of each cell different materials.
  for (uint32_t i = 0; i < triangles; ++i) materials.push_back(i & 1);

  w.name("Frame");
  w.name("Root");
  w.open();
  w.name("Mesh");
  w.name("Grid");
  w.open();
  w.ints({vertices});
  w.floats(positions, 3);
  w.ints({triangles});
  faceList(w, faces, text);
  w.name("MeshNormals");
  w.open();
  w.ints({vertices});
  w.floats(normals, 3);
  w.ints({triangles});
  faceList(w, faces, text);
  w.close();
  w.name("MeshTextureCoords");
  w.open();
  w.ints({vertices});
  w.floats(uvs, 2);
  w.close();
  w.name("MeshMaterialList");
  w.open();
  w.ints({2});
  w.ints({triangles});
  w.ints(materials);
  for (int m = 0; m < 2; ++m) {
    w.name("Material");
    w.open();
    // Face colour, power, specular colour and emissive colour, in the Material template's member
    // order.
    w.floats({1.0f, 0.5f, 0.25f, 1.0f}, 4);
    w.floats({8.0f}, 0);
    w.floats({1.0f, 1.0f, 1.0f}, 3);
    w.floats({0.0f, 0.0f, 0.0f}, 3);
    w.close();
  }
  w.close();
  w.close();
  w.close();
}

}  // namespace

std::string gridModelText(int cells) {
  TextWriter w;
  writeModel(w, true, cells);
  return w.out;
}

std::vector<uint8_t> gridModelBinary(int cells) {
  BinaryWriter w;
  writeModel(w, false, cells);
  return w.out;
}

// The header with "tzip" or "bzip", the whole size, then blocks of at most 32 KiB: [plain size]
// [packed size + 2]["CK"][raw deflate primed with the 32 KiB before the block].
std::vector<uint8_t> compressedX(const std::vector<uint8_t>& file) {
  constexpr size_t kBlock = 32768;
  std::vector<uint8_t> out(file.begin(), file.begin() + 16);
  // Bytes 8 to 11 are the format field: "bin " becomes "bzip" and anything else "tzip".
  std::memcpy(out.data() + 8, std::memcmp(file.data() + 8, "bin ", 4) == 0 ? "bzip" : "tzip", 4);
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  // The size counts the whole uncompressed file, its 16-byte header included, written low byte
  // first.
  put(static_cast<uint32_t>(file.size()), 4);
  z_stream z{};
  // Negative window bits give raw deflate, with no zlib header or checksum.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> packed;
  for (size_t at = 16; at < file.size(); at += kBlock) {
    size_t plain = std::min(kBlock, file.size() - at);
    // Each block is its own deflate stream primed with up to 32 KiB before it: a 70 000-byte file
    // gives blocks at 16, 32 784 and 65 552 of 32 768, 32 768 and 4 448 bytes, with dictionaries
    // of 0, 32 768 and 32 768.
    deflateReset(&z);
    size_t dict = std::min<size_t>(at - 16, kBlock);
    if (dict > 0) deflateSetDictionary(&z, file.data() + at - dict, static_cast<uInt>(dict));
    // Room for deflateBound lets one Z_FINISH call finish the block.
    packed.resize(deflateBound(&z, static_cast<uLong>(plain)) + 16);
    z.next_in = const_cast<Bytef*>(file.data() + at);
    z.avail_in = static_cast<uInt>(plain);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    size_t size = packed.size() - z.avail_out;
    put(static_cast<uint32_t>(plain), 2);
    // The packed size counts the two "CK" bytes that follow.
    put(static_cast<uint32_t>(size + 2), 2);
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
  }
  deflateEnd(&z);
  return out;
}

}  // namespace zentu::bench
