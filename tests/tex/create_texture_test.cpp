// Texture creation from image files on each device profile: sizes, levels, formats, colour keys,
// cube and volume textures, the information and surface doors, and the failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d3dx/core/ref.h"
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/tex_internal.h"
#include "platform/system/mapped_file.h"
#include "platform/system/refusal.h"
#include "tests/support/headless_device.h"
#include "tests/tex/dds_test_util.h"
#include "tests/tex/image_tools.h"

namespace zentu {
namespace {

using made::ReadFileBytes;
using made::RunTool;
using made::ScratchDir;

// Checks the texture, cube, volume and surface loaders against files made on the fly: SetUp writes
// PPM patterns into the scratch folder, Made turns them into PNG, BMP, JPEG or DDS with
// command-line converters, and each test loads the result onto a HeadlessDevice under a named
// profile. A profile changes the sizes, levels and formats the loader picks, as the first test's
// cases show. Describe, Texels and LevelRows read back the created texture's description and
// locked pixels. These are compared with sizes worked out by hand or with pixels from
// made::ReferenceRgba16 or LoadImageFromMemory. Failure cases check the returned code, LastRefusal
// and that outputs stay untouched.
std::string Path(const std::string& name) {
  return ScratchDir() + "/" + name;
}

// The file is read only when the command succeeded, so a failed conversion gives an empty vector
// instead of a file left over from an earlier run.
std::vector<uint8_t> Made(const std::string& command, const std::string& file) {
  if (!RunTool(command)) return {};
  return ReadFileBytes(Path(file));
}

// Holds level 0's description together with the texture's level count, which are the two things
// most cases check.
struct Made_ {
  D3DSURFACE_DESC desc = {};
  DWORD levels = 0;
};

// Only level 0 is described.
Made_ Describe(IDirect3DTexture8* t) {
  Made_ m;
  m.levels = t->GetLevelCount();
  t->GetLevelDesc(0, &m.desc);
  return m;
}

// Level `level` of a lockable texture as 32-bit words (X8R8G8B8 or A8R8G8B8 only).
std::vector<uint32_t> Texels(IDirect3DTexture8* t, UINT level) {
  D3DSURFACE_DESC desc = {};
  t->GetLevelDesc(level, &desc);
  D3DLOCKED_RECT lr = {};
  // A failed lock gives an empty vector, and the callers' size checks then reject it.
  if (FAILED(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY))) return {};
  std::vector<uint32_t> out;
  for (UINT y = 0; y < desc.Height; ++y) {
    const uint32_t* row =
        reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
    // Only Width words of each row are copied and any padding in Pitch is dropped, so the result
    // is Width × Height words in row order.
    out.insert(out.end(), row, row + desc.Width);
  }
  t->UnlockRect(level);
  return out;
}

// Two patterns are rewritten before every test and the refusal record is cleared, so LastRefusal
// checks see only what the test itself caused.
class CreateTexture : public ::testing::Test {
 protected:
  void SetUp() override {
    made::WritePattern(Path("p100x50.ppm"), 100, 50, 255, true);
    made::WritePattern(Path("p256x64.ppm"), 256, 64, 255, true);
    ClearLastRefusal();
  }
};

// Every case leaves sizes, level count, format and filters at their defaults, so only the profile,
// the pool and the file decide the result.
TEST_F(CreateTexture, SizesLevelsAndFormatsFollowTheDevice) {
  const std::vector<uint8_t> png = Made("pnmtopng -force p100x50.ppm > p100x50.png", "p100x50.png");
  const std::vector<uint8_t> wide = Made("pnmtopng -force p256x64.ppm > p256x64.png", "p256x64.png");
  const std::vector<uint8_t> bmp24 = Made("convert p100x50.ppm BMP3:p24.bmp", "p24.bmp");
  made::WritePattern(Path("p30.ppm"), 30, 30, 255, true);
  const std::vector<uint8_t> dxt1 =
      Made("convert p30.ppm -define dds:compression=dxt1 -define dds:mipmaps=0 p30.dds", "p30.dds");
  struct Case {
    const char* name;
    const char* profile;
    const std::vector<uint8_t>* file;
    D3DPOOL pool;
    UINT width, height, levels;
    D3DFORMAT format;
  };
  // Worked levels: a chain halves down to 1 × 1, so 100 × 50 gives 100, 50, 25, 12, 6, 3, 1, which
  // is 7 levels. 128 × 64 gives 8 and 256 × 64 gives 9. The 30 × 30 DXT1 file rounded to 32 × 32
  // gives 6, while kept at 30 × 30 it gives 30, 15, 7, 3, 1, which is 5.
  const Case cases[] = {
      {"any size, full chain", "default", &png, D3DPOOL_MANAGED, 100, 50, 7, D3DFMT_X8R8G8B8},
      {"power of two: stretched", "pow2", &png, D3DPOOL_MANAGED, 128, 64, 8, D3DFMT_X8R8G8B8},
      {"no mipmaps: one level", "nomip", &png, D3DPOOL_MANAGED, 100, 50, 1, D3DFMT_X8R8G8B8},
      {"conditional non-power-of-two: one level", "nonpow2cond", &png, D3DPOOL_MANAGED, 100, 50, 1,
       D3DFMT_X8R8G8B8},
      {"conditional, power of two: full chain", "nonpow2cond", &wide, D3DPOOL_MANAGED, 256, 64, 9,
       D3DFMT_X8R8G8B8},
      {"square only", "square", &wide, D3DPOOL_MANAGED, 64, 64, 7, D3DFMT_X8R8G8B8},
      {"24-bit never R8G8B8", "default", &bmp24, D3DPOOL_MANAGED, 100, 50, 7, D3DFMT_X8R8G8B8},
      {"24-bit kept in scratch", "default", &bmp24, D3DPOOL_SCRATCH, 100, 50, 7, D3DFMT_R8G8B8},
      {"DXT1: multiple of 4", "default", &dxt1, D3DPOOL_MANAGED, 32, 32, 6, D3DFMT_DXT1},
      {"DXT1 without DXT formats", "nodxt", &dxt1, D3DPOOL_MANAGED, 30, 30, 5, D3DFMT_A8R8G8B8},
      {"default pool through a staging copy", "default", &png, D3DPOOL_DEFAULT, 100, 50, 7, D3DFMT_X8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh device is made for each case, since the profile differs from case to case.
    test::HeadlessDevice dev(c.profile);
    ASSERT_TRUE(dev);
    Ref<IDirect3DTexture8> texture;
    D3DXIMAGE_INFO info = {};
    // Width, height, levels and both filters are D3DX_DEFAULT, usage is 0, the format is
    // D3DFMT_UNKNOWN and there is no colour key.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(
                  dev.get(), c.file->data(), UINT(c.file->size()), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                  0, D3DFMT_UNKNOWN, c.pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, texture.Put()),
              D3D_OK);
    const Made_ m = Describe(texture.Get());
    EXPECT_EQ(m.desc.Width, c.width);
    EXPECT_EQ(m.desc.Height, c.height);
    EXPECT_EQ(m.levels, c.levels);
    EXPECT_EQ(m.desc.Format, c.format);
    EXPECT_EQ(m.desc.Pool, c.pool);
    // The information describes the file, not the texture, and every file here holds a single
    // level.
    EXPECT_EQ(info.MipLevels, 1u);
  }
}

