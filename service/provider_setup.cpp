#include "service/provider_setup.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "result/result_codes.h"
#include "tsp/line_error_names.h"

namespace {

std::uint32_t ReadWord(const std::vector<unsigned char>& buffer, std::size_t offset) {
    std::uint32_t value = 0;
    if (offset + sizeof(value) <= buffer.size()) std::memcpy(&value, buffer.data() + offset, sizeof(value));
    return value;
}

std::vector<unsigned char> NewListBuffer(std::uint32_t size) {
    if (size < K_VYPROVIDERLIST_FIXED_SIZE) size = K_VYPROVIDERLIST_FIXED_SIZE;
    std::vector<unsigned char> buffer(size, 0);
    std::memcpy(buffer.data(), &size, sizeof(size));
    return buffer;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string VyProviderBaseName(const std::string& serviceName) {
    return serviceName.substr(0, serviceName.find('_'));
}

bool VyIsProviderFile(const std::string& fileName, const std::string& baseName) {
    const std::size_t slash = fileName.rfind('\\');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return EqualNoCase(name, baseName + ".tsp");
}

std::vector<SVyProviderEntry> VyParseProviderList(const std::vector<unsigned char>& buffer) {
    std::vector<SVyProviderEntry> entries;
    if (buffer.size() < K_VYPROVIDERLIST_FIXED_SIZE) return entries;
    const std::uint64_t used = std::min<std::uint64_t>(ReadWord(buffer, 8), buffer.size());
    const std::uint32_t count = ReadWord(buffer, 12);
    const std::uint64_t listOffset = ReadWord(buffer, 20);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = listOffset + i * 12;
        if (entry + 12 > used) break;
        const std::uint32_t nameSize = ReadWord(buffer, static_cast<std::size_t>(entry + 4));
        const std::uint64_t nameOffset = ReadWord(buffer, static_cast<std::size_t>(entry + 8));
        if (nameSize == 0 || nameOffset < K_VYPROVIDERLIST_FIXED_SIZE || nameOffset + nameSize > used) continue;
        const char* name = reinterpret_cast<const char*>(buffer.data() + nameOffset);
        SVyProviderEntry item;
        item.permanentId = ReadWord(buffer, static_cast<std::size_t>(entry));
        item.fileName.assign(name, strnlen(name, nameSize));
        entries.push_back(std::move(item));
    }
    return entries;
}

std::uint32_t VyReadProviderList(IVyTapiProviders& tapi, std::uint32_t initialSize,
                                 std::vector<SVyProviderEntry>& entries) {
    entries.clear();
    std::vector<unsigned char> buffer = NewListBuffer(initialSize);
    for (int attempt = 0;; ++attempt) {
        const std::uint32_t result = tapi.GetProviderList(K_VYPROVIDERLIST_VERSION, buffer);
        const std::uint32_t total = ReadWord(buffer, 0);
        const std::uint32_t needed = ReadWord(buffer, 4);
        const bool tooSmall = result == K_VYLINEERR_STRUCTURETOOSMALL || (result == 0 && needed > total);
        if (!tooSmall) {
            if (result == 0) entries = VyParseProviderList(buffer);
            return result;
        }
        // A needed size that does not grow would only repeat the same answer.
        if (attempt == K_VYPROVIDERLIST_RETRIES || needed <= total) return K_VYLINEERR_STRUCTURETOOSMALL;
        buffer = NewListBuffer(needed);
    }
}

std::uint32_t CVyTAPIEnumerateLines::LoadProviderList(std::uint32_t& count) {
    count = 0;
    m_providers.clear();
    std::vector<SVyProviderEntry> entries;
    if (VyReadProviderList(m_tapi, K_VYPROVIDERLIST_LOAD_SIZE, entries) != 0) return K_VYRES_FAIL;
    for (const SVyProviderEntry& entry : entries) m_providers[entry.permanentId] = entry.fileName;
    count = static_cast<std::uint32_t>(entries.size());
    return K_VYRES_OK;
}

int InstallProvider(IVyTapiProviders& tapi, const VySleepFunction& sleep, std::uint32_t& error, std::string& text,
                    const std::string& baseName, bool configure) {
    std::uint32_t permanentId = 0;
    error = tapi.AddProvider(baseName + ".tsp", permanentId);
    if (error != 0) {
        text = VyLineErrorName(error);
        return 0;
    }
    text.clear();
    if (!configure) return 1;
    sleep(K_VYTSP_CONFIGURE_DELAY_MS);
    return tapi.ConfigProvider(permanentId) == 0 ? 1 : 0;
}

int RemoveProviderByName(IVyTapiProviders& tapi, std::uint32_t& error, std::string& text,
                         const std::string& baseName) {
    text.clear();
    std::vector<SVyProviderEntry> entries;
    error = VyReadProviderList(tapi, K_VYPROVIDERLIST_REMOVE_SIZE, entries);
    int result = 0;
    // The last listed provider of the name wins, as a later entry replaces an earlier one.
    const SVyProviderEntry* found = nullptr;
    for (const SVyProviderEntry& entry : entries) {
        if (VyIsProviderFile(entry.fileName, baseName)) found = &entry;
    }
    if (error == 0 && found != nullptr) {
        error = tapi.RemoveProvider(found->permanentId);
        if (error == 0) result = 1;
    }
    if (result == 0) text = VyLineErrorName(error);
    return result;
}

int RemoveProvider(IVyTapiProviders& tapi, const std::string& baseName) {
    std::uint32_t error = 0;
    std::string text;
    return RemoveProviderByName(tapi, error, text, baseName);
}

int ConfigureProvider(IVyTapiProviders& tapi, const std::string& baseName) {
    CVyTAPIEnumerateLines lines(tapi);
    std::uint32_t count = 0;
    if (lines.LoadProviderList(count) != K_VYRES_OK) return 0;
    for (const auto& provider : lines.GetProviders()) {
        if (VyIsProviderFile(provider.second, baseName)) return tapi.ConfigProvider(provider.first) == 0 ? 1 : 0;
    }
    return 0;
}
