// Block compression: one 4x4 block of FloatPixel (row-major, top row first) to or from one 8-byte
// (DXT1) or 16-byte (DXT2 to DXT5) block. No call allocates or touches the floating-point state.
#pragma once

#include <cstdint>

#include "d3dx/pixel/image_desc.h"

namespace zentu {

constexpr unsigned kBlockTexels = 16;

// Weighted red-green-blue space in which the encoder compares colours.
struct WeightedColor {
  float r, g, b;
};

using DecodeBlockFn = int (*)(FloatPixel* out, const BYTE* block);
using EncodeBlockFn = int (*)(BYTE* out, const FloatPixel* in);

int DecodeDXT1Block(FloatPixel* out, const BYTE* block);
int DecodeDXT2Block(FloatPixel* out, const BYTE* block);
int DecodeDXT3Block(FloatPixel* out, const BYTE* block);
int DecodeDXT4Block(FloatPixel* out, const BYTE* block);
int DecodeDXT5Block(FloatPixel* out, const BYTE* block);

int EncodeDXT1Block(BYTE* out, const FloatPixel* in);
int EncodeDXT2Block(BYTE* out, const FloatPixel* in);
int EncodeDXT3Block(BYTE* out, const FloatPixel* in);
int EncodeDXT4Block(BYTE* out, const FloatPixel* in);
int EncodeDXT5Block(BYTE* out, const FloatPixel* in);

// `count` consecutive blocks of 16 texels into `count` consecutive blocks: the bytes of the block
// encoder on each, with the work of neighbouring blocks overlapped where it helps.
using EncodeBlocksFn = void (*)(BYTE* out, const FloatPixel* in, unsigned count);
void EncodeDXT1Blocks(BYTE* out, const FloatPixel* in, unsigned count);
void EncodeDXT5Blocks(BYTE* out, const FloatPixel* in, unsigned count);

FloatPixel ColorFromR5G6B5(uint16_t c);
// Clamps red, green and blue to 0..1 and rounds each to its field.
uint16_t ColorToR5G6B5(const FloatPixel& color);
void PremultiplyAlpha(const FloatPixel* in, FloatPixel* out);
void UnpremultiplyAlpha(FloatPixel* pixels);

// The 8-byte colour part; with `allowTransparency` texels of alpha below 0.5 may become code 3.
void EncodeColorBlock(const FloatPixel* in, BYTE* out, bool allowTransparency);
// Endpoints of a line through 16 weighted colours for a palette of `count` (3 or 4) colours.
void FitColorEndpoints(const WeightedColor* colors, unsigned count, WeightedColor* e0, WeightedColor* e1);
// Endpoints for 16 alphas with `mode` (6 or 8) interpolated values; f0 <= f1 unless none counted.
void FitAlphaEndpoints(const float* alphas, unsigned mode, float* f0, float* f1);

// Block size in bytes and block routines of a DXT format; false for other formats.
bool DxtBlockRoutines(D3DFORMAT format, UINT* blockBytes, DecodeBlockFn* decode, EncodeBlockFn* encode);
// The encoder of a row of blocks of a DXT format; null for other formats.
EncodeBlocksFn DxtEncodeBlocks(D3DFORMAT format);

}  // namespace zentu