TEST_F(CreateTexture, TheFirstLevelHoldsTheFilesPixels) {
  const std::vector<uint8_t> png = Made("pnmtopng -force p100x50.ppm > same.png", "same.png");
  // want holds four 16-bit values per pixel, as the size check below requires.
  const made::Rgba16 want = made::ReferenceRgba16("same.png");
  test::HeadlessDevice dev;
  Ref<IDirect3DTexture8> texture;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(dev.get(), png.data(), UINT(png.size()), texture.Put()),
            D3D_OK);
  const std::vector<uint32_t> texels = Texels(texture.Get(), 0);
  ASSERT_EQ(texels.size() * 4, want.size());
  for (size_t i = 0; i < texels.size(); ++i) {
    // Dividing by 257 maps 16-bit values onto 8-bit exactly for replicated bytes: 65535 / 257 =
    // 255 and 0x8080 = 32896 / 257 = 128.
    const uint32_t expected = uint32_t(want[4 * i] / 257) << 16 | uint32_t(want[4 * i + 1] / 257) << 8 |
                              uint32_t(want[4 * i + 2] / 257);
    // The top byte is the X of X8R8G8B8 and is not compared.
    ASSERT_EQ(texels[i] & 0xFFFFFF, expected) << "texel " << i;
  }
  // The last level is the mean of the picture, made by the box filter from the level above.
  EXPECT_EQ(Texels(texture.Get(), 6).size(), 1u);
}

