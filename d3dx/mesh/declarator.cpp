// Vertex declarations (stream-0 vertex-shader declaration tokens) from a flexible vertex format and
// back. Registers: 0 position, 1 blend weights, 2 blend indices, 3 normal, 4 point size, 5 diffuse,
// 6 specular, 7 + i texture set i.
#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/no_throw.h"

namespace {

constexpr DWORD kStream0 = 0x20000000;
constexpr DWORD kEnd = 0xFFFFFFFF;

// Token types.
constexpr DWORD kFloat1 = 0;
constexpr DWORD kFloat3 = 2;
constexpr DWORD kFloat4 = 3;
constexpr DWORD kColor = 4;
constexpr DWORD kUbyte4 = 5;

constexpr DWORD Reg(DWORD index, DWORD type) {
  return 0x40000000 | type << 16 | index;
}

}  // namespace

HRESULT D3DXDeclaratorFromFVF(DWORD FVF, DWORD Declaration[MAX_FVF_DECL_SIZE]) try {
  // Formats with any bit of 0xE001 set are refused.
  if (!Declaration || (FVF & 0xE001) != 0) return D3DERR_INVALIDCALL;
  if (((FVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 8) return D3DERR_INVALIDCALL;
  DWORD tokens[MAX_FVF_DECL_SIZE];
  UINT n = 0;
  // Tokens are built in a local array and copied out only at the end, so a refused format leaves
  // Declaration unchanged.
  tokens[n++] = kStream0;
  DWORD code = FVF & D3DFVF_POSITION_MASK;
  if (code == D3DFVF_XYZRHW) {
    tokens[n++] = Reg(0, kFloat4);
  } else if (code != 0) {
    tokens[n++] = Reg(0, kFloat3);
    UINT slots = zentu::FvfBlendSlots(FVF);
    if (slots > 0 && (FVF & D3DFVF_LASTBETA_UBYTE4)) {
      // With UBYTE4, the last slot holds the blend indices in register 2, and the rest are float
      // weights. For example, XYZB3 with UBYTE4 gives a float2 weight token and then a UBYTE4
      // token.
      if (slots > 1) tokens[n++] = Reg(1, kFloat1 + (slots - 2));
      tokens[n++] = Reg(2, kUbyte4);
    } else if (slots == 5) {
      return D3DERR_INVALIDCALL;
    } else if (slots > 0) {
      tokens[n++] = Reg(1, kFloat1 + (slots - 1));
    }
  }
  if (FVF & D3DFVF_NORMAL) tokens[n++] = Reg(3, kFloat3);
  if (FVF & D3DFVF_PSIZE) tokens[n++] = Reg(4, kFloat1);
  if (FVF & D3DFVF_DIFFUSE) tokens[n++] = Reg(5, kColor);
  if (FVF & D3DFVF_SPECULAR) tokens[n++] = Reg(6, kColor);
  UINT sets = (FVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // A set's byte size gives its float count: 8 bytes is kFloat1 + 1, which is float2.
  for (UINT i = 0; i < sets; ++i) tokens[n++] = Reg(7 + i, kFloat1 + zentu::FvfTexSetSize(FVF, i) / 4 - 1);
  tokens[n++] = kEnd;
  for (UINT i = 0; i < n; ++i) Declaration[i] = tokens[i];
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}

HRESULT D3DXFVFFromDeclarator(const DWORD* pDeclarator, DWORD* pFVF) try {
  if (!pDeclarator || !pFVF) return D3DERR_INVALIDCALL;
  const DWORD* t = pDeclarator;
  if (*t++ != kStream0) return D3DERR_INVALIDCALL;
  DWORD fvf = 0;
  // Parts are matched in register order only; a token out of place is left unread and fails the
  // end check.
  if (*t == Reg(0, kFloat3)) {
    ++t;
    UINT weights = 0;
    // A weight token counts only if its register is 1.
    if (*t >= Reg(1, kFloat1) && *t <= Reg(1, kFloat4) && (*t & 0xFFFF) == 1)
      weights = ((*t++ >> 16) & 0xF) + 1;
    if (*t == Reg(2, kUbyte4)) {
      ++t;
      ++weights;
      fvf |= D3DFVF_LASTBETA_UBYTE4;
    }
    // This is the inverse of FvfBlendSlots. For example, 2 weights plus UBYTE4 gives 3 slots, so
    // 2*3+4 = 10, and 10/2-2 = 3.
    fvf |= weights == 0 ? D3DFVF_XYZ : 2 * weights + 4;
  } else if (*t == Reg(0, kFloat4)) {
    ++t;
    fvf |= D3DFVF_XYZRHW;
  }
  if (*t == Reg(3, kFloat3)) ++t, fvf |= D3DFVF_NORMAL;
  if (*t == Reg(4, kFloat1)) ++t, fvf |= D3DFVF_PSIZE;
  if (*t == Reg(5, kColor)) ++t, fvf |= D3DFVF_DIFFUSE;
  if (*t == Reg(6, kColor)) ++t, fvf |= D3DFVF_SPECULAR;
  // The order follows FvfTexSetSize, where format 0 is 8 bytes and format 3 is 4 bytes; float1
  // therefore maps to 3.
  static const DWORD kFormatOfType[4] = {3, 0, 1, 2};  // float1 .. float4 to the 2-bit set format
  DWORD sets = 0;
  // Texture sets must use consecutive registers from 7, at most 8 of them.
  while (sets < 8 && *t >= Reg(7 + sets, kFloat1) && *t <= Reg(7 + sets, kFloat4) &&
         (*t & 0xFFFF) == 7 + sets) {
    fvf |= kFormatOfType[(*t >> 16) & 0xF] << (16 + 2 * sets);
    ++sets;
    ++t;
  }
  // Any token left over that is not the end token makes the whole declaration invalid.
  if (*t != kEnd) return D3DERR_INVALIDCALL;
  *pFVF = fvf | sets << D3DFVF_TEXCOUNT_SHIFT;
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
