/*
 * Serves a provider list out of a text file that several processes may use at once. Each exported
 * call takes a named mutex, parses the whole file into an SListFile and answers from that copy;
 * calls that change something write the whole file back before they let the mutex go. Nothing
 * parsed is kept between calls, so a change made by one process is seen by the next call in
 * another. Scripted "fail" lines can replace the answer of a call.
 */
#include "provider_file_win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr LONG kIncompatibleVersion = static_cast<LONG>(0x8000000C);
constexpr LONG kInvalParam = static_cast<LONG>(0x80000032);
constexpr LONG kInvalPointer = static_cast<LONG>(0x80000035);
constexpr LONG kTooSmall = static_cast<LONG>(0x8000004D);
constexpr LONG kNoMultipleInstance = static_cast<LONG>(0x80000056);
constexpr DWORD kLeastVersion = 0x00010004;
// The list starts with six DWORDs (24 bytes). Each entry is three DWORDs: id, name size with its
// terminating zero, and name offset from the start of the buffer.
constexpr DWORD kFixedSize = 24;
constexpr DWORD kEntrySize = 12;

struct SProvider {
    DWORD id;
    std::string name;
};

// The file's content: providers and settings, and the lines the stand-in only keeps.
struct SListFile {
    std::vector<SProvider> providers;
    std::vector<std::string> other;
    DWORD next = 1;
    bool tapiConvention = false;
    bool corrupt = false;

    // Gives the code of the first matching line, read as hex: "fail list 80000048" makes
    // Failure("list") return 0x80000048 as a negative LONG. 0 means no failure is scripted, so a
    // code of 0 has no effect.
    LONG Failure(const char* function) const {
        const std::string prefix = std::string("fail ") + function + " ";
        for (const std::string& line : other) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                return static_cast<LONG>(std::strtoul(line.c_str() + prefix.size(), nullptr, 16));
            }
        }
        return 0;
    }
};

// The handle is created once per process and stays open; the shared name makes separate processes
// wait on the same mutex.
HANDLE FileLock() {
    static HANDLE mutex = ::CreateMutexA(nullptr, FALSE, "VyTapi32StandInProviderFile");
    return mutex;
}

// Holds the lock shared by every process that uses the file.
class CFileLock {
public:
    // If a process ends while owning the mutex, the wait still grants it to the next one, so a
    // crashed test run does not block the others.
    CFileLock() { ::WaitForSingleObject(FileLock(), INFINITE); }
    ~CFileLock() { ::ReleaseMutex(FileLock()); }
};

std::string FilePath() {
    const char* path = std::getenv("VY_TAPI32_PROVIDERS");
    return path != nullptr ? path : "";
}

// A file that cannot be opened gives an empty list with next at 1. Call it under CFileLock, and
// keep the lock until any WriteFile, or another process's change could be lost in between.
SListFile ReadFile() {
    SListFile file;
    std::ifstream in(FilePath());
    std::string line;
    while (std::getline(in, line)) {
        // A carriage return left at the end would otherwise become part of the provider name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "provider") {
            SProvider provider{};
            // The name is the rest of the line, so it may contain spaces; only the blanks before
            // it are skipped.
            words >> provider.id >> std::ws;
            std::getline(words, provider.name);
            file.providers.push_back(provider);
            // Keeps next above every listed id, whatever the "next" line says: ids 1 and 5 with
            // "next 3" give 6.
            if (provider.id >= file.next) file.next = provider.id + 1;
        } else if (key == "next") {
            DWORD next = 0;
            words >> next;
            if (next > file.next) file.next = next;
        } else if (key == "toosmall") {
            std::string how;
            words >> how;
            file.tapiConvention = how == "tapi";
        } else if (key == "corrupt") {
            file.corrupt = true;
        } else if (!key.empty()) {
            // Unknown lines, "fail" lines and logged calls are kept verbatim so that a rewrite
            // does not lose them; blank lines are dropped.
            file.other.push_back(line);
        }
    }
    return file;
}

void WriteFile(const SListFile& file) {
    std::ofstream out(FilePath(), std::ios::trunc);
    for (const SProvider& provider : file.providers) out << "provider " << provider.id << " " << provider.name << "\n";
    out << "next " << file.next << "\n";
    out << "toosmall " << (file.tapiConvention ? "tapi" : "error") << "\n";
    if (file.corrupt) out << "corrupt\n";
    for (const std::string& line : file.other) out << line << "\n";
}

std::string AfterLastBackslash(const std::string& name) {
    const std::size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void PutWord(unsigned char* buffer, DWORD offset, DWORD value) { std::memcpy(buffer + offset, &value, sizeof(value)); }

// Only adds to the copy in memory; the caller must still call WriteFile.
void LogCall(SListFile& file, const char* what, DWORD id) {
    file.other.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(::GetTickCount64()));
}

}  // namespace