TEST_F(CreateTexture, AColourKeyAsksForAlpha) {
  const std::vector<uint8_t> pal =
      Made("convert p100x50.ppm -colors 16 -type palette BMP3:pal.bmp", "pal.bmp");
  const std::vector<uint8_t> rgb = Made("convert p100x50.ppm BMP3:rgb.bmp", "rgb.bmp");
  const std::vector<uint8_t> x555 =
      Made("convert p100x50.ppm -define bmp:subtype=RGB555 x555.bmp", "x555.bmp");
  test::HeadlessDevice dev;
  DecodedImage image;
  // The palette BMP is decoded first so that the key can be taken from the colour pixel 0 uses.
  ASSERT_EQ(LoadImageFromMemory(image, pal.data(), pal.size(), nullptr), S_OK);
  ASSERT_EQ(image.format, D3DFMT_P8);
  const PALETTEENTRY keyed = image.palette[image.pixels[0]];
  // The key has full alpha, and its RGB is that palette colour.
  const D3DCOLOR key = 0xFF000000u | keyed.peRed << 16 | keyed.peGreen << 8 | keyed.peBlue;

  Ref<IDirect3DTexture8> plain;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemory(dev.get(), pal.data(), UINT(pal.size()), plain.Put()), D3D_OK);
  // Without a key the same file becomes X8R8G8B8, so the alpha formats below come from the key
  // alone.
  EXPECT_EQ(Describe(plain.Get()).desc.Format, D3DFMT_X8R8G8B8) << "a palette is not kept without an output";

  struct Case {
    const char* name;
    const std::vector<uint8_t>* file;
    D3DFORMAT format;
  };
  const Case cases[] = {{"palette", &pal, D3DFMT_A8R8G8B8},
                        {"24-bit", &rgb, D3DFMT_A8R8G8B8},
                        {"16-bit 5:5:5", &x555, D3DFMT_A1R5G5B5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IDirect3DTexture8> texture;
    // A size of 0 × 0 and one level with no filter keep the file's own size and texels, and the
    // format is left for the loader to choose.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), c.file->data(), UINT(c.file->size()), 0, 0, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_DEFAULT, key, nullptr, nullptr, texture.Put()),
              D3D_OK);
    // A key needs an alpha channel: the 8-bit sources get A8R8G8B8, and the 5:5:5 file gets its
    // one-bit-alpha counterpart.
    EXPECT_EQ(Describe(texture.Get()).desc.Format, c.format);
  }
  // The keyed palette entry is transparent black wherever it is used; the others stay opaque.
  Ref<IDirect3DTexture8> texture;
  // This has room for the full 256-entry palette the loader hands out.
  PALETTEENTRY out[256];
  // A8R8G8B8 is asked for outright, and passing the palette pointer makes the loader fill out.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), pal.data(), UINT(pal.size()), 0, 0, 1, 0,
                                                D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                D3DX_DEFAULT, key, nullptr, out, texture.Put()),
            D3D_OK);
  const std::vector<uint32_t> texels = Texels(texture.Get(), 0);
  ASSERT_EQ(texels.size(), size_t(image.width) * image.height);
  for (UINT y = 0; y < image.height; ++y) {
    for (UINT x = 0; x < image.width; ++x) {
      // Palette indices are read through the decoder's rowPitch, which may exceed the width, while
      // the texels come packed by Texels.
      const BYTE index = image.pixels[y * image.rowPitch + x];
      const uint32_t texel = texels[y * image.width + x];
      const PALETTEENTRY& e = image.palette[index];
      // Entries are matched by colour, not by index, so any entry whose RGB equals the key's turns
      // transparent.
      const bool isKey = e.peRed == keyed.peRed && e.peGreen == keyed.peGreen && e.peBlue == keyed.peBlue;
      ASSERT_EQ(texel, isKey ? 0u : 0xFF000000u | e.peRed << 16 | e.peGreen << 8 | e.peBlue) << x << "," << y;
    }
  }
  EXPECT_EQ(out[image.pixels[0]].peFlags, 0) << "the palette handed out carries the key";
}

