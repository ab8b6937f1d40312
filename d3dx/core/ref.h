// The one holder of a counted reference (anything with Release) in the library and its tests.
#pragma once

namespace zentu {

// Owns one reference for the life of a scope; Detach hands it on without releasing it.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}  // takes over a reference the caller already holds
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Reset(); }

  // Releases the held reference and takes over `p` (which may be null).
  void Reset(T* p = nullptr) {
    if (p_) p_->Release();
    p_ = p;
  }
  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Releases the held reference and gives the place for a creating call to fill.
  T** Put() {
    Reset();
    return &p_;
  }
  // Gives the reference to the caller, who then owns it.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace zentu
