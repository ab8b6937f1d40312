// Reads the first and last byte of every level, face and palette of a decoded image, so a reader
// that hands out pixels outside its buffer is caught by the sanitizers.
#pragma once

#include "d3dx/tex/decoded_image.h"

namespace zentu::fuzz {

void TouchDecodedImage(const DecodedImage& image);

}  // namespace zentu::fuzz
