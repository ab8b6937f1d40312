/* Textures: creation from image files, surface and volume loading, filtering. */
#ifndef ZENTU_D3DX_TEX_H
#define ZENTU_D3DX_TEX_H

#include "zentu/d3dx_core.h"

/* Filter word: the type in the low 16 bits, edge and dither flags above. */
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (8 << 16)

/* The kind of image file a picture came from. */
typedef enum _D3DXIMAGE_FILEFORMAT {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

/* What an image file holds: the size of its top image, its mip levels, its pixel format, the kind of
 * resource it makes and the kind of file. */
typedef struct _D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

#ifdef __cplusplus /* the device interfaces are C++ classes */

/* ---- Surface and volume loading, mip filtering (implemented in d3dx/blt) ----
 * These return D3D_OK; D3DERR_INVALIDCALL for a null required pointer, an invalid filter word, an
 * inverted rectangle or box or one outside its surface or volume, or an empty source; E_FAIL for a
 * pixel format they cannot convert; E_OUTOFMEMORY; or the lock's failure. Arguments are checked
 * before the destination is locked, so a refused call leaves it as it was. They hand out nothing. */

/* Converts and resamples pSrcRect of the pixels at pSrcMemory (SrcFormat, SrcPitch bytes per row,
 * pSrcPalette for palettized formats) into pDestRect of pDestSurface (all of it when null).
 * Filter: D3DX_FILTER_* type and flags, or D3DX_DEFAULT (triangle with dither). ColorKey: a source
 * colour that becomes transparent black; 0 for none. pSrcRect is required. No reference is kept:
 * the surface, the memory and the palettes are only used during the call. */
HRESULT D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette,
                                  const RECT* pDestRect, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                  UINT SrcPitch, const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect,
                                  DWORD Filter, D3DCOLOR ColorKey);

/* As D3DXLoadSurfaceFromMemory from pSrcRect of pSrcSurface (all of it when null); the two may be
 * the same surface. Equal sizes without box filter, colour key or palette difference are copied by
 * the device when it can. No reference is kept on either surface. */
HRESULT D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette,
                                   const RECT* pDestRect, LPDIRECT3DSURFACE8 pSrcSurface,
                                   const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                   D3DCOLOR ColorKey);

/* The volume forms: boxes instead of rectangles, and a slice pitch for the memory source.
 * pSrcBox is required. No reference is kept. */
HRESULT D3DXLoadVolumeFromMemory(LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette,
                                 const D3DBOX* pDestBox, LPCVOID pSrcMemory, D3DFORMAT SrcFormat,
                                 UINT SrcRowPitch, UINT SrcSlicePitch, const PALETTEENTRY* pSrcPalette,
                                 const D3DBOX* pSrcBox, DWORD Filter, D3DCOLOR ColorKey);
HRESULT D3DXLoadVolumeFromVolume(LPDIRECT3DVOLUME8 pDestVolume, const PALETTEENTRY* pDestPalette,
                                 const D3DBOX* pDestBox, LPDIRECT3DVOLUME8 pSrcVolume,
                                 const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox, DWORD Filter,
                                 D3DCOLOR ColorKey);

/* Builds the mip levels below SrcLevel (D3DX_DEFAULT: 0) of a texture, cube texture (each face,
 * edges never wrapped) or volume texture. Filter D3DX_DEFAULT: box when every dimension of level 0
 * is a power of two, else triangle with dither. Point and box build each level from the one above,
 * the other filters every level from SrcLevel. SrcLevel past the last level: D3DERR_INVALIDCALL. No
 * reference is kept on the texture. */
HRESULT D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture, const PALETTEENTRY* pPalette, UINT SrcLevel,
                          DWORD Filter);

/* ---- Textures from image files (implemented in d3dx/tex) ----
 * Image files: BMP, DIB, TGA, PPM, DDS, JPEG and PNG, recognised by their contents in that order of
 * trying (BMP, PPM, DDS, JPEG, PNG, TGA, DIB). On failure an out pointer is left untouched and the
 * result says why: D3DERR_INVALIDCALL (a required pointer is null, the size is 0, usage bits outside
 * 0x20B, a pool above 3), D3DXERR_INVALIDDATA (the file cannot be read, or no reader takes the data;
 * ZENTU_DEBUG=1 prints the reason), D3DERR_NOTAVAILABLE (the device holds no format near the image's),
 * E_FAIL (a cube texture from a file without six faces), E_OUTOFMEMORY, or the device's own failure.
 * A texture handed out carries one reference, which the caller owns and releases. No reference is kept
 * on the device; the file bytes, names, palettes and information records are only used during the call. */

/* A managed texture of the file's size (adapted to the device), format and a full mip chain. */
HRESULT D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, LPDIRECT3DTEXTURE8* ppTexture);

/* Width, Height, MipLevels: 0 or D3DX_DEFAULT take the file's. Format D3DFMT_UNKNOWN: the file's (with
 * alpha when ColorKey is non-zero). Filter: how the file's levels are scaled to the texture's
 * (D3DX_DEFAULT: triangle with dither); MipFilter: how the missing levels are made (D3DX_DEFAULT: box).
 * ColorKey: a colour that becomes transparent black; 0 for none. pSrcInfo (may be null) receives what
 * the file holds; pPalette (may be null) receives 256 entries, and without it a palette format is not
 * kept. */
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     LPDIRECT3DTEXTURE8* ppTexture);

/* The same from a file held in memory (SrcDataSize bytes at pSrcData). */
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          LPDIRECT3DTEXTURE8* ppTexture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE8* ppTexture);

