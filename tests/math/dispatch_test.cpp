// Choice of implementation set over (settings x processor x version record), the first-use stubs and
// the MMX query.
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx/math/services.h"
#include "math/math_test_support.h"

namespace zentu {
namespace {

using test::processor;
using test::ScopedSetting;
using test::version;
using test::withLeaf1Ecx;

// One value per table the tests compare against, matching the combinations expectedTable builds.
enum class Set { kBase, kSse, kSse2, kSseAvx, kSse2Avx, k3DNow, k3DNowExtended };

// Builds the table a choice should produce: the base set first, then SSE or SSE2 with the AVX
// forms applied over either, or 3DNow! followed by its extended set.
MathTable expectedTable(Set set) {
  MathTable t;
  FillBaseSet(t);
  switch (set) {
    case Set::kBase:
      break;
    case Set::kSse:
      ApplySseSet(t);
      break;
    case Set::kSse2:
      ApplySse2Set(t);
      break;
    case Set::kSseAvx:
      ApplySseSet(t);
      ApplyAvxForms(t);
      break;
    case Set::kSse2Avx:
      ApplySse2Set(t);
      ApplyAvxForms(t);
      break;
    case Set::k3DNow:
      Apply3DNowSet(t);
      break;
    case Set::k3DNowExtended:
      Apply3DNowSet(t);
      ApplyExtended3DNowSet(t);
      break;
  }
  return t;
}

// Compares every entry and names each mismatch by index and entry name.
void expectTable(const MathTable& actual, const MathTable& expected) {
  for (int i = 0; i < kMathEntryCount; ++i)
    EXPECT_EQ(MathTableEntry(actual, i), MathTableEntry(expected, i))
        << "entry " << i << " " << MathEntryName(i);
}

int countDifferences(const MathTable& a, const MathTable& b) {
  int n = 0;
  // The comparison yields a bool, which adds as 0 or 1.
  for (int i = 0; i < kMathEntryCount; ++i) n += MathTableEntry(a, i) != MathTableEntry(b, i);
  return n;
}

// The fixture's TearDown clears both overrides and resets dispatch, so no case leaks its processor
// or version into the next test.
class DispatchTest : public test::DispatchStateTest {};

// The sets replace exactly the entries of their columns.
TEST_F(DispatchTest, SetsReplaceTheirEntries) {
  // Per entry: 'S' an SSE variant that SSE2 reuses, '2' an SSE variant and an SSE2 variant of its own,
  // 's' an SSE variant only, 'o' an SSE2 variant only, '-' the base implementation under both.
  const char columns[kMathEntryCount + 1] = "S2222S22SS22-2--2S2SS2S-22-22-oo------------s--SSSSSSSS--";
  // The string cannot exceed kMathEntryCount characters and still fit the array; a shorter one
  // would leave '\0' entries that fall to the default branch, expecting base under both sets.
  MathTable base = expectedTable(Set::kBase), sse = expectedTable(Set::kSse),
            sse2 = expectedTable(Set::kSse2);
  // sseCount counts entries SSE replaces ('S', '2', 's'); shared counts SSE variants SSE2 reuses
  // ('S'); own counts entries with an SSE2 variant of its own ('2', 'o').
  int sseCount = 0, shared = 0, own = 0;
  for (int i = 0; i < kMathEntryCount; ++i) {
    SCOPED_TRACE(MathEntryName(i));
    AnyMathFn b = MathTableEntry(base, i), s = MathTableEntry(sse, i), s2 = MathTableEntry(sse2, i);
    switch (columns[i]) {
      case 'S':  // SSE variant, reused by SSE2
        EXPECT_NE(s, b);
        EXPECT_EQ(s2, s);
        ++sseCount, ++shared;
        break;
      case '2':  // both sets have their own variant
        EXPECT_NE(s, b);
        EXPECT_NE(s2, b);
        EXPECT_NE(s2, s);
        ++sseCount, ++own;
        break;
      case 's':  // SSE only: SSE2 keeps the base implementation
        EXPECT_NE(s, b);
        EXPECT_EQ(s2, b);
        ++sseCount;
        break;
      case 'o':  // SSE2 only
        EXPECT_EQ(s, b);
        EXPECT_NE(s2, b);
        ++own;
        break;
      default:
        EXPECT_EQ(s, b);
        EXPECT_EQ(s2, b);
    }
  }
  EXPECT_EQ(sseCount, 33);
  EXPECT_EQ(shared, 16);
  EXPECT_EQ(own, 18);
  // Counted from the tables directly, these must agree with the letters: SSE differs from base at
  // its 33 entries, SSE2 at shared + own = 16 + 18 = 34.
  EXPECT_EQ(countDifferences(base, sse), 33);
  EXPECT_EQ(countDifferences(base, sse2), 34);
  MathTable threeDNow = expectedTable(Set::k3DNow), extended = expectedTable(Set::k3DNowExtended);
  // No letters cover 3DNow!; these counts pin it at 57 replaced entries, and the extended set
  // changes exactly the five listed below.
  EXPECT_EQ(countDifferences(base, threeDNow), 57);
  EXPECT_EQ(countDifferences(threeDNow, extended), 5);
  for (int i : {15, 18, 24, 38, 39})
    EXPECT_NE(MathTableEntry(threeDNow, i), MathTableEntry(extended, i)) << i;
}

// Each case sets both settings, a processor and a version record, then checks the kind
// InitMathDispatch reports and the full table. A numeric DisableD3DXPSGP decides alone, 1
// switching the variants off and 0 on; when absent or not a number, only DisablePSGP equal to 1
// switches them off, while 2, 0xFFFFFFFF or quoted text do not.
TEST_F(DispatchTest, ChoiceOverSettingsProcessorAndVersion) {
  const uint32_t sse = kCpuidMmx | kCpuidSse, sse2 = sse | kCpuidSse2;
  const uint32_t allThreeDNow = kCpuid3DNow | kCpuidExtended3DNow | kCpuidExtendedMmx;
  ProcessorDescription noLeaf1 = processor(sse2);
  noLeaf1.maxStandardLeaf = 0;
  ProcessorDescription faults = processor(sse2);
  faults.cpuidFaults = true;
  const uint32_t avx = kCpuidAvx | kCpuidOsXsave;
  // withLeaf1Ecx sets the leaf-1 ECX bits and the register state the system saves; only
  // kXcr0SseAvx together with OSXSAVE lets the AVX forms in, while 0x3 or a missing OSXSAVE keeps
  // plain SSE2.
  const ProcessorDescription sse2Avx = withLeaf1Ecx(processor(sse2), avx, kXcr0SseAvx),
                             sseAvx = withLeaf1Ecx(processor(sse), avx, kXcr0SseAvx),
                             avxUnsaved = withLeaf1Ecx(processor(sse2), avx, 0x3),
                             avxNoXsave = withLeaf1Ecx(processor(sse2), kCpuidAvx, kXcr0SseAvx),
                             threeDNowAvx = withLeaf1Ecx(processor(sse, allThreeDNow), avx, kXcr0SseAvx);
  // On the 9x platform, version 4.0 blocks SSE and SSE2 but not 3DNow!, and 4.10 allows SSE2; a
  // failed version query gives the base set.
  const OsVersionInfo nt = version(kPlatformNt, 5, 1, 2600), win95 = version(kPlatformWin9x, 4, 0, 950),
                      win98 = version(kPlatformWin9x, 4, 10, 1998);
  struct Case {
    const char* name;
    const char* disableD3dxPsgp;
    const char* disablePsgp;
    ProcessorDescription d;
    OsVersionInfo v;
    bool versionFails;
    DWORD kind;
    Set set;
  };
  // 3DNow! is chosen over SSE when present; its extended set needs both extended 3DNow! and
  // extended MMX, and without MMX the kind is still 3DNow! but nothing is replaced. AVX forms ride
  // only on SSE or SSE2 and are switched off with the other variants. A highest standard leaf of 0
  // or a faulting CPUID gives the base set.
  const Case cases[] = {
      {"SSE2, no settings", nullptr, nullptr, processor(sse2), nt, false, kProcessorSse2, Set::kSse2},
      {"DisableD3DXPSGP 1 over DisablePSGP 0", "1", "0", processor(sse2), nt, false, kProcessorBase,
       Set::kBase},
      {"DisableD3DXPSGP 0 wins over DisablePSGP 1", "0", "1", processor(sse2), nt, false, kProcessorSse2,
       Set::kSse2},
      {"DisablePSGP 1 alone", nullptr, "1", processor(sse2), nt, false, kProcessorBase, Set::kBase},
      {"DisablePSGP 2", nullptr, "2", processor(sse2), nt, false, kProcessorSse2, Set::kSse2},
      {"DisablePSGP 0xFFFFFFFF", nullptr, "0xFFFFFFFF", processor(sse2), nt, false, kProcessorSse2,
       Set::kSse2},
      {"DisablePSGP as text", nullptr, "\"1\"", processor(sse2), nt, false, kProcessorSse2, Set::kSse2},
      {"DisableD3DXPSGP as text, DisablePSGP 1", "on", "1", processor(sse2), nt, false, kProcessorBase,
       Set::kBase},
      {"SSE only", nullptr, nullptr, processor(sse), nt, false, kProcessorSse, Set::kSse},
      {"no features", nullptr, nullptr, processor(kCpuidMmx), nt, false, kProcessorBase, Set::kBase},
      {"SSE, 3DNow!, extended 3DNow! and MMX", nullptr, nullptr, processor(sse, allThreeDNow), nt, false,
       kProcessor3DNow, Set::k3DNowExtended},
      {"3DNow! without the extensions", nullptr, nullptr, processor(kCpuidMmx, kCpuid3DNow), nt, false,
       kProcessor3DNow, Set::k3DNow},
      {"extended 3DNow! without extended MMX", nullptr, nullptr,
       processor(kCpuidMmx, kCpuid3DNow | kCpuidExtended3DNow), nt, false, kProcessor3DNow, Set::k3DNow},
      {"3DNow! without MMX replaces nothing", nullptr, nullptr, processor(kCpuidSse, allThreeDNow), nt, false,
       kProcessor3DNow, Set::kBase},
      {"3DNow! switched off", "1", nullptr, processor(sse, allThreeDNow), nt, false, kProcessorBase,
       Set::kBase},
      {"SSE and SSE2 under 9x version 4.0", nullptr, nullptr, processor(sse2), win95, false, kProcessorBase,
       Set::kBase},
      {"3DNow! under 9x version 4.0", nullptr, nullptr, processor(kCpuidMmx, kCpuid3DNow), win95, false,
       kProcessor3DNow, Set::k3DNow},
      {"SSE2 under 9x version 4.10", nullptr, nullptr, processor(sse2), win98, false, kProcessorSse2,
       Set::kSse2},
      {"version query fails", nullptr, nullptr, processor(sse2), nt, true, kProcessorBase, Set::kBase},
      {"highest standard leaf 0", nullptr, nullptr, noLeaf1, nt, false, kProcessorBase, Set::kBase},
      {"CPUID faults", nullptr, nullptr, faults, nt, false, kProcessorBase, Set::kBase},
      {"SSE2 and AVX", nullptr, nullptr, sse2Avx, nt, false, kProcessorSse2, Set::kSse2Avx},
      {"SSE and AVX", nullptr, nullptr, sseAvx, nt, false, kProcessorSse, Set::kSseAvx},
      {"AVX whose registers the system does not save", nullptr, nullptr, avxUnsaved, nt, false,
       kProcessorSse2, Set::kSse2},
      {"AVX without OSXSAVE", nullptr, nullptr, avxNoXsave, nt, false, kProcessorSse2, Set::kSse2},
      {"AVX switched off with the variants", "1", nullptr, sse2Avx, nt, false, kProcessorBase, Set::kBase},
      {"3DNow! and AVX: no AVX forms", nullptr, nullptr, threeDNowAvx, nt, false, kProcessor3DNow,
       Set::k3DNowExtended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are set or cleared for this case and restored when the iteration ends.
    ScopedSetting a("DisableD3DXPSGP", c.disableD3dxPsgp), b("DisablePSGP", c.disablePsgp);
    setProcessorOverride(&c.d);
    setVersionOverride(&c.v, c.versionFails);
    // Resetting before each case makes InitMathDispatch read settings, processor and version
    // afresh.
    ResetMathDispatchForTesting();
    EXPECT_EQ(InitMathDispatch(), c.kind);
    EXPECT_EQ(MathProcessorKind(), c.kind);
    expectTable(ActiveMathTable(), expectedTable(c.set));
    // Idempotent: a second call neither re-reads nor changes anything.
    setProcessorOverride(nullptr);
    EXPECT_EQ(InitMathDispatch(), c.kind);
    expectTable(ActiveMathTable(), expectedTable(c.set));
  }
}

// Entry 44 is the one the columns string marks 's': SSE replaces it, SSE2 keeps the base
// implementation.
TEST_F(DispatchTest, Sse2KeepsTheBaseQuaternionInverse) {
  ProcessorDescription d = processor(kCpuidMmx | kCpuidSse | kCpuidSse2);
  setProcessorOverride(&d);
  ResetMathDispatchForTesting();
  ASSERT_EQ(InitMathDispatch(), kProcessorSse2);
  MathTable base = expectedTable(Set::kBase), sse = expectedTable(Set::kSse);
  EXPECT_EQ(MathTableEntry(ActiveMathTable(), 44), MathTableEntry(base, 44));
  EXPECT_NE(MathTableEntry(sse, 44), MathTableEntry(base, 44));
}

// After a reset every entry holds a first-use stub, unlike any base implementation, and the kind
// reads as uninitialised; each block resets, calls one operation, and checks that dispatch was
// initialised and the call still returned the right result.
TEST_F(DispatchTest, FirstCallOfAnyOperationFillsTheTable) {
  ResetMathDispatchForTesting();
  MathTable base = expectedTable(Set::kBase);
  for (int i = 0; i < kMathEntryCount; ++i)
    EXPECT_NE(MathTableEntry(ActiveMathTable(), i), MathTableEntry(base, i));
  EXPECT_EQ(MathProcessorKind(), kProcessorUninitialised);

  D3DXQUATERNION q(0.6f, 0, 0, 0.8f), ln, ex;
  D3DXQuaternionLn(&ln, &q);
  EXPECT_NE(MathProcessorKind(), kProcessorUninitialised);
  // For the unit quaternion (0.6, 0, 0, 0.8) the logarithm is the axis times acos(0.8); the sine
  // of that angle is 0.6, so x is acos(0.8) and w is 0.
  EXPECT_NEAR(ln.x, 0.6f * std::acos(0.8f) / 0.6f, 1e-6);
  EXPECT_EQ(ln.w, 0.0f);

  ResetMathDispatchForTesting();
  D3DXQUATERNION v(0.5f, 0, 0, 0);
  D3DXQuaternionExp(&ex, &v);
  EXPECT_NE(MathProcessorKind(), kProcessorUninitialised);
  // exp of the pure quaternion (0.5, 0, 0, 0) is (sin 0.5, 0, 0, cos 0.5).
  EXPECT_NEAR(ex.w, std::cos(0.5f), 1e-6);
  EXPECT_NEAR(ex.x, std::sin(0.5f), 1e-6);
  // Initialising from the host's own processor is expected to reach SSE2, with the AVX forms when
  // the host has AVX.
  const Set hostSet = processorHasAvx() ? Set::kSse2Avx : Set::kSse2;
  for (int i = 0; i < kMathEntryCount; ++i)
    EXPECT_EQ(MathTableEntry(ActiveMathTable(), i), MathTableEntry(expectedTable(hostSet), i)) << i;

  ResetMathDispatchForTesting();
  D3DXQUATERNION a, b, c, q0(0, 0, 0, 1), q1(0, 0.6f, 0, 0.8f), q2(0, 0.8f, 0, 0.6f), q3(0, 1, 0, 0);
  D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
  EXPECT_NE(MathProcessorKind(), kProcessorUninitialised);
  // For these four rotations about y, the third output equals q2.
  EXPECT_EQ(c, q2);

  ResetMathDispatchForTesting();
  D3DXVECTOR3 axis;
  float angle = -1;
  D3DXQuaternionToAxisAngle(&q1, &axis, &angle);
  EXPECT_NE(MathProcessorKind(), kProcessorUninitialised);
  // q1 has w = 0.8, so the angle is 2 acos(0.8).
  EXPECT_NEAR(angle, 2 * std::acos(0.8f), 1e-6);
}

// A numeric non-zero DisableMMX gives 0, 0 keeps 1, text is ignored; each case asks twice to show
// the answer is stable.
TEST_F(DispatchTest, MmxQuery) {
  const ProcessorDescription mmx = processor(kCpuidMmx), none = processor(0);
  struct Case {
    const char* name;
    const char* disableMmx;
    const ProcessorDescription* d;
    DWORD expected;
  };
  const Case cases[] = {
      {"MMX processor", nullptr, &mmx, 1},    {"DisableMMX 5", "5", &mmx, 0}, {"DisableMMX 0", "0", &mmx, 1},
      {"DisableMMX as text", "yes", &mmx, 1}, {"no MMX", nullptr, &none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedSetting s("DisableMMX", c.disableMmx);
    setProcessorOverride(c.d);
    ResetMathDispatchForTesting();
    EXPECT_EQ(MmxAvailable(), c.expected);
    EXPECT_EQ(MmxAvailable(), c.expected);
  }
  // A non-zero DisableMMX at a later call forces the state to 0 for good.
  setProcessorOverride(&mmx);
  ResetMathDispatchForTesting();
  EXPECT_EQ(MmxAvailable(), 1u);
  {
    ScopedSetting s("DisableMMX", "1");
    EXPECT_EQ(MmxAvailable(), 0u);
  }
  EXPECT_EQ(MmxAvailable(), 0u);
}

// The mute passes on what the runtime's mute answered: its previous state.
TEST_F(DispatchTest, MuteDebugRuntimeReturnsTheRuntimeAnswer) {
  // The runtime's mute starts at 0 here; each call returns the state before it, so setting 1 twice
  // answers 0 then 1.
  EXPECT_EQ(MuteDebugRuntime(1), 0u);
  EXPECT_EQ(MuteDebugRuntime(1), 1u);
  EXPECT_EQ(MuteDebugRuntime(0), 1u);
  EXPECT_EQ(MuteDebugRuntime(0), 0u);
}

}  // namespace
}  // namespace zentu
