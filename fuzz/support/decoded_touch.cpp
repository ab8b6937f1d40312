/*
 * Follows each face of a decoded image down its chain of levels and reads the first and last pixel
 * byte of each level, plus palette entry 255. The reads go into a volatile sum so they are not
 * dropped.
 */
#include "fuzz/support/decoded_touch.h"

#include <cstdint>

#include "d3dx/pixel/format_table.h"
#include "fuzz/support/fuzz_bytes.h"

namespace zentu::fuzz {

void TouchDecodedImage(const DecodedImage& image) {
  volatile unsigned sink = 0;
  for (const DecodedImage* face = &image; face; face = face->nextFace) {
    for (const DecodedImage* level = face; level; level = level->nextLevel) {
      Check(level->pixels && level->width && level->height && level->depth);
      uint64_t bytes = uint64_t(level->slicePitch) * level->depth;
      if (level->slicePitch == 0) {
        const PixelFormatInfo* format = GetPixelFormatInfo(level->format);
        Check(format != nullptr);
        // With no slice pitch, the size is every row but the last at full pitch plus the last
        // row's pixels; for example, pitch 16, height 4, width 3 at 32 bits gives 48 + 12 = 60.
        bytes = uint64_t(level->rowPitch) * (level->height - 1) +
                format->bitsPerPixel / 8 * uint64_t(level->width);
      }
      Check(bytes != 0);
      sink = sink + level->pixels[0] + level->pixels[bytes - 1];
      if (level->palette) sink = sink + level->palette[255].peFlags;
    }
  }
}

}  // namespace zentu::fuzz
