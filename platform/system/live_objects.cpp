/*
 * Keeps every LiveCounter in one list, newest first, guarded by a mutex; counters join when
 * constructed and are never removed. LiveObjectTotal sums their counts and LiveObjectReport names
 * each class with a nonzero count, both under that lock, while the counts themselves change
 * without it.
 */
#include "platform/system/live_objects.h"

#include <mutex>

namespace zentu {
namespace {

struct Registry {
  std::mutex mutex;
  const LiveCounter* first = nullptr;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: counters outlive static destruction
  return *registry;
}

}  // namespace

LiveCounter::LiveCounter(const char* className) : className_(className) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  next_ = r.first;
  r.first = this;
}

std::size_t LiveObjectTotal() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::size_t n = 0;
  for (const LiveCounter* c = r.first; c; c = c->Next()) n += c->Count();
  return n;
}

std::string LiveObjectReport() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string text;
  for (const LiveCounter* c = r.first; c; c = c->Next()) {
    if (c->Count() == 0) continue;
    if (!text.empty()) text += ", ";
    text += c->ClassName();
    text += ": ";
    text += std::to_string(c->Count());
  }
  return text;
}

}  // namespace zentu
