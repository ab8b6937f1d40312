// Saving surfaces and textures: every file type read back through our own readers with the pixels
// it was given (JPEG within its loss), DDS files with every stored format, level, face and slice kept
// byte for byte, the failures, and the files read by other programs (ImageMagick, pngcheck).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "d3dx/blt/blit.h"
#include "d3dx/core/ref.h"
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/dds_layout.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/save_image.h"
#include "tests/support/headless_device.h"
#include "tests/tex/image_tools.h"

namespace zentu {
namespace {

using made::ReadFileBytes;
using made::ScratchDir;

// Builds a path inside the scratch directory.
std::string Path(const std::string& name) {
  return ScratchDir() + "/" + name;
}

// A smooth picture with alpha, so lossy coders keep it recognisable and every channel varies.
uint32_t PatternArgb(UINT x, UINT y, UINT w, UINT h) {
  // The red and green ramps run from 0 at the first column or row to 255 at the last; std::max
  // keeps a width or height of one from dividing by zero. Alpha falls from 255 and wraps every 200
  // steps, so it stays between 56 and 255.
  const uint32_t r = x * 255 / std::max(1u, w - 1), g = y * 255 / std::max(1u, h - 1);
  const uint32_t b = (x + y) * 255 / std::max(1u, w + h - 2), a = 255 - (x * 7 + y * 3) % 200;
  return a << 24 | r << 16 | g << 8 | b;
}

// 256 entries: a colour ramp, opaque or with falling alpha.
std::vector<PALETTEENTRY> RampPalette(bool alpha) {
  std::vector<PALETTEENTRY> p(256);
  for (unsigned i = 0; i < 256; ++i)
    p[i] = {BYTE(i), BYTE(255 - i), BYTE((i * 5) & 0xFF), BYTE(alpha ? 255 - i / 2 : 255)};
  return p;
}

// Loads the pattern into every level of `surface` through the pixel pipeline.
void FillPattern(IDirect3DSurface8* surface, const PALETTEENTRY* palette) {
  D3DSURFACE_DESC desc = {};
  surface->GetDesc(&desc);
  // The pattern is built at the surface's own size, so the whole ramp fits whatever surface is
  // passed.
  std::vector<uint32_t> argb(size_t(desc.Width) * desc.Height);
  for (UINT y = 0; y < desc.Height; ++y)
    for (UINT x = 0; x < desc.Width; ++x)
      argb[size_t(y) * desc.Width + x] = PatternArgb(x, y, desc.Width, desc.Height);
  const RECT all = {0, 0, LONG(desc.Width), LONG(desc.Height)};
  // Converts the A8R8G8B8 words into the surface's own format with no filtering, passing palette
  // as the destination palette; a failed ASSERT returns only from this function.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(surface, palette, nullptr, argb.data(), D3DFMT_A8R8G8B8, desc.Width * 4,
                                      nullptr, &all, D3DX_FILTER_NONE, 0),
            D3D_OK);
}

// Bytes that differ from level to level and face to face: any DXT or YUV byte is a valid block.
void FillNoise(BYTE* bits, size_t count, uint32_t seed) {
  for (size_t i = 0; i < count; ++i) {
    // Steps a linear congruential generator and keeps its top byte, because the low bits of such a
    // generator repeat quickly; the same seed always yields the same bytes.
    seed = seed * 1664525u + 1013904223u;
    bits[i] = BYTE(seed >> 24);
  }
}

// Rows and bytes per row of one level as stored.
void StoredRows(D3DFORMAT format, UINT w, UINT h, UINT* rows, size_t* rowBytes) {
  // DdsLevelBytes gives the bytes of one stored row and of one whole level; their quotient is the
  // number of stored rows as the DDS layout counts them.
  uint64_t pitch = 0, slice = 0;
  DdsLevelBytes(format, w, h, pitch, slice);
  *rowBytes = size_t(pitch);
  *rows = UINT(slice / pitch);
}

std::vector<BYTE> LevelBytes(const void* bits, UINT pitch, D3DFORMAT format, UINT w, UINT h) {
  UINT rows = 0;
  size_t rowBytes = 0;
  StoredRows(format, w, h, &rows, &rowBytes);
  std::vector<BYTE> out;
  // Copies rowBytes of each row and drops the rest of the pitch, so levels locked with different
  // pitches compare equal when their stored bytes match.
  for (UINT y = 0; y < rows; ++y) {
    const BYTE* row = static_cast<const BYTE*>(bits) + size_t(y) * pitch;
    out.insert(out.end(), row, row + rowBytes);
  }
  return out;
}

// Our pipeline's view of a block of pixels: 32-bit A8R8G8B8 words, row by row.
std::vector<uint32_t> AsArgb(const ImageDesc& source) {
  const UINT w = BoxWidth(source.Region), h = BoxHeight(source.Region);
  std::vector<uint32_t> out(size_t(w) * h);
  ImageDesc dest;
  // The destination is packed at 4 bytes per pixel and one slice deep, so out holds w x h words in
  // row order.
  dest.Bits = out.data();
  dest.Format = D3DFMT_A8R8G8B8;
  dest.RowPitch = w * 4;
  dest.Extent = dest.Region = {0, 0, w, h, 0, 1};
  // A failed Blit is recorded as a test failure and leaves out zero-filled.
  EXPECT_EQ(Blit(dest, source, D3DX_FILTER_NONE), D3D_OK);
  return out;
}

