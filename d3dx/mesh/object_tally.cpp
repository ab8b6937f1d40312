// Live-object counts of the mesh module's reference-counted classes, kept in the one registry.
#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/live_objects.h"

namespace zentu {
namespace {

LiveCounter& CounterOf(TalliedKind kind) {
  static LiveCounter meshes("ID3DXMesh");
  static LiveCounter buffers("ID3DXBuffer");
  return kind == TalliedKind::Mesh ? meshes : buffers;
}

}  // namespace

long LiveObjects(TalliedKind kind) {
  return static_cast<long>(CounterOf(kind).Count());
}
void TallyObject(TalliedKind kind, int delta) {
  if (delta > 0)
    CounterOf(kind).Created();
  else
    CounterOf(kind).Destroyed();
}

}  // namespace zentu
