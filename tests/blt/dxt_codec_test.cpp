// The block codec in the blitter: images smaller than a block, regions not aligned to blocks,
// colour keys, block copies, and loading and filtering DXT textures through the public entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "d3dx/blt/blit.h"
#include "d3dx/pixel/dxt_block.h"
#include "support/headless_device.h"
#include "tests/blt/blt_test_util.h"
#include "zentu/d3dx_tex.h"

namespace zentu {
namespace {

using test::GuardedImage;
using test::HeadlessDevice;

// A w x h block-compressed image with a guard block row below it.
struct DxtImage {
  DxtImage(D3DFORMAT format, UINT w, UINT h)
      : blockBytes(format == D3DFMT_DXT1 ? 8 : 16),
        blocksX((w + 3) / 4),
        blocksY((h + 3) / 4),
        bytes(static_cast<size_t>(blocksX) * blockBytes * (blocksY + 1), test::kGuard) {
    desc.Bits = bytes.data();
    desc.Format = format;
    desc.RowPitch = blocksX * blockBytes;
    desc.Extent = {0, 0, w, h, 0, 1};
    desc.Region = desc.Extent;
  }
  const BYTE* block(UINT bx, UINT by) const { return bytes.data() + (by * blocksX + bx) * blockBytes; }
  bool guardIntact() const {
    for (size_t i = static_cast<size_t>(blocksX) * blockBytes * blocksY; i < bytes.size(); ++i)
      if (bytes[i] != test::kGuard) return false;
    return true;
  }
  UINT blockBytes, blocksX, blocksY;
  std::vector<BYTE> bytes;
  ImageDesc desc;
};

GuardedImage Argb(UINT w, UINT h) {
  return GuardedImage(D3DFMT_A8R8G8B8, w, h, 1, w * 4);
}

FloatPixel Decoded(const DxtImage& img, UINT x, UINT y) {
  FloatPixel block[16];
  const BYTE* b = img.block(x / 4, y / 4);
  if (img.desc.Format == D3DFMT_DXT1)
    DecodeDXT1Block(block, b);
  else
    DecodeDXT5Block(block, b);
  return block[(y & 3) * 4 + (x & 3)];
}

uint32_t ToArgb(const FloatPixel& p) {
  auto c = [](float v) { return static_cast<uint32_t>(v * 255.0f + 0.5f); };
  return c(p.a) << 24 | c(p.r) << 16 | c(p.g) << 8 | c(p.b);
}

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Destinations smaller than a block repeat their pixels over it; one of several blocks wide.
TEST(DxtCodec, SmallDestinationsFillWholeBlocks) {
  struct Case {
    UINT w, h;
  };
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{5, 3}}) {
    GuardedImage src = Argb(c.w, c.h);
    for (UINT y = 0; y < c.h; ++y)
      for (UINT x = 0; x < c.w; ++x) src.set<uint32_t>(x, y, (x + y) & 1 ? kRed : kBlue);
    DxtImage dst(D3DFMT_DXT1, c.w, c.h);
    ASSERT_EQ(Blit(dst.desc, src.desc, D3DX_FILTER_NONE), D3D_OK);
    EXPECT_TRUE(dst.guardIntact()) << c.w << "x" << c.h;
    for (UINT y = 0; y < 4 * dst.blocksY; ++y)
      for (UINT x = 0; x < 4 * dst.blocksX; ++x) {
        const UINT sx = c.w < 4 ? x & (c.w == 1 ? 0 : 1) : x, sy = c.h < 3 ? y & (c.h == 1 ? 0 : 1) : y;
        if (sx >= c.w || sy >= c.h) continue;  // beyond a larger image's edge
        EXPECT_EQ(ToArgb(Decoded(dst, x, y)), src.at<uint32_t>(sx, sy))
            << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

// The replicated 2x2 block: every texel (i, j) equals texel (i & 1, j & 1) of the source.
TEST(DxtCodec, TwoByTwoBlockIsEncodedFromFourPixels) {
  GuardedImage src = Argb(2, 2);
  src.set<uint32_t>(0, 0, kRed);
  src.set<uint32_t>(1, 0, kGreen);
  src.set<uint32_t>(0, 1, kBlue);
  src.set<uint32_t>(1, 1, 0xFFFFFFFF);
  DxtImage dst(D3DFMT_DXT5, 2, 2);
  ASSERT_EQ(Blit(dst.desc, src.desc, D3DX_FILTER_POINT), D3D_OK);
  FloatPixel block[16];
  DecodeDXT5Block(block, dst.block(0, 0));
  for (UINT i = 0; i < 16; ++i) {
    const FloatPixel &p = block[i], &q = block[((i >> 2) & 1) * 4 + (i & 1)];
    EXPECT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a) << i;
  }
}

// A region off the block grid: pixels outside it keep their values, blocks it does not touch keep
// their bytes.
TEST(DxtCodec, UnalignedRegionKeepsOutsidePixels) {
  DxtImage dst(D3DFMT_DXT1, 12, 8);
  // Every block solid green: color0 = color1 = 0x07E0, all codes 0.
  for (UINT b = 0; b < dst.blocksX * dst.blocksY; ++b) {
    BYTE* p = dst.bytes.data() + 8 * b;
    const BYTE solid[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    std::memcpy(p, solid, 8);
  }
  const std::vector<BYTE> before = dst.bytes;
  GuardedImage src = Argb(5, 6);
  for (UINT y = 0; y < 6; ++y)
    for (UINT x = 0; x < 5; ++x) src.set<uint32_t>(x, y, kRed);
  ImageDesc region = dst.desc;
  region.Region = {1, 1, 6, 7, 0, 1};
  ASSERT_EQ(Blit(region, src.desc, D3DX_FILTER_NONE), D3D_OK);
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x < 6 && y >= 1 && y < 7;
      EXPECT_EQ(ToArgb(Decoded(dst, x, y)), inside ? kRed : kGreen) << x << "," << y;
    }
  for (UINT by = 0; by < 2; ++by)
    EXPECT_EQ(std::memcmp(dst.block(2, by), before.data() + (by * 3 + 2) * 8, 8), 0);
  EXPECT_TRUE(dst.guardIntact());
}

// A region of one row inside a block row: the other three rows come from the destination.
TEST(DxtCodec, OneRowRegionIsWritten) {
  DxtImage dst(D3DFMT_DXT5, 4, 4);
  const BYTE opaqueGreen[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
  std::memcpy(dst.bytes.data(), opaqueGreen, 16);
  GuardedImage src = Argb(4, 1);
  for (UINT x = 0; x < 4; ++x) src.set<uint32_t>(x, 0, kBlue);
  ImageDesc region = dst.desc;
  region.Region = {0, 2, 4, 3, 0, 1};
  ASSERT_EQ(Blit(region, src.desc, D3DX_FILTER_NONE), D3D_OK);
  for (UINT y = 0; y < 4; ++y) EXPECT_EQ(ToArgb(Decoded(dst, 1, y)), y == 2 ? kBlue : kGreen) << y;
}

// A DXT source with a colour key: texels whose R5G6B5 colour and alpha level match the key's
// become transparent black; the key itself is quantised first, so a near colour keys red too.
TEST(DxtCodec, ColorKeyMatchesQuantisedTexels) {
  DxtImage src(D3DFMT_DXT1, 4, 4);
  // Four-colour block red (0xF800) to blue (0x001F); texels 0..3 codes 0, 1, 2, 3.
  const BYTE block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
  std::memcpy(src.bytes.data(), block, 8);
  for (D3DCOLOR key : {0xFFFF0000u, 0xFFFC0101u}) {
    ImageDesc keyed = src.desc;
    keyed.ColorKey = key;
    GuardedImage dst = Argb(4, 4);
    ASSERT_EQ(Blit(dst.desc, keyed, D3DX_FILTER_NONE), D3D_OK);
    EXPECT_EQ(dst.at<uint32_t>(0, 0), 0u) << std::hex << key;
    EXPECT_EQ(dst.at<uint32_t>(1, 0), kBlue) << std::hex << key;
    EXPECT_EQ(dst.at<uint32_t>(0, 1), 0u) << std::hex << key;  // code 0 again
  }
}

// Aligned regions of the same format copy their blocks; unaligned ones are re-encoded.
TEST(DxtCodec, AlignedRegionsCopyBlocks) {
  DxtImage src(D3DFMT_DXT5, 8, 8), dst(D3DFMT_DXT5, 8, 8);
  for (size_t i = 0; i < 64; ++i) src.bytes[i] = static_cast<BYTE>(i * 37 + 11);
  std::fill(dst.bytes.begin(), dst.bytes.begin() + 64, 0);
  ImageDesc s = src.desc, d = dst.desc;
  s.Region = {4, 0, 8, 4, 0, 1};
  d.Region = {0, 4, 4, 8, 0, 1};
  ASSERT_EQ(Blit(d, s, D3DX_FILTER_NONE), D3D_OK);
  EXPECT_EQ(std::memcmp(dst.block(0, 1), src.block(1, 0), 16), 0);
  EXPECT_TRUE(dst.guardIntact());
}

// Box halving between DXT images goes through the float path and keeps the mean colour.
TEST(DxtCodec, BoxHalvingBetweenDxtImages) {
  GuardedImage pattern = Argb(8, 8);
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) pattern.set<uint32_t>(x, y, (x & 1) ? kRed : kGreen);
  DxtImage big(D3DFMT_DXT1, 8, 8), small(D3DFMT_DXT1, 4, 4);
  ASSERT_EQ(Blit(big.desc, pattern.desc, D3DX_FILTER_NONE), D3D_OK);
  ASSERT_EQ(Blit(small.desc, big.desc, D3DX_FILTER_BOX), D3D_OK);
  const FloatPixel p = Decoded(small, 2, 2);
  EXPECT_NEAR(p.r, 0.5f, 0.05f);
  EXPECT_NEAR(p.g, 0.5f, 0.05f);
  EXPECT_EQ(p.b, 0.0f);
}

// Through the public entry points on the platform's device: a picture into DXT1 and DXT5 levels,
// the mips built by the box filter, the smallest level the picture's mean.
TEST(DxtCodec, LoadAndFilterDxtTextures) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT5}) {
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 8, 0, 0, format, D3DPOOL_MANAGED, &tex), D3D_OK);
    std::vector<uint32_t> picture(16 * 8);
    for (UINT y = 0; y < 8; ++y)
      for (UINT x = 0; x < 16; ++x) picture[y * 16 + x] = (x < 8 ? 0xFFFF0000u : 0x800000FFu);
    IDirect3DSurface8* top = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(0, &top), D3D_OK);
    const RECT whole = {0, 0, 16, 8};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(top, nullptr, nullptr, picture.data(), D3DFMT_A8R8G8B8, 64, nullptr,
                                        &whole, D3DX_FILTER_NONE, 0),
              D3D_OK);
    top->Release();
    ASSERT_EQ(D3DXFilterTexture(tex, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
    const UINT levels = tex->GetLevelCount();
    ASSERT_EQ(levels, 5u);
    IDirect3DSurface8* last = nullptr;
    ASSERT_EQ(tex->GetSurfaceLevel(levels - 1, &last), D3D_OK);
    std::vector<uint32_t> out(1);
    const RECT one = {0, 0, 1, 1};
    IDirect3DSurface8* readBack = nullptr;
    ASSERT_EQ(dev->CreateImageSurface(1, 1, D3DFMT_A8R8G8B8, &readBack), D3D_OK);
    ASSERT_EQ(
        D3DXLoadSurfaceFromSurface(readBack, nullptr, nullptr, last, nullptr, &one, D3DX_FILTER_NONE, 0),
        D3D_OK);
    D3DLOCKED_RECT l;
    ASSERT_EQ(readBack->LockRect(&l, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t mean;
    std::memcpy(&mean, l.pBits, 4);
    readBack->UnlockRect();
    // Half red, half blue: both near 0.5; DXT5 keeps the mean alpha (1 + 0.5) / 2.
    EXPECT_NEAR(static_cast<int>((mean >> 16) & 0xFF), 128, 10) << format;
    EXPECT_NEAR(static_cast<int>(mean & 0xFF), 128, 10) << format;
    if (format == D3DFMT_DXT5) {
      EXPECT_NEAR(static_cast<int>(mean >> 24), 191, 4);
    }
    readBack->Release();
    last->Release();
    tex->Release();
  }
}

}  // namespace
}  // namespace zentu
