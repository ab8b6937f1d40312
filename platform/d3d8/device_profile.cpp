// The device profiles: what a device reports about itself. "default" describes a capable card
// whose texture formats are exactly those the OpenGL 3.3 renderer samples directly; the others
// each take one capability away (or change the adapter identity) so callers' fallbacks can be
// tested.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/d3d8/diagnostics.h"
#include "platform/d3d8/format_layout.h"
#include "platform/d3d8/gl/renderer.h"

namespace zentu {
namespace {

// Builds the capability record that every profile starts from. Fields not set here stay zero from
// the value-initialised D3DCAPS8. The variants in makeProfiles change single fields of this record
// rather than building their own.
D3DCAPS8 defaultCaps() {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.AdapterOrdinal = 0;
  c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_FULLSCREENGAMMA;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
              D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
              D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
              D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                        D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP |
                        D3DPMISCCAPS_TSSARGTEMP;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                 D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ZBIAS |
                 D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_ZFOG |
                 D3DPRASTERCAPS_WFOG;
  const DWORD cmp = 0xFF;  // all eight comparisons
  c.ZCmpCaps = cmp;
  c.AlphaCmpCaps = cmp;
  c.SrcBlendCaps = 0x1FFF;
  c.DestBlendCaps = 0x1FFF;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                  D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                  D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
  const DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                        D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MIPFPOINT |
                        D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                        D3DPTFILTERCAPS_MAGFANISOTROPIC;
  c.TextureFilterCaps = filters;
  c.CubeTextureFilterCaps = filters;
  c.VolumeTextureFilterCaps = filters;
  const DWORD address = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                        D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                        D3DPTADDRESSCAPS_MIRRORONCE;
  c.TextureAddressCaps = address;
  c.VolumeTextureAddressCaps = address;
  c.LineCaps =
      D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
  // Device::validateTextureRequest reads these limits outside the scratch pool. A texture wider or
  // taller than 4096 is refused, and so is a volume with any edge above 512.
  c.MaxTextureWidth = 4096;
  c.MaxTextureHeight = 4096;
  c.MaxVolumeExtent = 512;
  c.MaxTextureRepeat = 8192;
  // With a 4096 ratio and a 4096 width limit, the aspect check in validateTextureRequest never
  // fires. For example, 4096×1 passes because 4096 > 4096 × 1 is false.
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 16;
  c.MaxVertexW = 1e10f;
  c.GuardBandLeft = -8192.0f;
  c.GuardBandTop = -8192.0f;
  c.GuardBandRight = 8192.0f;
  c.GuardBandBottom = 8192.0f;
  c.StencilCaps = 0xFF;
  c.FVFCaps = 8 | D3DFVFCAPS_PSIZE;  // texture coordinate sets, per-vertex point size
  c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                    D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                    D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X |
                    D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_ADDSMOOTH | D3DTEXOPCAPS_BLENDDIFFUSEALPHA |
                    D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA |
                    D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHAPM |
                    D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR | D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA |
                    D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR | D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA |
                    D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_LERP;
  c.MaxTextureBlendStages = 8;
  c.MaxSimultaneousTextures = 8;
  c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                           D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  c.MaxActiveLights = 8;
  c.MaxUserClipPlanes = 6;
  c.MaxVertexBlendMatrices = 1;  // no vertex blending: the first world matrix alone
  c.MaxVertexBlendMatrixIndex = 0;
  c.MaxPointSize = 64.0f;
  // The index16 variant lowers this to 0xFFFF together with clearing index32, so the two fields
  // move together.
  c.MaxPrimitiveCount = 0xFFFFFF;
  c.MaxVertexIndex = 0xFFFFFF;
  c.MaxStreams = 16;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = D3DVS_VERSION(0, 0);  // fixed function only
  c.MaxVertexShaderConst = 0;
  c.PixelShaderVersion = D3DPS_VERSION(0, 0);
  c.MaxPixelShaderValue = 1.0f;
  return c;
}

// Texture formats: exactly those the renderer samples (rendererSamplesFormat), so what a
// device accepts is what it draws. Volume textures take no DXT: the block formats are
// two-dimensional in OpenGL.
bool isBlockFormat(D3DFORMAT f) {
  const FormatLayout* l = findFormatLayout(f);
  return l && l->blockWidth == 4;
}

// Filters the fixed candidate list down to the formats rendererSamplesFormat accepts, keeping the
// list's order. With blocks false it also drops the block formats, which gives the volume list and
// the nodxt texture list.
std::vector<D3DFORMAT> sampledFormats(bool blocks) {
  static const D3DFORMAT kCandidates[] = {
      D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,    D3DFMT_X1R5G5B5,
      D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,    D3DFMT_R3G3B2,   D3DFMT_A8,        D3DFMT_A8R3G3B2,
      D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10, D3DFMT_G16R16,   D3DFMT_A8P8,      D3DFMT_P8,
      D3DFMT_L8,       D3DFMT_A8L8,        D3DFMT_A4L4,     D3DFMT_V8U8,      D3DFMT_L6V5U5,
      D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8,    D3DFMT_V16U16,   D3DFMT_W11V11U10, D3DFMT_A2W10V10U10,
      D3DFMT_UYVY,     D3DFMT_YUY2,        D3DFMT_DXT1,     D3DFMT_DXT2,      D3DFMT_DXT3,
      D3DFMT_DXT4,     D3DFMT_DXT5};
  std::vector<D3DFORMAT> v;
  for (D3DFORMAT f : kCandidates) {
    if (rendererSamplesFormat(f) && (blocks || !isBlockFormat(f))) v.push_back(f);
  }
  return v;
}

// Every profile begins as a copy of this one. A field set here therefore holds in each variant
// unless makeProfiles overrides it.
DeviceProfile makeDefault() {
  DeviceProfile p;
  p.name = "default";
  p.caps = defaultCaps();
  // vendorId and deviceId are the adapter identity that the vendor1002 variant replaces.
  p.vendorId = 0x7A75;
  p.deviceId = 0x0001;
  p.displayFormat = D3DFMT_X8R8G8B8;
  p.textureFormats = sampledFormats(true);
  p.volumeFormats = sampledFormats(false);
  p.renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
  p.depthStencilFormats = {D3DFMT_D16_LOCKABLE, D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
  p.index32 = true;
  // kRecord makes the vertex cache query answer with vertexCacheRecord. The novcache, vcachefails
  // and vendor1002 variants replace this answer, and vcachestrips changes only the record's
  // OptMethod.
  p.vertexCache = VertexCacheAnswer::kRecord;
  p.vertexCacheRecord = {MAKEFOURCC('C', 'A', 'C', 'H'), 1, 24, 8};
  return p;
}

// Called once by deviceProfiles. "default" is pushed first and must stay first, because
// byNameOrDefault and selectedDeviceProfile return front() as the default.
std::vector<DeviceProfile> makeProfiles() {
  std::vector<DeviceProfile> v;
  v.push_back(makeDefault());
  // Each variant appends a fresh copy of the default and returns a reference to it. The next
  // push_back may reallocate v, so each block below finishes with its p before calling variant
  // again.
  auto variant = [&](std::string_view name) -> DeviceProfile& {
    v.push_back(makeDefault());
    v.back().name = name;
    return v.back();
  };
  // With the POW2 bits set for all three texture types and no NONPOW2CONDITIONAL,
  // validateTextureRequest refuses any size that is not a power of two.
  variant("pow2").caps.TextureCaps |=
      D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_CUBEMAP_POW2 | D3DPTEXTURECAPS_VOLUMEMAP_POW2;
  // validateTextureRequest checks SQUAREONLY only for plain textures. Cube textures are square by
  // construction, and volumes are not checked.
  variant("square").caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
  // Without the mip bits, validateTextureRequest refuses Levels above 1, and the Create*Texture
  // calls turn a Levels of 0 into a single level.
  variant("nomip").caps.TextureCaps &=
      ~static_cast<DWORD>(D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP);
  // Any size, but a size that is not a power of two takes a single level.
  variant("nonpow2cond").caps.TextureCaps |= D3DPTEXTURECAPS_NONPOW2CONDITIONAL;
  // Only the texture list loses the block formats; the volume list never had them.
  variant("nodxt").textureFormats = sampledFormats(false);
  {
    // Few texture formats and no volume formats, for the closest-format search.
    DeviceProfile& p = variant("fewformats");
    p.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5};
    p.volumeFormats = {};
  }
  {
    // Lowers both the index limit and the 32-bit index flag, so callers that check either one see
    // 16-bit indices only.
    DeviceProfile& p = variant("index16");
    p.caps.MaxVertexIndex = 0xFFFF;
    p.index32 = false;
  }
  variant("novcache").vertexCache = VertexCacheAnswer::kSFalse;
  variant("vcachefails").vertexCache = VertexCacheAnswer::kFail;
  variant("vcachestrips").vertexCacheRecord.OptMethod = 0;  // a cache that asks for strip order
  {
    // Changes the adapter identity and also makes the vertex cache query fail, so identity-based
    // and query-based fallbacks can both be exercised.
    DeviceProfile& p = variant("vendor1002");
    p.vendorId = 0x1002;
    p.deviceId = 0x5145;
    p.vertexCache = VertexCacheAnswer::kFail;
  }
  return v;
}

// Holds the program's choice. With overridden false, ZENTU_D3D_PROFILE decides. With overridden
// true, name is the chosen profile, or "default" after an unknown name.
struct Selection {
  bool overridden = false;
  std::string name;
};

// Kept as a function-local static so the selection exists on first use, whatever order static
// objects are initialised in.
Selection& selection() {
  static Selection s;
  return s;
}

// Returns the profile with this exact name. For an unknown name it returns the first profile
// ("default") and prints one stderr message naming the origin and listing every known profile.
const DeviceProfile& byNameOrDefault(std::string_view name, const char* origin) {
  if (const DeviceProfile* p = findDeviceProfile(name)) return *p;
  // Say it once per unknown name, so a loop creating devices does not flood stderr.
  static std::set<std::string> told;
  // insert().second is true only the first time a given name is inserted.
  if (told.insert(std::string(name)).second) {
    std::string known;
    for (const DeviceProfile& p : deviceProfiles()) {
      if (!known.empty()) known += ", ";
      known += p.name;
    }
    // The %.*s with an explicit length is needed because a string_view need not end in a null
    // character.
    std::fprintf(stderr,
                 "zentu d3d8: unknown device profile \"%.*s\" (%s); using \"default\". Known profiles: %s\n",
                 static_cast<int>(name.size()), name.data(), origin, known.c_str());
  }
  return deviceProfiles().front();
}

}  // namespace

// Built once on first call and never changed afterwards, so pointers returned by findDeviceProfile
// stay usable for the rest of the program.
const std::vector<DeviceProfile>& deviceProfiles() {
  static const std::vector<DeviceProfile> profiles = makeProfiles();
  return profiles;
}

// Linear search by exact, case-sensitive name; returns nullptr when no name matches.
const DeviceProfile* findDeviceProfile(std::string_view name) {
  for (const DeviceProfile& p : deviceProfiles())
    if (p.name == name) return &p;
  return nullptr;
}

// An empty name clears the override, so selectedDeviceProfile goes back to the environment
// variable. An unknown name still counts as an override: it prints the message, pins "default" and
// returns false.
bool selectDeviceProfile(std::string_view name) {
  Selection& s = selection();
  if (name.empty()) {
    s.overridden = false;
    s.name.clear();
    return true;
  }
  s.overridden = true;
  s.name = std::string(name);
  if (findDeviceProfile(name)) return true;
  // Called only for its one-time message; s.name is then set to "default" on the next line.
  byNameOrDefault(name, "selected by the program");
  s.name = "default";
  return false;
}

// Precedence is the program's selection first, then ZENTU_D3D_PROFILE, then "default". The
// variable is read on every call, so a change between device creations takes effect.
const DeviceProfile& selectedDeviceProfile() {
  const Selection& s = selection();
  if (s.overridden) return byNameOrDefault(s.name, "selected by the program");
  const char* env = std::getenv("ZENTU_D3D_PROFILE");
  // An unset or empty variable gives "default" without any message.
  if (!env || !*env) return deviceProfiles().front();
  return byNameOrDefault(env, "from ZENTU_D3D_PROFILE");
}

// Stores the previous name only when an override was active, and an empty string otherwise. This
// lets the destructor's selectDeviceProfile("") return to the environment-driven choice instead of
// pinning a name.
ScopedDeviceProfile::ScopedDeviceProfile(std::string_view name)
    : previous_(selection().overridden ? selection().name : std::string()) {
  selectDeviceProfile(name);
}

ScopedDeviceProfile::~ScopedDeviceProfile() {
  selectDeviceProfile(previous_);
}

}  // namespace zentu
