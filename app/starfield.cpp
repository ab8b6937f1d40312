// The starfield: a fixed layout from the sequence, a constant speed per star, and a respawn at a
// depth from 100 to 199 once a frame begins with the star below -20.
#include "app/starfield.h"

#include <memory>

namespace zentu {

Starfield::Starfield(IDirect3DDevice8* device) : device(device) {
  starModel = new Model(device, "star2.x");
  for (Star*& star : stars) {
    star = new Star{new SceneObject(device, starModel, 0.0015f), 0};
    const int a = random.Next();
    const int b = random.Next();
    const int c = random.Next();
    const int d = random.Next();
    const int x = a % 60 - 30;
    const int y = b % 20 - 10;
    const int z = c % 200;
    // Taken in double and rounded once: 158 gives 20.80000114440918, not the float sum's 20.799999.
    star->speed = static_cast<float>((d % 200) * static_cast<double>(0.1f) + 5.0);
    star->object->SetPosition(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    star->object->UpdateWorld();
  }
}

Starfield::~Starfield() {
  for (Star* star : stars) {
    if (!star) continue;
    delete star->object;
    delete star;
  }
  delete starModel;
}

void Starfield::UpdateAndDraw(float dt) {
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_ANISOTROPIC);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  for (Star* star : stars) {
    SceneObject& object = *star->object;
    const float x = object.position.x;
    const float y = object.position.y;
    float z = object.position.z;
    if (z < -20.0f) z = static_cast<float>(random.Next() % 100 + 100);
    z = static_cast<float>(z - static_cast<double>(dt) * star->speed);
    object.SetPosition(x, y, z);
    object.UpdateWorld();
    object.Draw();
  }
}

}  // namespace zentu
