// Adding, configuring and removing the provider against a provider list in memory that
// answers a short buffer either way TAPI does, and that can lie about its offsets.
#include "service/provider_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kNoMultipleInstance = 0x80000056;
constexpr std::uint32_t kInvalParam = 0x80000032;

void PutWord(std::vector<unsigned char>& buffer, std::size_t offset, std::uint32_t value) {
    std::memcpy(buffer.data() + offset, &value, sizeof(value));
}

std::uint32_t Word(const std::vector<unsigned char>& buffer, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, buffer.data() + offset, sizeof(value));
    return value;
}

class CFakeTapi : public IVyTapiProviders {
public:
    std::uint32_t AddProvider(const std::string& fileName, std::uint32_t& permanentId) override {
        calls.push_back("add " + fileName);
        if (addResult != 0) return addResult;
        permanentId = nextId;
        providers.push_back({nextId++, fileName});
        return 0;
    }
    std::uint32_t ConfigProvider(std::uint32_t permanentId) override {
        calls.push_back("config " + std::to_string(permanentId));
        return configResult;
    }
    std::uint32_t GetProviderList(std::uint32_t apiVersion, std::vector<unsigned char>& buffer) override {
        EXPECT_EQ(apiVersion, K_VYPROVIDERLIST_VERSION);
        const std::uint32_t total = Word(buffer, 0);
        asked.push_back(total);
        if (listResult != 0) return listResult;
        std::vector<unsigned char> list = Build();
        const std::uint32_t needed = static_cast<std::uint32_t>(list.size());
        if (growBy != 0 || total < needed) {
            PutWord(buffer, 4, growBy != 0 ? total + growBy : needed);
            PutWord(buffer, 8, K_VYPROVIDERLIST_FIXED_SIZE);
            return tapiConvention ? 0 : K_VYLINEERR_STRUCTURETOOSMALL;
        }
        std::memcpy(buffer.data() + 4, list.data() + 4, needed - 4);
        return 0;
    }
    std::uint32_t RemoveProvider(std::uint32_t permanentId) override {
        calls.push_back("remove " + std::to_string(permanentId));
        return removeResult;
    }

    // The LINEPROVIDERLIST of the providers; corruptFirst points the first name outside it.
    std::vector<unsigned char> Build() const {
        const std::size_t count = providers.size();
        std::size_t size = 24 + 12 * count;
        for (const SVyProviderEntry& p : providers) size += p.fileName.size() + 1;
        std::vector<unsigned char> list(size, 0);
        PutWord(list, 0, static_cast<std::uint32_t>(size));
        PutWord(list, 4, static_cast<std::uint32_t>(size));
        PutWord(list, 8, static_cast<std::uint32_t>(size));
        PutWord(list, 12, static_cast<std::uint32_t>(count));
        PutWord(list, 16, static_cast<std::uint32_t>(12 * count));
        PutWord(list, 20, 24);
        std::size_t name = 24 + 12 * count;
        for (std::size_t i = 0; i < count; ++i) {
            const SVyProviderEntry& p = providers[i];
            PutWord(list, 24 + 12 * i, p.permanentId);
            PutWord(list, 28 + 12 * i, static_cast<std::uint32_t>(p.fileName.size() + 1));
            PutWord(list, 32 + 12 * i, corruptFirst && i == 0 ? 0xFFFFFFF0u : static_cast<std::uint32_t>(name));
            std::memcpy(list.data() + name, p.fileName.c_str(), p.fileName.size() + 1);
            name += p.fileName.size() + 1;
        }
        return list;
    }

    std::vector<SVyProviderEntry> providers;
    std::uint32_t nextId = 100;
    std::uint32_t addResult = 0;
    std::uint32_t configResult = 0;
    std::uint32_t listResult = 0;
    std::uint32_t removeResult = 0;
    std::uint32_t growBy = 0;  // a list that keeps growing between the calls
    bool tapiConvention = false;
    bool corruptFirst = false;
    std::vector<std::string> calls;
    std::vector<std::uint32_t> asked;
};

const VySleepFunction kNoSleep = [](std::uint32_t) {};