std::vector<uint32_t> SurfaceArgb(IDirect3DSurface8* surface, const PALETTEENTRY* palette, const RECT* rect) {
  D3DSURFACE_DESC desc = {};
  surface->GetDesc(&desc);
  D3DLOCKED_RECT lr = {};
  // An empty result makes Compare report 999, which fails every tolerance.
  if (FAILED(surface->LockRect(&lr, nullptr, D3DLOCK_READONLY))) return {};
  ImageDesc source;
  source.Bits = lr.pBits;
  source.Format = desc.Format;
  source.RowPitch = UINT(lr.Pitch);
  source.Extent = source.Region = {0, 0, desc.Width, desc.Height, 0, 1};
  // The rectangle keeps the whole surface as the extent and narrows only the region that is read.
  if (rect) source.Region = {UINT(rect->left), UINT(rect->top), UINT(rect->right), UINT(rect->bottom), 0, 1};
  source.Palette = palette;
  std::vector<uint32_t> out = AsArgb(source);
  // The unlock comes only after AsArgb has finished reading the locked bits.
  surface->UnlockRect();
  return out;
}

std::vector<uint32_t> DecodedArgb(const DecodedImage& image) {
  ImageDesc source;
  source.Bits = image.pixels;
  source.Format = image.format;
  source.RowPitch = image.rowPitch;
  source.Extent = source.Region = {0, 0, image.width, image.height, 0, 1};
  source.Palette = image.palette;
  return AsArgb(source);
}

// Largest channel difference, and the mean one, over the channels compared.
struct Difference {
  int largest = 0;
  double mean = 0;
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool alpha) {
  Difference d;
  // Differing sizes, or nothing to compare, give 999 for both values, more than any tolerance used
  // here.
  if (a.size() != b.size() || a.empty()) return {999, 999};
  double total = 0;
  const int channels = alpha ? 4 : 3;
  for (size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < channels; ++c) {
      // Byte c of an A8R8G8B8 word: 0 is blue, 1 green, 2 red and 3 alpha; with alpha false the
      // top byte is skipped.
      const int diff = std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF));
      d.largest = std::max(d.largest, diff);
      total += diff;
    }
  // The mean is taken over every channel compared, that is the pixel count times 3 or 4.
  d.mean = total / (double(a.size()) * channels);
  return d;
}

class SaveImage : public ::testing::Test {
 protected:
  test::HeadlessDevice dev;

  // A new texture whose one reference the caller takes over (null on failure).
  IDirect3DTexture8* Texture(UINT w, UINT h, UINT levels, D3DFORMAT format, D3DPOOL pool = D3DPOOL_SCRATCH) {
    IDirect3DTexture8* t = nullptr;
    // Streaming the format makes a creation failure name it.
    EXPECT_EQ(dev->CreateTexture(w, h, levels, 0, format, pool, &t), D3D_OK) << format;
    return t;
  }
};

// ---- Flat file types: read back by our readers in the format the table names, same pixels ----

struct FlatCase {
  const char* name;
  D3DXIMAGE_FILEFORMAT type;
  D3DFORMAT format;
  int palette;  // 0 none, 1 opaque, 2 with alpha
  // The format LoadImageFromMemory gives the saved file, which may differ from the saved format;
  // for example, an X8R8G8B8 BMP reads back as R8G8B8.
  D3DFORMAT readBack;
  int tolerance;  // largest channel difference allowed
  bool alpha;     // whether the file keeps alpha
};

// Format codes that have no D3DFMT name in this file. They are expected as the read-back formats
// of the A2B10G10R10 and G16R16 PNG cases, each within a difference of 1.
constexpr D3DFORMAT kRgb16 = static_cast<D3DFORMAT>(0x36315220), kArgb16 = static_cast<D3DFORMAT>(0x36315241);

