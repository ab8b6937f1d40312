// The demo's assets as the demo loads them: every model through D3DXLoadMeshFromX with its expected
// materials and subsets, every texture it names made by D3DXCreateTextureFromFileA, and every
// object where the scene puts it inside the camera's view (camera at z = -15, 90-degree vertical
// field of view, aspect 4:3, far plane 120).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_device.h"
#include "zentu/d3dx.h"

namespace zentu {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = ZENTU_ASSETS_DIR;
constexpr float kCameraZ = -15.0f;
constexpr float kAspect = 4.0f / 3.0f;
constexpr float kFarZ = 120.0f;

struct Box {
  float lo[3] = {1e30f, 1e30f, 1e30f};
  float hi[3] = {-1e30f, -1e30f, -1e30f};
  float radius = 0.0f;  // largest distance of a vertex from the model's origin
};

struct Loaded {
  DWORD materials = 0;
  std::set<DWORD> subsets;
  std::vector<std::string> textures;
  Box box;  // in model units
  std::vector<D3DXVECTOR3> positions;
};

// Loads a model as the demo does and reads back what the checks need.
Loaded load(IDirect3DDevice8* device, const std::string& name) {
  Loaded out;
  ID3DXMesh* mesh = nullptr;
  ID3DXBuffer* materials = nullptr;
  std::string path = (kAssets / name).string();
  HRESULT hr =
      D3DXLoadMeshFromX(path.data(), D3DXMESH_SYSTEMMEM, device, nullptr, &materials, &out.materials, &mesh);
  EXPECT_EQ(hr, D3D_OK) << name;
  if (FAILED(hr)) return out;
  EXPECT_EQ(D3DXComputeNormals(mesh, nullptr), D3D_OK) << name << ": the demo recomputes normals";
  auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  for (DWORD i = 0; i < out.materials; ++i)
    out.textures.push_back(records[i].pTextureFilename ? records[i].pTextureFilename : "");
  DWORD* attributes = nullptr;
  if (SUCCEEDED(mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes))) {
    out.subsets.insert(attributes, attributes + mesh->GetNumFaces());
    mesh->UnlockAttributeBuffer();
  }
  BYTE* vertices = nullptr;
  if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices))) {
    const UINT stride = D3DXGetFVFVertexSize(mesh->GetFVF());
    for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
      D3DXVECTOR3 p;
      std::memcpy(&p, vertices + v * stride, sizeof p);
      out.positions.push_back(p);
      const float c[3] = {p.x, p.y, p.z};
      for (int k = 0; k < 3; ++k) {
        out.box.lo[k] = std::min(out.box.lo[k], c[k]);
        out.box.hi[k] = std::max(out.box.hi[k], c[k]);
      }
      out.box.radius = std::max(out.box.radius, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    }
    mesh->UnlockVertexBuffer();
  }
  mesh->Release();
  materials->Release();
  return out;
}

// True when a .tga file is run-length true colour with 32 bits a pixel.
bool isRunLengthTga32(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[18] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  return in.gcount() == static_cast<std::streamsize>(sizeof head) && head[2] == 10 && head[16] == 32;
}

struct Placement {
  const char* file;
  float scale;
  float x, y, z;
  DWORD materials;
};

// The director's table: file, uniform scale, position; and the materials each model is made with.
const Placement kScene[] = {
    {"starbkg.x", 3.85f, 0, 0, 100, 1},      {"subject_logo.x", 0.5f, 0, 11.7f, 0, 3},
    {"presents_logo.x", 0.5f, 0, -13, 0, 3}, {"megademo_logo.x", 0.5f, 0, 0, 0, 6},
    {"ship.x", 0.015f, 0, 0, 0, 13},         {"star2.x", 0.0015f, 0, 0, 0, 1},
};

class DemoAssets : public ::testing::Test {
 protected:
  test::HeadlessDevice device;
};

TEST_F(DemoAssets, EveryModelLoadsWithItsMaterialsSubsetsAndTextures) {
  ASSERT_TRUE(device);
  std::set<std::pair<D3DXIMAGE_FILEFORMAT, D3DFORMAT>> kinds;
  for (const Placement& p : kScene) {
    SCOPED_TRACE(p.file);
    Loaded m = load(device.get(), p.file);
    EXPECT_EQ(m.materials, p.materials);
    // Every material draws something: subsets 0 to count - 1 are all used.
    EXPECT_EQ(m.subsets.size(), m.materials);
    EXPECT_TRUE(m.subsets.empty() || *m.subsets.rbegin() == m.materials - 1);
    int untextured = 0;
    for (const std::string& texture : m.textures) {
      if (texture.empty()) {
        ++untextured;
        continue;
      }
      const fs::path file = kAssets / texture;
      ASSERT_TRUE(fs::is_regular_file(file)) << texture;
      D3DXIMAGE_INFO info{};
      ASSERT_EQ(D3DXGetImageInfoFromFileA(file.string().c_str(), &info), D3D_OK) << texture;
      kinds.insert({info.ImageFileFormat, info.Format});
      if (info.ImageFileFormat == D3DXIFF_DDS) {
        EXPECT_GT(info.MipLevels, 1u) << texture;
      }
      if (info.ImageFileFormat == D3DXIFF_TGA) {
        EXPECT_TRUE(isRunLengthTga32(file)) << texture;
      }
      IDirect3DTexture8* made = nullptr;
      EXPECT_EQ(D3DXCreateTextureFromFileA(device.get(), file.string().c_str(), &made), D3D_OK) << texture;
      if (made) made->Release();
    }
    if (std::string(p.file) == "ship.x") {
      EXPECT_GE(untextured, 1) << "the canopy has no texture";
    }
  }
  // Every kind of texture file the demo's readers meet: palettised and true-colour BMP, run-length
  // TGA with alpha, PNG, JPEG, and DDS with DXT1 and DXT5 blocks.
  for (auto kind : {std::make_pair(D3DXIFF_BMP, D3DFMT_P8), std::make_pair(D3DXIFF_BMP, D3DFMT_R8G8B8),
                    std::make_pair(D3DXIFF_TGA, D3DFMT_A8R8G8B8), std::make_pair(D3DXIFF_DDS, D3DFMT_DXT1),
                    std::make_pair(D3DXIFF_DDS, D3DFMT_DXT5)})
    EXPECT_EQ(kinds.count(kind), 1u) << "file format " << kind.first << ", pixel format " << kind.second;
  std::set<D3DXIMAGE_FILEFORMAT> files;
  for (auto kind : kinds) files.insert(kind.first);
  EXPECT_EQ(files, (std::set<D3DXIMAGE_FILEFORMAT>{D3DXIFF_BMP, D3DXIFF_JPG, D3DXIFF_TGA, D3DXIFF_PNG,
                                                   D3DXIFF_DDS}));
}

