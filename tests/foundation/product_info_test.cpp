#include "foundation/product_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CVyProductInfo, BothDeliverablesCarryTheirNamesAndRegistryKeys) {
    struct Row {
        int member;
        const char* provider;
        const char* service;
    };
    const Row rows[] = {
        {CVyProductInfo::K_MAKER_NAME, "VOSKARI", "VOSKARI"},
        {CVyProductInfo::K_SECOND_NAME, "TOOLS", "MarloGATE"},
        {CVyProductInfo::K_PRODUCT_NAME, "QuellTAPIvox", "QuellTAPIvox_CIDservice"},
        {CVyProductInfo::K_FILE_BASE_NAME, "QuellTAPIvox", "QuellTAPIvox_CIDservice"},
        {CVyProductInfo::K_COMPONENT_KEY, "TSP", "GEN"},
        {CVyProductInfo::K_VERSION_KEY, "V1.12", "V1.12"},
        {CVyProductInfo::K_FILE_EXTENSION, ".tsp", ".exe"},
        {CVyProductInfo::K_FILE_NAME, "QuellTAPIvox.tsp", "QuellTAPIvox_CIDservice.exe"},
        {CVyProductInfo::K_REGISTRY_ROOT, "SOFTWARE", "Software"},
        {CVyProductInfo::K_MAKER_KEY, "SOFTWARE\\VOSKARI", "Software\\VOSKARI"},
        {CVyProductInfo::K_PRODUCT_KEY, "SOFTWARE\\VOSKARI\\QuellTAPIvox", "Software\\VOSKARI\\QuellTAPIvox_CIDservice"},
        {CVyProductInfo::K_COMPONENT_PATH, "SOFTWARE\\VOSKARI\\QuellTAPIvox\\TSP",
         "Software\\VOSKARI\\QuellTAPIvox_CIDservice\\GEN"},
        {CVyProductInfo::K_VERSION_PATH, "SOFTWARE\\VOSKARI\\QuellTAPIvox\\TSP\\V1.12",
         "Software\\VOSKARI\\QuellTAPIvox_CIDservice\\GEN\\V1.12"},
        {13, "", ""},
        {CVyProductInfo::K_THEMES_FOLDER, "Themes", "Themes"},
        {CVyProductInfo::K_THEMES_SUBFOLDER, "", ""},
        {CVyProductInfo::K_IMAGES_FOLDER, "Images", "Images"},
        {CVyProductInfo::K_GUI_SUFFIX, "_GUI", "_GUI"},
        {CVyProductInfo::K_CONTACT_SUFFIX, "_CONTACT", "_CONTACT"},
        {19, "", ""},
        {26, "", ""},
        {CVyProductInfo::K_CALLS_FOLDER, "Calls", "Calls"},
        {CVyProductInfo::K_CALL_SUFFIX, "_CALL", "_CALL"},
        {CVyProductInfo::K_APPLICATION_SUFFIX, "APP", "APP"},
        {CVyProductInfo::K_APPLICATIONS_FOLDER, "Applications", "Applications"},
        {31, "", ""},
        {CVyProductInfo::K_PRODUCT_KEY_NAME, "QuellTAPIvox", ""},
        {33, "", ""},
        {-1, "", ""},
    };
    const CVyProductInfo provider(K_VYDELIVERABLE_PROVIDER);
    const CVyProductInfo service(K_VYDELIVERABLE_SERVICE);
    for (const Row& row : rows) {
        EXPECT_EQ(provider.Get(row.member), row.provider) << "member " << row.member;
        EXPECT_EQ(service.Get(row.member), row.service) << "member " << row.member;
    }
    EXPECT_EQ(provider.GetVersionPath(), "SOFTWARE\\VOSKARI\\QuellTAPIvox\\TSP\\V1.12");
    EXPECT_EQ(service.GetFileBaseName(), "QuellTAPIvox_CIDservice");
}