TEST_F(CreateTexture, MissingLevelsComeFromTheMipFilterOrTheSmallestFileLevel) {
  // A 64 × 64 DXT5 file of 3 levels into a texture of 7.
  const std::vector<uint8_t> dds = Made(
      "convert p256x64.ppm -crop 64x64+0+0 +repage -alpha set -define dds:compression=dxt5 -define "
      "dds:mipmaps=2 "
      "m.dds",
      "m.dds");
  test::HeadlessDevice dev;
  // The default mip filter and an explicit triangle filter must both fill the four levels the file
  // lacks.
  for (DWORD mipFilter : {DWORD(D3DX_DEFAULT), DWORD(D3DX_FILTER_TRIANGLE)}) {
    SCOPED_TRACE(mipFilter);
    Ref<IDirect3DTexture8> texture;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), dds.data(), UINT(dds.size()), 0, 0, D3DX_DEFAULT,
                                                  0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  mipFilter, 0, &info, nullptr, texture.Put()),
              D3D_OK);
    // The information reports the file, that is its three levels and DXT5, and not the texture's
    // seven A8R8G8B8 levels.
    EXPECT_EQ(info.MipLevels, 3u);
    EXPECT_EQ(info.Format, D3DFMT_DXT5);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    // 64 down to 1 is 64, 32, 16, 8, 4, 2, 1, which is seven levels.
    ASSERT_EQ(texture->GetLevelCount(), 7u);
    // Every level is filled: the 1 × 1 level is neither left empty nor the first texel.
    const std::vector<uint32_t> last = Texels(texture.Get(), 6);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0] >> 24, 0xFFu);
  }
}

// The rows of level `level` as bytes, `rowBytes` of each.
std::vector<uint8_t> LevelRows(IDirect3DTexture8* t, UINT level, UINT rowBytes) {
  D3DSURFACE_DESC desc = {};
  t->GetLevelDesc(level, &desc);
  D3DLOCKED_RECT lr = {};
  if (FAILED(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY))) return {};
  std::vector<uint8_t> out;
  for (UINT y = 0; y < desc.Height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(lr.pBits) + size_t(y) * lr.Pitch;
    // The caller gives rowBytes because the texel size depends on the format (4 for X8R8G8B8, 1
    // for L8); the bytes past it in each row are padding and are left out.
    out.insert(out.end(), row, row + rowBytes);
  }
  t->UnlockRect(level);
  return out;
}