// JPEG and PPM compare colour only. JPEG allows large single differences, but the test below also
// holds its mean under 3.
const FlatCase kFlatCases[] = {
    {"BmpArgb", D3DXIFF_BMP, D3DFMT_A8R8G8B8, 0, D3DFMT_A8R8G8B8, 0, true},
    {"BmpXrgb", D3DXIFF_BMP, D3DFMT_X8R8G8B8, 0, D3DFMT_R8G8B8, 0, true},
    {"BmpRgb24", D3DXIFF_BMP, D3DFMT_R8G8B8, 0, D3DFMT_R8G8B8, 0, true},
    {"BmpR5G6B5", D3DXIFF_BMP, D3DFMT_R5G6B5, 0, D3DFMT_R5G6B5, 0, true},
    {"BmpX1R5G5B5", D3DXIFF_BMP, D3DFMT_X1R5G5B5, 0, D3DFMT_X1R5G5B5, 0, true},
    {"BmpA1R5G5B5", D3DXIFF_BMP, D3DFMT_A1R5G5B5, 0, D3DFMT_A8R8G8B8, 0, true},
    {"BmpA4R4G4B4", D3DXIFF_BMP, D3DFMT_A4R4G4B4, 0, D3DFMT_A8R8G8B8, 0, true},
    {"BmpL8", D3DXIFF_BMP, D3DFMT_L8, 0, D3DFMT_P8, 0, true},
    {"BmpA8L8", D3DXIFF_BMP, D3DFMT_A8L8, 0, D3DFMT_A8R8G8B8, 0, true},
    {"BmpP8", D3DXIFF_BMP, D3DFMT_P8, 1, D3DFMT_P8, 0, true},
    {"BmpP8Alpha", D3DXIFF_BMP, D3DFMT_P8, 2, D3DFMT_A8R8G8B8, 0, true},
    {"BmpDxt1", D3DXIFF_BMP, D3DFMT_DXT1, 0, D3DFMT_A8R8G8B8, 0, true},
    {"BmpDxt5", D3DXIFF_BMP, D3DFMT_DXT5, 0, D3DFMT_A8R8G8B8, 0, true},
    {"BmpG16R16", D3DXIFF_BMP, D3DFMT_G16R16, 0, D3DFMT_R8G8B8, 0, true},
    {"BmpV8U8", D3DXIFF_BMP, D3DFMT_V8U8, 0, D3DFMT_R8G8B8, 0, true},
    {"BmpYuy2", D3DXIFF_BMP, D3DFMT_YUY2, 0, D3DFMT_R8G8B8, 0, true},
    {"DibArgb", D3DXIFF_DIB, D3DFMT_A8R8G8B8, 0, D3DFMT_A8R8G8B8, 0, true},
    {"DibR5G6B5", D3DXIFF_DIB, D3DFMT_R5G6B5, 0, D3DFMT_R5G6B5, 0, true},
    {"TgaArgb", D3DXIFF_TGA, D3DFMT_A8R8G8B8, 0, D3DFMT_A8R8G8B8, 0, true},
    {"TgaXrgb", D3DXIFF_TGA, D3DFMT_X8R8G8B8, 0, D3DFMT_R8G8B8, 0, true},
    {"TgaX1R5G5B5", D3DXIFF_TGA, D3DFMT_X1R5G5B5, 0, D3DFMT_X1R5G5B5, 0, true},
    {"TgaA1R5G5B5", D3DXIFF_TGA, D3DFMT_A1R5G5B5, 0, D3DFMT_A1R5G5B5, 0, true},
    {"TgaR5G6B5", D3DXIFF_TGA, D3DFMT_R5G6B5, 0, D3DFMT_R8G8B8, 0, true},
    {"TgaL8", D3DXIFF_TGA, D3DFMT_L8, 0, D3DFMT_L8, 0, true},
    {"TgaA8L8", D3DXIFF_TGA, D3DFMT_A8L8, 0, D3DFMT_A8R8G8B8, 0, true},
    {"TgaP8", D3DXIFF_TGA, D3DFMT_P8, 1, D3DFMT_P8, 0, true},
    {"TgaP8Alpha", D3DXIFF_TGA, D3DFMT_P8, 2, D3DFMT_P8, 0, true},
    {"TgaDxt3", D3DXIFF_TGA, D3DFMT_DXT3, 0, D3DFMT_A8R8G8B8, 0, true},
    {"PngArgb", D3DXIFF_PNG, D3DFMT_A8R8G8B8, 0, D3DFMT_A8R8G8B8, 0, true},
    {"PngXrgb", D3DXIFF_PNG, D3DFMT_X8R8G8B8, 0, D3DFMT_X8R8G8B8, 0, true},
    {"PngR5G6B5", D3DXIFF_PNG, D3DFMT_R5G6B5, 0, D3DFMT_X8R8G8B8, 0, true},
    {"PngL8", D3DXIFF_PNG, D3DFMT_L8, 0, D3DFMT_L8, 0, true},
    {"PngA8L8", D3DXIFF_PNG, D3DFMT_A8L8, 0, D3DFMT_A8L8, 0, true},
    {"PngA4L4", D3DXIFF_PNG, D3DFMT_A4L4, 0, D3DFMT_A8L8, 0, true},
    {"PngP8", D3DXIFF_PNG, D3DFMT_P8, 1, D3DFMT_P8, 0, true},
    {"PngP8Alpha", D3DXIFF_PNG, D3DFMT_P8, 2, D3DFMT_P8, 0, true},
    {"PngA2B10G10R10", D3DXIFF_PNG, D3DFMT_A2B10G10R10, 0, kArgb16, 1, true},
    {"PngG16R16", D3DXIFF_PNG, D3DFMT_G16R16, 0, kRgb16, 1, true},
    {"PngQ8W8V8U8", D3DXIFF_PNG, D3DFMT_Q8W8V8U8, 0, D3DFMT_A8R8G8B8, 0, true},
    {"JpegXrgb", D3DXIFF_JPG, D3DFMT_X8R8G8B8, 0, D3DFMT_X8R8G8B8, 40, false},
    {"JpegArgbDropsAlpha", D3DXIFF_JPG, D3DFMT_A8R8G8B8, 0, D3DFMT_X8R8G8B8, 40, false},
    {"JpegL8", D3DXIFF_JPG, D3DFMT_L8, 0, D3DFMT_L8, 24, false},
    {"PpmXrgb", D3DXIFF_PPM, D3DFMT_X8R8G8B8, 0, D3DFMT_X8R8G8B8, 0, false},
    {"PpmA4R4G4B4", D3DXIFF_PPM, D3DFMT_A4R4G4B4, 0, D3DFMT_X8R8G8B8, 0, false},
};

