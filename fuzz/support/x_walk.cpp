/*
 * Parses the bytes as an X file with the mesh templates registered, then enumerates the top-level
 * data objects. For each it reads the type, every data byte and the name, recurses into data
 * children, and resolves references without walking them. Finally it registers the same bytes as a
 * template set. All results are ignored; each read is there for the sanitizers.
 */
#include "fuzz/support/x_walk.h"

#include <cstring>

#include "d3dx/mesh/x_templates.h"
#include "zentu/dxfile.h"

namespace zentu::fuzz {
namespace {

volatile uint8_t gSink;

void Walk(IDirectXFileData* d) {
  const GUID* type = nullptr;
  DWORD size = 0;
  void* data = nullptr;
  if (FAILED(d->GetType(&type)) || FAILED(d->GetData(nullptr, &size, &data))) return;
  uint8_t sum = 0;
  // Summing into a volatile global keeps every data byte read.
  for (DWORD i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t*>(data)[i]);
  gSink = sum;
  char name[2048];
  DWORD length = sizeof name;
  // The buffer length goes in so the name is written within 2048 bytes.
  d->GetName(name, &length);
  for (;;) {
    IDirectXFileObject* child = nullptr;
    // Any failure, including running out of children, ends the loop.
    if (FAILED(d->GetNextObject(&child))) break;
    IDirectXFileData* childData = nullptr;
    IDirectXFileDataReference* ref = nullptr;
    if (SUCCEEDED(child->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&childData)))) {
      Walk(childData);
      childData->Release();
    } else if (SUCCEEDED(
                   child->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(&ref)))) {
      IDirectXFileData* target = nullptr;
      // Targets are walked one level only: references may form cycles.
      if (SUCCEEDED(ref->Resolve(&target))) {
        // Only the target's data is read; walking it could loop through cyclic references.
        target->GetData(nullptr, &size, &data);
        target->Release();
      }
      ref->Release();
    }
    child->Release();
  }
}

}  // namespace

void WalkXFile(const uint8_t* bytes, size_t size) {
  IDirectXFile* reader = nullptr;
  if (FAILED(DirectXFileCreate(&reader))) return;
  RegisterXTemplates(reader);
  // The struct takes a non-const pointer, hence the cast; `size` is narrowed to a DWORD.
  DXFILELOADMEMORY memory{const_cast<uint8_t*>(bytes), static_cast<DWORD>(size)};
  IDirectXFileEnumObject* e = nullptr;
  if (SUCCEEDED(reader->CreateEnumObject(&memory, DXFILELOAD_FROMMEMORY, &e))) {
    for (;;) {
      IDirectXFileData* d = nullptr;
      if (FAILED(e->GetNextDataObject(&d))) break;
      Walk(d);
      d->Release();
    }
    e->Release();
  }
  // The same bytes as a template set.
  reader->RegisterTemplates(const_cast<uint8_t*>(bytes), static_cast<DWORD>(size));
  reader->Release();
}

}  // namespace zentu::fuzz
