// The pixel format table, the match score and the closest-format search.
#include <gtest/gtest.h>

#include <set>

#include "d3dx/pixel/format_table.h"
#include "support/headless_device.h"

namespace zentu {
namespace {

// Checks the pixel format table and the search built on it. PixelFormatTable and
// GetPixelFormatInfo give the records, and KindsCompatible decides which kinds may stand in for
// others. FormatMatchScore ranks a candidate against a wanted record, and FindClosestFormat and
// FindClosestDeviceFormat pick the best candidate that a callback or a device accepts. Most cases
// are pinned to exact codes, scores and table positions, so reordering the table or reweighting
// the score shows up here.
TEST(FormatTable, HoldsFortyThreeRecordsInOrder) {
  unsigned count = 0;
  const PixelFormatInfo* table = PixelFormatTable(&count);
  ASSERT_EQ(count, 43u);
  EXPECT_EQ(table[0].format, static_cast<DWORD>(D3DFMT_R8G8B8));
  EXPECT_EQ(table[5].format, static_cast<DWORD>(D3DFMT_A8P8));
  EXPECT_EQ(table[25].format, static_cast<DWORD>(D3DFMT_UYVY));
  EXPECT_EQ(table[32].format, static_cast<DWORD>(D3DFMT_D16_LOCKABLE));
  EXPECT_EQ(table[42].format, static_cast<DWORD>(FMT_A16R16G16B16));
  std::set<DWORD> codes;
  for (unsigned i = 0; i < count; ++i) {
    codes.insert(table[i].format);
    // Lookup returns the table's own record, so the pointers compare equal.
    EXPECT_EQ(GetPixelFormatInfo(static_cast<D3DFORMAT>(table[i].format)), &table[i]);
  }
  // There are 43 distinct codes, so no format appears twice.
  EXPECT_EQ(codes.size(), 43u);
}

TEST(FormatTable, RecordsCarryKindBitsAndChannels) {
  const PixelFormatInfo* r = GetPixelFormatInfo(D3DFMT_A2W10V10U10);
  EXPECT_EQ(r->kind, static_cast<DWORD>(kKindBump));
  EXPECT_EQ(r->bitsPerPixel, 32u);
  // The 2-bit leading channel sits in the extra slot, and the 10-bit ones sit in the colour slots.
  EXPECT_EQ(r->channelBits[kSlotExtra], 2u);
  EXPECT_EQ(r->channelBits[kSlotRed], 10u);
  const PixelFormatInfo* l = GetPixelFormatInfo(D3DFMT_L8);
  // Luminance is recorded as 8 bits in each of red, green and blue.
  EXPECT_EQ(l->channelBits[kSlotRed], 8u);
  EXPECT_EQ(l->channelBits[kSlotGreen], 8u);
  EXPECT_EQ(l->channelBits[kSlotBlue], 8u);
  EXPECT_EQ(GetPixelFormatInfo(D3DFMT_D16_LOCKABLE)->channelBits[kSlotExtra], 1u);
  EXPECT_EQ(GetPixelFormatInfo(D3DFMT_DXT1)->bitsPerPixel, 16u);
  EXPECT_EQ(GetPixelFormatInfo(D3DFMT_R8G8B8)->candidate, 0u);
  EXPECT_EQ(GetPixelFormatInfo(FMT_L16)->format, 0x36314C20u);
}

TEST(FormatTable, UnknownCodesGetTheDefaultRecord) {
  for (DWORD code : {0u, 99u, 0x12345678u}) {
    // Code 0, a small unused value and a large one each get a record, never null.
    const PixelFormatInfo* r = GetPixelFormatInfo(static_cast<D3DFORMAT>(code));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->format, 0u);
    EXPECT_EQ(r->kind, static_cast<DWORD>(kKindColor));
    EXPECT_EQ(r->bitsPerPixel, 32u);
    EXPECT_EQ(r->channelBits[kSlotAlpha], 8u);
    EXPECT_EQ(r->candidate, 0u);
  }
}

TEST(FormatTable, KindCompatibility) {
  // Compatibility is one-way: palette and luminance may become colour, but colour becomes neither,
  // and bump and depth do not become colour.
  EXPECT_TRUE(KindsCompatible(kKindPalette, kKindColor));
  EXPECT_TRUE(KindsCompatible(kKindLuminance, kKindColor));
  EXPECT_FALSE(KindsCompatible(kKindColor, kKindPalette));
  EXPECT_FALSE(KindsCompatible(kKindColor, kKindLuminance));
  EXPECT_FALSE(KindsCompatible(kKindBump, kKindColor));
  EXPECT_FALSE(KindsCompatible(kKindDepth, kKindColor));
  EXPECT_TRUE(KindsCompatible(kKindDepth, kKindDepth));
}

// Copies a table record, clears its code and replaces its alpha bits, to describe a wanted format
// that no table entry matches.
PixelFormatInfo withAlpha(D3DFORMAT f, DWORD alphaBits) {
  PixelFormatInfo copy = *GetPixelFormatInfo(f);
  copy.format = 0;
  copy.channelBits[kSlotAlpha] = alphaBits;
  return copy;
}

TEST(FormatTable, MatchScoreOrdersMissingLostUnwantedSurplus) {
  const PixelFormatInfo& x8 = *GetPixelFormatInfo(D3DFMT_X8R8G8B8);
  // Worked scores: the A8R8G8B8 candidate adds an unwanted 8-bit alpha for 256, and R5G6B5 loses 3
  // + 2 + 3 bits at 65536 each. An 8-bit alpha where 1 bit is wanted is 7 surplus bits, and an
  // equal layout scores 0. Losing the whole wanted alpha costs 0x1000000, which is above every
  // lost-bit total here.
  EXPECT_EQ(FormatMatchScore(x8, *GetPixelFormatInfo(D3DFMT_A8R8G8B8)), 256u);
  EXPECT_EQ(FormatMatchScore(x8, *GetPixelFormatInfo(D3DFMT_R5G6B5)), (3u + 2u + 3u) * 65536u);
  EXPECT_EQ(FormatMatchScore(withAlpha(D3DFMT_X8R8G8B8, 1), *GetPixelFormatInfo(D3DFMT_A8R8G8B8)), 7u);
  EXPECT_EQ(FormatMatchScore(withAlpha(D3DFMT_X1R5G5B5, 1), *GetPixelFormatInfo(D3DFMT_A1R5G5B5)), 0u);
  EXPECT_EQ(FormatMatchScore(*GetPixelFormatInfo(D3DFMT_A8R8G8B8), *GetPixelFormatInfo(D3DFMT_X8R8G8B8)),
            0x1000000u);
  // No wanted channel kept, or nothing wanted: rejected.
  EXPECT_EQ(FormatMatchScore(*GetPixelFormatInfo(D3DFMT_A8), *GetPixelFormatInfo(D3DFMT_X8R8G8B8)),
            kScoreRejected);
  PixelFormatInfo nothing = *GetPixelFormatInfo(D3DFMT_A8);
  nothing.channelBits[kSlotAlpha] = 0;
  EXPECT_EQ(FormatMatchScore(nothing, *GetPixelFormatInfo(D3DFMT_A8R8G8B8)), kScoreRejected);
  // Colour into palette is a kind mismatch and is rejected outright.
  EXPECT_EQ(FormatMatchScore(x8, *GetPixelFormatInfo(D3DFMT_P8)), kScoreRejected);
  EXPECT_EQ(FormatMatchScore(*GetPixelFormatInfo(D3DFMT_DXT1), *GetPixelFormatInfo(D3DFMT_A8R8G8B8)), 15u);
}

// A device stand-in for the search: accepts exactly the listed formats.
struct Offer {
  std::set<DWORD> formats;
  // accept has the plain-function shape the search takes, and the Offer is passed back to it as
  // self.
  static bool accept(void* self, D3DFORMAT f) { return static_cast<Offer*>(self)->formats.count(f) != 0; }
};

TEST(FormatTable, ClosestFormatEdgeCases) {
  unsigned count = 0;
  const PixelFormatInfo* table = PixelFormatTable(&count);
  Offer all;
  for (unsigned i = 0; i < count; ++i) all.formats.insert(table[i].format);
  struct Case {
    const char* name;
    PixelFormatInfo wanted;
    std::set<DWORD> offered;  // empty: no device, the whole table
    D3DFORMAT expected;
  };
  const Case cases[] = {
      {"exact X8R8G8B8",
       *GetPixelFormatInfo(D3DFMT_X8R8G8B8),
       {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
       D3DFMT_X8R8G8B8},
      {"X8R8G8B8 from A8R8G8B8/R5G6B5/A1R5G5B5",
       *GetPixelFormatInfo(D3DFMT_X8R8G8B8),
       {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5},
       D3DFMT_A8R8G8B8},
      {"R8G8B8 not offered",
       *GetPixelFormatInfo(D3DFMT_R8G8B8),
       {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
       D3DFMT_X8R8G8B8},
      {"R8G8B8 offered", *GetPixelFormatInfo(D3DFMT_R8G8B8), {D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}, D3DFMT_R8G8B8},
      {"X8R8G8B8 + alpha 1", withAlpha(D3DFMT_X8R8G8B8, 1), {}, D3DFMT_A8R8G8B8},
      {"X1R5G5B5 + alpha 1", withAlpha(D3DFMT_X1R5G5B5, 1), {}, D3DFMT_A1R5G5B5},
      {"L8 + alpha 1: tie won by 16 bits", withAlpha(D3DFMT_L8, 1), {}, D3DFMT_A8L8},
      {"unknown", *GetPixelFormatInfo(D3DFMT_UNKNOWN), {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}, D3DFMT_A8R8G8B8},
      {"palette falls back to colour", *GetPixelFormatInfo(D3DFMT_P8), {D3DFMT_A8R8G8B8}, D3DFMT_A8R8G8B8},
      {"colour never to palette",
       *GetPixelFormatInfo(D3DFMT_X8R8G8B8),
       {D3DFMT_P8, D3DFMT_L8},
       D3DFMT_UNKNOWN},
      {"DXT1: A8R8G8B8 beats the later A2B10G10R10",
       *GetPixelFormatInfo(D3DFMT_DXT1),
       {D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10},
       D3DFMT_A8R8G8B8},
      {"bump only to bump",
       *GetPixelFormatInfo(D3DFMT_V8U8),
       {D3DFMT_A8R8G8B8, D3DFMT_Q8W8V8U8},
       D3DFMT_Q8W8V8U8},
      {"nothing offered", *GetPixelFormatInfo(D3DFMT_A8R8G8B8), {D3DFMT_D16}, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    // With no offer there is no callback, so the search runs over the whole table, both directly
    // and through FindClosestDeviceFormat with a null device.
    if (c.offered.empty()) {
      EXPECT_EQ(FindClosestFormat(c.wanted, nullptr, nullptr), c.expected) << c.name;
      EXPECT_EQ(FindClosestDeviceFormat(nullptr, 0, D3DRTYPE_TEXTURE, c.wanted), c.expected) << c.name;
    } else {
      // Otherwise only the listed codes are accepted.
      Offer offer{c.offered};
      EXPECT_EQ(FindClosestFormat(c.wanted, &Offer::accept, &offer), c.expected) << c.name;
    }
  }
}

TEST(FormatTable, ExternalFormats) {
  // The 16-bit-per-channel codes map to their 8-bit counterparts, and other codes pass through
  // unchanged.
  EXPECT_EQ(ToExternalFormat(FMT_L16), D3DFMT_L8);
  EXPECT_EQ(ToExternalFormat(FMT_A16L16), D3DFMT_A8L8);
  EXPECT_EQ(ToExternalFormat(FMT_R16G16B16), D3DFMT_R8G8B8);
  EXPECT_EQ(ToExternalFormat(FMT_A16R16G16B16), D3DFMT_A8R8G8B8);
  EXPECT_EQ(ToExternalFormat(D3DFMT_DXT1), D3DFMT_DXT1);
  EXPECT_EQ(ToExternalFormat(D3DFMT_UNKNOWN), D3DFMT_UNKNOWN);
}

// AddRef followed by Release leaves the count as it was and returns it.
ULONG Refs(IUnknown* o) {
  o->AddRef();
  return o->Release();
}

// The device's Direct3D object answers with the profile's formats for the usage and resource
// type asked; its reference is given back.
TEST(FormatTable, ClosestDeviceFormatAsksTheDevice) {
  test::HeadlessDevice few("fewformats");
  ASSERT_TRUE(few);
  // Counted before the search, so any reference the search keeps on the Direct3D object shows up
  // below.
  const ULONG refs = Refs(few.direct3D());
  EXPECT_EQ(FindClosestDeviceFormat(few.get(), D3DUSAGE_DYNAMIC, D3DRTYPE_CUBETEXTURE,
                                    *GetPixelFormatInfo(D3DFMT_X8R8G8B8)),
            D3DFMT_A8R8G8B8);
  EXPECT_EQ(Refs(few.direct3D()), refs) << "the entry object's reference is released";
  // For a volume texture this profile yields no format at all.
  EXPECT_EQ(
      FindClosestDeviceFormat(few.get(), 0, D3DRTYPE_VOLUMETEXTURE, *GetPixelFormatInfo(D3DFMT_X8R8G8B8)),
      D3DFMT_UNKNOWN);

  test::HeadlessDevice dev;
  ASSERT_TRUE(dev);
  EXPECT_EQ(FindClosestDeviceFormat(dev.get(), 0, D3DRTYPE_TEXTURE, *GetPixelFormatInfo(D3DFMT_A4R4G4B4)),
            D3DFMT_A4R4G4B4);
  // The default device takes A4R4G4B4 for a plain texture but not as a render target, so the
  // answer depends on the usage passed.
  EXPECT_NE(FindClosestDeviceFormat(dev.get(), D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                    *GetPixelFormatInfo(D3DFMT_A4R4G4B4)),
            D3DFMT_A4R4G4B4)
      << "the usage is asked about";
}

}  // namespace
}  // namespace zentu
