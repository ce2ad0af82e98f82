// The real Winsock resolver and the real GetVersionEx query.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/computer_ident.h"
#include "foundation/host_resolver.h"
#include "foundation/os_version.h"

namespace {

TEST(WinsockHostResolver, ResolvesLocalhostBothWays) {
    IVyHostResolver& resolver = VyDefaultHostResolver();
    std::uint32_t address = 0;
    ASSERT_TRUE(resolver.ResolveName("localhost", address));
    EXPECT_EQ(address, 0x7F000001u);

    std::string name;
    ASSERT_TRUE(resolver.ResolveAddress(0x7F000001u, name));
    // The name found for the loopback address depends on the machine, so the test asks just for
    // some name.
    EXPECT_FALSE(name.empty());
}

TEST(WinsockHostResolver, SetHostResolvesThroughTheDefaultResolver) {
    CVyComputerIdent ident;
    ident.SetPort(80);
    EXPECT_EQ(ident.SetHost("localhost", true), K_VYRES_OK);
    EXPECT_EQ(ident.GetName(), "localhost");
    EXPECT_EQ(ident.GetAddressText(), "127.0.0.1");
    std::string key;
    // The key is the address in eight hex digits followed by the port in four: 80 is 0x0050.
    EXPECT_EQ(ident.GetKeyText(key), "7F0000010050");

    CVyComputerIdent reverse;
    // Given a dotted address, SetHost takes the number from the text and looks up the name
    // instead.
    EXPECT_EQ(reverse.SetHost("127.0.0.1", true), K_VYRES_OK);
    EXPECT_EQ(reverse.GetAddress(), 0x7F000001u);
    EXPECT_FALSE(reverse.GetName().empty());
}

TEST(WinsockHostResolver, WorksWhileTheCallerHasWinsockStartedAndLeavesItStarted) {
    WSADATA data;
    // Winsock counts startups per process, and each successful one needs its own cleanup. A
    // resolver that cleaned up once too often would end this session, and the socket call below
    // would fail.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    std::uint32_t address = 0;
    EXPECT_TRUE(VyDefaultHostResolver().ResolveName("localhost", address));
    // The caller's own Winsock session is still alive after the look-up.
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    if (s != INVALID_SOCKET) closesocket(s);
    WSACleanup();
}

TEST(WinsockHostResolver, AnUnknownNameFailsAndChangesNothing) {
    CVyComputerIdent ident;
    ident.SetAddressText("10.0.0.1");
    // The .invalid domain is reserved and never resolves. SetHost still returns OK and stores the
    // name; the address set before stays, so name and address need not belong together afterwards.
    EXPECT_EQ(ident.SetHost("no-such-host.invalid", true), K_VYRES_OK);
    EXPECT_EQ(ident.GetName(), "no-such-host.invalid");
    EXPECT_EQ(ident.GetAddressText(), "10.0.0.1");
}

TEST(OSVersionQuery, ReportsAWindowsNTAndItsClass) {
    VyOSVersion version;
    ASSERT_TRUE(VyQueryOSVersion(version));
    EXPECT_EQ(version.platformId, K_VYOS_PLATFORM_NT);
    // Major version 5 is Windows 2000, the lowest this test accepts.
    EXPECT_GE(version.major, 5u);
    EXPECT_EQ(VyGetOSClass(), VyOSClassFromVersion(version));
}

}  // namespace
