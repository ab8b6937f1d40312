// Names a person types and reads for pixel formats, resource types and image file types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zentu/d3dx.h"

namespace zentu::tex {

// "D3DFMT_DXT1" for a known format, else the four characters of a code ("AR16") or its hexadecimal value.
std::string FormatName(D3DFORMAT format);
// Accepts "D3DFMT_DXT1", "DXT1" and "dxt1"; nullopt for a name that is no texture format.
std::optional<D3DFORMAT> ParseFormatName(std::string_view text);
// The accepted short names, separated by spaces, for help and error texts.
std::string FormatNameList();

const char* ResourceTypeName(D3DRESOURCETYPE type);    // "texture", "cube texture", "volume texture"
const char* FileFormatName(D3DXIMAGE_FILEFORMAT iff);  // "BMP", "JPG", ..., "DIB"

// The file type a file name's extension asks for (.bmp .dib .tga .png .jpg/.jpeg .ppm .dds, any case).
std::optional<D3DXIMAGE_FILEFORMAT> FileFormatForPath(std::string_view path);

}  // namespace zentu::tex
