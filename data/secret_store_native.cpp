// Stand-in of the data protection API for the native build: a reversible scrambling that
// keeps the clear text out of the stored form and lets the tests run the records. It
// protects nothing.
#include "data/secret_store.h"

namespace {

constexpr const char* K_FAKE_HEADER = "VYFAKEDP";
constexpr char K_FAKE_MASK = 0x5A;

class CVyFakeProtection : public IVySecretProtector {
public:
    VyResult Protect(const std::string& plain, std::string& blob) override {
        blob = K_FAKE_HEADER;
        for (const char c : plain) blob += static_cast<char>(c ^ K_FAKE_MASK);
        return K_VYRES_OK;
    }

    VyResult Unprotect(const std::string& blob, std::string& plain) override {
        plain.clear();
        const std::string header = K_FAKE_HEADER;
        if (blob.compare(0, header.size(), header) != 0) return K_VYRES_FAIL;
        for (std::size_t i = header.size(); i < blob.size(); ++i) plain += static_cast<char>(blob[i] ^ K_FAKE_MASK);
        return K_VYRES_OK;
    }
};

}  // namespace

IVySecretProtector& VyDefaultSecretProtector() {
    static CVyFakeProtection protection;
    return protection;
}
