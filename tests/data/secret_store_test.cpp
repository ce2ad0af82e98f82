/*
 * Checks how secrets are turned into a storable text and back. A stored secret is the marker
 * "DPAPI:" followed by the protector's blob in Base64; an empty secret stays empty, and text
 * without the marker is returned as it is. The protector is one global setting, so tests that swap
 * it must put the default back before their own object goes away.
 */
#include "data/secret_store.h"

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace {

// Records the blobs it is given, to show what reaches the protector.
class CountingProtector : public IVySecretProtector {
public:
    VyResult Protect(const std::string& plain, std::string& blob) override {
        ++protects;
        blob = "<" + plain + ">";
        return K_VYRES_OK;
    }
    VyResult Unprotect(const std::string& blob, std::string& plain) override {
        ++unprotects;
        // The length test comes first because front() and back() need a non-empty string, and a
        // lone bracket would make size() - 2 wrap around.
        if (blob.size() < 2 || blob.front() != '<' || blob.back() != '>') return K_VYRES_NOTFOUND;
        plain = blob.substr(1, blob.size() - 2);
        return K_VYRES_OK;
    }
    int protects = 0;
    int unprotects = 0;
};

// Declare it after the protector it installs: it is then destroyed first, and the global setting
// never points to a dead object.
class ProtectorScope {
public:
    explicit ProtectorScope(IVySecretProtector* protector) { VySetSecretProtector(protector); }
    ~ProtectorScope() { VySetSecretProtector(nullptr); }
};

TEST(SecretStore, PlatformProtectorRoundTripsAnyBytes) {
    // The explicit length 8 is needed for the secret with a zero byte, since building it from the
    // literal alone would stop after "nul".
    const std::string secrets[] = {"a", "pass&word<>\"'", std::string("nul\0byte", 8), "\xFC\xDF\xA7\xFF",
                                   std::string(300, 'x')};
    for (const std::string& plain : secrets) {
        std::string stored;
        ASSERT_EQ(VyProtectSecret(plain, stored), K_VYRES_OK);
        EXPECT_EQ(VyIsProtectedSecret(stored), 1) << stored;
        // A one-letter secret may turn up among the Base64 digits by chance.
        if (plain.size() > 3) EXPECT_EQ(stored.find(plain), std::string::npos) << stored;
        // The stored form is marker and Base64: safe in any XML text.
        for (const char c : stored.substr(6)) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char may hold.
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=') << stored;
        }
        std::string revealed = "stale";
        ASSERT_EQ(VyRevealSecret(stored, revealed), K_VYRES_OK) << stored;
        EXPECT_EQ(revealed, plain);
    }
}

TEST(SecretStore, EmptySecretIsStoredEmptyWithoutTheProtector) {
    CountingProtector counting;
    ProtectorScope scope(&counting);
    std::string stored = "stale";
    EXPECT_EQ(VyProtectSecret("", stored), K_VYRES_OK);
    EXPECT_EQ(stored, "");
    std::string plain = "stale";
    EXPECT_EQ(VyRevealSecret("", plain), K_VYRES_OK);
    EXPECT_EQ(plain, "");
    // Both directions return before reaching the protector, so the sum of the two counters stays
    // 0.
    EXPECT_EQ(counting.protects + counting.unprotects, 0);
}

TEST(SecretStore, UnmarkedValueIsLegacyClearText) {
    CountingProtector counting;
    ProtectorScope scope(&counting);
    // Near misses of the marker: wrong case, no colon, a leading blank. The match must be exact
    // and at the start, or old clear text would be taken for a blob.
    for (const char* legacy : {"secret", "dpapi:lower-case marker", "DPAPI", " DPAPI:x"}) {
        std::string plain;
        EXPECT_EQ(VyRevealSecret(legacy, plain), K_VYRES_OK) << legacy;
        EXPECT_EQ(plain, legacy);
    }
    EXPECT_EQ(counting.unprotects, 0);
}

TEST(SecretStore, MarkedValueGoesThroughTheProtector) {
    CountingProtector counting;
    ProtectorScope scope(&counting);
    std::string stored;
    ASSERT_EQ(VyProtectSecret("abc", stored), K_VYRES_OK);
    // "<abc>" in Base64.
    EXPECT_EQ(stored, "DPAPI:PGFiYz4=");
    std::string plain;
    ASSERT_EQ(VyRevealSecret(stored, plain), K_VYRES_OK);
    EXPECT_EQ(plain, "abc");
    // The protector's own failure code comes through, with nothing revealed.
    plain = "stale";
    // "YWJj" is valid Base64 for "abc", so it gets as far as the protector, which refuses it for
    // lack of brackets.
    EXPECT_EQ(VyRevealSecret("DPAPI:YWJj", plain), K_VYRES_NOTFOUND);
    EXPECT_EQ(plain, "");
}

TEST(SecretStore, DamagedBase64IsRefusedBeforeTheProtector) {
    CountingProtector counting;
    ProtectorScope scope(&counting);
    // In order: no payload, a length that is no multiple of four, a foreign character, padding in
    // the middle, too much padding, and a trailing blank. All end with FAIL and a cleared output.
    for (const char* stored : {"DPAPI:", "DPAPI:PGFiYz4", "DPAPI:PGF*Yz4=", "DPAPI:PG==Yz4=", "DPAPI:P===",
                               "DPAPI:PGFiYz4= "}) {
        std::string plain = "stale";
        EXPECT_EQ(VyRevealSecret(stored, plain), K_VYRES_FAIL) << stored;
        EXPECT_EQ(plain, "");
    }
    EXPECT_EQ(counting.unprotects, 0);
}

TEST(SecretStore, RestoringTheDefaultProtector) {
    CountingProtector counting;
    VySetSecretProtector(&counting);
    EXPECT_EQ(&VySecretProtector(), &counting);
    // Null selects the default again, which ProtectorScope relies on in its destructor.
    VySetSecretProtector(nullptr);
    EXPECT_EQ(&VySecretProtector(), &VyDefaultSecretProtector());
}

}  // namespace
