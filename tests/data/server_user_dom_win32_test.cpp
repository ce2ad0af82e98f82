#include <string>

#include <gtest/gtest.h>

#include "data/server_user.h"
#include "dom_record_win32.h"

namespace {

using ServerUserDom = DomRecordFixture;

TEST_F(ServerUserDom, RoundTripCarriesTheFiveTextsAndLeavesTheLists) {
    CVyDataServerUser sent;
    sent.SetIdNumber(11);
    sent.SetLoginName("anna");
    sent.SetFirstName("J\xF6rg");
    sent.SetLastName("M_ller");
    sent.SetHostNameIp("pc-anna");
    sent.SetDeviceNmb("201");
    sent.DeviceNmbs().SetFromCommaText("202,203");
    CVyComputerIdent* ident = nullptr;
    ASSERT_EQ(sent.ComputerIdents().Add(ident, "pc", 0x7F000001u, 1), K_VYRES_OK);
    CVyComPtr<IXMLDOMNode> written = Write(sent);
    ASSERT_TRUE(written);
    EXPECT_EQ(Describe(written.Get()),
              "DATASERVERUSER id=11 loginname=anna firstname=J\xF6rg lastname=M_ller hostnameip=pc-anna devicenmb=201");

    CVyDataServerUser received;
    received.DeviceNmbs().SetFromCommaText("9");
    ASSERT_EQ(received.ComputerIdents().Add(ident, "own", 0x7F000002u, 2), K_VYRES_OK);
    ASSERT_EQ(received.ReadFromDOM(written.Get()), K_VYRES_OK);
    EXPECT_EQ(received.GetLoginName(), "anna");
    EXPECT_EQ(received.GetFirstName(), "J\xF6rg");
    EXPECT_EQ(received.GetLastName(), "M_ller");  // stored unchanged, not filtered
    EXPECT_EQ(received.GetHostNameIp(), "pc-anna");
    EXPECT_EQ(received.GetDeviceNmb(), "201");
    std::string devices;
    EXPECT_EQ(received.DeviceNmbs().GetCommaText(devices), "9");
    EXPECT_EQ(received.ComputerIdents().GetCount(), 1u);

    EXPECT_EQ(received.ReadFromDOM(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(received.WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
}

}  // namespace
