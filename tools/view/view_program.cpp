// The viewer's runs. Every run loads the model on a device first; --info prints what was loaded,
// --capture renders one frame offscreen and writes it, otherwise a window shows the model until
// Escape or its close box.
#include "tools/view/view_program.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/capture/back_buffer_png.h"
#include "platform/d3d8/device_control.h"
#include "tools/view/loaded_model.h"
#include "tools/view/view_input.h"
#include "tools/view/view_options.h"
#include "tools/view/view_scene.h"

namespace zentu {
namespace {

// The Direct3D object and device of one run, released in that order's reverse.
struct ViewDevice {
  Ref<IDirect3D8> direct3D;
  Ref<IDirect3DDevice8> device;

  // window is null for the headless runs. The back buffer takes the picture's size, so a capture
  // comes out at --size.
  bool Create(HWND window, int width, int height, std::string* reason) {
    direct3D.Reset(Direct3DCreate8(D3D_SDK_VERSION));
    if (!direct3D) {
      *reason = "no graphics device";
      return false;
    }
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = static_cast<UINT>(width);
    p.BackBufferHeight = static_cast<UINT>(height);
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    p.Windowed = TRUE;
    // A 24-bit depth and 8-bit stencil buffer comes with the device, so the scene can depth-test
    // without making one.
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    // This lets the back buffer be locked so its pixels can be read back.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    HRESULT hr = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, device.Put());
    if (FAILED(hr)) {
      *reason = "cannot create the graphics device: " + resultName(hr);
      return false;
    }
    return true;
  }
  ~ViewDevice() {
    // The device goes before the Direct3D object that made it.
    device.Reset();
    direct3D.Reset();
  }
};

// Says on stderr which textures could not be had; their parts are drawn untextured.
void ReportTextureTrouble(const LoadedModel& model) {
  for (size_t i = 0; i < model.lookups.size(); ++i) {
    const TextureLookup& t = model.lookups[i];
    bool first = true;
    // Only the first material naming a texture reports it. Later ones copied its lookup and would
    // repeat the same message.
    for (size_t j = 0; j < i; ++j) first = first && model.lookups[j].name != t.name;
    if (!first) continue;
    if (t.outcome == TextureLookup::Outcome::kMissing)
      std::fprintf(stderr,
                   "zentu-view: texture %s not found (looked beside the model and in the working "
                   "directory); drawn untextured\n",
                   t.name.c_str());
    else if (t.outcome == TextureLookup::Outcome::kUnreadable)
      std::fprintf(stderr, "zentu-view: texture %s cannot be read: %s; drawn untextured\n", t.path.c_str(),
                   t.why.c_str());
  }
}

void PrintColour(const char* label, const D3DCOLORVALUE& c) {
  // Alpha is left out.
  std::printf(" %s %.2f %.2f %.2f", label, c.r, c.g, c.b);
}

void PrintInfo(const std::string& path, const LoadedModel& model) {
  ID3DXMesh* mesh = model.mesh.Get();
  std::printf("model: %s\n", path.c_str());
  std::printf("meshes: %u\n", static_cast<unsigned>(model.meshObjects));
  std::printf("vertices: %u\n", static_cast<unsigned>(mesh->GetNumVertices()));
  std::printf("faces: %u\n", static_cast<unsigned>(mesh->GetNumFaces()));
  std::printf("bounding sphere: centre %.4g %.4g %.4g, radius %.4g\n", model.centre.x, model.centre.y,
              model.centre.z, model.radius);
  std::printf("materials: %zu\n", model.materials.size());
  for (size_t i = 0; i < model.materials.size(); ++i) {
    std::printf("  %zu:", i);
    PrintColour("diffuse", model.materials[i].Diffuse);
    PrintColour("specular", model.materials[i].Specular);
    std::printf(" power %.3g", model.materials[i].Power);
    if (!model.lookups[i].name.empty()) std::printf(", texture %s", model.lookups[i].name.c_str());
    std::printf("\n");
  }
  size_t found = 0, missing = 0;
  std::string lines;
  for (size_t i = 0; i < model.lookups.size(); ++i) {
    const TextureLookup& t = model.lookups[i];
    // Materials with no texture are skipped, and each name is counted once, so the totals count
    // texture names rather than materials.
    bool first = t.outcome != TextureLookup::Outcome::kNone;
    for (size_t j = 0; j < i && first; ++j) first = model.lookups[j].name != t.name;
    if (!first) continue;
    if (t.outcome == TextureLookup::Outcome::kLoaded) {
      ++found;
      lines += "  found: " + t.name + " (" + t.path + ")\n";
    } else if (t.outcome == TextureLookup::Outcome::kMissing) {
      ++missing;
      lines += "  missing: " + t.name + "\n";
    } else {
      ++missing;
      lines += "  missing: " + t.name + " (" + t.path + " cannot be read: " + t.why + ")\n";
    }
  }
  // The summary line comes before the per-texture lines gathered above.
  std::printf("textures: %zu found, %zu missing\n%s", found, missing, lines.c_str());
  std::printf("load time: %.1f ms\n", model.loadSeconds * 1000.0);
}

bool LoadModel(IDirect3DDevice8* device, const std::string& path, LoadedModel* model) {
  std::string reason;
  if (!model->Load(device, path, &reason)) {
    std::fprintf(stderr, "zentu-view: cannot load %s: %s\n", path.c_str(), reason.c_str());
    return false;
  }
  return true;
}

// A windowless device with the model loaded on it; false once the reason is printed.
bool OpenHeadless(const ViewOptions& options, ViewDevice* view, LoadedModel* model) {
  // The headless request is made before any device exists. The device is then made with no window.
  requestHeadless();
  std::string reason;
  if (!view->Create(nullptr, options.width, options.height, &reason)) {
    std::fprintf(stderr, "zentu-view: %s\n", reason.c_str());
    return false;
  }
  // Texture trouble is reported only once the mesh has loaded; a mesh failure has already printed
  // its reason.
  if (!LoadModel(view->device.Get(), options.model, model)) return false;
  ReportTextureTrouble(*model);
  return true;
}

int RunInfo(const ViewOptions& options) {
  ViewDevice view;
  LoadedModel model;
  // A device or model failure gives exit code 1.
  if (!OpenHeadless(options, &view, &model)) return 1;
  PrintInfo(options.model, model);
  return 0;
}

int RunCapture(const ViewOptions& options) {
  ViewDevice view;
  LoadedModel model;
  if (!OpenHeadless(options, &view, &model)) return 1;
  // With --info as well, the report is printed before rendering.
  if (options.info) PrintInfo(options.model, model);
  ViewScene scene(view.device.Get(), model);
  // The camera frames the box-centred frame sphere, not the bounding sphere. Its aspect comes from
  // --size, so 800x600 gives 1.333.
  const OrbitCamera camera = FramedCamera(
      model.frameCentre, model.frameRadius,
      static_cast<float>(options.width) / static_cast<float>(options.height), options.yaw, options.pitch);
  scene.Render(camera, ViewStyle{options.wireframe, options.normals});
  std::string reason;
  // The frame is read from the back buffer straight after Render, with no Present.
  if (!WriteBackBufferPng(view.device.Get(), options.capture, &reason)) {
    std::fprintf(stderr, "zentu-view: cannot write %s: %s\n", options.capture.c_str(), reason.c_str());
    return 1;
  }
  return 0;
}

LRESULT ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // Closing the window posts WM_QUIT, which ApplyMessage turns into quit to end the loop.
    postQuitMessage(0);
    return 0;
  }
  // Keys are handled by ApplyMessage before dispatch, so the default procedure gets none.
  if (message == WM_KEYDOWN) return 0;
  return defaultWindowProc(window, message, wParam, lParam);
}

