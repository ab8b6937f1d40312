// Each shape builder's mesh, made on the platform's device, drawn lit and compared with a reference
// image; the closed ones also drawn unculled, which the depth test must make look the same.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "support/headless_device.h"
#include "tests/platform/render/render_fixture.h"
#include "zentu/d3dx_mesh.h"

namespace zentu::test {
namespace {

constexpr float kPi = 3.14159265f;

// Holds the mesh's vertex and index bytes so that they outlive the device that built the mesh.
// wide marks 32-bit indices.
struct MeshCopy {
  std::vector<BYTE> vertices;
  std::vector<BYTE> indices;
  DWORD vertexCount = 0, faceCount = 0;
  bool wide = false;
};

void Copy(ID3DXMesh* mesh, MeshCopy* out) {
  out->vertexCount = mesh->GetNumVertices();
  out->faceCount = mesh->GetNumFaces();
  out->wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  // Assumes 24-byte vertices: six floats of position and normal, matching the stride and FVF in
  // Draw.
  out->vertices.resize(size_t(out->vertexCount) * 24);
  // Three indices per face, at 4 or 2 bytes each. Twelve 16-bit faces, for example, take 72 bytes.
  out->indices.resize(size_t(out->faceCount) * 3 * (out->wide ? 4 : 2));
  BYTE* data = nullptr;
  // An ASSERT here returns only from Copy, so the caller checks HasFatalFailure afterwards.
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  std::memcpy(out->vertices.data(), data, out->vertices.size());
  mesh->UnlockVertexBuffer();
  ASSERT_EQ(mesh->LockIndexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
  std::memcpy(out->indices.data(), data, out->indices.size());
  mesh->UnlockIndexBuffer();
}

struct ShapeScene {
  const char* name;
  std::function<HRESULT(IDirect3DDevice8*, ID3DXMesh**)> build;
  float yaw, pitch, distance;
  bool closed;
};

class ShapeImages : public RenderTest {
 protected:
  // The mesh bytes are wrapped as buffer views under fixed keys, 40 for vertices and 41 for
  // indices. The index format follows the width the copy recorded.
  Image Draw(const MeshCopy& mesh, const ShapeScene& scene, DWORD cull) {
    BufferView vb{{40, 1}, mesh.vertices.data(), uint32_t(mesh.vertices.size()), D3DFMT_VERTEXDATA};
    BufferView ib{{41, 1},
                  mesh.indices.data(),
                  uint32_t(mesh.indices.size()),
                  mesh.wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16};
    clear(0xFF182028);
    // Sets a 60° vertical field of view with square pixels; near is 0.5 and far is 100.
    state.projection = perspectiveFovLH(kPi / 3, 1.0f, 0.5f, 100.0f);
    // The mesh turns about its own origin first and is then pushed out along z, so distance is its
    // depth in front of the camera.
    state.world = multiply(rotationYX(scene.yaw, scene.pitch), translation(0, 0, scene.distance));
    state.material.Diffuse = {0.9f, 0.6f, 0.25f, 1};
    state.material.Ambient = {0.9f, 0.6f, 0.25f, 1};
    state.lights[0].Type = D3DLIGHT_DIRECTIONAL;
    state.lights[0].Diffuse = {1, 1, 1, 1};
    state.lights[0].Direction = {0.5f, -0.6f, 1.0f};
    state.lightEnabled[0] = true;
    // Adds a dim grey ambient so that faces turned away from the light still show the material
    // colour.
    state.renderStates[D3DRS_AMBIENT] = 0x00282828;
    state.renderStates[D3DRS_CULLMODE] = cull;
    state.stream = &vb;
    // This stride must match the 24 bytes per vertex that Copy assumed.
    state.streamStride = 24;
    state.indices = &ib;
    state.fvf = D3DFVF_XYZ | D3DFVF_NORMAL;
    renderer->drawIndexedPrimitive(state, D3DPT_TRIANGLELIST, 0, mesh.vertexCount, 0, mesh.faceCount);
    return capture();
  }
};

// Each scene has its own yaw, pitch and distance. Only the polygon is marked open, so it skips the
// unculled comparison.
const ShapeScene kScenes[] = {
    {"shape_box", [](auto d, auto m) { return D3DXCreateBox(d, 1.4f, 1.0f, 0.8f, m, nullptr); }, 0.6f, 0.5f,
     3.2f, true},
    {"shape_sphere", [](auto d, auto m) { return D3DXCreateSphere(d, 1.0f, 16, 10, m, nullptr); }, 0.3f, 1.2f,
     3.2f, true},
    {"shape_cylinder",
     [](auto d, auto m) { return D3DXCreateCylinder(d, 0.8f, 0.4f, 1.6f, 16, 3, m, nullptr); }, 0.7f, 0.9f,
     3.6f, true},
    {"shape_torus", [](auto d, auto m) { return D3DXCreateTorus(d, 0.3f, 0.9f, 12, 24, m, nullptr); }, 0.2f,
     0.9f, 3.6f, true},
    {"shape_polygon", [](auto d, auto m) { return D3DXCreatePolygon(d, 1.0f, 6, m, nullptr); }, kPi + 0.3f,
     0.3f, 3.0f, false},
    {"shape_teapot", [](auto d, auto m) { return D3DXCreateTeapot(d, m, nullptr); }, 0.4f, 0.35f, 4.6f, true},
};

// One test per shape, each with a renderer of its own.
class ShapeImage : public ShapeImages, public ::testing::WithParamInterface<size_t> {};

TEST_P(ShapeImage, DrawsLitAndFrontFacing) {
  const ShapeScene& scene = kScenes[GetParam()];
  MeshCopy copy;
  {
    // The device lives only inside this block. Drawing uses the copied bytes, not the mesh.
    HeadlessDevice dev;
    ASSERT_TRUE(dev);
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(scene.build(dev.get(), &mesh), D3D_OK);
    Copy(mesh, &copy);
    mesh->Release();
    if (HasFatalFailure()) return;
  }
  const Image image = Draw(copy, scene, D3DCULL_CCW);
  expectMatchesReference(image, scene.name);
  // Counts the pixels that differ from the top-left pixel, which is taken as background. The
  // threshold is 400 of the 64 × 64 = 4096 pixels.
  const auto covered = std::count_if(image.pixels.begin(), image.pixels.end(),
                                     [&](uint32_t p) { return p != image.at(0, 0); });
  EXPECT_GT(covered, 400) << "the shape fills a good part of the picture";
  if (scene.closed) {
    // Drawn the wrong way round, a closed shape would show its inside here.
    const Image unculled = Draw(copy, scene, D3DCULL_NONE);
    EXPECT_EQ(unculled.pixels, image.pixels);
  }
}

// One test per scene index, named after the scene, which also names its reference image.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeImage, ::testing::Range<size_t>(0, sizeof kScenes / sizeof kScenes[0]),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(kScenes[info.param].name);
                         });

}  // namespace
}  // namespace zentu::test
