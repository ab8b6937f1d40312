// The decoded image's clean-up and the allocation and size checks its readers share.
#include "d3dx/tex/decoded_image.h"

#include <cstdlib>
#include <cstring>

#include "d3dx/core/checked_size.h"
#include "platform/system/refusal.h"

namespace zentu {

// Only what the owns flags mark is freed, so pixels and palettes that point into a file's bytes
// are left untouched.
void DecodedImage::Clear() {
  if (ownsPixels) std::free(pixels);
  if (ownsPalette) std::free(palette);
  // Chains are walked iteratively so a long level list never deepens the stack.
  while (DecodedImage* level = nextLevel) {
    // The link is cut before the delete, so the deleted image's destructor (which calls Clear)
    // finds no chain of its own. Recursion therefore stays one level deep.
    nextLevel = level->nextLevel;
    level->nextLevel = nullptr;
    delete level;
  }
  // Each deleted face frees its own level chain through its destructor.
  while (DecodedImage* face = nextFace) {
    nextFace = face->nextFace;
    face->nextFace = nullptr;
    delete face;
  }
  // These are the same values as the member initialisers, so a cleared image matches a newly built
  // one.
  format = D3DFMT_UNKNOWN;
  pixels = nullptr;
  palette = nullptr;
  width = height = depth = 0;
  box = {};
  rowPitch = slicePitch = 0;
  ownsPixels = ownsPalette = false;
  resourceType = D3DRTYPE_TEXTURE;
  fileFormat = D3DXIFF_BMP;
}

HRESULT CheckImageSize(uint64_t width, uint64_t height, uint64_t depth, uint64_t at) {
  if (width == 0 || height == 0 || depth == 0) {
    return Refuse(E_FAIL, Refusal::EmptyImage, RefusalAt::AtByte(at));
  }
  // A value equal to a limit passes. 16384 × 4096 × 1 is exactly 2^26 and is accepted, while 16384
  // × 4097 is refused as too large.
  if (width > kMaxImageSide || height > kMaxImageSide || depth > kMaxVolumeDepth ||
      width * height * depth > kMaxImagePixels) {  // cannot overflow: each factor is capped first
    return Refuse(E_FAIL, Refusal::TooLarge, RefusalAt::AtByte(at));
  }
  return S_OK;
}

HRESULT AllocatePixels(DecodedImage& image, uint64_t bytes, bool zeroed) {
  if (!FitsIn<size_t>(bytes)) return E_OUTOFMEMORY;
  // A request for zero bytes still allocates one byte, so a successful call always leaves pixels
  // non-null.
  size_t n = bytes ? static_cast<size_t>(bytes) : 1;
  void* p = zeroed ? std::calloc(n, 1) : std::malloc(n);
  if (!p) return E_OUTOFMEMORY;
  // The old array is freed only after the new one exists, so a failed allocation leaves the
  // image's previous pixels in place.
  if (image.ownsPixels) std::free(image.pixels);
  image.pixels = static_cast<BYTE*>(p);
  image.ownsPixels = true;
  return S_OK;
}

HRESULT AllocatePalette(DecodedImage& image) {
  auto* p = static_cast<PALETTEENTRY*>(std::malloc(256 * sizeof(PALETTEENTRY)));
  if (!p) return E_OUTOFMEMORY;
  // Every byte set to 255 makes each entry's red, green, blue and flags bytes 255.
  std::memset(p, 255, 256 * sizeof(PALETTEENTRY));
  if (image.ownsPalette) std::free(image.palette);
  image.palette = p;
  image.ownsPalette = true;
  return S_OK;
}

}  // namespace zentu
