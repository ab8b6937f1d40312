// Registered template data parsed once per process: the table that a set of template bytes gives on
// top of a table (or of none) is kept, keyed by those bytes, and shared by every later reader that
// registers the same sets in the same order.
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/xfile/xfile_internal.h"

namespace zentu::xfile {

namespace {

struct CachedSet {
  std::shared_ptr<const TemplateTable> base;
  std::vector<uint8_t> bytes;
  std::shared_ptr<const TemplateTable> result;
};

// Programs register a few constant sets; a program that makes new ones without end parses them
// each time once the cache is full rather than growing it.
constexpr size_t kMaxCachedSets = 64;

std::mutex gMutex;
std::vector<CachedSet>& cache() {
  static std::vector<CachedSet> sets;
  return sets;
}

bool find(const std::shared_ptr<const TemplateTable>& base, const uint8_t* data, size_t size,
          std::shared_ptr<const TemplateTable>* out) {
  std::lock_guard<std::mutex> lock(gMutex);
  for (const CachedSet& set : cache()) {
    if (set.base == base && set.bytes.size() == size && std::memcmp(set.bytes.data(), data, size) == 0) {
      *out = set.result;
      return true;
    }
  }
  return false;
}

}  // namespace

HRESULT registeredTable(const std::shared_ptr<const TemplateTable>& base, const uint8_t* data, size_t size,
                        std::shared_ptr<const TemplateTable>* out) {
  if (find(base, data, size, out)) return S_OK;
  // Parsed outside the lock: another thread may parse the same set meanwhile, and both tables are
  // equal.
  Document doc;
  doc.templates.setTable(base);
  HRESULT hr = parseFile(data, size, &doc, true);
  if (FAILED(hr)) return hr;
  doc.templates.freeze();
  *out = doc.templates.table();
  std::lock_guard<std::mutex> lock(gMutex);
  if (cache().size() < kMaxCachedSets)
    cache().push_back({base, std::vector<uint8_t>(data, data + size), *out});
  return S_OK;
}

}  // namespace zentu::xfile
