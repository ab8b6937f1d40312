/* Basic scalar types, result codes, GUIDs, rectangles and the reference-counted base
 * interface shared by the graphics-device API and the library. */
#ifndef ZENTU_WINTYPES_H
#define ZENTU_WINTYPES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* Fixed-width aliases for the platform's scalar names, HRESULT tests and codes, memory macros,
   GUID comparison, and the rectangle, point, palette and region records, plus the IUnknown
   reference-counting base. The integer aliases are exact widths from <stdint.h>, so records built
   from them have a fixed layout. BOOL is a 32-bit integer, not C++ bool, so any nonzero value is
   true. Result codes use their sign: negative means failure, zero or positive means success. */
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef float FLOAT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int32_t HRESULT;
typedef void VOID;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef void* HANDLE;
typedef void* HWND;
typedef void* HMONITOR;
typedef void* HMODULE;
typedef void* HINSTANCE;

typedef struct _LARGE_INTEGER {
  LONGLONG QuadPart;
} LARGE_INTEGER;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* Only the sign bit counts: S_FALSE (1) succeeds, and every code with the top bit set, such as
   E_FAIL, fails. */
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
/* Severity goes in bit 31, facility from bit 16 up, code in the low bits; MAKE_HRESULT(1, 7, 0x57)
   gives 0x80070057, the value of E_INVALIDARG. */
#define MAKE_HRESULT(sev, fac, code) \
  ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))

#define S_OK ((HRESULT)0x00000000)
#define S_FALSE ((HRESULT)0x00000001)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)

/* Memory blocks: fill with zero, copy (not overlapping), move (may overlap), fill with a byte. */
#define ZeroMemory(dest, length) memset((dest), 0, (length))
#define CopyMemory(dest, src, length) memcpy((dest), (src), (length))
#define MoveMemory(dest, src, length) memmove((dest), (src), (length))
#define FillMemory(dest, length, fill) memset((dest), (BYTE)(fill), (length))

/* The first character goes in the lowest byte: MAKEFOURCC('A','B','C','D') is 0x44434241, so in
   little-endian memory the bytes read A, B, C, D. */
#define MAKEFOURCC(c0, c1, c2, c3) \
  ((DWORD)(BYTE)(c0) | ((DWORD)(BYTE)(c1) << 8) | ((DWORD)(BYTE)(c2) << 16) | ((DWORD)(BYTE)(c3) << 24))

typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID* LPCGUID;
typedef GUID* LPGUID;

#ifdef __cplusplus
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

/* Compares each field in turn and stops at the first difference, so bytes between fields never
   take part. */
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator==(REFGUID a, REFGUID b) {
  return IsEqualGUID(a, b);
}
inline bool operator!=(REFGUID a, REFGUID b) {
  return !IsEqualGUID(a, b);
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#endif

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;
typedef POINT* LPPOINT;

typedef struct tagPALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
} PALETTEENTRY;
typedef PALETTEENTRY* LPPALETTEENTRY;

typedef struct _RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER;
typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  /* A one-element trailing array: data past the first byte is read beyond the declared end, so
     such a record must live in an allocation larger than sizeof(RGNDATA). */
  char Buffer[1];
} RGNDATA;

#ifdef __cplusplus
/* The reference-counted base of every interface: an object lives while references to it are
 * held; QueryInterface hands out a new reference on success. */
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObj) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  /* Protected and non-virtual, so code holding only an IUnknown pointer cannot delete the object
     and must call Release instead. */
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

/* {00000000-0000-0000-C000-000000000046} */
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
#endif

#endif /* ZENTU_WINTYPES_H */
