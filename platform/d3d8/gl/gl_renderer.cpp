// The GL renderer: draws the device's calls with OpenGL 3.3 core into an offscreen back buffer
// (a framebuffer object of the present parameters' size), keeps a GL copy of each vertex buffer,
// index buffer and texture that it refreshes when the resource's change counter moves, and blits
// the back buffer to the window on present.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d8/gl/gl_context.h"
#include "platform/d3d8/gl/gl_formats.h"
#include "platform/d3d8/gl/gl_program.h"
#include "platform/d3d8/gl/gl_state.h"
#include "platform/d3d8/gl/renderer.h"

namespace zentu {
namespace {

// GL copy of one vertex or index buffer resource, kept in buffers_ under the resource id.
// changeCount starts at all ones, so a fresh entry counts as stale and refreshBuffer uploads it,
// unless a view carries that same count.
struct GlBuffer {
  GLuint name = 0;
  uint64_t changeCount = ~uint64_t{0};
  uint32_t size = 0;
  // Largest index of the last range checked, so repeated draws of one range scan it once.
  uint32_t memoStart = 0, memoCount = 0, memoMax = 0;
  // memoChange ties the memo to the index data's change counter. It, memoStart and memoCount must
  // all match before memoMax is reused.
  uint64_t memoChange = ~uint64_t{0};
};

// GL copy of one texture. target is set only when the name is generated, so it never changes
// afterwards.
struct GlTexture {
  GLuint name = 0;
  GLenum target = GL_TEXTURE_2D;
  uint64_t changeCount = ~uint64_t{0};
};

// The sampler-shaping stage states last applied to each stage, in the order applySampler packs
// them. All ones makes the first call apply every parameter.
struct SamplerState {
  DWORD values[10] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
};

// The attribute setup last issued by setLayout. An fvf of all ones matches no real layout, which
// forces the next setLayout to respecify every attribute.
struct VertexLayout {
  DWORD fvf = ~0u;
  uint32_t stride = 0;
  GLuint buffer = 0;
  uintptr_t offset = 0;
};

// A buffer written front to back without waiting for the draws that still read its earlier
// parts; when full it is orphaned, so the driver hands out fresh storage instead of stalling.
struct StreamBuffer {
  // capacity grows only by doubling, and offset is the byte after the last write. alignment rounds
  // each write's start; for the uniform stream it is the driver's uniform offset alignment.
  GLuint name = 0;
  GLenum target = GL_ARRAY_BUFFER;
  uint32_t capacity = 0;
  uint32_t offset = 0;
  uint32_t alignment = 16;

  // Binds the buffer and makes room for `size` more bytes; true when that took fresh storage,
  // which leaves everything written before undefined for later draws.
  bool reserve(uint32_t size) {
    // Binds first, since both the orphaning here and the mapping in write act on whatever is bound
    // to target.
    glBindBuffer(target, name);
    const uint32_t start = (offset + alignment - 1) / alignment * alignment;
    // Room exists when the aligned start plus size fits. It is written as start ≤ capacity - size
    // so the sum cannot overflow. Example: offset 100 with alignment 16 gives start 112.
    if (capacity >= size && start <= capacity - size) return false;
    while (capacity < size) capacity *= 2;
    // Capacity doubles only while size alone exceeds it. A write that fits in general but not
    // after offset keeps the capacity and just takes fresh storage. Null data orphans the old
    // block: queued draws keep reading it, and offset restarts at 0.
    glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
    offset = 0;
    return true;
  }

