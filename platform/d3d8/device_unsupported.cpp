// What the fixed-function device does not offer: programmable shaders, patches and vertex
// processing into buffers. Each says so and fails cleanly.
#include "platform/d3d8/device.h"

namespace zentu {
namespace {
// Sets a failure reason, then reports through finish like every other device call, returning
// E_NOTIMPL.
HRESULT notOffered(Device& d, const char* method) {
  setFailureReason("not offered by this device");
  return d.finish(method, E_NOTIMPL);
}
}  // namespace

// Every stub here ignores its arguments and leaves device state unchanged.
HRESULT Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) {
  return notOffered(*this, "ProcessVertices");
}
HRESULT Device::CreateVertexShader(const DWORD*, const DWORD*, DWORD*, DWORD) {
  return notOffered(*this, "CreateVertexShader");
}
HRESULT Device::DeleteVertexShader(DWORD) {
  return notOffered(*this, "DeleteVertexShader");
}
HRESULT Device::SetVertexShaderConstant(DWORD, const void*, DWORD) {
  return notOffered(*this, "SetVertexShaderConstant");
}
HRESULT Device::GetVertexShaderConstant(DWORD, void*, DWORD) {
  return notOffered(*this, "GetVertexShaderConstant");
}
HRESULT Device::GetVertexShaderDeclaration(DWORD, void*, DWORD*) {
  return notOffered(*this, "GetVertexShaderDeclaration");
}
HRESULT Device::GetVertexShaderFunction(DWORD, void*, DWORD*) {
  return notOffered(*this, "GetVertexShaderFunction");
}
HRESULT Device::CreatePixelShader(const DWORD*, DWORD*) {
  return notOffered(*this, "CreatePixelShader");
}
HRESULT Device::SetPixelShader(DWORD Handle) {
  // 0 selects the fixed-function pixel pipeline, which is always in use.
  if (Handle == 0) return finish("SetPixelShader", D3D_OK, TraceArgs() << Handle);
  // A nonzero handle would name a programmable shader, which CreatePixelShader never hands out.
  return notOffered(*this, "SetPixelShader");
}
HRESULT Device::GetPixelShader(DWORD* pHandle) {
  // A null pointer is an invalid call rather than E_NOTIMPL; otherwise the answer is always 0, the
  // only handle SetPixelShader accepts.
  if (!pHandle) return finish("GetPixelShader", invalidCall("null handle"));
  *pHandle = 0;
  return finish("GetPixelShader", D3D_OK);
}
HRESULT Device::DeletePixelShader(DWORD) {
  return notOffered(*this, "DeletePixelShader");
}
HRESULT Device::SetPixelShaderConstant(DWORD, const void*, DWORD) {
  return notOffered(*this, "SetPixelShaderConstant");
}
HRESULT Device::GetPixelShaderConstant(DWORD, void*, DWORD) {
  return notOffered(*this, "GetPixelShaderConstant");
}
HRESULT Device::GetPixelShaderFunction(DWORD, void*, DWORD*) {
  return notOffered(*this, "GetPixelShaderFunction");
}
// Patch drawing is refused, so DeletePatch below has no patch to delete and refuses too.
HRESULT Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) {
  return notOffered(*this, "DrawRectPatch");
}
HRESULT Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) {
  return notOffered(*this, "DrawTriPatch");
}
HRESULT Device::DeletePatch(UINT) {
  return notOffered(*this, "DeletePatch");
}

}  // namespace zentu
