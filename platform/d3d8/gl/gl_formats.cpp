// Texture formats the GL renderer samples and their upload. Packed 16- and 32-bit formats go up
// as they are stored (the device's channel order matches GL's *_REV packed types on a
// little-endian machine); the two formats GL has no packed type for are widened to RGBA8.
#include "platform/d3d8/gl/gl_formats.h"

#include <cstring>

namespace zentu {
namespace {

// Wraps the four swizzle entries in braces so each table row can initialise its GLint[4] member.
#define ZENTU_SWZ(a, b, c, d) \
  { a, b, c, d }

// Looked up by D3D format. In the X formats the swizzle forces alpha to one, so whatever the
// padding bits hold reads as opaque. For the two converted formats, bytesPerTexel is the stored
// size while uploadFormat and uploadType describe the widened RGBA8 data. For the compressed rows,
// bytesPerTexel is the size of one 4×4 block, and DXT2 and DXT4 go up as DXT3 and DXT5 blocks.
const GlTextureFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), TexelConversion::None},
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, false, ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ONE),
     TexelConversion::None},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), TexelConversion::None},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), TexelConversion::None},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), TexelConversion::None},
    {D3DFMT_R3G3B2, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ONE), TexelConversion::None},
    {D3DFMT_A8R3G3B2, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 2, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::A8R3G3B2},
    {D3DFMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, false, ZENTU_SWZ(GL_RED, GL_GREEN, GL_ONE, GL_ONE),
     TexelConversion::None},
    // Alpha-only textures read black with the alpha, luminance ones grey with opaque alpha.
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, ZENTU_SWZ(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED),
     TexelConversion::None},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, ZENTU_SWZ(GL_RED, GL_RED, GL_RED, GL_ONE),
     TexelConversion::None},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, ZENTU_SWZ(GL_RED, GL_RED, GL_RED, GL_GREEN),
     TexelConversion::None},
    {D3DFMT_A4L4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, false,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::A4L4},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, true,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, true,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, true,
     ZENTU_SWZ(GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA), TexelConversion::None},
};

#undef ZENTU_SWZ

