/*
 * Translates between pixel formats and the names a person types or reads. One table, kFormats,
 * serves both directions and also the list shown in error texts. The file also names resource
 * types and image file types, and picks a file type from an output name's extension. Every name
 * comparison ignores ASCII case through SameLetters.
 */
#include "tools/tex/format_names.h"

#include <cctype>
#include <cstdio>

namespace zentu::tex {
namespace {

struct NamedFormat {
  const char* name;  // without the D3DFMT_ prefix
  D3DFORMAT format;
};

// The formats a texture can hold; depth, vertex and index formats are left out on purpose.
constexpr NamedFormat kFormats[] = {
    {"R8G8B8", D3DFMT_R8G8B8},
    {"A8R8G8B8", D3DFMT_A8R8G8B8},
    {"X8R8G8B8", D3DFMT_X8R8G8B8},
    {"R5G6B5", D3DFMT_R5G6B5},
    {"X1R5G5B5", D3DFMT_X1R5G5B5},
    {"A1R5G5B5", D3DFMT_A1R5G5B5},
    {"A4R4G4B4", D3DFMT_A4R4G4B4},
    {"R3G3B2", D3DFMT_R3G3B2},
    {"A8", D3DFMT_A8},
    {"A8R3G3B2", D3DFMT_A8R3G3B2},
    {"X4R4G4B4", D3DFMT_X4R4G4B4},
    {"A2B10G10R10", D3DFMT_A2B10G10R10},
    {"G16R16", D3DFMT_G16R16},
    {"A8P8", D3DFMT_A8P8},
    {"P8", D3DFMT_P8},
    {"L8", D3DFMT_L8},
    {"A8L8", D3DFMT_A8L8},
    {"A4L4", D3DFMT_A4L4},
    {"V8U8", D3DFMT_V8U8},
    {"L6V5U5", D3DFMT_L6V5U5},
    {"X8L8V8U8", D3DFMT_X8L8V8U8},
    {"Q8W8V8U8", D3DFMT_Q8W8V8U8},
    {"V16U16", D3DFMT_V16U16},
    {"W11V11U10", D3DFMT_W11V11U10},
    {"A2W10V10U10", D3DFMT_A2W10V10U10},
    {"UYVY", D3DFMT_UYVY},
    {"YUY2", D3DFMT_YUY2},
    {"DXT1", D3DFMT_DXT1},
    {"DXT2", D3DFMT_DXT2},
    {"DXT3", D3DFMT_DXT3},
    {"DXT4", D3DFMT_DXT4},
    {"DXT5", D3DFMT_DXT5},
};

// True only for equal lengths whose bytes match after toupper, so "dxt1" equals "DXT1".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string FormatName(D3DFORMAT format) {
  if (format == D3DFMT_UNKNOWN) return "D3DFMT_UNKNOWN";
  // The table is searched in order and the first entry with this value gives the name.
  for (const NamedFormat& f : kFormats) {
    if (f.format == format) return std::string("D3DFMT_") + f.name;
  }
  // An unlisted value is read as four bytes, lowest first. If all four are printable they form the
  // name; otherwise the hexadecimal value is used, so 5 gives "0x00000005".
  const auto code = static_cast<uint32_t>(format);
  std::string fourcc;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    // Any byte that cannot be printed, zero included, throws away the partial code.
    if (!std::isprint(static_cast<unsigned char>(c))) {
      fourcc.clear();
      break;
    }
    fourcc += c;
  }
  if (!fourcc.empty()) return fourcc;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

std::optional<D3DFORMAT> ParseFormatName(std::string_view text) {
  // The prefix is stripped in any case. Text that is exactly "D3DFMT_" is left whole and then
  // matches nothing.
  if (text.size() > 7 && SameLetters(text.substr(0, 7), "D3DFMT_")) text.remove_prefix(7);
  for (const NamedFormat& f : kFormats) {
    if (SameLetters(text, f.name)) return f.format;
  }
  return std::nullopt;
}

// Names are listed in table order, without the prefix.
std::string FormatNameList() {
  std::string list;
  for (const NamedFormat& f : kFormats) {
    if (!list.empty()) list += ' ';
    list += f.name;
  }
  return list;
}

// Any other resource type reads as "unknown".
const char* ResourceTypeName(D3DRESOURCETYPE type) {
  switch (type) {
    case D3DRTYPE_TEXTURE:
      return "texture";
    case D3DRTYPE_CUBETEXTURE:
      return "cube texture";
    case D3DRTYPE_VOLUMETEXTURE:
      return "volume texture";
    default:
      return "unknown";
  }
}

const char* FileFormatName(D3DXIMAGE_FILEFORMAT iff) {
  switch (iff) {
    case D3DXIFF_BMP:
      return "BMP";
    case D3DXIFF_JPG:
      return "JPG";
    case D3DXIFF_TGA:
      return "TGA";
    case D3DXIFF_PNG:
      return "PNG";
    case D3DXIFF_DDS:
      return "DDS";
    case D3DXIFF_PPM:
      return "PPM";
    case D3DXIFF_DIB:
      return "DIB";
    default:
      return "unknown";
  }
}

// The extension is whatever follows the last dot, but only when that dot comes after the last '/'.
// So "a.tar.PNG" gives PNG, while "v1.2/file" and "name." give nullopt.
std::optional<D3DXIMAGE_FILEFORMAT> FileFormatForPath(std::string_view path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  const std::string_view ext = path.substr(dot + 1);
  if (SameLetters(ext, "bmp")) return D3DXIFF_BMP;
  if (SameLetters(ext, "tga")) return D3DXIFF_TGA;
  if (SameLetters(ext, "png")) return D3DXIFF_PNG;
  if (SameLetters(ext, "jpg") || SameLetters(ext, "jpeg")) return D3DXIFF_JPG;
  if (SameLetters(ext, "dds")) return D3DXIFF_DDS;
  if (SameLetters(ext, "ppm")) return D3DXIFF_PPM;
  if (SameLetters(ext, "dib")) return D3DXIFF_DIB;
  return std::nullopt;
}

}  // namespace zentu::tex