int RunWindow(const ViewOptions& options) {
  if (!displayAvailable()) {
    std::fprintf(stderr, "zentu-view: no display to open a window on; use --capture OUT.png or --info\n");
    // This exits with 2, as a usage error does, since --capture or --info could still run.
    return 2;
  }
  const std::string title = "zentu-view: " + std::filesystem::path(options.model).filename().string();
  WindowDesc desc;
  // desc holds a pointer to the title's characters, so title must outlive createWindow.
  desc.title = title.c_str();
  desc.width = options.width;
  desc.height = options.height;
  desc.proc = ViewWindowProc;
  HWND window = createWindow(desc);
  if (!window) return 1;  // createWindow has said why
  ViewDevice view;
  std::string reason;
  if (!view.Create(window, options.width, options.height, &reason)) {
    std::fprintf(stderr, "zentu-view: %s\n", reason.c_str());
    return 1;
  }
  LoadedModel model;
  if (!LoadModel(view.device.Get(), options.model, &model)) return 1;
  ReportTextureTrouble(model);
  if (options.info) PrintInfo(options.model, model);
  ViewScene scene(view.device.Get(), model);
  ViewControls controls;
  controls.camera = FramedCamera(model.frameCentre, model.frameRadius,
                                 static_cast<float>(options.width) / static_cast<float>(options.height),
                                 options.yaw, options.pitch);
  controls.style = ViewStyle{options.wireframe, options.normals};
  while (!controls.quit) {
    MSG message{};
    bool any = false;
    // Every waiting message is drained and applied before a frame is drawn, so a burst of mouse
    // moves gives one render.
    while (peekMessage(&message)) {
      any = true;
      ApplyMessage(message, &controls);
      // ApplyMessage sees each message first. Dispatch still runs so the window procedure can
      // handle closing.
      dispatchMessage(&message);
    }
    if (controls.changed) {
      controls.changed = false;
      scene.Render(controls.camera, controls.style);
      view.device->Present(nullptr, nullptr, nullptr, nullptr);
      // The window is validated after Present, since a pending WM_PAINT would set changed again.
      validateRect(window);
    } else if (!any) {
      // Nothing to draw: wait a little instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
  }
  // After the close box the window is already gone. It is destroyed here only when it still
  // exists, as after Escape.
  if (isWindow(window)) destroyWindow(window);
  return 0;
}

}  // namespace

int RunViewProgram(int argc, const char* const* argv) {
  ViewOptions options;
  int exitCode = 0;
  if (!ParseViewOptions(argc, argv, &options, &exitCode)) return exitCode;
  // --capture takes precedence over --info, which then prints alongside the capture. A window
  // opens only when neither is given.
  if (!options.capture.empty()) return RunCapture(options);
  if (options.info) return RunInfo(options);
  return RunWindow(options);
}

}  // namespace zentu
