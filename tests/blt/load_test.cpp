// Surface and volume loading and mip filtering on the headless device: staging, partial locks,
// the device-copy shortcut, chain rules and reference counts, seen through the device's call trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/d3d8/device_control.h"
#include "support/headless_device.h"
#include "zentu/d3dx_tex.h"

namespace zentu {
namespace {

using test::HeadlessDevice;

// Gives the current reference count and leaves it as it was: AddRef raises it by one and Release,
// which returns the new count, takes it back.
ULONG Refs(IUnknown* o) {
  o->AddRef();
  return o->Release();
}

// One traced LockRect call: whole is true for a null rectangle, and then rect stays zeroed and
// only flags means anything.
struct LockRecord {
  bool whole;
  RECT rect;
  DWORD flags;
};

// The LockRect calls the trace saw on one surface.
std::vector<LockRecord> LocksOn(const CallTrace& trace, const IDirect3DSurface8* s) {
  std::vector<LockRecord> out;
  for (const TracedCall& c : trace.callsOn(s)) {
    if (c.method != "LockRect") continue;
    // Starts as a whole lock with no flags, so arguments matching neither pattern below still
    // yield a record after the failure is reported.
    LockRecord r{true, {}, 0};
    long l, t, rt, b;
    unsigned long flags;
    // Five conversions means the rectangle form was read completely; a null rectangle is traced as
    // "null, flags" instead.
    if (std::sscanf(c.args.c_str(), "{%ld %ld %ld %ld}, %lu", &l, &t, &rt, &b, &flags) == 5) {
      r = {false,
           {static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(rt), static_cast<LONG>(b)},
           static_cast<DWORD>(flags)};
    } else if (std::sscanf(c.args.c_str(), "null, %lu", &flags) == 1) {
      r.flags = static_cast<DWORD>(flags);
    } else {
      ADD_FAILURE() << "unexpected lock arguments: " << c.args;
    }
    out.push_back(r);
  }
  return out;
}

// True when any lock on s asked for D3DLOCK_READONLY, which the tests take as the sign that a
// surface served as a filter source.
bool LockedReadOnly(const CallTrace& trace, const IDirect3DSurface8* s) {
  for (const LockRecord& l : LocksOn(trace, s))
    if (l.flags & D3DLOCK_READONLY) return true;
  return false;
}

// Reaches a surface's bytes without showing on the test's trace; a surface the device will not
// lock (default pool) goes through a system-memory copy.
void WithBits(IDirect3DSurface8* s, bool write, const std::function<void(BYTE*, INT)>& f) {
  // Alive for the whole helper, keeping GetDevice, the staging copies and the lock below off the
  // caller's trace.
  CallTrace quiet;
  IDirect3DDevice8* dev = nullptr;
  // GetDevice adds a device reference, given back by the Release at the end.
  ASSERT_EQ(s->GetDevice(&dev), D3D_OK);
  D3DSURFACE_DESC d;
  ASSERT_EQ(s->GetDesc(&d), D3D_OK);
  IDirect3DSurface8* target = s;
  IDirect3DSurface8* copy = nullptr;
  // A default-pool surface that is not dynamic is copied whole into a system-memory image surface
  // of the same size and format, which is locked instead; dynamic default-pool surfaces are locked
  // in place.
  if (d.Pool == D3DPOOL_DEFAULT && !(d.Usage & D3DUSAGE_DYNAMIC)) {
    ASSERT_EQ(dev->CreateImageSurface(d.Width, d.Height, d.Format, &copy), D3D_OK);
    ASSERT_EQ(dev->CopyRects(s, nullptr, 0, copy, nullptr), D3D_OK);
    target = copy;
  }
  D3DLOCKED_RECT l;
  // A whole-surface lock with no flags, so pBits is pixel (0, 0) and f indexes rows by the pitch.
  ASSERT_EQ(target->LockRect(&l, nullptr, 0), D3D_OK);
  f(static_cast<BYTE*>(l.pBits), l.Pitch);
  target->UnlockRect();
  if (copy) {
    // Only writers copy the staging surface back; readers just drop it, so a read never alters the
    // original.
    if (write) {
      EXPECT_EQ(dev->CopyRects(copy, nullptr, 0, s, nullptr), D3D_OK);
    }
    copy->Release();
  }
  dev->Release();
}

// Opaque ARGB with v in each colour channel, e.g. grey(10) is 0xFF0A0A0A; v above 255 would spill
// into the next channel up.
uint32_t grey(uint32_t v) {
  return 0xFF000000u | v << 16 | v << 8 | v;
}

uint32_t pixel32(IDirect3DSurface8* s, UINT x, UINT y) {
  // Returned unchanged when WithBits stops at a failed assertion before calling the lambda.
  uint32_t v = 0xDEADBEEF;
  // Assumes a 32-bit format: four bytes at column x of row y.
  WithBits(s, false, [&](BYTE* bits, INT pitch) { std::memcpy(&v, bits + y * pitch + 4 * x, 4); });
  return v;
}

void setPixel32(IDirect3DSurface8* s, UINT x, UINT y, uint32_t v) {
  WithBits(s, true, [&](BYTE* bits, INT pitch) { std::memcpy(bits + y * pitch + 4 * x, &v, 4); });
}

// Whether a surface is still locked: a second lock would fail.
bool StillLocked(IDirect3DSurface8* s) {
  CallTrace quiet;
  // Debug output is muted around the lock expected to fail, and the earlier mute state comes back
  // afterwards.
  const bool wasMuted = setDebugMute(true);
  D3DLOCKED_RECT l;
  const bool locked = FAILED(s->LockRect(&l, nullptr, 0));
  // A lock that succeeds is undone at once, so the probe leaves the surface as it found it.
  if (!locked) s->UnlockRect();
  setDebugMute(wasMuted);
  return locked;
}

// A texture level without an extra reference: the level lives as long as its texture.
IDirect3DSurface8* Level(IDirect3DTexture8* t, UINT level) {
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(t->GetSurfaceLevel(level, &s), D3D_OK);
  // Dropping the reference GetSurfaceLevel added leaves a borrowed pointer: callers must not
  // Release it or use it after the texture is gone.
  if (s) s->Release();
  return s;
}

// Same borrowed-pointer rule as Level, for one cube face; face runs 0 to 5 and is cast straight to
// the face enum.
IDirect3DSurface8* Face(IDirect3DCubeTexture8* t, UINT face, UINT level) {
  IDirect3DSurface8* s = nullptr;
  EXPECT_EQ(t->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), level, &s), D3D_OK);
  if (s) s->Release();
  return s;
}

