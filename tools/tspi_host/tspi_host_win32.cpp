// The TSPI host: drives a provider DLL as the telephony service does, for the tests.
//
//   tspi_host <provider file> product   the product: no server thread, no lines
//   tspi_host <provider file> lines     the test form: two lines from the server stand-in
//   tspi_host <provider file> install   TUISPI_providerInstall against the tapi32 stand-in
//                                       (run with WINEDLLOVERRIDES tapi32=n)
//
// It loads the DLL by full path, resolves every export by name, and runs: negotiation,
// enumeration, init, capabilities, (lines: open, device id, a call made and dropped, close),
// shutdown, init again, shutdown, FreeLibrary. It checks one completion for each positive
// asynchronous answer and none after an error, no event after lineClose or shutdown, and no
// thread of the provider left after the shutdown (threads counted before the load and after).
// Structures sit in buffers with a no-access page right behind dwTotalSize, and are made
// no-access once the call has returned: an overrun or a late write ends the run with an
// access violation. Uses Win32 only, none of the project's libraries. Exit code 0 when every
// check held; each failed check prints a line.
#include <windows.h>

#include <tapi.h>
#include <tlhelp32.h>
#include <tspi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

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

// A structure of total bytes whose end abuts a no-access page.
class CGuarded {
public:
    explicit CGuarded(DWORD total) : m_total(total) {
        SYSTEM_INFO info;
        ::GetSystemInfo(&info);
        const DWORD page = info.dwPageSize;
        m_span = ((total + page - 1) / page) * page;
        m_base = static_cast<unsigned char*>(::VirtualAlloc(nullptr, m_span + page, MEM_COMMIT | MEM_RESERVE,
                                                            PAGE_READWRITE));
        DWORD old = 0;
        ::VirtualProtect(m_base + m_span, page, PAGE_NOACCESS, &old);
        m_data = m_base + m_span - total;
        std::memset(m_data, 0xA5, total);
        std::memset(m_data, 0, total < 12 ? total : 12);
        *reinterpret_cast<DWORD*>(m_data) = total;
    }
    // The buffer stays allocated, no-access, until the process ends: a late write crashes.
    void Seal() {
        DWORD old = 0;
        ::VirtualProtect(m_base, m_span, PAGE_NOACCESS, &old);
    }
    template <typename T>
    T* As() {
        return reinterpret_cast<T*>(m_data);
    }
    DWORD Word(DWORD offset) const {
        DWORD value = 0;
        std::memcpy(&value, m_data + offset, sizeof(value));
        return value;
    }
    bool UntouchedFrom(DWORD offset) const {
        for (DWORD i = offset; i < m_total; ++i) {
            if (m_data[i] != (i < 12 ? 0 : 0xA5)) return false;
        }
        return true;
    }

private:
    DWORD m_total;
    DWORD m_span = 0;
    unsigned char* m_base = nullptr;
    unsigned char* m_data = nullptr;
};

// ---- TAPI's side

struct CSeen {
    bool completion;
    DRV_REQUESTID requestId;
    LONG result;
    DWORD message;
    HTAPILINE htLine;
    HTAPICALL htCall;
    DWORD_PTR param1;
    DWORD_PTR param2;
};

std::mutex g_lock;
std::vector<CSeen> g_seen;
bool g_quiet = false;  // set after lineClose / shutdown: nothing may come
int g_late = 0;
std::uintptr_t g_nextHtCall = 0x7100;

void CALLBACK Completion(DRV_REQUESTID requestId, LONG result) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_quiet) ++g_late;
    g_seen.push_back({true, requestId, result, 0, nullptr, nullptr, 0, 0});
}

void CALLBACK LineEvent(HTAPILINE htLine, HTAPICALL htCall, DWORD message, DWORD_PTR param1, DWORD_PTR param2,
                        DWORD_PTR) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_quiet) ++g_late;
    if (message == LINE_NEWCALL && param2 != 0) {
        *reinterpret_cast<HTAPICALL*>(param2) = reinterpret_cast<HTAPICALL>(++g_nextHtCall);
    }
    g_seen.push_back({false, 0, 0, message, htLine, htCall, param1, param2});
}

std::size_t CompletionsOf(DRV_REQUESTID requestId) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::size_t count = 0;
    for (const CSeen& s : g_seen) count += s.completion && s.requestId == requestId ? 1 : 0;
    return count;
}