// Scales an n-bit channel to 0..255 with rounding. Example with bits 4: value 8 gives (2040 + 7) /
// 15 = 136, and 15 gives 255. With bits 2, value 1 gives (255 + 1) / 3 = 85.
uint8_t expand(uint32_t value, int bits) {
  const uint32_t max = (1u << bits) - 1;
  return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

// Widens one level to RGBA8 rows packed without padding.
void convertLevel(const TextureLevelView& level, TexelConversion conversion, std::vector<uint8_t>& out) {
  // The output is tightly packed at four bytes per texel, while source rows are stepped by
  // `pitch`.
  out.resize(static_cast<size_t>(level.width) * level.height * 4);
  uint8_t* dst = out.data();
  for (uint32_t y = 0; y < level.height; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(level.bits) + static_cast<size_t>(y) * level.pitch;
    for (uint32_t x = 0; x < level.width; ++x, dst += 4) {
      // A4L4 keeps luminance in the low nibble and alpha in the high one.
      if (conversion == TexelConversion::A4L4) {
        const uint8_t l = expand(row[x] & 0xF, 4);
        dst[0] = dst[1] = dst[2] = l;
        dst[3] = expand(row[x] >> 4, 4);
      } else {
        // memcpy reads the 16-bit texel whatever the row's alignment. The low byte holds red in
        // bits 7–5, green in 4–2 and blue in 1–0; the high byte is alpha, copied as it is.
        uint16_t v;
        std::memcpy(&v, row + 2 * x, 2);
        dst[0] = expand((v >> 5) & 7, 3);
        dst[1] = expand((v >> 2) & 7, 3);
        dst[2] = expand(v & 3, 2);
        dst[3] = static_cast<uint8_t>(v >> 8);
      }
    }
  }
}

// One two-dimensional image (a plain level or a cube face's level) into `target`.
void uploadPlane(GLenum target, GLint lv, const GlTextureFormat& format, const TextureLevelView& level,
                 std::vector<uint8_t>& scratch) {
  // Needs GL_UNPACK_ALIGNMENT 1, which uploadTexture sets before calling in.
  const GLsizei w = static_cast<GLsizei>(level.width);
  const GLsizei h = static_cast<GLsizei>(level.height);
  if (format.compressed) {
    // Counts in 4×4 blocks, rounding partial blocks up. Example: DXT1 at 10×6 gives 3 blocks × 8 =
    // 24 bytes per block row and 2 block rows, 48 bytes in all.
    const uint64_t rowBytes = static_cast<uint64_t>((level.width + 3) / 4) * format.bytesPerTexel;
    const uint64_t rows = (level.height + 3) / 4;
    // A pitch shorter than one block row cannot hold the level, so it is skipped.
    if (level.pitch < rowBytes) return;
    const void* data = level.bits;
    // GL takes compressed data only tightly packed, so padded block rows are copied together into
    // `scratch`.
    if (level.pitch != rowBytes) {
      scratch.resize(static_cast<size_t>(rowBytes * rows));
      for (uint64_t r = 0; r < rows; ++r)
        std::memcpy(scratch.data() + r * rowBytes, static_cast<const uint8_t*>(level.bits) + r * level.pitch,
                    static_cast<size_t>(rowBytes));
      data = scratch.data();
    }
    glCompressedTexImage2D(target, lv, format.internalFormat, w, h, 0, static_cast<GLsizei>(rowBytes * rows),
                           data);
    return;
  }
  // The pitch check uses the stored texel size, including for formats that are widened afterwards.
  const uint64_t rowBytes = static_cast<uint64_t>(level.width) * format.bytesPerTexel;
  if (level.pitch < rowBytes) return;
  // The widened copy in `scratch` is packed, hence the row length of 0.
  if (format.conversion != TexelConversion::None) {
    convertLevel(level, format.conversion, scratch);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(target, lv, static_cast<GLint>(format.internalFormat), w, h, 0, format.uploadFormat,
                 format.uploadType, scratch.data());
    return;
  }
  const void* data = level.bits;
  // When the pitch is a whole number of texels, GL skips the padding itself. Example: width 100 at
  // 4 bytes with pitch 512 uploads with a row length of 128.
  if (level.pitch % format.bytesPerTexel == 0) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(level.pitch / format.bytesPerTexel));
  } else {
    // Otherwise the rows are packed into `scratch`. Example: R8G8B8 at width 5 with pitch 16 gives
    // 16 % 3 ≠ 0, so 15 bytes of each row are copied.
    scratch.resize(static_cast<size_t>(rowBytes * level.height));
    for (uint32_t r = 0; r < level.height; ++r)
      std::memcpy(scratch.data() + r * rowBytes, static_cast<const uint8_t*>(level.bits) + r * level.pitch,
                  static_cast<size_t>(rowBytes));
    data = scratch.data();
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  glTexImage2D(target, lv, static_cast<GLint>(format.internalFormat), w, h, 0, format.uploadFormat,
               format.uploadType, data);
}

