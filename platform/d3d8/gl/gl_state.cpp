// Render-state translation for the GL renderer. Matrices stay row-major and are uploaded as they
// are; the shader's `M * v` on them is the device's row-vector product v × M.
#include "platform/d3d8/gl/gl_state.h"

#include <cmath>
#include <cstring>

namespace zentu {
namespace {

// Render states keep float values as their raw bit patterns in a DWORD. memcpy reinterprets those
// bits without a numeric conversion, so 0x3F800000 reads as 1.0f rather than 1065353216.
float asFloat(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A D3DCOLOR packs alpha, red, green and blue from the top byte down, while out is RGBA in 0..1:
// 0x80FF0000 gives (1, 0, 0, 128/255 ≈ 0.502). The alpha shift needs no mask because the value is
// unsigned. out needs room for four floats.
void colorOf(D3DCOLOR c, float* out) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// Material and light colours are already floats in RGBA order, so each channel is copied unchanged
// into a four-float slot of the block.
void copyColor(const D3DCOLORVALUE& c, float* out) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Inverse transpose of the upper 3×3 (the cofactors over the determinant), as a 4×4.
void normalMatrix(const float* m, float* out) {
  // Reads the upper-left 3×3 of a row-major 4×4 (indices 0–2, 4–6, 8–10), so the translation row
  // and the fourth column never reach the normals.
  const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
  const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
  const float c10 = c * h - b * i, c11 = a * i - c * g, c12 = b * g - a * h;
  const float c20 = b * f - c * e, c21 = c * d - a * f, c22 = a * e - b * d;
  const float det = a * c00 + b * c01 + c * c02;
  // A singular matrix (det 0, such as a world matrix scaling one axis to 0) gives an all-zero
  // normal matrix instead of a division by zero. Laying out the cofactors c00…c22 in row order is
  // what makes the result the inverse transpose rather than the inverse.
  const float s = det != 0.0f ? 1.0f / det : 0.0f;
  const float r[16] = {c00 * s, c01 * s, c02 * s, 0, c10 * s, c11 * s, c12 * s, 0,
                       c20 * s, c21 * s, c22 * s, 0, 0,       0,       0,       1};
  std::memcpy(out, r, sizeof r);
}

// Picks where a lighting term takes its colour: the material, unless D3DRS_COLORVERTEX is set and
// the requested vertex colour exists in the FVF. For example, COLOR1 with an FVF lacking
// D3DFVF_DIFFUSE falls back to kSourceMaterial, as does any source value other than COLOR1 or
// COLOR2.
int32_t materialSource(const RenderState& state, D3DRENDERSTATETYPE which, DWORD fvf) {
  if (!state.renderStates[D3DRS_COLORVERTEX]) return kSourceMaterial;
  const DWORD source = state.renderStates[which];
  if (source == D3DMCS_COLOR1 && (fvf & D3DFVF_DIFFUSE)) return kSourceDiffuse;
  if (source == D3DMCS_COLOR2 && (fvf & D3DFVF_SPECULAR)) return kSourceSpecular;
  return kSourceMaterial;
}

// Encodes the bound texture's dimensionality: 1 for a cube, 2 for a volume, and 0 for an empty
// stage or any other type, so a null view and a 2D texture give the same value.
int32_t textureKind(const TextureView* view) {
  if (view == nullptr) return 0;
  return view->type == D3DRTYPE_CUBETEXTURE ? 1 : view->type == D3DRTYPE_VOLUMETEXTURE ? 2 : 0;
}

// Inverse of a 4×4 matrix by cofactors; false when it has none.
bool invert(const float* m, float* out) {
  // inv is built as the adjugate (the transposed cofactors), with each entry expanded in full. The
  // division by the determinant happens once, at the end.
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expanding the first row of m against the first column of the adjugate gives the determinant
  // without a separate computation.
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // Zero, infinite or NaN determinants are rejected before the division. In that case out is left
  // unwritten, so callers must check the result.
  if (det == 0.0f || !std::isfinite(det)) return false;
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
  return true;
}

// D3DFOG_NONE, EXP, EXP2 and LINEAR pass through as their enum values 0 to 3, and anything larger
// becomes 0.
int32_t fogMode(DWORD mode) {
  return mode <= D3DFOG_LINEAR ? static_cast<int32_t>(mode) : 0;
}

// Both APIs list their comparisons in the same order (never, less, equal, less-or-equal, greater,
// not-equal, greater-or-equal, always), so an offset maps one onto the other. D3DCMP_LESSEQUAL,
// the fourth, becomes GL_NEVER + 3, which is GL_LEQUAL. Values outside the range become GL_ALWAYS.
GLenum compareFunc(DWORD func) {
  return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER) : GL_ALWAYS;
}

// The saturating D3D operations map to GL_INCR and GL_DECR, which clamp. The plain D3D INCR and
// DECR wrap, so they map to the _WRAP variants. KEEP and unknown values both give GL_KEEP.
GLenum stencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO:
      return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
      return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
      return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
      return GL_DECR;
    case D3DSTENCILOP_INVERT:
      return GL_INVERT;
    case D3DSTENCILOP_INCR:
      return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}

// D3DBLEND_ONE falls to the default GL_ONE. So do BOTHSRCALPHA and BOTHINVSRCALPHA, which set both
// factors at once; apply replaces their result.
GLenum blendFactor(DWORD factor) {
  switch (factor) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

// ADD and any unknown operation give GL_FUNC_ADD.
GLenum blendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

void enable(GLenum cap, bool on) {
  on ? glEnable(cap) : glDisable(cap);
}

}  // namespace

// Computes the row-major product out = a × b, the row-vector order the device uses, so a acts on a
// vertex before b. out is written while a and b are still being read, so it must not share storage
// with either.
void multiply(const float* a, const float* b, float* out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out[r * 4 + c] =
          a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
}

// Gathers into block what one draw needs: matrices, material colours, fog, point, viewport and
// per-stage texture settings. fvf decides which vertex attributes exist, and points says whether
// the draw is a point list. No GL call is made here.
void fillDrawBlock(const RenderState& state, DWORD fvf, bool points, DrawBlock& block) {
  const DWORD* rs = state.renderStates;
  // With row vectors, world × view transforms a vertex by the world matrix first. The normal
  // matrix below is derived from this product, so the product must be computed first.
  multiply(&state.world.m[0][0], &state.view.m[0][0], block.worldView);
  std::memcpy(block.projection, &state.projection.m[0][0], sizeof block.projection);
  normalMatrix(block.worldView, block.normalMatrix);
  copyColor(state.material.Diffuse, block.matDiffuse);
  copyColor(state.material.Ambient, block.matAmbient);
  copyColor(state.material.Specular, block.matSpecular);
  copyColor(state.material.Emissive, block.matEmissive);
  colorOf(rs[D3DRS_AMBIENT], block.globalAmbient);
  colorOf(rs[D3DRS_TEXTUREFACTOR], block.textureFactor);
  colorOf(rs[D3DRS_FOGCOLOR], block.fogColor);
  block.fogParams[0] = asFloat(rs[D3DRS_FOGSTART]);
  block.fogParams[1] = asFloat(rs[D3DRS_FOGEND]);
  block.fogParams[2] = asFloat(rs[D3DRS_FOGDENSITY]);
  // The fourth fog slot carries the material's specular power. It is not fog data; it only shares
  // the vector.
  block.fogParams[3] = state.material.Power;
  const D3DVIEWPORT8& vp = state.viewport;
  // A zero-sized viewport is treated as one pixel, so the divisions for the pixel-centre offsets
  // below stay finite.
  const float vpWidth = vp.Width > 0 ? static_cast<float>(vp.Width) : 1.0f;
  const float vpHeight = vp.Height > 0 ? static_cast<float>(vp.Height) : 1.0f;
  block.viewport[0] = static_cast<float>(vp.X);
  block.viewport[1] = static_cast<float>(vp.Y);
  block.viewport[2] = vpWidth;
  block.viewport[3] = vpHeight;
  // The device samples pixels at their integer coordinates, GL at their centres: move the
  // geometry half a pixel right and down so that both cover the same pixels.
  block.pixelCentre[0] = 1.0f / vpWidth;
  // Clip space spans two units across the viewport, so 1/width is half a pixel: with a width of
  // 640 the shift is 1/640. The y shift is negative because clip-space y grows upward while the
  // device's rows grow downward.
  block.pixelCentre[1] = -1.0f / vpHeight;
  // Where an edge runs along a row of pixel centres the device draws the row below a top edge
  // and not the one above a bottom edge; GL, whose rows run the other way, breaks those ties
  // upside down. A 1/64-pixel lift settles them the device's way.
  block.pixelCentre[1] += 1.0f / (32.0f * vpHeight);
  block.pixelCentre[2] = block.pixelCentre[3] = 0.0f;
  // Sizes are clamped to the device's largest point; a maximum below the minimum wins.
  const float maxSize = std::fmin(asFloat(rs[D3DRS_POINTSIZE_MAX]), kRenderMaxPointSize);
  block.pointParams[0] = asFloat(rs[D3DRS_POINTSIZE]);
  // For example, POINTSIZE_MIN 8 with POINTSIZE_MAX 4 gives a minimum of 4 and a maximum of 4, and
  // a negative minimum is raised to 0.
  block.pointParams[1] = std::fmin(std::fmax(asFloat(rs[D3DRS_POINTSIZE_MIN]), 0.0f), maxSize);
  block.pointParams[2] = std::fmax(maxSize, 0.0f);
  // The viewport height travels with the point sizes, for use with the scale factors below.
  block.pointParams[3] = vpHeight;
  block.pointScale[0] = asFloat(rs[D3DRS_POINTSCALE_A]);
  block.pointScale[1] = asFloat(rs[D3DRS_POINTSCALE_B]);
  block.pointScale[2] = asFloat(rs[D3DRS_POINTSCALE_C]);
  block.pointScale[3] = rs[D3DRS_POINTSCALEENABLE] != 0 ? 1.0f : 0.0f;
  // Marks vertices that arrive already in screen coordinates (XYZRHW); block.vertex[3] carries the
  // flag.
  const bool transformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  block.lighting[0] = rs[D3DRS_LIGHTING] != 0;
  block.lighting[1] = rs[D3DRS_NORMALIZENORMALS] != 0;
  block.lighting[2] = rs[D3DRS_SPECULARENABLE] != 0;
  block.lighting[3] = rs[D3DRS_LOCALVIEWER] != 0;
  // Each source is resolved here against the FVF, so a vertex colour is only named as a source
  // when the vertex carries it.
  block.sources[0] = materialSource(state, D3DRS_DIFFUSEMATERIALSOURCE, fvf);
  block.sources[1] = materialSource(state, D3DRS_AMBIENTMATERIALSOURCE, fvf);
  block.sources[2] = materialSource(state, D3DRS_SPECULARMATERIALSOURCE, fvf);
  block.sources[3] = materialSource(state, D3DRS_EMISSIVEMATERIALSOURCE, fvf);
  block.fog[0] = rs[D3DRS_FOGENABLE] != 0;
  block.fog[1] = fogMode(rs[D3DRS_FOGTABLEMODE]);
  block.fog[2] = fogMode(rs[D3DRS_FOGVERTEXMODE]);
  block.fog[3] = rs[D3DRS_RANGEFOGENABLE] != 0;
  block.vertex[0] = (fvf & D3DFVF_NORMAL) != 0;
  block.vertex[1] = (fvf & D3DFVF_DIFFUSE) != 0;
  block.vertex[2] = (fvf & D3DFVF_SPECULAR) != 0;
  block.vertex[3] = transformed;
  // The number of texture coordinate sets the FVF declares, read from its texture-count bits.
  const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (int s = 0; s < kRenderStages; ++s) {
    const DWORD* ts = state.stageStates[s];
    // TEXCOORDINDEX packs the coordinate set in its low 16 bits and the generation mode in its
    // high 16 bits. The set is split off here and the mode below.
    const DWORD set = ts[D3DTSS_TEXCOORDINDEX] & 0xFFFF;
    block.stageColor[s][0] = static_cast<int32_t>(ts[D3DTSS_COLOROP]);
    // The 0x3F mask keeps the argument selector together with its complement and alpha-replicate
    // modifier bits.
    block.stageColor[s][1] = static_cast<int32_t>(ts[D3DTSS_COLORARG1] & 0x3F);
    block.stageColor[s][2] = static_cast<int32_t>(ts[D3DTSS_COLORARG2] & 0x3F);
    // A set the vertex does not carry reads as zero, which the last (unused) attribute gives.
    block.stageColor[s][3] = static_cast<int32_t>(set < sets ? set : 7);
    const DWORD generation = (ts[D3DTSS_TEXCOORDINDEX] >> 16) & 0xFFFF;
    // Generation modes above 3 are not recognised and fall back to 0, pass-through of the vertex's
    // own coordinates.
    block.texGen[s][0] = generation <= 3 ? static_cast<int32_t>(generation) : 0;
    static constexpr int32_t kFloats[4] = {2, 3, 4, 1};
    // The FVF stores each set's format in two bits, starting at bit 16: 0 means two floats, 1
    // three, 2 four and 3 one, and kFloats turns the code into a count. For set 1 the bits are
    // 18–19, and a code of 1 gives 3. A set the vertex lacks reports 4.
    block.texGen[s][1] = set < sets ? kFloats[(fvf >> (16 + 2 * set)) & 3] : 4;
    const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    const DWORD count = flags & 0xFF;
    // Counts above D3DTTFF_COUNT4 are treated as 0, which leaves the texture transform off. The
    // projected flag sits above the count byte and is read separately.
    block.texGen[s][2] = count <= D3DTTFF_COUNT4 ? static_cast<int32_t>(count) : 0;
    block.texGen[s][3] = (flags & D3DTTFF_PROJECTED) != 0;
    block.stageAlpha[s][0] = static_cast<int32_t>(ts[D3DTSS_ALPHAOP]);
    block.stageAlpha[s][1] = static_cast<int32_t>(ts[D3DTSS_ALPHAARG1] & 0x3F);
    block.stageAlpha[s][2] = static_cast<int32_t>(ts[D3DTSS_ALPHAARG2] & 0x3F);
    // The texture kind rides in the alpha row's spare slot.
    block.stageAlpha[s][3] = textureKind(state.textures[s]);
    block.stageExtra[s][0] = static_cast<int32_t>(ts[D3DTSS_COLORARG0] & 0x3F);
    block.stageExtra[s][1] = static_cast<int32_t>(ts[D3DTSS_ALPHAARG0] & 0x3F);
    // Only whether the stage writes to the temporary register is passed on. Every other RESULTARG
    // value gives 0.
    block.stageExtra[s][2] = (ts[D3DTSS_RESULTARG] & 0xF) == D3DTA_TEMP;
    block.stageExtra[s][3] = 0;
  }
  // The cascade ends at the first disabled stage.
  int32_t stages = 0;
  while (stages < kRenderStages && block.stageColor[stages][0] != D3DTOP_DISABLE) ++stages;
  // A disabled alpha test is sent as 0, which no D3DCMP value uses because they start at 1. One
  // slot therefore carries both the switch and the function. The reference keeps only its low
  // byte.
  block.alphaTest[0] = rs[D3DRS_ALPHATESTENABLE] ? static_cast<int32_t>(rs[D3DRS_ALPHAFUNC]) : 0;
  block.alphaTest[1] = static_cast<int32_t>(rs[D3DRS_ALPHAREF] & 0xFF);
  block.alphaTest[2] = (fvf & D3DFVF_PSIZE) != 0;
  block.shading[0] = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  // Table fog follows w when the projection makes one (its last column is not (0, 0, 0, 1)).
  const D3DMATRIX& p = state.projection;
  // A perspective projection puts a nonzero value in _34 and so selects w. A standard orthographic
  // one keeps (0, 0, 0, 1).
  block.shading[1] = p._14 != 0.0f || p._24 != 0.0f || p._34 != 0.0f || p._44 != 1.0f;
  // Point sprites apply only when the caller is drawing points, whatever the render state says.
  block.shading[2] = points && rs[D3DRS_POINTSPRITEENABLE] != 0;
  // stages is counted after the loop has filled every stage's colour op. With stage 0 set to
  // MODULATE and stage 1 to DISABLE it is 1, and any enabled stage after stage 1 is ignored.
  block.shading[3] = stages;
}

// Fills the per-stage texture matrices and the view-space user clip planes. The texture matrices
// are copied unchanged for every stage. The planes are zeroed first, so disabled planes,
// D3DRS_CLIPPING being off, or a view matrix with no inverse all leave zero planes.
void fillStageBlock(const RenderState& state, StageBlock& block) {
  for (int s = 0; s < kRenderStages; ++s)
    std::memcpy(block.textureMatrix[s], &state.textureTransforms[s].m[0][0], sizeof block.textureMatrix[s]);
  // A world-space plane p keeps the points x with x · p >= 0; in view space that is V⁻¹ p.
  std::memset(block.clipPlanes, 0, sizeof block.clipPlanes);
  const DWORD enabled = state.renderStates[D3DRS_CLIPPING] ? state.renderStates[D3DRS_CLIPPLANEENABLE] : 0;
  if ((enabled & 0x3F) == 0) return;
  float inverse[16];
  // If the view matrix has no inverse, every plane stays zero from the memset above.
  if (!invert(&state.view.m[0][0], inverse)) return;
  for (int i = 0; i < kRenderClipPlanes; ++i) {
    if ((enabled & (1u << i)) == 0) continue;
    const float* p = state.clipPlanes[i];
    // Component r is row r of V⁻¹ dotted with the plane, that is V⁻¹ p with p taken as a column.
    for (int r = 0; r < 4; ++r)
      block.clipPlanes[i][r] = inverse[r * 4] * p[0] + inverse[r * 4 + 1] * p[1] + inverse[r * 4 + 2] * p[2] +
                               inverse[r * 4 + 3] * p[3];
  }
}

// Packs the enabled lights, in index order, into the front of block.lights and returns how many
// there are. If only indices 2 and 5 are enabled, light 5 lands in slot 1. Positions and
// directions are moved into view space with the current view matrix, and the unused slots are
// cleared.
int fillLightBlock(const RenderState& state, LightBlock& block) {
  const float* view = &state.view.m[0][0];
  int count = 0;
  for (int i = 0; i < kRenderLights; ++i) {
    if (!state.lightEnabled[i]) continue;
    const D3DLIGHT8& light = state.lights[i];
    LightBlockEntry& e = block.lights[count++];
    copyColor(light.Diffuse, e.diffuse);
    copyColor(light.Specular, e.specular);
    copyColor(light.Ambient, e.ambient);
    const D3DVECTOR& p = light.Position;
    const D3DVECTOR& d = light.Direction;
    for (int c = 0; c < 3; ++c) {
      // view[c], view[4 + c] and view[8 + c] form column c, so these are row-vector products. The
      // position is a point with w = 1 and picks up the fourth row's translation; the direction is
      // a vector and does not.
      e.position[c] = p.x * view[c] + p.y * view[4 + c] + p.z * view[8 + c] + view[12 + c];
      e.direction[c] = d.x * view[c] + d.y * view[4 + c] + d.z * view[8 + c];
    }
    // The fourth components carry the range and the light type, the type stored as a float.
    e.position[3] = light.Range;
    e.direction[3] = static_cast<float>(light.Type);
    e.attenuation[0] = light.Attenuation0;
    e.attenuation[1] = light.Attenuation1;
    e.attenuation[2] = light.Attenuation2;
    e.attenuation[3] = light.Falloff;
    // Theta and Phi are full cone angles, and half of each is stored as its cosine: a Phi of π/2
    // stores cos(π/4) ≈ 0.707.
    e.spot[0] = std::cos(light.Theta * 0.5f);
    e.spot[1] = std::cos(light.Phi * 0.5f);
    e.spot[2] = e.spot[3] = 0.0f;
  }
  // Zeroing the tail means the slots past count hold no stale light from an earlier call.
  for (int i = count; i < kRenderLights; ++i) std::memset(&block.lights[i], 0, sizeof block.lights[i]);
  return count;
}

// Brings GL's fixed-function state in line with the device render states, calling GL only where a
// value differs from the copy cached in the member fields. Each comparison also stores the new
// value in the cache in the same expression. targetHeight is the render target's height in pixels,
// used to flip the viewport; hasStencil says whether the target has a stencil buffer.
void GlStateCache::apply(const RenderState& state, uint32_t targetHeight, bool hasStencil) {
  const DWORD* rs = state.renderStates;
  // After invalidation (valid_ false) the first call sends every state unconditionally, because
  // the cached fields may not match GL. Later calls compare against the cache.
  const bool force = !valid_;
  valid_ = true;

  // Any Z-enable value other than D3DZB_FALSE, w-buffering included, turns on the ordinary depth
  // test.
  const bool depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  if (force || depthTest != depthTest_) enable(GL_DEPTH_TEST, depthTest_ = depthTest);
  const bool depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
  if (force || depthWrite != depthWrite_) glDepthMask((depthWrite_ = depthWrite) ? GL_TRUE : GL_FALSE);
  const GLenum depthFunc = compareFunc(rs[D3DRS_ZFUNC]);
  if (force || depthFunc != depthFunc_) glDepthFunc(depthFunc_ = depthFunc);

  // Without a stencil buffer the test stays off whatever the render state says.
  const bool stencil = hasStencil && rs[D3DRS_STENCILENABLE] != 0;
  if (force || stencil != stencil_) enable(GL_STENCIL_TEST, stencil_ = stencil);
  // The stencil function and operations are sent only while the test is on. Their cached values
  // are kept meanwhile, so they are compared again when stencil is next enabled.
  if (stencil) {
    const GLenum func = compareFunc(rs[D3DRS_STENCILFUNC]);
    const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
    const GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
    if (force || func != stencilFunc_ || ref != stencilRef_ || mask != stencilMask_)
      glStencilFunc(stencilFunc_ = func, stencilRef_ = ref, stencilMask_ = mask);
    const GLenum fail = stencilOp(rs[D3DRS_STENCILFAIL]);
    const GLenum zfail = stencilOp(rs[D3DRS_STENCILZFAIL]);
    const GLenum pass = stencilOp(rs[D3DRS_STENCILPASS]);
    if (force || fail != stencilFail_ || zfail != stencilZFail_ || pass != stencilPass_)
      glStencilOp(stencilFail_ = fail, stencilZFail_ = zfail, stencilPass_ = pass);
  }
  // The write mask is tracked even with the test off, so the full mask that prepareClear sets is
  // put back on the next apply.
  const GLuint writeMask = rs[D3DRS_STENCILWRITEMASK] & 0xFF;
  if (force || writeMask != stencilWriteMask_) glStencilMask(stencilWriteMask_ = writeMask);

  const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
  if (force || blend != blend_) enable(GL_BLEND, blend_ = blend);
  if (blend) {
    GLenum src = blendFactor(rs[D3DRS_SRCBLEND]);
    GLenum dst = blendFactor(rs[D3DRS_DESTBLEND]);
    // The BOTH modes set both factors from SRCBLEND alone and override DESTBLEND. BOTHSRCALPHA
    // gives src alpha with one-minus-src-alpha; BOTHINVSRCALPHA gives the reverse pair.
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
      src = GL_SRC_ALPHA;
      dst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
      src = GL_ONE_MINUS_SRC_ALPHA;
      dst = GL_SRC_ALPHA;
    }
    if (force || src != blendSrc_ || dst != blendDst_) glBlendFunc(blendSrc_ = src, blendDst_ = dst);
    const GLenum op = blendOp(rs[D3DRS_BLENDOP]);
    if (force || op != blendOp_) glBlendEquation(blendOp_ = op);
  }

