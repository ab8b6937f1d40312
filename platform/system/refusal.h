// Refusals of outside data name their reason from one table, so a test can assert which check fired
// and a user (ZENTU_DEBUG=1) can read why a file did not load.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zentu {

enum class Refusal : uint16_t {
  None = 0,
#define ZENTU_REFUSAL(id, text) id,
#include "platform/system/refusal_reasons.inc"
#undef ZENTU_REFUSAL
};

// The one-line text and the id's own name of a reason ("" for an unknown value).
const char* RefusalText(Refusal reason);
const char* RefusalName(Refusal reason);

// Where in the data a refusal happened.
struct RefusalAt {
  enum Kind : uint8_t { Nowhere, Line, Byte } kind = Nowhere;
  uint64_t at = 0;
  static RefusalAt AtLine(uint64_t line) { return {Line, line}; }
  static RefusalAt AtByte(uint64_t offset) { return {Byte, offset}; }
};

// Records a refusal: it becomes the calling thread's last refusal, and with ZENTU_DEBUG=1 one line
// "SOURCE: TEXT (line N)" goes to stderr (or to the sink tests set). SOURCE is the innermost
// RefusalSource of the thread, else "memory". Returns `code`, so a reader can write
// `return Refuse(E_FAIL, Refusal::Truncated, at);`.
template <class Code>
Code Refuse(Code code, Refusal reason, RefusalAt at = {});
void NoteRefusal(Refusal reason, RefusalAt at = {});

template <class Code>
Code Refuse(Code code, Refusal reason, RefusalAt at) {
  NoteRefusal(reason, at);
  return code;
}

// The calling thread's last refusal since ClearLastRefusal (Refusal::None when there was none).
Refusal LastRefusal();
void ClearLastRefusal();

// Names the data being read (a file name) for the refusals noted while it lives; nests.
class RefusalSource {
 public:
  explicit RefusalSource(const char* name);
  ~RefusalSource();
  RefusalSource(const RefusalSource&) = delete;
  RefusalSource& operator=(const RefusalSource&) = delete;

 private:
  const char* previous_;
};

// Tests: receive the printed lines (without the newline) instead of stderr, whatever ZENTU_DEBUG
// says; an empty function restores the default.
void SetRefusalSink(std::function<void(const std::string&)> sink);

}  // namespace zentu
