/*
 * Turns the text of each convert option into a field of ConvertOptions, or returns a message for a
 * person when the text is refused. Numbers go through ParseWhole, which takes plain decimal digits
 * only, and words are compared after lowering their case. Each parser writes to options only after
 * the whole text is accepted, so a refused option leaves them as they were.
 */
#include "tools/tex/convert_options.h"

#include <cctype>
#include <cstdlib>

#include "tools/tex/format_names.h"

namespace zentu::tex {
namespace {

constexpr unsigned long kMaxEdge = 16384;  // past any size a texture here can have

// At most nine digits keep the value below 10^9, so strtoul cannot overflow even a 32-bit unsigned
// long. Signs, spaces and prefixes are refused. For example, "40" with max 32 returns false.
bool ParseWhole(const std::string& text, unsigned long max, unsigned long* value) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  *value = std::strtoul(text.c_str(), nullptr, 10);
  return *value <= max;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string ParseFormatOption(const std::string& text, ConvertOptions& options) {
  const std::optional<D3DFORMAT> format = ParseFormatName(text);
  if (!format) return "--format: \"" + text + "\" is no texture format; one of: " + FormatNameList();
  options.format = *format;
  return {};
}

std::string ParseMipsOption(const std::string& text, ConvertOptions& options) {
  const std::string word = Lower(text);
  unsigned long n = 0;
  // "all" is stored as 0, which ConvertFile turns into D3DX_DEFAULT; "none" asks for a single
  // level.
  if (word == "all") {
    options.mipLevels = 0;
  } else if (word == "none") {
    options.mipLevels = 1;
  } else if (ParseWhole(text, 32, &n) && n >= 1) {
    options.mipLevels = static_cast<UINT>(n);
  } else {
    return "--mips: expected a level count from 1 to 32, all or none, not \"" + text + "\"";
  }
  return {};
}

std::string ParseFilterOption(const std::string& text, ConvertOptions& options) {
  const std::string word = Lower(text);
  if (word == "point") {
    options.filter = D3DX_FILTER_POINT;
  } else if (word == "linear") {
    options.filter = D3DX_FILTER_LINEAR;
  } else if (word == "triangle") {
    options.filter = D3DX_FILTER_TRIANGLE;
  } else if (word == "box") {
    options.filter = D3DX_FILTER_BOX;
  } else {
    return "--filter: expected point, linear, triangle or box, not \"" + text + "\"";
  }
  return {};
}

std::string ParseSizeOption(const std::string& text, ConvertOptions& options) {
  // The 'x' is searched for in a lowered copy of the same length, so "256X128" splits into 256 and
  // 128 just as "256x128" does. A zero edge, as in "0x64", is refused.
  const size_t x = Lower(text).find('x');
  unsigned long w = 0, h = 0;
  if (x == std::string::npos || !ParseWhole(text.substr(0, x), kMaxEdge, &w) ||
      !ParseWhole(text.substr(x + 1), kMaxEdge, &h) || w == 0 || h == 0) {
    return "--size: expected WIDTHxHEIGHT, each from 1 to 16384, not \"" + text + "\"";
  }
  options.width = static_cast<UINT>(w);
  options.height = static_cast<UINT>(h);
  return {};
}

std::string ParseColorKeyOption(const std::string& text, ConvertOptions& options) {
  std::string digits = text;
  // The prefix is removed only when digits follow it; "0x" alone stays at two characters and fails
  // the length test.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
  bool hex = digits.size() == 8;
  for (const char c : digits) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
  if (!hex) return "--colorkey: expected eight hexadecimal digits AARRGGBB, not \"" + text + "\"";
  // Eight hexadecimal digits fit in 32 bits, so the value fits a D3DCOLOR.
  options.colorKey = static_cast<D3DCOLOR>(std::strtoul(digits.c_str(), nullptr, 16));
  return {};
}

}  // namespace zentu::tex