/* Cube textures: the file must hold six faces (a cube DDS file). Size: the edge length. */
HRESULT D3DXCreateCubeTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile,
                                       LPDIRECT3DCUBETEXTURE8* ppCubeTexture);
HRESULT D3DXCreateCubeTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Size,
                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                         D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                         LPDIRECT3DCUBETEXTURE8* ppCubeTexture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                UINT Size, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY* pPalette,
                                                LPDIRECT3DCUBETEXTURE8* ppCubeTexture);

/* Volume textures: from a volume DDS file, or from a flat image as a volume of depth 1. */
HRESULT D3DXCreateVolumeTextureFromFileA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile,
                                         LPDIRECT3DVOLUMETEXTURE8* ppVolumeTexture);
HRESULT D3DXCreateVolumeTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width,
                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                           D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                           PALETTEENTRY* pPalette, LPDIRECT3DVOLUMETEXTURE8* ppVolumeTexture);
HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(LPDIRECT3DDEVICE8 pDevice, LPCVOID pSrcData,
                                                  UINT SrcDataSize, UINT Width, UINT Height, UINT Depth,
                                                  UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                  DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                  D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                  LPDIRECT3DVOLUMETEXTURE8* ppVolumeTexture);

/* What an image file holds, without making anything: D3D_OK and *pSrcInfo filled, or a failure as
 * above (pSrcInfo untouched). */
HRESULT D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo);
HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo);

/* Loads pSrcRect of an image file's top image (all of it when null) into pDestRect of pDestSurface
 * (all of it when null), converted and scaled as D3DXLoadSurfaceFromMemory does; pSrcInfo (may be
 * null) receives what the file holds. A source rectangle outside the image: D3DERR_INVALIDCALL. No
 * reference is kept on the surface. */
HRESULT D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette,
                                 const RECT* pDestRect, LPCSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                 D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo);
HRESULT D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE8 pDestSurface, const PALETTEENTRY* pDestPalette,
                                        const RECT* pDestRect, LPCVOID pSrcData, UINT SrcDataSize,
                                        const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                        D3DXIMAGE_INFO* pSrcInfo);

/* Fits a wanted size, level count and format to the device, as the file forms do; each pointer may
 * be null (read as D3DX_DEFAULT, or D3DFMT_UNKNOWN) and receives the fitted value. D3D_OK,
 * D3DERR_INVALIDCALL or D3DERR_NOTAVAILABLE. */
HRESULT D3DXCheckTextureRequirements(LPDIRECT3DDEVICE8 pDevice, UINT* pWidth, UINT* pHeight,
                                     UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool);

/* An empty texture of the fitted size, levels and format; *ppTexture receives its one reference, which
 * the caller owns. D3DERR_INVALIDCALL for a null pointer; else the failures of
 * D3DXCheckTextureRequirements, or the device's CreateTexture result (*ppTexture then null). */
HRESULT D3DXCreateTexture(LPDIRECT3DDEVICE8 pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, LPDIRECT3DTEXTURE8* ppTexture);

/* ---- Saving surfaces and textures to image files (implemented in d3dx/tex) ----
 * DestFormat: D3DXIFF_BMP, D3DXIFF_DIB (a BMP without its file header), D3DXIFF_TGA, D3DXIFF_PNG,
 * D3DXIFF_JPG (quality 90), D3DXIFF_PPM (binary) or D3DXIFF_DDS. DDS keeps the pixel format as stored
 * (DXT blocks untouched); the other types store the nearest format they can hold, converted through the
 * pixel pipeline (the README's texture section has the table). pSrcPalette: 256 entries for palette
 * formats; null reads as opaque white. The file is written under a temporary name and renamed, so a
 * failure leaves no partial file and an existing file unchanged. D3D_OK; D3DERR_INVALIDCALL for a null
 * pointer, an unknown DestFormat or a rectangle outside the surface; E_OUTOFMEMORY; E_FAIL when the file
 * cannot be written (errno tells why) or the format cannot be converted; or the device's failure. No
 * reference is kept: the surface, texture and palette are only used during the call. */

/* pSrcRect of pSrcSurface (all of it when null) as one image. */
HRESULT D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               LPDIRECT3DSURFACE8 pSrcSurface, const PALETTEENTRY* pSrcPalette,
                               const RECT* pSrcRect);

/* DDS: every mip level, the six faces of a cube texture and the slices of a volume texture. Other types:
 * the top level of a plain texture, of the positive-X face of a cube texture, or the first slice of
 * a volume texture. */
HRESULT D3DXSaveTextureToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                               LPDIRECT3DBASETEXTURE8 pSrcTexture, const PALETTEENTRY* pSrcPalette);

/* The unsuffixed names of ported programs (file names are narrow strings). */
#define D3DXCreateTextureFromFile D3DXCreateTextureFromFileA
#define D3DXCreateTextureFromFileEx D3DXCreateTextureFromFileExA
#define D3DXCreateCubeTextureFromFile D3DXCreateCubeTextureFromFileA
#define D3DXCreateCubeTextureFromFileEx D3DXCreateCubeTextureFromFileExA
#define D3DXCreateVolumeTextureFromFile D3DXCreateVolumeTextureFromFileA
#define D3DXCreateVolumeTextureFromFileEx D3DXCreateVolumeTextureFromFileExA
#define D3DXGetImageInfoFromFile D3DXGetImageInfoFromFileA
#define D3DXLoadSurfaceFromFile D3DXLoadSurfaceFromFileA
#define D3DXSaveSurfaceToFile D3DXSaveSurfaceToFileA
#define D3DXSaveTextureToFile D3DXSaveTextureToFileA

#endif

#endif /* ZENTU_D3DX_TEX_H */
