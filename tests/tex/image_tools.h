// Image files written by other programs for the reader tests (ImageMagick's convert, libjpeg-turbo's
// cjpeg and djpeg, netpbm's pnmtopng), and the pixels those programs decode them to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "d3dx/tex/decoded_image.h"

namespace zentu::made {

// A scratch folder for one test program, removed when the program ends.
const std::string& ScratchDir();

// Runs `command` through the shell in ScratchDir(); a non-zero exit is a test failure (returns false).
bool RunTool(const std::string& command);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A deterministic picture of `width` × `height` written as a plain PPM (colour) or PGM (grey) with
// the given maximum sample value, so other programs can turn it into the files under test.
void WritePattern(const std::string& path, unsigned width, unsigned height, unsigned maxval, bool colour);

// Red, green, blue, alpha per pixel, 16 bits each, row by row.
using Rgba16 = std::vector<uint16_t>;

// What convert decodes `file` to (its "rgba" output at 16 bits per sample).
Rgba16 ReferenceRgba16(const std::string& file);

// Our decoded image in the same terms: 8-bit samples widened by 257, palettes looked up, no alpha
// channel read as opaque.
Rgba16 DecodedRgba16(const DecodedImage& image);

}  // namespace zentu::made
