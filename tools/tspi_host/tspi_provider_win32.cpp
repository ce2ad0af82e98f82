#include "tools/tspi_host/tspi_provider_win32.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

// Plays the telephony service's side against a provider DLL, with buffers that trap overruns,
// exports looked up by name, a count of threads and a check of recorded callbacks. A buffer starts
// with a known fill, so what the provider wrote can be told apart, and it has to be read before it
// is sealed. Load fills the function pointers and Unload clears them again. The record check
// collects answers, closes and the shutdown as they happen, and Faults later holds the callback
// record against them.
CTspiGuarded::CTspiGuarded(DWORD total) : m_total(total) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    const DWORD page = info.dwPageSize;
    // Rounds up to whole pages because protection works per page: with 4096-byte pages, a total of
    // 100 gives a span of 4096 and 4097 gives 8192.
    m_span = ((total + page - 1) / page) * page;
    m_base = static_cast<unsigned char*>(
        ::VirtualAlloc(nullptr, m_span + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old = 0;
    ::VirtualProtect(m_base + m_span, page, PAGE_NOACCESS, &old);
    // The structure sits at the end of the span, not at its start, so m_data[total] is the first
    // byte of the no-access page. For a total of 100 in a 4096-byte span, it starts at byte 3996.
    m_data = m_base + m_span - total;
    std::memset(m_data, 0xA5, total);
    std::memset(m_data, 0, total < 12 ? total : 12);
    *reinterpret_cast<DWORD*>(m_data) = total;
}

// Word, Text, Bytes and UntouchedFrom read the same pages, so they must be called before this.
void CTspiGuarded::Seal() {
    DWORD old = 0;
    ::VirtualProtect(m_base, m_span, PAGE_NOACCESS, &old);
}

DWORD CTspiGuarded::Word(DWORD offset) const {
    DWORD value = 0;
    // Copies by memcpy since the offset need not be aligned; a word that would cross the end reads
    // as 0.
    if (offset + sizeof(value) <= m_total) std::memcpy(&value, m_data + offset, sizeof(value));
    return value;
}

std::wstring CTspiGuarded::Text(DWORD offsetWord, DWORD sizeWord) const {
    const DWORD offset = Word(offsetWord);
    const DWORD size = Word(sizeWord);
    // The offset is compared first so that the subtraction cannot wrap. With a total of 100,
    // offset 90 and size 20 are refused because only 10 bytes remain.
    if (offset == 0 || size < sizeof(wchar_t) || offset > m_total || size > m_total - offset) return std::wstring();
    // An odd last byte is dropped: a size of 7 gives 3 characters. Trailing terminators are
    // stripped below, while embedded ones stay.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::memcpy(&text[0], m_data + offset, text.size() * sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

bool CTspiGuarded::UntouchedFrom(DWORD offset) const {
    for (DWORD i = offset; i < m_total; ++i) {
        // Compares with the constructor's fill, so a write of the very same values goes unnoticed.
        // Bytes 0 to 3 hold the total, so the offset should be 4 or more.
        if (m_data[i] != (i < 12 ? 0 : 0xA5)) return false;
    }
    return true;
}

const std::vector<std::string>& VyTspiExportNames() {
    static const std::vector<std::string> names = {
        "TSPI_lineAnswer", "TSPI_lineBlindTransfer", "TSPI_lineClose", "TSPI_lineCloseCall",
        "TSPI_lineCloseMSPInstance", "TSPI_lineCompleteTransfer", "TSPI_lineConditionalMediaDetection",
        "TSPI_lineCreateMSPInstance", "TSPI_lineDial", "TSPI_lineDrop", "TSPI_lineForward",
        "TSPI_lineGetAddressCaps", "TSPI_lineGetAddressStatus", "TSPI_lineGetCallAddressID",
        "TSPI_lineGetCallInfo", "TSPI_lineGetCallStatus", "TSPI_lineGetDevCaps", "TSPI_lineGetID",
        "TSPI_lineGetLineDevStatus", "TSPI_lineGetNumAddressIDs", "TSPI_lineHold", "TSPI_lineMakeCall",
        "TSPI_lineMSPIdentify", "TSPI_lineNegotiateExtVersion", "TSPI_lineNegotiateTSPIVersion", "TSPI_lineOpen",
        "TSPI_lineReceiveMSPData", "TSPI_lineRedirect", "TSPI_lineSetDefaultMediaDetection",
        "TSPI_lineSetStatusMessages", "TSPI_lineSetupTransfer", "TSPI_lineSwapHold", "TSPI_lineUnhold",
        "TSPI_providerConfig", "TSPI_providerCreateLineDevice", "TSPI_providerEnumDevices",
        "TSPI_providerGenericDialogData", "TSPI_providerInit", "TSPI_providerInstall", "TSPI_providerRemove",
        "TSPI_providerShutdown", "TSPI_providerUIIdentify", "TUISPI_lineConfigDialog", "TUISPI_lineConfigDialogEdit",
        "TUISPI_providerConfig", "TUISPI_providerGenericDialog", "TUISPI_providerGenericDialogData",
        "TUISPI_providerInstall", "TUISPI_providerRemove", "VY_TSP_TEST"};
    return names;
}

namespace {

template <typename F>
void Resolve(HMODULE module, const char* name, F& function) {
    // The type comes from the member passed in, and nothing checks that the name belongs to it. A
    // missing export leaves the pointer null.
    function = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

std::vector<std::string> CTspiProvider::Load(const std::string& path) {
    char full[MAX_PATH] = {};
    ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // An absolute path makes Windows load this very file instead of searching its DLL directories
    // for the name.
    module = ::LoadLibraryA(full);
    if (module == nullptr) return VyTspiExportNames();
    std::vector<std::string> missing;
    // Checks the complete list, including exports that get no pointer below. A missing name does
    // not stop the load: the module stays loaded and the caller decides from the list.
    for (const std::string& name : VyTspiExportNames()) {
        if (::GetProcAddress(module, name.c_str()) == nullptr) missing.push_back(name);
    }
    Resolve(module, "TSPI_lineNegotiateTSPIVersion", negotiate);
    Resolve(module, "TSPI_lineNegotiateExtVersion", negotiateExt);
    Resolve(module, "TSPI_providerEnumDevices", enumDevices);
    Resolve(module, "TSPI_providerInit", init);
    Resolve(module, "TSPI_providerShutdown", shutdown);
    Resolve(module, "TSPI_providerCreateLineDevice", createLineDevice);
    Resolve(module, "TSPI_lineGetDevCaps", getDevCaps);
    Resolve(module, "TSPI_lineGetAddressCaps", getAddressCaps);
    Resolve(module, "TSPI_lineOpen", open);
    Resolve(module, "TSPI_lineClose", close);
    Resolve(module, "TSPI_lineGetID", getId);
    Resolve(module, "TSPI_lineMakeCall", makeCall);
    Resolve(module, "TSPI_lineDrop", drop);
    Resolve(module, "TSPI_lineCloseCall", closeCall);
    Resolve(module, "TSPI_lineAnswer", answer);
    Resolve(module, "TSPI_lineHold", hold);
    Resolve(module, "TSPI_lineUnhold", unhold);
    Resolve(module, "TSPI_lineBlindTransfer", blindTransfer);
    Resolve(module, "TSPI_lineGetCallInfo", getCallInfo);
    Resolve(module, "TSPI_lineGetCallStatus", getCallStatus);
    Resolve(module, "TSPI_providerUIIdentify", uiIdentify);
    Resolve(module, "TSPI_lineMSPIdentify", mspIdentify);
    Resolve(module, "VY_TSP_TEST", test);
    return missing;
}

void CTspiProvider::Unload() {
    // Frees the module first, then resets the members, so no pointer into unmapped code remains
    // and a second call does nothing. The provider's shutdown is not called here.
    if (module != nullptr) ::FreeLibrary(module);
    *this = CTspiProvider();
}

namespace {

using QueryThread = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
constexpr int kThreadStartAddress = 9;  // ThreadQuerySetWin32StartAddress

void* ThreadStart(DWORD threadId) {
    static const auto query = reinterpret_cast<QueryThread>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    void* start = nullptr;
    HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
    // The start address stays null when the thread has already ended, cannot be opened or the
    // query fails.
    if (thread != nullptr && query != nullptr) query(thread, kThreadStartAddress, &start, sizeof(start), nullptr);
    if (thread != nullptr) ::CloseHandle(thread);
    return start;
}

// Whether the address lies in the program's own image: such threads are the host's (the
// main thread, a test framework's helper), never the provider's.
bool InProgram(void* address) {
    HMODULE owner = nullptr;
    // UNCHANGED_REFCOUNT matters: without it each lookup would add a reference to the owning DLL
    // and keep the provider loaded after Unload.
    return ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                static_cast<LPCSTR>(address), &owner) &&
           owner == ::GetModuleHandleA(nullptr);
}

template <typename Visit>
void ForEachThread(Visit visit) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    if (::Thread32First(snapshot, &entry)) {
        do {
            // A thread snapshot covers the whole system whatever process id is passed, so other
            // processes are filtered out here.
            if (entry.th32OwnerProcessID == ::GetCurrentProcessId()) visit(entry.th32ThreadID);
        } while (::Thread32Next(snapshot, &entry));
    }
    ::CloseHandle(snapshot);
}

}  // namespace

std::size_t VyTspiThreadCount() {
    std::size_t count = 0;
    ForEachThread([&](DWORD id) { count += InProgram(ThreadStart(id)) ? 0 : 1; });
    return count;
}

std::vector<std::string> VyTspiThreadStarts() {
    std::vector<std::string> starts;
    ForEachThread([&](DWORD id) {
        void* start = ThreadStart(id);
        HMODULE owner = nullptr;
        char name[MAX_PATH] = "?";
        if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 static_cast<LPCSTR>(start), &owner)) {
            ::GetModuleFileNameA(owner, name, MAX_PATH);
        }
        // The 64 extra bytes hold the fixed words, a ten-digit id and a 16-digit address, about 50
        // characters, beside the longest path that name can hold.
        char line[MAX_PATH + 64];
        std::snprintf(line, sizeof line, "thread %lu starting at %p in %s", static_cast<unsigned long>(id), start, name);
        starts.push_back(line);
    });
    return starts;
}

