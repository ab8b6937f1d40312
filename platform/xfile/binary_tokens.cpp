// Tokens of the .x binary encoding: little-endian WORD token codes, some followed by payloads.
// Integer and float lists are handed out one value at a time.
#include <cstring>

#include "platform/xfile/xfile_internal.h"

namespace zentu::xfile {

namespace {

// Codes of the binary encoding. Codes 1-7 carry payloads and are read in step. Any other value not
// listed here is refused through simpleToken.
enum BinaryToken : uint16_t {
  kBinName = 1,
  kBinString = 2,
  kBinInteger = 3,
  kBinGuid = 5,
  kBinIntegerList = 6,
  kBinFloatList = 7,
  kBinOBrace = 10,
  kBinCBrace = 11,
  kBinOParen = 12,
  kBinCParen = 13,
  kBinOBracket = 14,
  kBinCBracket = 15,
  kBinOAngle = 16,
  kBinCAngle = 17,
  kBinDot = 18,
  kBinComma = 19,
  kBinSemicolon = 20,
  kBinTemplate = 31,
  kBinWord = 40,
  kBinDword = 41,
  kBinFloat = 42,
  kBinDouble = 43,
  kBinChar = 44,
  kBinUchar = 45,
  kBinSword = 46,
  kBinSdword = 47,
  kBinVoid = 48,
  kBinLpstr = 49,
  kBinUnicode = 50,
  kBinCstring = 51,
  kBinArray = 52,
};

// kEnd serves as a "no such code" marker; step turns it into the XBinBadTokenCode refusal, so no
// code ever yields a real end token.
Tok simpleToken(uint16_t code) {
  switch (code) {
    case kBinOBrace:
      return Tok::kOBrace;
    case kBinCBrace:
      return Tok::kCBrace;
    case kBinOParen:
      return Tok::kOParen;
    case kBinCParen:
      return Tok::kCParen;
    case kBinOBracket:
      return Tok::kOBracket;
    case kBinCBracket:
      return Tok::kCBracket;
    case kBinOAngle:
      return Tok::kOAngle;
    case kBinCAngle:
      return Tok::kCAngle;
    case kBinDot:
      return Tok::kDot;
    case kBinComma:
      return Tok::kComma;
    case kBinSemicolon:
      return Tok::kSemicolon;
    case kBinTemplate:
      return Tok::kTemplate;
    case kBinWord:
      return Tok::kWord;
    case kBinDword:
      return Tok::kDword;
    case kBinFloat:
      return Tok::kFloatType;
    case kBinDouble:
      return Tok::kDouble;
    case kBinChar:
      return Tok::kChar;
    case kBinUchar:
      return Tok::kUchar;
    case kBinSword:
      return Tok::kSword;
    case kBinSdword:
      return Tok::kSdword;
    case kBinVoid:
      return Tok::kVoid;
    case kBinLpstr:
      return Tok::kLpstr;
    case kBinUnicode:
      return Tok::kUnicode;
    case kBinCstring:
      return Tok::kCstring;
    case kBinArray:
      return Tok::kArray;
    default:
      return Tok::kEnd;
  }
}

// Keeps only pointers into `data`, so the buffer must outlive it. A list header sets listLeft_.
// After that, next() hands out one list value per call, while rawValues and rawCountedLists can
// take bulk runs from the same list. Both paths advance the same cursor.
class BinaryTokens final : public TokenSource {
 public:
  // Any floatBits other than 64 is read as 4-byte floats.
  BinaryTokens(const uint8_t* data, size_t size, int floatBits)
      : begin_(data), p_(data), end_(data + size), token_(data), floatSize_(floatBits == 64 ? 8 : 4) {}

  size_t bytesLeft() const override { return static_cast<size_t>(end_ - p_); }
  // Integers and 32-bit floats, the smallest values, take 4 bytes each.
  size_t minBytesPerValue() const override { return 4; }
  // The start of the last token read, as an offset in the file (the header comes first).
  RefusalAt where() const override {
    // `data` starts after the header, so for example a token 10 bytes in is reported at byte
    // kHeaderSize + 10.
    return RefusalAt::AtByte(kHeaderSize + static_cast<size_t>(token_ - begin_));
  }