bool WaitCompletion(DRV_REQUESTID requestId, DWORD milliseconds = 20000) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    while (CompletionsOf(requestId) == 0) {
        if (::GetTickCount64() >= deadline) return false;
        ::Sleep(5);
    }
    return true;
}

std::size_t ThreadCount() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    std::size_t count = 0;
    if (::Thread32First(snapshot, &entry)) {
        do {
            count += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
        } while (::Thread32Next(snapshot, &entry));
    }
    ::CloseHandle(snapshot);
    return count;
}

// Waits for the thread count to come back (threads end a moment after they said so).
bool ThreadsBackTo(std::size_t count) {
    const ULONGLONG deadline = ::GetTickCount64() + 10000;
    while (ThreadCount() > count) {
        if (::GetTickCount64() >= deadline) return false;
        ::Sleep(20);
    }
    return true;
}

// ---- the provider's side

const char* const kExports[] = {
    "TSPI_lineAnswer", "TSPI_lineBlindTransfer", "TSPI_lineClose", "TSPI_lineCloseCall", "TSPI_lineCloseMSPInstance",
    "TSPI_lineCompleteTransfer", "TSPI_lineConditionalMediaDetection", "TSPI_lineCreateMSPInstance", "TSPI_lineDial",
    "TSPI_lineDrop", "TSPI_lineForward", "TSPI_lineGetAddressCaps", "TSPI_lineGetAddressStatus",
    "TSPI_lineGetCallAddressID", "TSPI_lineGetCallInfo", "TSPI_lineGetCallStatus", "TSPI_lineGetDevCaps",
    "TSPI_lineGetID", "TSPI_lineGetLineDevStatus", "TSPI_lineGetNumAddressIDs", "TSPI_lineHold", "TSPI_lineMakeCall",
    "TSPI_lineMSPIdentify", "TSPI_lineNegotiateExtVersion", "TSPI_lineNegotiateTSPIVersion", "TSPI_lineOpen",
    "TSPI_lineReceiveMSPData", "TSPI_lineRedirect", "TSPI_lineSetDefaultMediaDetection", "TSPI_lineSetStatusMessages",
    "TSPI_lineSetupTransfer", "TSPI_lineSwapHold", "TSPI_lineUnhold", "TSPI_providerConfig",
    "TSPI_providerCreateLineDevice", "TSPI_providerEnumDevices", "TSPI_providerGenericDialogData",
    "TSPI_providerInit", "TSPI_providerInstall", "TSPI_providerRemove", "TSPI_providerShutdown",
    "TSPI_providerUIIdentify", "TUISPI_lineConfigDialog", "TUISPI_lineConfigDialogEdit", "TUISPI_providerConfig",
    "TUISPI_providerGenericDialog", "TUISPI_providerGenericDialogData", "TUISPI_providerInstall",
    "TUISPI_providerRemove", "VY_TSP_TEST"};

struct CProvider {
    decltype(&TSPI_lineNegotiateTSPIVersion) negotiate;
    decltype(&TSPI_lineNegotiateExtVersion) negotiateExt;
    decltype(&TSPI_providerEnumDevices) enumDevices;
    decltype(&TSPI_providerInit) init;
    decltype(&TSPI_providerShutdown) shutdown;
    decltype(&TSPI_lineGetDevCaps) getDevCaps;
    decltype(&TSPI_lineGetAddressCaps) getAddressCaps;
    decltype(&TSPI_lineOpen) open;
    decltype(&TSPI_lineClose) close;
    decltype(&TSPI_lineGetID) getId;
    decltype(&TSPI_lineMakeCall) makeCall;
    decltype(&TSPI_lineDrop) drop;
    decltype(&TSPI_lineCloseCall) closeCall;
    decltype(&TSPI_providerUIIdentify) uiIdentify;
    decltype(&TSPI_lineMSPIdentify) mspIdentify;
    LONG(WINAPI* test)();
};

