// The data protection API behind the stored secrets.
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include <gtest/gtest.h>

#include "data/secret_store.h"

namespace {

// Hands everything to the platform's protector and keeps the last blob it made.
class RecordingProtector : public IVySecretProtector {
public:
    VyResult Protect(const std::string& plain, std::string& blob) override {
        const VyResult result = VyDefaultSecretProtector().Protect(plain, blob);
        lastBlob = blob;
        return result;
    }
    VyResult Unprotect(const std::string& blob, std::string& plain) override {
        return VyDefaultSecretProtector().Unprotect(blob, plain);
    }
    std::string lastBlob;
};

TEST(SecretStoreWin32, StoredValueIsADataProtectionBlob) {
    RecordingProtector recording;
    VySetSecretProtector(&recording);
    std::string stored;
    const VyResult protectedResult = VyProtectSecret("pass&word<1", stored);
    VySetSecretProtector(nullptr);
    ASSERT_EQ(protectedResult, K_VYRES_OK);
    ASSERT_FALSE(recording.lastBlob.empty());
    EXPECT_EQ(recording.lastBlob.find("pass&word<1"), std::string::npos);

    // Any program of this computer opens it with the system call itself.
    DATA_BLOB in{static_cast<DWORD>(recording.lastBlob.size()),
                 reinterpret_cast<BYTE*>(&recording.lastBlob[0])};
    DATA_BLOB out{};
    ASSERT_TRUE(::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.pbData), out.cbData), "pass&word<1");
    ::LocalFree(out.pbData);

    std::string plain;
    ASSERT_EQ(VyRevealSecret(stored, plain), K_VYRES_OK);
    EXPECT_EQ(plain, "pass&word<1");
}

TEST(SecretStoreWin32, DamagedBlobIsRefused) {
    std::string blob;
    ASSERT_EQ(VyDefaultSecretProtector().Protect("secret", blob), K_VYRES_OK);
    ASSERT_GT(blob.size(), 8u);
    blob[blob.size() - 4] = static_cast<char>(blob[blob.size() - 4] ^ 0x55);
    std::string plain = "stale";
    EXPECT_EQ(VyDefaultSecretProtector().Unprotect(blob, plain), K_VYRES_FAIL);
    EXPECT_EQ(plain, "");
    EXPECT_EQ(VyDefaultSecretProtector().Unprotect(std::string(), plain), K_VYRES_FAIL);
}

}  // namespace