  // Copies `size` bytes in and returns where they went.
  uint32_t write(const void* data, uint32_t size) {
    // The result is ignored here. A caller that needs several earlier writes to stay valid, as
    // prepareDraw does, must reserve room for all of them first.
    reserve(size);
    const uint32_t start = (offset + alignment - 1) / alignment * alignment;
    // Writing unsynchronized is sound because this range lies past every write since the last
    // orphan, so no queued draw reads it.
    void* p = glMapBufferRange(target, start, size,
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (p != nullptr) {
      std::memcpy(p, data, size);
      glUnmapBuffer(target);
    } else {
      // If mapping fails, the same bytes go in through glBufferSubData, which may wait on the
      // driver but gives the same result.
      glBufferSubData(target, start, size, data);
    }
    // Example: start 112 and size 40 leave offset 152, so the next 16-aligned write starts at 160.
    offset = start + size;
    return start;
  }
};

// Number of vertices or indices covered by a device primitive count. A triangle list of 10 needs
// 30, a strip or fan of 10 needs 12, and a line strip of 10 needs 11. Unknown types give 0, which
// every draw treats as nothing to draw.
uint32_t vertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST:
      return primitives;
    case D3DPT_LINELIST:
      return primitives * 2;
    case D3DPT_LINESTRIP:
      return primitives + 1;
    case D3DPT_TRIANGLELIST:
      return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitives + 2;
    default:
      return 0;
  }
}

// Unknown types fall back to triangles. vertexCount has already returned 0 for them, so no draw
// reaches here with one.
GLenum glPrimitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// Mirror-once needs GL 4.4 or the extension. Without it the texture clamps, which matches
// mirror-once for coordinates between 0 and 1. Wrap and any unknown mode repeat.
GLint glAddress(DWORD mode, bool mirrorOnce) {
  switch (mode) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
      return mirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

// An unset or empty variable gives the fallback. The string "0" gives false, and any other value
// gives true, so "no" also counts as true.
bool envFlag(const char* name, bool fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::strcmp(value, "0") != 0;
}

class GlRenderer final : public Renderer {
 public:
  // Nothing touches GL here. The context and every GL object are made by the first ready() call.
  explicit GlRenderer(const RendererConfig& config) : config_(config) {}
  ~GlRenderer() override;

  void clear(const RenderState& state, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
             float z, DWORD stencil) override;
  void drawPrimitive(const RenderState& state, D3DPRIMITIVETYPE type, UINT startVertex,
                     UINT primitiveCount) override;
  void drawIndexedPrimitive(const RenderState& state, D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                            UINT startIndex, UINT primitiveCount) override;
  void drawPrimitiveUp(const RenderState& state, D3DPRIMITIVETYPE type, UINT primitiveCount,
                       const void* vertices, UINT stride) override;
  void drawIndexedPrimitiveUp(const RenderState& state, D3DPRIMITIVETYPE type, UINT minIndex,
                              UINT numVertices, UINT primitiveCount, const void* indices,
                              D3DFORMAT indexFormat, const void* vertices, UINT stride) override;
  void present() override;
  bool readBackBuffer(void* bits, uint32_t pitch) override;
  void forget(uint64_t id) override;
  // Asking for pixels starts the renderer just as a draw would, so a failed start reads as no
  // pixels.
  bool hasPixels() override { return ready(); }
  const RendererStats& stats() const override { return stats_; }

 private:
  bool ready();
  bool start(std::string& error);
  bool prepareDraw(const RenderState& state, DWORD fvf, D3DPRIMITIVETYPE type);
  GlBuffer* refreshBuffer(const BufferView& view, GLenum target);
  void bindTextures(const RenderState& state, int stages);
  void bindUnit(GLuint unit, GLenum target, GLuint name);
  void applySampler(int stage, const DWORD* ts);
  void setLayout(DWORD fvf, uint32_t stride, GLuint buffer, uintptr_t offset);

  RendererConfig config_;
  RendererStats stats_;
  // Ready and Failed are final. ready() starts at most once, and a failed start is not retried.
  enum class Phase { NotStarted, Ready, Failed } phase_ = Phase::NotStarted;
  GlContext context_;
  // program_ is the full build and smallProgram_ the small one. usedProgram_ is the one last
  // passed to glUseProgram. fbo_ is the offscreen back buffer that every draw and clear targets.
  GLuint program_ = 0, smallProgram_ = 0, usedProgram_ = 0, vao_ = 0, fbo_ = 0, colorBuffer_ = 0,
         depthBuffer_ = 0;
  GLuint whiteTexture_ = 0;
  // One sampler object per stage, bound on that stage's plain, cube and volume units alike.
  GLuint samplers_[kRenderStages] = {};
  // Stream buffers for the per-draw uniform blocks and for vertices and indices passed from
  // memory.
  StreamBuffer uniforms_, vertices_, indices_;
  bool hasS3tc_ = false, hasMirrorOnce_ = false, useAnisotropy_ = false;
  float maxAnisotropy_ = 1.0f;
  GlStateCache cache_;
  // The uploaded copies describe what the currently bound uniform ranges hold, so prepareDraw can
  // skip rewriting a block that has not changed.
  DrawBlock drawBlock_ = {}, uploadedDraw_ = {};
  LightBlock lightBlock_ = {}, uploadedLights_ = {};
  StageBlock stageBlock_ = {}, uploadedStage_ = {};
  // Set to false when the uniform stream orphans its storage, since the uploaded copies then no
  // longer describe live data.
  bool blocksValid_ = false;
  SamplerState samplerStates_[kRenderStages];
  // The GL name last bound on each texture unit, which bindUnit consults to skip redundant binds.
  // 0 means unknown.
  GLuint boundTextures_[kTextureUnits] = {};
  VertexLayout layout_;
  std::unordered_map<uint64_t, GlBuffer> buffers_;
  std::unordered_map<uint64_t, GlTexture> textures_;
  // Reused staging memory for texture uploads and back buffer reads.
  std::vector<uint8_t> scratch_;
};

GlRenderer::~GlRenderer() {
  // GL objects exist only after a successful start. The context must be current for the deletes to
  // reach them.
  if (phase_ != Phase::Ready) return;
  context_.makeCurrent();
  for (auto& entry : buffers_) glDeleteBuffers(1, &entry.second.name);
  for (auto& entry : textures_) glDeleteTextures(1, &entry.second.name);
  glDeleteSamplers(kRenderStages, samplers_);
  glDeleteTextures(1, &whiteTexture_);
  const GLuint buffers[3] = {uniforms_.name, vertices_.name, indices_.name};
  glDeleteBuffers(3, buffers);
  glDeleteRenderbuffers(1, &colorBuffer_);
  glDeleteRenderbuffers(1, &depthBuffer_);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
  glDeleteProgram(smallProgram_);
}

bool GlRenderer::ready() {
  if (phase_ == Phase::Ready) {
    // Made current on every call, since GL calls act on whatever context is current on the thread.
    context_.makeCurrent();
    return true;
  }
  if (phase_ == Phase::Failed) return false;
  std::string error;
  if (start(error)) {
    phase_ = Phase::Ready;
    return true;
  }
  phase_ = Phase::Failed;
  // Printed once only, because the Failed phase is never left.
  std::fprintf(stderr, "zentu: no OpenGL 3.3 context (%s); drawing is recorded but produces no pixels\n",
               error.c_str());
  return false;
}

bool GlRenderer::start(std::string& error) {
  // An empty back buffer is refused before any context is made, since the framebuffer and blit
  // sizes come from it.
  if (config_.width == 0 || config_.height == 0) {
    error = "empty back buffer";
    return false;
  }
  if (!context_.create(config_.window, error)) return false;
  context_.makeCurrent();
  // epoxy reports the version as major times ten plus minor, so 33 means 3.3 and the message turns
  // 21 back into "2.1".
  if (epoxy_gl_version() < 33) {
    error = "the driver offers OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  // Both builds must compile and link. Either failing fails the start with that build's error.
  program_ = buildFixedFunctionProgram(true, error);
  if (program_ == 0) return false;
  smallProgram_ = buildFixedFunctionProgram(false, error);
  if (smallProgram_ == 0) return false;
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  // Each stage needs three units, one per texture kind, so the driver must offer 3 * kRenderStages
  // image units.
  if (units < static_cast<GLint>(kTextureUnits)) {
    error = "the driver offers " + std::to_string(units) + " texture units, the renderer needs " +
            std::to_string(kTextureUnits);
    return false;
  }
  hasS3tc_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
  hasMirrorOnce_ = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
  const bool anisotropic =
      epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
  // Software rasterizers pay several times the frame for anisotropy, so it is off there unless
  // asked for; ZENTU_D3D_ANISOTROPY=0 or 1 forces it either way.
  const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // A substring match on the renderer string picks out Mesa's software rasterizers.
  const bool software = rendererName != nullptr && (std::strstr(rendererName, "llvmpipe") != nullptr ||
                                                    std::strstr(rendererName, "softpipe") != nullptr);
  // Example: on llvmpipe with the variable unset, the fallback is false, so anisotropy stays off.
  // Setting it to 1 turns anisotropy on if the driver supports it.
  useAnisotropy_ = anisotropic && envFlag("ZENTU_D3D_ANISOTROPY", !software);
  if (useAnisotropy_) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
  // Sets clip-space depth to run from 0 to 1 as the device's does, instead of GL's -1 to 1.
  // Without the extension, GL's default stays.
  if (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"))
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  const GLsizei w = static_cast<GLsizei>(config_.width), h = static_cast<GLsizei>(config_.height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  // Colour is always RGBA8 whatever back buffer format is configured; readBackBuffer converts on
  // the way out.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  // Any depth-stencil format gets a 24-bit depth, 8-bit stencil buffer. With none, depthBuffer_
  // stays 0 and clears skip depth and stencil.
  if (config_.depthStencilFormat != D3DFMT_UNKNOWN) {
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the back buffer cannot be made";
    return false;
  }

  glGenVertexArrays(1, &vao_);
  // This single VAO stays bound for the renderer's life. The element buffer binding and attribute
  // setup therefore persist in it between draws.
  glBindVertexArray(vao_);
  GLuint buffers[3];
  glGenBuffers(3, buffers);
  GLint alignment = 16;
  // Uniform block ranges must start at multiples of this driver value, raised here to at least 16.
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  // Starting capacities are 512 KiB for uniforms, 1 MiB for vertices and 256 KiB for indices. Each
  // doubles when a single write needs more.
  uniforms_ = {buffers[0], GL_UNIFORM_BUFFER, 512 * 1024, 0,
               static_cast<uint32_t>(alignment > 16 ? alignment : 16)};
  vertices_ = {buffers[1], GL_ARRAY_BUFFER, 1024 * 1024, 0, 16};
  indices_ = {buffers[2], GL_ELEMENT_ARRAY_BUFFER, 256 * 1024, 0, 16};
  glBindBuffer(GL_UNIFORM_BUFFER, uniforms_.name);
  glBufferData(GL_UNIFORM_BUFFER, uniforms_.capacity, nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_.name);
  glBufferData(GL_ARRAY_BUFFER, vertices_.capacity, nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.name);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices_.capacity, nullptr, GL_STREAM_DRAW);

  // An unbound stage reads opaque white.
  const uint32_t white = 0xFFFFFFFF;
  // 0xFFFFFFFF as one RGBA8 texel is white with alpha 1.
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
  // A single level with MAX_LEVEL 0 keeps the texture complete even under mipmapped minification
  // filters.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenSamplers(kRenderStages, samplers_);
  // Each plain unit starts on the white texture and boundTextures_ records that, so bindUnit's
  // cache agrees with GL from the start.
  for (GLuint s = 0; s < kRenderStages; ++s) {
    glActiveTexture(GL_TEXTURE0 + s);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    boundTextures_[s] = whiteTexture_;
    // Binding the stage's one sampler to all three of its units lets applySampler configure a
    // single object, whatever kind of texture the stage samples.
    for (GLuint base : {0u, kCubeUnitBase, kVolumeUnitBase}) glBindSampler(base + s, samplers_[s]);
  }
  // Lets the vertex shader write point sizes.
  glEnable(GL_PROGRAM_POINT_SIZE);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  // Flat shading takes the colour of each triangle's first vertex, as the device does.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glUseProgram(program_);
  usedProgram_ = program_;
  int interval = 1;
  // Immediate presentation turns vertical sync off; every other interval uses 1.
  if (config_.presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE) interval = 0;
  context_.setSwapInterval(interval);
  cache_.invalidate();
  return true;
}

// Looks up or creates the GL copy of a resource and leaves it bound to target. Whenever the change
// counter differs, the data is uploaded whole, so any edit resends the full buffer.
GlBuffer* GlRenderer::refreshBuffer(const BufferView& view, GLenum target) {
  GlBuffer& buffer = buffers_[view.key.id];
  if (buffer.name == 0) glGenBuffers(1, &buffer.name);
  glBindBuffer(target, buffer.name);
  if (buffer.changeCount != view.key.changeCount) {
    // Every upload replaces the storage with view.size bytes, so size follows the resource.
    glBufferData(target, view.size, view.bits, GL_STATIC_DRAW);
    buffer.changeCount = view.key.changeCount;
    buffer.size = view.size;
    ++stats_.bufferUploads;
  }
  return &buffer;
}

void GlRenderer::applySampler(int stage, const DWORD* ts) {
  // Packs the ten stage states that shape sampling in a fixed order: 0 U, 1 V, 2 border, 3 mag, 4
  // min, 5 mip, 6 max mip level, 7 anisotropy, 8 bias, 9 W. The cache and the code below index
  // this order.
  const DWORD values[10] = {ts[D3DTSS_ADDRESSU],    ts[D3DTSS_ADDRESSV],      ts[D3DTSS_BORDERCOLOR],
                            ts[D3DTSS_MAGFILTER],   ts[D3DTSS_MINFILTER],     ts[D3DTSS_MIPFILTER],
                            ts[D3DTSS_MAXMIPLEVEL], ts[D3DTSS_MAXANISOTROPY], ts[D3DTSS_MIPMAPLODBIAS],
                            ts[D3DTSS_ADDRESSW]};
  SamplerState& cached = samplerStates_[stage];
  // Unchanged states cost only this comparison.
  if (std::memcmp(values, cached.values, sizeof values) == 0) return;
  std::memcpy(cached.values, values, sizeof values);
  const GLuint sampler = samplers_[stage];
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glAddress(values[0], hasMirrorOnce_));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glAddress(values[1], hasMirrorOnce_));
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glAddress(values[9], hasMirrorOnce_));
  // A D3DCOLOR is ARGB in one DWORD. For example, 0x80FF0000 becomes red 1, green 0, blue 0 and
  // alpha 128/255 ≈ 0.502.
  const D3DCOLOR b = values[2];
  const float border[4] = {static_cast<float>((b >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((b >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(b & 0xFF) / 255.0f, static_cast<float>(b >> 24) / 255.0f};
  glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
  // Linear and anisotropic both count as linear, because the anisotropic filter value is above the
  // linear one.
  const bool magLinear = values[3] >= D3DTEXF_LINEAR;
  const bool minLinear = values[4] >= D3DTEXF_LINEAR;
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  // With no mip filter only the top level is used. Point picks the nearest level, and linear
  // blends two.
  GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
  if (values[5] == D3DTEXF_POINT)
    minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (values[5] >= D3DTEXF_LINEAR) minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
  // The device's maximum mip level is the most detailed level used, which GL expresses as the
  // minimum LOD. Level 2, for example, skips levels 0 and 1.
  glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(values[6]));
  float bias;
  // The bias DWORD holds a float's bits, so it is copied bitwise rather than converted. NaN or
  // infinity falls back to 0.
  std::memcpy(&bias, &values[8], sizeof bias);
  glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::isfinite(bias) ? bias : 0.0f);
  if (useAnisotropy_) {
    float anisotropy = 1.0f;
    // Anisotropy applies only when the mag or min filter asks for it. A stage level of 0 reads as
    // 1, and the result is capped at the driver maximum, so 16 on a driver offering 8 becomes 8.
    if (values[3] == D3DTEXF_ANISOTROPIC || values[4] == D3DTEXF_ANISOTROPIC) {
      anisotropy = static_cast<float>(values[7] > 0 ? values[7] : 1);
      if (anisotropy > maxAnisotropy_) anisotropy = maxAnisotropy_;
    }
    // Set to 1 when not asked for, so a stage that stops filtering anisotropically does not keep
    // its old level.
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
  }
}

void GlRenderer::bindUnit(GLuint unit, GLenum target, GLuint name) {
  // The cache is per unit, not per target. Each texture kind has its own units, so a unit only
  // ever holds one target.
  if (boundTextures_[unit] == name) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, name);
  boundTextures_[unit] = name;
}

// Binds each running stage's texture on the unit of its kind and records that kind in the draw
// block; a texture the renderer cannot sample reads as white, as an unbound one does.
void GlRenderer::bindTextures(const RenderState& state, int stages) {
  // stages is the stage count the draw block reports. Stages past it keep whatever they last had
  // bound.
  for (int s = 0; s < stages; ++s) {
    const GLuint stage = static_cast<GLuint>(s);
    // Reset before any path that skips, so an unsampled stage tells the shader it reads a plain
    // texture, the white one.
    drawBlock_.stageAlpha[s][3] = 0;
    const TextureView* view = state.textures[s];
    const GlTextureFormat* format = view != nullptr ? glTextureFormat(view->format) : nullptr;
    const GLenum target = view != nullptr ? glTextureTarget(view->type) : GL_TEXTURE_2D;
    // A stage is sampled only with a known format and at least one level. Compressed formats also
    // need S3TC support, and a compressed volume texture is never sampled.
    const bool sampled = format != nullptr && (!format->compressed || hasS3tc_) && view->levelCount > 0 &&
                         !(format->compressed && target == GL_TEXTURE_3D);
    if (!sampled) {
      bindUnit(stage, GL_TEXTURE_2D, whiteTexture_);
      applySampler(s, state.stageStates[s]);
      continue;
    }
    // Example: stage 1 with a cube texture uses unit kCubeUnitBase + 1, so it never disturbs the
    // plain texture on unit 1.
    const GLuint unit = target == GL_TEXTURE_CUBE_MAP ? kCubeUnitBase + stage
                        : target == GL_TEXTURE_3D     ? kVolumeUnitBase + stage
                                                      : stage;
    drawBlock_.stageAlpha[s][3] = target == GL_TEXTURE_CUBE_MAP ? 1 : target == GL_TEXTURE_3D ? 2 : 0;
    // operator[] creates the entry on first sight of the id; forget removes it.
    GlTexture& texture = textures_[view->key.id];
    if (texture.name == 0) {
      glGenTextures(1, &texture.name);
      texture.target = target;
    }
    if (texture.changeCount != view->key.changeCount) {
      // Binds on the target unit directly and records it, so the bindUnit call after the upload
      // finds the texture already bound.
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(target, texture.name);
      boundTextures_[unit] = texture.name;
      uploadTexture(*view, *format, scratch_);
      texture.changeCount = view->key.changeCount;
      ++stats_.textureUploads;
    }
    bindUnit(unit, target, texture.name);
    applySampler(s, state.stageStates[s]);
  }
}

// Points every vertex attribute into the buffer for the given layout. It skips all GL calls when
// layout, stride, buffer and offset equal the last ones.
void GlRenderer::setLayout(DWORD fvf, uint32_t stride, GLuint buffer, uintptr_t offset) {
  if (layout_.fvf == fvf && layout_.stride == stride && layout_.buffer == buffer && layout_.offset == offset)
    return;
  layout_ = {fvf, stride, buffer, offset};
  // glVertexAttribPointer takes the buffer bound to GL_ARRAY_BUFFER at call time, so this binding
  // must come first.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const GLsizei s = static_cast<GLsizei>(stride);
  // Both lambdas capture offset by reference, so each attribute starts where the previous ones
  // ended as offset advances below.
  auto attrib = [&](GLuint location, GLint size, GLenum type, GLboolean normalized) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, type, normalized, s, reinterpret_cast<const void*>(offset));
  };
  // A missing component is disabled and given a constant: no normal, point size 1, white diffuse,
  // black specular and texture coordinates (0, 0, 0, 1).
  auto absent = [&](GLuint location, float x, float y, float z, float w) {
    glDisableVertexAttribArray(location);
    glVertexAttrib4f(location, x, y, z, w);
  };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZRHW) {
    attrib(kAttribPosition, 4, GL_FLOAT, GL_FALSE);
    offset += 16;
  } else {
    attrib(kAttribPosition, 3, GL_FLOAT, GL_FALSE);
    offset += 12;
    // Blend-weight formats count up by 2 per weight from XYZRHW, so XYZB1 skips one float and
    // XYZB5 skips five.
    if (position > D3DFVF_XYZRHW) offset += 4 * ((position - D3DFVF_XYZRHW) / 2);  // blend weights, unused
  }
  if (fvf & D3DFVF_NORMAL) {
    attrib(kAttribNormal, 3, GL_FLOAT, GL_FALSE);
    offset += 12;
  } else {
    absent(kAttribNormal, 0, 0, 0, 0);
  }
  if (fvf & D3DFVF_PSIZE) {
    attrib(kAttribPointSize, 1, GL_FLOAT, GL_FALSE);
    offset += 4;
  } else {
    absent(kAttribPointSize, 1, 0, 0, 0);
  }
  if (fvf & D3DFVF_DIFFUSE) {
    // Size GL_BGRA with normalized bytes reads the ARGB colour DWORD in memory order. It delivers
    // red, green, blue and alpha between 0 and 1.
    attrib(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    offset += 4;
  } else {
    absent(kAttribDiffuse, 1, 1, 1, 1);
  }
  if (fvf & D3DFVF_SPECULAR) {
    attrib(kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    offset += 4;
  } else {
    absent(kAttribSpecular, 0, 0, 0, 0);
  }
  // Example: XYZ|NORMAL|DIFFUSE|TEX1 puts position at 0, normal at 12, diffuse at 24 and two
  // floats of set 0 at 28, a stride of 36.
  const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (DWORD i = 0; i < 8; ++i) {
    const GLuint location = kAttribTexCoord0 + i;
    if (i < sets) {
      static constexpr GLint kFloats[4] = {2, 3, 4, 1};
      // Each set's size is two bits starting at bit 16. Codes 0 to 3 mean 2, 3, 4 and 1 floats.
      const GLint floats = kFloats[(fvf >> (16 + 2 * i)) & 3];
      attrib(location, floats, GL_FLOAT, GL_FALSE);
      offset += 4 * static_cast<uintptr_t>(floats);
    } else {
      absent(location, 0, 0, 0, 1);
    }
  }
}

// Order matters here. The draw block must be filled before bindTextures, which reads its stage
// count and writes each stage's texture kind. Both must finish before the program choice and
// before the uploads compare the blocks.
bool GlRenderer::prepareDraw(const RenderState& state, DWORD fvf, D3DPRIMITIVETYPE type) {
  cache_.apply(state, config_.height, depthBuffer_ != 0);
  fillDrawBlock(state, fvf, type == D3DPT_POINTLIST, drawBlock_);
  // The light count goes in the fourth alphaTest slot, as the draw block lays it out.
  drawBlock_.alphaTest[3] = fillLightBlock(state, lightBlock_);
  fillStageBlock(state, stageBlock_);
  bindTextures(state, drawBlock_.shading[3]);
  // The small build serves draws of at most two stages of plain textures without clip planes.
  bool full = drawBlock_.shading[3] > kSmallStages ||
              (state.renderStates[D3DRS_CLIPPING] && (state.renderStates[D3DRS_CLIPPLANEENABLE] & 0x3F) != 0);
  // A stage with a cube or volume texture also needs the full build; bindTextures has just
  // recorded those kinds.
  for (int s = 0; s < drawBlock_.shading[3] && !full; ++s) full = drawBlock_.stageAlpha[s][3] != 0;
  // The full build is used when more than two stages run, when any of the six user clip planes
  // (mask 0x3F) is enabled with clipping on, or when the loop found a cube or volume texture.
  const GLuint program = full ? program_ : smallProgram_;
  if (program != usedProgram_) glUseProgram(usedProgram_ = program);
  // The blocks must live in the same storage: room for all, or all written afresh.
  if (uniforms_.reserve(3 * uniforms_.alignment + sizeof drawBlock_ + sizeof lightBlock_ +
                        sizeof stageBlock_))
    blocksValid_ = false;
  // Example: with alignment 256, the reserve above asks for 768 bytes of padding plus the three
  // block sizes. The writes below then never orphan between them, which would leave an earlier
  // binding pointing at dropped storage.
  if (!blocksValid_ || std::memcmp(&drawBlock_, &uploadedDraw_, sizeof drawBlock_) != 0) {
    // write returns the aligned offset, which becomes the range bound to the block's binding
    // point.
    const uint32_t at = uniforms_.write(&drawBlock_, sizeof drawBlock_);
    glBindBufferRange(GL_UNIFORM_BUFFER, kDrawBlockBinding, uniforms_.name, at, sizeof drawBlock_);
    uploadedDraw_ = drawBlock_;
  }
  if (!blocksValid_ || std::memcmp(&lightBlock_, &uploadedLights_, sizeof lightBlock_) != 0) {
    const uint32_t at = uniforms_.write(&lightBlock_, sizeof lightBlock_);
    glBindBufferRange(GL_UNIFORM_BUFFER, kLightBlockBinding, uniforms_.name, at, sizeof lightBlock_);
    uploadedLights_ = lightBlock_;
  }
  if (!blocksValid_ || std::memcmp(&stageBlock_, &uploadedStage_, sizeof stageBlock_) != 0) {
    const uint32_t at = uniforms_.write(&stageBlock_, sizeof stageBlock_);
    glBindBufferRange(GL_UNIFORM_BUFFER, kStageBlockBinding, uniforms_.name, at, sizeof stageBlock_);
    uploadedStage_ = stageBlock_;
  }
  // Blocks that were not rewritten keep ranges bound on an earlier draw. Those ranges stay valid
  // because their storage was not orphaned.
  blocksValid_ = true;
  // Always true, and no caller here reads it.
  return true;
}

void GlRenderer::drawPrimitive(const RenderState& state, D3DPRIMITIVETYPE type, UINT startVertex,
                               UINT primitiveCount) {
  // Every call is counted, including those skipped below.
  ++stats_.draws;
  const uint32_t count = vertexCount(type, primitiveCount);
  const uint32_t size = fvfVertexSize(state.fvf);
  // Checks that need no GL come before ready(), so a malformed call never starts the renderer. A
  // stride below the vertex size would make vertices overlap.
  if (count == 0 || size == 0 || state.stream == nullptr || state.streamStride < size || !ready()) return;
  // This is the byte count from the buffer start to the end of the last vertex. Start 10, 3
  // vertices, stride 32 and size 32 give 12 × 32 + 32 = 416. 64-bit arithmetic keeps large starts
  // from wrapping.
  const uint64_t end = (static_cast<uint64_t>(startVertex) + count - 1) * state.streamStride + size;
  if (end > state.stream->size) return;
  GlBuffer* vb = refreshBuffer(*state.stream, GL_ARRAY_BUFFER);
  // Runs after refreshBuffer has changed the GL_ARRAY_BUFFER binding; setLayout binds the vertex
  // buffer itself.
  prepareDraw(state, state.fvf, type);
  setLayout(state.fvf, state.streamStride, vb->name, 0);
  glDrawArrays(glPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
}

// The device's minIndex and vertex count go unused. The drawn indices are scanned instead.
void GlRenderer::drawIndexedPrimitive(const RenderState& state, D3DPRIMITIVETYPE type, UINT, UINT,
                                      UINT startIndex, UINT primitiveCount) {
  ++stats_.draws;
  const uint32_t count = vertexCount(type, primitiveCount);
  const uint32_t size = fvfVertexSize(state.fvf);
  const BufferView* ib = state.indices;
  if (count == 0 || size == 0 || state.stream == nullptr || ib == nullptr || state.streamStride < size ||
      !ready())
    return;
  // Any format other than INDEX32 is read as 16-bit indices.
  const uint32_t indexSize = ib->format == D3DFMT_INDEX32 ? 4 : 2;
  // Example: startIndex 6 with 30 two-byte indices needs 72 bytes of index data.
  if ((static_cast<uint64_t>(startIndex) + count) * indexSize > ib->size) return;
  // Binding through refreshBuffer also makes this buffer the VAO's element buffer, which the draw
  // below reads.
  GlBuffer* indexBuffer = refreshBuffer(*ib, GL_ELEMENT_ARRAY_BUFFER);
  // Every index drawn must fall inside the vertex buffer: GL would read past it otherwise.
  if (indexBuffer->memoChange != ib->key.changeCount || indexBuffer->memoStart != startIndex ||
      indexBuffer->memoCount != count) {
    // Finds the largest index in the drawn range from the CPU copy. This scan is redone only when
    // the data, start or count changed.
    uint32_t maxIndex = 0;
    const uint8_t* bytes =
        static_cast<const uint8_t*>(ib->bits) + static_cast<size_t>(startIndex) * indexSize;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t index;
      if (indexSize == 4) {
        std::memcpy(&index, bytes + 4 * i, 4);
      } else {
        uint16_t index16;
        std::memcpy(&index16, bytes + 2 * i, 2);
        index = index16;
      }
      if (index > maxIndex) maxIndex = index;
    }
    indexBuffer->memoChange = ib->key.changeCount;
    indexBuffer->memoStart = startIndex;
    indexBuffer->memoCount = count;
    indexBuffer->memoMax = maxIndex;
  }
  // The base vertex plus the largest index names the last vertex read, which must end inside the
  // stream. Base 100, max index 9, stride 32 and size 32 need 3520 bytes.
  const uint64_t end =
      (static_cast<uint64_t>(state.baseVertexIndex) + indexBuffer->memoMax) * state.streamStride + size;
  if (end > state.stream->size) return;
  GlBuffer* vb = refreshBuffer(*state.stream, GL_ARRAY_BUFFER);
  prepareDraw(state, state.fvf, type);
  setLayout(state.fvf, state.streamStride, vb->name, 0);
  // The index pointer is a byte offset into the bound element buffer, startIndex times the index
  // size.
  glDrawElementsBaseVertex(glPrimitive(type), static_cast<GLsizei>(count),
                           indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize),
                           static_cast<GLint>(state.baseVertexIndex));
}