// Where a model point lands: its world position and the share of the half-screen it reaches.
struct OnScreen {
  float depth, sx, sy;
};
OnScreen project(const D3DXVECTOR3& p, const Placement& at) {
  const float x = p.x * at.scale + at.x, y = p.y * at.scale + at.y, z = p.z * at.scale + at.z;
  const float depth = z - kCameraZ;
  return {depth, x / (depth * kAspect), y / depth};
}

TEST_F(DemoAssets, LogosSitInsideTheViewWithoutOverlapping) {
  ASSERT_TRUE(device);
  float subjectBottom = 1, megademoTop = -1, megademoBottom = 1, presentsTop = -1;
  for (int i : {1, 2, 3}) {
    const Placement& at = kScene[i];
    SCOPED_TRACE(at.file);
    Loaded m = load(device.get(), at.file);
    ASSERT_FALSE(m.positions.empty());
    float left = 1, right = -1, top = -1, bottom = 1;
    for (const D3DXVECTOR3& p : m.positions) {
      OnScreen s = project(p, at);
      left = std::min(left, s.sx);
      right = std::max(right, s.sx);
      top = std::max(top, s.sy);
      bottom = std::min(bottom, s.sy);
    }
    // Wholly on screen, and wide enough to read: more than half the screen's width.
    EXPECT_GT(left, -0.98f);
    EXPECT_LT(right, 0.98f);
    EXPECT_LT(top, 0.98f);
    EXPECT_GT(bottom, -0.98f);
    EXPECT_GT(right - left, 1.0f);
    if (i == 1) subjectBottom = bottom;
    if (i == 2) presentsTop = top;
    if (i == 3) megademoTop = top, megademoBottom = bottom;
  }
  EXPECT_GT(subjectBottom, megademoTop);
  EXPECT_LT(presentsTop, megademoBottom);
  EXPECT_GT(subjectBottom, 0.4f);
  EXPECT_LT(presentsTop, -0.4f);
}

TEST_F(DemoAssets, ShipTurnsBetweenTheLogosAndBackgroundFillsTheView) {
  ASSERT_TRUE(device);
  Loaded subject = load(device.get(), "subject_logo.x");
  Loaded presents = load(device.get(), "presents_logo.x");
  Loaded ship = load(device.get(), "ship.x");
  // In any orientation the ship stays within a sphere that clears both logos.
  const float shipRadius = ship.box.radius * kScene[4].scale;
  EXPECT_GT(shipRadius, 4.0f);
  EXPECT_LT(shipRadius, subject.box.lo[1] * kScene[1].scale + kScene[1].y);
  EXPECT_LT(shipRadius, -(presents.box.hi[1] * kScene[2].scale + kScene[2].y));

  Loaded sky = load(device.get(), "starbkg.x");
  const Placement& at = kScene[0];
  const float depth = at.z + sky.box.hi[2] * at.scale - kCameraZ;
  EXPECT_LT(depth, kFarZ) << "the background lies inside the far plane";
  EXPECT_LT(sky.box.lo[0] * at.scale, -depth * kAspect);
  EXPECT_GT(sky.box.hi[0] * at.scale, depth * kAspect);
  EXPECT_LT(sky.box.lo[1] * at.scale, -depth);
  EXPECT_GT(sky.box.hi[1] * at.scale, depth);

  Loaded star = load(device.get(), "star2.x");
  EXPECT_NEAR(star.box.radius * kScene[5].scale, 0.15f, 0.05f);
}

TEST(DemoAssetFiles, OneModelIsBinaryAndTheMusicIsAnMp3) {
  std::ifstream ship(kAssets / "ship.x", std::ios::binary);
  char header[17] = {};
  ship.read(header, 16);
  EXPECT_STREQ(header, "xof 0302bin 0032");
  std::ifstream music(kAssets / "music.mp3", std::ios::binary);
  char id3[3] = {};
  music.read(id3, 3);
  EXPECT_EQ(std::string(id3, 3), "ID3");
  EXPECT_GT(fs::file_size(kAssets / "music.mp3"), 500000u);
}

}  // namespace
}  // namespace zentu
