#include "foundation/os_version.h"

#include <gtest/gtest.h>

namespace {

TEST(VyOSClassFromVersion, EveryRowOfTheTable) {
    struct Case {
        std::uint32_t platform, major, minor, build;
        int osClass;
    };
    const Case cases[] = {
        // Windows 95 (4.0) by build.
        {K_VYOS_PLATFORM_WINDOWS, 4, 0, 949, 0},
        {K_VYOS_PLATFORM_WINDOWS, 4, 0, 950, 1},
        {K_VYOS_PLATFORM_WINDOWS, 4, 0, 951, 2},
        {K_VYOS_PLATFORM_WINDOWS, 4, 3, 1080, 2},
        {K_VYOS_PLATFORM_WINDOWS, 4, 9, 1081, 3},
        // Only the low 16 bits of the build count: Windows 9x keeps the version above them.
        {K_VYOS_PLATFORM_WINDOWS, 4, 0, 0x040003B6, 1},
        // Windows 98 (4.10).
        {K_VYOS_PLATFORM_WINDOWS, 4, 10, 1997, 0},
        {K_VYOS_PLATFORM_WINDOWS, 4, 10, 1998, 4},
        {K_VYOS_PLATFORM_WINDOWS, 4, 10, 1999, 5},
        {K_VYOS_PLATFORM_WINDOWS, 4, 10, 2182, 5},
        {K_VYOS_PLATFORM_WINDOWS, 4, 10, 2183, 6},
        // Windows Me (4.90) and what lies between.
        {K_VYOS_PLATFORM_WINDOWS, 4, 90, 3000, 7},
        {K_VYOS_PLATFORM_WINDOWS, 4, 50, 3000, 0},
        {K_VYOS_PLATFORM_WINDOWS, 5, 0, 950, 0},
        // Windows NT.
        {K_VYOS_PLATFORM_NT, 3, 51, 1057, 101},
        {K_VYOS_PLATFORM_NT, 3, 50, 807, 0},
        {K_VYOS_PLATFORM_NT, 4, 0, 1381, 102},
        {K_VYOS_PLATFORM_NT, 5, 0, 2195, 103},
        {K_VYOS_PLATFORM_NT, 5, 1, 2600, 104},
        {K_VYOS_PLATFORM_NT, 5, 2, 3790, 105},
        {K_VYOS_PLATFORM_NT, 5, 3, 0, 0},
        {K_VYOS_PLATFORM_NT, 6, 1, 7601, 0},
        {K_VYOS_PLATFORM_NT, 10, 0, 19045, 0},
        // Windows CE, Win32s and unknown platforms.
        {K_VYOS_PLATFORM_CE, 5, 0, 1, 201},
        {K_VYOS_PLATFORM_WIN32S, 3, 10, 0, 0},
        {7, 5, 1, 2600, 0},
    };
    for (const Case& c : cases) {
        VyOSVersion version;
        version.platformId = c.platform;
        version.major = c.major;
        version.minor = c.minor;
        version.build = c.build;
        EXPECT_EQ(VyOSClassFromVersion(version), c.osClass)
            << c.platform << " " << c.major << "." << c.minor << " build " << c.build;
    }
}

TEST(VyOSClassFromQuery, TakesTheReportedVersionOrZero) {
    const auto windowsXP = [](VyOSVersion& version) {
        version.platformId = K_VYOS_PLATFORM_NT;
        version.major = 5;
        version.minor = 1;
        version.build = 2600;
        return true;
    };
    // A failed query may have filled part of the record: it still counts as no version.
    const auto failing = [](VyOSVersion& version) {
        version.platformId = K_VYOS_PLATFORM_CE;
        return false;
    };
    EXPECT_EQ(VyOSClassFromQuery(windowsXP), 104);
    EXPECT_EQ(VyOSClassFromQuery(failing), 0);
    EXPECT_EQ(VyOSClassFromQuery(nullptr), 0);
}

// The kept class is the table's class of the version the platform reports (wine reports a
// current Windows NT); without a version it is 0.
TEST(VyGetOSClass, IsTheClassOfTheRunningVersion) {
    VyOSVersion version;
    const bool queried = VyQueryOSVersion(version);
#ifdef _WIN32
    ASSERT_TRUE(queried);
    EXPECT_EQ(version.platformId, K_VYOS_PLATFORM_NT);
    EXPECT_GE(version.major, 5u);
    EXPECT_EQ(VyGetOSClass(), VyOSClassFromVersion(version));
#else
    EXPECT_FALSE(queried);
    EXPECT_EQ(VyGetOSClass(), 0);
#endif
    EXPECT_EQ(VyGetOSClass(), VyGetOSClass());
}

}  // namespace
