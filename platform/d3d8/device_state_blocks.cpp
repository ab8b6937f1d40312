// State blocks by token: recording between BeginStateBlock and EndStateBlock, CreateStateBlock
// of all, pixel or vertex states, and capture, apply and delete of a block.
#include "platform/d3d8/device.h"

namespace zentu {

// Returns the block owned by stateBlocks_, or null for a token never issued or already deleted;
// the raw pointer is valid only until that token is erased.
StateBlock* Device::findStateBlock(DWORD token) {
  auto it = stateBlocks_.find(token);
  return it != stateBlocks_.end() ? it->second.get() : nullptr;
}

HRESULT Device::BeginStateBlock() {
  HRESULT hr = D3D_OK;
  // A non-null recording_ is what marks recording, so only one block can record at a time; the
  // setters, CreateStateBlock, ApplyStateBlock and CaptureStateBlock all test it.
  if (recording_) {
    hr = invalidCall("a state block is already recording");
  } else {
    try {
      recording_ = std::make_unique<StateBlock>();
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  return finish("BeginStateBlock", hr);
}

HRESULT Device::EndStateBlock(DWORD* pToken) {
  HRESULT hr = D3D_OK;
  if (!pToken) {
    hr = invalidCall("null token");
  } else if (!recording_) {
    hr = invalidCall("no state block is recording");
  } else {
    try {
      // The token is written and the counter advanced only after the block is stored, so a failed
      // allocation leaves *pToken and nextStateBlock_ untouched.
      stateBlocks_.emplace(nextStateBlock_, std::move(recording_));
      *pToken = nextStateBlock_++;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
    // Recording ends on both paths: after a successful move recording_ is already empty, and after
    // a failure whatever it still holds is dropped.
    recording_.reset();
  }
  return finish("EndStateBlock", hr);
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) {
  HRESULT hr = D3D_OK;
  if (!pToken) {
    hr = invalidCall("null token");
  } else if (recording_) {
    hr = invalidCall("a state block is recording");
  } else {
    try {
      auto block = std::make_unique<StateBlock>();
      // choose picks which states the block covers for this type; capture then copies their
      // present values, so a new block starts as a snapshot of the device.
      if (!block->choose(Type, state_)) {
        hr = invalidCall("unknown state block type");
      } else {
        block->capture(state_);
        stateBlocks_.emplace(nextStateBlock_, std::move(block));
        *pToken = nextStateBlock_++;
      }
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  return finish("CreateStateBlock", hr, TraceArgs() << Type);
}

HRESULT Device::ApplyStateBlock(DWORD Token) {
  HRESULT hr = D3D_OK;
  StateBlock* block = findStateBlock(Token);
  if (!block) {
    hr = invalidCall("unknown state block");
  } else if (recording_) {
    hr = invalidCall("a state block is recording");
  } else {
    try {
      // The token is looked up before the recording test, so an unknown token is reported even
      // while a block records.
      block->apply(state_);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  return finish("ApplyStateBlock", hr, TraceArgs() << Token);
}

HRESULT Device::CaptureStateBlock(DWORD Token) {
  HRESULT hr = D3D_OK;
  StateBlock* block = findStateBlock(Token);
  if (!block) {
    hr = invalidCall("unknown state block");
  } else if (recording_) {
    hr = invalidCall("a state block is recording");
  } else {
    try {
      block->capture(state_);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  return finish("CaptureStateBlock", hr, TraceArgs() << Token);
}

HRESULT Device::DeleteStateBlock(DWORD Token) {
  HRESULT hr = D3D_OK;
  // erase returns how many entries it removed, so 0 means an unknown token; this call is not
  // refused while recording.
  if (stateBlocks_.erase(Token) == 0) hr = invalidCall("unknown state block");
  return finish("DeleteStateBlock", hr, TraceArgs() << Token);
}

}  // namespace zentu
