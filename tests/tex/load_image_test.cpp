// The image loader: the order in which readers are offered the data, the information it reports, the
// source boxes of every image, and clean-up after readers that fail part way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/refusal.h"
#include "tests/tex/dds_test_util.h"

namespace zentu {
namespace {

using test::Bytes;

// The bytes of the string, without a terminating zero.
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// A 2 by 1 24-bit BMP, bottom row first.
Bytes SmallBmp() {
  // The file-size field is 62: a 14-byte file header, a 40-byte info header, and one row of 2 × 3
  // = 6 pixel bytes padded to 8.
  Bytes b = {'B', 'M'};
  test::PutLe32(b, 14 + 40 + 8);
  test::PutLe32(b, 0);
  // The pixel offset is 54, which is 14 + 40, so the pixels start straight after the two headers.
  test::PutLe32(b, 54);
  // Header size 40, width 2, height 1. The positive height means rows are stored bottom-up.
  for (uint32_t v : {40u, 2u, 1u}) test::PutLe32(b, v);
  test::PutLe16(b, 1);
  test::PutLe16(b, 24);
  // Zero-fills the rest of the 40-byte header, leaving compression 0 and no colour table.
  b.resize(14 + 40, 0);
  // Two BGR pixels followed by two padding bytes, which bring the row to a multiple of four.
  test::Append(b, {1, 2, 3, 4, 5, 6, 0, 0});
  return b;
}

// A 2 by 1 grey TGA.
Bytes SmallTga() {
  // An 18-byte TGA header. Byte 2 = 3 is the uncompressed grey image type, bytes 12 and 14 are the
  // low bytes of width 2 and height 1, and byte 16 is 8 bits per pixel.
  Bytes b(18, 0);
  b[2] = 3;
  b[12] = 2;
  b[14] = 1;
  b[16] = 8;
  test::Append(b, {7, 8});
  return b;
}

TEST(LoadImage, EachFormatGoesToItsReader) {
  const Bytes bmp = SmallBmp();
  // The same image with the 14-byte file header stripped off, which leaves a bare DIB.
  const Bytes dib(bmp.begin() + 14, bmp.end());
  // 16 + 8 bytes of DXT1 data: two 8-byte blocks for the 8 by 4 top level and one block for the 4
  // by 2 level, giving the 2 mip levels expected below.
  Bytes dds = test::MakeDds(test::DxtSpec("DXT1", 8, 4, 2, 16 + 8));
  struct Case {
    const char* name;
    Bytes file;
    D3DXIMAGE_FILEFORMAT fileFormat;
    D3DXIMAGE_INFO info;
  };
  // The expected info is listed in D3DXIMAGE_INFO field order: width, height, depth, mip levels,
  // format, resource type, file format.
  const Case cases[] = {
      {"BMP", SmallBmp(), D3DXIFF_BMP, {2, 1, 1, 1, D3DFMT_R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_BMP}},
      {"PPM",
       Text("P3 1 2 255 1 2 3 4 5 6"),
       D3DXIFF_PPM,
       {1, 2, 1, 1, D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_PPM}},
      {"DDS", dds, D3DXIFF_DDS, {8, 4, 1, 2, D3DFMT_DXT1, D3DRTYPE_TEXTURE, D3DXIFF_DDS}},
      {"TGA", SmallTga(), D3DXIFF_TGA, {2, 1, 1, 1, D3DFMT_L8, D3DRTYPE_TEXTURE, D3DXIFF_TGA}},
      {"DIB", dib, D3DXIFF_DIB, {2, 1, 1, 1, D3DFMT_R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_DIB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage im;
    D3DXIMAGE_INFO info;
    // Fills info with 0xCD so that any field the loader leaves unset fails the comparison instead
    // of matching by chance.
    std::memset(&info, 0xCD, sizeof info);
    ASSERT_EQ(LoadImageFromMemory(im, c.file.data(), c.file.size(), &info), S_OK);
    EXPECT_EQ(im.fileFormat, c.fileFormat);
    EXPECT_EQ(info.Width, c.info.Width);
    EXPECT_EQ(info.Height, c.info.Height);
    EXPECT_EQ(info.Depth, c.info.Depth);
    EXPECT_EQ(info.MipLevels, c.info.MipLevels);
    EXPECT_EQ(info.Format, c.info.Format);
    EXPECT_EQ(info.ResourceType, c.info.ResourceType);
    EXPECT_EQ(info.ImageFileFormat, c.info.ImageFileFormat);
    EXPECT_EQ(im.box.Right, im.width);
    EXPECT_EQ(im.box.Bottom, im.height);
    EXPECT_EQ(im.box.Back, im.depth);
    DecodedImage again;
    // A second load passes no info pointer, which checks that the info argument is optional.
    EXPECT_EQ(LoadImageFromMemory(again, c.file.data(), c.file.size(), nullptr), S_OK);
  }
}

TEST(LoadImage, ReadersAreTriedInTheirOrder) {
  // A BMP whose file-size field is past the data is refused by the BMP reader and offered to every
  // later reader; the DIB reader, last, finds a width of 0 where the file header's reserved field is.
  Bytes file = SmallBmp();
  // Offset 2 is the file-size field. 1000 is well past the 62 bytes actually present.
  test::SetLe32(file, 2, 1000);
  std::vector<std::string> lines;
  // The sink collects every refusal line, in order, while the loader tries each reader.
  SetRefusalSink([&](const std::string& line) { lines.push_back(line); });
  DecodedImage im;
  HRESULT hr = LoadImageFromMemory(im, file.data(), file.size(), nullptr);
  // The sink is reset before `lines` goes out of scope.
  SetRefusalSink({});
  EXPECT_EQ(hr, D3DXERR_INVALIDDATA);
  EXPECT_EQ(LastRefusal(), Refusal::UnknownFormat);
  const Refusal expected[] = {Refusal::BmpFileSizePastData, Refusal::PpmBadSignature, Refusal::DdsBadMagic,
                              Refusal::TgaBadColorMapType,  Refusal::EmptyImage,      Refusal::UnknownFormat};
  // The expected refusals only need to appear as a subsequence. Other lines may fall between them.
  size_t next = 0;
  for (const std::string& line : lines) {
    if (next < std::size(expected) && line.find(RefusalText(expected[next])) != std::string::npos) {
      ++next;
    }
  }
  EXPECT_EQ(next, std::size(expected)) << "refusals out of order:\n" << testing::PrintToString(lines);
  // A load that every reader refuses leaves no pixels and no palette behind.
  EXPECT_EQ(im.pixels, nullptr);
  EXPECT_EQ(im.palette, nullptr);

  // A DDS cube whose last face is short fails after linking five faces; the TGA reader is then
  // offered the data, and everything the DDS reader made is gone.
  test::DdsSpec cube = test::DxtSpec("DXT1", 4, 4, 1, 6 * 8 - 1);
  // 0xFC00 sets all six cube-face bits of caps2.
  cube.caps2 = 0xFC00;
  Bytes cubeFile = test::MakeDds(cube);
  DecodedImage failed;
  EXPECT_EQ(LoadImageFromMemory(failed, cubeFile.data(), cubeFile.size(), nullptr), D3DXERR_INVALIDDATA);
  // After the DDS reader fails, the image keeps no links to faces or levels.
  EXPECT_EQ(failed.nextFace, nullptr);
  EXPECT_EQ(failed.nextLevel, nullptr);
}

TEST(LoadImage, EveryImageOfEveryFaceGetsItsBox) {
  // Each face holds 32 + 8 + 8 bytes: four 8-byte DXT1 blocks for the 8 by 8 level, then one block
  // each for the 4 by 4 and 2 by 2 levels.
  test::DdsSpec cube = test::DxtSpec("DXT1", 8, 8, 3, 6 * (32 + 8 + 8));
  cube.caps2 = 0xFC00;
  Bytes file = test::MakeDds(cube);
  DecodedImage im;
  D3DXIMAGE_INFO info;
  ASSERT_EQ(LoadImageFromMemory(im, file.data(), file.size(), &info), S_OK);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(info.MipLevels, 3u);
  int images = 0;
  for (const DecodedImage* f = &im; f; f = f->nextFace) {
    for (const DecodedImage* l = f; l; l = l->nextLevel, ++images) {
      EXPECT_EQ(l->box.Left, 0u);
      EXPECT_EQ(l->box.Top, 0u);
      EXPECT_EQ(l->box.Right, l->width);
      EXPECT_EQ(l->box.Bottom, l->height);
      EXPECT_EQ(l->box.Front, 0u);
      EXPECT_EQ(l->box.Back, 1u);
      EXPECT_EQ(l->fileFormat, D3DXIFF_DDS);
    }
  }
  // 6 faces × 3 levels = 18 images, each with its own box.
  EXPECT_EQ(images, 18);

  test::DdsSpec volume;
  // 0x800000 is the DDS header flag that says the depth field is valid, which makes this a volume.
  volume.flags |= 0x800000;
  volume.depth = 4;
  volume.mipCount = 2;
  // Sized for a 4 by 4 by 4 top level of 4-byte pixels (256 bytes) plus a 2 by 2 by 2 second level
  // (32 bytes).
  volume.dataBytes = 4 * 4 * 4 * 4 + 2 * 2 * 2 * 4;
  Bytes volumeFile = test::MakeDds(volume);
  DecodedImage v;
  ASSERT_EQ(LoadImageFromMemory(v, volumeFile.data(), volumeFile.size(), &info), S_OK);
  EXPECT_EQ(info.Depth, 4u);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(v.box.Back, 4u);
  // Each level's box ends at that level's own depth: 4 for the first level, then 2.
  EXPECT_EQ(v.nextLevel->box.Back, 2u);
}

TEST(LoadImage, EmptyAndUnknownDataIsInvalid) {
  DecodedImage im;
  // A null pointer with size 0 is invalid data, not a crash.
  EXPECT_EQ(LoadImageFromMemory(im, nullptr, 0, nullptr), D3DXERR_INVALIDDATA);
  Bytes junk = Text("not an image at all, just some words");
  EXPECT_EQ(LoadImageFromMemory(im, junk.data(), junk.size(), nullptr), D3DXERR_INVALIDDATA);
  EXPECT_EQ(LastRefusal(), Refusal::UnknownFormat);
}

TEST(LoadImage, ClearFreesChainsAndReturnsToTheClearedState) {
  // 128 + 32 + 8 + 8 + 8 bytes: 16 DXT1 blocks for 16 by 16, 4 for 8 by 8, and one block each for
  // the 4, 2 and 1 pixel levels.
  Bytes file = test::MakeDds(test::DxtSpec("DXT1", 16, 16, 5, 128 + 32 + 8 + 8 + 8));
  DecodedImage im;
  ASSERT_EQ(LoadImageFromMemory(im, file.data(), file.size(), nullptr), S_OK);
  im.Clear();
  EXPECT_EQ(im.nextLevel, nullptr);
  EXPECT_EQ(im.pixels, nullptr);
  EXPECT_EQ(im.width, 0u);
  EXPECT_EQ(im.format, D3DFMT_UNKNOWN);
  // Cleared is not all zeros: the resource type goes back to D3DRTYPE_TEXTURE.
  EXPECT_EQ(im.resourceType, D3DRTYPE_TEXTURE);
  Bytes tga = SmallTga();
  tga[17] = 0;  // bottom row first: decoded into an owned buffer
  // Loading into the same object after Clear must work like loading into a fresh one.
  ASSERT_EQ(LoadImageFromMemory(im, tga.data(), tga.size(), nullptr), S_OK);
  EXPECT_TRUE(im.ownsPixels);
}

}  // namespace
}  // namespace zentu