  HRESULT next(Token* t) override {
    for (;;) {
      HRESULT hr = step(t);
      // An empty list yields nothing; read on without recursing.
      if (hr != S_FALSE) return hr;
    }
  }

 protected:
  // Works only inside a list, and only for a primitive of the list's stored width. Float lists
  // feed kFloat when 4 bytes wide and kDouble when 8 bytes wide; integer lists feed kDword or
  // kSdword. Otherwise it returns 0. A request for 10 values with 3 left copies 12 bytes and
  // returns 3.
  size_t rawValues(Primitive p, size_t count, uint8_t* out) override {
    if (listLeft_ == 0) return 0;
    bool fits = listIsFloat_ ? (p == Primitive::kFloat && floatSize_ == 4) ||
                                   (p == Primitive::kDouble && floatSize_ == 8)
                             : p == Primitive::kDword || p == Primitive::kSdword;
    if (!fits) return 0;
    size_t n = count < listLeft_ ? count : listLeft_;
    // The list's length was checked against the bytes left when it began.
    size_t bytes = n * (listIsFloat_ ? floatSize_ : 4);
    std::memcpy(out, p_, bytes);
    p_ += bytes;
    listLeft_ -= static_cast<uint32_t>(n);
    return n;
  }

  // Elements wholly inside the current integer list; the list's length was checked against the
  // bytes left, so every count read here is too.
  size_t rawCountedLists(size_t elements, uint8_t** out, const uint8_t* end, size_t* budget) override {
    // Each element is a count n followed by n DWORDs, so it takes 1 + n list entries and 4 + 4n
    // bytes, and it costs 2 + n from the budget. The `n > left - 1` test stops an element that
    // would run past the list. With 7 entries left, elements [2,a,b] and [3,c,d,e] both fit,
    // leaving 0. A block may end past kBlock by one element.
    if (listIsFloat_) return 0;
    // The elements lie in the list as they are to be stored: find where whole ones end and copy
    // them a block at a time, while the block just walked is still in cache.
    constexpr size_t kBlock = 16 * 1024;
    const uint8_t* q = p_;
    uint8_t* dst = *out;
    size_t room = static_cast<size_t>(end - dst), left = listLeft_, spend = *budget, done = 0;
    for (bool stop = false; !stop;) {
      const uint8_t* start = q;
      while (static_cast<size_t>(q - start) < kBlock) {
        stop = done == elements || left == 0;
        if (stop) break;
        uint32_t n;
        std::memcpy(&n, q, 4);
        size_t bytes = 4 + size_t{n} * 4;
        stop = n > left - 1 || room < bytes || spend < 2 + size_t{n};
        if (stop) break;
        room -= bytes;
        q += bytes;
        left -= 1 + n;
        spend -= 2 + size_t{n};
        ++done;
      }
      size_t copied = static_cast<size_t>(q - start);
      if (copied) std::memcpy(dst, start, copied);
      dst += copied;
    }
    *out = dst;
    p_ = q;
    listLeft_ = left;
    *budget = spend;
    return done;
  }

