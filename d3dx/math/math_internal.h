// What the math module's files share: the list of dispatched operations, the dispatch table, the
// implementation sets (base, SSE, SSE2, 3DNow!, extended 3DNow!) and the hooks tests use.
#pragma once

#include <cstdint>
#include <cstring>

#include "zentu/d3dx_math.h"

// X(index, name, fn, publicName, returnType, (parameters), (arguments)): the dispatched operations in
// table order.
#define ZENTU_MATH_OPS(X)                                                                                    \
  X(0, vec2Transform, Vec2Transform, D3DXVec2Transform, D3DXVECTOR4*,                                        \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM), (pOut, pV, pM))                       \
  X(1, vec3Transform, Vec3Transform, D3DXVec3Transform, D3DXVECTOR4*,                                        \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM), (pOut, pV, pM))                       \
  X(2, vec4Transform, Vec4Transform, D3DXVec4Transform, D3DXVECTOR4*,                                        \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM), (pOut, pV, pM))                       \
  X(3, matrixMultiply, MatrixMultiply, D3DXMatrixMultiply, D3DXMATRIX*,                                      \
    (D3DXMATRIX * pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2), (pOut, pM1, pM2))                     \
  X(4, matrixMultiplyTranspose, MatrixMultiplyTranspose, D3DXMatrixMultiplyTranspose, D3DXMATRIX*,           \
    (D3DXMATRIX * pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2), (pOut, pM1, pM2))                     \
  X(5, vec2TransformNormal, Vec2TransformNormal, D3DXVec2TransformNormal, D3DXVECTOR2*,                      \
    (D3DXVECTOR2 * pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM), (pOut, pV, pM))                       \
  X(6, vec3TransformNormal, Vec3TransformNormal, D3DXVec3TransformNormal, D3DXVECTOR3*,                      \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM), (pOut, pV, pM))                       \
  X(7, vec3Normalize, Vec3Normalize, D3DXVec3Normalize, D3DXVECTOR3*,                                        \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV), (pOut, pV))                                                 \
  X(8, vec4Normalize, Vec4Normalize, D3DXVec4Normalize, D3DXVECTOR4*,                                        \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR4* pV), (pOut, pV))                                                 \
  X(9, vec2TransformCoord, Vec2TransformCoord, D3DXVec2TransformCoord, D3DXVECTOR2*,                         \
    (D3DXVECTOR2 * pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM), (pOut, pV, pM))                       \
  X(10, vec3TransformCoord, Vec3TransformCoord, D3DXVec3TransformCoord, D3DXVECTOR3*,                        \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM), (pOut, pV, pM))                       \
  X(11, matrixDeterminant, MatrixDeterminant, D3DXMatrixfDeterminant, FLOAT, (const D3DXMATRIX* pM), (pM))   \
  X(12, planeFromPointNormal, PlaneFromPointNormal, D3DXPlaneFromPointNormal, D3DXPLANE*,                    \
    (D3DXPLANE * pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal), (pOut, pPoint, pNormal))      \
  X(13, planeFromPoints, PlaneFromPoints, D3DXPlaneFromPoints, D3DXPLANE*,                                   \
    (D3DXPLANE * pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3),              \
    (pOut, pV1, pV2, pV3))                                                                                   \
  X(14, vec3Project, Vec3Project, D3DXVec3Project, D3DXVECTOR3*,                                             \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT8* pViewport,                               \
     const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld),                      \
    (pOut, pV, pViewport, pProjection, pView, pWorld))                                                       \
  X(15, vec3Unproject, Vec3Unproject, D3DXVec3Unproject, D3DXVECTOR3*,                                       \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT8* pViewport,                               \
     const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld),                      \
    (pOut, pV, pViewport, pProjection, pView, pWorld))                                                       \
  X(16, vec4Cross, Vec4Cross, D3DXVec4Cross, D3DXVECTOR4*,                                                   \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3),            \
    (pOut, pV1, pV2, pV3))                                                                                   \
  X(17, vec2Hermite, Vec2Hermite, D3DXVec2Hermite, D3DXVECTOR2*,                                             \
    (D3DXVECTOR2 * pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1, const D3DXVECTOR2* pV2,             \
     const D3DXVECTOR2* pT2, FLOAT s),                                                                       \
    (pOut, pV1, pT1, pV2, pT2, s))                                                                           \
  X(18, matrixInverse, MatrixInverse, D3DXMatrixInverse, D3DXMATRIX*,                                        \
    (D3DXMATRIX * pOut, FLOAT * pDeterminant, const D3DXMATRIX* pM), (pOut, pDeterminant, pM))               \
  X(19, quaternionMultiply, QuaternionMultiply, D3DXQuaternionMultiply, D3DXQUATERNION*,                     \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2), (pOut, pQ1, pQ2))         \
  X(20, quaternionNormalize, QuaternionNormalize, D3DXQuaternionNormalize, D3DXQUATERNION*,                  \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ), (pOut, pQ))                                           \
  X(21, planeNormalize, PlaneNormalize, D3DXPlaneNormalize, D3DXPLANE*,                                      \
    (D3DXPLANE * pOut, const D3DXPLANE* pP), (pOut, pP))                                                     \
  X(22, planeIntersectLine, PlaneIntersectLine, D3DXPlaneIntersectLine, D3DXVECTOR3*,                        \
    (D3DXVECTOR3 * pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2),               \
    (pOut, pP, pV1, pV2))                                                                                    \
  X(23, quaternionToAxisAngle, QuaternionToAxisAngle, D3DXQuaternionToAxisAngle, void,                       \
    (const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, FLOAT* pAngle), (pQ, pAxis, pAngle))                      \
  X(24, quaternionRotationMatrix, QuaternionRotationMatrix, D3DXQuaternionRotationMatrix, D3DXQUATERNION*,   \
    (D3DXQUATERNION * pOut, const D3DXMATRIX* pM), (pOut, pM))                                               \
  X(25, quaternionRotationYawPitchRoll, QuaternionRotationYawPitchRoll, D3DXQuaternionRotationYawPitchRoll,  \
    D3DXQUATERNION*, (D3DXQUATERNION * pOut, FLOAT yaw, FLOAT pitch, FLOAT roll), (pOut, yaw, pitch, roll))  \
  X(26, matrixTranslation, MatrixTranslation, D3DXMatrixTranslation, D3DXMATRIX*,                            \
    (D3DXMATRIX * pOut, FLOAT x, FLOAT y, FLOAT z), (pOut, x, y, z))                                         \
  X(27, matrixShadow, MatrixShadow, D3DXMatrixShadow, D3DXMATRIX*,                                           \
    (D3DXMATRIX * pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane), (pOut, pLight, pPlane))         \
  X(28, matrixReflect, MatrixReflect, D3DXMatrixReflect, D3DXMATRIX*,                                        \
    (D3DXMATRIX * pOut, const D3DXPLANE* pPlane), (pOut, pPlane))                                            \
  X(29, quaternionRotationAxis, QuaternionRotationAxis, D3DXQuaternionRotationAxis, D3DXQUATERNION*,         \
    (D3DXQUATERNION * pOut, const D3DXVECTOR3* pV, FLOAT angle), (pOut, pV, angle))                          \
  X(30, matrixRotationX, MatrixRotationX, D3DXMatrixRotationX, D3DXMATRIX*,                                  \
    (D3DXMATRIX * pOut, FLOAT angle), (pOut, angle))                                                         \
  X(31, matrixRotationY, MatrixRotationY, D3DXMatrixRotationY, D3DXMATRIX*,                                  \
    (D3DXMATRIX * pOut, FLOAT angle), (pOut, angle))                                                         \
  X(32, matrixRotationZ, MatrixRotationZ, D3DXMatrixRotationZ, D3DXMATRIX*,                                  \
    (D3DXMATRIX * pOut, FLOAT angle), (pOut, angle))                                                         \
  X(33, matrixScaling, MatrixScaling, D3DXMatrixScaling, D3DXMATRIX*,                                        \
    (D3DXMATRIX * pOut, FLOAT sx, FLOAT sy, FLOAT sz), (pOut, sx, sy, sz))                                   \
  X(34, planeTransform, PlaneTransform, D3DXPlaneTransform, D3DXPLANE*,                                      \
    (D3DXPLANE * pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM), (pOut, pP, pM))                           \
  X(35, quaternionSlerp, QuaternionSlerp, D3DXQuaternionSlerp, D3DXQUATERNION*,                              \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2, FLOAT t),                  \
    (pOut, pQ1, pQ2, t))                                                                                     \
  X(36, quaternionBaryCentric, QuaternionBaryCentric, D3DXQuaternionBaryCentric, D3DXQUATERNION*,            \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2, const D3DXQUATERNION* pQ3, \
     FLOAT f, FLOAT g),                                                                                      \
    (pOut, pQ1, pQ2, pQ3, f, g))                                                                             \
  X(37, matrixTranspose, MatrixTranspose, D3DXMatrixTranspose, D3DXMATRIX*,                                  \
    (D3DXMATRIX * pOut, const D3DXMATRIX* pM), (pOut, pM))                                                   \
  X(38, matrixRotationQuaternion, MatrixRotationQuaternion, D3DXMatrixRotationQuaternion, D3DXMATRIX*,       \
    (D3DXMATRIX * pOut, const D3DXQUATERNION* pQ), (pOut, pQ))                                               \
  X(39, matrixTransformation, MatrixTransformation, D3DXMatrixTransformation, D3DXMATRIX*,                   \
    (D3DXMATRIX * pOut, const D3DXVECTOR3* pScalingCenter, const D3DXQUATERNION* pScalingRotation,           \
     const D3DXVECTOR3* pScaling, const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,       \
     const D3DXVECTOR3* pTranslation),                                                                       \
    (pOut, pScalingCenter, pScalingRotation, pScaling, pRotationCenter, pRotation, pTranslation))            \
  X(40, matrixRotationYawPitchRoll, MatrixRotationYawPitchRoll, D3DXMatrixRotationYawPitchRoll, D3DXMATRIX*, \
    (D3DXMATRIX * pOut, FLOAT yaw, FLOAT pitch, FLOAT roll), (pOut, yaw, pitch, roll))                       \
  X(41, matrixAffineTransformation, MatrixAffineTransformation, D3DXMatrixAffineTransformation, D3DXMATRIX*, \
    (D3DXMATRIX * pOut, FLOAT scaling, const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,  \
     const D3DXVECTOR3* pTranslation),                                                                       \
    (pOut, scaling, pRotationCenter, pRotation, pTranslation))                                               \
  X(42, matrixRotationAxis, MatrixRotationAxis, D3DXMatrixRotationAxis, D3DXMATRIX*,                         \
    (D3DXMATRIX * pOut, const D3DXVECTOR3* pV, FLOAT angle), (pOut, pV, angle))                              \
  X(43, quaternionSquad, QuaternionSquad, D3DXQuaternionSquad, D3DXQUATERNION*,                              \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pA, const D3DXQUATERNION* pB,   \
     const D3DXQUATERNION* pC, FLOAT t),                                                                     \
    (pOut, pQ1, pA, pB, pC, t))                                                                              \
  X(44, quaternionInverse, QuaternionInverse, D3DXQuaternionInverse, D3DXQUATERNION*,                        \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ), (pOut, pQ))                                           \
  X(45, quaternionSquadSetup, QuaternionSquadSetup, D3DXQuaternionSquadSetup, void,                          \
    (D3DXQUATERNION * pAOut, D3DXQUATERNION * pBOut, D3DXQUATERNION * pCOut, const D3DXQUATERNION* pQ0,      \
     const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2, const D3DXQUATERNION* pQ3),                       \
    (pAOut, pBOut, pCOut, pQ0, pQ1, pQ2, pQ3))                                                               \
  X(46, vec2Normalize, Vec2Normalize, D3DXVec2Normalize, D3DXVECTOR2*,                                       \
    (D3DXVECTOR2 * pOut, const D3DXVECTOR2* pV), (pOut, pV))                                                 \
  X(47, vec2CatmullRom, Vec2CatmullRom, D3DXVec2CatmullRom, D3DXVECTOR2*,                                    \
    (D3DXVECTOR2 * pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,             \
     const D3DXVECTOR2* pV3, FLOAT s),                                                                       \
    (pOut, pV0, pV1, pV2, pV3, s))                                                                           \
  X(48, vec2BaryCentric, Vec2BaryCentric, D3DXVec2BaryCentric, D3DXVECTOR2*,                                 \
    (D3DXVECTOR2 * pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, FLOAT f,    \
     FLOAT g),                                                                                               \
    (pOut, pV1, pV2, pV3, f, g))                                                                             \
  X(49, vec3Hermite, Vec3Hermite, D3DXVec3Hermite, D3DXVECTOR3*,                                             \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1, const D3DXVECTOR3* pV2,             \
     const D3DXVECTOR3* pT2, FLOAT s),                                                                       \
    (pOut, pV1, pT1, pV2, pT2, s))                                                                           \
  X(50, vec3CatmullRom, Vec3CatmullRom, D3DXVec3CatmullRom, D3DXVECTOR3*,                                    \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,             \
     const D3DXVECTOR3* pV3, FLOAT s),                                                                       \
    (pOut, pV0, pV1, pV2, pV3, s))                                                                           \
  X(51, vec3BaryCentric, Vec3BaryCentric, D3DXVec3BaryCentric, D3DXVECTOR3*,                                 \
    (D3DXVECTOR3 * pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, FLOAT f,    \
     FLOAT g),                                                                                               \
    (pOut, pV1, pV2, pV3, f, g))                                                                             \
  X(52, vec4Hermite, Vec4Hermite, D3DXVec4Hermite, D3DXVECTOR4*,                                             \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1, const D3DXVECTOR4* pV2,             \
     const D3DXVECTOR4* pT2, FLOAT s),                                                                       \
    (pOut, pV1, pT1, pV2, pT2, s))                                                                           \
  X(53, vec4CatmullRom, Vec4CatmullRom, D3DXVec4CatmullRom, D3DXVECTOR4*,                                    \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,             \
     const D3DXVECTOR4* pV3, FLOAT s),                                                                       \
    (pOut, pV0, pV1, pV2, pV3, s))                                                                           \
  X(54, vec4BaryCentric, Vec4BaryCentric, D3DXVec4BaryCentric, D3DXVECTOR4*,                                 \
    (D3DXVECTOR4 * pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, FLOAT f,    \
     FLOAT g),                                                                                               \
    (pOut, pV1, pV2, pV3, f, g))                                                                             \
  X(55, quaternionLn, QuaternionLn, D3DXQuaternionLn, D3DXQUATERNION*,                                       \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ), (pOut, pQ))                                           \
  X(56, quaternionExp, QuaternionExp, D3DXQuaternionExp, D3DXQUATERNION*,                                    \
    (D3DXQUATERNION * pOut, const D3DXQUATERNION* pQ), (pOut, pQ))