void GlRenderer::drawPrimitiveUp(const RenderState& state, D3DPRIMITIVETYPE type, UINT primitiveCount,
                                 const void* vertices, UINT stride) {
  ++stats_.draws;
  const uint32_t count = vertexCount(type, primitiveCount);
  const uint32_t size = fvfVertexSize(state.fvf);
  // Vertices come from caller memory and are copied into the vertex stream on every draw, so
  // nothing is cached between draws.
  if (count == 0 || size == 0 || vertices == nullptr || stride < size || !ready()) return;
  const uint64_t bytes = static_cast<uint64_t>(count - 1) * stride + size;
  // Caps the copy below 2 GiB so it fits the stream buffer's 32-bit sizes.
  if (bytes > 0x7FFFFFFF) return;
  const uint32_t at = vertices_.write(vertices, static_cast<uint32_t>(bytes));
  prepareDraw(state, state.fvf, type);
  // The draw starts at vertex 0 because the attributes already point at the copy's offset.
  setLayout(state.fvf, stride, vertices_.name, at);
  glDrawArrays(glPrimitive(type), 0, static_cast<GLsizei>(count));
}

void GlRenderer::drawIndexedPrimitiveUp(const RenderState& state, D3DPRIMITIVETYPE type, UINT minIndex,
                                        UINT numVertices, UINT primitiveCount, const void* indices,
                                        D3DFORMAT indexFormat, const void* vertices, UINT stride) {
  ++stats_.draws;
  const uint32_t count = vertexCount(type, primitiveCount);
  const uint32_t size = fvfVertexSize(state.fvf);
  if (count == 0 || size == 0 || indices == nullptr || vertices == nullptr || stride < size ||
      numVertices == 0 || !ready())
    return;
  const uint32_t indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  // end is one past the last vertex the caller says the indices use.
  const uint64_t end = static_cast<uint64_t>(minIndex) + numVertices;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index;
    if (indexSize == 4) {
      std::memcpy(&index, static_cast<const uint8_t*>(indices) + 4 * static_cast<size_t>(i), 4);
    } else {
      uint16_t index16;
      std::memcpy(&index16, static_cast<const uint8_t*>(indices) + 2 * static_cast<size_t>(i), 2);
      index = index16;
    }
    // Any index outside minIndex to end - 1 drops the whole draw, since only that range is copied.
    if (index < minIndex || index >= end) return;
  }
  const uint64_t bytes = static_cast<uint64_t>(numVertices - 1) * stride + size;
  if (bytes > 0x7FFFFFFF || static_cast<uint64_t>(count) * indexSize > 0x7FFFFFFF) return;
  // Only vertices from minIndex on are copied. minIndex 100, numVertices 4, stride 32 and size 32
  // copy 128 bytes starting 3200 bytes into the caller's array.
  const uint8_t* first = static_cast<const uint8_t*>(vertices) + static_cast<size_t>(minIndex) * stride;
  const uint32_t vertexAt = vertices_.write(first, static_cast<uint32_t>(bytes));
  const uint32_t indexAt = indices_.write(indices, count * indexSize);
  prepareDraw(state, state.fvf, type);
  setLayout(state.fvf, stride, vertices_.name, vertexAt);
  // Bound again just before the draw, so the VAO's element buffer is the index stream whatever
  // bindings ran since the write; refreshBuffer may have left a resource index buffer there.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.name);
  // The uploaded vertices start at minIndex, so the indices are taken relative to it.
  glDrawElementsBaseVertex(
      glPrimitive(type), static_cast<GLsizei>(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
      reinterpret_cast<const void*>(static_cast<uintptr_t>(indexAt)), -static_cast<GLint>(minIndex));
}

