// What `zentu-tex convert` asks of the library, and the parsing of its option texts.
#pragma once

#include <optional>
#include <string>

#include "zentu/d3dx.h"

namespace zentu::tex {

struct ConvertOptions {
  D3DFORMAT format = D3DFMT_UNKNOWN;  // the file's
  std::optional<UINT> mipLevels;      // 0: the full chain; unset: full for DDS, one level otherwise
  DWORD filter = D3DX_DEFAULT;        // both the scaling and the mip filter
  UINT width = D3DX_DEFAULT;          // the file's
  UINT height = D3DX_DEFAULT;
  D3DCOLOR colorKey = 0;
  bool cube = false;
};

// Each returns an error text for a person ("" when the text was taken) and fills `options`.
std::string ParseFormatOption(const std::string& text, ConvertOptions& options);
std::string ParseMipsOption(const std::string& text, ConvertOptions& options);      // N, all, none
std::string ParseFilterOption(const std::string& text, ConvertOptions& options);    // point ... box
std::string ParseSizeOption(const std::string& text, ConvertOptions& options);      // WxH
std::string ParseColorKeyOption(const std::string& text, ConvertOptions& options);  // AARRGGBB

}  // namespace zentu::tex
