// Blocks written by another encoder: ImageMagick writes DXT1 and DXT5 files at test time, and our
// decode of each block must match ImageMagick's own decode of the same file. (ImageMagick writes no
// transparent DXT1 texels; the three-colour mode is covered by the block tables.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3dx/blt/blit.h"
#include "tests/blt/blt_test_util.h"

namespace zentu {
namespace {

std::vector<BYTE> ReadAll(FILE* f) {
  std::vector<BYTE> bytes;
  BYTE buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  return bytes;
}

bool RunCommand(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

struct ForeignCase {
  const char* name;
  const char* picture;  // ImageMagick arguments that make the picture
  const char* compression;
  D3DFORMAT format;
};

TEST(DxtForeign, DecodeMatchesImageMagick) {
  if (!RunCommand("command -v convert > /dev/null")) GTEST_SKIP() << "ImageMagick is not installed";
  const ForeignCase cases[] = {
      {"photo DXT1", "rose:", "dxt1", D3DFMT_DXT1},
      {"photo with alpha ramp DXT5",
       "rose: \\( -size 70x46 gradient:white-black \\) -alpha off -compose copy_opacity -composite", "dxt5",
       D3DFMT_DXT5},
      {"plasma DXT5",
       "-size 64x64 plasma:red-blue -seed 7 \\( -size 64x64 radial-gradient: \\) -alpha off "
       "-compose copy_opacity -composite",
       "dxt5", D3DFMT_DXT5},
  };
  const std::string dir = testing::TempDir();
  for (const ForeignCase& c : cases) {
    const std::string dds = dir + "/zentu_foreign.dds";
    ASSERT_TRUE(RunCommand(std::string("convert ") + c.picture + " -define dds:compression=" + c.compression +
                           " -define dds:mipmaps=0 " + dds))
        << c.name;
    FILE* f = std::fopen(dds.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<BYTE> file = ReadAll(f);
    std::fclose(f);
    ASSERT_GT(file.size(), 128u);
    UINT height, width;
    std::memcpy(&height, &file[12], 4);
    std::memcpy(&width, &file[16], 4);
    ASSERT_EQ(std::memcmp(&file[84], c.compression[3] == '1' ? "DXT1" : "DXT5", 4), 0) << c.name;

    FILE* p = popen(("convert " + dds + " rgba:-").c_str(), "r");
    ASSERT_NE(p, nullptr);
    const std::vector<BYTE> theirs = ReadAll(p);
    ASSERT_EQ(pclose(p), 0);
    ASSERT_EQ(theirs.size(), static_cast<size_t>(width) * height * 4) << c.name;

    ImageDesc source;
    source.Bits = file.data() + 128;
    source.Format = c.format;
    source.RowPitch = (width + 3) / 4 * (c.format == D3DFMT_DXT1 ? 8 : 16);
    source.Extent = {0, 0, width, height, 0, 1};
    source.Region = source.Extent;
    test::GuardedImage ours(D3DFMT_A8R8G8B8, width, height, 1, width * 4);
    ASSERT_EQ(Blit(ours.desc, source, kFilterNone), D3D_OK);

    // Both decoders interpolate the same palette; they may round a channel differently by one.
    int worst = 0;
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        const uint32_t px = ours.at<uint32_t>(x, y);
        const BYTE* t = &theirs[(static_cast<size_t>(y) * width + x) * 4];
        const int mine[4] = {static_cast<int>(px >> 16 & 0xFF), static_cast<int>(px >> 8 & 0xFF),
                             static_cast<int>(px & 0xFF), static_cast<int>(px >> 24)};
        for (int k = 0; k < 4; ++k) {
          // Transparent texels carry no colour; ImageMagick may keep one there.
          if (k < 3 && mine[3] == 0 && t[3] == 0) continue;
          worst = std::max(worst, std::abs(mine[k] - t[k]));
        }
      }
    EXPECT_LE(worst, 1) << c.name;
    std::remove(dds.c_str());
  }
}

}  // namespace
}  // namespace zentu
