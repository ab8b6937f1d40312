// BMP files: a 14-byte file header in front of a DIB, which the DIB reader decodes.
#include "d3dx/tex/decoded_image.h"
#include "d3dx/tex/read_bytes.h"
#include "d3dx/tex/read_dib.h"
#include "platform/system/refusal.h"

namespace zentu {

HRESULT ReadBmp(DecodedImage& image, const BYTE* data, size_t size) {
  constexpr size_t kFileHeader = 14;
  if (size < 2 || data[0] != 'B' || data[1] != 'M') {
    return Refuse(E_FAIL, Refusal::BmpBadSignature, RefusalAt::AtByte(0));
  }
  if (size < kFileHeader) return Refuse(E_FAIL, Refusal::Truncated, RefusalAt::AtByte(size));
  if (ReadLe32(data + 2) > size) return Refuse(E_FAIL, Refusal::BmpFileSizePastData, RefusalAt::AtByte(2));
  // The pixel-data offset of the file header is not used: the DIB reader finds its pixels itself.
  return ReadDibAt(image, data + kFileHeader, size - kFileHeader, kFileHeader);
}

}  // namespace zentu
