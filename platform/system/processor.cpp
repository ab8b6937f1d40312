// CPUID through the compiler's intrinsic header, the version record from uname(2), and the overrides
// that tests install in their place.
#include "platform/system/processor.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace zentu {

namespace {
// While gProcessorOverridden is set, cpuid and processorHasAvx answer from gProcessor instead of
// the processor.
bool gProcessorOverridden = false;
ProcessorDescription gProcessor;

bool gVersionOverridden = false;
bool gVersionFails = false;
OsVersionInfo gVersion;

// Fills only the registers the description holds for the four known leaves; the rest, and every
// other leaf, stay zero because cpuid cleared out first.
bool describedCpuid(const ProcessorDescription& d, uint32_t leaf, CpuidRegisters* out) {
  if (d.cpuidFaults) return false;
  switch (leaf) {
    case 0:
      out->eax = d.maxStandardLeaf;
      break;
    case 1:
      out->ecx = d.leaf1Ecx;
      out->edx = d.leaf1Edx;
      break;
    case 0x80000000u:
      out->eax = d.maxExtendedLeaf;
      break;
    case 0x80000001u:
      out->edx = d.extendedLeaf1Edx;
      break;
    default:
      break;
  }
  return true;
}
}  // namespace

bool cpuid(uint32_t leaf, CpuidRegisters* out) {
  *out = CpuidRegisters{};
  // out is cleared before either path, so a false answer leaves it zero.
  if (gProcessorOverridden) return describedCpuid(gProcessor, leaf, out);
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(leaf, a, b, c, d);
  out->eax = a, out->ebx = b, out->ecx = c, out->edx = d;
  return true;
#else
  (void)leaf;
  return false;
#endif
}

bool cpuidLeaf1Edx(uint32_t* edx) {
  CpuidRegisters r;
  // Leaf 1 is read only when leaf 0 reports a highest standard leaf of at least 1.
  if (!cpuid(0, &r) || r.eax == 0) return false;
  if (!cpuid(1, &r)) return false;
  *edx = r.edx;
  return true;
}

bool cpuidExtendedLeaf1Edx(uint32_t* edx) {
  CpuidRegisters r;
  // A highest extended leaf of exactly 0x80000000 means leaf 0x80000001 is absent.
  if (!cpuid(0x80000000u, &r) || r.eax <= 0x80000000u) return false;
  if (!cpuid(0x80000001u, &r)) return false;
  *edx = r.edx;
  return true;
}

bool processorHasAvx() {
  CpuidRegisters r;
  if (!cpuid(0, &r) || r.eax == 0 || !cpuid(1, &r)) return false;
  const uint32_t wanted = kCpuidOsXsave | kCpuidAvx;
  // Both OSXSAVE and AVX must be set; XGETBV is reached only after this check passes.
  if ((r.ecx & wanted) != wanted) return false;
  uint64_t xcr0 = 0;
  if (gProcessorOverridden) {
    xcr0 = gProcessor.xcr0;
  } else {
#if defined(__x86_64__) || defined(__i386__)
    // XGETBV is valid once OSXSAVE is set.
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    xcr0 = uint64_t(high) << 32 | low;
#endif
  }
  // Bits 1 and 2 of XCR0 must both be set.
  return (xcr0 & kXcr0SseAvx) == kXcr0SseAvx;
}

void setProcessorOverride(const ProcessorDescription* description) {
  gProcessorOverridden = description != nullptr;
  if (description != nullptr) gProcessor = *description;
}

bool getVersion(OsVersionInfo* info) {
  // A record whose size field is wrong is refused without being written.
  if (info->osVersionInfoSize != sizeof(OsVersionInfo)) return false;
  if (gVersionOverridden) {
    if (gVersionFails) return false;
    *info = gVersion;
    info->osVersionInfoSize = sizeof(OsVersionInfo);
    return true;
  }
  std::memset(info, 0, sizeof *info);
  info->osVersionInfoSize = sizeof(OsVersionInfo);
  info->platformId = kPlatformNt;
  utsname names;
  if (uname(&names) == 0) {
    unsigned major = 0, minor = 0, patch = 0;
    // A release such as "6.8.12-generic" gives 6, 8 and 12; fields sscanf cannot read stay 0 from
    // the memset.
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
    info->majorVersion = major, info->minorVersion = minor, info->buildNumber = patch;
  }
  return true;
}

void setVersionOverride(const OsVersionInfo* info, bool fails) {
  // fails alone turns the override on, so getVersion fails even with no record.
  gVersionOverridden = info != nullptr || fails;
  gVersionFails = fails;
  if (info != nullptr) gVersion = *info;
}

bool isProcessorFeaturePresent(DWORD feature) {
  uint32_t edx = 0;
  switch (feature) {
    case 3:
      return cpuidLeaf1Edx(&edx) && (edx & kCpuidMmx) != 0;
    case 6:
      return cpuidLeaf1Edx(&edx) && (edx & kCpuidSse) != 0;
    case 7:
      return cpuidExtendedLeaf1Edx(&edx) && (edx & kCpuid3DNow) != 0;
    case 10:
      return cpuidLeaf1Edx(&edx) && (edx & kCpuidSse2) != 0;
    default:
      return false;
  }
}

}  // namespace zentu
