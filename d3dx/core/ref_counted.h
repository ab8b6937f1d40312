// The IUnknown of the library's own objects (buffers, meshes, matrix stacks), written once.
#pragma once

#include "platform/system/live_objects.h"
#include "zentu/wintypes.h"

namespace zentu {

// An object made from this starts with one reference, owned by whoever made it; the last Release
// deletes it. QueryInterface answers IUnknown and each of `kInterfaceIds` with the object as an
// `Interface`. `counter` counts the object in the live-object registry while it lives.
template <class Interface, const IID&... kInterfaceIds>
class RefCounted : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && ((riid != kInterfaceIds) && ...)) return E_NOINTERFACE;
    *ppv = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refCount_; }
  ULONG Release() override {
    ULONG count = --refCount_;
    if (count == 0) delete this;
    return count;
  }

 protected:
  explicit RefCounted(LiveCounter& counter) : tally_(counter) {}
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  // Virtual so that Release deletes the whole object; it comes after the interface's own slots.
  virtual ~RefCounted() = default;

 private:
  ULONG refCount_ = 1;
  LiveTally tally_;
};

}  // namespace zentu
