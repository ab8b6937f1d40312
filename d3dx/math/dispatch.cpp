// The dispatch table behind every math entry point: first-use stubs, the choice of implementation set
// from the settings and the processor features (3DNow!, then SSE2, then SSE), and the MMX query.
#include <cstddef>

#include "d3dx/math/math_internal.h"
#include "d3dx/math/services.h"
#include "platform/system/processor.h"
#include "platform/system/settings.h"

#if !defined(ZENTU_NO_SIMD) && (defined(__x86_64__) || defined(__i386__))
#include <mmintrin.h>
// Defined only for x86 builds that allow SIMD; MmxAvailable issues EMMS through the intrinsic only
// when this is set.
#define ZENTU_HAVE_EMMS 1
#endif

namespace zentu {

namespace {
// Each stub fills the table, then calls its operation through the entry it just filled.
namespace stubs {
// Declared here, before kStubTable, so that their addresses can be taken; their bodies come after
// gTable because they read it.
#define ZENTU_STUB(index, name, fn, publicName, ret, params, args) ret fn params;
ZENTU_MATH_OPS(ZENTU_STUB)
#undef ZENTU_STUB
}  // namespace stubs

// Aggregate-initialised in ZENTU_MATH_OPS order, which is also MathTable's member order, so stub n
// lands in entry n.
constexpr MathTable kStubTable = {
#define ZENTU_STUB_ENTRY(index, name, fn, publicName, ret, params, args) &stubs::fn,
    ZENTU_MATH_OPS(ZENTU_STUB_ENTRY)
#undef ZENTU_STUB_ENTRY
};

// Starts as the stubs. The first call through any entry runs InitMathDispatch, which overwrites
// every entry, so later calls go straight to the chosen implementation.
MathTable gTable = kStubTable;
// Holds kProcessorUninitialised until InitMathDispatch has chosen a set; any other value makes
// InitMathDispatch return at once.
DWORD gKind = kProcessorUninitialised;
// -1 means not yet tested, 0 means no MMX or MMX disabled, 1 means MMX present.
int32_t gMmxState = -1;

namespace stubs {
#define ZENTU_STUB(index, name, fn, publicName, ret, params, args) \
  ret fn params {                                                  \
    InitMathDispatch();                                            \
    return gTable.name args;                                       \
  }
ZENTU_MATH_OPS(ZENTU_STUB)
#undef ZENTU_STUB
}  // namespace stubs

// 0 unless a DWORD setting says otherwise; "DisableD3DXPSGP" wins over "DisablePSGP" when present.
DWORD ReadSwitch() {
  // The second read overrides the first: DisablePSGP = 1 with DisableD3DXPSGP = 0 yields 0, which
  // leaves the processor sets enabled.
  DWORD value = 0;
  Setting s = readSetting("DisablePSGP");
  if (s.type == SettingType::kDword) value = s.value;
  s = readSetting("DisableD3DXPSGP");
  if (s.type == SettingType::kDword) value = s.value;
  return value;
}

// The 3DNow! set needs MMX and 3DNow! on the processor itself; the five extended entries need extended
// 3DNow! and extended MMX as well.
void Select3DNow(MathTable& table) {
  uint32_t edx = 0, extended = 0;
  // A failed cpuid query counts as a missing feature and leaves the table as FillBaseSet left it.
  if (!cpuidLeaf1Edx(&edx) || (edx & kCpuidMmx) == 0) return;
  if (!cpuidExtendedLeaf1Edx(&extended) || (extended & kCpuid3DNow) == 0) return;
  Apply3DNowSet(table);
  if ((extended & kCpuidExtended3DNow) != 0 && (extended & kCpuidExtendedMmx) != 0)
    ApplyExtended3DNowSet(table);
}
}  // namespace

// The cases are generated from the same list, so index n returns the member with index n; indexes
// outside 0 to 56 give nullptr.
AnyMathFn MathTableEntry(const MathTable& table, int index) {
  switch (index) {
#define ZENTU_ENTRY_CASE(index, name, fn, publicName, ret, params, args) \
  case index:                                                            \
    return reinterpret_cast<AnyMathFn>(table.name);
    ZENTU_MATH_OPS(ZENTU_ENTRY_CASE)
#undef ZENTU_ENTRY_CASE
    default:
      return nullptr;
  }
}

const char* MathEntryName(int index) {
  static const char* const kNames[] = {
#define ZENTU_ENTRY_NAME(index, name, fn, publicName, ret, params, args) #publicName,
      ZENTU_MATH_OPS(ZENTU_ENTRY_NAME)
#undef ZENTU_ENTRY_NAME
  };
  return index >= 0 && index < kMathEntryCount ? kNames[index] : "";
}

// Writes every entry, so the apply functions called afterwards only have to overwrite their own
// entries; the rest keep the portable code.
void FillBaseSet(MathTable& table) {
#define ZENTU_BASE_ENTRY(index, name, fn, publicName, ret, params, args) table.name = &base::fn;
  ZENTU_MATH_OPS(ZENTU_BASE_ENTRY)
#undef ZENTU_BASE_ENTRY
}

bool HasProcessorFeature(DWORD feature) {
  OsVersionInfo info{};
  info.osVersionInfoSize = sizeof info;
  if (!getVersion(&info)) return false;
  // On the Win9x platform the answer comes from cpuid. SSE and SSE2 also require savesSseState,
  // which holds for a major version above 4, or for 4 with minor version 10 or more and a build
  // low word of at least 1373.
  if (info.platformId == kPlatformWin9x) {
    bool savesSseState = info.majorVersion > 4 || (info.majorVersion == 4 && info.minorVersion >= 10 &&
                                                   (info.buildNumber & 0xFFFF) >= 1373);
    uint32_t edx = 0;
    switch (feature) {
      case kFeatureSse:
        return savesSseState && cpuidLeaf1Edx(&edx) && (edx & kCpuidSse) != 0;
      case kFeature3DNow:
        return cpuidExtendedLeaf1Edx(&edx) && (edx & kCpuid3DNow) != 0;
      case kFeatureSse2:
        return savesSseState && cpuidLeaf1Edx(&edx) && (edx & kCpuidSse2) != 0;
      default:
        return false;
    }
  }
  // On NT only SSE2 is tested through cpuid; other features go to the system's feature query. Any
  // other platform reports no feature.
  if (info.platformId == kPlatformNt) {
    if (feature == kFeatureSse2) {
      uint32_t edx = 0;
      return cpuidLeaf1Edx(&edx) && (edx & kCpuidSse2) != 0;
    }
    return isProcessorFeaturePresent(feature);
  }
  return false;
}

// Runs the selection once: base first, then at most one processor set, tried in the order 3DNow!,
// SSE2, SSE. A switch value of exactly 1 keeps the base set and reports kProcessorBase.
DWORD InitMathDispatch() {
  if (gKind != kProcessorUninitialised) return gKind;
  gKind = kProcessorBase;
  FillBaseSet(gTable);
  if (ReadSwitch() == 1) return gKind;
  if (HasProcessorFeature(kFeature3DNow)) {
    Select3DNow(gTable);
    gKind = kProcessor3DNow;
  } else if (HasProcessorFeature(kFeatureSse2)) {
    ApplySse2Set(gTable);
    gKind = kProcessorSse2;
  } else if (HasProcessorFeature(kFeatureSse)) {
    ApplySseSet(gTable);
    gKind = kProcessorSse;
  }
  // The AVX forms only ever go on top of an SSE or SSE2 set, never on top of the base or 3DNow!
  // sets.
  if ((gKind == kProcessorSse2 || gKind == kProcessorSse) && processorHasAvx()) ApplyAvxForms(gTable);
  return gKind;
}

// DisableMMX is read on every call and, when nonzero, forces 0 even if MMX was detected earlier;
// otherwise detection runs once and is cached in gMmxState.
DWORD MmxAvailable() {
  Setting disable = readSetting("DisableMMX");
  if (disable.type == SettingType::kDword && disable.value != 0) {
    gMmxState = 0;
    return 0;
  }
  if (gMmxState < 0) {
    gMmxState = 0;
    uint32_t edx = 0;
    if (cpuidLeaf1Edx(&edx) && (edx & kCpuidMmx) != 0) {
#ifdef ZENTU_HAVE_EMMS
      _mm_empty();
#endif
      gMmxState = 1;
    }
  }
  return static_cast<DWORD>(gMmxState);
}

const MathTable& ActiveMathTable() {
  return gTable;
}
DWORD MathProcessorKind() {
  return gKind;
}

// After this the next math call goes through a stub again and reruns the selection.
void ResetMathDispatchForTesting() {
  gTable = kStubTable;
  gKind = kProcessorUninitialised;
  gMmxState = -1;
}

// Unless kind is kProcessorUninitialised, a later InitMathDispatch returns kind without refilling
// the table; gMmxState is left as it is.
void SetMathTableForTesting(const MathTable& table, DWORD kind) {
  gTable = table;
  gKind = kind;
}

}  // namespace zentu

// The public entry points: one indirect call each.
#define ZENTU_PUBLIC_ENTRY(index, name, fn, publicName, ret, params, args) \
  ret publicName params {                                                  \
    return zentu::gTable.name args;                                        \
  }
// These read gTable without calling InitMathDispatch; that works because gTable holds the stubs
// until a set has been chosen.
ZENTU_MATH_OPS(ZENTU_PUBLIC_ENTRY)
#undef ZENTU_PUBLIC_ENTRY
