// Allocation failures in texture loading and the blitter: every allocation of each call (libpng's,
// libjpeg's and zlib's among them) made to fail in turn. A reader that runs out of memory is passed
// over like a reader that refuses the file, so a load ends as E_OUTOFMEMORY or D3DXERR_INVALIDDATA;
// a blit method that runs out may fall back on another. No failure throws, keeps memory or objects,
// or changes the data it reads.
#include <cstring>
#include <string>
#include <vector>

#include "d3dx/core/ref.h"
#include "tests/alloc/sweep.h"
#include "tests/support/headless_device.h"
#include "tests/tex/dds_test_util.h"
#include "tests/tex/image_tools.h"
#include "zentu/d3dx_tex.h"

namespace zentu::test {
namespace {

using made::ReadFileBytes;
using made::RunTool;
using made::ScratchDir;

// Every file the tests write and read lives in the scratch directory. For example, "s.bmp" becomes
// ScratchDir() + "/s.bmp".
std::string Path(const std::string& name) {
  return ScratchDir() + "/" + name;
}

// Every row of every level of a texture, to compare before and after.
std::vector<uint8_t> LevelBytes(IDirect3DTexture8* texture, UINT level) {
  D3DSURFACE_DESC desc = {};
  texture->GetLevelDesc(level, &desc);
  D3DLOCKED_RECT locked = {};
  // If the lock fails, the result is empty. Two empty results still compare equal, so a level that
  // cannot be locked before or after a call does not fail the check.
  if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return {};
  const bool blocks = desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT3 || desc.Format == D3DFMT_DXT5;
  // A DXT level is stored in rows of 4×4 blocks. A height of 10 therefore gives (10 + 3) / 4 = 3
  // block rows, and the copy takes 3 × Pitch bytes.
  const UINT rows = blocks ? (desc.Height + 3) / 4 : desc.Height;
  const BYTE* bits = static_cast<const BYTE*>(locked.pBits);
  // The copy spans whole pitches, so any padding at the end of each row is compared along with the
  // pixels.
  std::vector<uint8_t> out(bits, bits + size_t(rows) * locked.Pitch);
  texture->UnlockRect(level);
  return out;
}

class TexSweep : public ::testing::Test {
 protected:
  // Each test gets a fresh 13 × 10 source image before it converts or loads anything.
  void SetUp() override { made::WritePattern(Path("pattern.ppm"), 13, 10, 255, true); }
};

TEST_F(TexSweep, CreateTextureFromEveryKindOfFile) {
  ASSERT_TRUE(
      RunTool("convert pattern.ppm BMP3:s.bmp && convert pattern.ppm s.tga && convert pattern.ppm s.ppm && "
              "convert pattern.ppm -define dds:compression=dxt1 -define dds:mipmaps=2 s.dds && "
              "cjpeg pattern.ppm > s.jpg && pnmtopng pattern.ppm > s.png"));
  // A DIB is a bitmap file without its 14-byte file header.
  const std::vector<uint8_t> bmp = ReadFileBytes(Path("s.bmp"));
  // Anything 14 bytes or shorter would leave no DIB at all once the file header is removed.
  ASSERT_GT(bmp.size(), 14u);
  made::WriteFileBytes(Path("s.dib"), std::vector<uint8_t>(bmp.begin() + 14, bmp.end()));
  // Each kind on the default device; PNG also on one that wants sizes of powers of two (a stretch)
  // and into the default pool (a staging copy).
  struct Case {
    const char* file;
    const char* profile;
    D3DPOOL pool;
  };
  // The PNG is swept three times, once for each of the paths named above. Each other format is
  // swept only on the default device into the managed pool.
  const Case cases[] = {
      {"s.bmp", "default", D3DPOOL_MANAGED}, {"s.dib", "default", D3DPOOL_MANAGED},
      {"s.tga", "default", D3DPOOL_MANAGED}, {"s.ppm", "default", D3DPOOL_MANAGED},
      {"s.dds", "default", D3DPOOL_MANAGED}, {"s.jpg", "default", D3DPOOL_MANAGED},
      {"s.png", "default", D3DPOOL_MANAGED}, {"s.png", "pow2", D3DPOOL_MANAGED},
      {"s.png", "default", D3DPOOL_DEFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.profile + (c.pool == D3DPOOL_DEFAULT ? " default pool" : ""));
    // Each case gets its own device, so no textures or state carry over from the case before it.
    HeadlessDevice dev(c.profile);
    ASSERT_TRUE(dev);
    const std::string path = Path(c.file);
    // The file is read before the sweep so that every run, failed or not, can be checked against
    // it.
    const std::vector<uint8_t> file = ReadFileBytes(path);
    SweepAllocations([&](uint64_t n) {
      IDirect3DTexture8* texture = nullptr;
      D3DXIMAGE_INFO info = {};
      const FailedRun run = RunWithFailure(n, [&] {
        return D3DXCreateTextureFromFileExA(dev.get(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                            0, D3DFMT_UNKNOWN, c.pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                            nullptr, &texture);
      });
      // On a clean failure the output pointer must still be null. A run that succeeded despite the
      // failure leaves a texture that the following line releases.
      if (ExpectCleanFailure(run, {E_OUTOFMEMORY, D3DXERR_INVALIDDATA})) {
        EXPECT_EQ(texture, nullptr);
      }
      // The texture is released inside the attempt, so the next run's before-state starts without
      // it.
      if (texture) texture->Release();
      EXPECT_EQ(ReadFileBytes(path), file);
      return run.reached;
    });
  }
}

TEST_F(TexSweep, FilterTexture) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  // DXT1 covers the block-compressed path of the filter. The other two formats are per-pixel.
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_DXT1}) {
    SCOPED_TRACE(format);
    Ref<IDirect3DTexture8> texture;
    // Passing 0 levels asks for the full chain, so 24×20 goes down through 12×10, 6×5 and 3×2 to
    // 1×1.
    ASSERT_EQ(dev->CreateTexture(24, 20, 0, 0, format, D3DPOOL_MANAGED, texture.Put()), D3D_OK);
    std::vector<uint32_t> pixels(24 * 20);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    Ref<IDirect3DSurface8> top;
    ASSERT_EQ(texture->GetSurfaceLevel(0, top.Put()), D3D_OK);
    const RECT all = {0, 0, 24, 20};
    // The 32-bit pattern is written into level 0 with no filtering. For R5G6B5 and DXT1 it is
    // converted on the way in.
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(top.Get(), nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8, 24 * 4,
                                        nullptr, &all, D3DX_FILTER_NONE, 0),
              D3D_OK);
    // Filtering from level 0 rewrites only the levels below it. The snapshot lets each run prove
    // that its source stayed intact.
    const std::vector<uint8_t> level0 = LevelBytes(texture.Get(), 0);
    for (DWORD filter : {DWORD(D3DX_FILTER_BOX), DWORD(D3DX_FILTER_TRIANGLE | D3DX_FILTER_MIRROR)}) {
      SCOPED_TRACE(filter);
      SweepAllocations([&](uint64_t n) {
        const FailedRun run =
            RunWithFailure(n, [&] { return D3DXFilterTexture(texture.Get(), nullptr, 0, filter); });
        // The return value is ignored here. The source level is checked below whether the run
        // failed or fell back and succeeded.
        ExpectCleanFailure(run, {E_OUTOFMEMORY, E_FAIL});
        EXPECT_EQ(LevelBytes(texture.Get(), 0), level0) << "the source level changed";
        return run.reached;
      });
    }
  }
}