void GlRenderer::clear(const RenderState& state, DWORD count, const D3DRECT* rects, DWORD flags,
                       D3DCOLOR color, float z, DWORD stencil) {
  ++stats_.clears;
  if (!ready()) return;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    // The ARGB colour is split into GL's red, green, blue and alpha: 0xFF336699 clears to 0.2,
    // 0.4, 0.6 and 1.
    glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f,
                 static_cast<float>(color >> 24) / 255.0f);
  }
  // Without a depth buffer the depth and stencil flags are dropped. If only those were asked for,
  // the mask stays empty and nothing is cleared.
  if (depthBuffer_ != 0 && (flags & D3DCLEAR_ZBUFFER)) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glClearDepth(z < 0.0f ? 0.0f : z > 1.0f ? 1.0f : z);
  }
  if (depthBuffer_ != 0 && (flags & D3DCLEAR_STENCIL)) {
    mask |= GL_STENCIL_BUFFER_BIT;
    // Only the low 8 bits reach the 8-bit stencil.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
  }
  if (mask == 0) return;
  // The cleared area is the viewport, cut down to each rectangle when rectangles are given.
  const D3DVIEWPORT8& vp = state.viewport;
  const int64_t vx1 = vp.X, vy1 = vp.Y;
  const int64_t vx2 = static_cast<int64_t>(vp.X) + vp.Width, vy2 = static_cast<int64_t>(vp.Y) + vp.Height;
  const int64_t height = config_.height;
  auto clearArea = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    x1 = x1 > vx1 ? x1 : vx1;
    y1 = y1 > vy1 ? y1 : vy1;
    x2 = x2 < vx2 ? x2 : vx2;
    y2 = y2 < vy2 ? y2 : vy2;
    if (x1 >= x2 || y1 >= y2) return;
    // GL's window origin is bottom left, so the device's bottom edge y2 becomes height - y2. With
    // height 480, device rows 0 to 100 clear from GL row 380, 100 rows high.
    cache_.prepareClear(static_cast<GLint>(x1), static_cast<GLint>(height - y2),
                        static_cast<GLsizei>(x2 - x1), static_cast<GLsizei>(y2 - y1));
    glClear(mask);
  };
  if (count == 0 || rects == nullptr) {
    clearArea(vx1, vy1, vx2, vy2);
  } else {
    // Each rectangle is cut to the viewport separately, and one lying outside it clears nothing.
    for (DWORD i = 0; i < count; ++i) clearArea(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  }
  // The cache is reset after the clears, as start and present also do after GL state changes
  // outside apply.
  cache_.invalidate();
}

