// CheckResourceRequirements: fits a wanted texture size, level count and format to what the device
// reports (size limits, aspect ratio, power-of-two rules, mip support, block sizes, formats).
#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/tex_internal.h"

namespace zentu {
namespace {

// Any usage bit outside this set makes the call fail with D3DERR_INVALIDCALL.
constexpr DWORD kAllowedUsage =
    D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

bool IsPowerOfTwo(UINT v) {
  return v != 0 && (v & (v - 1)) == 0;
}

// For example, 300 becomes 512 and 0 becomes 1; values above 0x80000000 come back unchanged.
UINT RoundUpToPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p < v ? v : p;
}

// This is the length of a full mip chain for that size: 256 gives 9 levels (256 down to 1), and so
// does 300.
UINT BinaryDigits(UINT v) {
  UINT n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

// DXT blocks are 4 by 4, so 5 becomes 8; values that would wrap are left as they are.
UINT RoundUpToFour(UINT v) {
  return v > 0xFFFFFFFCu ? v : (v + 3) & ~3u;
}

bool IsDxt(D3DFORMAT f) {
  return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

// A limit of 0 means the device reports none.
void LimitTo(UINT& v, DWORD limit) {
  if (limit != 0 && v > limit) v = limit;
}

}  // namespace

HRESULT CheckResourceRequirements(IDirect3DDevice8* device, DWORD usage, UINT* width, UINT* height,
                                  UINT* depth, UINT* levels, D3DFORMAT* format, D3DPOOL pool,
                                  D3DRESOURCETYPE type) {
  if (!device) return D3DERR_INVALIDCALL;
  if (usage == D3DX_DEFAULT) usage = 0;
  if ((usage & ~kAllowedUsage) != 0 || static_cast<DWORD>(pool) > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  const bool scratch = pool == D3DPOOL_SCRATCH;

  // Scratch textures skip the device format search; an unknown format then defaults to A8R8G8B8.
  D3DFORMAT f = format ? *format : D3DFMT_UNKNOWN;
  if (!scratch) {
    f = FindClosestDeviceFormat(device, usage, type, *GetPixelFormatInfo(f));
    if (f == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;
  } else if (f == D3DFMT_UNKNOWN) {
    f = D3DFMT_A8R8G8B8;
  }

  UINT w = width ? *width : D3DX_DEFAULT;
  UINT h = height ? *height : D3DX_DEFAULT;
  // Both sizes left to default give 256 by 256; one default copies the other, and 0 becomes 1.
  if (w == D3DX_DEFAULT && h == D3DX_DEFAULT) {
    w = h = 256;
  } else {
    if (w == D3DX_DEFAULT) w = h;
    if (h == D3DX_DEFAULT) h = w;
    if (w == 0) w = 1;
    if (h == 0) h = 1;
  }
  // Cube faces are square, using the larger side.
  if (type == D3DRTYPE_CUBETEXTURE) w = h = w > h ? w : h;
  UINT d = depth ? *depth : D3DX_DEFAULT;
  if (d == 0 || d == D3DX_DEFAULT) d = 1;

  D3DCAPS8 caps = {};
  if (!scratch) {
    const HRESULT hr = device->GetDeviceCaps(&caps);
    if (FAILED(hr)) return hr;
    if (type == D3DRTYPE_VOLUMETEXTURE) {
      LimitTo(w, caps.MaxVolumeExtent);
      LimitTo(h, caps.MaxVolumeExtent);
      LimitTo(d, caps.MaxVolumeExtent);
    } else {
      LimitTo(w, caps.MaxTextureWidth);
      LimitTo(h, caps.MaxTextureHeight);
      if (type == D3DRTYPE_TEXTURE) {
        const DWORD aspect = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 1 : caps.MaxTextureAspectRatio;
        if (aspect != 0) {
          // The products are 64-bit to avoid overflow. With an aspect of 2, 1024 by 256 becomes
          // 512 by 256.
          if (uint64_t(w) > uint64_t(aspect) * h) w = static_cast<UINT>(uint64_t(aspect) * h);
          if (uint64_t(h) > uint64_t(aspect) * w) h = static_cast<UINT>(uint64_t(aspect) * w);
        }
      }
    }
    const DWORD pow2Bit = type == D3DRTYPE_VOLUMETEXTURE ? D3DPTEXTURECAPS_VOLUMEMAP_POW2
                          : type == D3DRTYPE_CUBETEXTURE ? D3DPTEXTURECAPS_CUBEMAP_POW2
                                                         : D3DPTEXTURECAPS_POW2;
    if (caps.TextureCaps & pow2Bit) {
      w = RoundUpToPowerOfTwo(w);
      h = RoundUpToPowerOfTwo(h);
      d = RoundUpToPowerOfTwo(d);
    }
  }
  // DXT rounding runs after power-of-two rounding, so it also applies to scratch textures.
  if (IsDxt(f)) {
    w = RoundUpToFour(w);
    h = RoundUpToFour(h);
  }

  UINT n = levels ? *levels : D3DX_DEFAULT;
  const DWORD mipBit = type == D3DRTYPE_VOLUMETEXTURE ? D3DPTEXTURECAPS_MIPVOLUMEMAP
                       : type == D3DRTYPE_CUBETEXTURE ? D3DPTEXTURECAPS_MIPCUBEMAP
                                                      : D3DPTEXTURECAPS_MIPMAP;
  // Only one level is used when the device cannot mip this type, or when it allows
  // non-power-of-two sizes only without mips and the size is not a power of two.
  const bool single = !scratch && (!(caps.TextureCaps & mipBit) ||
                                   ((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) &&
                                    (!IsPowerOfTwo(w) || !IsPowerOfTwo(h) || !IsPowerOfTwo(d))));
  if (single) {
    n = 1;
  } else {
    UINT full = BinaryDigits(w) > BinaryDigits(h) ? BinaryDigits(w) : BinaryDigits(h);
    if (type == D3DRTYPE_VOLUMETEXTURE && BinaryDigits(d) > full) full = BinaryDigits(d);
    // A count of 0, or more than the full chain (as D3DX_DEFAULT is), becomes the full chain.
    if (n == 0 || n > full) n = full;
  }

  // Outputs are written only here, so every failure leaves the caller's values untouched.
  if (width) *width = w;
  if (height) *height = h;
  if (depth) *depth = d;
  if (levels) *levels = n;
  if (format) *format = f;
  return D3D_OK;
}

}  // namespace zentu
