// Tokens of the .x text encoding: names and keywords, numbers, strings, GUIDs (with or without
// angle brackets) and punctuation, with `#` and `//` comments skipped.
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/xfile/xfile_internal.h"

namespace zentu::xfile {

HRESULT TokenSource::peek(Token* token) {
  if (!hasPeeked_) {
    HRESULT hr = next(&peeked_);
    if (FAILED(hr)) return hr;
    hasPeeked_ = true;
  }
  *token = peeked_;
  return S_OK;
}

HRESULT TokenSource::take(Token* token) {
  if (hasPeeked_) {
    hasPeeked_ = false;
    *token = peeked_;
    return S_OK;
  }
  return next(token);
}

namespace {

bool isNameStart(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}
bool isNameChar(uint8_t c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool isDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Keyword {
  const char* text;
  Tok kind;
};

constexpr Keyword kKeywords[] = {
    {"template", Tok::kTemplate}, {"array", Tok::kArray},     {"WORD", Tok::kWord},
    {"DWORD", Tok::kDword},       {"FLOAT", Tok::kFloatType}, {"DOUBLE", Tok::kDouble},
    {"CHAR", Tok::kChar},         {"UCHAR", Tok::kUchar},     {"BYTE", Tok::kUchar},
    {"SWORD", Tok::kSword},       {"SDWORD", Tok::kSdword},   {"VOID", Tok::kVoid},
    {"STRING", Tok::kLpstr},      {"LPSTR", Tok::kLpstr},     {"UNICODE", Tok::kUnicode},
    {"CSTRING", Tok::kCstring},
};

bool equalsNoCase(const char* a, size_t length, const char* keyword) {
  for (size_t i = 0; i < length; ++i) {
    char k = keyword[i];
    if (k == 0) return false;
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 32);
    if (c != k) return false;
  }
  return keyword[length] == 0;
}

Tok classifyName(const char* text, size_t length) {
  if (length > 8) return Tok::kName;
  for (const Keyword& k : kKeywords)
    if (equalsNoCase(text, length, k.text)) return k.kind;
  return Tok::kName;
}

// ---- Plain decimals in bulk ----

// Byte classes of the bulk path: what lies between values, what may end one (only what cannot start
// a GUID, an exponent or a longer token), what starts a comment.
enum : uint8_t { kGapByte = 1, kEndsValue = 2, kCommentStart = 4 };

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c <= ' '; ++c) of[c] = kGapByte | kEndsValue;
    of[static_cast<uint8_t>(',')] = kGapByte | kEndsValue;
    of[static_cast<uint8_t>(';')] = kGapByte | kEndsValue;
    of[static_cast<uint8_t>('}')] = kEndsValue;
    of[static_cast<uint8_t>('#')] = kCommentStart;
    of[static_cast<uint8_t>('/')] = kCommentStart;
  }
};
constexpr ByteClasses kBytes;

inline bool endsValue(uint8_t c) {
  return kBytes.of[c] & kEndsValue;
}

// Blanks, ',' and ';' and comments from `p` on.
inline const uint8_t* skipGaps(const uint8_t* p, const uint8_t* end) {
  for (;;) {
    while (p < end && (kBytes.of[*p] & kGapByte)) ++p;
    if (p == end || !(kBytes.of[*p] & kCommentStart) || (*p == '/' && (end - p < 2 || p[1] != '/'))) return p;
    const void* eol = std::memchr(p, '\n', static_cast<size_t>(end - p));
    p = eol ? static_cast<const uint8_t*>(eol) : end;
  }
}