TEST(ProviderNameTest, OursIsTheNameAfterTheLastBackslashIgnoringCase) {
    struct {
        const char* file;
        bool ours;
    } const cases[] = {{"QuellTAPIvox.tsp", true},
                       {"C:\\Windows\\System32\\QUELLTAPIVOX.TSP", true},
                       {"quelltapivox.tsp", true},
                       {"QuellTAPIvoxOther.tsp", false},
                       {"QuellTAPIvox.tsp\\other.tsp", false},
                       {"QuellTAPIvox", false},
                       {"", false}};
    for (const auto& c : cases) EXPECT_EQ(VyIsProviderFile(c.file, "QuellTAPIvox"), c.ours) << c.file;
    EXPECT_EQ(VyProviderBaseName("QuellTAPIvox_CIDservice"), "QuellTAPIvox");
    EXPECT_EQ(VyProviderBaseName("Plain"), "Plain");
}

TEST(InstallProviderTest, AddsAndConfiguresAfterTheWait) {
    CFakeTapi tapi;
    std::vector<std::uint32_t> sleeps;
    std::uint32_t error = 7;
    std::string text = "untouched";
    EXPECT_EQ(InstallProvider(tapi, [&](std::uint32_t ms) { sleeps.push_back(ms); }, error, text, "QuellTAPIvox", true),
              1);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(sleeps, std::vector<std::uint32_t>{3000});
    EXPECT_EQ(tapi.calls, (std::vector<std::string>{"add QuellTAPIvox.tsp", "config 100"}));

    // A failed configuration fails the install with code 0 and no text.
    tapi.configResult = kInvalParam;
    EXPECT_EQ(InstallProvider(tapi, kNoSleep, error, text, "QuellTAPIvox", true), 0);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(text, "");
}

TEST(InstallProviderTest, AFailedAddGivesTheCodeAndItsName) {
    CFakeTapi tapi;
    tapi.addResult = kNoMultipleInstance;
    std::uint32_t error = 0;
    std::string text;
    EXPECT_EQ(InstallProvider(tapi, kNoSleep, error, text, "QuellTAPIvox", true), 0);
    EXPECT_EQ(error, kNoMultipleInstance);
    EXPECT_EQ(text, "LINEERR_NOMULTIPLEINSTANCE");
    EXPECT_EQ(tapi.calls.size(), 1u);  // no configuration
}

CFakeTapi SeededTapi() {
    CFakeTapi tapi;
    tapi.providers = {{1, "unimdm.tsp"}, {2, "QuellTAPIvoxOther.tsp"}, {3, "C:\\Windows\\System32\\QUELLTAPIVOX.TSP"}};
    return tapi;
}

TEST(RemoveProviderTest, RemovesOurProviderListedWithAFolderAndAnotherCase) {
    CFakeTapi tapi = SeededTapi();
    std::uint32_t error = 9;
    std::string text = "untouched";
    EXPECT_EQ(RemoveProviderByName(tapi, error, text, "QuellTAPIvox"), 1);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(tapi.calls, std::vector<std::string>{"remove 3"});
    EXPECT_EQ(tapi.asked, std::vector<std::uint32_t>{2000});
}

TEST(RemoveProviderTest, FailuresGiveTheTapiCodeAndName) {
    CFakeTapi absent;
    absent.providers = {{1, "QuellTAPIvoxOther.tsp"}};
    std::uint32_t error = 9;
    std::string text;
    EXPECT_EQ(RemoveProviderByName(absent, error, text, "QuellTAPIvox"), 0);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(text, "VY_LINEERR_UNKNOWN");
    EXPECT_TRUE(absent.calls.empty());

    CFakeTapi refused = SeededTapi();
    refused.removeResult = kInvalParam;
    EXPECT_EQ(RemoveProviderByName(refused, error, text, "QuellTAPIvox"), 0);
    EXPECT_EQ(error, kInvalParam);
    EXPECT_EQ(text, "LINEERR_INVALPARAM");

    CFakeTapi noList = SeededTapi();
    noList.listResult = 0x80000048;
    EXPECT_EQ(RemoveProviderByName(noList, error, text, "QuellTAPIvox"), 0);
    EXPECT_EQ(error, 0x80000048u);
    EXPECT_EQ(text, "LINEERR_OPERATIONFAILED");
}