bool VyProviderFileActive() { return !FilePath().empty(); }

LONG VyFileGetProviderList(DWORD apiVersion, void* list) {
    if (list == nullptr) return kInvalPointer;
    CFileLock lock;
    const SListFile file = ReadFile();
    if (const LONG failure = file.Failure("list")) return failure;
    if (apiVersion < kLeastVersion) return kIncompatibleVersion;
    auto* buffer = static_cast<unsigned char*>(list);
    DWORD total = 0;
    std::memcpy(&total, buffer, sizeof(total));
    DWORD needed = kFixedSize + kEntrySize * static_cast<DWORD>(file.providers.size());
    for (const SProvider& provider : file.providers) needed += static_cast<DWORD>(provider.name.size() + 1);
    // Below 24 bytes the answer is an error even under the "tapi" convention; the needed size is
    // stored only if its field at offset 4 fits.
    if (total < kFixedSize) {
        if (total >= 8) PutWord(buffer, 4, needed);
        return kTooSmall;
    }
    // Clears all the caller declared except the total size itself. The check above keeps total - 4
    // from wrapping.
    std::memset(buffer + 4, 0, total - 4);
    PutWord(buffer, 4, needed);
    PutWord(buffer, 8, kFixedSize);
    if (total < needed) return file.tapiConvention ? 0 : kTooSmall;
    const DWORD count = static_cast<DWORD>(file.providers.size());
    PutWord(buffer, 12, count);
    PutWord(buffer, 16, kEntrySize * count);
    PutWord(buffer, 20, kFixedSize);
    // Names follow the entries: with "a.tsp" and "b.tsp" they start at 48 and 54 and end at 60,
    // which equals needed.
    DWORD name = kFixedSize + kEntrySize * count;
    for (DWORD i = 0; i < count; ++i) {
        const SProvider& provider = file.providers[i];
        const DWORD size = static_cast<DWORD>(provider.name.size() + 1);
        const DWORD entry = kFixedSize + kEntrySize * i;
        PutWord(buffer, entry, provider.id);
        PutWord(buffer, entry + 4, size);
        // The corrupt mode points the first name far beyond the list.
        PutWord(buffer, entry + 8, file.corrupt && i == 0 ? 0x7FFFFFF0u : name);
        std::memcpy(buffer + name, provider.name.c_str(), size);
        name += size;
    }
    PutWord(buffer, 8, needed);
    return 0;
}

extern "C" {

__declspec(dllexport) LONG WINAPI lineAddProviderA(LPCSTR fileName, HWND, LPDWORD permanentId) {
    if (fileName == nullptr || permanentId == nullptr) return kInvalPointer;
    CFileLock lock;
    SListFile file = ReadFile();
    if (const LONG failure = file.Failure("add")) return failure;
    const std::string name = AfterLastBackslash(fileName);
    for (const SProvider& provider : file.providers) {
        // Folder and letter case are ignored, so "C:\x\Foo.tsp" and "foo.TSP" count as the same
        // provider.
        if (::lstrcmpiA(AfterLastBackslash(provider.name).c_str(), name.c_str()) == 0) return kNoMultipleInstance;
    }
    // The raised counter is saved with the file, so removing a provider does not free its id.
    const DWORD id = file.next++;
    file.providers.push_back(SProvider{id, fileName});
    LogCall(file, "added", id);
    WriteFile(file);
    *permanentId = id;
    return 0;
}

__declspec(dllexport) LONG WINAPI lineAddProvider(LPCSTR fileName, HWND owner, LPDWORD permanentId) {
    return lineAddProviderA(fileName, owner, permanentId);
}

__declspec(dllexport) LONG WINAPI lineConfigProvider(HWND, DWORD permanentId) {
    CFileLock lock;
    SListFile file = ReadFile();
    bool known = false;
    for (const SProvider& provider : file.providers) known = known || provider.id == permanentId;
    if (!known) return kInvalParam;
    // Logged and saved before the scripted failure is looked up, so a configuration that answers
    // an error still leaves its "configured" line; an unknown id leaves none.
    LogCall(file, "configured", permanentId);
    WriteFile(file);
    return file.Failure("config");
}

__declspec(dllexport) LONG WINAPI lineRemoveProvider(DWORD permanentId, HWND) {
    CFileLock lock;
    SListFile file = ReadFile();
    if (const LONG failure = file.Failure("remove")) return failure;
    for (auto it = file.providers.begin(); it != file.providers.end(); ++it) {
        if (it->id != permanentId) continue;
        // erase invalidates the iterator, so the loop must be left at once.
        file.providers.erase(it);
        WriteFile(file);
        return 0;
    }
    return kInvalParam;
}

__declspec(dllexport) LONG WINAPI lineGetProviderListA(DWORD apiVersion, void* list) {
    return VyFileGetProviderList(apiVersion, list);
}

}  // extern "C"