  // GL sees each triangle with the winding it has on screen (read-back flips the rows), so culling
  // counter-clockwise faces is a clockwise front with back faces culled.
  const DWORD cullMode = rs[D3DRS_CULLMODE];
  const bool cull = cullMode == D3DCULL_CW || cullMode == D3DCULL_CCW;
  if (force || cull != cull_) enable(GL_CULL_FACE, cull_ = cull);
  if (cull) {
    // D3DCULL_NONE and any unknown mode disable culling and leave the cached front face untouched.
    const GLenum front = cullMode == D3DCULL_CCW ? GL_CW : GL_CCW;
    if (force || front != frontFace_) glFrontFace(frontFace_ = front);
  }
  const DWORD fill = rs[D3DRS_FILLMODE];
  // Any fill mode other than point or wireframe, solid included, fills.
  const GLenum polygonMode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
  if (force || polygonMode != polygonMode_) glPolygonMode(GL_FRONT_AND_BACK, polygonMode_ = polygonMode);

  // Bits 0–3 of COLORWRITEENABLE enable red, green, blue and alpha, in glColorMask's argument
  // order.
  const DWORD colorMask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
  if (force || colorMask != colorMask_) {
    colorMask_ = colorMask;
    glColorMask(colorMask & 1 ? GL_TRUE : GL_FALSE, colorMask & 2 ? GL_TRUE : GL_FALSE,
                colorMask & 4 ? GL_TRUE : GL_FALSE, colorMask & 8 ? GL_TRUE : GL_FALSE);
  }

