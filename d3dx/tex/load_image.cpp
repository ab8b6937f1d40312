// Recognises an image file by offering it to the readers in a fixed order: the formats with a
// signature first, then TGA and DIB, which are known only by plausible headers.
#include <cstring>

#include "d3dx/pixel/format_table.h"
#include "d3dx/tex/decoded_image.h"
#include "platform/system/refusal.h"

namespace zentu {
namespace {

// Pairs each reader with the file-format tag that the image records before the reader runs.
struct ReaderEntry {
  HRESULT (*read)(DecodedImage&, const BYTE*, size_t);
  D3DXIMAGE_FILEFORMAT fileFormat;
};

// A file goes to the first reader that returns S_OK, so a reader earlier in this list wins any
// file that a later one would also accept.
constexpr ReaderEntry kReaders[] = {
    {ReadBmp, D3DXIFF_BMP}, {ReadPpm, D3DXIFF_PPM}, {ReadDds, D3DXIFF_DDS}, {ReadJpeg, D3DXIFF_JPG},
    {ReadPng, D3DXIFF_PNG}, {ReadTga, D3DXIFF_TGA}, {ReadDib, D3DXIFF_DIB},
};

}  // namespace

// The info is zeroed first, so any field not set here reads as 0. MipLevels counts the top level
// plus its nextLevel chain; a top level with two further levels gives 3. Boxes are set on every
// level of every face even when info is null.
void DescribeImage(DecodedImage& image, D3DXIMAGE_INFO* info) {
  if (info) {
    std::memset(info, 0, sizeof(*info));
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = image.depth;
    info->MipLevels = 1;
    for (const DecodedImage* level = image.nextLevel; level; level = level->nextLevel) ++info->MipLevels;
    info->Format = ToExternalFormat(image.format);
    info->ResourceType = image.resourceType;
    info->ImageFileFormat = image.fileFormat;
  }
  for (DecodedImage* face = &image; face; face = face->nextFace) {
    for (DecodedImage* level = face; level; level = level->nextLevel) {
      level->box = {0, 0, level->width, level->height, 0, level->depth};
    }
  }
}

HRESULT LoadImageFromMemory(DecodedImage& image, const void* data, size_t size, D3DXIMAGE_INFO* info) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  // Null data is treated as empty input, so every reader sees size 0 and refuses instead of
  // reading.
  if (!bytes) size = 0;
  bool read = false;
  for (const ReaderEntry& reader : kReaders) {
    // Clearing before each attempt discards whatever a failed reader left half-built, chains
    // included, and resets the fields the reader expects.
    image.Clear();
    image.fileFormat = reader.fileFormat;
    image.resourceType = D3DRTYPE_TEXTURE;
    // Only exactly S_OK is accepted; any other result, including other success codes, passes the
    // file to the next reader.
    if (reader.read(image, bytes, size) == S_OK) {
      read = true;
      break;
    }
  }
  if (!read) {
    image.Clear();
    return Refuse(D3DXERR_INVALIDDATA, Refusal::UnknownFormat);
  }

  DescribeImage(image, info);
  return S_OK;
}

}  // namespace zentu