bool VyTspiThreadsBackTo(std::size_t count, DWORD milliseconds) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    // The count is taken before the deadline is looked at, so even a wait of 0 milliseconds checks
    // once.
    while (VyTspiThreadCount() > count) {
        if (::GetTickCount64() >= deadline) return false;
        ::Sleep(20);
    }
    return true;
}

// A second answer for the same request id replaces the first, so ids must be unique within one
// check.
void CTspiRecordCheck::NoteAsync(DRV_REQUESTID requestId, LONG answer) { m_async[requestId] = answer; }

// Walks the record once in the order given, then compares completions with the noted answers. One
// record can yield several faults, as a late event may also name a closed call.
std::vector<std::string> CTspiRecordCheck::Faults(const std::vector<CVyCallbackSeen>& seen) const {
    std::vector<std::string> faults;
    char line[200];
    std::map<DRV_REQUESTID, std::size_t> completions;
    // A copy, so that calls announced in the record can be added without changing the checker; a
    // repeated run starts afresh.
    std::set<HTAPICALL> known = m_madeCalls;
    for (const CVyCallbackSeen& s : seen) {
        // Completions before the starting point are not counted either, so a request noted here
        // must also complete after it.
        if (s.order < m_from) continue;
        if (s.order >= m_shutdownAt) {
            std::snprintf(line, sizeof line, "record %zu came after the shutdown", s.order);
            faults.push_back(line);
        }
        if (s.kind == K_VYCALLBACK_COMPLETION) {
            ++completions[s.requestId];
            if (m_async.count(s.requestId) == 0) {
                std::snprintf(line, sizeof line, "completion of request %lu that no request answered",
                              static_cast<unsigned long>(s.requestId));
                faults.push_back(line);
            }
            continue;
        }
        const auto line_closed = m_closedLines.find(s.htLine);
        // The stored value is the record count at the close, hence the >=: a close noted at count
        // 5 faults order 5 but not order 4.
        if (s.htLine != nullptr && line_closed != m_closedLines.end() && s.order >= line_closed->second) {
            std::snprintf(line, sizeof line, "event 0x%lX names line %p after its close",
                          static_cast<unsigned long>(s.message), reinterpret_cast<const void*>(s.htLine));
            faults.push_back(line);
        }
        if (s.message == LINE_NEWCALL) {
            // The new call's handle is in newHtCall, not htCall, so this event must be handled
            // before the htCall checks.
            if (s.newHtCall != nullptr) known.insert(s.newHtCall);
            continue;
        }
        // Events of the line alone carry no call and end here.
        if (s.htCall == nullptr) continue;
        if (known.count(s.htCall) == 0) {
            std::snprintf(line, sizeof line, "event 0x%lX names call %p before any LINE_NEWCALL of it",
                          static_cast<unsigned long>(s.message), reinterpret_cast<const void*>(s.htCall));
            faults.push_back(line);
        }
        const auto call_closed = m_closedCalls.find(s.htCall);
        if (call_closed != m_closedCalls.end() && s.order >= call_closed->second) {
            std::snprintf(line, sizeof line, "event 0x%lX names call %p after its lineCloseCall",
                          static_cast<unsigned long>(s.message), reinterpret_cast<const void*>(s.htCall));
            faults.push_back(line);
        }
    }
    for (const auto& request : m_async) {
        const std::size_t count = completions.count(request.first) != 0 ? completions.at(request.first) : 0;
        // Only a positive answer promises a completion. An answer of 0 or a negative error expects
        // none, so a completion after either is reported, as are two completions after a positive
        // one.
        const std::size_t expected = request.second > 0 ? 1 : 0;
        if (count != expected) {
            std::snprintf(line, sizeof line, "request %lu answered 0x%lX completed %zu times, expected %zu",
                          static_cast<unsigned long>(request.first), static_cast<unsigned long>(request.second),
                          count, expected);
            faults.push_back(line);
        }
    }
    return faults;
}
