// SurfaceLock and VolumeLock: rectangle checks, the staging decision, lock flags and the widening
// of partial locks to whole DXT blocks and YUV pixel pairs.
#include "d3dx/blt/image_lock.h"

#include <algorithm>

#include "d3dx/math/services.h"

namespace zentu {
namespace {

// Values above 0xFFFFFFFC come back unchanged instead of wrapping to 0. Example: 5 gives 8, 8
// stays 8.
UINT RoundUp4(UINT v) {
  return v > 0xFFFFFFFCu ? v : (v + 3) & ~3u;
}

// Widens [left, right) x [top, bottom) to whole blocks or pairs of `format`, limited to the size.
void Widen(D3DFORMAT format, UINT* left, UINT* top, UINT* right, UINT* bottom, UINT width, UINT height,
           bool limit) {
  // DXT edges go out to whole 4x4 blocks: [5, 9) becomes [4, 12). With `limit` the far edges are
  // clamped to the size; a staging surface is already rounded up, so it needs no clamp.
  if (IsDxtFormat(format)) {
    *left &= ~3u;
    *top &= ~3u;
    *right = RoundUp4(*right);
    *bottom = RoundUp4(*bottom);
    // YUV rows go out to whole pixel pairs: [3, 7) becomes [2, 8), then clamped to the width.
    if (limit) {
      *right = std::min(*right, width);
      *bottom = std::min(*bottom, height);
    }
  } else if (IsYuvFormat(format)) {
    *left &= ~1u;
    *right = std::min(*right + (*right & 1u), width);
  }
}

// The single-level discard test: true when `resource`'s container of interface `iid` has one level.
template <class Texture, class Resource>
bool SingleLevelContainer(Resource* resource, REFIID iid) {
  // The container is cast to Texture, so each caller pairs Texture with its matching iid.
  void* container = nullptr;
  MuteDebugRuntime(1);
  const HRESULT hr = resource->GetContainer(iid, &container);
  MuteDebugRuntime(0);
  if (FAILED(hr) || !container) return false;
  auto* texture = static_cast<Texture*>(container);
  const bool single = texture->GetLevelCount() == 1;
  // GetContainer added a reference, which is released once the level count is read.
  texture->Release();
  return single;
}

}  // namespace

HRESULT SurfaceLock::LockImage(ImageDesc* out, IDirect3DSurface8* surface, const PALETTEENTRY* palette,
                               const RECT* rect, D3DCOLOR colorKey, DWORD flags) {
  // Any earlier lock held by this object is ended first.
  UnlockImage();
  if (!out || !surface) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc = {};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;

  const bool readOnly = (flags & kLockReadOnly) != 0;
  RECT r = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  bool partial = false;
  if (rect) {
    // An empty rectangle (left == right) passes the checks.
    if (rect->left < 0 || rect->top < 0 || rect->left > rect->right || rect->top > rect->bottom ||
        static_cast<UINT>(rect->right) > desc.Width || static_cast<UINT>(rect->bottom) > desc.Height)
      return D3DERR_INVALIDCALL;
    r = *rect;
    // A rectangle that covers the whole surface counts as no rectangle.
    partial = !(r.left == 0 && r.top == 0 && static_cast<UINT>(r.right) == desc.Width &&
                static_cast<UINT>(r.bottom) == desc.Height);
  }
  // Only a writable lock of the whole surface may skip reading the old contents.
  const bool overwritesAll = !readOnly && !partial;

  // Default-pool surfaces that are not dynamic always go through a staging copy: that is correct
  // whether or not the surface belongs to a texture.
  const bool needCopy =
      (flags & kLockSameSurface) || (desc.Pool == D3DPOOL_DEFAULT && !(desc.Usage & D3DUSAGE_DYNAMIC));
  // These are set before any failure below, so a later UnlockImage releases whatever device or
  // staging surface was already taken.
  surface_ = surface;
  flags_ = flags;
  IDirect3DSurface8* target = surface;
  UINT targetWidth = desc.Width, targetHeight = desc.Height;
  if (needCopy) {
    hr = surface->GetDevice(&device_);
    if (FAILED(hr)) return hr;
    // The staging copy is rounded up to whole blocks: 6x6 becomes 8x8.
    if (IsDxtFormat(desc.Format)) {
      targetWidth = RoundUp4(targetWidth);
      targetHeight = RoundUp4(targetHeight);
    }
    hr = device_->CreateImageSurface(targetWidth, targetHeight, desc.Format, &staging_);
    if (FAILED(hr)) return hr;
    // A load that overwrites everything needs no copy; if it fails, nothing is written back.
    if (!overwritesAll) {
      // The copy is needed so pixels outside the rectangle, or read-only pixels, show the
      // surface's current contents.
      hr = device_->CopyRects(surface, nullptr, 0, staging_, nullptr);
      if (FAILED(hr)) return hr;
    }
    target = staging_;
  }

  DWORD lockFlags = D3DLOCK_NOSYSLOCK | (readOnly ? D3DLOCK_READONLY : 0);
  // Discard applies only to a direct, whole, writable lock of a dynamic surface whose texture has
  // a single level.
  if (overwritesAll && !needCopy && (desc.Usage & D3DUSAGE_DYNAMIC) &&
      SingleLevelContainer<IDirect3DTexture8>(surface, IID_IDirect3DTexture8))
    lockFlags |= D3DLOCK_DISCARD;

  D3DLOCKED_RECT locked = {};
  RECT region = r;
  if (partial) {
    UINT left = static_cast<UINT>(r.left), top = static_cast<UINT>(r.top);
    UINT right = static_cast<UINT>(r.right), bottom = static_cast<UINT>(r.bottom);
    // Clamping applies only when the surface itself is locked.
    Widen(desc.Format, &left, &top, &right, &bottom, desc.Width, desc.Height, target == surface);
    // When widening reaches the whole target, it is locked without a rectangle.
    if (left == 0 && top == 0 && right == targetWidth && bottom == targetHeight) {
      hr = target->LockRect(&locked, nullptr, lockFlags);
    } else {
      const RECT lockRect = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                             static_cast<LONG>(bottom)};
      hr = target->LockRect(&locked, &lockRect, lockFlags);
      // The region becomes relative to the lock's origin. Example: DXT [5, 9) x [2, 3) locks [4,
      // 12) x [0, 4) and gives region [1, 5) x [2, 3).
      region = {r.left - lockRect.left, r.top - lockRect.top, r.right - lockRect.left,
                r.bottom - lockRect.top};
    }
  } else {
    hr = target->LockRect(&locked, nullptr, lockFlags);
  }
  if (FAILED(hr)) return hr;
  // This tells UnlockImage that UnlockRect is needed.
  locked_ = true;

