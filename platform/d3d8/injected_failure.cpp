// Failures injected by tests: the nth call of one method fails with a chosen result.
#include <string>

#include "platform/d3d8/device_control.h"

namespace zentu {
namespace {
struct Injection {
  bool active = false;
  std::string method;
  unsigned nth = 0;
  unsigned seen = 0;
  HRESULT result = S_OK;
};
Injection gInjection;
}  // namespace

ScopedCallFailure::ScopedCallFailure(std::string_view method, unsigned nth, HRESULT result) {
  gInjection = {true, std::string(method), nth, 0, result};
}

ScopedCallFailure::~ScopedCallFailure() {
  gInjection = {};
}

HRESULT InjectedFailure(std::string_view method) {
  if (!gInjection.active || method != gInjection.method) return S_OK;
  ++gInjection.seen;
  return gInjection.nth == 0 || gInjection.seen == gInjection.nth ? gInjection.result : S_OK;
}

}  // namespace zentu