TEST(CVyProductInfo, ProviderFilesLieInTheProductFolderOfTheDataFolder) {
    const CVyProductInfo provider(K_VYDELIVERABLE_PROVIDER);
    const std::string data = "C:\\ProgramData\\VOSKARI";
    EXPECT_EQ(provider.BuildSettingsFilePath(data), data + "\\QuellTAPIvox\\QuellTAPIvox.xml");
    EXPECT_EQ(provider.BuildGUIFilePath(data), data + "\\QuellTAPIvox\\QuellTAPIvox_GUI.xml");
    EXPECT_EQ(provider.BuildApplicationFilePath(data), data + "\\QuellTAPIvox\\QuellTAPIvoxAPP.xml");
    // Without a data folder there is no file, rather than one at the root of the drive.
    EXPECT_EQ(provider.BuildSettingsFilePath(""), "");
    EXPECT_EQ(provider.BuildGUIFilePath(""), "");
}

TEST(PathTables, FrameworkTablesHoldTheirNamesAndJoinedPaths) {
    const CVyClientPathTable client;
    const char* const clientNames[] = {"VOSKARI", "MarloGATE", "Client", "V1.0", "Software", "Software\\VOSKARI",
                                       "Software\\VOSKARI\\MarloGATE", "Software\\VOSKARI\\MarloGATE\\Client",
                                       "Software\\VOSKARI\\MarloGATE\\Client\\V1.0"};
    ASSERT_EQ(CVyClientPathTable::K_COUNT, 9);
    for (int i = 0; i < CVyClientPathTable::K_COUNT; ++i) EXPECT_EQ(client.Get(i), clientNames[i]) << i;

    const CVyServerPathTable server;
    const char* const serverNames[] = {"VOSKARI", "MarloGATE", "server", "Administration", "Server", "V1.0", "",
                                       "Software", "Software\\VOSKARI", "Software\\VOSKARI\\MarloGATE",
                                       "Software\\VOSKARI\\MarloGATE\\Server",
                                       "Software\\VOSKARI\\MarloGATE\\Server\\V1.0"};
    ASSERT_EQ(CVyServerPathTable::K_COUNT, 12);
    for (int i = 0; i < CVyServerPathTable::K_COUNT; ++i) EXPECT_EQ(server.Get(i), serverNames[i]) << i;
    // The service program's dialog description.
    EXPECT_EQ(server.Get(CVyServerPathTable::K_PRODUCT) + "_" + server.Get(CVyServerPathTable::K_SERVER) + ".dlg",
              "MarloGATE_Server.dlg");

    CVyProviderPathTable provider;
    const char* const providerNames[] = {"VOSKARI", "MarloGATE", "TSP", "V1.0", "MarloGATEtsp", "MarloGATEtsp.tsp",
                                         "Line", "NumLines", "Software", "Software\\VOSKARI",
                                         "Software\\VOSKARI\\MarloGATE", "Software\\VOSKARI\\MarloGATE\\TSP",
                                         "Software\\VOSKARI\\MarloGATE\\TSP\\V1.0", "ClientPort", ""};
    ASSERT_EQ(CVyProviderPathTable::K_COUNT, 15);
    for (int i = 0; i < CVyProviderPathTable::K_COUNT; ++i) EXPECT_EQ(provider.Get(i), providerNames[i]) << i;
    EXPECT_EQ(provider.GetLineDeviceIdBase(), 0u);
    EXPECT_EQ(provider.GetCompletionProc(), nullptr);
    for (char byte : provider.Buffer()) ASSERT_EQ(byte, 0);
    provider.TraceText() += "12:00:00.000 line\r\n";
    EXPECT_EQ(provider.Get(CVyProviderPathTable::K_TRACE_TEXT), "12:00:00.000 line\r\n");

    const CVyFolderNamesTable folders;
    const char* const folderNames[] = {"VOSKARI", "MarloGATE", "", "Themes", "", "Images",
                                       "",        "_GUI",      "Calls", "_CALL", "APP", "Applications"};
    ASSERT_EQ(CVyFolderNamesTable::K_COUNT, 12);
    for (int i = 0; i < CVyFolderNamesTable::K_COUNT; ++i) EXPECT_EQ(folders.Get(i), folderNames[i]) << i;
}

}  // namespace
