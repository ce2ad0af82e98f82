// The machine-scope data protection API behind the records' secrets.
#include "data/secret_store.h"

#include <windows.h>
#include <wincrypt.h>

#include <limits>

namespace {

// Owner of the output blob of the protection calls: wiped, then freed with LocalFree.
class CVyProtectedBlob {
public:
    CVyProtectedBlob() = default;
    ~CVyProtectedBlob() {
        if (!m_blob.pbData) return;
        ::SecureZeroMemory(m_blob.pbData, m_blob.cbData);
        ::LocalFree(m_blob.pbData);
    }
    CVyProtectedBlob(const CVyProtectedBlob&) = delete;
    CVyProtectedBlob& operator=(const CVyProtectedBlob&) = delete;

    DATA_BLOB* Out() { return &m_blob; }
    std::string Bytes() const {
        if (!m_blob.pbData) return std::string();
        return std::string(reinterpret_cast<const char*>(m_blob.pbData), m_blob.cbData);
    }

private:
    DATA_BLOB m_blob{};
};

bool InputBlob(const std::string& bytes, DATA_BLOB& blob) {
    if (bytes.size() > std::numeric_limits<DWORD>::max()) return false;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return true;
}

// Machine scope: the provider runs in the telephony service, the configuration dialog and
// the service program under other accounts, and all of them read the same settings. No
// user interface: the provider runs where nobody could answer a prompt.
constexpr DWORD K_PROTECT_FLAGS = CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN;

class CVyDataProtection : public IVySecretProtector {
public:
    VyResult Protect(const std::string& plain, std::string& blob) override {
        blob.clear();
        DATA_BLOB in;
        if (!InputBlob(plain, in)) return K_VYRES_FAIL;
        CVyProtectedBlob out;
        if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, K_PROTECT_FLAGS, out.Out())) {
            return K_VYRES_FAIL;
        }
        blob = out.Bytes();
        return K_VYRES_OK;
    }

    VyResult Unprotect(const std::string& blob, std::string& plain) override {
        plain.clear();
        DATA_BLOB in;
        if (!InputBlob(blob, in)) return K_VYRES_FAIL;
        CVyProtectedBlob out;
        if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out.Out())) {
            return K_VYRES_FAIL;
        }
        plain = out.Bytes();
        return K_VYRES_OK;
    }
};

}  // namespace

IVySecretProtector& VyDefaultSecretProtector() {
    static CVyDataProtection protection;
    return protection;
}
