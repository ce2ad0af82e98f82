// The TSPI host: drives a provider DLL as the telephony service does, for the tests.
//
//   tspi_host <provider file> product [<data folder>]
//                                       the product; the data folder (made when missing)
//                                       gets a settings file that names no phone
//   tspi_host <provider file> lines     the test form: two lines from the server stand-in
//   tspi_host <provider file> install   TUISPI_providerInstall against the tapi32 stand-in
//                                       (run with WINEDLLOVERRIDES tapi32=n)
//
// It loads the DLL by full path, resolves every export by name, and runs: negotiation,
// enumeration, init, capabilities, (lines: open, device id, a call made and dropped, close),
// shutdown, init again, shutdown, FreeLibrary. It checks one completion for each positive
// asynchronous answer and none after an error, LINE_NEWCALL before any other event of a call
// TAPI did not make, no event after lineClose, lineCloseCall or shutdown, and no thread of
// the provider left after the shutdown (threads counted before the load and after).
// Structures sit in buffers with a no-access page right behind dwTotalSize, and are made
// no-access once the call has returned: an overrun or a late write ends the run with an
// access violation. Uses Win32 only, none of the provider's libraries. Exit code 0 when
// every check held; each failed check prints a line.
#include <windows.h>

#include <tapi.h>
#include <tspi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tools/callback_recorder_win32.h"
#include "tools/tspi_host/tspi_provider_win32.h"

namespace {

int g_failures = 0;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::printf("FAILED: %s\n", what);
        ++g_failures;
    }
}

void CheckEq(unsigned long long actual, unsigned long long expected, const char* what) {
    if (actual != expected) {
        std::printf("FAILED: %s: 0x%llX, expected 0x%llX\n", what, actual, expected);
        ++g_failures;
    }
}

CVyCallbackRecorder* g_record = nullptr;

bool WaitCompletion(DRV_REQUESTID requestId) { return g_record->WaitCompletion(requestId, nullptr, 20000); }

std::size_t CompletionsOf(DRV_REQUESTID requestId) { return g_record->CompletionsOf(requestId).size(); }

