// D3DXLoadVolumeFromMemory and D3DXLoadVolumeFromVolume: lock, describe, blit, unlock.
#include <cstdint>
#include <cstring>
#include <vector>

#include "d3dx/blt/blit.h"
#include "d3dx/blt/image_lock.h"
#include "d3dx/pixel/format_table.h"
#include "platform/system/no_throw.h"
#include "zentu/d3dx_tex.h"

using namespace zentu;

namespace {

// The bytes a lock of a box covers from its first byte: whole slices but the last, whole rows of the
// last slice but its last row, and the last row's own pixels. The pitches of a partial lock reach past
// the box, so SlicePitch x depth would read past the volume.
uint64_t LockedBoxBytes(const ImageDesc& locked) {
  const bool dxt = IsDxtFormat(locked.Format);
  const uint64_t width = locked.Region.Right, rows = locked.Region.Bottom, slices = locked.Region.Back;
  if (width == 0 || rows == 0 || slices == 0) return 0;
  const uint64_t blockRows = dxt ? (rows + 3) / 4 : rows;
  uint64_t rowBytes;
  if (dxt) {
    const uint64_t blockBytes = locked.Format == D3DFMT_DXT1 ? 8 : 16;
    rowBytes = (width + 3) / 4 * blockBytes;
  } else if (IsYuvFormat(locked.Format)) {
    rowBytes = (width + 1) / 2 * 4;  // pixels come in pairs, and the lock covers whole pairs
  } else {
    rowBytes = (width * GetPixelFormatInfo(locked.Format)->bitsPerPixel + 7) / 8;
  }
  return (slices - 1) * locked.SlicePitch + (blockRows - 1) * locked.RowPitch + rowBytes;
}

}  // namespace

HRESULT D3DXLoadVolumeFromMemory(LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette,
                                 const D3DBOX* pDestBox, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                 UINT SrcRowPitch, UINT SrcSlicePitch, const PALETTEENTRY* pSrcPalette,
                                 const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey) try {
  if (!pDestVolume || !pSrcMemory || !pSrcBox) return D3DERR_INVALIDCALL;
  if (pSrcBox->Left > pSrcBox->Right || pSrcBox->Top > pSrcBox->Bottom || pSrcBox->Front > pSrcBox->Back)
    return D3DERR_INVALIDCALL;
  if (Filter == D3DX_DEFAULT) Filter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;

  VolumeLock lock;
  ImageDesc dest;
  HRESULT hr = lock.LockImage(&dest, pDestVolume, pDestPalette, pDestBox, 0, 0);
  if (FAILED(hr)) return hr;

  ImageDesc source;
  source.Bits = const_cast<void*>(pSrcMemory);  // read only: the source codec never writes
  source.Format = SrcFormat;
  source.RowPitch = SrcRowPitch;
  source.SlicePitch = SrcSlicePitch;
  source.Extent = *pSrcBox;
  source.Region = *pSrcBox;
  source.ColorKey = ColorKey;
  source.Palette = pSrcPalette;

  hr = Blit(dest, source, Filter);
  lock.UnlockImage();
  return FAILED(hr) ? hr : D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXLoadVolumeFromVolume(LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette,
                                 const D3DBOX* pDestBox, LPDIRECT3DVOLUME8 pSrcVolume,
                                 const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox, DWORD Filter,
                                 D3DCOLOR ColorKey) try {
  if (!pDestVolume || !pSrcVolume) return D3DERR_INVALIDCALL;
  VolumeLock lock;
  ImageDesc source;
  const DWORD flags = kLockReadOnly | (pSrcVolume == pDestVolume ? kLockSameSurface : 0);
  HRESULT hr = lock.LockImage(&source, pSrcVolume, pSrcPalette, pSrcBox, 0, flags);
  if (FAILED(hr)) return hr;
  // Volumes have no staging copy: a volume loaded onto itself is read from a private copy of the
  // locked slices, so that writing the destination cannot change pixels still to be read.
  std::vector<BYTE> copy;
  if (flags & kLockSameSurface) {
    const uint64_t bytes = LockedBoxBytes(source);
    if (bytes > SIZE_MAX || !TryResize(copy, static_cast<size_t>(bytes))) return E_OUTOFMEMORY;
    std::memcpy(copy.data(), source.Bits, copy.size());
    source.Bits = copy.data();
    lock.UnlockImage();
  }
  hr = D3DXLoadVolumeFromMemory(pDestVolume, pDestPalette, pDestBox, source.Bits, source.Format,
                                source.RowPitch, source.SlicePitch, pSrcPalette, &source.Region, Filter,
                                ColorKey);
  lock.UnlockImage();
  return FAILED(hr) ? hr : D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
