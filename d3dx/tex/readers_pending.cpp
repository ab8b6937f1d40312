// Readers whose decoders are not built yet: they recognise nothing, so the loader moves on.
#include "d3dx/tex/decoded_image.h"

namespace zentu {

HRESULT ReadJpeg(DecodedImage&, const BYTE*, size_t) {
  return E_FAIL;
}

HRESULT ReadPng(DecodedImage&, const BYTE*, size_t) {
  return E_FAIL;
}

}  // namespace zentu
