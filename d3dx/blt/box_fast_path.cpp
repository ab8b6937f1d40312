// Exact 2x2 box halving in the stored format: every field of the four pixels is summed with 2
// and shifted right by 2, two groups of fields at a time in one integer word. The 32-bit formats
// go through two routine pointers that pick the vector variant on first use.
#include "d3dx/blt/box_fast_path.h"

#include <cstdint>
#include <cstring>

#include "d3dx/blt/box_halve.h"
#include "d3dx/math/services.h"

namespace zentu {
namespace {

template <class T>
T Load(const BYTE* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

template <class T>
void Store(BYTE* p, uint32_t v) {
  const T w = static_cast<T>(v);
  std::memcpy(p, &w, sizeof(T));
}

// Two groups of fields: each masked, summed over the four pixels with its rounding constant,
// shifted right by 2 and masked back. Each field has two free bits above it within its group.
template <class T, uint32_t kMask1, uint32_t kRound1, uint32_t kMask2, uint32_t kRound2>
bool HalvePacked(BYTE* dest, const BYTE* source, UINT width, UINT height, UINT sourcePitch, UINT destPitch) {
  for (UINT y = 0; y < height; y += 2, source += 2 * static_cast<size_t>(sourcePitch), dest += destPitch) {
    const BYTE* top = source;
    const BYTE* bottom = source + sourcePitch;
    BYTE* out = dest;
    for (UINT x = 0; x < width; x += 2, top += 2 * sizeof(T), bottom += 2 * sizeof(T), out += sizeof(T)) {
      const uint32_t a = Load<T>(top), b = Load<T>(top + sizeof(T));
      const uint32_t c = Load<T>(bottom), d = Load<T>(bottom + sizeof(T));
      const uint32_t g1 = (a & kMask1) + (b & kMask1) + (c & kMask1) + (d & kMask1) + kRound1;
      const uint32_t g2 = (a & kMask2) + (b & kMask2) + (c & kMask2) + (d & kMask2) + kRound2;
      Store<T>(out, ((g1 >> 2) & kMask1) | ((g2 >> 2) & kMask2));
    }
  }
  return true;
}

bool HalveA8R8G8B8(BYTE* dest, const BYTE* source, UINT width, UINT height, UINT sourcePitch,
                   UINT destPitch) {
  // Alpha and green are pre-shifted by 2 so that the alpha sum stays inside 32 bits; their sum then
  // lands already divided by 4, its two fraction bits masked off.
  constexpr uint32_t kAG = 0xFFC03FC0, kAGRound = 0x800080, kRB = 0x00FF00FF, kRBRound = 0x20002;
  for (UINT y = 0; y < height; y += 2, source += 2 * static_cast<size_t>(sourcePitch), dest += destPitch) {
    const BYTE* top = source;
    const BYTE* bottom = source + sourcePitch;
    BYTE* out = dest;
    for (UINT x = 0; x < width; x += 2, top += 8, bottom += 8, out += 4) {
      const uint32_t a = Load<uint32_t>(top), b = Load<uint32_t>(top + 4);
      const uint32_t c = Load<uint32_t>(bottom), d = Load<uint32_t>(bottom + 4);
      const uint32_t ag =
          ((a >> 2) & kAG) + ((b >> 2) & kAG) + ((c >> 2) & kAG) + ((d >> 2) & kAG) + kAGRound;
      const uint32_t rb = (a & kRB) + (b & kRB) + (c & kRB) + (d & kRB) + kRBRound;
      Store<uint32_t>(out, (ag & 0xFF00FF00u) | ((rb >> 2) & kRB));
    }
  }
  return true;
}

// Alpha-luminance pairs and single bytes: each field on its own.
bool HalveA8L8(BYTE* d, const BYTE* s, UINT w, UINT h, UINT sp, UINT dp) {
  return HalvePacked<uint16_t, 0xFF00, 0x200, 0x00FF, 0x2>(d, s, w, h, sp, dp);
}
bool HalveA4L4(BYTE* d, const BYTE* s, UINT w, UINT h, UINT sp, UINT dp) {
  return HalvePacked<uint8_t, 0xF0, 0x20, 0x0F, 0x2>(d, s, w, h, sp, dp);
}
bool HalveByte(BYTE* d, const BYTE* s, UINT w, UINT h, UINT sp, UINT dp) {
  return HalvePacked<uint8_t, 0xFF, 0x2, 0, 0>(d, s, w, h, sp, dp);
}

bool SelectA8R8G8B8(BYTE*, const BYTE*, UINT, UINT, UINT, UINT);
bool SelectX8R8G8B8(BYTE*, const BYTE*, UINT, UINT, UINT, UINT);

BoxHalveFn gHalveA8R8G8B8 = SelectA8R8G8B8;
BoxHalveFn gHalveX8R8G8B8 = SelectX8R8G8B8;

void SelectRoutines() {
  if (MmxAvailable()) {
    gHalveA8R8G8B8 = gHalveX8R8G8B8 = BoxHalve32Vector;
  } else {
    gHalveA8R8G8B8 = BoxHalveA8R8G8B8;
    gHalveX8R8G8B8 = BoxHalveX8R8G8B8;
  }
}

bool SelectA8R8G8B8(BYTE* d, const BYTE* s, UINT w, UINT h, UINT sp, UINT dp) {
  SelectRoutines();
  return gHalveA8R8G8B8(d, s, w, h, sp, dp);
}
bool SelectX8R8G8B8(BYTE* d, const BYTE* s, UINT w, UINT h, UINT sp, UINT dp) {
  SelectRoutines();
  return gHalveX8R8G8B8(d, s, w, h, sp, dp);
}

}  // namespace

bool BoxHalveA8R8G8B8(BYTE* d, const BYTE* s, UINT w, UINT h, UINT sp, UINT dp) {
  return HalveA8R8G8B8(d, s, w, h, sp, dp);
}
bool BoxHalveX8R8G8B8(BYTE* d, const BYTE* s, UINT w, UINT h, UINT sp, UINT dp) {
  return HalvePacked<uint32_t, 0x0000FF00, 0x200, 0x00FF00FF, 0x20002>(d, s, w, h, sp, dp);
}

BoxHalveFn PortableBoxHalve(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return BoxHalveA8R8G8B8;
    case D3DFMT_X8R8G8B8:
      return BoxHalveX8R8G8B8;
    case D3DFMT_R5G6B5:
      return HalvePacked<uint16_t, 0xF81F, 0x1002, 0x07E0, 0x40>;
    case D3DFMT_X1R5G5B5:
      return HalvePacked<uint16_t, 0x7C1F, 0x802, 0x03E0, 0x40>;
    case D3DFMT_A1R5G5B5:
      return HalvePacked<uint16_t, 0x83E0, 0x10040, 0x7C1F, 0x802>;
    case D3DFMT_A4R4G4B4:
      return HalvePacked<uint16_t, 0xF0F0, 0x2020, 0x0F0F, 0x202>;
    case D3DFMT_X4R4G4B4:
      return HalvePacked<uint16_t, 0x00F0, 0x20, 0x0F0F, 0x202>;
    case D3DFMT_R3G3B2:
      return HalvePacked<uint8_t, 0xE3, 0x42, 0x1C, 0x8>;
    case D3DFMT_A8R3G3B2:
      return HalvePacked<uint16_t, 0xFF1C, 0x208, 0xE3, 0x42>;
    case D3DFMT_A8L8:
      return HalveA8L8;
    case D3DFMT_A4L4:
      return HalveA4L4;
    case D3DFMT_A8:
    case D3DFMT_L8:
      return HalveByte;
    default:
      return nullptr;
  }
}

BoxHalveFn ChosenBoxHalveA8R8G8B8() {
  if (gHalveA8R8G8B8 == SelectA8R8G8B8) SelectRoutines();
  return gHalveA8R8G8B8;
}

bool BoxHalveFastPath(D3DFORMAT format, BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                      UINT sourcePitch, UINT destPitch) {
  if (format == D3DFMT_A8R8G8B8)
    return gHalveA8R8G8B8(dest, source, sourceWidth, sourceHeight, sourcePitch, destPitch);
  if (format == D3DFMT_X8R8G8B8)
    return gHalveX8R8G8B8(dest, source, sourceWidth, sourceHeight, sourcePitch, destPitch);
  const BoxHalveFn routine = PortableBoxHalve(format);
  return routine && routine(dest, source, sourceWidth, sourceHeight, sourcePitch, destPitch);
}

}  // namespace zentu