TEST_F(SaveImage, FlatFilesReadBackWithTheSamePixels) {
  for (const FlatCase& c : kFlatCases) {
    SCOPED_TRACE(c.name);
    const std::vector<PALETTEENTRY> palette = RampPalette(c.palette == 2);
    // Cases with palette 0 pass no palette to either the load or the save.
    const PALETTEENTRY* pal = c.palette ? palette.data() : nullptr;
    // An odd size, so row padding and partial blocks are exercised (DXT needs whole blocks).
    const bool dxt = IsDxtFormat(c.format);
    // Two levels are made but only the top one is filled; a flat file holds that level alone, as
    // MipLevels 1 checks.
    Ref<IDirect3DTexture8> texture(Texture(dxt ? 20 : 21, dxt ? 12 : 13, 2, c.format));
    ASSERT_TRUE(texture);
    Ref<IDirect3DSurface8> top;
    ASSERT_EQ(texture->GetSurfaceLevel(0, top.Put()), D3D_OK);
    FillPattern(top.Get(), pal);

    const std::string file = Path(std::string(c.name) + ".img");
    // The same palette goes to the saver, so a palettised file carries the entries the pattern was
    // loaded with.
    ASSERT_EQ(D3DXSaveTextureToFileA(file.c_str(), c.type, texture.Get(), pal), D3D_OK);
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    DecodedImage image;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(LoadImageFromMemory(image, bytes.data(), bytes.size(), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, c.type == D3DXIFF_DIB ? D3DXIFF_DIB : c.type);
    EXPECT_EQ(image.format, c.readBack);
    EXPECT_EQ(info.MipLevels, 1u);
    // The expected pixels come from the saved surface through the same pipeline, so rounding from
    // the surface's own format shows on both sides and only the file's losses count.
    const std::vector<uint32_t> want = SurfaceArgb(top.Get(), pal, nullptr);
    const std::vector<uint32_t> got = DecodedArgb(image);
    const Difference d = Compare(want, got, c.alpha);
    EXPECT_LE(d.largest, c.tolerance);
    // The mean check keeps JPEG's large tolerance from hiding a picture that is wrong overall.
    if (c.type == D3DXIFF_JPG) {
      EXPECT_LT(d.mean, 3.0);
    }
  }
}

TEST_F(SaveImage, SurfaceRectangleSavesThatPartOnly) {
  Ref<IDirect3DTexture8> texture(Texture(32, 16, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  Ref<IDirect3DSurface8> top;
  ASSERT_EQ(texture->GetSurfaceLevel(0, top.Put()), D3D_OK);
  FillPattern(top.Get(), nullptr);
  // Right and bottom are exclusive: 20 - 3 = 17 columns and 11 - 2 = 9 rows.
  const RECT rect = {3, 2, 20, 11};
  // DDS is also in this loop, and for A8R8G8B8 it must match exactly, like the flat types.
  for (D3DXIMAGE_FILEFORMAT type : {D3DXIFF_BMP, D3DXIFF_TGA, D3DXIFF_PNG, D3DXIFF_DDS}) {
    SCOPED_TRACE(type);
    std::vector<BYTE> bytes;
    ASSERT_EQ(SaveSurfaceToMemory(bytes, type, top.Get(), nullptr, &rect), D3D_OK);
    DecodedImage image;
    ASSERT_EQ(LoadImageFromMemory(image, bytes.data(), bytes.size(), nullptr), D3D_OK);
    EXPECT_EQ(image.width, 17u);
    EXPECT_EQ(image.height, 9u);
    EXPECT_EQ(Compare(SurfaceArgb(top.Get(), nullptr, &rect), DecodedArgb(image), true).largest, 0);
  }
}

TEST_F(SaveImage, DefaultPoolTexturesAreReadThroughACopy) {
  Ref<IDirect3DTexture8> texture;
  // The default-pool texture is filled only through UpdateTexture from a system-memory copy, and
  // the saved file is compared with that copy; colour only, since the format is X8R8G8B8.
  ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, texture.Put()), D3D_OK);
  Ref<IDirect3DTexture8> source(Texture(16, 16, 1, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM));
  Ref<IDirect3DSurface8> sourceTop;
  ASSERT_EQ(source->GetSurfaceLevel(0, sourceTop.Put()), D3D_OK);
  FillPattern(sourceTop.Get(), nullptr);
  ASSERT_EQ(dev->UpdateTexture(source.Get(), texture.Get()), D3D_OK);
  std::vector<BYTE> bytes;
  ASSERT_EQ(SaveTextureToMemory(bytes, D3DXIFF_PNG, texture.Get(), nullptr), D3D_OK);
  DecodedImage image;
  ASSERT_EQ(LoadImageFromMemory(image, bytes.data(), bytes.size(), nullptr), D3D_OK);
  EXPECT_EQ(Compare(SurfaceArgb(sourceTop.Get(), nullptr, nullptr), DecodedArgb(image), false).largest, 0);
}

// ---- DDS: every format the reader reads, all levels, faces and slices, byte for byte ----

// Compares each level of the decoded chain `image` with the bytes `expected` gives for (face, level).
template <class Expected>
void ExpectLevels(const DecodedImage& image, UINT faces, UINT levels, D3DFORMAT format, Expected expected) {
  // Faces are chained through nextFace, and each face's levels through nextLevel; every chain must
  // hold exactly the expected count and then end in null.
  const DecodedImage* face = &image;
  for (UINT f = 0; f < faces; ++f, face = face->nextFace) {
    ASSERT_NE(face, nullptr) << "face " << f;
    const DecodedImage* level = face;
    for (UINT l = 0; l < levels; ++l, level = level->nextLevel) {
      ASSERT_NE(level, nullptr) << "level " << l;
      EXPECT_EQ(level->format, format);
      std::vector<BYTE> got;
      // A volume level has depth slices that lie slicePitch apart; their stored rows are joined in
      // z order, as the volume test stores them.
      for (UINT z = 0; z < level->depth; ++z) {
        const std::vector<BYTE> slice = LevelBytes(level->pixels + size_t(z) * level->slicePitch,
                                                   level->rowPitch, format, level->width, level->height);
        got.insert(got.end(), slice.begin(), slice.end());
      }
      // Comparing with == inside EXPECT_TRUE reports the face and level instead of printing both
      // byte lists.
      EXPECT_TRUE(got == expected(f, l)) << "face " << f << " level " << l;
    }
    EXPECT_EQ(level, nullptr);
  }
  EXPECT_EQ(face, nullptr);
}

TEST_F(SaveImage, DdsKeepsEveryReadableFormatAndLevelAsStored) {
  size_t count = 0;
  // Every row of the DDS format table is saved and read back, so a format added to the table is
  // covered here without any change to the test.
  const DdsFormatRow* rows = DdsFormatRows(&count);
  const std::vector<PALETTEENTRY> palette = RampPalette(true);
  for (size_t i = 0; i < count; ++i) {
    const D3DFORMAT format = rows[i].format;
    SCOPED_TRACE(format);
    Ref<IDirect3DTexture8> texture(Texture(12, 8, 0, format));  // 12x8, 6x4, 3x2, 1x1
    ASSERT_TRUE(texture);
    const UINT levels = texture->GetLevelCount();
    ASSERT_EQ(levels, 4u);
    std::vector<std::vector<BYTE>> stored;
    for (UINT l = 0; l < levels; ++l) {
      D3DSURFACE_DESC desc = {};
      texture->GetLevelDesc(l, &desc);
      D3DLOCKED_RECT lr = {};
      ASSERT_EQ(texture->LockRect(l, &lr, nullptr, 0), D3D_OK);
      UINT rowsOf = 0;
      size_t rowBytes = 0;
      StoredRows(format, desc.Width, desc.Height, &rowsOf, &rowBytes);
      for (UINT y = 0; y < rowsOf; ++y)
        FillNoise(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, rowBytes, i * 31 + l * 7 + y);
      stored.push_back(LevelBytes(lr.pBits, UINT(lr.Pitch), format, desc.Width, desc.Height));
      texture->UnlockRect(l);
    }
    std::vector<BYTE> bytes;
    // The palette goes with every format, but only palettised formats are checked for it below.
    ASSERT_EQ(SaveTextureToMemory(bytes, D3DXIFF_DDS, texture.Get(), palette.data()), D3D_OK);
    DecodedImage image;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(LoadImageFromMemory(image, bytes.data(), bytes.size(), &info), D3D_OK);
    EXPECT_EQ(info.Width, 12u);
    EXPECT_EQ(info.Height, 8u);
    EXPECT_EQ(info.MipLevels, levels);
    EXPECT_EQ(info.Format, format);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    ExpectLevels(image, 1, levels, format, [&](UINT, UINT l) { return stored[l]; });
    if (GetPixelFormatInfo(format)->kind == kKindPalette) {
      ASSERT_NE(image.palette, nullptr);
      // 1024 bytes: 256 entries of 4 bytes each.
      EXPECT_EQ(std::memcmp(image.palette, palette.data(), 1024), 0);
    }
  }
}

TEST_F(SaveImage, DdsCubeKeepsSixFacesWithTheirLevels) {
  Ref<IDirect3DCubeTexture8> cube;
  // An edge of 16 with 3 levels gives 16, 8 and 4 pixels, each a whole number of 4 x 4 DXT5
  // blocks.
  ASSERT_EQ(dev->CreateCubeTexture(16, 3, 0, D3DFMT_DXT5, D3DPOOL_MANAGED, cube.Put()), D3D_OK);
  std::vector<BYTE> stored[6][3];
  for (UINT f = 0; f < 6; ++f)
    for (UINT l = 0; l < 3; ++l) {
      D3DSURFACE_DESC desc = {};
      cube->GetLevelDesc(l, &desc);
      D3DLOCKED_RECT lr = {};
      ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), l, &lr, nullptr, 0), D3D_OK);
      UINT rows = 0;
      size_t rowBytes = 0;
      StoredRows(D3DFMT_DXT5, desc.Width, desc.Height, &rows, &rowBytes);
      for (UINT y = 0; y < rows; ++y)
        FillNoise(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, rowBytes, f * 100 + l * 10 + y);
      stored[f][l] = LevelBytes(lr.pBits, UINT(lr.Pitch), D3DFMT_DXT5, desc.Width, desc.Height);
      cube->UnlockRect(D3DCUBEMAP_FACES(f), l);
    }
  const std::string file = Path("cube.dds");
  ASSERT_EQ(D3DXSaveTextureToFileA(file.c_str(), D3DXIFF_DDS, cube.Get(), nullptr), D3D_OK);
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  DecodedImage image;
  D3DXIMAGE_INFO info = {};
  ASSERT_EQ(LoadImageFromMemory(image, bytes.data(), bytes.size(), &info), D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(info.MipLevels, 3u);
  ExpectLevels(image, 6, 3, D3DFMT_DXT5, [&](UINT f, UINT l) { return stored[f][l]; });

  // The flat types take the top level of the positive-X face.
  std::vector<BYTE> flat;
  ASSERT_EQ(SaveTextureToMemory(flat, D3DXIFF_TGA, cube.Get(), nullptr), D3D_OK);
  DecodedImage top;
  ASSERT_EQ(LoadImageFromMemory(top, flat.data(), flat.size(), nullptr), D3D_OK);
  Ref<IDirect3DSurface8> positiveX;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_POSITIVE_X, 0, positiveX.Put()), D3D_OK);
  // Both sides decode the same DXT5 blocks through the same pipeline, so they must match exactly.
  EXPECT_EQ(Compare(SurfaceArgb(positiveX.Get(), nullptr, nullptr), DecodedArgb(top), true).largest, 0);

  // And it makes a cube texture again.
  Ref<IDirect3DCubeTexture8> again;
  // Reads the file back into a device cube texture, not only into memory as above.
  EXPECT_EQ(D3DXCreateCubeTextureFromFileA(dev.get(), file.c_str(), again.Put()), D3D_OK);
}

