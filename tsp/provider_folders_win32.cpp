/*
 * Implements the folder lookup's system interface with ANSI Windows calls on fixed-size buffers.
 * An answer that does not fit its buffer counts as a failure and is not passed on cut short.
 */
#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "foundation/error_text_win32.h"
#include "platform/module_win32.h"
#include "tsp/provider_folders.h"

namespace {

constexpr DWORD kExpandChars = 250;
constexpr DWORD kValueBytes = 510;

class CVyProviderSystem : public IVyProviderSystem {
public:
    bool Expand(const std::string& text, std::string& expanded) override {
        char buffer[kExpandChars + 1] = {};
        const DWORD length = ::ExpandEnvironmentStringsA(text.c_str(), buffer, kExpandChars);
        // When the text does not fit, the call returns the size it would need, which is above the
        // limit. The caller's string is then left untouched.
        if (length == 0 || length > kExpandChars) {
            return false;
        }
        expanded = buffer;
        return true;
    }
    bool CommonAppData(std::string& folder) override {
        char buffer[MAX_PATH + 1] = {};
        // The last argument, FALSE, means that a missing folder is not created by asking for it.
        if (!::SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_COMMON_APPDATA, FALSE)) {
            return false;
        }
        folder = buffer;
        return !folder.empty();
    }
    bool ReadText(bool machine, const std::string& keyPath, const std::string& name, std::string& value,
                  bool& keyOpened, std::string& error) override {
        HKEY key = nullptr;
        const LONG opened = ::RegOpenKeyExA(machine ? HKEY_LOCAL_MACHINE : HKEY_USERS, keyPath.c_str(), 0, KEY_READ, &key);
        keyOpened = opened == ERROR_SUCCESS;
        if (!keyOpened) {
            VyGetErrorText(error, static_cast<std::uint32_t>(opened));
            return false;
        }
        // The query may write 510 of the 512 bytes. The registry does not guarantee a terminator
        // in stored text, so the zeros left at the end close the string.
        std::vector<char> buffer(kValueBytes + 2, '\0');
        DWORD size = kValueBytes;
        DWORD type = 0;
        const LONG read =
            ::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
        ::RegCloseKey(key);
        // A value over 510 bytes or of a type other than text fails here with keyOpened still
        // true, which lets the caller tell it from a missing key.
        if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return false;
        }
        value = buffer.data();
        return true;
    }
    std::string ModulePath() override {
        char buffer[MAX_PATH + 1] = {};
        const DWORD length = ::GetModuleFileNameA(VyCurrentModule(), buffer, MAX_PATH);
        // A length equal to MAX_PATH means that the path was cut off.
        return length == 0 || length >= MAX_PATH ? std::string() : std::string(buffer, length);
    }
};

}  // namespace

IVyProviderSystem* VyNewProviderSystem() {
    return new CVyProviderSystem();
}
