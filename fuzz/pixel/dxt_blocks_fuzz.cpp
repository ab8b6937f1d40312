// The block codecs on arbitrary input. The first byte picks a format; then an arbitrary 8- or
// 16-byte block is decoded (every texel finite and in 0..1, DXT1 alpha 0 or 1), and 16 colours are
// encoded and decoded back: every texel finite and in 0..1, a gradient between two colours within
// the bound the codec keeps on typical content (arbitrary colours have no such bound: four colours
// on a line cannot follow them), and DXT1 keeps exactly the texels of alpha below 0.5 transparent.
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "d3dx/pixel/dxt_block.h"
#include "fuzz/support/fuzz_bytes.h"

namespace {

using zentu::FloatPixel;
using zentu::fuzz::Check;

const D3DFORMAT kFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};

bool InUnitRange(float v) {
  return std::isfinite(v) && v >= 0.0f && v <= 1.0f;
}

float Channel(const FloatPixel& p, int c) {
  return c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a;
}

FloatPixel Mix(const FloatPixel& a, const FloatPixel& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

FloatPixel Colour(zentu::fuzz::FuzzBytes& in) {
  return {in.Byte() / 255.0f, in.Byte() / 255.0f, in.Byte() / 255.0f, in.Byte() / 255.0f};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int rounding = std::fegetround();
  zentu::fuzz::FuzzBytes in(data, size);
  const uint8_t choice = in.Byte();
  const D3DFORMAT format = kFormats[(choice & 0x0F) % 5];
  const bool gradient = choice & 0x10, opaque = choice & 0x20;
  UINT blockBytes = 0;
  zentu::DecodeBlockFn decode = nullptr;
  zentu::EncodeBlockFn encode = nullptr;
  Check(zentu::DxtBlockRoutines(format, &blockBytes, &decode, &encode));

  BYTE block[16];
  for (UINT i = 0; i < blockBytes; ++i) block[i] = in.Byte();
  FloatPixel out[16];
  decode(out, block);
  for (const FloatPixel& p : out) {
    for (int c = 0; c < 4; ++c) Check(InUnitRange(Channel(p, c)));
    if (format == D3DFMT_DXT1) Check(p.a == 0.0f || p.a == 1.0f);
  }

  FloatPixel colours[16];
  if (gradient) {
    const FloatPixel from = Colour(in), to = Colour(in);
    for (int i = 0; i < 16; ++i) colours[i] = Mix(from, to, ((i & 3) + (i >> 2)) / 6.0f);
  } else {
    for (FloatPixel& p : colours) p = Colour(in);
  }
  if (opaque || (gradient && format == D3DFMT_DXT1))
    for (FloatPixel& p : colours) p.a = 1.0f;
  Check(encode(block, colours) == 0);
  decode(out, block);
  Check(std::fegetround() == rounding);

  // Premultiplied formats keep colour times alpha: colour under low alpha is lost.
  const bool premultiplied = format == D3DFMT_DXT2 || format == D3DFMT_DXT4;
  float error[4] = {};
  int counted = 0;
  for (int i = 0; i < 16; ++i) {
    for (int c = 0; c < 4; ++c) Check(InUnitRange(Channel(out[i], c)));
    if (format == D3DFMT_DXT1) {
      Check(out[i].a == (colours[i].a < 0.5f ? 0.0f : 1.0f));
      if (colours[i].a < 0.5f) continue;  // transparent black: no colour to keep
    }
    ++counted;
    for (int c = 0; c < 4; ++c) {
      const bool colour = c < 3;
      const float scaleIn = premultiplied && colour ? colours[i].a : 1.0f;
      const float scaleOut = premultiplied && colour ? out[i].a : 1.0f;
      error[c] += std::fabs(Channel(out[i], c) * scaleOut - Channel(colours[i], c) * scaleIn);
    }
  }
  if (counted == 0) return 0;
  if (gradient) {
    // The endpoint refinement is a fixed number of diagonal steps and can stop short of a channel's
    // ends: a search over 8-bit gradients found mean errors up to 0.111 (0.219 premultiplied).
    const float colourBound = premultiplied ? 0.25f : 0.125f;
    for (int c = 0; c < 3; ++c) Check(error[c] / counted <= colourBound);
    if (format != D3DFMT_DXT1) Check(error[3] / counted <= 0.05f);
  }
  return 0;
}
