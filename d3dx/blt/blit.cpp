// The blit driver (validation, codecs, method order) and the methods that do not filter: raw
// copy, same-size conversion, no filter and point sampling.
#include "d3dx/blt/blit.h"

#include <algorithm>
#include <cstring>

namespace zentu {
namespace {

// Each axis must have min <= max; equal ends (an empty axis) still pass here.
bool BoxValid(const D3DBOX& b) {
  return b.Left <= b.Right && b.Top <= b.Bottom && b.Front <= b.Back;
}

// Inclusive on all six sides, so a region equal to its extent passes.
bool BoxInside(const D3DBOX& inner, const D3DBOX& outer) {
  return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
         inner.Bottom <= outer.Bottom && inner.Front >= outer.Front && inner.Back <= outer.Back;
}

// One zero-length axis makes the whole box empty.
bool BoxEmpty(const D3DBOX& b) {
  return b.Left == b.Right || b.Top == b.Bottom || b.Front == b.Back;
}

// Compares all 256 entries of both codecs with exact float equality; any difference sends the copy
// to a converting method.
bool SamePalette(const PixelCodec& a, const PixelCodec& b) {
  for (unsigned i = 0; i < 256; ++i) {
    const FloatPixel &p = a.PaletteColors[i], &q = b.PaletteColors[i];
    if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) return false;
  }
  return true;
}

}  // namespace

// A fresh Blitter per call, so no codec or filter state carries over between blits.
HRESULT Blit(const ImageDesc& dest, const ImageDesc& source, DWORD filter) {
  Blitter blitter;
  return blitter.Run(dest, source, filter);
}

// Both codecs are dropped first, so nothing from an earlier run on this object survives a new
// call.
HRESULT Blitter::Run(const ImageDesc& destDesc, const ImageDesc& sourceDesc, DWORD filterWord) {
  src.reset();
  dst.reset();
  filter = filterWord;
  // The type is the low 16 bits and must be 1..5; bits 16..19 (mirror and dither flags) are
  // allowed, bits 20..31 are rejected. Example: 0x80005 (box with dither) passes; 0x100002 fails.
  const DWORD type = filter & 0xFFFF;
  if (type < kFilterNone || type > kFilterBox || (filter & 0xFFF00000u)) return D3DERR_INVALIDCALL;
  // Regions must lie inside their images; a destination needs something to sample from.
  if (!destDesc.Bits || !sourceDesc.Bits) return D3DERR_INVALIDCALL;
  if (!BoxValid(destDesc.Region) || !BoxValid(sourceDesc.Region) ||
      !BoxInside(destDesc.Region, destDesc.Extent) || !BoxInside(sourceDesc.Region, sourceDesc.Extent))
    return D3DERR_INVALIDCALL;
  // This is checked before the source test, so an empty destination succeeds even when the source
  // region is empty too.
  if (BoxEmpty(destDesc.Region)) return D3D_OK;
  if (BoxEmpty(sourceDesc.Region)) return D3DERR_INVALIDCALL;

  // Works on a copy so that Dither can follow the filter word without changing the caller's
  // description.
  ImageDesc dest = destDesc;
  dest.Dither = (filter & kFilterDither) ? 1 : 0;
  HRESULT failure = E_FAIL;  // a format without a codec, or no memory for one
  dst = CreateCodec(dest, &failure);
  if (!dst) return failure;
  src = CreateCodec(sourceDesc, &failure);
  if (!src) {
    dst.reset();
    return failure;
  }
  // The methods are tried only when the destination codec accepts this source codec.
  HRESULT hr = dst->PrepareConversion(*src);
  if (SUCCEEDED(hr)) {
    using Method = HRESULT (Blitter::*)();
    // Order matters: the first method that succeeds wins. CopySameFormat and ConvertSameSize do
    // not look at the filter type, so two images of the same size are copied or converted whatever
    // filter was asked for.
    static constexpr Method kMethods[] = {
        &Blitter::CopySameFormat,     &Blitter::ConvertSameSize,  &Blitter::ResampleNone,
        &Blitter::ResamplePoint,      &Blitter::ResampleBox2D,    &Blitter::ResampleBox3D,
        &Blitter::ResampleLinear2D,   &Blitter::ResampleLinear3D, &Blitter::ResampleTriangle2D,
        &Blitter::ResampleTriangle3D,
    };
    // A method's own error, such as E_OUTOFMEMORY, is not kept; the next method is tried, and
    // E_FAIL is returned when none succeeds.
    hr = E_FAIL;
    for (Method m : kMethods) {
      if (SUCCEEDED((this->*m)())) {
        hr = D3D_OK;
        break;
      }
    }
  }
  // Destroying the destination codec flushes whatever it still holds.
  dst.reset();
  src.reset();
  return hr;
}

