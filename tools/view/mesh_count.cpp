// Counting Mesh objects: the file is walked with the .x reader the way the mesh loader walks it,
// frames depth first, references and binary objects skipped.
#include "tools/view/mesh_count.h"

#include "d3dx/core/ref.h"
#include "d3dx/mesh/x_templates.h"
#include "zentu/dxfile.h"

namespace zentu {
namespace {

DWORD CountIn(IDirectXFileData* object) {
  const GUID* type = nullptr;
  if (FAILED(object->GetType(&type)) || type == nullptr) return 0;
  if (*type == TID_D3DRMMesh) return 1;
  if (*type != TID_D3DRMFrame) return 0;
  DWORD count = 0;
  for (;;) {
    Ref<IDirectXFileObject> child;
    if (FAILED(object->GetNextObject(child.Put()))) return count;
    Ref<IDirectXFileData> data;
    if (FAILED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(data.Put())))) continue;
    count += CountIn(data.Get());
  }
}

}  // namespace

DWORD CountMeshObjects(const std::string& path) {
  Ref<IDirectXFile> reader;
  if (FAILED(DirectXFileCreate(reader.Put())) || !reader) return 0;
  for (const XTemplateSet& set : kXTemplateSets)
    if (FAILED(reader->RegisterTemplates(const_cast<void*>(set.data), set.size))) return 0;
  Ref<IDirectXFileEnumObject> objects;
  if (FAILED(reader->CreateEnumObject(const_cast<char*>(path.c_str()), DXFILELOAD_FROMFILE, objects.Put())))
    return 0;
  DWORD count = 0;
  for (;;) {
    Ref<IDirectXFileData> object;
    if (FAILED(objects->GetNextDataObject(object.Put()))) return count;
    count += CountIn(object.Get());
  }
}

}  // namespace zentu
