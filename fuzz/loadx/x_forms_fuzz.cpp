// The .x reader and the mesh loader behind each header form: the first byte picks text, binary
// with 32- or 64-bit floats, or an MSZIP-compressed text or binary body (compressed here, so the
// fuzzer works on the plain body beneath), or no header at all; the rest is the body.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/load_x_check.h"
#include "fuzz/support/x_walk.h"

namespace {

constexpr size_t kBlock = 32 * 1024;

void Append(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Blocks of [plain size][packed size]["CK"][raw deflate], each primed with the previous 32 KiB.
bool AppendMsZip(std::vector<uint8_t>& out, const uint8_t* body, size_t size, size_t headerSize) {
  Append(out, uint32_t(headerSize + size), 4);
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return false;
  bool ok = true;
  for (size_t at = 0; at < size && ok; at += kBlock) {
    const size_t plain = std::min(kBlock, size - at), dict = std::min(at, kBlock);
    std::vector<uint8_t> packed(deflateBound(&z, uLong(plain)) + 16);
    ok = deflateReset(&z) == Z_OK &&
         (dict == 0 || deflateSetDictionary(&z, body + at - dict, uInt(dict)) == Z_OK);
    z.next_in = const_cast<Bytef*>(body + at);
    z.avail_in = uInt(plain);
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
    const size_t packedSize = packed.size() - z.avail_out;
    ok = ok && packedSize + 2 <= 0xFFFF;
    Append(out, uint32_t(plain), 2);
    Append(out, uint32_t(packedSize + 2), 2);
    out.push_back('C');
    out.push_back('K');
    out.insert(out.end(), packed.begin(), packed.begin() + packedSize);
  }
  deflateEnd(&z);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  static const char* const kHeaders[] = {"xof 0303txt 0032", "xof 0303bin 0032", "xof 0303bin 0064",
                                         "xof 0303tzip0032", "xof 0303bzip0032", "xof 0303bzip0064"};
  const unsigned form = data[0] % 8;
  const uint8_t* body = data + 1;
  const size_t bodySize = size - 1;
  std::vector<uint8_t> file;
  if (form < 6) {
    file.assign(kHeaders[form], kHeaders[form] + 16);
    if (form < 3) {
      file.insert(file.end(), body, body + bodySize);
    } else if (!AppendMsZip(file, body, bodySize, 16)) {
      return 0;
    }
  } else {
    file.assign(body, body + bodySize);
  }
  const std::vector<uint8_t> exact(file.begin(), file.end());  // so an over-read is seen
  zentu::fuzz::WalkXFile(exact.data(), exact.size());
  zentu::fuzz::LoadXAndCheck(exact.data(), exact.size());
  return 0;
}