  // A higher z bias draws nearer: one step of the depth buffer per unit, as GL's offset counts.
  const DWORD zbias = rs[D3DRS_ZBIAS] > 16 ? 16 : rs[D3DRS_ZBIAS];
  // The bias is clamped to 16. A bias of 3 gives glPolygonOffset(0, -3) with offsets on for fill,
  // line and point; a bias of 0 turns all three off.
  if (force || zbias != zbias_) {
    const GLenum modes[3] = {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT};
    for (GLenum mode : modes) enable(mode, zbias != 0);
    glPolygonOffset(0.0f, -static_cast<float>(zbias));
    zbias_ = zbias;
  }

  const DWORD clipPlanes = rs[D3DRS_CLIPPING] ? rs[D3DRS_CLIPPLANEENABLE] & 0x3F : 0;
  if (force || clipPlanes != clipPlanes_) {
    // Only planes whose bit changed are toggled, found by XOR against the cached mask, so
    // clipPlanes_ must be updated after the loop. A forced pass sets every plane.
    for (int i = 0; i < kRenderClipPlanes; ++i)
      if (force || ((clipPlanes ^ clipPlanes_) & (1u << i)))
        enable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(i), (clipPlanes & (1u << i)) != 0);
    clipPlanes_ = clipPlanes;
  }

  const D3DVIEWPORT8& vp = state.viewport;
  // GL counts viewport rows from the bottom and the device from the top. A 100-pixel-high viewport
  // at Y = 0 on a 480-pixel target starts at GL row 380.
  const GLint viewport[4] = {static_cast<GLint>(vp.X),
                             static_cast<GLint>(targetHeight) - static_cast<GLint>(vp.Y + vp.Height),
                             static_cast<GLint>(vp.Width), static_cast<GLint>(vp.Height)};
  if (force || std::memcmp(viewport, viewport_, sizeof viewport) != 0) {
    std::memcpy(viewport_, viewport, sizeof viewport);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
  // MinZ and MaxZ become GL's near and far depth range directly.
  if (force || vp.MinZ != depthRange_[0] || vp.MaxZ != depthRange_[1]) {
    depthRange_[0] = vp.MinZ;
    depthRange_[1] = vp.MaxZ;
    glDepthRange(vp.MinZ, vp.MaxZ);
  }
  // A scissor left on by prepareClear is switched off, so later draws are not clipped to the last
  // clear rectangle.
  if (force || scissor_) disableScissor();
}

