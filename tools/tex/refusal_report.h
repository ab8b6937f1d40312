// Turns a failed library call into what a person needs to know: the result, the library's named
// refusal with its text and place, and what each image reader said on the way.
#pragma once

#include <string>
#include <vector>

#include "platform/system/refusal.h"
#include "zentu/d3dx.h"

namespace zentu::tex {

struct NotedRefusal {
  Refusal reason = Refusal::None;
  std::string where;  // "byte 41", "line 3" or ""
};

struct FailureReport {
  HRESULT result = S_OK;
  NotedRefusal refusal;               // LastRefusal() after the call, with its place
  std::vector<NotedRefusal> readers;  // the readers' refusals other than "not my signature"
};

// Records every refusal the library notes while it lives (one at a time per process).
class RefusalRecorder {
 public:
  RefusalRecorder();
  ~RefusalRecorder();
  RefusalRecorder(const RefusalRecorder&) = delete;
  RefusalRecorder& operator=(const RefusalRecorder&) = delete;

  // The report of a call that returned `result`; the recording starts afresh.
  FailureReport Report(HRESULT result);

 private:
  std::vector<NotedRefusal> noted_;
};

// "D3DXERR_INVALIDDATA", "D3DERR_NOTAVAILABLE", ... or the hexadecimal value.
std::string ResultName(HRESULT hr);

// "the PNG decoder found damaged or unsupported data (byte 41) [PngDecoderError]"
std::string DescribeRefusal(const NotedRefusal& refusal);
// One line: the refusal, else the result's name; the readers' refusals follow after "; ".
std::string DescribeFailure(const FailureReport& report);

}  // namespace zentu::tex
