// Volumes: the levels of a volume texture, with their box locks.
#include "platform/d3d8/device.h"
#include "platform/d3d8/resources.h"

namespace zentu {
namespace {
constexpr const char* kInterface = "IDirect3DVolume8";
}

// The volume's container, description, layout and lockability are kept by ImageResource;
// containerChanges is passed on unchanged.
Volume::Volume(Device* device, IUnknown* container, const D3DVOLUME_DESC& desc, const ImageLayout& layout,
               bool lockable, uint64_t* containerChanges)
    : ImageResource(ObjectClass::kVolume, kInterface, device, container, desc, layout, lockable,
                    containerChanges) {}

HRESULT Volume::QueryInterface(REFIID riid, void** ppvObj) {
  return queryAmong(static_cast<IDirect3DVolume8*>(this), riid, ppvObj,
                    {&IID_IUnknown, &IID_IDirect3DVolume8});
}

// References taken on the volume are counted on its container, which ties the volume's lifetime to
// the container's.
ULONG Volume::AddRef() {
  return container_->AddRef();
}
ULONG Volume::Release() {
  return container_->Release();
}

HRESULT Volume::GetContainer(REFIID riid, void** ppContainer) {
  HRESULT hr =
      ppContainer ? container_->QueryInterface(riid, ppContainer) : invalidCall("null container pointer");
  return reportFailure(kInterface, "GetContainer", hr);
}

HRESULT Volume::LockBox(D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) {
  // When a failure is set for LockBox it is returned without calling lockBox, so no lock is taken.
  HRESULT hr = InjectedFailure("LockBox");
  if (SUCCEEDED(hr)) hr = lockBox(pLockedVolume, pBox, Flags);
  if (callTraceActive()) {
    TraceArgs args;
    // The trace records the six box edges, or a null pointer for a whole-volume lock, followed by
    // the flags.
    if (pBox)
      args << pBox->Left << pBox->Top << pBox->Right << pBox->Bottom << pBox->Front << pBox->Back;
    else
      args << static_cast<const void*>(nullptr);
    recordResourceLock(static_cast<IDirect3DVolume8*>(this), "LockBox", (args << Flags).take(), hr);
  }
  return reportFailure(kInterface, "LockBox", hr);
}

HRESULT Volume::UnlockBox() {
  return reportFailure(kInterface, "UnlockBox", unlockBox());
}

// Every check runs before takeLock, so a refused call leaves the volume unlocked; a second LockBox
// before UnlockBox is refused.
HRESULT Volume::lockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) {
  if (!locked) return invalidCall("null locked-box record");
  if (const char* why = checkLockFlags(flags)) return invalidCall(why);
  if (!lockable_) return invalidCall("volume is not lockable (default pool without D3DUSAGE_DYNAMIC)");
  if (locked_) return invalidCall("volume is already locked");
  D3DBOX b;
  if (const char* why = checkBox(*format_, desc_.Width, desc_.Height, desc_.Depth, box, &b))
    return invalidCall(why);
  // Byte offset of the box's first block, computed in 64 bits: with 1x1 blocks of 4 bytes,
  // rowPitch 256 and slicePitch 16384, Left 3, Top 2 and Front 1 give 16384 + 512 + 12 = 16908.
  const uint64_t offset = uint64_t{b.Front} * layout_.slicePitch +
                          uint64_t{b.Top / format_->blockHeight} * layout_.rowPitch +
                          uint64_t{b.Left / format_->blockWidth} * format_->bytesPerBlock;
  locked->RowPitch = static_cast<INT>(layout_.rowPitch);
  locked->SlicePitch = static_cast<INT>(layout_.slicePitch);
  locked->pBits = takeLock(flags) + offset;
  return D3D_OK;
}

HRESULT Volume::unlockBox() {
  return releaseLock("volume is not locked");
}

}  // namespace zentu
