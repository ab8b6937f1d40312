// Live-object counts of the mesh module's reference-counted classes, kept in the one registry.
#include "d3dx/mesh/mesh_internal.h"
#include "platform/system/live_objects.h"

namespace zentu {

LiveCounter& LiveCounterOf(TalliedKind kind) {
  static LiveCounter meshes("ID3DXMesh");
  static LiveCounter buffers("ID3DXBuffer");
  return kind == TalliedKind::Mesh ? meshes : buffers;
}

long LiveObjects(TalliedKind kind) {
  return static_cast<long>(LiveCounterOf(kind).Count());
}

}  // namespace zentu
