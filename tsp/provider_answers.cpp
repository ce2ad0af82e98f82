/*
 * Builds the replies an entry point can give from its arguments alone: fixed TAPI structures, a
 * version choice, a provider list search, and text and group checks. The functions share no state
 * and can be called in any order; results go into the caller's buffers and references. The
 * structure writers test the size before the first write, and the list walk checks offsets and
 * sizes against the list's own used size before following them, so malformed input ends in an
 * error code. The test string and trace helpers work on plain strings, with the newest trace line
 * kept in front.
 */
#include "tsp/provider_answers.h"

#include <cstring>

#include "tsp/call_constants.h"
#include "tsp/tapi_buffer.h"

namespace {

// Both structures written here begin with the same three words: total size at 0, set by the
// caller, then needed and used size. One pair of offsets therefore serves both writers.
constexpr std::uint32_t kNeededSize = 4;
constexpr std::uint32_t kUsedSize = 8;

// LINEPROVIDERLIST and LINEPROVIDERENTRY.
constexpr std::size_t kListFixedSize = 24;
constexpr std::uint32_t kListUsedSize = 8;
constexpr std::uint32_t kListNumProviders = 12;
constexpr std::uint32_t kListOffset = 20;
// Three 32-bit words per entry; the name's offset counts from the start of the list, not from the
// entry.
constexpr std::size_t kEntrySize = 12;
constexpr std::uint32_t kEntryNameSize = 4;
constexpr std::uint32_t kEntryNameOffset = 8;

constexpr std::uint32_t kGroupEnabled = 0x4;
constexpr std::uint32_t kGroupDenyOnly = 0x10;

// One 32-bit member to store. The size check covers only the fixed 228 bytes, so an offset added
// to the table must stay at or below 224.
struct CField {
    std::uint32_t offset;
    std::uint32_t value;
};

// The provider's one address: private, voice calls that can be answered, held, transferred
// and conferenced; the names are the TAPI constants the values are made of.
const CField kAddressCaps[] = {
    {K_VYADDRCAPS_ADDRESSSHARING, 0x1},         // LINEADDRESSSHARING_PRIVATE
    {K_VYADDRCAPS_CALLINFOSTATES, 0x30},        // LINECALLINFOSTATE_MEDIAMODE | _APPSPECIFIC
    {K_VYADDRCAPS_CALLEDIDFLAGS, 0x40},         // LINECALLPARTYID_UNAVAIL
    {K_VYADDRCAPS_REDIRECTINGIDFLAGS, 0x40},    // LINECALLPARTYID_UNAVAIL
    {K_VYADDRCAPS_CALLSTATES, 0xE50B},          // IDLE OFFERING DIALTONE CONNECTED ONHOLD
                                                // ONHOLDPENDTRANSFER DISCONNECTED UNKNOWN
    {K_VYADDRCAPS_DIALTONEMODES, 0x20},         // LINEDIALTONEMODE_UNAVAIL
    {K_VYADDRCAPS_BUSYMODES, 0x08},             // LINEBUSYMODE_UNAVAIL
    {K_VYADDRCAPS_SPECIALINFO, 0x10},           // LINESPECIALINFO_UNAVAIL
    {K_VYADDRCAPS_DISCONNECTMODES, 0x1861},     // NORMAL BUSY NOANSWER UNAVAIL NODIALTONE
    {K_VYADDRCAPS_MAXNUMACTIVECALLS, 1},
    {K_VYADDRCAPS_MAXNUMONHOLDCALLS, 3},
    {K_VYADDRCAPS_MAXNUMONHOLDPENDINGCALLS, 1},
    {K_VYADDRCAPS_MAXNUMCONFERENCE, 2},
    {K_VYADDRCAPS_MAXNUMTRANSCONF, 3},
    {K_VYADDRCAPS_ADDRCAPFLAGS, 0x3020},        // DIALED TRANSFERHELD TRANSFERMAKE
    {K_VYADDRCAPS_CALLFEATURES, 0x0C2200A4},    // ANSWER COMPLETETRANSF DROP REDIRECT
                                                // SETCALLPARAMS SWAPHOLD UNHOLD
    {K_VYADDRCAPS_ADDRESSFEATURES, 0x3},        // LINEADDRFEATURE_FORWARD | _MAKECALL
};

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// TRUE when [offset, offset + size) lies within limit.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    // Written as a subtraction after the first test, so that neither a wrapped sum nor a negative
    // difference can let a bad range pass.
    return offset <= limit && size <= limit - offset;
}

