// The product identity of each deliverable and the framework's registry and folder name
// tables.
//
// Both deliverables, the provider (QuellTAPIvox.tsp) and the service program
// (QuellTAPIvox_CIDservice.exe), carry one product identity record. It names the maker, the
// product, the file base name from which the provider builds its folder and file names, and
// the registry key of the product with its component and version. The four path tables are
// the framework's fixed vocabulary of registry and folder names; they are the same in both
// deliverables. All texts are set once when the object is built and never change; only the
// provider path table has members that change later (trace text, buffer, line-device
// identifier base, completion callback).
//
// One global instance of each lives among the static globals (foundation/static_globals.h).
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum teVyDeliverable : std::uint32_t {
    K_VYDELIVERABLE_PROVIDER = 0,  // the telephony service provider DLL
    K_VYDELIVERABLE_SERVICE = 1,   // the Windows service program
};

// A table of texts addressed by member number.
template <std::size_t N>
class CVyNameTable {
public:
    static constexpr int K_COUNT = static_cast<int>(N);

    // The member's text; empty for a number outside the table.
    const std::string& Get(int index) const {
        static const std::string empty;
        return index >= 0 && index < K_COUNT ? m_members[static_cast<std::size_t>(index)] : empty;
    }

protected:
    void Set(int index, const std::string& text) { m_members[static_cast<std::size_t>(index)] = text; }
    std::string& At(int index) { return m_members[static_cast<std::size_t>(index)]; }
    // member index := member from + "\" + text.
    void Join(int index, int from, const std::string& text) { Set(index, Get(from) + "\\" + text); }

private:
    std::array<std::string, N> m_members;
};

// ---------------------------------------------------------------------------------------
// CVyProductInfo: members 0 to 32.
class CVyProductInfo : public CVyNameTable<33> {
public:
    enum : int {
        K_MAKER_NAME = 0,
        K_SECOND_NAME = 1,
        K_PRODUCT_NAME = 2,
        K_FILE_BASE_NAME = 3,
        K_COMPONENT_KEY = 4,
        K_VERSION_KEY = 5,
        K_FILE_EXTENSION = 6,
        K_FILE_NAME = 7,
        K_REGISTRY_ROOT = 8,
        K_MAKER_KEY = 9,
        K_PRODUCT_KEY = 10,
        K_COMPONENT_PATH = 11,
        K_VERSION_PATH = 12,
        K_THEMES_FOLDER = 14,
        K_THEMES_SUBFOLDER = 15,
        K_IMAGES_FOLDER = 16,
        K_GUI_SUFFIX = 17,
        K_CONTACT_SUFFIX = 18,
        K_CALLS_FOLDER = 27,
        K_CALL_SUFFIX = 28,
        K_APPLICATION_SUFFIX = 29,
        K_APPLICATIONS_FOLDER = 30,
        K_PRODUCT_KEY_NAME = 32,  // the provider's only
    };

    // Builds members 0 to 26 with the framework's base values, then sets the deliverable's.
    explicit CVyProductInfo(teVyDeliverable deliverable);

    teVyDeliverable GetDeliverable() const { return m_deliverable; }
    // "QuellTAPIvox" or "QuellTAPIvox_CIDservice": folder and file names of the provider, the
    // prefix of its dialog, pipe and socket names, the service program's service name.
    const std::string& GetFileBaseName() const { return Get(K_FILE_BASE_NAME); }
    // The registry key of the deliverable's version: SOFTWARE\VOSKARI\QuellTAPIvox\TSP\V1.12.
    const std::string& GetVersionPath() const { return Get(K_VERSION_PATH); }

    // The provider's files inside the data folder: folder "\" base name "\" base name and
    // ".xml" (settings), "_GUI.xml" (GUI description) or "APP.xml" (application file). An
    // empty data folder gives an empty path: the file would otherwise be looked for at the
    // root of the current drive.
    std::string BuildSettingsFilePath(const std::string& dataFolder) const;
    std::string BuildGUIFilePath(const std::string& dataFolder) const;
    std::string BuildApplicationFilePath(const std::string& dataFolder) const;

private:
    void SetFrameworkValues();
    // Members 7 and 9 to 12 from the names before them; the product key from productKeyName.
    void JoinPaths(const std::string& productKeyName);
    std::string BuildProductFilePath(const std::string& dataFolder, const std::string& suffix) const;

    const teVyDeliverable m_deliverable;
};

// ---------------------------------------------------------------------------------------
// The framework's path tables.

// "VOSKARI", "MarloGATE", "Client", "V1.0", "Software", then Software\VOSKARI,
// Software\VOSKARI\MarloGATE, ...\Client, ...\Client\V1.0.
class CVyClientPathTable : public CVyNameTable<9> {
public:
    CVyClientPathTable();
};

// "VOSKARI", "MarloGATE", "server", "Administration", "Server", "V1.0", "", "Software", then
// Software\VOSKARI, Software\VOSKARI\MarloGATE, ...\Server, ...\Server\V1.0.
class CVyServerPathTable : public CVyNameTable<12> {
public:
    enum : int { K_PRODUCT = 1, K_SERVER = 4 };
    CVyServerPathTable();
};

// The provider's completion callback as the telephony service hands it over
// (request identifier, result).
using VyCompletionProc = void (*)(std::uint32_t requestId, std::int32_t result);

// "VOSKARI", "MarloGATE", "TSP", "V1.0", "MarloGATEtsp", "MarloGATEtsp.tsp", "Line",
// "NumLines", "Software", Software\VOSKARI, Software\VOSKARI\MarloGATE, ...\TSP,
// ...\TSP\V1.0, "ClientPort", then the trace text (empty); then a cleared 1024-byte buffer,
// the line-device identifier base and the completion callback, both zero.
class CVyProviderPathTable : public CVyNameTable<15> {
public:
    enum : int { K_TRACE_TEXT = 14 };
    static constexpr std::size_t K_BUFFER_BYTES = 1024;

    CVyProviderPathTable();

    // The provider's in-memory trace; changed only under the provider's trace lock.
    std::string& TraceText() { return At(K_TRACE_TEXT); }
    const std::string& GetTraceText() const { return Get(K_TRACE_TEXT); }
    std::array<char, K_BUFFER_BYTES>& Buffer() { return m_buffer; }

    // Stored once by the provider's initialisation, before any line is used.
    std::uint32_t GetLineDeviceIdBase() const { return m_lineDeviceIdBase; }
    void SetLineDeviceIdBase(std::uint32_t base) { m_lineDeviceIdBase = base; }
    VyCompletionProc GetCompletionProc() const { return m_completionProc; }
    void SetCompletionProc(VyCompletionProc proc) { m_completionProc = proc; }

private:
    std::array<char, K_BUFFER_BYTES> m_buffer{};
    std::uint32_t m_lineDeviceIdBase = 0;
    VyCompletionProc m_completionProc = nullptr;
};

// "VOSKARI", "MarloGATE", "", "Themes", "", "Images", "", "_GUI", "Calls", "_CALL", "APP",
// "Applications".
class CVyFolderNamesTable : public CVyNameTable<12> {
public:
    CVyFolderNamesTable();
};
