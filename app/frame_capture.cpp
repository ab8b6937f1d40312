// Frame capture: which frames of a run are written, and where.
#include "app/frame_capture.h"

#include <cstdio>
#include <utility>

#include "platform/capture/back_buffer_png.h"

namespace zentu {
namespace {

// Demo times come from sums of frame steps; a capture time a rounding error away still counts.
constexpr double kTimeSlack = 1e-6;

}  // namespace

FrameCapture::FrameCapture(std::string directory, std::vector<double> times, long long every)
    : directory_(std::move(directory)), times_(std::move(times)), every_(every) {}

bool FrameCapture::Wants(long long frame, double seconds) {
  if (!Enabled() || failed_) return false;
  if (!times_.empty()) {
    // Several capture times inside one frame give that frame once.
    bool due = false;
    while (nextTime_ < times_.size() && seconds + kTimeSlack >= times_[nextTime_]) {
      due = true;
      ++nextTime_;
    }
    return due;
  }
  if (every_ > 0) return frame % every_ == 0;
  return true;
}

void FrameCapture::Write(IDirect3DDevice8* device, long long frame) {
  const std::string path = directory_ + "/" + CaptureFileName(frame);
  std::string error;
  if (WriteBackBufferPng(device, path, &error)) {
    ++written_;
    return;
  }
  std::fprintf(stderr, "zentu-demo: cannot capture frame %lld to %s: %s; capture stopped\n", frame,
               path.c_str(), error.c_str());
  failed_ = true;
}

std::string CaptureFileName(long long frame) {
  char name[48];
  std::snprintf(name, sizeof name, "frame-%06lld.png", frame);
  return name;
}

}  // namespace zentu