// A data folder of the host's own: the provider finds it through the machine's "Common
// AppData" shell folder, which names %ProgramData%.
bool UseDataFolder(const std::string& folder) {
    char full[MAX_PATH] = {};
    ::GetFullPathNameA(folder.c_str(), MAX_PATH, full, nullptr);
    const std::string product = std::string(full) + "\\QuellTAPIvox";
    ::CreateDirectoryA(full, nullptr);
    ::CreateDirectoryA(product.c_str(), nullptr);
    const std::string settings = product + "\\QuellTAPIvox.xml";
    HANDLE file = ::CreateFileA(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char text[] =
        "<?xml version=\"1.0\"?><SNOMMS_DEFAULT><flagusetsp>TRUE</flagusetsp>"
        "<flagenablenotify>TRUE</flagenablenotify>"
        "<SNOM_PHONE_PROFILE_HANDLER identifier=\"\"></SNOM_PHONE_PROFILE_HANDLER></SNOMMS_DEFAULT>";
    DWORD written = 0;
    const bool ok = ::WriteFile(file, text, sizeof text - 1, &written, nullptr) && written == sizeof text - 1;
    ::CloseHandle(file);
    return ok && ::SetEnvironmentVariableA("ProgramData", full);
}

void Negotiation(const CTspiProvider& p) {
    struct Case {
        DWORD low, high;
        bool nullOut;
        LONG result;
        DWORD version;
    };
    const Case cases[] = {{0x10004, 0x30000, false, 0, 0x20002},
                          {0x20000, 0x20001, false, 0, 0x20001},
                          {0x20003, 0x30000, false, static_cast<LONG>(LINEERR_INCOMPATIBLEAPIVERSION), 0},
                          {0x10004, 0x30000, true, static_cast<LONG>(LINEERR_OPERATIONFAILED), 0}};
    for (const Case& c : cases) {
        DWORD version = 0, ext = 0;
        CheckEq(static_cast<DWORD>(p.negotiate(INITIALIZE_NEGOTIATION, c.low, c.high, c.nullOut ? nullptr : &version)),
                static_cast<DWORD>(c.result), "TSPI version negotiation");
        CheckEq(static_cast<DWORD>(p.negotiateExt(0, 0x20002, c.low, c.high, c.nullOut ? nullptr : &ext)),
                static_cast<DWORD>(c.result), "extension version negotiation");
        if (c.result == 0) {
            CheckEq(version, c.version, "negotiated TSPI version");
            CheckEq(ext, c.version, "negotiated extension version");
        }
    }
}

void AddressCaps(const CTspiProvider& p) {
    CTspiGuarded other(228);
    CheckEq(static_cast<DWORD>(p.getAddressCaps(0, 1, 0x20002, 0, other.As<LINEADDRESSCAPS>())), LINEERR_INVALADDRESSID,
            "address caps of address 1");
    Check(other.UntouchedFrom(4), "address caps of address 1 write nothing");
    other.Seal();
    CTspiGuarded caps(228);
    CheckEq(static_cast<DWORD>(p.getAddressCaps(3, 0, 0x20002, 0, caps.As<LINEADDRESSCAPS>())), 0, "address caps");
    CheckEq(caps.Word(4), 228, "address caps dwNeededSize");
    CheckEq(caps.Word(8), 228, "address caps dwUsedSize");
    CheckEq(caps.Word(108), 0x0C2200A4, "address caps dwCallFeatures");
    caps.Seal();
    CTspiGuarded small(100);
    CheckEq(static_cast<DWORD>(p.getAddressCaps(3, 0, 0x20002, 0, small.As<LINEADDRESSCAPS>())),
            LINEERR_STRUCTURETOOSMALL, "address caps in 100 bytes");
    Check(small.UntouchedFrom(4), "address caps in 100 bytes write nothing");
    small.Seal();
}

void Identities(const CTspiProvider& p) {
    WCHAR name[64] = {};
    CheckEq(static_cast<DWORD>(p.uiIdentify(name)), 0, "UI identify");
    Check(std::wcscmp(name, L"QuellTAPIvox.tsp") == 0, "UI identify names the provider file");
    GUID id = {};
    CheckEq(static_cast<DWORD>(p.mspIdentify(0, &id)), 0, "MSP identify");
    const GUID expected = {0x23F7C678, 0x24E1, 0x48DB, {0xAE, 0xAC, 0x54, 0xA6, 0xF2, 0xA0, 0x10, 0xA0}};
    Check(std::memcmp(&id, &expected, sizeof(id)) == 0, "MSP identify gives the class id");
    CheckEq(static_cast<DWORD>(p.test()), 0, "VY_TSP_TEST");
}

// One run of init, lines and shutdown: the lines the enumeration reported.
using SetServerReply = void(WINAPI*)(DWORD, LONG);

DWORD Session(const CTspiProvider& p, bool withLines, DRV_REQUESTID& requestId, SetServerReply openCallAtShutdown) {
    CTspiRecordCheck record(g_record->Count());
    DWORD version = 0;
    p.negotiate(INITIALIZE_NEGOTIATION, 0x10004, 0x20002, &version);
    DWORD lines = 0xFFFF, phones = 0xFFFF;
    CheckEq(static_cast<DWORD>(p.enumDevices(7, &lines, &phones, reinterpret_cast<HPROVIDER>(0x4711),
                                             &CVyCallbackRecorder::LineEvent, nullptr)),
            0, "enumeration");
    CheckEq(lines, withLines ? 2 : 0, "lines enumerated");
    CheckEq(phones, 0, "phones enumerated");
    DWORD options = 0xFFFF;
    CheckEq(static_cast<DWORD>(p.init(0x20002, 7, 0, 0, lines, 0, &CVyCallbackRecorder::Completion, &options)), 0,
            "init");
    CheckEq(options, 0, "TSPI options");
    CheckEq(static_cast<DWORD>(p.init(0x20002, 7, 0, 0, lines, 0, nullptr, &options)), LINEERR_OPERATIONFAILED,
            "init without a completion procedure");
    for (DWORD id = 0; id < lines; ++id) {
        CTspiGuarded caps(396);
        CheckEq(static_cast<DWORD>(p.getDevCaps(id, 0x20002, 0, caps.As<LINEDEVCAPS>())), 0, "device caps");
        CheckEq(caps.Word(8), 396, "device caps dwUsedSize");
        caps.Seal();
    }
    if (withLines) {
        HDRVLINE hdLine = nullptr;
        const HTAPILINE htLine = reinterpret_cast<HTAPILINE>(0x5100 + requestId);
        CheckEq(static_cast<DWORD>(p.open(0, htLine, &hdLine, 0x20002, &CVyCallbackRecorder::LineEvent)), 0,
                "line open");
        CTspiGuarded deviceId(28);
        CheckEq(static_cast<DWORD>(p.getId(hdLine, 0, nullptr, LINECALLSELECT_LINE, deviceId.As<VARSTRING>(),
                                           L"tapi/line", nullptr)),
                0, "device id of the line");
        CheckEq(deviceId.Word(24), 0, "the line's device id");
        deviceId.Seal();
        HDRVCALL hdCall = nullptr;
        const HTAPICALL htCall = reinterpret_cast<HTAPICALL>(0x6100 + requestId);
        record.NoteMadeCall(htCall);
        const DRV_REQUESTID make = ++requestId;
        const LONG made = p.makeCall(make, hdLine, htCall, &hdCall, L"0301", 0, nullptr);
        record.NoteAsync(make, made);
        CheckEq(static_cast<DWORD>(made), make, "make call returns its request id");
        Check(WaitCompletion(make), "the make call completes");
        const DRV_REQUESTID drop = ++requestId;
        const LONG dropped = p.drop(drop, hdCall, nullptr, 0);
        record.NoteAsync(drop, dropped);
        CheckEq(static_cast<DWORD>(dropped), drop, "drop returns its request id");
        Check(WaitCompletion(drop), "the drop completes");
        p.closeCall(hdCall);
        record.NoteCallClosed(htCall, g_record->Count());
        CheckEq(static_cast<DWORD>(p.close(hdLine)), 0, "line close");
        record.NoteLineClosed(htLine, g_record->Count());
        CheckEq(CompletionsOf(make), 1, "one completion of the make call");
        CheckEq(CompletionsOf(drop), 1, "one completion of the drop");
    }
    // In the second session a make call is still open at the shutdown: the server leaves the
    // dial unanswered. The shutdown completes it, with an error, before it returns.
    DRV_REQUESTID openMake = 0;
    if (withLines && openCallAtShutdown != nullptr) {
        HDRVLINE hdLine = nullptr;
        CheckEq(static_cast<DWORD>(p.open(1, reinterpret_cast<HTAPILINE>(0x5200), &hdLine, 0x20002,
                                          &CVyCallbackRecorder::LineEvent)),
                0, "line open for the open make call");
        openCallAtShutdown(3, -1);
        HDRVCALL hdCall = nullptr;
        const HTAPICALL htCall = reinterpret_cast<HTAPICALL>(0x6200);
        record.NoteMadeCall(htCall);
        openMake = ++requestId;
        const LONG made = p.makeCall(openMake, hdLine, htCall, &hdCall, L"0302", 0, nullptr);
        record.NoteAsync(openMake, made);
        CheckEq(static_cast<DWORD>(made), openMake, "the open make call returns its request id");
    }
    const ULONGLONG shutdownStart = ::GetTickCount64();
    CheckEq(static_cast<DWORD>(p.shutdown(0x20002, 7)), 0, "shutdown");
    record.NoteShutdown(g_record->Count());
    std::printf("shutdown took %llu ms\n", ::GetTickCount64() - shutdownStart);
    if (openMake != 0) {
        const std::vector<CVyCallbackSeen> completions = g_record->CompletionsOf(openMake);
        CheckEq(completions.size(), 1, "the open make call is completed once before the shutdown returns");
        Check(!completions.empty() && completions.front().result < 0, "the open make call is completed with an error");
    }
    // Waits a moment for anything late, then checks the session's whole record.
    ::Sleep(200);
    for (const std::string& fault : record.Faults(g_record->Seen())) {
        std::printf("FAILED: %s\n", fault.c_str());
        ++g_failures;
    }
    return lines;
}

// ---- TUISPI_providerInstall against the tapi32 stand-in

using SetProviderList = void(WINAPI*)(const unsigned char*, DWORD, BOOL);
using AskedSizes = DWORD(WINAPI*)(DWORD*, DWORD);

// A LINEPROVIDERLIST of the names (entries after the fixed part, names after the entries).
std::vector<unsigned char> ProviderList(const std::vector<std::string>& names) {
    const DWORD entries = 24;
    DWORD at = entries + 12 * static_cast<DWORD>(names.size());
    std::vector<unsigned char> list(at, 0);
    auto put = [&](DWORD offset, DWORD value) { std::memcpy(list.data() + offset, &value, sizeof(value)); };
    for (std::size_t i = 0; i < names.size(); ++i) {
        list.resize(at + names[i].size() + 1, 0);
        std::memcpy(list.data() + at, names[i].c_str(), names[i].size() + 1);
        put(entries + 12 * static_cast<DWORD>(i) + 4, static_cast<DWORD>(names[i].size() + 1));
        put(entries + 12 * static_cast<DWORD>(i) + 8, at);
        at += static_cast<DWORD>(names[i].size() + 1);
    }
    put(4, at);
    put(8, at);
    put(12, static_cast<DWORD>(names.size()));
    put(16, at - entries);
    put(20, entries);
    return list;
}

int Install(HMODULE provider) {
    decltype(&TUISPI_providerInstall) install = nullptr;
    install = reinterpret_cast<decltype(&TUISPI_providerInstall)>(reinterpret_cast<void*>(::GetProcAddress(provider, "TUISPI_providerInstall")));
    HMODULE tapi = ::GetModuleHandleA("tapi32.dll");
    SetProviderList setList = nullptr;
    AskedSizes asked = nullptr;
    if (tapi != nullptr) {
        setList = reinterpret_cast<SetProviderList>(reinterpret_cast<void*>(::GetProcAddress(tapi, "VyTapiStandInSetProviderList")));
        asked = reinterpret_cast<AskedSizes>(reinterpret_cast<void*>(::GetProcAddress(tapi, "VyTapiStandInAskedSizes")));
    }
    if (install == nullptr || setList == nullptr || asked == nullptr) {
        std::printf("FAILED: the tapi32 stand-in is not the tapi32 in use\n");
        return 1;
    }
    std::vector<std::string> many;
    for (int i = 0; i < 1500; ++i) many.push_back("C:\\Windows\\System32\\other" + std::to_string(i) + ".tsp");
    std::vector<std::string> manyWithUs = many;
    manyWithUs.push_back("C:\\Windows\\System32\\QUELLTAPIVOX.TSP");
    std::vector<unsigned char> outside = ProviderList({"unimdm.tsp", "QuellTAPIvox.tsp"});
    const DWORD farAway = 0x7FFFFF00;
    std::memcpy(outside.data() + 24 + 8, &farAway, sizeof(farAway));
    struct Case {
        const char* name;
        std::vector<unsigned char> list;
        BOOL tooSmallAsError;
        LONG result;
        DWORD reads;
    };
    const Case cases[] = {
        {"a match after the last backslash in other letter case", ProviderList({"unimdm.tsp", "C:\\x\\quelltapivox.TSP"}),
         TRUE, 1, 1},
        {"no match", ProviderList({"unimdm.tsp", "kmddsp.tsp"}), TRUE, 0, 1},
        {"a long list, too small as an error", ProviderList(manyWithUs), TRUE, 1, 2},
        {"a long list, too small as success", ProviderList(manyWithUs), FALSE, 1, 2},
        {"a long list without a match", ProviderList(many), TRUE, 0, 2},
        {"a name outside the list", outside, TRUE, static_cast<LONG>(LINEERR_OPERATIONFAILED), 1},
    };
    for (const Case& c : cases) {
        setList(c.list.data(), static_cast<DWORD>(c.list.size()), c.tooSmallAsError);
        const LONG result = install(nullptr, nullptr, 7);
        if (result != c.result) {
            std::printf("FAILED: %s: 0x%lX, expected 0x%lX\n", c.name, static_cast<unsigned long>(result),
                        static_cast<unsigned long>(c.result));
            ++g_failures;
        }
        DWORD sizes[4] = {};
        const DWORD reads = asked(sizes, 4);
        CheckEq(reads, c.reads, c.name);
        CheckEq(sizes[0], 24000, "the first read asks for 24000 bytes");
        if (reads == 2) {
            CheckEq(sizes[1], static_cast<DWORD>(c.list.size()), "the second read asks for the size TAPI named");
        }
    }
    std::printf("install: %d failed checks\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: tspi_host <provider file> product [<data folder>]|lines|install\n");
        return 2;
    }
    const bool withLines = std::strcmp(argv[2], "lines") == 0;
    if (argc > 3 && !UseDataFolder(argv[3])) {
        std::printf("FAILED: the data folder %s cannot be set up\n", argv[3]);
        return 1;
    }
    CVyCallbackRecorder recorder;
    g_record = &recorder;
    const std::size_t threadsBefore = VyTspiThreadCount();
    CTspiProvider p;
    for (const std::string& name : p.Load(argv[1])) {
        std::printf("FAILED: %s is not exported\n", name.c_str());
        ++g_failures;
    }
    if (g_failures != 0) {
        return 1;
    }
    if (std::strcmp(argv[2], "install") == 0) {
        const int exitCode = Install(p.module);
        p.Unload();
        return exitCode;
    }
    Negotiation(p);
    AddressCaps(p);
    Identities(p);
    DRV_REQUESTID requestId = 100;
    Session(p, withLines, requestId, nullptr);
    // The telephony service may shut a provider down and start it again in one process.
    const auto setReply = reinterpret_cast<SetServerReply>(
        reinterpret_cast<void*>(::GetProcAddress(p.module, "VyTestServerSetReply")));
    Session(p, withLines, requestId, setReply);
    const std::size_t before = recorder.Count();
    p.Unload();
    Check(VyTspiThreadsBackTo(threadsBefore), "no thread of the provider is left after the shutdown");
    ::Sleep(200);
    CheckEq(recorder.Count(), before, "callbacks after the shutdown");
    std::printf("%s: %d failed checks\n", withLines ? "lines" : "product", g_failures);
    return g_failures == 0 ? 0 : 1;
}
