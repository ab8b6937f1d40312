// The 2x2 box-halving routines behind BoxHalveFastPath, exposed so tests and benchmarks can call
// each variant directly.
#pragma once

#include "zentu/d3d8.h"

namespace zentu {

// Destination, source, source width and height (even, at least 2), source and destination pitch.
using BoxHalveFn = bool (*)(BYTE* dest, const BYTE* source, UINT sourceWidth, UINT sourceHeight,
                            UINT sourcePitch, UINT destPitch);

bool BoxHalveA8R8G8B8(BYTE*, const BYTE*, UINT, UINT, UINT, UINT);
bool BoxHalveX8R8G8B8(BYTE*, const BYTE*, UINT, UINT, UINT, UINT);
// The 32-bit vector variant: all four bytes averaged (X included); widths not a multiple of 4 go
// to BoxHalveA8R8G8B8.
bool BoxHalve32Vector(BYTE*, const BYTE*, UINT, UINT, UINT, UINT);

// The portable routine of `format`, or null when it has none.
BoxHalveFn PortableBoxHalve(D3DFORMAT format);

// The routine BoxHalveFastPath calls for A8R8G8B8 (chosen on first use).
BoxHalveFn ChosenBoxHalveA8R8G8B8();

}  // namespace zentu
