// Files we save, read by other programs: ImageMagick decodes our BMP, TGA, PNG, JPEG, PPM and DDS files
// to the pixels our own pipeline sees, and pngcheck finds nothing wrong in our PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "d3dx/blt/blit.h"
#include "d3dx/core/ref.h"
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/save_image.h"
#include "tests/support/headless_device.h"
#include "tests/tex/image_tools.h"

namespace zentu {
namespace {

using made::ReadFileBytes;
using made::RunTool;
using made::ScratchDir;
using made::WriteFileBytes;

bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A smooth picture with alpha in every channel's range, so block coders keep it close.
uint32_t PatternArgb(UINT x, UINT y, UINT w, UINT h) {
  const uint32_t r = x * 255 / (w - 1), g = y * 255 / (h - 1), b = (x + y) * 255 / (w + h - 2);
  const uint32_t a = 255 - (x * 7 + y * 3) % 200;
  return a << 24 | r << 16 | g << 8 | b;
}

std::vector<PALETTEENTRY> RampPalette(bool alpha) {
  std::vector<PALETTEENTRY> p(256);
  for (unsigned i = 0; i < 256; ++i)
    p[i] = {BYTE(i), BYTE(255 - i), BYTE((i * 5) & 0xFF), BYTE(alpha ? 255 - i / 2 : 255)};
  return p;
}

// The file's top image as our readers and pipeline see it: 16-bit RGBA (8-bit values times 257).
made::Rgba16 OurRgba16(const std::vector<uint8_t>& file) {
  DecodedImage image;
  if (FAILED(LoadImageFromMemory(image, file.data(), file.size(), nullptr))) return {};
  std::vector<uint32_t> argb(size_t(image.width) * image.height);
  ImageDesc dest, source;
  dest.Bits = argb.data();
  dest.Format = D3DFMT_A8R8G8B8;
  dest.RowPitch = image.width * 4;
  dest.Extent = dest.Region = {0, 0, image.width, image.height, 0, 1};
  source.Bits = image.pixels;
  source.Format = image.format;
  source.RowPitch = image.rowPitch;
  source.Extent = source.Region = dest.Region;
  source.Palette = image.palette;
  if (FAILED(Blit(dest, source, D3DX_FILTER_NONE))) return {};
  made::Rgba16 out;
  for (uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) out.push_back(uint16_t(((p >> shift) & 0xFF) * 257));
  return out;
}

// What ImageMagick decodes the first image of `file` to.
made::Rgba16 MagickRgba16(const std::string& file) {
  if (!RunTool("convert '" + file + "[0]' -depth 16 -endian LSB rgba:'" + file + ".rgba'")) return {};
  const std::vector<uint8_t> bytes = ReadFileBytes(ScratchDir() + "/" + file + ".rgba");
  made::Rgba16 values(bytes.size() / 2);
  for (size_t i = 0; i < values.size(); ++i) values[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return values;
}

struct InteropCase {
  const char* name;
  D3DXIMAGE_FILEFORMAT type;
  D3DFORMAT format;
  int palette;    // 0 none, 1 opaque, 2 with alpha
  int tolerance;  // largest difference in 8-bit steps
};

// ImageMagick widens 5 and 6-bit channels of BMP and DDS files by scaling, where we repeat the top
// bits, and rounds DXT colours its own way: one 8-bit step apart at most. Its DDS reader (6.9.11) takes
// no X1R5G5B5, A8L8 or A8 file, and no bump, palette or YUV format; nvidia-texture-tools, the other
// independent DDS reader, is not in Debian 12.
const InteropCase kCases[] = {
    {"argb.bmp", D3DXIFF_BMP, D3DFMT_A8R8G8B8, 0, 0},
    {"xrgb.bmp", D3DXIFF_BMP, D3DFMT_X8R8G8B8, 0, 0},
    {"r5g6b5.bmp", D3DXIFF_BMP, D3DFMT_R5G6B5, 0, 1},
    {"x1r5g5b5.bmp", D3DXIFF_BMP, D3DFMT_X1R5G5B5, 0, 1},
    {"p8.bmp", D3DXIFF_BMP, D3DFMT_P8, 1, 0},
    {"l8.bmp", D3DXIFF_BMP, D3DFMT_L8, 0, 0},
    {"argb.tga", D3DXIFF_TGA, D3DFMT_A8R8G8B8, 0, 0},
    {"xrgb.tga", D3DXIFF_TGA, D3DFMT_X8R8G8B8, 0, 0},
    {"x1r5g5b5.tga", D3DXIFF_TGA, D3DFMT_X1R5G5B5, 0, 0},
    {"a1r5g5b5.tga", D3DXIFF_TGA, D3DFMT_A1R5G5B5, 0, 0},
    {"l8.tga", D3DXIFF_TGA, D3DFMT_L8, 0, 0},
    {"p8.tga", D3DXIFF_TGA, D3DFMT_P8, 1, 0},
    {"p8alpha.tga", D3DXIFF_TGA, D3DFMT_P8, 2, 0},
    {"argb.png", D3DXIFF_PNG, D3DFMT_A8R8G8B8, 0, 0},
    {"xrgb.png", D3DXIFF_PNG, D3DFMT_X8R8G8B8, 0, 0},
    {"l8.png", D3DXIFF_PNG, D3DFMT_L8, 0, 0},
    {"a8l8.png", D3DXIFF_PNG, D3DFMT_A8L8, 0, 0},
    {"p8.png", D3DXIFF_PNG, D3DFMT_P8, 1, 0},
    {"p8alpha.png", D3DXIFF_PNG, D3DFMT_P8, 2, 0},
    {"a2b10g10r10.png", D3DXIFF_PNG, D3DFMT_A2B10G10R10, 0, 1},
    {"g16r16.png", D3DXIFF_PNG, D3DFMT_G16R16, 0, 1},
    {"xrgb.jpg", D3DXIFF_JPG, D3DFMT_X8R8G8B8, 0, 3},
    {"l8.jpg", D3DXIFF_JPG, D3DFMT_L8, 0, 1},
    {"xrgb.ppm", D3DXIFF_PPM, D3DFMT_X8R8G8B8, 0, 0},
    {"dxt1.dds", D3DXIFF_DDS, D3DFMT_DXT1, 0, 1},
    {"dxt3.dds", D3DXIFF_DDS, D3DFMT_DXT3, 0, 1},
    {"dxt5.dds", D3DXIFF_DDS, D3DFMT_DXT5, 0, 1},
    {"argb.dds", D3DXIFF_DDS, D3DFMT_A8R8G8B8, 0, 0},
    {"xrgb.dds", D3DXIFF_DDS, D3DFMT_X8R8G8B8, 0, 0},
    {"rgb.dds", D3DXIFF_DDS, D3DFMT_R8G8B8, 0, 0},
    {"r5g6b5.dds", D3DXIFF_DDS, D3DFMT_R5G6B5, 0, 1},
    {"a1r5g5b5.dds", D3DXIFF_DDS, D3DFMT_A1R5G5B5, 0, 1},
    {"a4r4g4b4.dds", D3DXIFF_DDS, D3DFMT_A4R4G4B4, 0, 1},
    {"l8.dds", D3DXIFF_DDS, D3DFMT_L8, 0, 0},
};

class SaveInterop : public ::testing::Test {
 protected:
  test::HeadlessDevice dev;

  // Saves a 24 × 16 texture of `c.format` with three levels holding the pattern.
  std::vector<uint8_t> Saved(const InteropCase& c) {
    const std::vector<PALETTEENTRY> palette = RampPalette(c.palette == 2);
    const PALETTEENTRY* pal = c.palette ? palette.data() : nullptr;
    Ref<IDirect3DTexture8> texture;
    EXPECT_EQ(dev->CreateTexture(24, 16, 3, 0, c.format, D3DPOOL_SCRATCH, texture.Put()), D3D_OK);
    if (!texture) return {};
    for (UINT l = 0; l < 3; ++l) {
      D3DSURFACE_DESC desc = {};
      texture->GetLevelDesc(l, &desc);
      std::vector<uint32_t> argb;
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
          argb.push_back(PatternArgb(x, y, std::max(2u, desc.Width), std::max(2u, desc.Height)));
      Ref<IDirect3DSurface8> surface;
      texture->GetSurfaceLevel(l, surface.Put());
      const RECT all = {0, 0, LONG(desc.Width), LONG(desc.Height)};
      EXPECT_EQ(D3DXLoadSurfaceFromMemory(surface.Get(), pal, nullptr, argb.data(), D3DFMT_A8R8G8B8,
                                          desc.Width * 4, nullptr, &all, D3DX_FILTER_NONE, 0),
                D3D_OK);
    }
    std::vector<BYTE> bytes;
    EXPECT_EQ(SaveTextureToMemory(bytes, c.type, texture.Get(), pal), D3D_OK);
    return bytes;
  }
};

TEST_F(SaveInterop, ImageMagickDecodesOurFilesToOurPixels) {
  if (!HaveTool("identify") || !HaveTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  for (const InteropCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = Saved(c);
    ASSERT_FALSE(bytes.empty());
    WriteFileBytes(ScratchDir() + "/" + c.name, bytes);
    const made::Rgba16 ours = OurRgba16(bytes);
    const made::Rgba16 theirs = MagickRgba16(c.name);
    ASSERT_EQ(ours.size(), 24u * 16 * 4);
    ASSERT_EQ(theirs.size(), ours.size());
    int largest = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      largest = std::max(largest, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(largest, c.tolerance * 257 + 128) << "in 16-bit steps";
  }
}

TEST_F(SaveInterop, PngcheckFindsNoFault) {
  if (!HaveTool("pngcheck")) GTEST_SKIP() << "pngcheck is not installed";
  for (const InteropCase& c : kCases) {
    if (c.type != D3DXIFF_PNG) continue;
    SCOPED_TRACE(c.name);
    const std::string file = std::string("check-") + c.name;
    WriteFileBytes(ScratchDir() + "/" + file, Saved(c));
    EXPECT_TRUE(RunTool("pngcheck -q '" + file + "' >/dev/null"));
  }
}

}  // namespace
}  // namespace zentu