constexpr uint64_t kEachByte = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// Eight bytes from `p`, the first in the low byte.
inline uint64_t loadWord(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

// Text with '0' taken from every byte, so that digits become their values.
inline uint64_t digitWord(const uint8_t* p) {
  return loadWord(p) ^ (kEachByte * '0');
}

// The high bit of every byte of a digitWord() that is not a digit. Carries run only out of bytes
// that are neither digits nor points, so the flags are exact up to the first of those.
inline uint64_t nonDigits(uint64_t x) {
  return ((x + kEachByte * (0x80 - 10)) | x) & kHighBits;
}

// The high bit of every byte of a digitWord() that was a point.
inline uint64_t pointBytes(uint64_t x) {
  uint64_t y = x ^ (kEachByte * ('.' ^ '0'));
  return ~(((y & ~kHighBits) + ~kHighBits) | y) & kHighBits;
}

// The value of a digitWord() of eight digits, the low byte the most significant; bytes of zero
// count as leading zeros.
inline uint64_t eightDigits(uint64_t x) {
  x = (x * (10 * 256 + 1)) >> 8;
  x = ((x & 0x00FF00FF00FF00FFu) * (100 * 65536 + 1)) >> 16;
  return ((x & 0x0000FFFF0000FFFFu) * (10000 * (uint64_t{1} << 32) + 1)) >> 32;
}

// Powers of ten exact in a double.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// mantissa / 10^scale correctly rounded to T, when one division gives it: mantissa and power of ten
// are exact in a double, so the quotient is the correctly rounded double. A float taken from it is
// the correctly rounded float unless the double lies exactly halfway between two floats (the
// decimal itself may lie off that point); such values are left to the exact path.
template <typename T>
inline bool exactDecimal(uint64_t mantissa, int scale, bool negative, T* out) {
  if (mantissa > uint64_t{1} << 53 || scale > 22) return false;
  double d = static_cast<double>(static_cast<int64_t>(mantissa)) / kPow10[scale];
  if constexpr (sizeof(T) == 4) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if ((bits & 0x1FFFFFFF) == 0x10000000) return false;  // the first bit a float drops, alone
  }
  T v = static_cast<T>(d);
  *out = negative ? -v : v;
  return true;
}

// Stores mantissa / 10^scale, written with `digits` digits, when T takes it exactly.
template <typename T>
inline bool storeDecimal(uint64_t mantissa, int digits, int scale, bool negative, uint8_t* out) {
  if constexpr (std::is_integral_v<T>) {
    if (scale > 0 || digits > 10) return false;
    int64_t v = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
    if (v < -0x80000000LL || v > 0xFFFFFFFFLL) return false;
    uint32_t u = static_cast<uint32_t>(v);
    std::memcpy(out, &u, 4);
  } else {
    T v;
    if (!exactDecimal(mantissa, scale, negative, &v)) return false;
    std::memcpy(out, &v, sizeof(T));
  }
  return true;
}

