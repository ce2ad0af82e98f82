// The TSPI types that the request records, the line event record and the completion record
// carry.
//
// In the Windows build they are the system's own (tspi.h). The native build, which runs
// the records' logic under the sanitizers, gets stand-ins of the same shape: opaque handles,
// incomplete structures behind the pointers, and the two callback types. Nothing in the
// native build calls TAPI, so the stand-ins only need to carry values.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <tapi.h>
#include <tspi.h>

#else

#include <cstdint>

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using DWORD_PTR = std::uintptr_t;
using LPDWORD = DWORD*;
using LPVOID = void*;
using LPCWSTR = const wchar_t*;
using LPCSTR = const char*;
using HANDLE = void*;
using DRV_REQUESTID = DWORD;

#define VY_TSPI_OPAQUE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef const struct name##__* name
VY_TSPI_OPAQUE(HDRVCALL);
VY_TSPI_OPAQUE(HDRVLINE);
VY_TSPI_OPAQUE(HTAPICALL);
VY_TSPI_OPAQUE(HTAPILINE);
VY_TSPI_OPAQUE(HPROVIDER);
#undef VY_TSPI_OPAQUE
using LPHDRVCALL = HDRVCALL*;
using LPHDRVLINE = HDRVLINE*;
using LPHTAPICALL = HTAPICALL*;

struct linecallinfo_tag;
struct linecallparams_tag;
struct linecallstatus_tag;
struct linedevcaps_tag;
struct lineaddressstatus_tag;
struct lineforwardlist_tag;
struct varstring_tag;
using LPLINECALLINFO = linecallinfo_tag*;
using LPLINECALLPARAMS = linecallparams_tag*;
using LPLINECALLSTATUS = linecallstatus_tag*;
using LPLINEDEVCAPS = linedevcaps_tag*;
using LPLINEADDRESSSTATUS = lineaddressstatus_tag*;
using LPLINEFORWARDLIST = lineforwardlist_tag*;
using LPVARSTRING = varstring_tag*;

#define CALLBACK
using ASYNC_COMPLETION = void (*)(DRV_REQUESTID dwRequestID, LONG lResult);
using LINEEVENT = void (*)(HTAPILINE htLine, HTAPICALL htCall, DWORD dwMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2,
                           DWORD_PTR dwParam3);
using PHONEEVENT = void (*)(void* htPhone, DWORD dwMsg, DWORD_PTR dwParam1, DWORD_PTR dwParam2, DWORD_PTR dwParam3);

#endif
