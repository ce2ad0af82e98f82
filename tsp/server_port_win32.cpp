/*
 * Reads the port from the registry through a key handle that closes itself on every return. The
 * stored type picks the conversion, and the range rule is left to VyServerPortOf in both cases.
 */
#include "tsp/server_port_win32.h"

#include <cstring>

#include "tsp/server_port.h"

namespace {

// The value's buffer: 258 bytes, of which at most 257 hold text.
constexpr DWORD kValueBytes = 258;

class CKey {
public:
    CKey(HKEY root, const std::string& path) {
        if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &m_key) != ERROR_SUCCESS) {
            m_key = nullptr;
        }
    }
    ~CKey() {
        if (m_key != nullptr) {
            ::RegCloseKey(m_key);
        }
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

VyResult VyReadServerPort(HKEY root, const std::string& keyPath, std::uint32_t& port) {
    CKey key(root, keyPath);
    if (key.Get() == nullptr) {
        return K_VYRES_FAIL;
    }
    BYTE value[kValueBytes] = {};
    DWORD type = 0;
    // One byte less than the buffer, so the last zero stays; a longer value makes the query fail.
    DWORD size = kValueBytes - 1;
    if (::RegQueryValueExA(key.Get(), K_VYTSP_SERVER_PORT_VALUE, nullptr, &type, value, &size) != ERROR_SUCCESS) {
        return K_VYRES_FAIL;
    }
    // A REG_DWORD of any other size falls through to the type check below and fails there, leaving
    // port unchanged.
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, value, sizeof(number));
        port = VyServerPortOf(number);
        return K_VYRES_OK;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return K_VYRES_FAIL;
    }
    // The buffer is zero-filled one byte beyond what the query may write: the text ends.
    port = VyServerPortFromText(reinterpret_cast<const char*>(value));
    return K_VYRES_OK;
}
