#include "foundation/static_globals.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/crc32.h"

namespace {

std::vector<int> g_steps;  // +N built, -N destroyed

void Observe(int step, bool built) { g_steps.push_back(built ? step : -step); }

class RecordingApplication : public CVyApplicationObject {
public:
    RecordingApplication() : CVyApplicationObject("recording") { g_steps.push_back(100); }
    ~RecordingApplication() override { g_steps.push_back(-100); }
    void OnGlobalsEnding() override { g_steps.push_back(50); }
};

std::unique_ptr<CVyApplicationObject> MakeRecordingApplication() {
    return std::unique_ptr<CVyApplicationObject>(new RecordingApplication());
}

TEST(CVyStaticGlobals, BuildsInTheFixedOrderAndDestroysInReverse) {
    g_steps.clear();
    {
        CVyStaticGlobals globals(K_VYDELIVERABLE_PROVIDER, &MakeRecordingApplication, &Observe);
        EXPECT_EQ(g_steps, (std::vector<int>{100, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        ASSERT_NE(globals.GetApplication(), nullptr);
        EXPECT_EQ(globals.GetApplication()->GetName(), "recording");
        EXPECT_EQ(&globals.GetCRC32Table(), &VyCRC32Table());
        EXPECT_EQ(globals.LockTable().GetMaximum(), 255);
        EXPECT_EQ(globals.ProductInfo().GetFileBaseName(), "QuellTAPIvox");
        EXPECT_EQ(globals.ServerPath().Get(CVyServerPathTable::K_SERVER), "Server");
        g_steps.clear();
    }
    // The application object hears first that the globals go (it gives back its locks while
    // the lock table is there); the CRC table and the OS class are not destroyed; the
    // application object goes last.
    EXPECT_EQ(g_steps, (std::vector<int>{50, -9, -7, -6, -5, -4, -3, -1, -100}));
}

TEST(CVyStaticGlobals, ServiceProgramLayoutWithoutApplicationFactory) {
    CVyStaticGlobals globals(K_VYDELIVERABLE_SERVICE, nullptr);
    EXPECT_EQ(globals.GetApplication(), nullptr);
    EXPECT_EQ(globals.ProductInfo().GetVersionPath(), "Software\\VOSKARI\\QuellTAPIvox_CIDservice\\GEN\\V1.12");
}

}  // namespace
