// Adding, configuring and removing the provider through tapi32's provider functions, and the
// provider list they share.
//
// The list is read into a LINEPROVIDERLIST buffer; a buffer that turns out too small (TAPI
// answers LINEERR_STRUCTURETOOSMALL, or 0 with dwNeededSize above dwTotalSize, depending on
// the implementation) is read again with the needed size, at most K_VYPROVIDERLIST_RETRIES
// times. Only entries whose 12 bytes and whose file name lie inside dwUsedSize are walked:
// the buffer comes from another DLL.
//
// A provider is ours when its file name, after the last backslash, equals the base name and
// ".tsp", ignoring case (Windows file names ignore case): remove and configure match alike.
//
// Platform-free: the tapi32 calls go through IVyTapiProviders.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr std::uint32_t K_VYPROVIDERLIST_VERSION = 0x00020001;
constexpr std::uint32_t K_VYPROVIDERLIST_REMOVE_SIZE = 2000;
constexpr std::uint32_t K_VYPROVIDERLIST_LOAD_SIZE = 1048;
constexpr std::uint32_t K_VYPROVIDERLIST_FIXED_SIZE = 24;
constexpr int K_VYPROVIDERLIST_RETRIES = 3;
constexpr std::uint32_t K_VYLINEERR_STRUCTURETOOSMALL = 0x8000004D;
constexpr std::uint32_t K_VYTSP_CONFIGURE_DELAY_MS = 3000;

// The four provider functions of tapi32 (results are TAPI's: 0 or a LINEERR_ code).
class IVyTapiProviders {
public:
    virtual ~IVyTapiProviders() = default;
    virtual std::uint32_t AddProvider(const std::string& fileName, std::uint32_t& permanentId) = 0;
    virtual std::uint32_t ConfigProvider(std::uint32_t permanentId) = 0;
    // buffer: its size is the dwTotalSize already written into it.
    virtual std::uint32_t GetProviderList(std::uint32_t apiVersion, std::vector<unsigned char>& buffer) = 0;
    virtual std::uint32_t RemoveProvider(std::uint32_t permanentId) = 0;
};

struct SVyProviderEntry {
    std::uint32_t permanentId = 0;
    std::string fileName;  // as listed, folder part included
};

// The service name up to its first "_" (the whole name without one).
std::string VyProviderBaseName(const std::string& serviceName);
// TRUE when fileName, after its last backslash, is baseName + ".tsp", ignoring case.
bool VyIsProviderFile(const std::string& fileName, const std::string& baseName);

// The entries of a filled LINEPROVIDERLIST buffer that lie inside its dwUsedSize (and the
// buffer); entries reaching outside are skipped. A name runs to its zero or its size.
std::vector<SVyProviderEntry> VyParseProviderList(const std::vector<unsigned char>& buffer);

// Reads the list starting with a buffer of initialSize bytes: 0 and entries, or the last
// list call's result (LINEERR_STRUCTURETOOSMALL also when the list still did not fit after
// the retries).
std::uint32_t VyReadProviderList(IVyTapiProviders& tapi, std::uint32_t initialSize,
                                 std::vector<SVyProviderEntry>& entries);

// The provider list as a map from permanent id to the unchanged file name.
class CVyTAPIEnumerateLines {
public:
    explicit CVyTAPIEnumerateLines(IVyTapiProviders& tapi) : m_tapi(tapi) {}
    virtual ~CVyTAPIEnumerateLines() = default;
    // 0 and the count, or 0x80000000 (K_VYRES_FAIL) when the list could not be read.
    std::uint32_t LoadProviderList(std::uint32_t& count);
    const std::map<std::uint32_t, std::string>& GetProviders() const { return m_providers; }

private:
    IVyTapiProviders& m_tapi;
    std::string m_text;
    std::map<std::uint32_t, std::string> m_providers;
};

using VySleepFunction = std::function<void(std::uint32_t ms)>;

// Adds baseName + ".tsp": 1, or 0 with the TAPI code and its LINEERR_ name. With configure,
// sleeps 3000 ms and configures the new provider: 0 when that fails (code 0, empty text).
int InstallProvider(IVyTapiProviders& tapi, const VySleepFunction& sleep, std::uint32_t& error, std::string& text,
                    const std::string& baseName, bool configure);
// Removes our provider: 1, or 0 with the code (the list call's or lineRemoveProvider's; 0
// when the provider is not listed) and its name.
int RemoveProviderByName(IVyTapiProviders& tapi, std::uint32_t& error, std::string& text,
                         const std::string& baseName);
int RemoveProvider(IVyTapiProviders& tapi, const std::string& baseName);
// Configures our provider: 1 when lineConfigProvider answered 0; 0 when it failed, the list
// could not be read or no provider is ours.
int ConfigureProvider(IVyTapiProviders& tapi, const std::string& baseName);
