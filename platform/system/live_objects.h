// One registry of live-object counts per reference-counted class (the library's objects, the .x
// reader's, input's and the graphics device's), so one check after each test covers them all.
// The graphics device counts in builds with ZENTU_OBJECT_ACCOUNTING only.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace zentu {

// The count of one class. Make each one as a function-local static (it registers itself on first
// use and is never destroyed); `className` must outlive the process ("ID3DXMesh").
class LiveCounter {
 public:
  explicit LiveCounter(const char* className);
  LiveCounter(const LiveCounter&) = delete;
  LiveCounter& operator=(const LiveCounter&) = delete;

  void Created() { count_.fetch_add(1, std::memory_order_relaxed); }
  void Destroyed() { count_.fetch_sub(1, std::memory_order_relaxed); }
  std::size_t Count() const { return count_.load(std::memory_order_relaxed); }
  const char* ClassName() const { return className_; }
  const LiveCounter* Next() const { return next_; }

 private:
  const char* className_;
  std::atomic<std::size_t> count_{0};
  const LiveCounter* next_;
};

// Live objects of every registered class.
std::size_t LiveObjectTotal();
// "ID3DXMesh: 1, IDirect3DTexture8: 2" for the classes with live objects; empty when none.
std::string LiveObjectReport();

// A member that counts its owner in `counter` while the owner lives.
class LiveTally {
 public:
  explicit LiveTally(LiveCounter& counter) : counter_(&counter) { counter_->Created(); }
  LiveTally(const LiveTally& other) : LiveTally(*other.counter_) {}
  LiveTally& operator=(const LiveTally&) { return *this; }
  ~LiveTally() { counter_->Destroyed(); }

 private:
  LiveCounter* counter_;
};

}  // namespace zentu