TEST_F(TexSweep, LoadSurfaceFromMemory) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  struct Case {
    const char* name;
    D3DFORMAT source, destination;
    UINT width, height;  // of the destination; the source is 13 × 10
    DWORD filter;
  };
  const Case cases[] = {
      {"same size, other format", D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, 13, 10, D3DX_FILTER_NONE},
      {"box to half size", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 6, 5, D3DX_FILTER_BOX},
      {"linear stretch", D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, 20, 17, D3DX_FILTER_LINEAR},
      {"triangle into DXT", D3DFMT_A8R8G8B8, D3DFMT_DXT5, 16, 12, D3DX_FILTER_TRIANGLE},
      {"from DXT", D3DFMT_DXT1, D3DFMT_A8R8G8B8, 13, 10, D3DX_FILTER_POINT},
  };
  // The buffer is 16 × 12 words, larger than the 13 × 10 source rectangle. Its rows are 16 × 4 =
  // 64 bytes apart, matching the non-DXT pitch below.
  std::vector<uint32_t> pixels(16 * 12);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2246822519u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<IDirect3DTexture8> texture;
    ASSERT_EQ(dev->CreateTexture(c.width, c.height, 1, 0, c.destination, D3DPOOL_MANAGED, texture.Put()),
              D3D_OK);
    Ref<IDirect3DSurface8> surface;
    ASSERT_EQ(texture->GetSurfaceLevel(0, surface.Put()), D3D_OK);
    const RECT source = {0, 0, 13, 10};
    const bool dxtSource = c.source == D3DFMT_DXT1;
    // As DXT1, the same buffer holds 13 pixels in 4 blocks of 8 bytes per row, and 10 rows in 3
    // block rows. That reads 3 × 32 = 96 bytes, well inside the 768-byte buffer.
    const UINT pitch = dxtSource ? 4 * 8 : 16 * 4;  // DXT1: four blocks of 8 bytes per row of blocks
    // The copy shows that no run, failed or not, writes into the memory it reads from.
    const std::vector<uint32_t> before = pixels;
    SweepAllocations([&](uint64_t n) {
      const FailedRun run = RunWithFailure(n, [&] {
        return D3DXLoadSurfaceFromMemory(surface.Get(), nullptr, nullptr, pixels.data(), c.source, pitch,
                                         nullptr, &source, c.filter, 0);
      });
      ExpectCleanFailure(run, {E_OUTOFMEMORY, E_FAIL});
      EXPECT_EQ(pixels, before);
      return run.reached;
    });
  }
}

