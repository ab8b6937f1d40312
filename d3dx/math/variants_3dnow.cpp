// The 3DNow! set (all 57 entries) and the extended-3DNow! set (entries 15, 18, 24, 38, 39). No
// processor this library runs on executes 3DNow! instructions, so both sets run the portable code;
// they stay distinct entries so that the choice between sets is observable and tested.
#include "d3dx/math/math_internal.h"

namespace zentu {

namespace threeDNow {
// Each expansion defines a function with the entry's own return type and parameters whose body
// passes its arguments unchanged to the same-named function in base, so results match the portable
// code exactly.
#define ZENTU_3DNOW_VARIANT(index, name, fn, publicName, ret, params, args) \
  ret fn params {                                                           \
    return base::fn args;                                                   \
  }
// Expands the forwarder once per entry that ZENTU_MATH_OPS lists; params and args come from the
// same entry, so the signature and the forwarded call cannot drift apart.
ZENTU_MATH_OPS(ZENTU_3DNOW_VARIANT)
#undef ZENTU_3DNOW_VARIANT
}  // namespace threeDNow

namespace threeDNowExtended {
// These five are written out by hand rather than generated, but they forward to base in the same
// way as the generated 3DNow! functions.
D3DXVECTOR3* Vec3Unproject(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT8* pViewport,
                           const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  return base::Vec3Unproject(pOut, pV, pViewport, pProjection, pView, pWorld);
}
D3DXMATRIX* MatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  return base::MatrixInverse(pOut, pDeterminant, pM);
}
D3DXQUATERNION* QuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM) {
  return base::QuaternionRotationMatrix(pOut, pM);
}
D3DXMATRIX* MatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
  return base::MatrixRotationQuaternion(pOut, pQ);
}
D3DXMATRIX* MatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                 const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                 const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                 const D3DXVECTOR3* pTranslation) {
  return base::MatrixTransformation(pOut, pScalingCenter, pScalingRotation, pScaling, pRotationCenter,
                                    pRotation, pTranslation);
}
}  // namespace threeDNowExtended

// Overwrites every field that ZENTU_MATH_OPS names, so whatever set was applied before is fully
// replaced.
void Apply3DNowSet(MathTable& table) {
// name is the table field and fn the function's identifier, both from one entry, so each field
// gets the forwarder of its own entry.
#define ZENTU_3DNOW_ENTRY(index, name, fn, publicName, ret, params, args) table.name = &threeDNow::fn;
  ZENTU_MATH_OPS(ZENTU_3DNOW_ENTRY)
#undef ZENTU_3DNOW_ENTRY
}

// Replaces only these five fields and leaves the rest as found. Calling it after Apply3DNowSet
// yields the extended set; calling Apply3DNowSet afterwards would undo it.
void ApplyExtended3DNowSet(MathTable& table) {
  table.vec3Unproject = &threeDNowExtended::Vec3Unproject;
  table.matrixInverse = &threeDNowExtended::MatrixInverse;
  table.quaternionRotationMatrix = &threeDNowExtended::QuaternionRotationMatrix;
  table.matrixRotationQuaternion = &threeDNowExtended::MatrixRotationQuaternion;
  table.matrixTransformation = &threeDNowExtended::MatrixTransformation;
}

}  // namespace zentu
