// MemoryBuffer: the reference-counted block of bytes through which mesh operations hand back
// variable-size results (materials, adjacency, remaps).
#include <memory>
#include <new>

#include "d3dx/core/ref_counted.h"
#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/no_throw.h"

namespace zentu {
namespace {

class MemoryBuffer final : public RefCounted<ID3DXBuffer, IID_ID3DXBuffer> {
 public:
  // Registers the object with the Buffer tally, so LiveObjects(TalliedKind::Buffer) counts it
  // until it is destroyed.
  MemoryBuffer() : RefCounted(LiveCounterOf(TalliedKind::Buffer)) {}
  LPVOID GetBufferPointer() override { return data_.get(); }
  DWORD GetBufferSize() override { return size_; }

  HRESULT Init(DWORD size) {
    // A zero-size request still allocates one byte, so GetBufferPointer returns a usable pointer
    // while GetBufferSize reports 0.
    data_.reset(new (std::nothrow) BYTE[size == 0 ? 1 : size]);
    if (!data_) return E_OUTOFMEMORY;
    size_ = size;
    return S_OK;
  }

 private:
  // The destructor is private, so the object ends only through Release.
  ~MemoryBuffer() override = default;

  DWORD size_ = 0;
  std::unique_ptr<BYTE[]> data_;
};

}  // namespace
}  // namespace zentu

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) try {
  if (!ppBuffer) return D3DERR_INVALIDCALL;
  auto* buffer = new (std::nothrow) zentu::MemoryBuffer;
  if (!buffer) return E_OUTOFMEMORY;
  if (FAILED(buffer->Init(NumBytes))) {
    // Drops the only reference, which destroys the half-made buffer.
    buffer->Release();
    return E_OUTOFMEMORY;
  }
  *ppBuffer = buffer;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
