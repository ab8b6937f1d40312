// The present parameters of the headless device that tests, benchmarks and fuzz targets use (the
// demo's: 800 x 600 A8R8G8B8, D24S8, lockable back buffer). Free of the test framework.
#pragma once

#include "zentu/d3d8.h"

namespace zentu::test {

inline D3DPRESENT_PARAMETERS headlessPresentParameters() {
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 800;
  p.BackBufferHeight = 600;
  p.BackBufferFormat = D3DFMT_A8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_FLIP;
  p.Windowed = FALSE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  return p;
}

}  // namespace zentu::test