// Reads one 32-bit voxel at slice z, row y, column x through a read-only whole-volume lock, then
// releases the volume reference; 0xDEADBEEF comes back when the level or the lock cannot be had.
uint32_t voxel32(IDirect3DVolumeTexture8* t, UINT level, UINT x, UINT y, UINT z) {
  CallTrace quiet;
  IDirect3DVolume8* v = nullptr;
  EXPECT_EQ(t->GetVolumeLevel(level, &v), D3D_OK);
  uint32_t out = 0xDEADBEEF;
  D3DLOCKED_BOX b;
  if (v && SUCCEEDED(v->LockBox(&b, nullptr, D3DLOCK_READONLY))) {
    std::memcpy(&out, static_cast<BYTE*>(b.pBits) + z * b.SlicePitch + y * b.RowPitch + 4 * x, 4);
    v->UnlockBox();
  }
  if (v) v->Release();
  return out;
}

// Each test starts from the live-object count taken in SetUp and must end with it again, so
// everything a test creates or obtains with an added reference has to be released before it
// returns.
class Load : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dev);
    baseline = liveObjectCount();
  }
  void TearDown() override {
    EXPECT_EQ(liveObjectCount(), baseline) << "an object leaked: " << liveObjectReport();
    if (dev) {
      // Only the fixture's own reference may remain; an unreleased GetDevice reference shows up
      // here.
      EXPECT_EQ(Refs(dev.get()), 1u) << "a device reference leaked";
    }
  }
  IDirect3DSurface8* Image(UINT w, UINT h, D3DFORMAT format) {
    IDirect3DSurface8* s = nullptr;
    EXPECT_EQ(dev->CreateImageSurface(w, h, format, &s), D3D_OK);
    return s;
  }
  IDirect3DTexture8* Texture(UINT w, UINT h, UINT levels, D3DPOOL pool, DWORD usage = 0) {
    IDirect3DTexture8* t = nullptr;
    // Always A8R8G8B8, so pixel32 and setPixel32 can read and write its levels.
    EXPECT_EQ(dev->CreateTexture(w, h, levels, usage, D3DFMT_A8R8G8B8, pool, &t), D3D_OK);
    return t;
  }
  HeadlessDevice dev;
  std::size_t baseline = 0;
};