TEST_F(SaveImage, DdsVolumeKeepsEverySliceOfEveryLevel) {
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_L8, D3DFMT_R5G6B5}) {
    SCOPED_TRACE(format);
    Ref<IDirect3DVolumeTexture8> volume;
    // 8 x 8 x 4 with 3 levels: 8 x 8 x 4, then 4 x 4 x 2, then 2 x 2 x 1.
    ASSERT_EQ(dev->CreateVolumeTexture(8, 8, 4, 3, 0, format, D3DPOOL_SYSTEMMEM, volume.Put()), D3D_OK);
    std::vector<BYTE> stored[3];
    for (UINT l = 0; l < 3; ++l) {
      D3DVOLUME_DESC desc = {};
      volume->GetLevelDesc(l, &desc);
      D3DLOCKED_BOX lb = {};
      ASSERT_EQ(volume->LockBox(l, &lb, nullptr, 0), D3D_OK);
      UINT rows = 0;
      size_t rowBytes = 0;
      StoredRows(format, desc.Width, desc.Height, &rows, &rowBytes);
      for (UINT z = 0; z < desc.Depth; ++z) {
        BYTE* slice = static_cast<BYTE*>(lb.pBits) + z * lb.SlicePitch;
        for (UINT y = 0; y < rows; ++y) FillNoise(slice + y * lb.RowPitch, rowBytes, l * 100 + z * 10 + y);
        const std::vector<BYTE> b = LevelBytes(slice, UINT(lb.RowPitch), format, desc.Width, desc.Height);
        // Each level's slices are joined in z order, the order in which ExpectLevels reads them
        // back.
        stored[l].insert(stored[l].end(), b.begin(), b.end());
      }
      volume->UnlockBox(l);
    }
    std::vector<BYTE> bytes;
    ASSERT_EQ(SaveTextureToMemory(bytes, D3DXIFF_DDS, volume.Get(), nullptr), D3D_OK);
    DecodedImage image;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(LoadImageFromMemory(image, bytes.data(), bytes.size(), &info), D3D_OK);
    EXPECT_EQ(info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_EQ(info.Depth, 4u);
    EXPECT_EQ(info.MipLevels, 3u);
    ExpectLevels(image, 1, 3, format, [&](UINT, UINT l) { return stored[l]; });

    // The flat types take the first slice of the top level.
    ASSERT_EQ(SaveTextureToMemory(bytes, D3DXIFF_PNG, volume.Get(), nullptr), D3D_OK);
    DecodedImage flat;
    ASSERT_EQ(LoadImageFromMemory(flat, bytes.data(), bytes.size(), nullptr), D3D_OK);
    EXPECT_EQ(flat.width, 8u);
    EXPECT_EQ(flat.height, 8u);
  }
}

