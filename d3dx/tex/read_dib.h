// The DIB reader with the file offset of its first byte, so refusals inside a BMP name file offsets.
#pragma once

#include "d3dx/tex/decoded_image.h"

namespace zentu {

HRESULT ReadDibAt(DecodedImage& image, const BYTE* data, size_t size, uint64_t base);

}  // namespace zentu