HRESULT Blitter::CopySameFormat() {
  // A raw bit copy needs the same format and size, and no color key, since a keyed pixel would
  // have to change.
  if (src->Format != dst->Format || src->ColorKeyRaw || !SameSize()) return E_FAIL;
  // Palette indexes are copied as they are, so they must mean the same colors on both sides.
  if (src->Palettized && !SamePalette(*src, *dst)) return E_FAIL;
  if (IsYuvFormat(src->Format)) return E_FAIL;
  // Each pointer is built from Data with no box offset; memmove still works when source and
  // destination rows overlap.
  if (src->PerPixel) {
    for (UINT z = 0; z < dst->Depth; ++z)
      for (UINT y = 0; y < dst->Height; ++y) {
        const BYTE* from =
            src->Data + static_cast<size_t>(y) * src->RowPitch + static_cast<size_t>(z) * src->SlicePitch;
        BYTE* to =
            dst->Data + static_cast<size_t>(y) * dst->RowPitch + static_cast<size_t>(z) * dst->SlicePitch;
        std::memmove(to, from, dst->RowBytes);
      }
    return D3D_OK;
  }
  // Besides per-pixel formats, only DXT blocks are copied raw.
  if (!IsDxtFormat(src->Format)) return E_FAIL;
  const D3DBOX &sb = src->Box, &db = dst->Box;
  // Every x and y edge of both boxes must be a multiple of 4 so whole 4x4 blocks move; Left = 6
  // gives 6 & 3 = 2 and fails. Front and Back need no check because blocks are flat.
  if ((sb.Left | sb.Top | sb.Right | sb.Bottom | db.Left | db.Top | db.Right | db.Bottom) & 3u) return E_FAIL;
  // A DXT1 block is 8 bytes; the other DXT formats use 16.
  const size_t blockBytes = src->Format == D3DFMT_DXT1 ? 8 : 16;
  // Example: width 12 is 3 blocks, or 24 bytes in DXT1.
  const size_t rowBytes = static_cast<size_t>(dst->Width / 4) * blockBytes;
  for (UINT z = 0; z < dst->Depth; ++z)
    for (UINT y = 0; y < dst->Height; y += 4) {
      const BYTE* from = src->Data + static_cast<size_t>(sb.Front + z) * src->SlicePitch +
                         static_cast<size_t>((sb.Top + y) / 4) * src->RowPitch + (sb.Left / 4) * blockBytes;
      BYTE* to = dst->Data + static_cast<size_t>(db.Front + z) * dst->SlicePitch +
                 static_cast<size_t>((db.Top + y) / 4) * dst->RowPitch + (db.Left / 4) * blockBytes;
      std::memmove(to, from, rowBytes);
    }
  return D3D_OK;
}

// Same size with a different format or a color key: each row is decoded to FloatPixel and encoded
// again, with no resampling.
HRESULT Blitter::ConvertSameSize() {
  if (!SameSize()) return E_FAIL;
  std::vector<FloatPixel> row;
  // TryResize reports a failed allocation as false.
  if (!TryResize(row, dst->Width)) return E_OUTOFMEMORY;
  for (UINT z = 0; z < dst->Depth; ++z)
    for (UINT y = 0; y < dst->Height; ++y) {
      src->DecodeRow(y, z, row.data());
      dst->EncodeRow(y, z, row.data());
    }
  return D3D_OK;
}

HRESULT Blitter::ResampleNone() {
  if (FilterType() != kFilterNone) return E_FAIL;
  std::vector<FloatPixel> a, b;
  // `a` holds max(src, dst) width because decoding writes the source width and encoding reads the
  // destination width; `b` is never written.
  if (!TryResize(a, std::max(src->Width, dst->Width)) || !TryResize(b, dst->Width)) return E_OUTOFMEMORY;
  // Only the overlap is copied; there is no scaling.
  const UINT depth = std::min(src->Depth, dst->Depth);
  const UINT height = std::min(src->Height, dst->Height);
  for (UINT z = 0; z < depth; ++z) {
    for (UINT y = 0; y < height; ++y) {
      src->DecodeRow(y, z, a.data());
      dst->EncodeRow(y, z, a.data());
    }
    // Destination rows below the source height are encoded from `b`.
    for (UINT y = height; y < dst->Height; ++y) dst->EncodeRow(y, z, b.data());
  }
  // Destination slices beyond the source depth are filled the same way.
  for (UINT z = depth; z < dst->Depth; ++z)
    for (UINT y = 0; y < dst->Height; ++y) dst->EncodeRow(y, z, b.data());
  return D3D_OK;
}

HRESULT Blitter::ResamplePoint() {
  if (FilterType() != kFilterPoint) return E_FAIL;
  std::vector<FloatPixel> in, out;
  if (!TryResize(in, src->Width) || !TryResize(out, dst->Width)) return E_OUTOFMEMORY;
  // 16.16 fixed point, held in 64 bits so that sources of 65536 pixels and more step correctly.
  const uint64_t stepX = (static_cast<uint64_t>(src->Width) << 16) / dst->Width;
  // Example: source 6 wide, destination 4 gives stepX = 98304 (1.5), so x = 0..3 reads source 0,
  // 1, 3, 4.
  const uint64_t stepY = (static_cast<uint64_t>(src->Height) << 16) / dst->Height;
  const uint64_t stepZ = (static_cast<uint64_t>(src->Depth) << 16) / dst->Depth;
  uint64_t posZ = 0;
  for (UINT z = 0; z < dst->Depth; ++z, posZ += stepZ) {
    const UINT sz = static_cast<UINT>(posZ >> 16);
    bool haveRow = false;
    UINT lastRow = 0;
    uint64_t posY = 0;
    for (UINT y = 0; y < dst->Height; ++y, posY += stepY) {
      const UINT sy = static_cast<UINT>(posY >> 16);
      // A source row is decoded only when it changes. Stretching height 2 to 4 gives rows 0, 0, 1,
      // 1, so only two decodes.
      if (!haveRow || sy != lastRow) {
        src->DecodeRow(sy, sz, in.data());
        haveRow = true;
        lastRow = sy;
      }
      uint64_t posX = 0;
      // posX >> 16 stays below src->Width because the steps are rounded down.
      for (UINT x = 0; x < dst->Width; ++x, posX += stepX) out[x] = in[static_cast<size_t>(posX >> 16)];
      dst->EncodeRow(y, z, out.data());
    }
  }
  return D3D_OK;
}

}  // namespace zentu
