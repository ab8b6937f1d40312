// Texture creation from a file in memory over the whole reader order, into A8R8G8B8 in the scratch
// pool, on the default device and on one that wants power-of-two sizes; the image information call
// must agree with what creation reports.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/fuzz_bytes.h"
#include "fuzz/support/headless.h"
#include "zentu/d3dx_tex.h"

namespace {

using zentu::fuzz::Check;

// Every level of `texture` can be locked and read whole.
void ReadLevels(IDirect3DTexture8* texture) {
  volatile uint32_t sink = 0;
  for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
    D3DSURFACE_DESC desc;
    Check(SUCCEEDED(texture->GetLevelDesc(level, &desc)) && desc.Format == D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT locked;
    Check(SUCCEEDED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)));
    const BYTE* last = static_cast<const BYTE*>(locked.pBits) + size_t(locked.Pitch) * (desc.Height - 1);
    sink = sink + static_cast<const BYTE*>(locked.pBits)[0] + last[4 * desc.Width - 1];
    texture->UnlockRect(level);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);  // exactly the input's size
  const void* file = bytes.empty() ? static_cast<const void*>("") : bytes.data();
  D3DXIMAGE_INFO info;
  std::memset(&info, 0xAB, sizeof info);
  const HRESULT infoResult = D3DXGetImageInfoFromFileInMemory(file, UINT(bytes.size()), &info);
  for (const char* profile : {"default", "pow2"}) {
    IDirect3DDevice8* device = zentu::fuzz::HeadlessDevice(profile);
    Check(device != nullptr);
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO created;
    std::memset(&created, 0xCD, sizeof created);
    PALETTEENTRY palette[256];
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
        device, file, UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT, 0xFF000000, &created, palette, &texture);
    if (SUCCEEDED(hr)) {
      Check(texture != nullptr && SUCCEEDED(infoResult));
      Check(std::memcmp(&created, &info, sizeof info) == 0);
      ReadLevels(texture);
      texture->Release();
    } else {
      Check(texture == nullptr);
    }
  }
  return 0;
}
