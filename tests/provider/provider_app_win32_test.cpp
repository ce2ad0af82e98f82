// The provider's application object in a process of its own (this test program is its
// static globals' owner): it initialises once, finds its files through the system seam,
// starts the TSP manager only once while it runs, stops every thread it started and starts
// again after a shutdown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "provider/provider_entry.h"
#include "tsp/provider_app_win32.h"
#include "tsp/tsp_manager_win32.h"

namespace {

class FixedSystem : public IVyProviderSystem {
public:
    bool Expand(const std::string& text, std::string& expanded) override {
        expanded = text == "%ALLUSERSPROFILE%" ? "C:\\ProgramData" : "C:\\Users\\Anna";
        return true;
    }
    bool CommonAppData(std::string& folder) override {
        folder = "C:\\VyTests\\CommonData";
        return true;
    }
    bool ReadText(bool, const std::string&, const std::string&, std::string&, bool& keyOpened, std::string&) override {
        keyOpened = true;
        return false;
    }
    std::string ModulePath() override { return "C:\\Windows\\System32\\QuellTAPIvox.tsp"; }
};

FixedSystem g_system;

}  // namespace

std::unique_ptr<CVyApplicationObject> VyCreateProviderApplication() {
    return std::unique_ptr<CVyApplicationObject>(new CVyCTItspSNOM_00App(&g_system));
}

namespace {

CVyCTItspSNOM_00App& App() {
    VyRegisterProviderLayers();
    CVyCTItspSNOM_00App* app = VyProviderApp();
    EXPECT_NE(app, nullptr);
    app->EnsureInitialised();
    return *app;
}

TEST(ProviderApp, TheFilesLieBelowTheCommonDataFolder) {
    CVyCTItspSNOM_00App& app = App();
    EXPECT_EQ(app.GetFolders().settingsFile, "C:\\VyTests\\CommonData\\QuellTAPIvox\\QuellTAPIvox.xml");
    EXPECT_EQ(app.GetFolders().guiFile, "C:\\VyTests\\CommonData\\QuellTAPIvox\\QuellTAPIvox_GUI.xml");
    EXPECT_EQ(app.GetFolders().moduleFolder, "C:\\Windows\\System32");
}

TEST(ProviderApp, TheManagerStartsOnceStopsWithEverythingAndStartsAgain) {
    CVyCTItspSNOM_00App& app = App();
    ASSERT_EQ(app.StartTSPManager(), K_VYRES_OK);
    CVyTSPManagerSNOM* first = app.GetRunningTSPManager();
    ASSERT_NE(first, nullptr);
    // A second start while it runs makes nothing.
    EXPECT_EQ(app.StartTSPManager(), K_VYRES_FAIL);
    EXPECT_EQ(app.GetRunningTSPManager(), first);
    EXPECT_EQ(app.EnsureManagersStarted(), K_VYRES_OK);
    EXPECT_EQ(app.GetRunningTSPManager(), first);

    // The shutdown: the manager is asked to end, then every thread is waited for.
    LONG result = 1;
    app.GetBase().ProviderShutdown(&result, 0x20002, 7);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(app.StopAll(), K_VYRES_OK);
    EXPECT_FALSE(app.HasTSPManager());

    // The telephony service may start the provider again in the same process.
    EXPECT_EQ(app.EnsureManagersStarted(), K_VYRES_OK);
    EXPECT_TRUE(app.HasTSPManager());
    app.GetBase().ProviderShutdown(&result, 0x20002, 7);
    EXPECT_EQ(app.StopAll(), K_VYRES_OK);
}

TEST(ProviderApp, TraceLinesComeNewestFirst) {
    CVyCTItspSNOM_00App& app = App();
    app.AppendTraceLine("S", "first");
    app.AppendTraceLine("", "second");
    const std::string trace = app.GetTraceBuffer();
    const std::size_t second = trace.find("> second\r\n");
    const std::size_t first = trace.find("[S] first\r\n");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);
    EXPECT_EQ(trace[0], '<');
}

}  // namespace
