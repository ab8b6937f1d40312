#include "tools/tex/convert_file.h"

#include "d3dx/core/ref.h"
#include "tools/tex/format_names.h"
#include "tools/tex/refusal_report.h"

namespace zentu::tex {
namespace {

constexpr UINT kCubeFaces = 6;
// Nothing is drawn: the scratch pool holds any format and size, not only those the renderer samples.
constexpr D3DPOOL kPool = D3DPOOL_SCRATCH;

// Six square faces side by side, in the order of D3DCUBEMAP_FACES (+X, -X, +Y, -Y, +Z, -Z), become
// one cube texture.
HRESULT CubeFromStrip(IDirect3DDevice8* device, const std::string& in, const D3DXIMAGE_INFO& info,
                      const ConvertOptions& o, UINT levels, IDirect3DBaseTexture8** result) {
  const UINT face = info.Height;
  UINT edge = o.width != D3DX_DEFAULT ? o.width : face;
  D3DFORMAT format = o.format;
  if (format == D3DFMT_UNKNOWN) format = o.colorKey ? D3DFMT_A8R8G8B8 : info.Format;
  if (format == D3DFMT_P8 || format == D3DFMT_A8P8) format = D3DFMT_A8R8G8B8;
  UINT height = edge;
  HRESULT hr = D3DXCheckTextureRequirements(device, &edge, &height, &levels, 0, &format, kPool);
  if (FAILED(hr)) return hr;
  Ref<IDirect3DCubeTexture8> cube;
  hr = device->CreateCubeTexture(edge, levels, 0, format, kPool, cube.Put());
  if (FAILED(hr)) return hr;
  for (UINT f = 0; f < kCubeFaces; ++f) {
    Ref<IDirect3DSurface8> surface;
    hr = cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(f), 0, surface.Put());
    if (FAILED(hr)) return hr;
    const RECT rect = {static_cast<LONG>(f * face), 0, static_cast<LONG>((f + 1) * face),
                       static_cast<LONG>(face)};
    hr = D3DXLoadSurfaceFromFileA(surface.Get(), nullptr, nullptr, in.c_str(), &rect, o.filter, o.colorKey,
                                  nullptr);
    if (FAILED(hr)) return hr;
  }
  if (cube->GetLevelCount() > 1) {
    hr = D3DXFilterTexture(cube.Get(), nullptr, 0, o.filter);
    if (FAILED(hr)) return hr;
  }
  *result = cube.Detach();
  return D3D_OK;
}

std::string Load(IDirect3DDevice8* device, const std::string& in, const ConvertOptions& o, UINT levels,
                 PALETTEENTRY* palette, Ref<IDirect3DBaseTexture8>& texture) {
  RefusalRecorder recorder;
  HRESULT hr = D3D_OK;
  if (!o.cube) {
    Ref<IDirect3DTexture8> plain;
    hr = D3DXCreateTextureFromFileExA(device, in.c_str(), o.width, o.height, levels, 0, o.format, kPool,
                                      o.filter, o.filter, o.colorKey, nullptr, palette, plain.Put());
    if (SUCCEEDED(hr)) *texture.Put() = plain.Detach();
  } else {
    D3DXIMAGE_INFO info{};
    hr = D3DXGetImageInfoFromFileA(in.c_str(), &info);
    if (SUCCEEDED(hr) && info.ResourceType == D3DRTYPE_CUBETEXTURE) {
      Ref<IDirect3DCubeTexture8> cube;
      hr = D3DXCreateCubeTextureFromFileExA(device, in.c_str(), o.width, levels, 0, o.format, kPool, o.filter,
                                            o.filter, o.colorKey, nullptr, palette, cube.Put());
      if (SUCCEEDED(hr)) *texture.Put() = cube.Detach();
    } else if (SUCCEEDED(hr)) {
      if (info.ResourceType != D3DRTYPE_TEXTURE || info.Width != kCubeFaces * info.Height)
        return "--cube needs a cube DDS file or six square faces side by side (+X -X +Y -Y +Z -Z); " + in +
               " is a " + std::to_string(info.Width) + " x " + std::to_string(info.Height) + " " +
               ResourceTypeName(info.ResourceType);
      hr = CubeFromStrip(device, in, info, o, levels, texture.Put());
    }
  }
  if (FAILED(hr)) return "cannot load: " + DescribeFailure(recorder.Report(hr));
  return {};
}

// The format the texture got: the device may offer only a format near the one asked for.
D3DFORMAT FormatOf(IDirect3DBaseTexture8* texture) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = E_FAIL;
  if (texture->GetType() == D3DRTYPE_TEXTURE) {
    hr = static_cast<IDirect3DTexture8*>(texture)->GetLevelDesc(0, &desc);
  } else if (texture->GetType() == D3DRTYPE_CUBETEXTURE) {
    hr = static_cast<IDirect3DCubeTexture8*>(texture)->GetLevelDesc(0, &desc);
  }
  return SUCCEEDED(hr) ? desc.Format : D3DFMT_UNKNOWN;
}

}  // namespace

std::string ConvertFile(IDirect3DDevice8* device, const std::string& in, const std::string& out,
                        const ConvertOptions& options) {
  const std::optional<D3DXIMAGE_FILEFORMAT> type = FileFormatForPath(out);
  if (!type) return "cannot save " + out + ": its extension is none of .bmp .dib .tga .png .jpg .ppm .dds";
  // Only DDS keeps mip levels, so other files are spared making them.
  UINT levels = *type == D3DXIFF_DDS ? D3DX_DEFAULT : 1;
  if (options.mipLevels) levels = *options.mipLevels == 0 ? D3DX_DEFAULT : *options.mipLevels;

  // A palette format is kept only with its palette, which the file then carries.
  PALETTEENTRY palette[256] = {};
  const bool paletted = options.format == D3DFMT_P8 || options.format == D3DFMT_A8P8;
  if (paletted) {
    // The library makes no palette: it keeps the file's, so the file must have one.
    D3DXIMAGE_INFO info{};
    RefusalRecorder recorder;
    const HRESULT hr = D3DXGetImageInfoFromFileA(in.c_str(), &info);
    if (FAILED(hr)) return "cannot load: " + DescribeFailure(recorder.Report(hr));
    if (info.Format != D3DFMT_P8 && info.Format != D3DFMT_A8P8)
      return "--format " + FormatName(options.format) + " needs a file with a palette; " + in + " holds " +
             FormatName(info.Format);
  }
  Ref<IDirect3DBaseTexture8> texture;
  std::string failure = Load(device, in, options, levels, paletted ? palette : nullptr, texture);
  if (!failure.empty()) return failure;
  const D3DFORMAT made = FormatOf(texture.Get());
  if (options.format != D3DFMT_UNKNOWN && made != options.format)
    return "--format " + FormatName(options.format) + ": the device offers " + FormatName(made) +
           " instead; nothing written";

  // The writer replaces `out` only once the new file is complete.
  RefusalRecorder recorder;
  const HRESULT hr = D3DXSaveTextureToFileA(out.c_str(), *type, texture.Get(), paletted ? palette : nullptr);
  if (FAILED(hr)) return "cannot save " + out + ": " + DescribeFailure(recorder.Report(hr));
  return {};
}

}  // namespace zentu::tex