void GlRenderer::present() {
  ++stats_.presents;
  if (!ready()) return;
  int windowWidth = 0, windowHeight = 0;
  // With no window size the frame is flushed but not shown.
  if (!context_.windowSize(windowWidth, windowHeight)) {
    glFlush();
    return;
  }
  // Full screen keeps the back buffer's aspect with black bars; a window shows it stretched to
  // its drawable size, which is the back buffer's size unless the user resized it.
  int64_t dx = 0, dy = 0, dw = windowWidth, dh = windowHeight;
  if (config_.fullScreen) {
    const int64_t bw = config_.width, bh = config_.height;
    // Compares aspects by cross-multiplying. A 1920×1080 window with a 640×480 back buffer is
    // wider, so dw = 1080 × 640 / 480 = 1440 and dx = 240, leaving 240-pixel bars on each side.
    if (dw * bh > dh * bw) {
      dw = dh * bw / bh;
      dx = (windowWidth - dw) / 2;
    } else {
      dh = dw * bh / bw;
      dy = (windowHeight - dh) / 2;
    }
  }
  // The blit reads the offscreen back buffer and writes the window's default framebuffer.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  // Scissor and colour mask would limit both the black clear and the blit, so both are opened
  // first.
  cache_.disableScissor();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Clearing the whole window black paints the bars outside the blitted area.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // GL_LINEAR smooths the scaling whenever the window size differs from the back buffer.
  glBlitFramebuffer(0, 0, static_cast<GLint>(config_.width), static_cast<GLint>(config_.height),
                    static_cast<GLint>(dx), static_cast<GLint>(dy), static_cast<GLint>(dx + dw),
                    static_cast<GLint>(dy + dh), GL_COLOR_BUFFER_BIT, GL_LINEAR);
  context_.swap();
  // Binding the offscreen framebuffer for both read and draw sends later draws and clears back
  // there.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  cache_.invalidate();
}