 private:
  // The token fields are reset so that nothing from the previous token leaks into this one. A
  // pending list is served before any new code is read. Reaching the end exactly gives kEnd, while
  // a single stray byte is refused.
  HRESULT step(Token* t) {
    t->kind = Tok::kEnd;
    t->text = nullptr;
    t->length = 0;
    t->integer = 0;
    t->real = 0.0;
    t->realIsText = false;
    token_ = p_;
    if (listLeft_ > 0) return listValue(t);
    if (p_ >= end_) {
      t->kind = Tok::kEnd;
      return S_OK;
    }
    uint16_t code;
    if (!word(&code)) return pastEnd();
    switch (code) {
      case kBinName:
        return counted(t, Tok::kName, kMaxNameLength, Refusal::XNameTooLong);
      case kBinString: {
        HRESULT hr = counted(t, Tok::kString, kMaxStringLength, Refusal::XStringTooLong);
        if (FAILED(hr)) return hr;
        // The terminator is written either as a token code or as a DWORD holding one.
        if (end_ - p_ >= 4 && (p_[0] == kBinSemicolon || p_[0] == kBinComma) && p_[1] == 0 && p_[2] == 0 &&
            p_[3] == 0)
          p_ += 4;
        // A two-byte terminator is not consumed here; the next step reads it as an ordinary
        // semicolon or comma token.
        return S_OK;
      }
      case kBinInteger: {
        uint32_t v = 0;
        if (!dword(&v)) return pastEnd();
        t->kind = Tok::kInteger;
        t->integer = v;
        return S_OK;
      }
      case kBinGuid: {
        // All 16 bytes are checked first, so the reads that follow cannot fail and their results
        // need no test.
        if (end_ - p_ < 16) return pastEnd();
        uint32_t d1 = 0;
        dword(&d1);
        uint16_t d2 = 0, d3 = 0;
        word(&d2);
        word(&d3);
        t->guid.Data1 = d1;
        t->guid.Data2 = d2;
        t->guid.Data3 = d3;
        std::memcpy(t->guid.Data4, p_, 8);
        p_ += 8;
        t->kind = Tok::kGuid;
        return S_OK;
      }
      case kBinIntegerList:
      case kBinFloatList: {
        uint32_t count;
        if (!dword(&count)) return pastEnd();
        size_t elementSize = code == kBinIntegerList ? 4 : floatSize_;
        // Dividing instead of multiplying cannot overflow. This check is what lets listValue and
        // rawValues read without bounds checks.
        if (count > bytesLeft() / elementSize) return pastEnd();
        listLeft_ = count;
        listIsFloat_ = code == kBinFloatList;
        // An empty list returns S_FALSE, which next() skips.
        return count > 0 ? listValue(t) : S_FALSE;
      }
      default: {
        Tok kind = simpleToken(code);
        if (kind == Tok::kEnd) return refuse(DXFILEERR_PARSEERROR, Refusal::XBinBadTokenCode);
        t->kind = kind;
        return S_OK;
      }
    }
  }

  // Assembled byte by byte, as little-endian.
  bool word(uint16_t* v) {
    if (end_ - p_ < 2) return false;
    *v = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return true;
  }

  bool dword(uint32_t* v) {
    if (end_ - p_ < 4) return false;
    std::memcpy(v, p_, 4);  // the format and every target of this library are little-endian
    p_ += 4;
    return true;
  }

  HRESULT pastEnd() const { return refuse(DXFILEERR_PARSEERROR, Refusal::XBinPastEnd); }

  // The length limit is tested before the bounds, so an overlong name or string reports its own
  // reason even when the data is also short. `text` points into the buffer and is not terminated;
  // `length` gives its size.
  HRESULT counted(Token* t, Tok kind, size_t limit, Refusal tooLong) {
    uint32_t count;
    if (!dword(&count)) return pastEnd();
    if (count > limit) return refuse(DXFILEERR_PARSEERROR, tooLong);
    if (count > bytesLeft()) return pastEnd();
    t->kind = kind;
    t->text = reinterpret_cast<const char*>(p_);
    t->length = count;
    p_ += count;
    return S_OK;
  }

  // No bounds checks are needed here: the list's count was checked against the bytes left when the
  // list began.
  HRESULT listValue(Token* t) {
    --listLeft_;
    if (!listIsFloat_) {
      uint32_t v = 0;
      dword(&v);
      t->kind = Tok::kInteger;
      t->integer = v;
    } else if (floatSize_ == 4) {
      float f;
      std::memcpy(&f, p_, 4);
      p_ += 4;
      t->kind = Tok::kFloat;
      t->real = f;
    } else {
      double d;
      std::memcpy(&d, p_, 8);
      p_ += 8;
      t->kind = Tok::kFloat;
      t->real = d;
    }
    return S_OK;
  }

  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  const uint8_t* token_;
  size_t floatSize_;
  // Values left in the current list; while it is nonzero, step returns list values instead of
  // reading codes.
  uint32_t listLeft_ = 0;
  bool listIsFloat_ = false;
};

}  // namespace

std::unique_ptr<TokenSource> makeBinaryTokens(const uint8_t* data, size_t size, int floatBits) {
  return std::make_unique<BinaryTokens>(data, size, floatBits);
}

}  // namespace zentu::xfile