TEST_F(Load, FromMemoryValidatesItsArguments) {
  IDirect3DSurface8* s = Image(4, 4, D3DFMT_A8R8G8B8);
  CallTrace trace(TraceLocks::kWithLocks);
  const bool wasMuted = setDebugMute(true);
  uint32_t src[16] = {};
  const RECT whole = {0, 0, 4, 4};
  // No source rectangle, so the source size is unknown and the call is refused.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 16, nullptr, nullptr,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  // No destination surface.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(nullptr, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  // Used as destination rectangles: wide runs one column past the 4-pixel surface, negative starts
  // left of it.
  const RECT wide = {0, 0, 5, 4}, negative = {-1, 0, 2, 2};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &wide, src, D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &negative, src, D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  // A filter value the loader does not accept.
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 16, nullptr, &whole, 6, 0),
            D3DERR_INVALIDCALL);
  setDebugMute(wasMuted);
  // Across the five refusals the destination may be locked at most once, and it must be left
  // unlocked.
  EXPECT_LE(LocksOn(trace, s).size(), 1u);
  EXPECT_FALSE(StillLocked(s));
  s->Release();
}

TEST_F(Load, FromMemoryConvertsIntoADestinationRectangle) {
  IDirect3DSurface8* s = Image(4, 4, D3DFMT_X8R8G8B8);
  // Pins pixel (0, 2), just left of the destination rectangle, so the check of it proves it was
  // not written.
  setPixel32(s, 0, 2, 0);
  CallTrace trace(TraceLocks::kWithLocks);
  const uint32_t src[4] = {grey(10), grey(20), grey(30), grey(40)};
  // The 2x2 source, 8 bytes per row, lands with its corner at (1, 2): source (0, 0) goes to (1, 2)
  // and source (1, 1), grey(40), to (2, 3).
  const RECT from = {0, 0, 2, 2}, to = {1, 2, 3, 4};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, &to, src, D3DFMT_A8R8G8B8, 8, nullptr, &from,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  // The X8 destination keeps no alpha, so the expected value drops the top byte: 0x000A0A0A.
  EXPECT_EQ(pixel32(s, 1, 2), grey(10) & 0xFFFFFF);
  EXPECT_EQ(pixel32(s, 2, 3), grey(40) & 0xFFFFFF);
  EXPECT_EQ(pixel32(s, 0, 2), 0u);
  const auto locks = LocksOn(trace, s);
  // One lock covering only the rectangle, with D3DLOCK_NOSYSLOCK as its only flag.
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_FALSE(locks[0].whole);
  EXPECT_EQ(locks[0].flags, static_cast<DWORD>(D3DLOCK_NOSYSLOCK));
  s->Release();
}

TEST_F(Load, DefaultPoolTextureLevelsAreWrittenThroughStaging) {
  IDirect3DTexture8* tex = Texture(4, 4, 1, D3DPOOL_DEFAULT);
  CallTrace trace(TraceLocks::kWithLocks);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(tex->GetSurfaceLevel(0, &level), D3D_OK);
  // Only the last pixel differs, so reading it at (3, 3) shows the write-back reached the end of
  // the surface.
  const uint32_t src[16] = {grey(7), grey(7), grey(7), grey(7), grey(7), grey(7), grey(7), grey(7),
                            grey(7), grey(7), grey(7), grey(7), grey(7), grey(7), grey(7), grey(9)};
  const RECT whole = {0, 0, 4, 4};
  // No destination rectangle means the whole 4x4 level; the source pitch of 16 bytes is four
  // pixels.
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 16, nullptr, &whole,
                                      D3DX_FILTER_POINT, 0),
            D3D_OK);
  EXPECT_EQ(trace.texts("CreateImageSurface").size(), 1u);
  EXPECT_EQ(trace.texts("CopyRects").size(), 1u) << "whole overwrite: no read-back, one write-back";
  EXPECT_TRUE(LocksOn(trace, level).empty()) << "the surface itself is never locked";
  EXPECT_EQ(pixel32(level, 3, 3), grey(9));
  level->Release();
  tex->Release();
}