template <typename F>
void Resolve(HMODULE module, const char* name, F& function) {
    function = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

void Negotiation(const CProvider& p) {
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

void AddressCaps(const CProvider& p) {
    CGuarded other(228);
    CheckEq(static_cast<DWORD>(p.getAddressCaps(0, 1, 0x20002, 0, other.As<LINEADDRESSCAPS>())), LINEERR_INVALADDRESSID,
            "address caps of address 1");
    Check(other.UntouchedFrom(4), "address caps of address 1 write nothing");
    other.Seal();
    CGuarded caps(228);
    CheckEq(static_cast<DWORD>(p.getAddressCaps(3, 0, 0x20002, 0, caps.As<LINEADDRESSCAPS>())), 0, "address caps");
    CheckEq(caps.Word(4), 228, "address caps dwNeededSize");
    CheckEq(caps.Word(8), 228, "address caps dwUsedSize");
    CheckEq(caps.Word(108), 0x0C2200A4, "address caps dwCallFeatures");
    caps.Seal();
    CGuarded small(100);
    CheckEq(static_cast<DWORD>(p.getAddressCaps(3, 0, 0x20002, 0, small.As<LINEADDRESSCAPS>())),
            LINEERR_STRUCTURETOOSMALL, "address caps in 100 bytes");
    Check(small.UntouchedFrom(4), "address caps in 100 bytes write nothing");
    small.Seal();
}

void Identities(const CProvider& p) {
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

DWORD Session(const CProvider& p, bool withLines, DRV_REQUESTID& requestId, SetServerReply openCallAtShutdown) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_quiet = false;
    }
    DWORD version = 0;
    p.negotiate(INITIALIZE_NEGOTIATION, 0x10004, 0x20002, &version);
    DWORD lines = 0xFFFF, phones = 0xFFFF;
    CheckEq(static_cast<DWORD>(p.enumDevices(7, &lines, &phones, reinterpret_cast<HPROVIDER>(0x4711), &LineEvent,
                                             nullptr)),
            0, "enumeration");
    CheckEq(lines, withLines ? 2 : 0, "lines enumerated");
    CheckEq(phones, 0, "phones enumerated");
    DWORD options = 0xFFFF;
    CheckEq(static_cast<DWORD>(p.init(0x20002, 7, 0, 0, lines, 0, &Completion, &options)), 0, "init");
    CheckEq(options, 0, "TSPI options");
    CheckEq(static_cast<DWORD>(p.init(0x20002, 7, 0, 0, lines, 0, nullptr, &options)), LINEERR_OPERATIONFAILED,
            "init without a completion procedure");
    for (DWORD id = 0; id < lines; ++id) {
        CGuarded caps(396);
        CheckEq(static_cast<DWORD>(p.getDevCaps(id, 0x20002, 0, caps.As<LINEDEVCAPS>())), 0, "device caps");
        CheckEq(caps.Word(8), 396, "device caps dwUsedSize");
        caps.Seal();
    }
    if (withLines) {
        HDRVLINE hdLine = nullptr;
        CheckEq(static_cast<DWORD>(p.open(0, reinterpret_cast<HTAPILINE>(0x5100), &hdLine, 0x20002, &LineEvent)), 0,
                "line open");
        CGuarded deviceId(28);
        CheckEq(static_cast<DWORD>(p.getId(hdLine, 0, nullptr, LINECALLSELECT_LINE, deviceId.As<VARSTRING>(),
                                           L"tapi/line", nullptr)),
                0, "device id of the line");
        CheckEq(deviceId.Word(24), 0, "the line's device id");
        deviceId.Seal();
        HDRVCALL hdCall = nullptr;
        const DRV_REQUESTID make = ++requestId;
        const LONG made = p.makeCall(make, hdLine, reinterpret_cast<HTAPICALL>(0x6100), &hdCall, L"0301", 0, nullptr);
        CheckEq(static_cast<DWORD>(made), make, "make call returns its request id");
        Check(WaitCompletion(make), "the make call completes");
        const DRV_REQUESTID drop = ++requestId;
        CheckEq(static_cast<DWORD>(p.drop(drop, hdCall, nullptr, 0)), drop, "drop returns its request id");
        Check(WaitCompletion(drop), "the drop completes");
        p.closeCall(hdCall);
        CheckEq(static_cast<DWORD>(p.close(hdLine)), 0, "line close");
        CheckEq(CompletionsOf(make), 1, "one completion of the make call");
        CheckEq(CompletionsOf(drop), 1, "one completion of the drop");
    }
    // In the second session a make call is still open at the shutdown: the server leaves the
    // dial unanswered. The shutdown completes it, with an error, before it returns.
    DRV_REQUESTID openMake = 0;
    if (withLines && openCallAtShutdown != nullptr) {
        HDRVLINE hdLine = nullptr;
        CheckEq(static_cast<DWORD>(p.open(1, reinterpret_cast<HTAPILINE>(0x5200), &hdLine, 0x20002, &LineEvent)), 0,
                "line open for the open make call");
        openCallAtShutdown(3, -1);
        HDRVCALL hdCall = nullptr;
        openMake = ++requestId;
        CheckEq(static_cast<DWORD>(p.makeCall(openMake, hdLine, reinterpret_cast<HTAPICALL>(0x6200), &hdCall, L"0302",
                                              0, nullptr)),
                openMake, "the open make call returns its request id");
    }
    const ULONGLONG shutdownStart = ::GetTickCount64();
    CheckEq(static_cast<DWORD>(p.shutdown(0x20002, 7)), 0, "shutdown");
    std::printf("shutdown took %llu ms\n", ::GetTickCount64() - shutdownStart);
    if (openMake != 0) {
        std::lock_guard<std::mutex> lock(g_lock);
        std::size_t completions = 0;
        LONG result = 0;
        for (const CSeen& s : g_seen) {
            if (s.completion && s.requestId == openMake) {
                ++completions;
                result = s.result;
            }
        }
        CheckEq(completions, 1, "the open make call is completed once before the shutdown returns");
        Check(result < 0, "the open make call is completed with an error");
    }
    std::lock_guard<std::mutex> lock(g_lock);
    g_quiet = true;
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
    Resolve(provider, "TUISPI_providerInstall", install);
    HMODULE tapi = ::GetModuleHandleA("tapi32.dll");
    SetProviderList setList = nullptr;
    AskedSizes asked = nullptr;
    if (tapi != nullptr) {
        Resolve(tapi, "VyTapiStandInSetProviderList", setList);
        Resolve(tapi, "VyTapiStandInAskedSizes", asked);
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
        std::printf("usage: tspi_host <provider file> product|lines|install\n");
        return 2;
    }
    const bool withLines = std::strcmp(argv[2], "lines") == 0;
    char path[MAX_PATH] = {};
    ::GetFullPathNameA(argv[1], MAX_PATH, path, nullptr);
    const std::size_t threadsBefore = ThreadCount();
    HMODULE module = ::LoadLibraryA(path);
    if (module == nullptr) {
        std::printf("FAILED: %s does not load (%lu)\n", path, ::GetLastError());
        return 1;
    }
    for (const char* name : kExports) {
        if (::GetProcAddress(module, name) == nullptr) {
            std::printf("FAILED: %s is not exported\n", name);
            ++g_failures;
        }
    }
    CProvider p = {};
    Resolve(module, "TSPI_lineNegotiateTSPIVersion", p.negotiate);
    Resolve(module, "TSPI_lineNegotiateExtVersion", p.negotiateExt);
    Resolve(module, "TSPI_providerEnumDevices", p.enumDevices);
    Resolve(module, "TSPI_providerInit", p.init);
    Resolve(module, "TSPI_providerShutdown", p.shutdown);
    Resolve(module, "TSPI_lineGetDevCaps", p.getDevCaps);
    Resolve(module, "TSPI_lineGetAddressCaps", p.getAddressCaps);
    Resolve(module, "TSPI_lineOpen", p.open);
    Resolve(module, "TSPI_lineClose", p.close);
    Resolve(module, "TSPI_lineGetID", p.getId);
    Resolve(module, "TSPI_lineMakeCall", p.makeCall);
    Resolve(module, "TSPI_lineDrop", p.drop);
    Resolve(module, "TSPI_lineCloseCall", p.closeCall);
    Resolve(module, "TSPI_providerUIIdentify", p.uiIdentify);
    Resolve(module, "TSPI_lineMSPIdentify", p.mspIdentify);
    Resolve(module, "VY_TSP_TEST", p.test);
    if (g_failures != 0) {
        return 1;
    }
    if (std::strcmp(argv[2], "install") == 0) {
        const int exitCode = Install(module);
        ::FreeLibrary(module);
        return exitCode;
    }
    Negotiation(p);
    AddressCaps(p);
    Identities(p);
    DRV_REQUESTID requestId = 100;
    Session(p, withLines, requestId, nullptr);
    // The telephony service may shut a provider down and start it again in one process.
    SetServerReply setReply = nullptr;
    Resolve(module, "VyTestServerSetReply", setReply);
    Session(p, withLines, requestId, setReply);
    ::FreeLibrary(module);
    Check(ThreadsBackTo(threadsBefore), "no thread of the provider is left after the shutdown");
    ::Sleep(200);
    {
        std::lock_guard<std::mutex> lock(g_lock);
        CheckEq(static_cast<unsigned long long>(g_late), 0, "callbacks after the shutdown or close");
    }
    std::printf("%s: %d failed checks\n", withLines ? "lines" : "product", g_failures);
    return g_failures == 0 ? 0 : 1;
}
