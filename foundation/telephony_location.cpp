#include "foundation/telephony_location.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Null means the system form; atomic pointers keep reads from any thread safe.
std::atomic<IVyLocationSource*> g_locationSource{nullptr};
std::atomic<IVyAddressTranslator*> g_addressTranslator{nullptr};
std::atomic<IVyCountryRules*> g_countryRules{nullptr};

std::uint32_t ReadDword(const unsigned char* bytes, std::size_t position) {
    return static_cast<std::uint32_t>(bytes[position]) | static_cast<std::uint32_t>(bytes[position + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[position + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[position + 3]) << 24;
}

// The part of the buffer that may be read: TAPI's total and used sizes can claim more than
// the caller really handed over, and nothing beyond the used size was written.
std::size_t AcceptedSize(const unsigned char* bytes, std::size_t bufferSize) {
    const std::size_t total = ReadDword(bytes, 0);
    const std::size_t used = ReadDword(bytes, 8);
    return std::min({bufferSize, total, used});
}

// The text described by the size and offset DWORDs at sizePosition and sizePosition + 4.
// Size 0 gives no text. False when the text does not lie between the fixed part and the
// end of the accepted area, or overlaps the reserved range (the entry array of a country
// list): such a text is refused, never read.
bool ReadText(const unsigned char* bytes, std::size_t accepted, std::size_t fixedSize,
              std::size_t sizePosition, std::optional<std::u16string>& text,
              std::uint64_t reservedStart = 0, std::uint64_t reservedEnd = 0) {
    const std::uint32_t size = ReadDword(bytes, sizePosition);
    const std::uint32_t offset = ReadDword(bytes, sizePosition + 4);
    if (size == 0) {
        text.reset();
        return true;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + size;
    if (offset < fixedSize || end > accepted) return false;
    if (offset < reservedEnd && end > reservedStart) return false;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[offset + i] | bytes[offset + i + 1] << 8);
        if (unit == 0) break;
        units.push_back(unit);
    }
    text = std::move(units);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Process-wide forms.

IVyLocationSource& VyGetLocationSource() {
    IVyLocationSource* source = g_locationSource.load();
    return source ? *source : VySystemLocationSource();
}

IVyAddressTranslator& VyGetAddressTranslator() {
    IVyAddressTranslator* translator = g_addressTranslator.load();
    return translator ? *translator : VySystemAddressTranslator();
}

IVyCountryRules& VyGetCountryRules() {
    IVyCountryRules* rules = g_countryRules.load();
    return rules ? *rules : VySystemCountryRules();
}

void VySetLocationSource(IVyLocationSource* source) { g_locationSource.store(source); }
void VySetAddressTranslator(IVyAddressTranslator* translator) { g_addressTranslator.store(translator); }
void VySetCountryRules(IVyCountryRules* rules) { g_countryRules.store(rules); }

CVyScopedTelephony::CVyScopedTelephony(IVyLocationSource* location, IVyAddressTranslator* translator,
                                       IVyCountryRules* countryRules)
    : m_location(nullptr),
      m_translator(nullptr),
      m_countryRules(nullptr),
      m_setLocation(location != nullptr),
      m_setTranslator(translator != nullptr),
      m_setCountryRules(countryRules != nullptr) {
    if (m_setLocation) m_location = g_locationSource.exchange(location);
    if (m_setTranslator) m_translator = g_addressTranslator.exchange(translator);
    if (m_setCountryRules) m_countryRules = g_countryRules.exchange(countryRules);
}

CVyScopedTelephony::~CVyScopedTelephony() {
    if (m_setLocation) g_locationSource.store(m_location);
    if (m_setTranslator) g_addressTranslator.store(m_translator);
    if (m_setCountryRules) g_countryRules.store(m_countryRules);
}

// ---------------------------------------------------------------------------------------
// Buffer decoding.

VyResult VyParseTranslateOutput(const void* buffer, std::size_t bufferSize, VYTRANSLATEOUTPUT_W& output) {
    if (buffer == nullptr || bufferSize < K_VYTAPI_TRANSLATEOUTPUT_SIZE) return K_VYRES_FAIL;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const std::size_t accepted = AcceptedSize(bytes, bufferSize);
    if (accepted < K_VYTAPI_TRANSLATEOUTPUT_SIZE) return K_VYRES_FAIL;

    std::optional<std::u16string> dialable;
    std::optional<std::u16string> displayable;
    if (!ReadText(bytes, accepted, K_VYTAPI_TRANSLATEOUTPUT_SIZE, 12, dialable)) return K_VYRES_FAIL;
    if (!ReadText(bytes, accepted, K_VYTAPI_TRANSLATEOUTPUT_SIZE, 20, displayable)) return K_VYRES_FAIL;
    // An output without a displayable string was not translated (stub implementations
    // return success and fill nothing).
    if (!displayable || displayable->empty()) return K_VYRES_FAIL;

    output.displayable = std::move(*displayable);
    output.dialable = dialable ? std::move(*dialable) : std::u16string();
    output.currentCountry = ReadDword(bytes, 28);
    output.destCountry = ReadDword(bytes, 32);
    output.translateResults = ReadDword(bytes, 36);
    return K_VYRES_OK;
}

VyResult VyParseCountryList(const void* buffer, std::size_t bufferSize, std::vector<VYCOUNTRYENTRY_W>& entries) {
    if (buffer == nullptr || bufferSize < K_VYTAPI_COUNTRYLIST_SIZE) return K_VYRES_FAIL;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const std::size_t accepted = AcceptedSize(bytes, bufferSize);
    if (accepted < K_VYTAPI_COUNTRYLIST_SIZE) return K_VYRES_FAIL;

    const std::uint32_t count = ReadDword(bytes, 12);
    const std::uint32_t listOffset = ReadDword(bytes, 20);
    std::vector<VYCOUNTRYENTRY_W> parsed;
    const std::uint64_t listEnd =
        static_cast<std::uint64_t>(listOffset) + static_cast<std::uint64_t>(count) * K_VYTAPI_COUNTRYENTRY_SIZE;
    if (count > 0 && (listOffset < K_VYTAPI_COUNTRYLIST_SIZE || listEnd > accepted)) return K_VYRES_FAIL;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t base = listOffset + static_cast<std::size_t>(i) * K_VYTAPI_COUNTRYENTRY_SIZE;
        VYCOUNTRYENTRY_W entry;
        entry.countryId = ReadDword(bytes, base);
        entry.countryCode = ReadDword(bytes, base + 4);
        entry.nextCountryId = ReadDword(bytes, base + 8);
        // A text written over the entries themselves is as corrupt as one past the end (some
        // implementations count the offsets from the entry instead of the list).
        const auto readText = [&](std::size_t sizePosition, std::optional<std::u16string>& text) {
            return ReadText(bytes, accepted, K_VYTAPI_COUNTRYLIST_SIZE, sizePosition, text, listOffset, listEnd);
        };
        if (!readText(base + 12, entry.countryName) || !readText(base + 20, entry.sameAreaRule) ||
            !readText(base + 28, entry.longDistanceRule) || !readText(base + 36, entry.internationalRule)) {
            return K_VYRES_FAIL;
        }
        parsed.push_back(std::move(entry));
    }
    entries = std::move(parsed);
    return K_VYRES_OK;
}
