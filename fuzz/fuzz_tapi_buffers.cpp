// Fuzz target of the decoders of the buffers TAPI fills: the translated address
// (LINETRANSLATEOUTPUT) and the country list (LINECOUNTRYLIST), whose sizes and offsets
// come from the telephony service and are known to be wrong in some implementations.
//
// Any buffer is decoded without reading outside it (the input is exactly as long as the
// buffer). What was decoded is laid out again in a fresh buffer of the same layout (texts
// packed behind the fixed part and the entries), and that buffer decodes to the same values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/telephony_location.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A TAPI buffer built front to back: the fixed part first, then each text appended.
class CTapiLayout {
public:
    explicit CTapiLayout(std::size_t fixedBytes) : m_bytes(fixedBytes, 0) {}

    void PutDword(std::size_t position, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) m_bytes[position + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    // Appends the text with its NUL and stores its size and offset at sizePosition; an absent
    // text gets size 0 and offset 0.
    void AppendText(std::size_t sizePosition, const std::optional<std::u16string>& text) {
        if (!text) {
            PutDword(sizePosition, 0);
            PutDword(sizePosition + 4, 0);
            return;
        }
        PutDword(sizePosition, static_cast<std::uint32_t>(2 * (text->size() + 1)));
        PutDword(sizePosition + 4, static_cast<std::uint32_t>(m_bytes.size()));
        for (char16_t unit : *text) {
            m_bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
            m_bytes.push_back(static_cast<unsigned char>(unit >> 8));
        }
        m_bytes.push_back(0);
        m_bytes.push_back(0);
    }
    // Sets total, needed and used size to the length built.
    const std::vector<unsigned char>& Finish() {
        const auto size = static_cast<std::uint32_t>(m_bytes.size());
        PutDword(0, size);
        PutDword(4, size);
        PutDword(8, size);
        return m_bytes;
    }

private:
    std::vector<unsigned char> m_bytes;
};

bool Same(const VYTRANSLATEOUTPUT_W& a, const VYTRANSLATEOUTPUT_W& b) {
    return a.displayable == b.displayable && a.dialable == b.dialable && a.currentCountry == b.currentCountry &&
           a.destCountry == b.destCountry && a.translateResults == b.translateResults;
}

bool Same(const VYCOUNTRYENTRY_W& a, const VYCOUNTRYENTRY_W& b) {
    return a.countryId == b.countryId && a.countryCode == b.countryCode && a.nextCountryId == b.nextCountryId &&
           a.countryName == b.countryName && a.sameAreaRule == b.sameAreaRule &&
           a.longDistanceRule == b.longDistanceRule && a.internationalRule == b.internationalRule;
}

void CheckTranslateOutput(const std::uint8_t* data, std::size_t size) {
    VYTRANSLATEOUTPUT_W first;
    if (VyParseTranslateOutput(data, size, first) != K_VYRES_OK) return;
    if (first.displayable.empty()) Fail("translation accepted without a displayable string");

    CTapiLayout layout(K_VYTAPI_TRANSLATEOUTPUT_SIZE);
    layout.AppendText(12, first.dialable.empty() ? std::nullopt : std::optional<std::u16string>(first.dialable));
    layout.AppendText(20, first.displayable);
    layout.PutDword(28, first.currentCountry);
    layout.PutDword(32, first.destCountry);
    layout.PutDword(36, first.translateResults);
    const std::vector<unsigned char>& bytes = layout.Finish();

    VYTRANSLATEOUTPUT_W second;
    if (VyParseTranslateOutput(bytes.data(), bytes.size(), second) != K_VYRES_OK) Fail("laid-out translation refused");
    if (!Same(first, second)) Fail("translation decodes differently when laid out again");
}

void CheckCountryList(const std::uint8_t* data, std::size_t size) {
    std::vector<VYCOUNTRYENTRY_W> first;
    if (VyParseCountryList(data, size, first) != K_VYRES_OK) return;

    CTapiLayout layout(K_VYTAPI_COUNTRYLIST_SIZE + first.size() * K_VYTAPI_COUNTRYENTRY_SIZE);
    layout.PutDword(12, static_cast<std::uint32_t>(first.size()));
    layout.PutDword(16, static_cast<std::uint32_t>(first.size() * K_VYTAPI_COUNTRYENTRY_SIZE));
    layout.PutDword(20, first.empty() ? 0 : static_cast<std::uint32_t>(K_VYTAPI_COUNTRYLIST_SIZE));
    for (std::size_t i = 0; i < first.size(); ++i) {
        const VYCOUNTRYENTRY_W& entry = first[i];
        const std::size_t base = K_VYTAPI_COUNTRYLIST_SIZE + i * K_VYTAPI_COUNTRYENTRY_SIZE;
        layout.PutDword(base, entry.countryId);
        layout.PutDword(base + 4, entry.countryCode);
        layout.PutDword(base + 8, entry.nextCountryId);
        layout.AppendText(base + 12, entry.countryName);
        layout.AppendText(base + 20, entry.sameAreaRule);
        layout.AppendText(base + 28, entry.longDistanceRule);
        layout.AppendText(base + 36, entry.internationalRule);
    }
    const std::vector<unsigned char>& bytes = layout.Finish();

    std::vector<VYCOUNTRYENTRY_W> second;
    if (VyParseCountryList(bytes.data(), bytes.size(), second) != K_VYRES_OK) Fail("laid-out country list refused");
    if (second.size() != first.size()) Fail("country list decodes to another count when laid out again");
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (!Same(first[i], second[i])) Fail("country entry decodes differently when laid out again");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckTranslateOutput(data, size);
    CheckCountryList(data, size);
    return 0;
}
