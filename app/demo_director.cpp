// The director: construction and destruction in their fixed orders, the frame routine, and the
// timeline of nine states whose last four repeat for ever. Every comparison of the timeline is
// strict and made in single precision.
#include "app/demo_director.h"

#include <cstring>

#include "app/scene_light.h"
#include "platform/window/window.h"
#include "zentu/mmsystem.h"

namespace zentu {
namespace {

// Render states take a DWORD, so fog distances are passed as the float's bit pattern; a value
// conversion would give other distances.
DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

void SendMedia(const char* command) {
  mciSendStringA(command, nullptr, 0, nullptr);
}

// The world matrix is built once here; of these objects only the ship rebuilds it later, after
// each turn.
SceneObject* Place(IDirect3DDevice8* device, Model* model, float scale, float x, float y, float z) {
  auto* object = new SceneObject(device, model, scale);
  object->SetPosition(x, y, z);
  object->UpdateWorld();
  return object;
}

}  // namespace

DemoDirector::DemoDirector(IDirect3DDevice8* device) : device(device) {
  lastClock = 0;
  elapsed = 0;
  stateStart = 0;
  material = {};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  material.Specular = {1, 1, 1, 1};
  // Material and render states are set before anything loads, and the material is set again at the
  // start of every frame.
  ResetMaterial();
  InitRenderStates();

  SceneLight light(device, 0, 0, 0, 0, 0.01f, 0, D3DLIGHT_DIRECTIONAL, 0, 0, 1, 100, 0.3f, 0.3f, 0.3f, 0,
                   0.5f, 0.5f, 0.5f, 0);
  device->SetLight(0, &light.light);
  device->LightEnable(0, TRUE);

  try {
    backgroundModel = new Model(device, "starbkg.x");
    subjectModel = new Model(device, "subject_logo.x");
    presentsModel = new Model(device, "presents_logo.x");
    megademoModel = new Model(device, "megademo_logo.x");
    shipModel = new Model(device, "ship.x");

    background = Place(device, backgroundModel, 3.85f, 0, 0, 100);
    subjectLogo = Place(device, subjectModel, 0.5f, 0, 11.7f, 0);
    presentsLogo = Place(device, presentsModel, 0.5f, 0, -13, 0);
    megademoLogo = Place(device, megademoModel, 0.5f, 0, 0, 0);
    ship = Place(device, shipModel, 0.015f, 0, 0, 0);

    // The aspect is 4/3 rounded to float.
    camera = new Camera(device, 90, 1.3333330154418945f, 0.1f, 120);
    camera->ApplyProjection();
    state = 1;
    starfield = new Starfield(device);
  } catch (...) {
    // The destructor does not run for a half-built director: free what was loaded.
    FreeOwned();
    throw;
  }

  // The music opens only after every load has succeeded, so a throw never leaves it playing; the
  // destructor stops and closes it.
  SendMedia("open music.mp3 type mpegvideo alias music");
  SendMedia("play music from 0");
  EnableFog();
}

DemoDirector::~DemoDirector() {
  FreeOwned();
  SendMedia("stop music");
  SendMedia("close music");
}

// Deleting a null pointer does nothing, so this works on a half-built director, and the nulls make
// a second call harmless.
void DemoDirector::FreeOwned() {
  delete starfield;
  delete backgroundModel;
  delete subjectLogo;
  delete background;
  delete presentsLogo;
  delete megademoLogo;
  delete ship;
  delete subjectModel;
  delete presentsModel;
  delete megademoModel;
  delete shipModel;
  delete camera;
  starfield = nullptr;
  backgroundModel = subjectModel = presentsModel = megademoModel = shipModel = nullptr;
  subjectLogo = background = presentsLogo = megademoLogo = ship = nullptr;
  camera = nullptr;
}

void DemoDirector::ResetMaterial() {
  device->SetMaterial(&material);
}

void DemoDirector::InitRenderStates() {
  device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
}

// Texture stage 0, fill and cull are reset each frame before any draw, whatever an earlier frame
// left set.
void DemoDirector::ApplyFrameStates() {
  device->SetTexture(0, nullptr);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device->SetRenderState(D3DRS_WRAP0, 0);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

void DemoDirector::EnableFog() {
  device->SetRenderState(D3DRS_FOGCOLOR, 0x00000000);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  // Fog is black and linear between depths 100 and 160.
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(100.0f));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(160.0f));
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
}

void DemoDirector::RenderFrame() {
  // The previous reading is kept in single precision, so large counter values lose its fraction.
  if (lastClock == 0) {
    // The first frame has no earlier reading, so it advances nothing.
    dt = 0;
  } else {
    dt = static_cast<float>(ClockSeconds() - static_cast<double>(lastClock));
  }
  elapsed = elapsed + dt;
  lastClock = static_cast<float>(ClockSeconds());

  ResetMaterial();
  ApplyFrameStates();
  // Update moves the camera but does not set the view, so it is set on the device here.
  camera->Update();
  device->SetTransform(D3DTS_VIEW, &camera->view);
  // The current state is drawn before the timeline advances, so a new state first shows on the
  // next frame.
  DrawByState();
  AdvanceTimeline();
  starfield->UpdateAndDraw(dt);
  background->Draw();
}

// States 2 to 5 add the logos (the third only in state 4) and states 6 to 9 the turning ship; at
// dt 0.02 s each named axis turns 3 degrees.
void DemoDirector::DrawByState() {
  if (state >= 2) subjectLogo->Draw();
  if (state >= 3) presentsLogo->Draw();
  if (state == 4) megademoLogo->Draw();
  if (state < 6) return;
  const float v = dt * kShipDegreesPerSecond;
  switch (state) {
    case 6:
      ship->Rotate(0, v, 0);
      break;
    case 7:
      ship->Rotate(0, v, v);
      break;
    case 8:
      ship->Rotate(v, v, 0);
      break;
    // Only state 9 reaches the default.
    default:
      ship->Rotate(v, 0, v);
      break;
  }
  ship->UpdateWorld();
  ship->Draw();
}

// State 1 waits on total demo time, every later state on its own time; 13.5 + 7 + 6.2 + 5 + 8.5 +
// 4 x 8 = 72.2 s covers one pass before state 9 returns to 6.
void DemoDirector::AdvanceTimeline() {
  const float d = elapsed - stateStart;
  int32_t next = state;
  if (state == 1) {
    if (elapsed > kSubjectAt) next = 2;
  } else if (state >= 2 && state <= 9 && d > kStateLengths[state]) {
    next = state == 9 ? 6 : state + 1;
  }
  if (next != state) {
    state = next;
    // The new state starts at this frame's time, not at the threshold, so each frame's overshoot
    // is dropped rather than carried.
    stateStart = elapsed;
  }
}

}  // namespace zentu
