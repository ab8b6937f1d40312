// The mesh loader's template sets: the built-in standard set matches its text form and the length
// of the standard encoding; all three register in order and describe the data the loader reads.
#include <cstring>

#include "standard_templates_text.h"
#include "xfile_test_support.h"
#include "xfile_writer.h"

namespace zentu::test {
namespace {

// Uses the base fixture unchanged: each test starts with reader_ already holding the mesh loader's
// sets, and ends by checking that no reader object is left alive.
class XFileTemplates : public XFileTest {};

// The built-in standard set must equal, byte for byte, what the writer produces from the text form
// with 64-bit floats. If the text or the writer changes, the array has to be regenerated.
TEST_F(XFileTemplates, StandardSetIsTheGeneratedBinaryEncoding) {
  std::vector<uint8_t> generated = textToBinary(kStandardTemplatesText, 64);
  const XTemplateSet& builtIn = kXTemplateSets[0];
  // The length is pinned and checked with ASSERT before the memcmp below, so a size mismatch stops
  // the test instead of letting the compare run past the end of either buffer.
  ASSERT_EQ(builtIn.size, 3278u);
  ASSERT_EQ(generated.size(), builtIn.size) << "regenerate with zentu_xfile_template_dump";
  EXPECT_EQ(std::memcmp(generated.data(), builtIn.data, builtIn.size), 0)
      << "regenerate with zentu_xfile_template_dump";
  // The built-in set starts with a version 0302, binary, 64-bit-float header. It has already
  // matched the generated bytes, so the writer emits this same header for the standard text.
  EXPECT_EQ(std::memcmp(builtIn.data, "xof 0302bin 0064", 16), 0);
  // Every set after the first is carried as 0303 text with 32-bit floats. Its last byte is not a
  // NUL, so size counts only the text and no terminator.
  for (int i = 1; i < kXTemplateSetCount; ++i) {
    EXPECT_EQ(std::memcmp(kXTemplateSets[i].data, "xof 0303txt 0032", 16), 0) << i;
    EXPECT_NE(static_cast<const char*>(kXTemplateSets[i].data)[kXTemplateSets[i].size - 1], '\0') << i;
  }
}

TEST_F(XFileTemplates, SetsRegisterOnlyInOrder) {
  // The skinning set uses Matrix4x4 and Vector from the standard set.
  Ref<IDirectXFile> fresh;
  // A reader with nothing registered, unlike reader_, so this set meets no standard templates.
  ASSERT_EQ(DirectXFileCreate(fresh.Put()), S_OK);
  const XTemplateSet& skin = kXTemplateSets[1];
  // The set registers on its own. The Patch object then opens, while the PatchMesh object below is
  // refused with DXFILEERR_NOTEMPLATE on this reader.
  ASSERT_EQ(fresh->RegisterTemplates(const_cast<void*>(skin.data), skin.size), S_OK);
  Ref<IDirectXFileEnumObject> e;
  std::string file = "xof 0303txt 0032\nPatch { 3; 0, 1, 2; }\n";
  // memory points into file's own buffer. It is rebuilt after file is reassigned because that
  // assignment may move the characters.
  DXFILELOADMEMORY memory{file.data(), static_cast<DWORD>(file.size())};
  EXPECT_EQ(fresh->CreateEnumObject(&memory, DXFILELOAD_FROMMEMORY, e.Put()), S_OK);
  file = "xof 0303txt 0032\nPatchMesh { 0; 0; }\n";
  memory = {file.data(), static_cast<DWORD>(file.size())};
  EXPECT_EQ(fresh->CreateEnumObject(&memory, DXFILELOAD_FROMMEMORY, e.Put()), DXFILEERR_NOTEMPLATE);

  // Data objects are not templates; a failing set leaves the registry unchanged.
  std::string notTemplates = "xof 0303txt 0032\nFrame { }";
  EXPECT_EQ(reader_->RegisterTemplates(notTemplates.data(), static_cast<DWORD>(notTemplates.size())),
            DXFILEERR_PARSEERROR);
  // A null pointer with zero size is refused as a bad value, not as a parse error.
  EXPECT_EQ(reader_->RegisterTemplates(nullptr, 0), DXFILEERR_BADVALUE);
}

// Every reader that registers the same sets in the same order shares one parsed table per step; the
// same bytes on another base give another table, and a refused set is refused again.
TEST_F(XFileTemplates, RegisteredSetsAreParsedOnceAndShared) {
  // Wraps registeredTable for a base table and a set, expecting S_OK and returning the shared
  // table. The checks below then compare tables by pointer identity, not by content.
  auto table = [](const std::shared_ptr<const xfile::TemplateTable>& base, const XTemplateSet& set) {
    std::shared_ptr<const xfile::TemplateTable> out;
    EXPECT_EQ(xfile::registeredTable(base, static_cast<const uint8_t*>(set.data), set.size, &out), S_OK);
    return out;
  };
  auto standard = table(nullptr, kXTemplateSets[0]);
  ASSERT_TRUE(standard);
  // The same bytes on the same base give the very same pointer, so the set is parsed only once.
  EXPECT_EQ(table(nullptr, kXTemplateSets[0]), standard);
  EXPECT_EQ(standard->byName.size(), 35u);
  auto skin = table(standard, kXTemplateSets[1]);
  EXPECT_EQ(table(standard, kXTemplateSets[1]), skin);
  EXPECT_EQ(skin->byName.size(), 41u);
  // The layered table holds the base's Mesh entry itself rather than a separate copy.
  EXPECT_EQ(skin->byName.at("Mesh"), standard->byName.at("Mesh"));
  auto skinAlone = table(nullptr, kXTemplateSets[1]);
  // Same skin bytes but a null base, so the result is a distinct table.
  EXPECT_NE(skinAlone, skin);
  EXPECT_EQ(skinAlone->byName.size(), 6u);

  // A set that declares a template again replaces it, in the set and over the base.
  std::string again =
      "xof 0303txt 0032\n"
      "template Vector { <AAAAAAAA-0000-0000-0000-00000000000A> DWORD a; }\n"
      "template Vector { <AAAAAAAA-0000-0000-0000-00000000000B> DWORD a; DWORD b; }\n";
  std::shared_ptr<const xfile::TemplateTable> replaced;
  ASSERT_EQ(xfile::registeredTable(standard, reinterpret_cast<const uint8_t*>(again.data()), again.size(),
                                   &replaced),
            S_OK);
  // Dropping the other tables first shows that replaced keeps alive everything it needs on its
  // own.
  standard.reset();
  skin.reset();
  const xfile::Template& vector = *replaced->byName.at("Vector");
  // The second declaration wins: its id ends in 0x0B and it has two members. The count stays at 35
  // because Vector is replaced, not added.
  EXPECT_EQ(vector.id.Data4[7], 0x0B);
  EXPECT_EQ(vector.members.size(), 2u);
  EXPECT_EQ(replaced->byName.size(), 35u);
  standard = table(nullptr, kXTemplateSets[0]);

  // Ends inside the template body, before its closing brace.
  std::string broken = "xof 0303txt 0032\ntemplate T { <AAAAAAAA-0000-0000-0000-000000000009> DWORD a";
  // Run twice, clearing the reason each time, so the second pass shows that a refused set fails
  // again with its own reason and is not served as a success.
  for (int i = 0; i < 2; ++i) {
    std::shared_ptr<const xfile::TemplateTable> out;
    ClearLastRefusal();
    EXPECT_EQ(xfile::registeredTable(standard, reinterpret_cast<const uint8_t*>(broken.data()), broken.size(),
                                     &out),
              DXFILEERR_PARSEERROR);
    EXPECT_EQ(LastRefusal(), Refusal::XUnexpectedEnd);
  }
}

TEST_F(XFileTemplates, EveryTemplateTheLoaderTestsHasItsId) {
  struct Case {
    const char* object;
    GUID id;
    DWORD size;
  };
  // Sizes are packed bytes. For example, Mesh is 4 (nVertices) + 3×12 (vectors) + 4 (nFaces) + 4 +
  // 3×4 (one face) = 60. XSkinMeshHeader is three 2-byte values = 6. Strings count as one pointer
  // each.
  const Case cases[] = {
      {"Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3; 0, 1, 2;; }", TID_D3DRMMesh,
       4 + 36 + 4 + 16},
      {"Frame { }", TID_D3DRMFrame, 0},
      {"FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }",
       TID_D3DRMFrameTransformMatrix, 64},
      {"MeshTextureCoords { 1; 0.5; 0.25;; }", TID_D3DRMMeshTextureCoords, 12},
      {"MeshMaterialList { 1; 1; 0;; }", TID_D3DRMMeshMaterialList, 12},
      {"MeshNormals { 1; 0.0; 0.0; 1.0;; 1; 3; 0, 0, 0;; }", TID_D3DRMMeshNormals, 4 + 12 + 4 + 16},
      {"MeshVertexColors { 1; 0; 0.5; 0.25; 1.0; 0.0;; }", TID_D3DRMMeshVertexColors, 4 + 20},
      {"TextureFilename { \"t.png\"; }", TID_D3DRMTextureFilename, sizeof(char*)},
      {"Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }", TID_D3DRMMaterial, 44},
      {"VertexDuplicationIndices { 2; 1; 0, 0; }", DXFILEOBJ_VertexDuplicationIndices, 16},
      {"FaceAdjacency { 3; 4294967295, 1, -1; }", DXFILEOBJ_FaceAdjacency, 16},
      {"FVFData { 258; 2; 1, 2; }", DXFILEOBJ_FVFData, 16},
      {"XSkinMeshHeader { 1; 2; 3; }", DXFILEOBJ_XSkinMeshHeader, 6},
      {"SkinWeights { \"bone\"; 1; 0; 1.0; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; "
       "}",
       DXFILEOBJ_SkinWeights, sizeof(char*) + 4 + 4 + 4 + 64},
      {"PMInfo { 1; 0; 1; 2; 0; 1; 2; 3; 4; 5; 1; 7; 8; 9; 1; 6; }", DXFILEOBJ_PMInfo,
       4 + 24 + 12 + 4 + 12 + 4 + 4},
      {"Header { 1; 0; 1; }", TID_D3DRMHeader, 8},
      {"Guid { 1; 2; 3; 1, 2, 3, 4, 5, 6, 7, 8; }", TID_D3DRMGuid, 16},
  };
  for (const Case& c : cases) {
    Ref<IDirectXFileEnumObject> e;
    ASSERT_EQ(open(std::string("xof 0303txt 0032\n") + c.object, e), S_OK) << c.object;
    Ref<IDirectXFileData> d;
    ASSERT_EQ(e->GetNextDataObject(d.Put()), S_OK) << c.object;
    const GUID* type = nullptr;
    ASSERT_EQ(d->GetType(&type), S_OK);
    // GetType hands out a pointer to the id, so the id is compared through it.
    EXPECT_EQ(*type, c.id) << c.object;
    DWORD size = 0;
    void* data = nullptr;
    // A null member name asks for the whole object's packed data.
    ASSERT_EQ(d->GetData(nullptr, &size, &data), S_OK);
    EXPECT_EQ(size, c.size) << c.object;
  }
}

TEST_F(XFileTemplates, InterfaceIdsAndQueries) {
  // The test requires these two ids to be equal.
  EXPECT_EQ(IID_IDirectXFileData, TID_D3DRMMesh);
  Ref<IDirectXFileEnumObject> e;
  ASSERT_EQ(open(kSceneText, e), S_OK);
  Ref<IDirectXFileData> d;
  ASSERT_EQ(e->GetNextDataObject(d.Put()), S_OK);
  Ref<IDirectXFileObject> asObject;
  Ref<IDirectXFileDataReference> asReference;
  // A data object answers for the base object interface but not for the reference interface.
  EXPECT_EQ(d->QueryInterface(IID_IDirectXFileObject, reinterpret_cast<void**>(asObject.Put())), S_OK);
  EXPECT_EQ(d->QueryInterface(IID_IDirectXFileDataReference, reinterpret_cast<void**>(asReference.Put())),
            E_NOINTERFACE);
  Ref<IDirectXFile> again;
  EXPECT_EQ(reader_->QueryInterface(IID_IDirectXFile, reinterpret_cast<void**>(again.Put())), S_OK);
  // Adding references to a read object is not implemented and reports E_NOTIMPL.
  EXPECT_EQ(d->AddDataReference("x", nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace zentu::test
