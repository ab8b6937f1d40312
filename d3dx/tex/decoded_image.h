// An image file turned into pixels the surface loader can convert: a pixel array in one format with
// its palette, size and pitch, and for DDS files the chains of mip levels and cube faces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zentu/d3dx_tex.h"

namespace zentu {

// Owns what its flags say it owns and its whole nextLevel and nextFace chains; pixels and palettes it
// does not own point into the caller's file bytes, which must outlive it, and are never written.
// Owned pixel arrays and palettes come from std::malloc (AllocatePixels, AllocatePalette); chain
// images from new.
struct DecodedImage {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  BYTE* pixels = nullptr;           // first byte of the top row of the first slice
  PALETTEENTRY* palette = nullptr;  // 256 entries for palette formats, else null
  UINT width = 0, height = 0, depth = 0;
  D3DBOX box = {};  // (0, 0, width, height, 0, depth), set by the loader
  UINT rowPitch = 0;
  UINT slicePitch = 0;  // 0 for the two-dimensional readers
  bool ownsPixels = false;
  bool ownsPalette = false;
  D3DRESOURCETYPE resourceType = D3DRTYPE_TEXTURE;
  D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
  DecodedImage* nextLevel = nullptr;  // owned: the next smaller mip level of the same face
  DecodedImage* nextFace = nullptr;   // owned: the next cube face, with its own level chain

  DecodedImage() = default;
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;
  ~DecodedImage() { Clear(); }

  // Frees what is owned and both chains; back to the cleared state.
  void Clear();
};

// Tries the readers in their order (BMP, PPM, DDS, JPEG, PNG, TGA, DIB) on `data`; fills `image` (which
// must be cleared) and, when given, `info`. S_OK or D3DXERR_INVALIDDATA. Pixels may point into `data`.
HRESULT LoadImageFromMemory(DecodedImage& image, const void* data, size_t size, D3DXIMAGE_INFO* info);

// Fills `info` (when given) with what a loaded image tells about the file, and sets every level's box.
void DescribeImage(DecodedImage& image, D3DXIMAGE_INFO* info);

// The readers: S_OK; E_FAIL when the data is not of the format or is damaged (the reason is noted as a
// Refusal); E_OUTOFMEMORY; E_NOTIMPL for a BMP or DIB compression that is not known.
HRESULT ReadBmp(DecodedImage& image, const BYTE* data, size_t size);
HRESULT ReadDib(DecodedImage& image, const BYTE* data, size_t size);
HRESULT ReadTga(DecodedImage& image, const BYTE* data, size_t size);
HRESULT ReadPpm(DecodedImage& image, const BYTE* data, size_t size);
HRESULT ReadDds(DecodedImage& image, const BYTE* data, size_t size);
HRESULT ReadJpeg(DecodedImage& image, const BYTE* data, size_t size);
HRESULT ReadPng(DecodedImage& image, const BYTE* data, size_t size);

// Limits every reader applies before it allocates, so a small file never asks for gigabytes.
constexpr UINT kMaxImageSide = 16384;
constexpr UINT kMaxVolumeDepth = 2048;
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 26;
constexpr int kMaxJpegScans = 100;

// S_OK when width, height and depth are non-zero and within the limits above (the pixel limit counts
// every slice); otherwise E_FAIL with Refusal::EmptyImage or Refusal::TooLarge noted at byte `at`.
HRESULT CheckImageSize(uint64_t width, uint64_t height, uint64_t depth, uint64_t at);

// Gives `image` an owned pixel array of `bytes` (zero-filled when `zeroed`): S_OK or E_OUTOFMEMORY.
HRESULT AllocatePixels(DecodedImage& image, uint64_t bytes, bool zeroed);

// Gives `image` an owned palette of 256 entries, all opaque white: S_OK or E_OUTOFMEMORY.
HRESULT AllocatePalette(DecodedImage& image);

}  // namespace zentu