bool GlRenderer::readBackBuffer(void* bits, uint32_t pitch) {
  if (!ready()) return false;
  const uint32_t w = config_.width, h = config_.height;
  // Four bytes per pixel, with rows packed at w × 4 bytes under pack alignment 4.
  scratch_.resize(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // BGRA with 8_8_8_8_REV gives bytes B, G, R, A in memory, the byte order of an A8R8G8B8 pixel.
  // The 32-bit formats can therefore copy rows unchanged.
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               scratch_.data());
  const D3DFORMAT format = config_.backBufferFormat;
  for (uint32_t y = 0; y < h; ++y) {
    // GL rows come bottom first.
    const uint8_t* src = scratch_.data() + static_cast<size_t>(h - 1 - y) * w * 4;
    // Destination rows are pitch bytes apart as the caller gives it, and each must hold w pixels
    // of the format.
    uint8_t* dst = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * pitch;
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
      std::memcpy(dst, src, static_cast<size_t>(w) * 4);
      continue;
    }
    for (uint32_t x = 0; x < w; ++x) {
      // Every format other than the two 32-bit ones and R5G6B5 is written as 16-bit 1-5-5-5. Its
      // top bit comes from alpha of 128 or more, and is always set for X1R5G5B5.
      const uint32_t b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2], a = src[4 * x + 3];
      uint16_t v;
      // Example: r 255, g 128 and b 0 become (31 << 11) | (32 << 5) | 0 = 0xFC00.
      if (format == D3DFMT_R5G6B5)
        v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
      else
        v = static_cast<uint16_t>(((a >= 128 || format == D3DFMT_X1R5G5B5) ? 0x8000 : 0) | ((r >> 3) << 10) |
                                  ((g >> 3) << 5) | (b >> 3));
      std::memcpy(dst + 2 * x, &v, 2);
    }
  }
  return true;
}

