// Where the provider keeps its files: the common application-data folder, the machine's
// shell folder that overrides it, and the all-users fallback from the default user's
// "AppData", through a scripted system.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tsp/provider_folders.h"

namespace {

class FakeSystem : public IVyProviderSystem {
public:
    std::map<std::string, std::string> environment{{"%USERPROFILE%", "C:\\Users\\Anna"},
                                                   {"%AppData%", "C:\\Users\\Anna\\AppData\\Roaming"},
                                                   {"%ALLUSERSPROFILE%", "C:\\ProgramData"},
                                                   {"%SystemRoot%", "C:\\Windows"},
                                                   {"%SystemDirectory%", "C:\\Windows\\System32"}};
    std::string common;
    std::string machineValue;       // "Common AppData"; empty: not set
    std::string defaultUserValue;   // "AppData" of the default user; empty: not set
    bool defaultUserKey = true;

    bool Expand(const std::string& text, std::string& expanded) override {
        auto found = environment.find(text);
        if (found != environment.end()) {
            expanded = found->second;
            return true;
        }
        if (text.find('%') == std::string::npos) {
            expanded = text;
            return true;
        }
        return false;
    }
    bool CommonAppData(std::string& folder) override {
        folder = common;
        return !common.empty();
    }
    bool ReadText(bool machine, const std::string&, const std::string&, std::string& value, bool& keyOpened,
                  std::string& error) override {
        keyOpened = machine || defaultUserKey;
        if (!keyOpened) {
            error = "The system cannot find the file specified.";
            return false;
        }
        value = machine ? machineValue : defaultUserValue;
        return !value.empty();
    }
    std::string ModulePath() override { return "C:\\Windows\\System32\\QuellTAPIvox.tsp"; }
};

TEST(ProviderFolders, TheFilesLieInTheProductFolderOfTheCommonDataFolder) {
    FakeSystem system;
    system.common = "F";
    CVyProviderFolders folders;
    EXPECT_EQ(VyResolveDataFolder(system, folders), K_VYRES_OK);
    VyBuildProviderPaths(folders, "QuellTAPIvox");
    EXPECT_EQ(folders.dataFolder, "F");
    EXPECT_EQ(folders.settingsFile, "F\\QuellTAPIvox\\QuellTAPIvox.xml");
    EXPECT_EQ(folders.guiFile, "F\\QuellTAPIvox\\QuellTAPIvox_GUI.xml");
    EXPECT_EQ(folders.applicationFile, "F\\QuellTAPIvox\\QuellTAPIvoxAPP.xml");
    EXPECT_EQ(folders.moduleFolder, "C:\\Windows\\System32");
}

TEST(ProviderFolders, TheFolderComesFromTheShellTheMachineOrTheDefaultUser) {
    struct Case {
        const char* name;
        const char* common;
        const char* machine;
        const char* defaultUser;
        bool defaultUserKey;
        const char* folder;
    };
    const Case cases[] = {
        {"the shell", "C:\\ProgramData", "", "", true, "C:\\ProgramData"},
        {"the machine's shell folder wins", "C:\\ProgramData", "%ALLUSERSPROFILE%", "", true, "C:\\ProgramData"},
        {"the machine's shell folder alone", "", "D:\\Shared", "", true, "D:\\Shared"},
        {"the all-users fallback", "", "", "%USERPROFILE%\\Application Data", true,
         "C:\\ProgramData\\Application Data"},
        {"the fallback keeps one part", "", "", "%USERPROFILE%\\Local Settings\\Data", true,
         "C:\\ProgramData\\Local Settings"},
        {"nothing anywhere", "", "", "", false, ""},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        system.common = c.common;
        system.machineValue = c.machine;
        system.defaultUserValue = c.defaultUser;
        system.defaultUserKey = c.defaultUserKey;
        CVyProviderFolders folders;
        VyResolveDataFolder(system, folders);
        EXPECT_EQ(folders.dataFolder, c.folder) << c.name;
        if (!c.defaultUserKey) {
            EXPECT_FALSE(folders.lastErrorText.empty()) << c.name;
        }
    }
}

TEST(ProviderFolders, AVariableThatCannotBeExpandedIsReportedButTheStepsGoOn) {
    FakeSystem system;
    system.environment.erase("%SystemDirectory%");
    system.common = "C:\\ProgramData";
    CVyProviderFolders folders;
    EXPECT_EQ(VyResolveDataFolder(system, folders), K_VYRES_FAIL);
    EXPECT_EQ(folders.dataFolder, "C:\\ProgramData");
    EXPECT_EQ(folders.userProfile, "C:\\Users\\Anna");
}

}  // namespace

TEST(ProviderFolders, TheProductFolderIsFoundOnlyWhereThereIsADataFolder) {
    FakeSystem system;
    system.common = "F";
    EXPECT_EQ(VyFindProductFolder(system, "QuellTAPIvox"), "F\\QuellTAPIvox");
    FakeSystem none;
    none.defaultUserKey = false;
    EXPECT_EQ(VyFindProductFolder(none, "QuellTAPIvox"), "");
}