// plainDecimal() a byte at a time, for numbers near the end of the input or of many digits.
template <typename T>
const uint8_t* plainDecimalBytewise(const uint8_t* q, const uint8_t* end, uint8_t* out) {
  bool negative = q < end && *q == '-';
  if (negative) ++q;
  uint64_t mantissa = 0;
  int digits = 0, scale = 0;
  bool dot = false;
  for (; q < end; ++q) {
    unsigned d = static_cast<unsigned>(*q) - '0';
    if (d < 10) {
      mantissa = mantissa * 10 + d;
      ++digits;
      scale += dot;
    } else if (*q == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  if (digits == 0 || digits > 19 || (q < end && !endsValue(*q))) return nullptr;
  // A point makes no integer, even with no digits after it.
  if (std::is_integral_v<T> && dot) return nullptr;
  return storeDecimal<T>(mantissa, digits, scale, negative, out) ? q : nullptr;
}

// `w` with the byte of the point flagged in `point` taken out; the bytes below it move up one.
inline uint64_t withoutPoint(uint64_t w, uint64_t point) {
  return (w & ((point >> 7) - 1)) << 8 | (w & ~((point << 1) - 1));
}

// plainDecimal() for nine to sixteen bytes of digits and points at `q`, after any sign. Returns
// their length, or 0 to leave the number to the exact path.
template <typename T>
size_t plainDecimalOfTwoWords(const uint8_t* q, const uint8_t* end, bool negative, uint8_t* out) {
  constexpr bool isInteger = std::is_integral_v<T>;
  static constexpr uint64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const uint8_t* start = q - negative;
  if (end - q < 16) {
    const uint8_t* e = plainDecimalBytewise<T>(start, end, out);
    return e ? static_cast<size_t>(e - q) : 0;
  }
  uint64_t high = digitWord(q), low = digitWord(q + 8);
  uint64_t highPoints = isInteger ? 0 : pointBytes(high);
  uint64_t lowPoints = isInteger ? 0 : pointBytes(low);
  uint64_t stops = nonDigits(low) & ~lowPoints;
  if (!stops) {
    const uint8_t* e = plainDecimalBytewise<T>(start, end, out);
    return e ? static_cast<size_t>(e - q) : 0;
  }
  // The caller saw that q[8] cannot end a number, so the low word holds one byte of it or more.
  size_t lowLength = static_cast<size_t>(__builtin_ctzll(stops)) >> 3;
  if (lowLength == 0 || !endsValue(q[8 + lowLength])) return 0;
  low <<= 64 - 8 * lowLength;
  lowPoints <<= 64 - 8 * lowLength;
  if ((highPoints & (highPoints - 1)) || (lowPoints & (lowPoints - 1)) || (highPoints && lowPoints)) return 0;
  int highDigits = 8, lowDigits = static_cast<int>(lowLength), scale = 0;
  if (highPoints) {
    high = withoutPoint(high, highPoints);
    highDigits = 7;
    scale = 7 - (__builtin_ctzll(highPoints) >> 3) + lowDigits;
  } else if (lowPoints) {
    low = withoutPoint(low, lowPoints);
    --lowDigits;
    scale = 7 - (__builtin_ctzll(lowPoints) >> 3);
  }
  uint64_t mantissa = eightDigits(high) * kScale[lowDigits] + eightDigits(low);
  return storeDecimal<T>(mantissa, highDigits + lowDigits, scale, negative, out) ? 8 + lowLength : 0;
}

// Reads a value of T at `q` and stores it at `out` when it is a plain decimal that converts
// exactly (see exactDecimal). Returns the end of the number, or null to leave it to the exact path.
// `expected` carries the length of the caller's previous number (see the end).
template <typename T>
inline const uint8_t* plainDecimal(const uint8_t* q, const uint8_t* end, uint8_t* out, size_t& expected) {
  constexpr bool isInteger = std::is_integral_v<T>;
  // Up to eight bytes of digits and (for reals) points after any sign, and the byte after them.
  if (end - q < 10) return plainDecimalBytewise<T>(q, end, out);
  bool negative = false;
  if (*q == '-') {
    negative = true;
    ++q;
  }
  uint64_t w = digitWord(q);
  uint64_t points = isInteger ? 0 : pointBytes(w);
  uint64_t stops = nonDigits(w) & ~points;
  size_t length = 8;
  if (stops || endsValue(q[8])) {
    if (stops) {
      length = static_cast<size_t>(__builtin_ctzll(stops)) >> 3;
      if (length == 0 || !endsValue(q[length])) return nullptr;
    }
    w <<= 64 - 8 * length;
    if constexpr (isInteger) {
      // At most eight digits: always in range.
      uint32_t u = static_cast<uint32_t>(eightDigits(w));
      if (negative) u = 0 - u;
      std::memcpy(out, &u, 4);
    } else {
      points <<= 64 - 8 * length;
      int scale = 0;
      if (points) {
        // A lone point, or a second one, is the exact path's to refuse.
        if ((points & (points - 1)) || length == 1) return nullptr;
        w = withoutPoint(w, points);
        scale = 7 - (__builtin_ctzll(points) >> 3);
      }
      T v;
      if (!exactDecimal(eightDigits(w), scale, negative, &v)) return nullptr;
      std::memcpy(out, &v, sizeof(T));
    }
  } else {
    length = plainDecimalOfTwoWords<T>(q, end, negative, out);
    if (length == 0) return nullptr;
  }
  // The end comes from `expected`, not `length`, so that finding the next value need not wait for
  // this one's bytes: the branch on a repeated length is predicted. The empty asm keeps the
  // compiler from folding the two back into `length`.
  if (length != expected) {
    asm volatile("" : "+r"(length));
    expected = length;
  }
  return q + expected;
}

class TextTokens final : public TokenSource {
 public:
  TextTokens(const uint8_t* data, size_t size) : begin_(data), p_(data), end_(data + size) {}

  size_t bytesLeft() const override { return static_cast<size_t>(end_ - p_); }
  size_t minBytesPerValue() const override { return 1; }
  // The header holds no line break, so the body starts on line 1.
  RefusalAt where() const override {
    uint64_t line = 1;
    for (const uint8_t* q = begin_; q < p_;) {
      const void* eol = std::memchr(q, '\n', static_cast<size_t>(p_ - q));
      if (!eol) break;
      ++line;
      q = static_cast<const uint8_t*>(eol) + 1;
    }
    return RefusalAt::AtLine(line);
  }

  HRESULT next(Token* t) override {
    skipSpaceAndComments();
    t->kind = Tok::kEnd;
    t->text = nullptr;
    t->length = 0;
    t->integer = 0;
    t->real = 0.0;
    t->realIsText = false;
    if (p_ >= end_) {
      t->kind = Tok::kEnd;
      return S_OK;
    }
    uint8_t c = *p_;
    if (readGuid(p_, &t->guid)) {
      t->kind = Tok::kGuid;
      p_ += 36;
      return S_OK;
    }
    switch (c) {
      case '{':
        return punct(t, Tok::kOBrace);
      case '}':
        return punct(t, Tok::kCBrace);
      case '(':
        return punct(t, Tok::kOParen);
      case ')':
        return punct(t, Tok::kCParen);
      case '[':
        return punct(t, Tok::kOBracket);
      case ']':
        return punct(t, Tok::kCBracket);
      case '>':
        return punct(t, Tok::kCAngle);
      case ',':
        return punct(t, Tok::kComma);
      case ';':
        return punct(t, Tok::kSemicolon);
      case '<':
        return angle(t);
      case '"':
        return string(t);
      default:
        break;
    }
    if (isDigit(c) || c == '-' || c == '+' || (c == '.' && p_ + 1 < end_ && isDigit(p_[1]))) return number(t);
    if (c == '.') return punct(t, Tok::kDot);
    if (isNameStart(c)) {
      const uint8_t* start = p_;
      while (p_ < end_ && isNameChar(*p_)) ++p_;
      size_t length = static_cast<size_t>(p_ - start);
      if (length > kMaxNameLength) return refuse(DXFILEERR_PARSEERROR, Refusal::XNameTooLong);
      t->text = reinterpret_cast<const char*>(start);
      t->length = length;
      t->kind = classifyName(t->text, length);
      return S_OK;
    }
    return refuse(DXFILEERR_PARSEERROR, Refusal::XBadCharacter);
  }

 protected:
  // Plain decimals between separators, the bulk of any mesh; anything else is left to next().
  size_t rawValues(Primitive p, size_t count, uint8_t* out) override {
    switch (p) {
      case Primitive::kFloat:
        return decimals<float>(count, out);
      case Primitive::kDouble:
        return decimals<double>(count, out);
      case Primitive::kDword:
      case Primitive::kSdword:
        return decimals<uint32_t>(count, out);
      default:
        return 0;
    }
  }

  size_t rawCountedLists(size_t elements, uint8_t** out, const uint8_t* end, size_t* budget) override {
    // Locals: stores through `dst` could otherwise alias the members and the budget.
    const uint8_t* p = p_;
    const uint8_t* const input = end_;
    uint8_t* dst = *out;
    size_t left = *budget;
    size_t done = 0;
    size_t countLength = 1, indexLength = 1;
    for (; done < elements; ++done) {
      const uint8_t* element = p;
      if (static_cast<size_t>(end - dst) < 4 || left < 2) break;
      p = plainDecimal<uint32_t>(skipGaps(p, input), input, dst, countLength);
      if (!p) {
        p = element;
        break;
      }
      uint32_t n;
      std::memcpy(&n, dst, 4);
      // A count beyond the bytes left is the exact path's error to report.
      size_t bytes = 4 + size_t{n} * 4;
      if (n > static_cast<size_t>(input - p) || static_cast<size_t>(end - dst) < bytes || left - 2 < n) {
        p = element;
        break;
      }
      uint8_t* value = dst + 4;
      for (uint32_t i = 0; i < n && p; ++i, value += 4)
        p = plainDecimal<uint32_t>(skipGaps(p, input), input, value, indexLength);
      if (!p) {
        p = element;
        break;
      }
      dst += bytes;
      left -= 2 + size_t{n};
    }
    p_ = p;
    *out = dst;
    *budget = left;
    return done;
  }

 private:
  // Reads values of T while each is a plain decimal (see plainDecimal); stops at the first that
  // is not, after the gaps before it.
  template <typename T>
  size_t decimals(size_t count, uint8_t* out) {
    const uint8_t* p = p_;
    const uint8_t* const end = end_;
    uint8_t* const first = out;
    uint8_t* const last = out + count * sizeof(T);
    size_t length = 1;
    for (; out != last; out += sizeof(T)) {
      p = skipGaps(p, end);
      const uint8_t* next = plainDecimal<T>(p, end, out, length);
      if (!next) break;
      p = next;
    }
    p_ = p;
    return static_cast<size_t>(out - first) / sizeof(T);
  }

  void skipSpaceAndComments() {
    while (p_ < end_) {
      uint8_t c = *p_;
      if (c <= ' ') {
        ++p_;
      } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
        while (p_ < end_ && *p_ != '\n') ++p_;
      } else {
        break;
      }
    }
  }

  HRESULT punct(Token* t, Tok kind) {
    ++p_;
    t->kind = kind;
    return S_OK;
  }

  // 8-4-4-4-12 hexadecimal digits.
  bool readGuid(const uint8_t* p, GUID* g) const {
    // The dash after the first group rules out numbers and names cheaply.
    if (end_ - p < 36 || p[8] != '-') return false;
    for (int i = 0; i < 36; ++i) {
      bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      if (dash ? p[i] != '-' : hexValue(p[i]) < 0) return false;
    }
    auto hex = [p](int from, int count) {
      uint32_t v = 0;
      for (int i = 0; i < count; ++i) v = v << 4 | static_cast<uint32_t>(hexValue(p[from + i]));
      return v;
    };
    // A GUID is never glued to a following name character.
    if (end_ - p > 36 && (isNameStart(p[36]) || isDigit(p[36]))) return false;
    g->Data1 = hex(0, 8);
    g->Data2 = static_cast<WORD>(hex(9, 4));
    g->Data3 = static_cast<WORD>(hex(14, 4));
    g->Data4[0] = static_cast<BYTE>(hex(19, 2));
    g->Data4[1] = static_cast<BYTE>(hex(21, 2));
    for (int i = 0; i < 6; ++i) g->Data4[2 + i] = static_cast<BYTE>(hex(24 + 2 * i, 2));
    return true;
  }

  HRESULT angle(Token* t) {
    const uint8_t* p = p_ + 1;
    while (p < end_ && (*p == ' ' || *p == '\t')) ++p;
    if (readGuid(p, &t->guid)) {
      p += 36;
      while (p < end_ && (*p == ' ' || *p == '\t')) ++p;
      if (p < end_ && *p == '>') {
        p_ = p + 1;
        t->kind = Tok::kGuid;
        return S_OK;
      }
    }
    return punct(t, Tok::kOAngle);
  }

  HRESULT string(Token* t) {
    const uint8_t* start = ++p_;
    const void* close = std::memchr(start, '"', static_cast<size_t>(end_ - start));
    if (!close) return refuse(DXFILEERR_PARSEERROR, Refusal::XUnclosedString);
    size_t length = static_cast<size_t>(static_cast<const uint8_t*>(close) - start);
    if (length > kMaxStringLength) return refuse(DXFILEERR_PARSEERROR, Refusal::XStringTooLong);
    t->kind = Tok::kString;
    t->text = reinterpret_cast<const char*>(start);
    t->length = length;
    p_ = start + length + 1;
    return S_OK;
  }

  HRESULT number(Token* t) {
    const uint8_t* start = p_;
    const uint8_t* p = p_;
    bool negative = false;
    if (*p == '-' || *p == '+') {
      negative = *p == '-';
      ++p;
    }
    const uint8_t* digits = p;
    uint64_t value = 0;
    bool overflow = false;
    while (p < end_ && isDigit(*p)) {
      if (value > (std::numeric_limits<uint64_t>::max() - 9) / 10) overflow = true;
      value = value * 10 + static_cast<uint64_t>(*p - '0');
      ++p;
    }
    bool isFloat = false;
    if (p < end_ && *p == '.') {
      isFloat = true;
      ++p;
      // Exporters built with some C libraries write "1.#QNAN0", "-1.#IND00" or "1.#INF00".
      if (p < end_ && *p == '#') {
        ++p;
        bool inf = end_ - p >= 3 && (p[0] == 'I' || p[0] == 'i') && (p[1] == 'N' || p[1] == 'n') &&
                   (p[2] == 'F' || p[2] == 'f');
        while (p < end_ && (isNameChar(*p) && *p != '.' && *p != '-')) ++p;
        p_ = p;
        t->kind = Tok::kFloat;
        t->real = inf ? (negative ? -std::numeric_limits<double>::infinity()
                                  : std::numeric_limits<double>::infinity())
                      : std::numeric_limits<double>::quiet_NaN();
        return S_OK;
      }
      while (p < end_ && isDigit(*p)) ++p;
    }
    if (p == digits || (p == digits + 1 && *digits == '.'))
      return refuse(DXFILEERR_PARSEERROR, Refusal::XBadNumber);
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      const uint8_t* q = p + 1;
      if (q < end_ && (*q == '-' || *q == '+')) ++q;
      if (q < end_ && isDigit(*q)) {
        isFloat = true;
        while (q < end_ && isDigit(*q)) ++q;
        p = q;
      }
    }
    if (p < end_ && isNameStart(*p)) return refuse(DXFILEERR_PARSEERROR, Refusal::XBadNumber);
    p_ = p;
    if (isFloat || overflow) {
      t->kind = Tok::kFloat;
      // from_chars takes no leading '+'.
      if (*start == '+') ++start;
      t->text = reinterpret_cast<const char*>(start);
      t->length = static_cast<size_t>(p - start);
      t->realIsText = true;
      return S_OK;
    }
    if (value > uint64_t{1} << 62) return refuse(DXFILEERR_PARSEERROR, Refusal::XValueOutOfRange);
    t->kind = Tok::kInteger;
    t->integer = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return S_OK;
  }

  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace

std::unique_ptr<TokenSource> makeTextTokens(const uint8_t* data, size_t size) {
  return std::make_unique<TextTokens>(data, size);
}

}  // namespace zentu::xfile
