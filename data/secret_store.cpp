#include "data/secret_store.h"

#include <atomic>
#include <cstring>

#include "foundation/base64.h"

namespace {

std::atomic<IVySecretProtector*> g_protector{nullptr};

// The value of a Base64 digit, or -1.
int DigitValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// The bytes of a Base64 text as Base64Encode writes it: groups of four digits, "=" only
// as padding of the last group. Anything else is damage: false.
bool DecodeBase64(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.empty() || text.size() % 4 != 0) return false;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int padding = 0;
        unsigned group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            if (c == '=' && last && j >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            const int value = DigitValue(c);
            // A digit after padding ("A=A=") is no Base64.
            if (value < 0 || padding > 0) return false;
            group = (group << 6) | static_cast<unsigned>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFFu);
        if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFFu);
        if (padding < 1) bytes += static_cast<char>(group & 0xFFu);
    }
    return true;
}

}  // namespace

IVySecretProtector& VySecretProtector() {
    IVySecretProtector* protector = g_protector.load();
    return protector ? *protector : VyDefaultSecretProtector();
}

void VySetSecretProtector(IVySecretProtector* protector) { g_protector.store(protector); }

int VyIsProtectedSecret(const std::string& stored) {
    return stored.compare(0, std::strlen(K_VYSECRET_MARKER), K_VYSECRET_MARKER) == 0 ? 1 : 0;
}

VyResult VyProtectSecret(const std::string& plain, std::string& stored) {
    stored.clear();
    if (plain.empty()) return K_VYRES_OK;
    std::string blob;
    VyResult result = VySecretProtector().Protect(plain, blob);
    if (result != K_VYRES_OK) return result;
    if (blob.empty()) return K_VYRES_FAIL;
    std::string text;
    result = Base64Encode(text, blob);
    if (result != K_VYRES_OK) return result;
    stored = K_VYSECRET_MARKER + text;
    return K_VYRES_OK;
}

VyResult VyRevealSecret(const std::string& stored, std::string& plain) {
    plain.clear();
    if (!VyIsProtectedSecret(stored)) {
        plain = stored;
        return K_VYRES_OK;
    }
    std::string blob;
    if (!DecodeBase64(stored.substr(std::strlen(K_VYSECRET_MARKER)), blob)) return K_VYRES_FAIL;
    const VyResult result = VySecretProtector().Unprotect(blob, plain);
    if (result != K_VYRES_OK) plain.clear();
    return result;
}
