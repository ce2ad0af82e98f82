#include <string>

#include <gtest/gtest.h>

#include "data/user.h"
#include "dom_record_win32.h"

namespace {

using UserDom = DomRecordFixture;

TEST_F(UserDom, RoundTripCarriesEveryFieldWithTheIdNumber) {
    CVyDataUser sent;
    sent.SetIdNumber(42);
    sent.SetScreenName("anna");
    sent.SetFirstName("J\xF6rg");
    sent.SetLastName("M\xFCller <&> [1]");
    sent.SetPhoneNumberOut("201");
    sent.SetPhoneNumberOutPrefix("*");
    sent.SetPhoneNumberOutSuffix("#");
    sent.SetPhoneNumberIn("*201#");
    sent.SetIdImage(7);
    sent.SetTimeoutDisconnected(600, 10);
    sent.SetChangeDataAutomatically(1);
    CVyComPtr<IXMLDOMNode> written = Write(sent);
    ASSERT_TRUE(written);
    EXPECT_EQ(Describe(written.Get()),
              "DATAUSER id=42 screenname=anna firstname=J\xF6rg lastname=M\xFCller <&> [1] phonenumberout=201"
              " phonenumberoutprefix=* phonenumberoutsuffix=# phonenumberin=*201# idimage=7"
              " timeoutdisconnected_ms=600 flagchangedataautomaticaly=TRUE flagusebuddyprefixsuffix=FALSE");

    CVyDataUser received;
    ASSERT_EQ(received.ReadFromDOM(written.Get()), K_VYRES_OK);
    EXPECT_EQ(received.GetIdentifier(), "anna;201");
    EXPECT_EQ(received.GetFirstName(), "J\xF6rg");
    // The names pass the record filter, which drops the brackets.
    EXPECT_EQ(received.GetLastName(), "M\xFCller <&> 1");
    EXPECT_EQ(received.GetPhoneNumberOutPrefix(), "*");
    EXPECT_EQ(received.GetPhoneNumberOutSuffix(), "#");
    EXPECT_EQ(received.GetPhoneNumberIn(), "*201#");
    EXPECT_EQ(received.GetIdImage(), 7u);
    EXPECT_EQ(received.GetTimeoutDisconnected(), 600);
    EXPECT_EQ(received.GetChangeDataAutomatically(), 1);
    EXPECT_EQ(received.GetUseBuddyPrefixSuffix(), 0);
}

TEST_F(UserDom, ReaderAppliesTheSettersAndNullPointersAreRefused) {
    ASSERT_TRUE(Load("<DATAUSER id=\"1\"><screenname> an_na </screenname><timeoutdisconnected_ms>9000"
                     "</timeoutdisconnected_ms><flagusebuddyprefixsuffix>true</flagusebuddyprefixsuffix>"
                     "</DATAUSER>"));
    CVyComPtr<IXMLDOMElement> element = DocumentElement();
    ASSERT_TRUE(element);
    CVyDataUser user;
    user.SetLastName("kept");
    ASSERT_EQ(user.ReadFromDOM(element.Get()), K_VYRES_OK);
    EXPECT_EQ(user.GetScreenName(), "anna");
    EXPECT_EQ(user.GetTimeoutDisconnectedText(), "2000");
    EXPECT_EQ(user.GetUseBuddyPrefixSuffix(), 0);
    EXPECT_EQ(user.GetUseBuddyPrefixSuffixText(), "true");
    EXPECT_EQ(user.GetLastName(), "kept");
    // The DOM form's id is the writer's; the reader leaves the record's number alone.
    EXPECT_EQ(user.GetIdNumber(), 0u);

    EXPECT_EQ(user.ReadFromDOM(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(user.WriteToDOM(nullptr, element.Get()), K_VYRES_POINTER);
    EXPECT_EQ(user.WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
    EXPECT_EQ(user.GetResult(), K_VYRES_POINTER);
}

}  // namespace