// Decimal digits of text as a number, at most up to 2^32 (more reads as that bound).
std::uint64_t DecimalOf(const std::string& text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit: value is below 2^32 before the next multiplication, so the
        // 64-bit arithmetic cannot overflow however long the text is. Empty text or a leading
        // non-digit gives 0.
        if (value > 0xFFFFFFFFull) {
            return 0x100000000ull;
        }
    }
    return value;
}

// Cuts text at the first comma: the part before it; text keeps what follows (empty when
// there is no comma).
std::string TakeField(std::string& text) {
    const std::size_t comma = text.find(',');
    std::string field = text.substr(0, comma);
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    return field;
}

}  // namespace

std::uint32_t VyNegotiateVersion(std::uint32_t low, std::uint32_t high, std::uint32_t* version) {
    if (version == nullptr) {
        return K_VYLINEERR_OPERATIONFAILED;
    }
    // Only the low end can fail. A range of 0x10004 to 0x20001 yields 0x20001, while a high end of
    // 0x30000 yields 0x20002.
    if (low > K_VYTSPI_VERSION) {
        return K_VYLINEERR_INCOMPATIBLEAPIVERSION;
    }
    *version = high <= 0x20001 ? high : K_VYTSPI_VERSION;
    return 0;
}

std::uint32_t VyWriteLineAddressCaps(void* buffer, std::uint32_t deviceId, std::uint32_t addressId) {
    if (buffer == nullptr) {
        return 0;
    }
    if (addressId != 0) {
        return K_VYLINEERR_INVALADDRESSID;
    }
    if (VyTapiReadWord(buffer, 0) < K_VYLINEADDRESSCAPS_FIXED_SIZE) {
        return K_VYLINEERR_STRUCTURETOOSMALL;
    }
    // Needed equals used because no variable-length part follows the fixed one, so the caller has
    // no reason to retry with a larger buffer.
    VyTapiWriteWord(buffer, kNeededSize, K_VYLINEADDRESSCAPS_FIXED_SIZE);
    VyTapiWriteWord(buffer, kUsedSize, K_VYLINEADDRESSCAPS_FIXED_SIZE);
    VyTapiWriteWord(buffer, K_VYADDRCAPS_LINEDEVICEID, deviceId);
    for (const CField& field : kAddressCaps) {
        VyTapiWriteWord(buffer, field.offset, field.value);
    }
    return 0;
}

std::uint32_t VyWriteLineDevStatus(void* buffer, bool hasCall) {
    // Unlike the address capabilities writer, a null buffer is an error here.
    if (buffer == nullptr) {
        return K_VYLINEERR_OPERATIONFAILED;
    }
    if (VyTapiReadWord(buffer, 0) < K_VYLINEDEVSTATUS_FIXED_SIZE) {
        return K_VYLINEERR_STRUCTURETOOSMALL;
    }
    VyTapiWriteWord(buffer, kNeededSize, K_VYLINEDEVSTATUS_FIXED_SIZE);
    VyTapiWriteWord(buffer, kUsedSize, K_VYLINEDEVSTATUS_FIXED_SIZE);
    VyTapiWriteWord(buffer, K_VYDEVSTATUS_NUMACTIVECALLS, hasCall ? 1 : 0);
    VyTapiWriteWord(buffer, K_VYDEVSTATUS_DEVSTATUSFLAGS, 0x5);  // CONNECTED | INSERVICE
    return 0;
}

