// The viewer's scene: fixed states once, then per frame the camera, a light that turns with it,
// and the subsets. Normals are drawn unlit as a line list, a twentieth of the model's radius long.
#include "tools/view/view_scene.h"

#include <algorithm>
#include <cstring>

namespace zentu {
namespace {

constexpr D3DCOLOR kBackground = 0xFF2A3040;
constexpr D3DCOLOR kAmbient = 0xFF404040;
constexpr D3DCOLOR kNormalColour = 0xFFFFE040;
constexpr DWORD kLineFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr UINT kLinesPerDraw = 65535;  // stays within what one call may draw on any device

D3DLIGHT8 CameraLight(const OrbitCamera& camera) {
  D3DLIGHT8 light;
  std::memset(&light, 0, sizeof light);
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Specular = {0.6f, 0.6f, 0.6f, 1.0f};
  light.Direction = camera.LightDirection();
  return light;
}

}  // namespace

// The scene keeps a reference to the model, so the LoadedModel must outlive it. States that never
// change are set only here, and Render sets just the per-frame ones.
ViewScene::ViewScene(IDirect3DDevice8* device, const LoadedModel& model) : device_(device), model_(model) {
  SetFixedStates();
}

void ViewScene::SetFixedStates() {
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_AMBIENT, kAmbient);
  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device_->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  D3DXMATRIX world;
  D3DXMatrixIdentity(&world);
  device_->SetTransform(D3DTS_WORLD, &world);
}

// Each vertex becomes two line endpoints, p and p + n * length. If the FVF has no normal or the
// lock fails, the vector stays empty, so Render tries the build again on the next frame that shows
// normals.
void ViewScene::BuildNormalLines() {
  ID3DXMesh* mesh = model_.mesh.Get();
  const DWORD fvf = mesh->GetFVF();
  if (!(fvf & D3DFVF_NORMAL)) return;
  // The normal follows the position and any blend weights: its offset is what precedes it.
  const UINT normalOffset = D3DXGetFVFVertexSize(fvf & (D3DFVF_POSITION_MASK));
  const UINT stride = D3DXGetFVFVertexSize(fvf);
  // For example, a model radius of 10 gives normals drawn 0.5 units long.
  const float length = model_.radius * 0.05f;
  BYTE* data = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data))) return;
  const DWORD count = mesh->GetNumVertices();
  normalLines_.reserve(size_t(count) * 2);
  for (DWORD i = 0; i < count; ++i) {
    float p[3], n[3];
    // The position is the first three floats of each vertex. Copying with memcpy reads it without
    // assuming the buffer bytes are float-aligned.
    std::memcpy(p, data + size_t(i) * stride, sizeof p);
    std::memcpy(n, data + size_t(i) * stride + normalOffset, sizeof n);
    normalLines_.push_back({p[0], p[1], p[2], kNormalColour});
    normalLines_.push_back({p[0] + n[0] * length, p[1] + n[1] * length, p[2] + n[2] * length, kNormalColour});
  }
  mesh->UnlockVertexBuffer();
}

void ViewScene::Render(const OrbitCamera& camera, const ViewStyle& style) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
  device_->BeginScene();
  const D3DXMATRIX view = camera.View(), projection = camera.Projection();
  device_->SetTransform(D3DTS_VIEW, &view);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  // The light is rebuilt from the camera each frame, so the lit side follows the view. The memset
  // in CameraLight leaves range and attenuation at zero.
  const D3DLIGHT8 light = CameraLight(camera);
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  device_->SetRenderState(D3DRS_FILLMODE, style.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
  // Lighting is set again every frame because the normal-line pass below turns it off.
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetVertexShader(model_.mesh->GetFVF());
  // Subset i uses material i and texture i, so textures must hold at least as many entries as
  // materials.
  for (size_t i = 0; i < model_.materials.size(); ++i) {
    device_->SetMaterial(&model_.materials[i]);
    device_->SetTexture(0, model_.textures[i]);
    model_.mesh->DrawSubset(static_cast<DWORD>(i));
  }
  // The texture is unbound so the unlit normal lines are not modulated by the last subset's
  // texture.
  device_->SetTexture(0, nullptr);
  if (style.normals) {
    // The lines are built lazily the first time normals are shown and then reused.
    if (normalLines_.empty()) BuildNormalLines();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device_->SetVertexShader(kLineFvf);
    const size_t lines = normalLines_.size() / 2;
    // Lines are drawn in batches. For example, 150000 lines are drawn as 65535, 65535 and 18930.
    // The start index is first * 2 because each line takes two vertices.
    for (size_t first = 0; first < lines; first += kLinesPerDraw) {
      const UINT n = static_cast<UINT>(std::min<size_t>(kLinesPerDraw, lines - first));
      device_->DrawPrimitiveUP(D3DPT_LINELIST, n, &normalLines_[first * 2], sizeof(LineVertex));
    }
  }
  device_->EndScene();
}

}  // namespace zentu