// Sets GL up to clear the rectangle x, y, width, height in GL window coordinates. The scissor
// limits the clear to that box, and all colour, depth and stencil writes are unmasked so each
// buffer is cleared fully inside it. Each change is recorded in the cache, so the next apply
// restores the device's masks and turns the scissor off.
void GlStateCache::prepareClear(GLint x, GLint y, GLsizei width, GLsizei height) {
  if (!scissor_) {
    glEnable(GL_SCISSOR_TEST);
    scissor_ = true;
  }
  const GLint box[4] = {x, y, width, height};
  // The box is compared against the last one sent. That copy stays valid while the scissor test is
  // off, because GL keeps the box.
  if (std::memcmp(box, scissorBox_, sizeof box) != 0) {
    std::memcpy(scissorBox_, box, sizeof box);
    glScissor(x, y, width, height);
  }
  if (colorMask_ != 0xF) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    colorMask_ = 0xF;
  }
  if (!depthWrite_) {
    glDepthMask(GL_TRUE);
    depthWrite_ = true;
  }
  if (stencilWriteMask_ != 0xFF) {
    glStencilMask(0xFF);
    stencilWriteMask_ = 0xFF;
  }
}

// Disables the test even when the cache already says it is off, so a forced apply brings GL into
// line with the cache.
void GlStateCache::disableScissor() {
  glDisable(GL_SCISSOR_TEST);
  scissor_ = false;
}

}  // namespace zentu