std::uint32_t VyProviderListHasFile(const unsigned char* list, std::size_t bufferBytes, const std::string& fileName,
                                    bool& found) {
    found = false;
    if (list == nullptr || bufferBytes < kListFixedSize) {
        return K_VYLINEERR_OPERATIONFAILED;
    }
    const std::uint64_t used = VyTapiReadWord(list, kListUsedSize);
    if (used < kListFixedSize || used > bufferBytes) {
        return K_VYLINEERR_OPERATIONFAILED;
    }
    const std::uint64_t count = VyTapiReadWord(list, kListNumProviders);
    const std::uint64_t entries = VyTapiReadWord(list, kListOffset);
    // The count comes from the list, so the product is formed in 64 bits. Passing this test also
    // keeps the entry offsets below within 32 bits.
    if (!Within(entries, count * kEntrySize, used)) {
        return K_VYLINEERR_OPERATIONFAILED;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t entry = static_cast<std::uint32_t>(entries + i * kEntrySize);
        const std::uint64_t nameSize = VyTapiReadWord(list, entry + kEntryNameSize);
        const std::uint64_t nameOffset = VyTapiReadWord(list, entry + kEntryNameOffset);
        if (!Within(nameOffset, nameSize, used)) {
            return K_VYLINEERR_OPERATIONFAILED;
        }
        const char* name = reinterpret_cast<const char*>(list + nameOffset);
        // The length is bounded by the entry's size, so a name without a terminator is not read
        // beyond its range.
        const std::string text(name, ::strnlen(name, static_cast<std::size_t>(nameSize)));
        const std::size_t slash = text.find_last_of('\\');
        if (SameIgnoringCase(slash == std::string::npos ? text : text.substr(slash + 1), fileName)) {
            found = true;
            // The walk ends at the first match; entries after it are not checked.
            return 0;
        }
    }
    return 0;
}

int VyParseTestString(const std::string& text, CVyTestString& fields) {
    fields = CVyTestString();
    std::string rest = text;
    fields.name = TakeField(rest);
    fields.second = TakeField(rest);
    fields.addressText = TakeField(rest);
    // The rest is not split again: "21021,x" gives port 21021, and the port text keeps "21021,x",
    // so joining restores the input.
    const std::uint64_t port = DecimalOf(rest);
    if (port > 65535) {
        return 1;
    }
    fields.portText = rest;
    fields.port = static_cast<std::uint32_t>(port);
    std::uint32_t value = 0;
    std::size_t dots = 0;
    std::string part;
    for (char c : fields.addressText) {
        if (c == '.') {
            value = (value + static_cast<std::uint32_t>(DecimalOf(part))) << 8;
            part.clear();
            ++dots;
        } else {
            part.push_back(c);
        }
    }
    value += static_cast<std::uint32_t>(DecimalOf(part));
    fields.address = value;
    return dots == 3 ? 0 : 1;
}

std::string VyJoinTestString(const CVyTestString& fields) {
    return fields.name + "," + fields.second + "," + fields.addressText + "," + fields.portText;
}

void VyAppendTraceLine(std::string& buffer, const std::string& stamp, const std::string& source,
                       const std::string& text) {
    std::string line = "<" + stamp + ">";
    if (!source.empty()) {
        line += "[" + source + "]";
    }
    line += " " + text + "\r\n";
    // Inserted before trimming, so the new line counts towards the limit and the oldest lines at
    // the end make room.
    buffer.insert(0, line);
    while (buffer.size() > K_VYTRACE_BUFFER_MAX) {
        // The last line feed ends the newest line's predecessor chain: what follows it is
        // the oldest line's tail. The line feed that ends the buffer itself does not count.
        const std::size_t feed = buffer.rfind('\n', buffer.size() - 2);
        if (feed == std::string::npos) {
            buffer.resize(K_VYTRACE_BUFFER_MAX);
            break;
        }
        // Removes the carriage return too, since both characters are appended again: "B\r\nA\r\n"
        // is cut to "B" and becomes "B\r\n".
        buffer.resize(feed > 0 && buffer[feed - 1] == '\r' ? feed - 1 : feed);
        buffer += "\r\n";
    }
}

bool VyIsAdminAmong(const std::vector<CVyTokenGroup>& groups) {
    for (const CVyTokenGroup& group : groups) {
        // Under Windows account control, an unelevated administrator's token still lists the
        // group, marked deny-only; membership alone therefore does not count.
        if (group.administrators && (group.attributes & kGroupEnabled) != 0 &&
            (group.attributes & kGroupDenyOnly) == 0) {
            return true;
        }
    }
    return false;
}