TEST_F(SaveImage, DdsSurfaceRectangleKeepsAlignedBlocksAndConvertsTheRest) {
  Ref<IDirect3DTexture8> texture(Texture(64, 64, 1, D3DFMT_DXT5, D3DPOOL_MANAGED));
  Ref<IDirect3DSurface8> top;
  ASSERT_EQ(texture->GetSurfaceLevel(0, top.Put()), D3D_OK);
  FillPattern(top.Get(), nullptr);
  D3DLOCKED_RECT lr = {};
  ASSERT_EQ(top->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<BYTE> blocks;  // the blocks of rows 4..11, columns 4..11
  for (UINT by = 1; by < 3; ++by) {
    // A locked DXT5 pitch steps one row of 4 x 4 blocks, and each block takes 16 bytes; so offset
    // 16 starts at block column 1 (pixels 4 to 7), and 32 bytes cover block columns 1 and 2.
    const BYTE* row = static_cast<const BYTE*>(lr.pBits) + by * lr.Pitch + 16;
    blocks.insert(blocks.end(), row, row + 32);
  }
  top->UnlockRect();

  const RECT aligned = {4, 4, 12, 12};
  std::vector<BYTE> bytes;
  ASSERT_EQ(SaveSurfaceToMemory(bytes, D3DXIFF_DDS, top.Get(), nullptr, &aligned), D3D_OK);
  // The aligned save holds only the header and those 64 bytes, so the blocks were copied rather
  // than encoded again.
  ASSERT_EQ(bytes.size(), kDdsHeaderEnd + blocks.size());
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), bytes.begin() + kDdsHeaderEnd));

  // The rectangle starts at x 1 and y 2, inside blocks, so its 50 x 37 pixels must be decoded and
  // encoded again.
  const RECT unaligned = {1, 2, 51, 39};
  ASSERT_EQ(SaveSurfaceToMemory(bytes, D3DXIFF_DDS, top.Get(), nullptr, &unaligned), D3D_OK);
  DecodedImage image;
  ASSERT_EQ(LoadImageFromMemory(image, bytes.data(), bytes.size(), nullptr), D3D_OK);
  EXPECT_EQ(image.format, D3DFMT_DXT5);
  EXPECT_EQ(image.width, 50u);
  EXPECT_EQ(image.height, 37u);
  // Blocks regrouped around other pixels: within the block coder's error, not equal.
  EXPECT_LT(Compare(SurfaceArgb(top.Get(), nullptr, &unaligned), DecodedArgb(image), true).mean, 3.0);
}

