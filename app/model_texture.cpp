// Texture creation for models. Until the library creates textures from image files, every
// attempt fails and models draw untextured, which is how a failed attempt is handled anyway.
#include "app/model_texture.h"

namespace zentu {

HRESULT CreateModelTexture(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture) {
  (void)device;
  (void)fileName;
  *texture = nullptr;
  return E_NOTIMPL;
}

}  // namespace zentu
