#include <string>

#include <gtest/gtest.h>

#include "data/advertising.h"
#include "dom_record_win32.h"

namespace {

using AdvertizingDom = DomRecordFixture;

// The DOM form of both records is the shared one: the element with its id number only,
// and a reader that stores nothing.
TEST_F(AdvertizingDom, BothRecordsWriteTheirElementWithTheIdNumberOnly) {
    CVyDataAdvertizeEntry entry(nullptr, 66);
    entry.SetIdentifier("ad");
    entry.SetGroupId(3);
    CVyComPtr<IXMLDOMNode> written = Write(entry);
    ASSERT_TRUE(written);
    EXPECT_EQ(Describe(written.Get()), "ADVERTIZENTRY id=66");
    CVyDataAdvertizeEntry received;
    EXPECT_EQ(received.ReadFromDOM(written.Get()), K_VYRES_OK);
    EXPECT_EQ(received.GetGroupId(), 0u);
    EXPECT_EQ(received.GetIdentifier(), "");

    CVyDataAdvertizePreferences preferences(nullptr, 65);
    preferences.SetUrlSource("http://ads.local/");
    written = Write(preferences);
    ASSERT_TRUE(written);
    EXPECT_EQ(Describe(written.Get()), "ADVERTIZEPREFERENCES id=65");
    CVyDataAdvertizePreferences readBack;
    EXPECT_EQ(readBack.ReadFromDOM(written.Get()), K_VYRES_OK);
    EXPECT_EQ(readBack.GetUrlSource(), "");

    EXPECT_EQ(readBack.ReadFromDOM(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(entry.WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
}

}  // namespace