  *out = ImageDesc{};
  out->Bits = locked.pBits;
  out->Format = desc.Format;
  out->RowPitch = static_cast<UINT>(locked.Pitch);
  // A surface is one slice: depth extent [0, 1) and no slice pitch.
  out->SlicePitch = 0;
  out->Extent = {0, 0, desc.Width, desc.Height, 0, 1};
  out->Region = {static_cast<UINT>(region.left),
                 static_cast<UINT>(region.top),
                 static_cast<UINT>(region.right),
                 static_cast<UINT>(region.bottom),
                 0,
                 1};
  out->ColorKey = colorKey;
  out->Palette = palette;
  return D3D_OK;
}

// Does nothing when nothing is held. Staging contents go back only after a successful writable
// lock, and only when keepWrites is set; the CopyRects result is not returned.
HRESULT SurfaceLock::UnlockImage(bool keepWrites) {
  if (!surface_) return D3D_OK;
  IDirect3DSurface8* target = staging_ ? staging_ : surface_;
  if (locked_) target->UnlockRect();
  if (staging_ && locked_ && keepWrites && !(flags_ & kLockReadOnly))
    device_->CopyRects(staging_, nullptr, 0, surface_, nullptr);
  if (staging_) staging_->Release();
  if (device_) device_->Release();
  staging_ = nullptr;
  device_ = nullptr;
  surface_ = nullptr;
  locked_ = false;
  return D3D_OK;
}