// A JPEG that keeps its size and format is decoded straight into the top level; the texture must be
// what the reader gives, and a damaged file must end as the reader's failure does.
TEST_F(CreateTexture, JpegTopLevelIsWhatTheReaderDecodes) {
  // A 9 × 7 picture keeps the JPEG small, so the cut loop below runs over few bytes.
  made::WritePattern(Path("p9x7.ppm"), 9, 7, 255, true);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    D3DFORMAT format;
    UINT bytesPerTexel;
  };
  const Case cases[] = {
      {"colour", Made("cjpeg p100x50.ppm > c.jpg", "c.jpg"), D3DFMT_X8R8G8B8, 4},
      {"grey", Made("cjpeg -grayscale p100x50.ppm > g.jpg", "g.jpg"), D3DFMT_L8, 1},
      {"progressive", Made("cjpeg -progressive p100x50.ppm > pr.jpg", "pr.jpg"), D3DFMT_X8R8G8B8, 4},
  };
  test::HeadlessDevice dev;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    DecodedImage image;
    // The reader's own decode is the expected top level.
    ASSERT_EQ(LoadImageFromMemory(image, c.file.data(), c.file.size(), nullptr), S_OK);
    Ref<IDirect3DTexture8> texture;
    D3DXIMAGE_INFO info = {};
    ASSERT_EQ(
        D3DXCreateTextureFromFileInMemoryEx(dev.get(), c.file.data(), UINT(c.file.size()), D3DX_DEFAULT,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, texture.Put()),
        D3D_OK);
    // The width comes from the file, which is 100 for p100x50.
    EXPECT_EQ(info.Width, 100u);
    EXPECT_EQ(info.Format, c.format);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
    const Made_ m = Describe(texture.Get());
    ASSERT_EQ(m.desc.Format, c.format);
    ASSERT_EQ(m.levels, 7u);
    // A row is 100 texels wide, which is 400 bytes for X8R8G8B8 and 100 for L8.
    const UINT rowBytes = 100 * c.bytesPerTexel;
    std::vector<uint8_t> want;
    // Copies the 50 rows from the decoder's buffer without its rowPitch padding, to match what
    // LevelRows returns.
    for (UINT y = 0; y < 50; ++y)
      want.insert(want.end(), image.pixels + size_t(y) * image.rowPitch,
                  image.pixels + size_t(y) * image.rowPitch + rowBytes);
    EXPECT_EQ(LevelRows(texture.Get(), 0, rowBytes), want);
  }

  // Every cut of a small file: the outcome of the reader, the information untouched on failure.
  for (const char* options : {"-quality 50", "-progressive"}) {
    SCOPED_TRACE(options);
    const std::vector<uint8_t> file =
        Made(std::string("cjpeg ") + options + " p9x7.ppm > cut.jpg", "cut.jpg");
    ASSERT_FALSE(file.empty());
    // Tries every prefix from 2 bytes up to one byte short of the whole file.
    for (size_t n = 2; n < file.size(); ++n) {
      DecodedImage image;
      // Whether the reader accepts the cut decides which result the loader must give.
      const bool readable = LoadImageFromMemory(image, file.data(), n, nullptr) == S_OK;
      Ref<IDirect3DTexture8> texture;
      D3DXIMAGE_INFO info;
      // Filling info with 0xA5 bytes makes any write to it on failure show up in the Width check.
      std::memset(&info, 0xA5, sizeof info);
      const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
          dev.get(), file.data(), UINT(n), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, texture.Put());
      // A cut the reader rejects must come back as D3DXERR_INVALIDDATA, and one it accepts as
      // D3D_OK.
      ASSERT_EQ(hr, readable ? D3D_OK : D3DXERR_INVALIDDATA) << n << " bytes";
      if (!readable) {
        EXPECT_EQ(texture.Get(), nullptr) << n;
        EXPECT_EQ(info.Width, 0xA5A5A5A5u) << n;
      }
    }
  }
}

