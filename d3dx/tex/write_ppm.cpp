// PPM files: the binary ("P6") portable pixmap, 8 bits per sample, red, green, blue.
#include <string>

#include "d3dx/tex/save_image.h"

namespace zentu {

HRESULT WritePpm(const PixelRows& image, std::vector<BYTE>& out) {
  if (image.format != D3DFMT_R8G8B8 || image.width == 0 || image.height == 0) return D3DERR_INVALIDCALL;
  const std::string header =
      "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  out.insert(out.end(), header.begin(), header.end());
  out.reserve(out.size() + size_t(image.width) * 3 * image.height);
  for (UINT y = 0; y < image.height; ++y) {
    const BYTE* row = image.bits + size_t(y) * image.rowPitch;
    for (UINT x = 0; x < image.width; ++x, row += 3) {
      const BYTE rgb[3] = {row[2], row[1], row[0]};  // stored blue, green, red
      out.insert(out.end(), rgb, rgb + 3);
    }
  }
  return D3D_OK;
}

}  // namespace zentu