// ---- Failures ----

TEST_F(SaveImage, BadArgumentsAreRefusedAndWriteNothing) {
  Ref<IDirect3DTexture8> texture(Texture(8, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  Ref<IDirect3DSurface8> top;
  ASSERT_EQ(texture->GetSurfaceLevel(0, top.Put()), D3D_OK);
  const std::string file = Path("refused.bmp");
  // outside reaches x 9 on an 8-wide surface, empty has zero width, and inverted has its left edge
  // beyond its right.
  const RECT outside = {0, 0, 9, 8}, empty = {2, 2, 2, 5}, inverted = {4, 0, 2, 8};
  struct Case {
    const char* name;
    HRESULT hr;
  } cases[] = {
      {"null file", D3DXSaveSurfaceToFileA(nullptr, D3DXIFF_BMP, top.Get(), nullptr, nullptr)},
      {"empty file name", D3DXSaveSurfaceToFileA("", D3DXIFF_BMP, top.Get(), nullptr, nullptr)},
      {"null surface", D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_BMP, nullptr, nullptr, nullptr)},
      {"null texture", D3DXSaveTextureToFileA(file.c_str(), D3DXIFF_BMP, nullptr, nullptr)},
      {"unknown type",
       D3DXSaveSurfaceToFileA(file.c_str(), D3DXIMAGE_FILEFORMAT(7), top.Get(), nullptr, nullptr)},
      {"placeholder type", D3DXSaveTextureToFileA(file.c_str(), D3DXIFF_FORCE_DWORD, texture.Get(), nullptr)},
      {"rect outside", D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_BMP, top.Get(), nullptr, &outside)},
      {"empty rect", D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_BMP, top.Get(), nullptr, &empty)},
      {"inverted rect", D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_BMP, top.Get(), nullptr, &inverted)},
  };
  // Every result was taken when cases was built, so all the calls ran before any of them is
  // checked, and before the file's absence is.
  for (const Case& c : cases) EXPECT_EQ(c.hr, D3DERR_INVALIDCALL) << c.name;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SaveImage, UnwritablePlacesFailAndLeaveNoPartialFile) {
  Ref<IDirect3DTexture8> texture(Texture(8, 8, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  // A missing parent folder fails with E_FAIL.
  EXPECT_EQ(D3DXSaveTextureToFileA((ScratchDir() + "/no/such/folder/x.png").c_str(), D3DXIFF_PNG,
                                   texture.Get(), nullptr),
            E_FAIL);
  // A folder in the way: the rename fails, and the temporary file must go.
  const std::string folder = Path("in-the-way");
  std::filesystem::create_directory(folder);
  std::filesystem::create_directory(folder + "/child");
  EXPECT_EQ(D3DXSaveTextureToFileA((folder + "/child").c_str(), D3DXIFF_PNG, texture.Get(), nullptr), E_FAIL);
  size_t entries = 0;
  // Only child may remain; any other entry would be a leftover temporary file.
  for (auto& e : std::filesystem::directory_iterator(folder)) entries += e.path().filename() != "child";
  EXPECT_EQ(entries, 0u);
}

TEST_F(SaveImage, DepthFormatsWithoutACodecFail) {
  Ref<IDirect3DTexture8> texture(Texture(8, 8, 1, D3DFMT_D24S8));
  ASSERT_TRUE(texture);
  // The preset bytes show whether a failed save touched the output.
  std::vector<BYTE> bytes = {1, 2, 3};
  for (D3DXIMAGE_FILEFORMAT type : {D3DXIFF_BMP, D3DXIFF_PNG, D3DXIFF_DDS}) {
    EXPECT_EQ(SaveTextureToMemory(bytes, type, texture.Get(), nullptr), E_FAIL) << type;
    EXPECT_EQ(bytes.size(), 3u) << "the output is replaced only on success";
  }
}

TEST_F(SaveImage, SavingReplacesAnExistingFileWhole) {
  const std::string file = Path("replace.tga");
  made::WriteFileBytes(file, std::vector<uint8_t>(100000, 0xAB));
  Ref<IDirect3DTexture8> texture(Texture(4, 4, 1, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED));
  ASSERT_EQ(D3DXSaveTextureToFileA(file.c_str(), D3DXIFF_TGA, texture.Get(), nullptr), D3D_OK);
  // 18 header bytes plus 16 pixels of 3 bytes: the X8R8G8B8 texture is saved at 24 bits, and
  // nothing of the old 100000 bytes remains.
  EXPECT_EQ(std::filesystem::file_size(file), 18u + 4 * 4 * 3);
  struct stat st = {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // umask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // The mask is compared against 0777, so only the permission bits count.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the mode a newly created file gets";
}

#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves address space of its own
// Under an address-space cap that leaves a megabyte free, saving a 16-megabyte texture cannot get its
// working memory: every file type answers E_OUTOFMEMORY, nothing is thrown and no file is left.
TEST_F(SaveImage, OutOfMemoryIsAResultAndLeavesNoFile) {
  // The children start afresh: memory that earlier tests freed would otherwise lie inside the cap.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 2048 x 2048 pixels of 4 bytes make the 16 megabytes.
  Ref<IDirect3DTexture8> texture(Texture(2048, 2048, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
  ASSERT_TRUE(texture);
  // Runs inside each child: it reads the program's size in pages from the first field of
  // /proc/self/statm and caps the address space at that many bytes plus 1 MiB.
  auto capAddressSpace = [] {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    // Exit codes 3 and 4 mark a cap that could not be read or set, apart from 1, which marks a
    // wrong result.
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(3);
    std::fclose(statm);
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    // The soft and hard limits are equal, so the child cannot raise the cap again.
    const rlimit cap = {now + (1u << 20), now + (1u << 20)};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(4);
  };
  for (D3DXIMAGE_FILEFORMAT type :
       {D3DXIFF_BMP, D3DXIFF_TGA, D3DXIFF_PNG, D3DXIFF_JPG, D3DXIFF_PPM, D3DXIFF_DDS}) {
    SCOPED_TRACE(type);
    // Each type gets its own file name, so a file left by one case is not taken for another's.
    const std::string file = Path("capped-" + std::to_string(type));
    // std::_Exit ends the child without running destructors or atexit handlers, which would
    // otherwise run under the cap.
    EXPECT_EXIT(
        {
          capAddressSpace();
          const HRESULT hr = D3DXSaveTextureToFileA(file.c_str(), type, texture.Get(), nullptr);
          std::_Exit(hr == E_OUTOFMEMORY && !std::filesystem::exists(file) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}
#endif

}  // namespace
}  // namespace zentu
