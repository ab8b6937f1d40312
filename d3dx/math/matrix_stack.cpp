// MatrixStack: the reference-counted stack of matrices behind D3DXCreateMatrixStack. The top is
// the last entry; the plain operations multiply it on the right, the ...Local ones on the left.
#include <new>
#include <vector>

#include "d3dx/core/ref_counted.h"
#include "platform/system/no_throw.h"
#include "zentu/d3dx_math.h"

namespace zentu {
namespace {

// Keeps the transforms in entries_, whose last element is the top. After a successful Init there
// is at least one entry, and Pop refuses to remove the last one, so every back() call in the
// methods below has an element to read.
class MatrixStack final : public RefCounted<ID3DXMatrixStack, IID_ID3DXMatrixStack> {
 public:
  // The shared LiveCounter is passed to RefCounted. entries_ stays empty until Init runs, so no
  // other method may be called before it.
  MatrixStack() : RefCounted(Counter()) {}

  // At depth one this fails with D3DERR_INVALIDCALL and changes nothing. For example, after Init
  // and one Push, the first Pop succeeds and the second fails.
  HRESULT Pop() override {
    if (entries_.size() <= 1) return D3DERR_INVALIDCALL;
    entries_.pop_back();
    return D3D_OK;
  }
  // The new top starts as a copy of the old top, so later operations build on the current
  // transform. If push_back throws, the stack is left as it was and the caller gets E_OUTOFMEMORY.
  HRESULT Push() override {
    try {
      entries_.push_back(entries_.back());
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return D3D_OK;
  }
  HRESULT LoadIdentity() override {
    D3DXMatrixIdentity(&entries_.back());
    return D3D_OK;
  }
  HRESULT LoadMatrix(const D3DXMATRIX* pM) override {
    if (!pM) return D3DERR_INVALIDCALL;
    entries_.back() = *pM;
    return D3D_OK;
  }
  // The plain form computes top = top × M and the Local form computes top = M × top, through After
  // and Before.
  HRESULT MultMatrix(const D3DXMATRIX* pM) override {
    if (!pM) return D3DERR_INVALIDCALL;
    return After(*pM);
  }
  HRESULT MultMatrixLocal(const D3DXMATRIX* pM) override {
    if (!pM) return D3DERR_INVALIDCALL;
    return Before(*pM);
  }
  // The rotation goes into a local temporary. D3DXMatrixRotationAxis returns its output pointer,
  // which is dereferenced straight into After.
  HRESULT RotateAxis(const D3DXVECTOR3* pV, FLOAT angle) override {
    if (!pV) return D3DERR_INVALIDCALL;
    D3DXMATRIX m;
    return After(*D3DXMatrixRotationAxis(&m, pV, angle));
  }
  HRESULT RotateAxisLocal(const D3DXVECTOR3* pV, FLOAT angle) override {
    if (!pV) return D3DERR_INVALIDCALL;
    D3DXMATRIX m;
    return Before(*D3DXMatrixRotationAxis(&m, pV, angle));
  }
  HRESULT RotateYawPitchRoll(FLOAT yaw, FLOAT pitch, FLOAT roll) override {
    D3DXMATRIX m;
    return After(*D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll));
  }
  HRESULT RotateYawPitchRollLocal(FLOAT yaw, FLOAT pitch, FLOAT roll) override {
    D3DXMATRIX m;
    return Before(*D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll));
  }
  HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) override {
    D3DXMATRIX m;
    return After(*D3DXMatrixScaling(&m, x, y, z));
  }
  HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) override {
    D3DXMATRIX m;
    return Before(*D3DXMatrixScaling(&m, x, y, z));
  }
  HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) override {
    D3DXMATRIX m;
    return After(*D3DXMatrixTranslation(&m, x, y, z));
  }
  HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) override {
    D3DXMATRIX m;
    return Before(*D3DXMatrixTranslation(&m, x, y, z));
  }
  // The pointer points into the vector, so a Push that makes it regrow, or a Pop, makes it
  // invalid.
  D3DXMATRIX* GetTop() override { return &entries_.back(); }

  // The first entry, the identity; false when memory is short.
  bool Init() {
    try {
      entries_.reserve(kInitialDepth);
      entries_.emplace_back();
    } catch (...) {
      return false;
    }
    // The identity is written only after the emplace succeeded, because on failure there is no
    // element.
    D3DXMatrixIdentity(&entries_.back());
    return true;
  }

 private:
  ~MatrixStack() override = default;

  // The top is both the output and the first operand, giving top = top × m. Before swaps the
  // operands to give m × top.
  HRESULT After(const D3DXMATRIX& m) {
    D3DXMatrixMultiply(&entries_.back(), &entries_.back(), &m);
    return D3D_OK;
  }
  HRESULT Before(const D3DXMATRIX& m) {
    D3DXMatrixMultiply(&entries_.back(), &m, &entries_.back());
    return D3D_OK;
  }

  static constexpr size_t kInitialDepth = 16;  // hierarchies rarely go deeper; saves early regrowth
  static LiveCounter& Counter() {
    static LiveCounter counter("ID3DXMatrixStack");
    return counter;
  }

  std::vector<D3DXMATRIX> entries_;
};

}  // namespace
}  // namespace zentu

// Flags is ignored. *ppStack is cleared first so every failure path leaves it null. After a failed
// Init the object is destroyed through Release, because its destructor is private.
HRESULT D3DXCreateMatrixStack(DWORD /*Flags*/, LPD3DXMATRIXSTACK* ppStack) try {
  if (!ppStack) return D3DERR_INVALIDCALL;
  *ppStack = nullptr;
  auto* stack = new (std::nothrow) zentu::MatrixStack;
  if (!stack) return E_OUTOFMEMORY;
  if (!stack->Init()) {
    stack->Release();
    return E_OUTOFMEMORY;
  }
  *ppStack = stack;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
