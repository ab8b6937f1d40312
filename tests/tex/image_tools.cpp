/*
 * Implements the scratch-folder, shell, file and pixel helpers declared in image_tools.h.
 * ScratchDir() creates one folder on its first call and keeps it until the program exits. RunTool
 * changes into that folder before each command, so relative output names land there.
 * ReferenceRgba16 relies on this: it asks convert for a relative `.rgba` file and reads it back
 * from ScratchDir(). DecodedRgba16 turns a DecodedImage into the same row-by-row red, green, blue,
 * alpha layout at 16 bits, so the two vectors can be compared position by position.
 */
#include "tests/tex/image_tools.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "d3dx/pixel/format_table.h"

namespace zentu::made {
namespace {

// mkdtemp fills in the XXXXXX of the template in place. If it fails, path stays empty and the
// destructor removes nothing. The error_code overload of remove_all keeps a failed removal from
// throwing while the program is shutting down.
struct Scratch {
  std::string path;
  Scratch() {
    char name[] = "/tmp/zentu-tex-XXXXXX";
    if (mkdtemp(name)) path = name;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

// A function-local static, so it is created on the first call and destroyed at program exit. Every
// call returns the same path.
const std::string& ScratchDir() {
  static Scratch scratch;
  return scratch.path;
}

bool RunTool(const std::string& command) {
  // The `cd` comes first so any relative file the command writes ends up in the scratch folder.
  const std::string full = "cd '" + ScratchDir() + "' && " + command;
  // The raw status from std::system is checked. Any non-zero value, whether an exit code or a
  // shell failure, counts as failure.
  const int status = std::system(full.c_str());
  EXPECT_EQ(status, 0) << command;
  return status == 0;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WritePattern(const std::string& path, unsigned width, unsigned height, unsigned maxval, bool colour) {
  std::ofstream out(path);
  out << (colour ? "P3\n" : "P2\n") << width << ' ' << height << '\n' << maxval << '\n';
  // Taking each sample modulo maxval + 1 keeps it within 0..maxval. For maxval 255 at x 1, y 0,
  // the samples are a = 997 % 256 = 229, b = 17 and c = 409 % 256 = 153.
  const unsigned range = maxval + 1;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // Smooth ramps with some texture, so a lossy coder keeps them recognisable.
      const unsigned a = (x * 997u + y * 61u) % range;
      const unsigned b = (y * 1301u + x * 17u) % range;
      const unsigned c = ((x ^ y) * 409u) % range;
      // A grey pattern writes only the first ramp, one sample per pixel.
      if (colour)
        out << a << ' ' << b << ' ' << c << '\n';
      else
        out << a << '\n';
    }
  }
}

Rgba16 ReferenceRgba16(const std::string& file) {
  const std::string out = file + ".rgba";
  // `-endian LSB` stores each 16-bit sample low byte first, which matches how the bytes are
  // combined below. If convert fails, an empty vector is returned.
  if (!RunTool("convert '" + file + "' -depth 16 -endian LSB rgba:'" + out + "'")) return {};
  const std::vector<uint8_t> bytes = ReadFileBytes(ScratchDir() + "/" + out);
  // If the output has an odd number of bytes, the trailing byte is dropped by the division.
  Rgba16 values(bytes.size() / 2);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return values;
}

Rgba16 DecodedRgba16(const DecodedImage& image) {
  Rgba16 values;
  values.reserve(size_t(image.width) * image.height * 4);
  // Multiplying by 257 copies the byte into both halves of the word. So 0 becomes 0, 0x80 becomes
  // 0x8080, and 255 becomes 65535.
  auto wide = [](uint8_t v) { return uint16_t(v * 257); };
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* row = image.pixels + size_t(y) * image.rowPitch;
    for (UINT x = 0; x < image.width; ++x) {
      // Alpha starts at 0xFFFF, so every format without an alpha channel reads as opaque.
      uint16_t r = 0, g = 0, b = 0, a = 0xFFFF;
      auto word = [&](size_t i) { return uint16_t(row[2 * i] | row[2 * i + 1] << 8); };
      switch (static_cast<DWORD>(image.format)) {
        case D3DFMT_L8:
          r = g = b = wide(row[x]);
          break;
        case D3DFMT_A8L8:
          // In A8L8 the luminance byte comes first and the alpha byte second.
          r = g = b = wide(row[2 * x]), a = wide(row[2 * x + 1]);
          break;
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8R8G8B8:
          // These 32-bit formats are stored in memory as blue, green, red, then the fourth byte.
          // Only A8R8G8B8 reads that fourth byte as alpha.
          b = wide(row[4 * x]), g = wide(row[4 * x + 1]), r = wide(row[4 * x + 2]);
          if (image.format == D3DFMT_A8R8G8B8) a = wide(row[4 * x + 3]);
          break;
        case D3DFMT_P8: {
          const PALETTEENTRY& e = image.palette[row[x]];
          r = wide(e.peRed), g = wide(e.peGreen), b = wide(e.peBlue), a = wide(e.peFlags);
          break;
        }
        case FMT_L16:
          r = g = b = word(x);
          break;
        case FMT_A16L16:
          r = g = b = word(2 * x), a = word(2 * x + 1);
          break;
        case FMT_R16G16B16:
          // The 16-bit colour formats use the same blue-first order, one little-endian word per
          // channel.
          b = word(3 * x), g = word(3 * x + 1), r = word(3 * x + 2);
          break;
        case FMT_A16R16G16B16:
          b = word(4 * x), g = word(4 * x + 1), r = word(4 * x + 2), a = word(4 * x + 3);
          break;
        default:
          ADD_FAILURE() << "no comparison for format " << image.format;
          // An unhandled format is a test failure and returns an empty vector, discarding any
          // pixels already converted.
          return {};
      }
      values.insert(values.end(), {r, g, b, a});
    }
  }
  return values;
}

}  // namespace zentu::made
