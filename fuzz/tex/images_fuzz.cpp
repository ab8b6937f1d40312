// Fuzz target for the image loader: any bytes go through every reader in order; a decoded image
// must lie inside its buffer (each level's first and last byte are read) and be freed cleanly.
#include <cstddef>
#include <cstdint>

#include "d3dx/tex/decoded_image.h"
#include "fuzz/support/decoded_touch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zentu::DecodedImage image;
  D3DXIMAGE_INFO info;
  if (zentu::LoadImageFromMemory(image, data, size, &info) == S_OK) zentu::fuzz::TouchDecodedImage(image);
  return 0;
}