// One volume level: its slices packed (and widened where the format needs it) into `scratch`.
// Block-compressed volumes are not sampled, so they never arrive here.
void uploadVolumeLevel(GLint lv, const GlTextureFormat& format, const TextureLevelView& level,
                       std::vector<uint8_t>& scratch) {
  // An empty volume has nothing to upload.
  if (format.compressed || level.depth == 0) return;
  const uint64_t rowBytes = static_cast<uint64_t>(level.width) * format.bytesPerTexel;
  // Every slice must fit within its slice pitch, or the level is skipped and no memory past the
  // slices is read.
  if (level.pitch < rowBytes || level.slicePitch < level.pitch * static_cast<uint64_t>(level.height)) return;
  const bool widen = format.conversion != TexelConversion::None;
  // Widened rows take four bytes per texel; the others keep the stored size.
  const uint64_t outRow = widen ? static_cast<uint64_t>(level.width) * 4 : rowBytes;
  const uint64_t outSlice = outRow * level.height;
  // A separate buffer, because convertLevel resizes its output and `scratch` already holds the
  // packed volume.
  std::vector<uint8_t> slice;
  scratch.resize(static_cast<size_t>(outSlice * level.depth));
  for (uint32_t z = 0; z < level.depth; ++z) {
    TextureLevelView plane = level;
    plane.bits = static_cast<const uint8_t*>(level.bits) + static_cast<size_t>(z) * level.slicePitch;
    // Slices are laid out back to back with no padding between them.
    uint8_t* out = scratch.data() + z * outSlice;
    if (widen) {
      convertLevel(plane, format.conversion, slice);
      std::memcpy(out, slice.data(), static_cast<size_t>(outSlice));
      continue;
    }
    for (uint32_t r = 0; r < level.height; ++r)
      std::memcpy(out + r * outRow,
                  static_cast<const uint8_t*>(plane.bits) + static_cast<size_t>(r) * level.pitch,
                  static_cast<size_t>(rowBytes));
  }
  // The packed data has no row padding, and GL_UNPACK_ALIGNMENT is 1 from uploadTexture.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage3D(GL_TEXTURE_3D, lv, static_cast<GLint>(format.internalFormat),
               static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height),
               static_cast<GLsizei>(level.depth), 0, format.uploadFormat, format.uploadType, scratch.data());
}

}  // namespace

// Linear search of the table; null means the renderer does not sample the format.
const GlTextureFormat* glTextureFormat(D3DFORMAT format) {
  for (const GlTextureFormat& f : kFormats)
    if (f.format == format) return &f;
  return nullptr;
}

// Sampling support is exactly whether the table has an entry for the format.
bool rendererSamplesFormat(D3DFORMAT format) {
  return glTextureFormat(format) != nullptr;
}

// Every other resource type is treated as a plain two-dimensional texture.
GLenum glTextureTarget(D3DRESOURCETYPE type) {
  if (type == D3DRTYPE_CUBETEXTURE) return GL_TEXTURE_CUBE_MAP;
  if (type == D3DRTYPE_VOLUMETEXTURE) return GL_TEXTURE_3D;
  return GL_TEXTURE_2D;
}

void uploadTexture(const TextureView& view, const GlTextureFormat& format, std::vector<uint8_t>& scratch) {
  // Levels beyond kRenderMaxLevels are ignored.
  const uint32_t levels = view.levelCount < kRenderMaxLevels ? view.levelCount : kRenderMaxLevels;
  const GLenum target = glTextureTarget(view.type);
  const int faces = view.type == D3DRTYPE_CUBETEXTURE ? 6 : 1;
  // Byte alignment lets rows of any width (three-byte texels, for example) be read without
  // padding. It stays set after the call.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int face = 0; face < faces; ++face) {
    const GLenum imageTarget =
        faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face) : target;
    for (uint32_t i = 0; i < levels; ++i) {
      // Each face owns a run of kRenderMaxLevels level slots, even when fewer levels are in use.
      const TextureLevelView& level = view.levels[static_cast<uint32_t>(face) * kRenderMaxLevels + i];
      // Absent or empty levels are skipped, which leaves them undefined in GL.
      if (level.bits == nullptr || level.width == 0 || level.height == 0) continue;
      if (target == GL_TEXTURE_3D)
        uploadVolumeLevel(static_cast<GLint>(i), format, level, scratch);
      else
        uploadPlane(imageTarget, static_cast<GLint>(i), format, level, scratch);
    }
  }
  // Reset so that later pixel transfers do not inherit the last row length.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
  // Sampling is limited to the levels counted; for example, 5 levels give a maximum level of 4,
  // and 0 levels give 0.
  glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels > 0 ? static_cast<GLint>(levels - 1) : 0);
  // The swizzle gives the channels their device meaning, such as an alpha-only texture reading
  // black.
  glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
}

}  // namespace zentu
