// MSZIP-compressed .x bodies: a DWORD with the size of the whole uncompressed file (header
// included), then blocks of [WORD uncompressed size][WORD compressed size]["CK"][raw deflate].
// Each block is its own deflate stream primed with the previous 32 KiB of output.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/xfile/xfile_internal.h"

namespace zentu::xfile {

namespace {

constexpr size_t kWindow = 32 * 1024;

uint16_t readWord(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

class Inflater {
 public:
  Inflater() { init_ = inflateInit2(&z_, -MAX_WBITS); }
  ~Inflater() {
    if (init_ == Z_OK) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Inflates one block into `out` (which must have room for `expected` bytes), primed with `dict`.
  // Z_OK; Z_MEM_ERROR when zlib found no memory (no fault of the file); Z_DATA_ERROR otherwise.
  int block(const uint8_t* in, size_t inSize, const uint8_t* dict, size_t dictSize, uint8_t* out,
            size_t expected) {
    if (init_ != Z_OK) return init_ == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR;
    if (inflateReset(&z_) != Z_OK) return Z_DATA_ERROR;
    if (dictSize > 0) {
      const int rc = inflateSetDictionary(&z_, dict, static_cast<uInt>(dictSize));
      if (rc != Z_OK) return rc == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR;
    }
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(inSize);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(expected);
    const int rc = inflate(&z_, Z_FINISH);
    if (rc == Z_MEM_ERROR) return Z_MEM_ERROR;
    return rc == Z_STREAM_END && z_.avail_out == 0 ? Z_OK : Z_DATA_ERROR;
  }

 private:
  z_stream z_{};
  int init_ = Z_MEM_ERROR;
};

}  // namespace

HRESULT inflateMsZip(const uint8_t* data, size_t size, ByteBuffer* out) {
  auto at = [](size_t offset) { return RefusalAt::AtByte(kHeaderSize + offset); };
  if (size < 4) return Refuse(DXFILEERR_BADFILE, Refusal::Truncated, at(size));
  size_t pos = 4;  // the declared total is only a hint; each block states its own size
  Inflater inflater;
  ByteBuffer& result = *out;
  result.clear();
  while (pos < size) {
    if (size - pos < 6) return Refuse(DXFILEERR_BADFILE, Refusal::Truncated, at(pos));
    size_t plain = readWord(data + pos);
    size_t packed = readWord(data + pos + 2);
    if (packed < 2 || packed > size - pos - 4 || data[pos + 4] != 'C' || data[pos + 5] != 'K' || plain == 0)
      return Refuse(DXFILEERR_BADFILE, Refusal::XZipBadBlock, at(pos));
    if (result.size() + plain > kMaxInflatedSize)
      return Refuse(DXFILEERR_BADFILE, Refusal::XZipTooLarge, at(pos));
    pos += 4;
    size_t start = result.size();
    size_t dictSize = std::min(start, kWindow);
    result.resize(start + plain);
    const int rc = inflater.block(data + pos + 2, packed - 2, result.data() + start - dictSize, dictSize,
                                  result.data() + start, plain);
    if (rc == Z_MEM_ERROR) return DXFILEERR_BADALLOC;
    if (rc != Z_OK) return Refuse(DXFILEERR_BADFILE, Refusal::XZipBadData, at(pos - 4));
    pos += packed;
  }
  return S_OK;
}

}  // namespace zentu::xfile
