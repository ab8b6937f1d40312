// A device whose every operation answers E_NOTIMPL (or 0): tests derive from it and override the few
// operations a test needs.
#pragma once

#include "zentu/d3d8.h"

namespace zentu::test {

// Holds no state and writes through none of its pointer parameters, so after a stubbed call an out
// parameter still holds whatever the caller put there; a derived device changes only the calls it
// overrides.
struct NullDevice : IDirect3DDevice8 {
  // E_NOTIMPL is a failure code, so a caller testing SUCCEEDED takes its failure branch for every
  // HRESULT method left as it is.
  HRESULT TestCooperativeLevel() override { return E_NOTIMPL; }
  // This returns a memory size rather than an HRESULT, so it answers 0 instead of a failure code.
  UINT GetAvailableTextureMem() override { return 0; }
  HRESULT ResourceManagerDiscardBytes(DWORD) override { return E_NOTIMPL; }
  HRESULT GetDirect3D(IDirect3D8**) override { return E_NOTIMPL; }
  // The caps structure is left exactly as the caller filled it.
  HRESULT GetDeviceCaps(D3DCAPS8*) override { return E_NOTIMPL; }
  HRESULT GetDisplayMode(D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) override { return E_NOTIMPL; }
  HRESULT SetCursorProperties(UINT, UINT, IDirect3DSurface8*) override { return E_NOTIMPL; }
  // Methods returning void have no way to fail, and they do nothing.
  void SetCursorPosition(int, int, DWORD) override {}
  // The 0 returned here is FALSE.
  BOOL ShowCursor(BOOL) override { return 0; }
  HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain8**) override {
    return E_NOTIMPL;
  }
  // Reset and Present both fail without reading the parameters they are given.
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return E_NOTIMPL; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return E_NOTIMPL; }
  HRESULT GetBackBuffer(UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT GetRasterStatus(D3DRASTER_STATUS*) override { return E_NOTIMPL; }
  // The ramp is not stored, so GetGammaRamp has nothing to write back.
  void SetGammaRamp(DWORD, const D3DGAMMARAMP*) override {}
  void GetGammaRamp(D3DGAMMARAMP*) override {}
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override {
    return E_NOTIMPL;
  }
  HRESULT CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                              IDirect3DVolumeTexture8**) override {
    return E_NOTIMPL;
  }
  HRESULT CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture8**) override {
    return E_NOTIMPL;
  }
  // The out pointer is not written, so a caller that starts it at null still holds null after the
  // failure.
  HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8**) override {
    return E_NOTIMPL;
  }
  // As with vertex buffers, no index buffer is created or written out.
  HRESULT CreateIndexBuffer(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer8**) override {
    return E_NOTIMPL;
  }
  HRESULT CreateRenderTarget(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, BOOL, IDirect3DSurface8**) override {
    return E_NOTIMPL;
  }
  HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                    IDirect3DSurface8**) override {
    return E_NOTIMPL;
  }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*, const POINT*) override {
    return E_NOTIMPL;
  }
  HRESULT UpdateTexture(IDirect3DBaseTexture8*, IDirect3DBaseTexture8*) override { return E_NOTIMPL; }
  HRESULT GetFrontBuffer(IDirect3DSurface8*) override { return E_NOTIMPL; }
  HRESULT SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) override { return E_NOTIMPL; }
  HRESULT GetRenderTarget(IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface8**) override { return E_NOTIMPL; }
  // Both scene brackets fail, so no scene is ever open.
  HRESULT BeginScene() override { return E_NOTIMPL; }
  HRESULT EndScene() override { return E_NOTIMPL; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return E_NOTIMPL; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return E_NOTIMPL; }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return E_NOTIMPL; }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return E_NOTIMPL; }
  HRESULT GetMaterial(D3DMATERIAL8*) override { return E_NOTIMPL; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return E_NOTIMPL; }
  HRESULT GetLight(DWORD, D3DLIGHT8*) override { return E_NOTIMPL; }
  HRESULT LightEnable(DWORD, BOOL) override { return E_NOTIMPL; }
  HRESULT GetLightEnable(DWORD, BOOL*) override { return E_NOTIMPL; }
  HRESULT SetClipPlane(DWORD, const float*) override { return E_NOTIMPL; }
  HRESULT GetClipPlane(DWORD, float*) override { return E_NOTIMPL; }
  // Setters store nothing, so a following getter fails instead of returning the value that was
  // set.
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) override { return E_NOTIMPL; }
  // No state-block handle is written through the DWORD pointer.
  HRESULT BeginStateBlock() override { return E_NOTIMPL; }
  HRESULT EndStateBlock(DWORD*) override { return E_NOTIMPL; }
  HRESULT ApplyStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT CaptureStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteStateBlock(DWORD) override { return E_NOTIMPL; }
  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetClipStatus(const D3DCLIPSTATUS8*) override { return E_NOTIMPL; }
  HRESULT GetClipStatus(D3DCLIPSTATUS8*) override { return E_NOTIMPL; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return E_NOTIMPL; }
  // SetTexture keeps no pointer to the texture it is given.
  HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*) override { return E_NOTIMPL; }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return E_NOTIMPL; }
  HRESULT ValidateDevice(DWORD*) override { return E_NOTIMPL; }
  // The info block passed in is not filled, whatever the type and size asked for.
  HRESULT GetInfo(DWORD, void*, DWORD) override { return E_NOTIMPL; }
  HRESULT SetPaletteEntries(UINT, const PALETTEENTRY*) override { return E_NOTIMPL; }
  HRESULT GetPaletteEntries(UINT, PALETTEENTRY*) override { return E_NOTIMPL; }
  HRESULT SetCurrentTexturePalette(UINT) override { return E_NOTIMPL; }
  HRESULT GetCurrentTexturePalette(UINT*) override { return E_NOTIMPL; }
  // None of the draw calls reads vertex, index or user data; each one only fails.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override { return E_NOTIMPL; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return E_NOTIMPL; }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*,
                                 UINT) override {
    return E_NOTIMPL;
  }
  HRESULT ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) override { return E_NOTIMPL; }
  // No shader handle is written through the out parameter.
  HRESULT CreateVertexShader(const DWORD*, const DWORD*, DWORD*, DWORD) override { return E_NOTIMPL; }
  HRESULT SetVertexShader(DWORD) override { return E_NOTIMPL; }
  HRESULT GetVertexShader(DWORD*) override { return E_NOTIMPL; }
  HRESULT DeleteVertexShader(DWORD) override { return E_NOTIMPL; }
  HRESULT SetVertexShaderConstant(DWORD, const void*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetVertexShaderConstant(DWORD, void*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetVertexShaderDeclaration(DWORD, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT GetVertexShaderFunction(DWORD, void*, DWORD*) override { return E_NOTIMPL; }
  // The buffer passed in is not stored, and GetStreamSource writes neither a buffer nor a stride.
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return E_NOTIMPL; }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return E_NOTIMPL; }
  // The index buffer and base vertex index are not stored either.
  HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return E_NOTIMPL; }
  HRESULT GetIndices(IDirect3DIndexBuffer8**, UINT*) override { return E_NOTIMPL; }
  // Pixel shader creation writes no handle.
  HRESULT CreatePixelShader(const DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetPixelShader(DWORD) override { return E_NOTIMPL; }
  HRESULT GetPixelShader(DWORD*) override { return E_NOTIMPL; }
  HRESULT DeletePixelShader(DWORD) override { return E_NOTIMPL; }
  HRESULT SetPixelShaderConstant(DWORD, const void*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetPixelShaderConstant(DWORD, void*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetPixelShaderFunction(DWORD, void*, DWORD*) override { return E_NOTIMPL; }
  // Patch calls fail without reading the segment array or the patch info.
  HRESULT DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) override { return E_NOTIMPL; }
  HRESULT DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) override { return E_NOTIMPL; }
  HRESULT DeletePatch(UINT) override { return E_NOTIMPL; }
};

}  // namespace zentu::test
