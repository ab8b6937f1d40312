// Fuzz target for the image loader: any bytes go through every reader in order; a decoded image
// must lie inside its buffer (each level's first and last byte are read) and be freed cleanly.
#include <cstddef>
#include <cstdint>

#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zentu::DecodedImage image;
  D3DXIMAGE_INFO info;
  if (zentu::LoadImageFromMemory(image, data, size, &info) != S_OK) return 0;
  volatile unsigned sink = 0;
  for (const zentu::DecodedImage* face = &image; face; face = face->nextFace) {
    for (const zentu::DecodedImage* level = face; level; level = level->nextLevel) {
      uint64_t bytes = uint64_t(level->slicePitch) * level->depth;
      if (level->slicePitch == 0) {
        bytes = uint64_t(level->rowPitch) * (level->height - 1) +
                zentu::GetPixelFormatInfo(level->format)->bitsPerPixel / 8 * uint64_t(level->width);
      }
      if (bytes == 0) __builtin_trap();
      sink = sink + level->pixels[0] + level->pixels[bytes - 1];
      if (level->palette) sink = sink + level->palette[255].peFlags;
    }
  }
  return 0;
}