// Volumes have no staging path; default-pool volumes that are not dynamic are rejected further
// down.
HRESULT VolumeLock::LockImage(ImageDesc* out, IDirect3DVolume8* volume, const PALETTEENTRY* palette,
                              const D3DBOX* box, D3DCOLOR colorKey, DWORD flags) {
  UnlockImage();
  if (!out || !volume) return D3DERR_INVALIDCALL;
  D3DVOLUME_DESC desc = {};
  HRESULT hr = volume->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  const bool readOnly = (flags & kLockReadOnly) != 0;
  D3DBOX b = {0, 0, desc.Width, desc.Height, 0, desc.Depth};
  bool partial = false;
  if (box) {
    // The box fields are unsigned, so only their order and upper bounds need checking.
    if (box->Left > box->Right || box->Right > desc.Width || box->Top > box->Bottom ||
        box->Bottom > desc.Height || box->Front > box->Back || box->Back > desc.Depth)
      return D3DERR_INVALIDCALL;
    b = *box;
    partial = !(b.Left == 0 && b.Top == 0 && b.Front == 0 && b.Right == desc.Width &&
                b.Bottom == desc.Height && b.Back == desc.Depth);
  }
  if (desc.Pool == D3DPOOL_DEFAULT && !(desc.Usage & D3DUSAGE_DYNAMIC)) return D3DERR_INVALIDCALL;
  const bool overwritesAll = !readOnly && !partial;

  DWORD lockFlags = D3DLOCK_NOSYSLOCK | (readOnly ? D3DLOCK_READONLY : 0);
  if (overwritesAll && (desc.Usage & D3DUSAGE_DYNAMIC) &&
      SingleLevelContainer<IDirect3DVolumeTexture8>(volume, IID_IDirect3DVolumeTexture8))
    lockFlags |= D3DLOCK_DISCARD;

  D3DLOCKED_BOX locked = {};
  D3DBOX region = b;
  if (partial) {
    D3DBOX lockBox = b;
    // Widen changes only x and y, so Front and Back stay as asked; here the clamp always applies.
    Widen(desc.Format, &lockBox.Left, &lockBox.Top, &lockBox.Right, &lockBox.Bottom, desc.Width, desc.Height,
          true);
    if (lockBox.Left == 0 && lockBox.Top == 0 && lockBox.Front == 0 && lockBox.Right == desc.Width &&
        lockBox.Bottom == desc.Height && lockBox.Back == desc.Depth) {
      hr = volume->LockBox(&locked, nullptr, lockFlags);
    } else {
      hr = volume->LockBox(&locked, &lockBox, lockFlags);
      // This has the same origin shift as surfaces, with z measured from lockBox.Front.
      region = {b.Left - lockBox.Left,  b.Top - lockBox.Top,     b.Right - lockBox.Left,
                b.Bottom - lockBox.Top, b.Front - lockBox.Front, b.Back - lockBox.Front};
    }
  } else {
    hr = volume->LockBox(&locked, nullptr, lockFlags);
  }
  if (FAILED(hr)) return hr;
  // This is stored only after LockBox succeeds, so UnlockImage never unlocks a volume that was not
  // locked.
  volume_ = volume;
  flags_ = flags;

  *out = ImageDesc{};
  out->Bits = locked.pBits;
  out->Format = desc.Format;
  out->RowPitch = static_cast<UINT>(locked.RowPitch);
  out->SlicePitch = static_cast<UINT>(locked.SlicePitch);
  out->Extent = {0, 0, desc.Width, desc.Height, 0, desc.Depth};
  out->Region = region;
  out->ColorKey = colorKey;
  out->Palette = palette;
  return D3D_OK;
}

HRESULT VolumeLock::UnlockImage() {
  // Does nothing when nothing is locked.
  if (!volume_) return D3D_OK;
  volume_->UnlockBox();
  volume_ = nullptr;
  return D3D_OK;
}

}  // namespace zentu