// Drops the GL copies for a resource id, looking the id up among both buffers and textures.
void GlRenderer::forget(uint64_t id) {
  // Before a successful start there are no GL copies to drop.
  if (phase_ != Phase::Ready) return;
  context_.makeCurrent();
  auto buffer = buffers_.find(id);
  if (buffer != buffers_.end()) {
    // GL may hand the deleted name out again, so the layout cache is cleared rather than left to
    // match a new buffer by the old name.
    if (layout_.buffer == buffer->second.name) layout_.fvf = ~0u;
    glDeleteBuffers(1, &buffer->second.name);
    buffers_.erase(buffer);
  }
  auto texture = textures_.find(id);
  if (texture != textures_.end()) {
    // Likewise, every unit that showed this texture is marked unknown, so a later bind of a reused
    // name is not skipped.
    for (GLuint& bound : boundTextures_)
      if (bound == texture->second.name) bound = 0;
    glDeleteTextures(1, &texture->second.name);
    textures_.erase(texture);
  }
}

}  // namespace

// The renderer starts lazily, so creation succeeds even where no GL context can be made; drawing
// then produces no pixels.
std::unique_ptr<Renderer> makeGlRenderer(const RendererConfig& config) {
  return std::make_unique<GlRenderer>(config);
}

}  // namespace zentu
