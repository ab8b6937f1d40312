// One image reader on its own, bypassing the reader order, so the fuzzer is not held up by the
// readers before it: ZENTU_FUZZ_READER names the reader (ReadBmp, ReadTga, ...). What it decodes
// must lie inside its buffer; what it fails on leaves the image cleared.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3dx/tex/decoded_image.h"
#include "fuzz/support/decoded_touch.h"
#include "fuzz/support/fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so an over-read is seen.
  const std::vector<uint8_t> bytes(data, data + size);
  zentu::DecodedImage image;
  const HRESULT hr = zentu::ZENTU_FUZZ_READER(image, bytes.data(), bytes.size());
  if (hr == S_OK) {
    zentu::fuzz::TouchDecodedImage(image);
  } else {
    zentu::fuzz::Check(FAILED(hr));
  }
  return 0;
}