namespace zentu {

// Must equal the number of X entries in ZENTU_MATH_OPS, indexes 0 through 56. MathEntryName bounds
// its lookup with it, while the name array, the table members and the MathTableEntry cases are all
// generated from the list. Adding an operation therefore means adding an X line with the next
// index and raising this count by one.
constexpr int kMathEntryCount = 57;

// Processor kinds that InitMathDispatch answers.
constexpr DWORD kProcessorUninitialised = 0xFFFF;
// Reported when the switch disables the processor sets or when no feature test passes; the table
// then holds only the base implementations.
constexpr DWORD kProcessorBase = 0;
// Chosen first whenever the 3DNow! feature test passes, ahead of SSE2 and SSE.
constexpr DWORD kProcessor3DNow = 1;
// The numbers are not in priority order: SSE2 (2) is preferred over SSE (3). Only these two kinds
// receive the AVX forms of the matrix products.
constexpr DWORD kProcessorSse2 = 2;
// Chosen only when neither 3DNow! nor SSE2 is reported.
constexpr DWORD kProcessorSse = 3;

// Processor-feature numbers of the feature test.
constexpr DWORD kFeatureSse = 6;    // PF_XMMI_INSTRUCTIONS_AVAILABLE
// HasProcessorFeature answers only 6, 7 and 10. On NT, features other than SSE2 go straight to the
// system's feature query, so these values must stay equal to the PF_ constants named beside them.
constexpr DWORD kFeature3DNow = 7;  // PF_3DNOW_INSTRUCTIONS_AVAILABLE
// On NT this feature is tested through cpuid leaf 1 instead of the system query.
constexpr DWORD kFeatureSse2 = 10;  // PF_XMMI64_INSTRUCTIONS_AVAILABLE

// One function pointer per dispatched operation, in table order.
struct MathTable {
// Expands each X into a pointer member, for example FLOAT (*matrixDeterminant)(const D3DXMATRIX*
// pM), giving 57 members. They follow the list's index order, which kStubTable's aggregate
// initialiser and the index-based lookups rely on.
#define ZENTU_TABLE_MEMBER(index, name, fn, publicName, ret, params, args) ret(*name) params;
  ZENTU_MATH_OPS(ZENTU_TABLE_MEMBER)
#undef ZENTU_TABLE_MEMBER
};

// An entry of the table as an untyped pointer, for comparing entries by index.
using AnyMathFn = void (*)();
// Returns the entry at index cast to AnyMathFn, or nullptr outside 0 to kMathEntryCount - 1. For
// example, comparing entry 3 of ActiveMathTable with entry 3 of a table filled by FillBaseSet
// shows whether MatrixMultiply was replaced by a processor set.
AnyMathFn MathTableEntry(const MathTable& table, int index);
// Gives the public function name for an index, for example D3DXMatrixfDeterminant for 11, and an
// empty string for an index out of range.
const char* MathEntryName(int index);

// Declares the portable implementations in namespace base under the fn names, for example
// base::MatrixMultiply; FillBaseSet points every table entry at these.
#define ZENTU_DECLARE_OP(index, name, fn, publicName, ret, params, args) ret fn params;
namespace base {
ZENTU_MATH_OPS(ZENTU_DECLARE_OP)
}
#undef ZENTU_DECLARE_OP

// The implementation sets. Each apply function replaces exactly the entries of its set.
void FillBaseSet(MathTable& table);
// The apply functions only overwrite entries, so they must run after FillBaseSet; any entry they
// leave out must already point at base code.
void ApplySseSet(MathTable& table);
void ApplySse2Set(MathTable& table);
// Needs MMX and 3DNow! on the processor; InitMathDispatch reaches it only through Select3DNow.
void Apply3DNowSet(MathTable& table);
// Runs after Apply3DNowSet and only when extended 3DNow! and extended MMX are both reported, so
// wherever both fill the same entry the extended form is the one that stays.
void ApplyExtended3DNowSet(MathTable& table);
// The 256-bit forms of D3DXMatrixMultiply and D3DXMatrixMultiplyTranspose; the SSE and SSE2 sets take
// them when the processor has AVX (processorHasAvx). Does nothing in builds without processor variants.
void ApplyAvxForms(MathTable& table);

// The feature test behind the choice of set (feature 6, 7 or 10; any other number is absent).
bool HasProcessorFeature(DWORD feature);

// The live table (stubs until the first math call) and the processor kind it was filled for.
const MathTable& ActiveMathTable();
// Answers kProcessorUninitialised before the first math call; afterwards one of the four processor
// kinds, or whatever kind SetMathTableForTesting stored.
DWORD MathProcessorKind();

// Test hooks: back to the state before the first math call (stubs, kind 0xFFFF, MMX state -1); or
// a table filled directly with one set, bypassing the feature test.
void ResetMathDispatchForTesting();
// Replaces the whole table and the kind together; the MMX state is left as it is.
void SetMathTableForTesting(const MathTable& table, DWORD kind);

// Fast reciprocal square root of a positive float through the 512-segment table.
struct RsqrtSegment {
  // Each entry of kRsqrtTable is this pair of floats; the declared array size fixes the segment
  // count at 512.
  float slope;
  float intercept;
};
// Declared with its bound so that sizeof and index checks see 512 entries; the definition must
// have the same count.
extern const RsqrtSegment kRsqrtTable[512];
float FastRsqrt(float q);

// Shared thresholds.
constexpr float kNearOneEpsilon = 1.1920929e-7f;      // 2^-23
// 2^-126 is the smallest normal float, so TinySquare treats zero, denormal and negative squares
// alike.
constexpr float kTinySquare = 1.17549435e-38f;        // 2^-126
constexpr float kVec3NearOne = 9.9999997e-6f;         // the float nearest 1e-5
constexpr float kSseNormalizeFloor = 1.4210855e-14f;  // 2^-46

// True within 2^-23 of 1, bounds included. 1 + 2^-23, the next float above 1, passes, while 1 +
// 2^-22 fails. Below 1, where floats are twice as dense, 1 - 2^-23 is the last passing value. NaN
// compares false both ways and fails.
inline bool NearOne(float f) {
  float d = f - 1.0f;
  return d >= -kNearOneEpsilon && d <= kNearOneEpsilon;
}
// The same band around 0: both zeros, every denormal and exactly 2^-23 pass; NaN fails.
inline bool NearZero(float f) {
  return f >= -kNearOneEpsilon && f <= kNearOneEpsilon;
}
// Written as !(q > kTinySquare) instead of q <= kTinySquare, so NaN counts as tiny. Zero,
// negatives, denormals and exactly 2^-126 are tiny too, while 2^-125 is not.
inline bool TinySquare(float q) {
  return !(q > kTinySquare);
}

// Copies the bytes instead of casting pointers, which keeps the type punning defined;
// FloatBits(1.0f) is 0x3F800000 and FloatBits(-0.0f) is 0x80000000.
inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
// The inverse of FloatBits: BitsFloat(FloatBits(f)) gives back f for ordinary values.
inline float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace zentu
