// D3DXFilterTexture: fills the mip levels below a source level, face by face, either as a chain
// (point and box: each level from the one above) or every level from the source level.
#include "d3dx/blt/blit.h"
#include "d3dx/core/ref.h"
#include "platform/system/no_throw.h"
#include "zentu/d3dx_tex.h"

namespace zentu {
namespace {

// Zero is excluded. Example: 64 & 63 = 0 passes; 96 & 95 = 64 fails.
bool PowerOfTwo(UINT v) {
  return v != 0 && (v & (v - 1)) == 0;
}

// Level `level` of face `face` (surfaces) or the volume level.
HRESULT GetSurface(IDirect3DTexture8* tex, IDirect3DCubeTexture8* cube, UINT face, UINT level,
                   IDirect3DSurface8** out) {
  // For a cube the face number is used as the face enum and `tex` is ignored; otherwise `tex` must
  // be non-null.
  if (cube) return cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, out);
  return tex->GetSurfaceLevel(level, out);
}

}  // namespace
}  // namespace zentu

using namespace zentu;

// The whole body is inside a function try block, so an exception becomes an HRESULT and never
// crosses the API.
HRESULT D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture, const PALETTEENTRY* pPalette, UINT SrcLevel,
                          DWORD Filter) try {
  if (!pBaseTexture) return D3DERR_INVALIDCALL;
  const D3DRESOURCETYPE type = pBaseTexture->GetType();
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_VOLUMETEXTURE && type != D3DRTYPE_CUBETEXTURE)
    return D3DERR_INVALIDCALL;

  Ref<IDirect3DTexture8> tex;
  Ref<IDirect3DCubeTexture8> cube;
  Ref<IDirect3DVolumeTexture8> vol;
  HRESULT hr = D3D_OK;
  bool allPowersOfTwo = false;
  // Only the level-0 size is read; it chooses the default filter below.
  if (type == D3DRTYPE_TEXTURE) {
    hr = pBaseTexture->QueryInterface(IID_IDirect3DTexture8, reinterpret_cast<void**>(tex.Put()));
    D3DSURFACE_DESC d = {};
    if (SUCCEEDED(hr)) hr = tex.Get()->GetLevelDesc(0, &d);
    allPowersOfTwo = PowerOfTwo(d.Width) && PowerOfTwo(d.Height);
  } else if (type == D3DRTYPE_CUBETEXTURE) {
    hr = pBaseTexture->QueryInterface(IID_IDirect3DCubeTexture8, reinterpret_cast<void**>(cube.Put()));
    D3DSURFACE_DESC d = {};
    if (SUCCEEDED(hr)) hr = cube.Get()->GetLevelDesc(0, &d);
    allPowersOfTwo = PowerOfTwo(d.Width) && PowerOfTwo(d.Height);
  } else {
    hr = pBaseTexture->QueryInterface(IID_IDirect3DVolumeTexture8, reinterpret_cast<void**>(vol.Put()));
    D3DVOLUME_DESC d = {};
    if (SUCCEEDED(hr)) hr = vol.Get()->GetLevelDesc(0, &d);
    allPowersOfTwo = PowerOfTwo(d.Width) && PowerOfTwo(d.Height) && PowerOfTwo(d.Depth);
  }
  // A failed query or a failed GetLevelDesc ends the call before anything is filtered.
  if (FAILED(hr)) return hr;

  // Default: box when every level-0 dimension is a power of two, otherwise triangle with dither.
  if (Filter == D3DX_DEFAULT)
    Filter = allPowersOfTwo ? D3DX_FILTER_BOX : (D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER);
  // Cube faces meet at their edges: wrapping round one face would be wrong.
  if (cube.Get()) Filter |= D3DX_FILTER_MIRROR;
  if (SrcLevel == D3DX_DEFAULT) SrcLevel = 0;
  const UINT levels = pBaseTexture->GetLevelCount();
  // When SrcLevel is the last level, the loops below do nothing and the call succeeds.
  if (SrcLevel >= levels) return D3DERR_INVALIDCALL;
  const DWORD filterType = Filter & 0xFF;
  // Point and box build each level from the one just written; the other filters read every level
  // from SrcLevel.
  const bool chain = filterType == D3DX_FILTER_POINT || filterType == D3DX_FILTER_BOX;

  // Each cube face has its own chain; volumes and plain textures make one pass.
  const UINT faces = cube.Get() ? 6 : 1;
  for (UINT face = 0; face < faces; ++face) {
    if (vol.Get()) {
      Ref<IDirect3DVolume8> source;
      hr = vol.Get()->GetVolumeLevel(SrcLevel, source.Put());
      if (FAILED(hr)) return hr;
      for (UINT level = SrcLevel + 1; level < levels; ++level) {
        Ref<IDirect3DVolume8> dest;
        hr = vol.Get()->GetVolumeLevel(level, dest.Put());
        if (FAILED(hr)) return hr;
        // The same palette is given for source and destination, with whole-level regions and no
        // color key.
        hr = D3DXLoadVolumeFromVolume(dest.Get(), pPalette, nullptr, source.Get(), pPalette, nullptr, Filter,
                                      0);
        if (FAILED(hr)) return hr;
        // Detach hands dest's reference to source, so the next level reads the level just written.
        if (chain) source.Reset(dest.Detach());
      }
    } else {
      Ref<IDirect3DSurface8> source;
      hr = GetSurface(tex.Get(), cube.Get(), face, SrcLevel, source.Put());
      if (FAILED(hr)) return hr;
      for (UINT level = SrcLevel + 1; level < levels; ++level) {
        Ref<IDirect3DSurface8> dest;
        hr = GetSurface(tex.Get(), cube.Get(), face, level, dest.Put());
        if (FAILED(hr)) return hr;
        hr = D3DXLoadSurfaceFromSurface(dest.Get(), pPalette, nullptr, source.Get(), pPalette, nullptr,
                                        Filter, 0);
        if (FAILED(hr)) return hr;
        // The same handover for surfaces; without chain, source stays at SrcLevel.
        if (chain) source.Reset(dest.Detach());
      }
    }
  }
  return D3D_OK;
} catch (...) {
  return zentu::ResultOfException();
}
