// The DDS layout that the reader and the writer share: the pixel-format rows of the header, in the
// order the reader searches them, and the bytes of one level of each format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zentu/d3d8.h"

namespace zentu {

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr size_t kDdsHeaderEnd = 128;
constexpr size_t kDdsPaletteBytes = 1024;
constexpr uint32_t kDdsDepthFlag = 0x800000;
constexpr uint32_t kDdsCubeFaces = 0xFC00;
constexpr uint32_t kDdsFourCcFlag = 0x4;

struct DdsFormatRow {
  D3DFORMAT format;
  uint32_t flags, fourCc, bitCount, red, green, blue, alpha;
};

// The rows in search order; *count receives their number.
const DdsFormatRow* DdsFormatRows(size_t* count);

// The row that describes `format`, or null when a DDS file cannot hold it.
const DdsFormatRow* FindDdsFormatRow(D3DFORMAT format);

// Row pitch and bytes of one slice of a width × height level (DXT block rows, YUV pixel pairs).
void DdsLevelBytes(D3DFORMAT format, uint64_t width, uint64_t height, uint64_t& rowPitch, uint64_t& slice);

}  // namespace zentu
