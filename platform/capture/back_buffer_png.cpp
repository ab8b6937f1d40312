// The back buffer to PNG through libpng's simplified writer: the buffer is locked read-only, its
// rows converted to RGB, and the file written in one call.
#include "platform/capture/back_buffer_png.h"

#include <png.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/d3d8/device_control.h"

namespace zentu {
namespace {

// Scoped read lock: the destructor unlocks only when Lock succeeded, so every early return in the
// caller leaves the surface unlocked exactly once.
class SurfaceLock {
 public:
  explicit SurfaceLock(IDirect3DSurface8* surface) : surface_(surface) {}
  ~SurfaceLock() {
    if (locked_) surface_->UnlockRect();
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;
  // Locks the whole surface (null rectangle) read-only; locked_ records the outcome so that a
  // failed lock is never undone.
  HRESULT Lock(D3DLOCKED_RECT* rect) {
    HRESULT hr = surface_->LockRect(rect, nullptr, D3DLOCK_READONLY);
    locked_ = SUCCEEDED(hr);
    return hr;
  }

 private:
  IDirect3DSurface8* surface_;
  bool locked_ = false;
};

// Owns the reference that GetBackBuffer writes into surface and releases it on every exit path of
// WriteBackBufferPng.
struct SurfaceRef {
  IDirect3DSurface8* surface = nullptr;
  ~SurfaceRef() {
    if (surface) surface->Release();
  }
};

}  // namespace

// Checks format and size, copies the pixels into a tightly packed RGB array while the lock is
// held, then writes that array with libpng after the lock has been released.
bool WriteBackBufferPng(IDirect3DDevice8* device, const std::string& path, std::string* error) {
  SurfaceRef backBuffer;
  HRESULT hr = device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer.surface);
  if (FAILED(hr)) {
    *error = "no back buffer (" + resultName(hr) + ")";
    return false;
  }
  D3DSURFACE_DESC desc{};
  backBuffer.surface->GetDesc(&desc);
  if (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) {
    *error = "the back buffer's format is not 32-bit RGB";
    return false;
  }
  const size_t width = desc.Width, height = desc.Height;
  // libpng takes the row stride as png_int_32, so width*3 must fit in it; height is bounded so
  // width*height*3 cannot overflow size_t. A 640x480 buffer needs 921,600 bytes.
  if (width == 0 || height == 0 || width > static_cast<size_t>(std::numeric_limits<png_int_32>::max()) / 3 ||
      height > std::numeric_limits<size_t>::max() / (width * 3)) {
    *error = "the back buffer's size cannot be written";
    return false;
  }
  std::vector<png_byte> rgb(width * height * 3);
  {
    SurfaceLock lock(backBuffer.surface);
    D3DLOCKED_RECT locked{};
    hr = lock.Lock(&locked);
    if (FAILED(hr)) {
      *error = "the back buffer cannot be locked (" + resultName(hr) + ")";
      return false;
    }
    for (size_t y = 0; y < height; ++y) {
      // Each pixel is a little-endian ARGB word: blue, green, red, alpha in memory.
      const auto* src = static_cast<const uint8_t*>(locked.pBits) + y * static_cast<size_t>(locked.Pitch);
      png_byte* dst = rgb.data() + y * width * 3;
      for (size_t x = 0; x < width; ++x) {
        // Red is byte 2, green byte 1, blue byte 0 of each source pixel; byte 3, alpha, is
        // skipped.
        dst[x * 3 + 0] = src[x * 4 + 2];
        dst[x * 3 + 1] = src[x * 4 + 1];
        dst[x * 3 + 2] = src[x * 4 + 0];
      }
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The stride width*3 is positive, so rows are written top-down as stored; 0 asks for no
  // conversion, since the data is already 8 bits per channel.
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), static_cast<png_int_32>(width * 3),
                               nullptr)) {
    *error = image.message[0] ? image.message : "libpng could not write the file";
    // The message was already copied into error, so freeing libpng's state here cannot invalidate
    // it.
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace zentu