// A staged source is read back once and never written; a staged partial destination is read back
// first so that the pixels outside the rectangle survive the write-back.
TEST_F(Load, StagingReadsBackWhatItDoesNotOverwrite) {
  IDirect3DTexture8* tex = Texture(2, 2, 1, D3DPOOL_DEFAULT);
  IDirect3DSurface8* level = Level(tex, 0);
  IDirect3DSurface8* plain = Image(2, 2, D3DFMT_A8R8G8B8);
  setPixel32(level, 0, 0, grey(40));
  setPixel32(level, 1, 1, grey(90));
  CallTrace trace(TraceLocks::kWithLocks);
  // The default-pool level is the source here, so it is staged by one read-back copy.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(plain, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_BOX, 0),
            D3D_OK);
  EXPECT_EQ(trace.texts("CopyRects").size(), 1u) << "read into staging, nothing written back";
  EXPECT_EQ(pixel32(plain, 1, 1), grey(90));

  const uint32_t one = grey(200);
  const RECT src = {0, 0, 1, 1}, dst = {1, 0, 2, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &dst, &one, D3DFMT_A8R8G8B8, 4, nullptr, &src,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  // The trace is not cleared, so the earlier copy plus a read-back and a write-back make three.
  EXPECT_EQ(trace.texts("CopyRects").size(), 3u) << "read back, then written back";
  EXPECT_EQ(pixel32(level, 1, 0), grey(200));
  // Pixels (0, 0) and (1, 1) lie outside the 1x1 destination rectangle and survive through the
  // read-back.
  EXPECT_EQ(pixel32(level, 0, 0), grey(40));
  EXPECT_EQ(pixel32(level, 1, 1), grey(90));
  plain->Release();
  // level is borrowed through Level, so only the texture is released.
  tex->Release();
}

