// The light record, field by field from the arguments.
#include "app/scene_light.h"

#include <cstring>

namespace zentu {

// Every field comes from the arguments except Specular, Falloff, Theta and Phi; the first two stay
// at the zero the memset below gives them.
SceneLight::SceneLight(IDirect3DDevice8* device, float x, float y, float z, float attenuation0,
                       float attenuation1, float attenuation2, int16_t type, float dirX, float dirY,
                       float dirZ, float range, float diffuseR, float diffuseG, float diffuseB,
                       float diffuseA, float ambientR, float ambientG, float ambientB, float ambientA)
    : device(device) {
  std::memset(&light, 0, sizeof light);
  light.Position = {x, y, z};
  light.Attenuation0 = attenuation0;
  light.Attenuation1 = attenuation1;
  light.Attenuation2 = attenuation2;
  // The type is cast without a check, so the caller must pass a D3DLIGHTTYPE value: 1 point, 2
  // spot, 3 directional.
  light.Type = static_cast<D3DLIGHTTYPE>(type);
  light.Direction = {dirX, dirY, dirZ};
  light.Range = range;
  light.Diffuse = {diffuseR, diffuseG, diffuseB, diffuseA};
  light.Ambient = {ambientR, ambientG, ambientB, ambientA};
  // These are the spot cone's inner and outer angles in radians; they are set for every type but
  // only a spot light uses them.
  light.Theta = 0.2f;
  light.Phi = 1.6f;
}

}  // namespace zentu