TEST_F(TexSweep, SaveTextureToEveryKindOfFile) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  Ref<IDirect3DTexture8> texture;
  // The second level is left unfilled. Only level 0 is loaded and compared.
  ASSERT_EQ(dev->CreateTexture(13, 10, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Put()), D3D_OK);
  std::vector<uint32_t> pixels(13 * 10);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
  Ref<IDirect3DSurface8> top;
  ASSERT_EQ(texture->GetSurfaceLevel(0, top.Put()), D3D_OK);
  const RECT all = {0, 0, 13, 10};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(top.Get(), nullptr, nullptr, pixels.data(), D3DFMT_A8R8G8B8, 13 * 4,
                                      nullptr, &all, D3DX_FILTER_NONE, 0),
            D3D_OK);
  const std::vector<uint8_t> level0 = LevelBytes(texture.Get(), 0);
  const std::string path = Path("saved");
  // The marker contents let a failed save be told apart from a save that truncated or rewrote the
  // file.
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (D3DXIMAGE_FILEFORMAT format :
       {D3DXIFF_BMP, D3DXIFF_DIB, D3DXIFF_TGA, D3DXIFF_PNG, D3DXIFF_JPG, D3DXIFF_PPM, D3DXIFF_DDS}) {
    SCOPED_TRACE(format);
    SweepAllocations([&](uint64_t n) {
      // The marker is rewritten before every run, because a run that succeeded by falling back
      // will have replaced it.
      made::WriteFileBytes(path, old);
      const FailedRun run = RunWithFailure(
          n, [&] { return D3DXSaveTextureToFileA(path.c_str(), format, texture.Get(), nullptr); });
      // The file cannot be opened without memory: E_FAIL, as for any file that cannot be written.
      if (ExpectCleanFailure(run, {E_OUTOFMEMORY, E_FAIL})) {
        EXPECT_EQ(ReadFileBytes(path), old) << "a failed save touched the file";
      }
      // Saving reads the texture, and this checks after every run that it did not write to level
      // 0.
      EXPECT_EQ(LevelBytes(texture.Get(), 0), level0);
      return run.reached;
    });
  }
}

TEST_F(TexSweep, CubeAndVolumeTexturesFromFile) {
  HeadlessDevice dev;
  ASSERT_TRUE(dev);
  DdsSpec cube;
  cube.pfFlags = 0x41;
  cube.alpha = 0xFF000000;
  cube.width = cube.height = 8;
  cube.caps2 = 0xFE00;
  // The cube file's data size is 6 × 8 × 8 × 4 = 1536 bytes.
  cube.dataBytes = 6 * 8 * 8 * 4;
  made::WriteFileBytes(Path("cube.dds"), MakeDds(cube));
  DdsSpec volume;
  volume.flags |= 0x800000;
  volume.pfFlags = 0x20000;
  volume.bitCount = 8;
  volume.red = 0xFF;
  volume.width = volume.height = 8;
  volume.depth = 4;
  volume.mipCount = 2;
  volume.caps2 = 0x200000;
  // One byte per texel: level 0 holds 8 × 8 × 4 = 256 bytes and level 1 holds 4 × 4 × 2 = 32.
  volume.dataBytes = 256 + 32;
  made::WriteFileBytes(Path("volume.dds"), MakeDds(volume));
  const std::string cubePath = Path("cube.dds"), volumePath = Path("volume.dds");
  // The two sweeps run one after the other, and each one starts with its own run in which no
  // allocation fails.
  SweepAllocations([&](uint64_t n) {
    IDirect3DCubeTexture8* texture = nullptr;
    const FailedRun run = RunWithFailure(n, [&] {
      return D3DXCreateCubeTextureFromFileExA(dev.get(), cubePath.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                              D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                              nullptr, nullptr, &texture);
    });
    if (ExpectCleanFailure(run, {E_OUTOFMEMORY, D3DXERR_INVALIDDATA})) {
      EXPECT_EQ(texture, nullptr);
    }
    // Only a run that succeeded despite its failing allocation leaves a cube texture to release
    // here.
    if (texture) texture->Release();
    return run.reached;
  });
  SweepAllocations([&](uint64_t n) {
    IDirect3DVolumeTexture8* texture = nullptr;
    const FailedRun run = RunWithFailure(n, [&] {
      return D3DXCreateVolumeTextureFromFileExA(
          dev.get(), volumePath.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
          D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
    });
    if (ExpectCleanFailure(run, {E_OUTOFMEMORY, D3DXERR_INVALIDDATA})) {
      EXPECT_EQ(texture, nullptr);
    }
    if (texture) texture->Release();
    return run.reached;
  });
}

}  // namespace
}  // namespace zentu::test