// A dynamic single-level texture overwritten whole may be discarded; with more levels it may not.
TEST_F(Load, DiscardOnlyWholeDynamicSingleLevelTextures) {
  for (UINT levels : {1u, 2u}) {
    IDirect3DTexture8* tex = Texture(2, 2, levels, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC);
    IDirect3DSurface8* level = Level(tex, 0);
    // A fresh trace each pass, so each pass sees only its own two locks.
    CallTrace trace(TraceLocks::kWithLocks);
    const uint32_t src[4] = {};
    const RECT whole = {0, 0, 2, 2}, part = {0, 0, 1, 1};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 8, nullptr, &whole,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(level, nullptr, &part, src, D3DFMT_A8R8G8B8, 8, nullptr, &part,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    const auto locks = LocksOn(trace, level);
    ASSERT_EQ(locks.size(), 2u) << "dynamic surfaces are locked directly";
    // Only the first, whole-surface load of the single-level texture may discard; the partial
    // second load never does.
    EXPECT_EQ((locks[0].flags & D3DLOCK_DISCARD) != 0, levels == 1);
    EXPECT_EQ(locks[1].flags & D3DLOCK_DISCARD, 0u);
    EXPECT_EQ(Refs(tex), 1u);
    tex->Release();
  }
}

TEST_F(Load, PartialLocksWidenToDxtBlocksAndYuvPairs) {
  IDirect3DSurface8* dxt = Image(8, 8, D3DFMT_DXT1);
  CallTrace trace(TraceLocks::kWithLocks);
  uint32_t src[4] = {};
  // The 2x2 destination at (1, 1) lies inside the first 4x4 DXT block, so the lock must widen to
  // that block, (0, 0) to (4, 4).
  const RECT from = {0, 0, 2, 2}, to = {1, 1, 3, 3};
  EXPECT_EQ(D3DXLoadSurfaceFromMemory(dxt, nullptr, &to, src, D3DFMT_A8R8G8B8, 8, nullptr, &from,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  auto locks = LocksOn(trace, dxt);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_FALSE(locks[0].whole);
  EXPECT_EQ(locks[0].rect.left, 0);
  EXPECT_EQ(locks[0].rect.top, 0);
  EXPECT_EQ(locks[0].rect.right, 4);
  EXPECT_EQ(locks[0].rect.bottom, 4);
  dxt->Release();
  trace.clear();  // the next surface may take the released one's address

  IDirect3DSurface8* yuv = Image(6, 1, D3DFMT_YUY2);
  // YUY2 keeps two pixels in four bytes with luma at the even bytes; 128 fills the chroma bytes.
  const BYTE before[12] = {50, 128, 60, 128, 70, 128, 80, 128, 90, 128, 95, 128};
  WithBits(yuv, true, [&](BYTE* bits, INT) { std::memcpy(bits, before, 12); });
  const uint32_t white[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  // mid covers pixels 1 and 2, which straddle the pairs (0, 1) and (2, 3), so the lock widens to
  // columns 0 to 4.
  const RECT two = {0, 0, 2, 1}, mid = {1, 0, 3, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(yuv, nullptr, &mid, white, D3DFMT_A8R8G8B8, 8, nullptr, &two,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  locks = LocksOn(trace, yuv);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].rect.left, 0);
  EXPECT_EQ(locks[0].rect.right, 4);
  BYTE after[12];
  WithBits(yuv, false, [&](BYTE* bits, INT) { std::memcpy(after, bits, 12); });
  // Pixel 0 shares a pair with pixel 1 but lies outside the rectangle, so its luma must survive
  // the widened write.
  EXPECT_EQ(after[0], 50) << "pixel 0 kept";
  // White converts to luma 235, the top of the studio range.
  EXPECT_EQ(after[2], 235) << "pixel 1 white";
  EXPECT_EQ(after[4], 235) << "pixel 2 white";
  // Bytes 8 to 11 hold pixels 4 and 5, beyond the widened lock.
  EXPECT_EQ(std::memcmp(after + 8, before + 8, 4), 0) << "the pair outside untouched";
  yuv->Release();
}

// CopyRects calls that name their rectangles (the device-copy shortcut), not whole-surface copies.
std::size_t CopiesWithRects(const CallTrace& trace) {
  std::size_t n = 0;
  for (const TracedCall& c : trace.calls())
    if (c.method == "CopyRects" && c.args.compare(0, 14, "object, null, ") != 0) ++n;
  return n;
}

TEST_F(Load, SurfaceToSurfaceUsesTheDeviceCopyWhenItCan) {
  IDirect3DSurface8* a = Image(4, 4, D3DFMT_A8R8G8B8);
  IDirect3DSurface8* b = Image(4, 4, D3DFMT_A8R8G8B8);
  setPixel32(a, 1, 1, grey(77));
  CallTrace trace(TraceLocks::kWithLocks);
  // Same size and format, no rectangles and the default filter: one rectangle copy on the device
  // and no locks on either surface.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(b, nullptr, nullptr, a, nullptr, nullptr, D3DX_DEFAULT, 0), D3D_OK);
  EXPECT_EQ(CopiesWithRects(trace), 1u);
  EXPECT_TRUE(LocksOn(trace, a).empty() && LocksOn(trace, b).empty()) << "no pixel conversion";
  EXPECT_EQ(pixel32(b, 1, 1), grey(77));

  // Box with no key and point with a colour key both take the blitter: no device copy, and the
  // source read under a read-only lock.
  for (auto [filter, key] :
       {std::pair{DWORD{D3DX_FILTER_BOX}, D3DCOLOR{0}}, {D3DX_FILTER_POINT, 0xFF123456}}) {
    trace.clear();
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(b, nullptr, nullptr, a, nullptr, nullptr, filter, key), D3D_OK);
    EXPECT_EQ(CopiesWithRects(trace), 0u);
    EXPECT_TRUE(LockedReadOnly(trace, a));
  }
  // A device that refuses the copy: the blitter does it.
  setPixel32(a, 2, 2, grey(5));
  {
    // While refuse is in scope CopyRects fails with D3DERR_INVALIDCALL, yet the load must still
    // succeed; debug output is muted for that failure.
    ScopedCallFailure refuse("CopyRects", 0, D3DERR_INVALIDCALL);
    const bool wasMuted = setDebugMute(true);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(b, nullptr, nullptr, a, nullptr, nullptr, D3DX_FILTER_POINT, 0),
              D3D_OK);
    setDebugMute(wasMuted);
  }
  EXPECT_EQ(pixel32(b, 2, 2), grey(5));
  a->Release();
  b->Release();
}

TEST_F(Load, ASurfaceLoadedOntoItselfReadsAPrivateCopy) {
  IDirect3DSurface8* s = Image(4, 1, D3DFMT_A8R8G8B8);
  for (UINT x = 0; x < 4; ++x) setPixel32(s, x, 0, grey(10 * (x + 1)));
  CallTrace trace;
  // Shifts columns 0 to 2 right by one on the same surface; copying in place left to right would
  // read pixel 1 after writing it and put grey(10) at (2, 0).
  const RECT from = {0, 0, 3, 1}, to = {1, 0, 4, 1};
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(s, nullptr, &to, s, nullptr, &from, D3DX_FILTER_BOX, 0), D3D_OK);
  // One image surface holds the private copy of the source.
  EXPECT_EQ(trace.texts("CreateImageSurface").size(), 1u);
  EXPECT_EQ(pixel32(s, 1, 0), grey(10));
  EXPECT_EQ(pixel32(s, 2, 0), grey(20)) << "read before the shift, not after";
  EXPECT_EQ(pixel32(s, 3, 0), grey(30));
  s->Release();
}

TEST_F(Load, FilterTextureChainRules) {
  // Powers of two with the default filter: box, each level from the one above.
  IDirect3DTexture8* pow2 = Texture(8, 8, 4, D3DPOOL_MANAGED);
  // Column x of level 0 holds grey(x * 30), from 0 to 210, so every filtered level has known
  // averages.
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 8; ++x) setPixel32(Level(pow2, 0), x, y, grey(x * 30));
  CallTrace trace(TraceLocks::kWithLocks);
  ASSERT_EQ(D3DXFilterTexture(pow2, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  // Levels 1 and 2 are read-only sources for levels 2 and 3; level 3 has no level below it.
  EXPECT_TRUE(LockedReadOnly(trace, Level(pow2, 1)));
  EXPECT_TRUE(LockedReadOnly(trace, Level(pow2, 2)));
  // Averaging columns 0 and 1 gives (0 + 30) / 2 = 15; the 1x1 level 3 averages all eight columns,
  // 30 * 3.5 = 105.
  EXPECT_EQ(pixel32(Level(pow2, 1), 0, 0), grey(15));
  EXPECT_EQ(pixel32(Level(pow2, 3), 0, 0), grey(105));
  pow2->Release();

  // Other sizes: triangle with dither, every level straight from the source level.
  IDirect3DTexture8* odd = Texture(10, 6, 3, D3DPOOL_MANAGED);
  trace.clear();
  ASSERT_EQ(D3DXFilterTexture(odd, nullptr, D3DX_DEFAULT, D3DX_DEFAULT), D3D_OK);
  // Level 0 is locked once for each of the two levels made from it, and level 1 is never read as a
  // source.
  EXPECT_EQ(LocksOn(trace, Level(odd, 0)).size(), 2u);
  EXPECT_FALSE(LockedReadOnly(trace, Level(odd, 1)));
  odd->Release();
}

TEST_F(Load, FilterTextureSourceLevelBounds) {
  IDirect3DTexture8* tex = Texture(4, 4, 3, D3DPOOL_MANAGED);
  setPixel32(Level(tex, 2), 0, 0, 0x12345678);
  // The last level is the source, so there is nothing below it to filter and its pixel stays as
  // set.
  EXPECT_EQ(D3DXFilterTexture(tex, nullptr, 2, D3DX_DEFAULT), D3D_OK);
  EXPECT_EQ(pixel32(Level(tex, 2), 0, 0), 0x12345678u);
  // A three-level texture has no level 3.
  EXPECT_EQ(D3DXFilterTexture(tex, nullptr, 3, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFilterTexture(nullptr, nullptr, 0, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  // A filter value the filter call does not accept.
  EXPECT_EQ(D3DXFilterTexture(tex, nullptr, 0, 7), D3DERR_INVALIDCALL);
  // No call, failing or not, may leave an extra texture reference.
  EXPECT_EQ(Refs(tex), 1u);
  tex->Release();
}

// Linear from 2x2 to 1x1 samples position -0.5: wrapping would mix in the right column, mirroring
// takes the left one alone. Cube faces must never wrap.
TEST_F(Load, CubeFacesAreFilteredWithMirrorForced) {
  IDirect3DCubeTexture8* cube = nullptr;
  // Zero levels asks for the full chain, two levels for a 2x2 face.
  ASSERT_EQ(dev->CreateCubeTexture(2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
  for (UINT f = 0; f < 6; ++f)
    for (UINT y = 0; y < 2; ++y) {
      // Left column grey(f * 10), right column grey(250): any wrapping would pull level 1 toward
      // 250.
      setPixel32(Face(cube, f, 0), 0, y, grey(f * 10));
      setPixel32(Face(cube, f, 0), 1, y, grey(250));
    }
  ASSERT_EQ(D3DXFilterTexture(cube, nullptr, 0, D3DX_FILTER_LINEAR), D3D_OK);
  for (UINT f = 0; f < 6; ++f) EXPECT_EQ(pixel32(Face(cube, f, 1), 0, 0), grey(f * 10)) << "face " << f;
  cube->Release();
}

TEST_F(Load, VolumesLoadFilterAndRefuseTheDefaultPool) {
  IDirect3DVolumeTexture8* vt = nullptr;
  ASSERT_EQ(dev->CreateVolumeTexture(2, 2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &vt), D3D_OK);
  uint32_t src[8];
  // Voxel i = z * 4 + y * 2 + x holds grey(i * 8); rows are 8 bytes and slices 16, the pitches
  // passed below.
  for (UINT i = 0; i < 8; ++i) src[i] = grey(i * 8);
  const D3DBOX box = {0, 0, 2, 2, 0, 2};
  IDirect3DVolume8* top = nullptr;
  ASSERT_EQ(vt->GetVolumeLevel(0, &top), D3D_OK);
  // No source box is refused.
  EXPECT_EQ(D3DXLoadVolumeFromMemory(top, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 8, 16, nullptr, nullptr,
                                     D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(D3DXLoadVolumeFromMemory(top, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 8, 16, nullptr, &box,
                                     D3DX_FILTER_NONE, 0),
            D3D_OK);
  // The 1x1x1 level 1 averages all eight voxels: 8 * 3.5 = 28.
  ASSERT_EQ(D3DXFilterTexture(vt, nullptr, 0, D3DX_DEFAULT), D3D_OK);
  EXPECT_EQ(voxel32(vt, 1, 0, 0, 0), grey(28));
  // A volume loaded onto itself: a one-slice shift reads the slices as they were.
  const D3DBOX front = {0, 0, 2, 2, 0, 1}, back = {0, 0, 2, 2, 1, 2};
  ASSERT_EQ(D3DXLoadVolumeFromVolume(top, nullptr, &back, top, nullptr, &front, D3DX_FILTER_NONE, 0), D3D_OK);
  // Slice 0 was copied onto slice 1, so voxel (0, 1, 1) now holds what (0, 1, 0) held, voxel 2,
  // grey(16).
  EXPECT_EQ(voxel32(vt, 0, 0, 1, 1), grey(16));
  top->Release();
  vt->Release();

  IDirect3DVolumeTexture8* pinned = nullptr;
  ASSERT_EQ(dev->CreateVolumeTexture(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pinned), D3D_OK);
  IDirect3DVolume8* pinnedTop = nullptr;
  ASSERT_EQ(pinned->GetVolumeLevel(0, &pinnedTop), D3D_OK);
  // The load that succeeded on the managed volume, box and all, is refused for a default-pool one.
  EXPECT_EQ(D3DXLoadVolumeFromMemory(pinnedTop, nullptr, nullptr, src, D3DFMT_A8R8G8B8, 8, 16, nullptr, &box,
                                     D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  pinnedTop->Release();
  pinned->Release();
}

}  // namespace
}  // namespace zentu
