// Mesh operations on meshes made from arbitrary bytes: indices past the vertices, partly unused
// faces, corrupt adjacency and point representatives, odd formats. Every operation must fail
// cleanly or succeed without touching memory outside the mesh.
//
// Layout of an input: byte 0 options (bit 0 32-bit indices, bit 1 format with normal and texture),
// byte 1 vertex count, byte 2 face count, then floats for positions, then indices, then the rest as
// adjacency / representative / declaration words (zero-padded where the input is short).
#include <cstdint>
#include <cstring>
#include <vector>

#include "d3dx/mesh/build_mesh.h"
#include "d3dx/mesh/mesh_internal.h"
#include "fuzz/support/headless.h"

namespace {

// Bytes past the end read as zero, so any input, even an empty one, makes a complete case.
// `word()` puts the first byte lowest: bytes 01 02 followed by the end of input give 0x00000201.
struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(at < size ? data[at++] : 0) << (8 * i);
    return w;
  }
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

// Builds adjacency and point representatives from the mesh itself, then overwrites them with
// byte-driven values and repeats the conversions and normals. It then draws, clones, merges,
// optimizes and runs the declarator conversions. The steps read the input in this order, so
// reordering them changes what every later byte means.
void exercise(ID3DXMesh* mesh, IDirect3DDevice8* device, Reader& in) {
  DWORD faces = mesh->GetNumFaces(), vertices = mesh->GetNumVertices();
  // The sizes match what the methods fill: three adjacency entries per face and one representative
  // per vertex.
  std::vector<DWORD> adjacency(size_t(faces) * 3), reps(vertices);
  mesh->GenerateAdjacency(0.0f, adjacency.data());
  // The epsilon runs from 0 to 255/64; for example, byte 128 gives 2.0.
  mesh->GenerateAdjacency(float(in.byte()) / 64.0f, adjacency.data());
  mesh->ConvertAdjacencyToPointReps(adjacency.data(), reps.data());
  D3DXComputeNormals(mesh, adjacency.data());
  // Corrupt inputs from the bytes.
  for (DWORD& a : adjacency) a = in.word() % (faces + 2);
  // The modulus lets a representative equal `vertices`, one past the last vertex. The adjacency
  // entries above likewise reach `faces` and `faces + 1`.
  for (DWORD& r : reps) r = in.word() % (vertices + 1);
  mesh->ConvertAdjacencyToPointReps(adjacency.data(), reps.data());
  // Converts the corrupt representatives back, overwriting the adjacency that the normals then
  // use.
  mesh->ConvertPointRepsToAdjacency(reps.data(), adjacency.data());
  D3DXComputeNormals(mesh, adjacency.data());
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(0, &attributes);
  // Ids 0..2 make up to three subsets, and `DrawSubset(1)` draws whichever faces got id 1.
  for (DWORD f = 0; f < faces; ++f) attributes[f] = in.byte() % 3;
  mesh->UnlockAttributeBuffer();
  mesh->DrawSubset(1);
  ID3DXMesh* clone = nullptr;
  // Flipping `D3DXMESH_32BIT` changes the index width. The target format, blend weights with a
  // UBYTE4 last beta and one texture coordinate, differs from the source layout.
  if (SUCCEEDED(mesh->CloneMeshFVF(mesh->GetOptions() ^ D3DXMESH_32BIT,
                                   D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_TEX1, device, &clone))) {
    clone->DrawSubset(0);
    ID3DXMesh* merged = nullptr;
    // Merges the mesh with its own clone, which has a different index width and vertex format.
    if (SUCCEEDED(zentu::MergeMeshes(mesh, nullptr, nullptr, 0, clone, nullptr, nullptr, 0, device, &merged,
                                     nullptr, nullptr, nullptr)))
      merged->Release();
    clone->Release();
  }
  // Optimisation with the corrupt adjacency, into a new mesh and then in place.
  const DWORD kFlags[] = {D3DXMESHOPT_COMPACT, D3DXMESHOPT_ATTRSORT, D3DXMESHOPT_VERTEXCACHE,
                          D3DXMESHOPT_STRIPREORDER, D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_IGNOREVERTS};
  // Picks one of the five flag sets with `byte % 5`.
  DWORD flags = kFlags[in.byte() % 5];
  std::vector<DWORD> faceRemap(faces);
  std::vector<DWORD> adjacencyOut(adjacency.size());
  ID3DXMesh* optimized = nullptr;
  ID3DXBuffer* vertexRemap = nullptr;
  // Optimizes into a new mesh, using the adjacency corrupted above as input.
  if (SUCCEEDED(mesh->Optimize(flags, adjacency.data(), adjacencyOut.data(), faceRemap.data(), &vertexRemap,
                               &optimized))) {
    optimized->DrawSubset(1);
    optimized->Release();
    vertexRemap->Release();
  }
  // Passes the same array as both the adjacency input and output.
  if (SUCCEEDED(mesh->OptimizeInplace(flags, adjacency.data(), adjacency.data(), faceRemap.data(), nullptr)))
    mesh->DrawSubset(1);
  // Filled with arbitrary words, so no end token is guaranteed anywhere in the array.
  DWORD tokens[MAX_FVF_DECL_SIZE + 4];
  for (DWORD& t : tokens) t = in.word();
  DWORD fvf = 0;
  D3DXFVFFromDeclarator(tokens, &fvf);
  // Reads `tokens[1]` as an FVF and writes its declarator back over the same array.
  D3DXDeclaratorFromFVF(tokens[1], tokens);
}

