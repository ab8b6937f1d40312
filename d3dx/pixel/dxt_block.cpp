// Block decoding: R5G6B5 endpoints with their three- or four-colour palettes, explicit 4-bit alpha
// and interpolated 3-bit alpha, and the premultiplied-alpha conversions of DXT2 and DXT4.
#include "d3dx/pixel/dxt_block.h"

#include "d3dx/pixel/dxt_constants.h"

namespace zentu {

using namespace dxt;

// Red is the top 5 bits and green the middle 6. 0xF800 gives pure red, and 0xFFFF gives white.
// Alpha is always 1.
FloatPixel ColorFromR5G6B5(uint16_t c) {
  return {static_cast<float>(c >> 11) * kOne31st, static_cast<float>((c >> 5) & 63) * kOne63rd,
          static_cast<float>(c & 31) * kOne31st, 1.0f};
}

namespace {

float Clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

FloatPixel Lerp(const FloatPixel& p, const FloatPixel& q, float k) {
  return {p.r + (q.r - p.r) * k, p.g + (q.g - p.g) * k, p.b + (q.b - p.b) * k, p.a + (q.a - p.a) * k};
}

// A colour half is two 16-bit endpoints followed by 32 index bits, 2 per texel, with texel 0 in
// the lowest bits. If c0 > c1, there are four colours, with points at 1/3 and 2/3 between the
// endpoints. Otherwise, including equal endpoints, there are three colours: the two endpoints,
// their midpoint, and transparent black with alpha 0.
void DecodeColorPart(FloatPixel* out, const BYTE* block) {
  const uint16_t c0 = Load16(block), c1 = Load16(block + 2);
  uint32_t indices = Load32(block + 4);
  FloatPixel palette[4];
  palette[0] = ColorFromR5G6B5(c0);
  palette[1] = ColorFromR5G6B5(c1);
  if (c0 > c1) {
    palette[2] = Lerp(palette[0], palette[1], kOneThird);
    palette[3] = Lerp(palette[0], palette[1], kTwoThirds);
  } else {
    palette[2] = Lerp(palette[0], palette[1], 0.5f);
    palette[3] = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  for (unsigned i = 0; i < kBlockTexels; ++i, indices >>= 2) out[i] = palette[indices & 3];
}

}  // namespace

// Each channel is clamped to 0..1 before Level turns it into a 5- or 6-bit code.
uint16_t ColorToR5G6B5(const FloatPixel& color) {
  const uint32_t r = static_cast<uint32_t>(Level(Clamp01(color.r), 31.0f));
  const uint32_t g = static_cast<uint32_t>(Level(Clamp01(color.g), 63.0f));
  const uint32_t b = static_cast<uint32_t>(Level(Clamp01(color.b), 31.0f));
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

void PremultiplyAlpha(const FloatPixel* in, FloatPixel* out) {
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    const FloatPixel& p = in[i];
    out[i] = {p.r * p.a, p.g * p.a, p.b * p.a, p.a};
  }
}

// Alpha 0 forces the colour to black, and alpha 1 or more leaves the pixel unchanged. Otherwise a
// channel is divided by alpha unless it is at least alpha, in which case it becomes 1, so results
// never exceed 1. With a = 0.5, r = 0.25 becomes 0.5 and r = 0.6 becomes 1.
void UnpremultiplyAlpha(FloatPixel* pixels) {
  for (unsigned i = 0; i < kBlockTexels; ++i) {
    FloatPixel& p = pixels[i];
    if (p.a == 0.0f) {
      p.r = p.g = p.b = 0.0f;
    } else if (p.a < 1.0f) {
      const float inverse = 1.0f / p.a;
      p.r = p.r < p.a ? p.r * inverse : 1.0f;
      p.g = p.g < p.a ? p.g * inverse : 1.0f;
      p.b = p.b < p.a ? p.b * inverse : 1.0f;
    }
  }
}

int DecodeDXT1Block(FloatPixel* out, const BYTE* block) {
  DecodeColorPart(out, block);
  return 0;
}

// The first 8 bytes hold 4-bit alphas, 8 texels per 32-bit word, lowest nibble first; code 15 is
// 1.0. The colour half follows at offset 8.
int DecodeDXT3Block(FloatPixel* out, const BYTE* block) {
  DecodeColorPart(out, block + 8);
  for (unsigned half = 0; half < 2; ++half) {
    uint32_t word = Load32(block + 4 * half);
    for (unsigned i = 0; i < 8; ++i, word >>= 4)
      out[8 * half + i].a = static_cast<float>(word & 15) * kOne15th;
  }
  return 0;
}

// If alpha0 > alpha1, the table holds six interpolated steps. Otherwise it holds four steps plus
// fixed 0 and 1. With alpha0 = 255 and alpha1 = 0, table[2] is 6/7 of 1, about 0.857.
int DecodeDXT5Block(FloatPixel* out, const BYTE* block) {
  DecodeColorPart(out, block + 8);
  const unsigned alpha0 = block[0], alpha1 = block[1];
  float table[8];
  table[0] = static_cast<float>(alpha0) * kOne255th;
  table[1] = static_cast<float>(alpha1) * kOne255th;
  if (alpha0 > alpha1) {
    for (unsigned k = 1; k <= 6; ++k)
      table[k + 1] = (static_cast<float>(7 - k) * table[0] + static_cast<float>(k) * table[1]) * kOne7th;
  } else {
    for (unsigned k = 1; k <= 4; ++k)
      table[k + 1] = (static_cast<float>(5 - k) * table[0] + static_cast<float>(k) * table[1]) * kOneFifth;
    table[6] = 0.0f;
    table[7] = 1.0f;
  }
  // The 48 bits of 3-bit codes are read as two 24-bit groups, bytes 2..4 and 5..7, each giving
  // eight texels.
  for (unsigned half = 0; half < 2; ++half) {
    const BYTE* g = block + 2 + 3 * half;
    uint32_t codes = g[0] | (g[1] << 8) | (static_cast<uint32_t>(g[2]) << 16);
    for (unsigned i = 0; i < 8; ++i, codes >>= 3) out[8 * half + i].a = table[codes & 7];
  }
  return 0;
}

// Decodes as DXT3, then divides the colour by alpha.
int DecodeDXT2Block(FloatPixel* out, const BYTE* block) {
  DecodeDXT3Block(out, block);
  UnpremultiplyAlpha(out);
  return 0;
}

int DecodeDXT4Block(FloatPixel* out, const BYTE* block) {
  DecodeDXT5Block(out, block);
  UnpremultiplyAlpha(out);
  return 0;
}

// For DXT1..DXT5, all three outputs are set and true is returned; DXT1 blocks are 8 bytes and the
// rest 16. Any other format returns false and leaves the outputs untouched.
bool DxtBlockRoutines(D3DFORMAT format, UINT* blockBytes, DecodeBlockFn* decode, EncodeBlockFn* encode) {
  switch (format) {
    case D3DFMT_DXT1:
      *blockBytes = 8, *decode = DecodeDXT1Block, *encode = EncodeDXT1Block;
      return true;
    case D3DFMT_DXT2:
      *blockBytes = 16, *decode = DecodeDXT2Block, *encode = EncodeDXT2Block;
      return true;
    case D3DFMT_DXT3:
      *blockBytes = 16, *decode = DecodeDXT3Block, *encode = EncodeDXT3Block;
      return true;
    case D3DFMT_DXT4:
      *blockBytes = 16, *decode = DecodeDXT4Block, *encode = EncodeDXT4Block;
      return true;
    case D3DFMT_DXT5:
      *blockBytes = 16, *decode = DecodeDXT5Block, *encode = EncodeDXT5Block;
      return true;
    default:
      return false;
  }
}

namespace {

// Encodes `count` consecutive blocks, each taking kBlockTexels input pixels and writing
// kBlockBytes output bytes.
template <EncodeBlockFn kEncode, UINT kBlockBytes>
void EncodeEach(BYTE* out, const FloatPixel* in, unsigned count) {
  for (unsigned b = 0; b < count; ++b, out += kBlockBytes, in += kBlockTexels) kEncode(out, in);
}

}  // namespace

// DXT1 and DXT5 have their own multi-block encoders, and the other three loop over the
// single-block encoder. Other formats give nullptr.
EncodeBlocksFn DxtEncodeBlocks(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1:
      return EncodeDXT1Blocks;
    case D3DFMT_DXT2:
      return EncodeEach<EncodeDXT2Block, 16>;
    case D3DFMT_DXT3:
      return EncodeEach<EncodeDXT3Block, 16>;
    case D3DFMT_DXT4:
      return EncodeEach<EncodeDXT4Block, 16>;
    case D3DFMT_DXT5:
      return EncodeDXT5Blocks;
    default:
      return nullptr;
  }
}

}  // namespace zentu