TEST(ConfigureProviderTest, ConfiguresOnlyOurProviderNeverAPrefixSibling) {
    CFakeTapi tapi = SeededTapi();
    EXPECT_EQ(ConfigureProvider(tapi, "QuellTAPIvox"), 1);
    EXPECT_EQ(tapi.calls, std::vector<std::string>{"config 3"});
    EXPECT_EQ(tapi.asked, std::vector<std::uint32_t>{1048});

    CFakeTapi onlySibling;
    onlySibling.providers = {{2, "QuellTAPIvoxOther.tsp"}};
    EXPECT_EQ(ConfigureProvider(onlySibling, "QuellTAPIvox"), 0);  // nothing configured is no success
    EXPECT_TRUE(onlySibling.calls.empty());

    CFakeTapi refused = SeededTapi();
    refused.configResult = kInvalParam;
    EXPECT_EQ(ConfigureProvider(refused, "QuellTAPIvox"), 0);
}

// A list longer than the first buffer, answered with STRUCTURETOOSMALL and with TAPI's own
// convention (0, needed above total, no entries): both are read again with the needed size.
TEST(ProviderListTest, ALongListIsReadAgainUnderBothConventions) {
    for (const bool tapiConvention : {false, true}) {
        CFakeTapi tapi;
        for (std::uint32_t i = 0; i < 120; ++i) tapi.providers.push_back({i + 1, "provider" + std::to_string(i) + ".tsp"});
        tapi.providers.push_back({500, "QuellTAPIvox.tsp"});
        tapi.tapiConvention = tapiConvention;
        const std::uint32_t needed = static_cast<std::uint32_t>(tapi.Build().size());
        ASSERT_GT(needed, 2000u);

        std::uint32_t error = 0;
        std::string text;
        EXPECT_EQ(RemoveProviderByName(tapi, error, text, "QuellTAPIvox"), 1) << tapiConvention;
        EXPECT_EQ(tapi.asked, (std::vector<std::uint32_t>{2000, needed}));
        tapi.asked.clear();
        EXPECT_EQ(ConfigureProvider(tapi, "QuellTAPIvox"), 1);
        EXPECT_EQ(tapi.asked, (std::vector<std::uint32_t>{1048, needed}));

        std::vector<SVyProviderEntry> entries;
        EXPECT_EQ(VyReadProviderList(tapi, 1048, entries), 0u);
        EXPECT_EQ(entries.size(), 121u);
    }
}

TEST(ProviderListTest, AListThatKeepsGrowingFailsAfterThreeRetries) {
    for (const bool tapiConvention : {false, true}) {
        CFakeTapi tapi = SeededTapi();
        tapi.tapiConvention = tapiConvention;
        tapi.growBy = 10;
        std::vector<SVyProviderEntry> entries{{1, "stale"}};
        EXPECT_EQ(VyReadProviderList(tapi, 30, entries), K_VYLINEERR_STRUCTURETOOSMALL);
        EXPECT_TRUE(entries.empty());
        EXPECT_EQ(tapi.asked.size(), 4u);
    }
}

TEST(ProviderListTest, EntriesOutsideTheUsedSizeAreSkipped) {
    CFakeTapi tapi = SeededTapi();
    std::swap(tapi.providers[0], tapi.providers[2]);  // ours first, and its offset corrupt
    tapi.corruptFirst = true;
    std::uint32_t error = 0;
    std::string text;
    EXPECT_EQ(RemoveProviderByName(tapi, error, text, "QuellTAPIvox"), 0);
    EXPECT_EQ(text, "VY_LINEERR_UNKNOWN");

    std::vector<unsigned char> list = tapi.Build();
    EXPECT_EQ(VyParseProviderList(list).size(), 2u);
    PutWord(list, 12, 0xFFFFFFFF);  // a count far beyond the entries
    EXPECT_EQ(VyParseProviderList(list).size(), 2u);
    PutWord(list, 8, 30);  // dwUsedSize that holds not even one entry
    EXPECT_TRUE(VyParseProviderList(list).empty());
    PutWord(list, 20, 0xFFFFFFF8);  // a list offset that wraps
    PutWord(list, 8, static_cast<std::uint32_t>(list.size()));
    EXPECT_TRUE(VyParseProviderList(list).empty());
}

}  // namespace