// Builds a mesh from loader records. Each index, base vertex and corner may equal `count`, one
// past the last vertex. Bits of `mode` choose whether an FVF data record and file adjacency are
// passed.
void buildFromRecords(IDirect3DDevice8* device, Reader& in) {
  // Both counts lie in 1..16; the +1 keeps zero out, so `count` is never a zero divisor below.
  uint32_t count = in.byte() % 16 + 1, triangles = in.byte() % 16 + 1;
  std::vector<zentu::LoadVertex> vertices = zentu::MakeLoadVertices(count);
  for (auto& v : vertices) {
    for (float& p : v.position) p = float(int8_t(in.byte()));
    // The second byte is read only when the flag byte is odd.
    if (in.byte() & 1) v.baseVertex = in.byte() % (count + 1);
  }
  std::vector<zentu::LoadFace> faces(triangles);
  std::vector<zentu::LoadCorner> corners;
  for (uint32_t t = 0; t < triangles; ++t) {
    for (uint32_t& i : faces[t].indices) i = in.byte() % (count + 1);
    // Keeps only bits 2 and 3 of the byte.
    faces[t].flags = in.byte() & 0x0C;
    faces[t].normalGroup = in.byte() % 3;
    faces[t].attribId = in.byte();
    zentu::LoadCorner c;
    // Each triangle gets one corner, whose vertex may also be one past the last.
    c.vertex = in.byte() % (count + 1);
    c.face = t;
    c.flags = 1;
    c.normal[0] = float(int8_t(in.byte()));
    corners.push_back(c);
  }
  zentu::FvfDataRecord data;
  data.fvf = D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_TEX1;
  // The data record gets 0..255 bytes.
  data.data.resize(in.byte());
  // For example, 10 bytes and count 3 give 40 / 3 = 13.
  data.bytesPerVertex = UINT(data.data.size() * 4 / count);
  std::vector<DWORD> fileAdjacency(size_t(triangles) * 3);
  // Entries reach `triangles`, one past the last face.
  for (DWORD& a : fileAdjacency) a = in.byte() % (triangles + 1);
  uint8_t mode = in.byte();
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* adjacency = nullptr;
  // Mode bit 0 passes the data record, bit 1 goes through as the flag argument, and bit 2 passes
  // the file adjacency.
  if (SUCCEEDED(zentu::BuildMesh(faces, vertices, corners, (mode & 1) ? &data : nullptr, mode & 2,
                                 (mode & 4) ? &fileAdjacency : nullptr, 0,
                                 D3DFVF_XYZB1 | D3DFVF_NORMAL | D3DFVF_TEX2, device, &mesh, &adjacency))) {
    mesh->Release();
    adjacency->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  uint8_t flags = in.byte();
  // Both counts lie in 1..64.
  DWORD vertices = in.byte() % 64 + 1, faces = in.byte() % 64 + 1;
  DWORD options = D3DXMESH_SYSTEMMEM | ((flags & 1) ? D3DXMESH_32BIT : 0);
  // Bit 1 adds a texture coordinate to position and normal.
  DWORD fvf = (flags & 2) ? D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 : D3DFVF_XYZ | D3DFVF_NORMAL;
  // "index16" (MaxVertexIndex 0xFFFF, no 32-bit indices) takes the software draw path.
  IDirect3DDevice8* device = zentu::fuzz::HeadlessDevice((flags & 4) ? "index16" : "default");
  // Without a device no case runs, and the input counts as passing.
  if (!device) return 0;
  ID3DXMesh* mesh = nullptr;
  if (SUCCEEDED(D3DXCreateMeshFVF(faces, vertices, options, fvf, device, &mesh))) {
    BYTE* v = nullptr;
    mesh->LockVertexBuffer(0, &v);
    // The stride is 24 bytes for position plus normal, and 32 with a two-float texture coordinate.
    UINT stride = D3DXGetFVFVertexSize(fvf);
    for (DWORD i = 0; i < vertices; ++i)
      for (int k = 0; k < 3; ++k) {
        // Only the three position floats are written, each a signed byte divided by 4, in the
        // range -32..31.75.
        float p = float(int8_t(in.byte())) / 4.0f;
        std::memcpy(v + size_t(i) * stride + 4 * k, &p, 4);
      }
    mesh->UnlockVertexBuffer();
    BYTE* ib = nullptr;
    mesh->LockIndexBuffer(0, &ib);
    for (DWORD i = 0; i < faces * 3; ++i) {
      uint8_t b = in.byte();
      // For example, 10 vertices and byte 200 give 200 % 14 = 4. Results reach `vertices + 3`, and
      // 0xFF gives all bits set.
      DWORD index = b == 0xFF ? 0xFFFFFFFF : b % (vertices + 4);  // some past the vertices, some unused
      // The 16-bit path truncates, so 0xFFFFFFFF is stored as 0xFFFF.
      if (options & D3DXMESH_32BIT)
        reinterpret_cast<DWORD*>(ib)[i] = index;
      else
        reinterpret_cast<WORD*>(ib)[i] = WORD(index);
    }
    mesh->UnlockIndexBuffer();
    // `exercise` reads on from where the vertex and index bytes ended.
    exercise(mesh, device, in);
    mesh->Release();
  }
  // Runs on the remaining bytes whether or not the mesh above was created.
  buildFromRecords(device, in);
  return 0;
}