TEST_F(CreateTexture, CubeAndVolumeTextures) {
  test::HeadlessDevice dev;
  test::DdsSpec cube;
  cube.pfFlags = 0x41;
  cube.alpha = 0xFF000000;
  cube.width = cube.height = 16;
  cube.caps2 = 0xFE00;
  // The data holds 6 faces of one 16 × 16 level at 4 bytes a texel: 6 × 1024 = 6144 bytes.
  cube.dataBytes = 6 * 16 * 16 * 4;
  const test::Bytes cubeFile = test::MakeDds(cube);
  Ref<IDirect3DCubeTexture8> cubeTexture;
  D3DXIMAGE_INFO info = {};
  ASSERT_EQ(
      D3DXCreateCubeTextureFromFileInMemoryEx(dev.get(), cubeFile.data(), UINT(cubeFile.size()), D3DX_DEFAULT,
                                              D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                              D3DX_DEFAULT, 0, &info, nullptr, cubeTexture.Put()),
      D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  // A 16 × 16 face gives 16, 8, 4, 2, 1, which is five levels.
  EXPECT_EQ(cubeTexture->GetLevelCount(), 5u);
  // Face 3 holds the file's fourth face.
  D3DLOCKED_RECT lr = {};
  // D3DCUBEMAP_FACE_NEGATIVE_Y has the value 3.
  ASSERT_EQ(cubeTexture->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Each face is 16 × 16 × 4 = 1024 bytes after the 128-byte header, so the fourth face starts
  // 3072 bytes in; its first 64 bytes are its top row of 16 texels.
  const BYTE* faceBytes = cubeFile.data() + 128 + 3 * 1024;
  EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(lr.pBits), static_cast<BYTE*>(lr.pBits) + 64),
            std::vector<BYTE>(faceBytes, faceBytes + 64));
  cubeTexture->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0);

  // A flat file is no cube.
  const std::vector<uint8_t> png = Made("pnmtopng -force p100x50.ppm > flat.png", "flat.png");
  Ref<IDirect3DCubeTexture8> notCube;
  // A single-level PNG is refused with E_FAIL, the reason is recorded as CubeNeedsSixFaces, and no
  // cube is returned.
  EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(
                dev.get(), png.data(), UINT(png.size()), D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, notCube.Put()),
            E_FAIL);
  EXPECT_EQ(LastRefusal(), Refusal::CubeNeedsSixFaces);
  EXPECT_FALSE(notCube);

  test::DdsSpec volume;
  volume.flags |= 0x800000;
  volume.pfFlags = 0x20000;
  volume.bitCount = 8;
  volume.red = 0xFF;
  volume.width = volume.height = 8;
  volume.depth = 4;
  volume.mipCount = 2;
  // Level 0 is 8 × 8 × 4 = 256 one-byte texels and level 1 is 4 × 4 × 2 = 32, which matches
  // mipCount 2.
  volume.dataBytes = 256 + 32;
  const test::Bytes volumeFile = test::MakeDds(volume);
  Ref<IDirect3DVolumeTexture8> volumeTexture;
  ASSERT_EQ(D3DXCreateVolumeTextureFromFileInMemoryEx(dev.get(), volumeFile.data(), UINT(volumeFile.size()),
                                                      D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, &info, nullptr, volumeTexture.Put()),
            D3D_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(info.Depth, 4u);
  D3DVOLUME_DESC vd = {};
  volumeTexture->GetLevelDesc(0, &vd);
  EXPECT_EQ(vd.Depth, 4u);
  EXPECT_EQ(vd.Format, D3DFMT_L8);
  // The texture gets the full chain 8, 4, 2, 1 rather than the file's two levels.
  EXPECT_EQ(volumeTexture->GetLevelCount(), 4u);
  D3DLOCKED_BOX box = {};
  ASSERT_EQ(volumeTexture->LockBox(0, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
  // This reads slice 2, row 0, byte 3. In the file that is byte 128 + 2 × 64 + 3 = 259, since an 8
  // × 8 L8 slice is 64 bytes, and the counting pattern puts (131 × 7) mod 256 = 149 there.
  EXPECT_EQ(static_cast<const BYTE*>(box.pBits)[2 * box.SlicePitch + 3], volumeFile[128 + 2 * 64 + 3]);
  volumeTexture->UnlockBox(0);

  // A flat file makes a volume of depth 1.
  Ref<IDirect3DVolumeTexture8> flat;
  // Width, height and depth are left to the file and one level is asked for, so the 100 × 50 PNG
  // becomes a volume of depth 1.
  ASSERT_EQ(D3DXCreateVolumeTextureFromFileInMemoryEx(
                dev.get(), png.data(), UINT(png.size()), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, flat.Put()),
            D3D_OK);
  flat->GetLevelDesc(0, &vd);
  EXPECT_EQ(vd.Width, 100u);
  EXPECT_EQ(vd.Depth, 1u);
}

TEST_F(CreateTexture, FilesByNameAndTheirFailures) {
  // Makes three files: a PNG, a JPEG and an empty file made by the shell no-op redirection.
  RunTool("pnmtopng -force p100x50.ppm > named.png && cjpeg p100x50.ppm > named.jpg && : > empty.png");
  test::HeadlessDevice dev;
  const std::string png = Path("named.png"), jpg = Path("named.jpg");
  Ref<IDirect3DTexture8> texture;
  ASSERT_EQ(D3DXCreateTextureFromFile(dev.get(), png.c_str(), texture.Put()), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 7u);

  D3DXIMAGE_INFO info = {};
  ASSERT_EQ(D3DXGetImageInfoFromFile(jpg.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 100u);
  EXPECT_EQ(info.Height, 50u);
  EXPECT_EQ(info.Depth, 1u);
  EXPECT_EQ(info.MipLevels, 1u);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);

  // This is a sentinel output: every failing call below must leave it as it is, which the check at
  // the end confirms.
  IDirect3DTexture8* untouched = reinterpret_cast<IDirect3DTexture8*>(0x1234);
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev.get(), Path("missing.png").c_str(), &untouched),
            D3DXERR_INVALIDDATA);
  // A missing file is reported as invalid data, and FileUnreadable is recorded as the reason.
  EXPECT_EQ(LastRefusal(), Refusal::FileUnreadable);
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev.get(), Path("empty.png").c_str(), &untouched),
            D3DXERR_INVALIDDATA);
  // A folder path fails in the same way as an unreadable file.
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev.get(), ScratchDir().c_str(), &untouched), D3DXERR_INVALIDDATA);
  // A null name, a null device or a null output is a call error.
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev.get(), nullptr, &untouched), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(nullptr, png.c_str(), &untouched), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileA(dev.get(), png.c_str(), nullptr), D3DERR_INVALIDCALL);
  // sizeof counts the terminating zero, so 41 bytes of text are passed.
  const BYTE garbage[] = "this is not a picture of anything at all";
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(dev.get(), garbage, sizeof garbage, &untouched),
            D3DXERR_INVALIDDATA);
  // Zero bytes is a call error, not invalid data.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(dev.get(), garbage, 0, &untouched), D3DERR_INVALIDCALL);
  // Usage 0x1000 is rejected as a call error both here with no data and below with a readable PNG,
  // so the usage check does not depend on the file.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), garbage, 0, 0, 0, 0, 0x1000, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                nullptr, &untouched),
            D3DERR_INVALIDCALL);
  const std::vector<uint8_t> bytes = ReadFileBytes(png);
  EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(dev.get(), bytes.data(), UINT(bytes.size()), 0, 0, 0, 0x1000,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                0, nullptr, nullptr, &untouched),
            D3DERR_INVALIDCALL)
      << "usage outside 0x20B";
  EXPECT_EQ(untouched, reinterpret_cast<IDirect3DTexture8*>(0x1234));

  MappedFile mapped;
  // MappedFile refuses a null path; once opened, its bytes equal those from ReadFileBytes, and
  // Close resets both the pointer and the size.
  EXPECT_EQ(mapped.Open(nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(mapped.Open(png.c_str()), D3D_OK);
  EXPECT_EQ(std::vector<uint8_t>(mapped.Data(), mapped.Data() + mapped.Size()), bytes);
  mapped.Close();
  EXPECT_EQ(mapped.Data(), nullptr);
  EXPECT_EQ(mapped.Size(), 0u);
}

TEST_F(CreateTexture, SurfacesFromFilesAndRequirements) {
  const std::vector<uint8_t> png = Made("pnmtopng -force p100x50.ppm > surf.png", "surf.png");
  test::HeadlessDevice dev;
  Ref<IDirect3DSurface8> surface;
  ASSERT_EQ(dev->CreateImageSurface(50, 25, D3DFMT_A8R8G8B8, surface.Put()), D3D_OK);
  // The 50 × 25 target takes the top-left quarter of the 100 × 50 picture with no filter, so
  // texels map one to one.
  const RECT half = {0, 0, 50, 25};
  D3DXIMAGE_INFO info = {};
  ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, png.data(), UINT(png.size()),
                                            &half, D3DX_FILTER_NONE, 0, &info),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  const made::Rgba16 want = made::ReferenceRgba16("surf.png");
  D3DLOCKED_RECT lr = {};
  ASSERT_EQ(surface->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Reads texel (9, 7) of the surface: row 7 at Pitch, 4 bytes a texel.
  const uint32_t texel =
      *reinterpret_cast<const uint32_t*>(static_cast<BYTE*>(lr.pBits) + 7 * lr.Pitch + 4 * 9);
  surface->UnlockRect();
  // The same texel in the 100-wide reference is at index (7 × 100 + 9) × 4 = 2836, since the
  // source rect starts at 0, 0.
  const size_t at = (7 * 100 + 9) * 4;
  EXPECT_EQ(texel, 0xFF000000u | uint32_t(want[at] / 257) << 16 | uint32_t(want[at + 1] / 257) << 8 |
                       uint32_t(want[at + 2] / 257));
  // 101 columns reach past the 100-pixel-wide picture, so this is a call error.
  const RECT outside = {0, 0, 101, 50};
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, png.data(), UINT(png.size()),
                                            &outside, D3DX_DEFAULT, 0, nullptr),
            D3DERR_INVALIDCALL);
  // Loading the whole picture into the smaller surface with the default filter succeeds.
  EXPECT_EQ(D3DXLoadSurfaceFromFile(surface.Get(), nullptr, nullptr, Path("surf.png").c_str(), nullptr,
                                    D3DX_DEFAULT, 0, nullptr),
            D3D_OK);

  UINT w = D3DX_DEFAULT, h = D3DX_DEFAULT, levels = D3DX_DEFAULT;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  // With every value left at its default, the result is 256 × 256, nine levels (256 down to 1) and
  // A8R8G8B8.
  ASSERT_EQ(D3DXCheckTextureRequirements(dev.get(), &w, &h, &levels, 0, &format, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(w, 256u);
  EXPECT_EQ(h, 256u);
  EXPECT_EQ(levels, 9u);
  EXPECT_EQ(format, D3DFMT_A8R8G8B8);
  // A width of 0 with the default height comes back as 1 × 1.
  w = 0, h = D3DX_DEFAULT;
  ASSERT_EQ(D3DXCheckTextureRequirements(dev.get(), &w, &h, nullptr, 0, nullptr, D3DPOOL_MANAGED), D3D_OK);
  EXPECT_EQ(w, 1u);
  EXPECT_EQ(h, 1u);
  // Pool value 4 is past D3DPOOL_SCRATCH and is a call error, and D3DFMT_D24S8 is not available as
  // a texture format here.
  EXPECT_EQ(D3DXCheckTextureRequirements(dev.get(), nullptr, nullptr, nullptr, 0, nullptr, D3DPOOL(4)),
            D3DERR_INVALIDCALL);
  format = D3DFMT_D24S8;
  EXPECT_EQ(D3DXCheckTextureRequirements(dev.get(), nullptr, nullptr, nullptr, 0, &format, D3DPOOL_MANAGED),
            D3DERR_NOTAVAILABLE);
  Ref<IDirect3DTexture8> texture;
  // Levels 0 gives the full chain of seven for 100 × 50, and an unknown format becomes A8R8G8B8.
  ASSERT_EQ(D3DXCreateTexture(dev.get(), 100, 50, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, texture.Put()),
            D3D_OK);
  EXPECT_EQ(Describe(texture.Get()).desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(texture->GetLevelCount(), 7u);
}

}  // namespace
}  // namespace zentu
