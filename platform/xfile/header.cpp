// The 16-byte header of a .x file: magic, version, encoding and float size.
#include <cstring>

#include "platform/xfile/xfile_internal.h"

namespace zentu::xfile {

static bool isDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// Checks the fixed layout in order: magic at bytes 0 to 3, version at 4 to 7, encoding at 8 to 11
// and float size at 12 to 15. Each refusal points at the byte offset of the field that failed.
// Input shorter than kHeaderSize is refused before any field is read.
HRESULT parseHeader(const uint8_t* data, size_t size, FormatHeader* header) {
  if (size < kHeaderSize) return Refuse(DXFILEERR_BADFILE, Refusal::XBadHeader, RefusalAt::AtByte(0));
  if (std::memcmp(data, "xof ", 4) != 0)
    return Refuse(DXFILEERR_BADFILETYPE, Refusal::XBadHeader, RefusalAt::AtByte(0));
  // All four version bytes must be digits, but only the major pair is pinned below, so "0302" and
  // "0303" both pass and the minor digits are never kept.
  for (int i = 4; i < 8; ++i)
    if (!isDigit(data[i]))
      return Refuse(DXFILEERR_BADFILEVERSION, Refusal::XBadVersion, RefusalAt::AtByte(4));
  // Every release of the format so far is major version 3.
  if (data[4] != '0' || data[5] != '3')
    return Refuse(DXFILEERR_BADFILEVERSION, Refusal::XBadVersion, RefusalAt::AtByte(4));

  // Built locally and copied out only at the end, so *header is left untouched by every refusal.
  FormatHeader h;
  const char* kind = reinterpret_cast<const char*>(data + 8);
  if (std::memcmp(kind, "txt ", 4) == 0) {
    h.encoding = Encoding::kText;
  } else if (std::memcmp(kind, "bin ", 4) == 0) {
    h.encoding = Encoding::kBinary;
  } else if (std::memcmp(kind, "tzip", 4) == 0) {
    h.encoding = Encoding::kText;
    h.compressed = true;
  } else if (std::memcmp(kind, "bzip", 4) == 0) {
    h.encoding = Encoding::kBinary;
    h.compressed = true;
  } else {
    return Refuse(DXFILEERR_BADFILETYPE, Refusal::XBadEncoding, RefusalAt::AtByte(8));
  }

  const char* bits = reinterpret_cast<const char*>(data + 12);
  if (std::memcmp(bits, "0032", 4) == 0) {
    h.floatBits = 32;
  } else if (std::memcmp(bits, "0064", 4) == 0) {
    h.floatBits = 64;
  } else {
    return Refuse(DXFILEERR_BADFILEFLOATSIZE, Refusal::XBadFloatSize, RefusalAt::AtByte(12));
  }
  *header = h;
  return S_OK;
}

}  // namespace zentu::xfile
