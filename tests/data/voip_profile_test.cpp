#include "data/voip_profile.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/secret_store.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

void FillVoIP(CVyDataVoIPprofile& voip) {
    voip.SetDisplayName("Office line");
    voip.SetVoIPId("201@pbx.local");
    voip.SetAuthenticateId("201-auth");
    voip.SetAuthenticatePassword("sip&pass<word>");
    voip.SIPServer().Set("pbx.local", 0x0A000001u, 5060);
    voip.SIPServer().SetIdentifier("sip");
    voip.STUNServer().Set("stun.local", 0x0A000002u, 3478);
    voip.SetUse(1);
    voip.SetXMLExtension("<codec prio=\"1\">g722</codec><dtmf>rfc2833</dtmf>");
    voip.SetCarriedValue1(11);
    voip.SetCarriedValue2(22);
    voip.SetIdNumber(0x63);
}

std::string WriteVoIP(CVyDataVoIPprofile& voip, VyResult expected = K_VYRES_OK) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(voip.WriteToXML(node, &tree, tree.GetOrCreateRoot()), expected);
    EXPECT_NE(node, nullptr);
    return TreeText(tree);
}

VyResult ReadVoIP(CVyDataVoIPprofile& voip, const std::string& text) {
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    if (!node) return K_VYRES_POINTER;
    return voip.ReadFromXML(node);
}

TEST(DataVoIPprofile, ResetValues) {
    CVyDataVoIPprofile voip;
    EXPECT_EQ(voip.GetDataType(), K_VYDT_TP_DTHDLR_DATAVOIPPROFILE);
    EXPECT_EQ(voip.GetIdentifier(), "");
    EXPECT_EQ(voip.GetUse(), 0);
    EXPECT_EQ(voip.SIPServer().GetElementName(), "K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG");
    EXPECT_EQ(voip.STUNServer().GetElementName(), "K_DATAVOIPPROFILE_COMPUTERIDENT_STUNSERVER_TAG");
    FillVoIP(voip);
    voip.Reset();
    EXPECT_EQ(voip.GetDataType(), K_VYDT_TP_DTHDLR_DATAVOIPPROFILE);
    EXPECT_EQ(voip.GetIdNumber(), 0u);
    EXPECT_EQ(voip.GetVoIPId(), "");
    EXPECT_EQ(voip.GetAuthenticatePassword(), "");
    EXPECT_EQ(voip.GetXMLExtension(), "");
    EXPECT_EQ(voip.SIPServer().GetAddress(), 0u);
    EXPECT_EQ(voip.SIPServer().GetElementName(), "K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG");
    EXPECT_EQ(voip.GetCarriedValue1(), 0u);
}

TEST(DataVoIPprofile, RoundTripThroughTextCarriesEveryField) {
    CVyDataVoIPprofile sent;
    FillVoIP(sent);
    const std::string text = WriteVoIP(sent);
    // The password is stored protected, never in clear.
    EXPECT_EQ(text.find("sip&pass"), std::string::npos) << text;
    EXPECT_NE(text.find("<authenticatepassword>DPAPI:"), std::string::npos) << text;

    CVyDataVoIPprofile received;
    ASSERT_EQ(ReadVoIP(received, text), K_VYRES_OK) << text;
    EXPECT_EQ(received.GetDisplayName(), "Office line");
    EXPECT_EQ(received.GetVoIPId(), "201@pbx.local");
    EXPECT_EQ(received.GetAuthenticateId(), "201-auth");
    EXPECT_EQ(received.GetAuthenticatePassword(), "sip&pass<word>");
    EXPECT_TRUE(received.SIPServer().IsEqual(sent.SIPServer()));
    EXPECT_EQ(received.SIPServer().GetIdentifier(), "sip");
    EXPECT_TRUE(received.STUNServer().IsEqual(sent.STUNServer()));
    EXPECT_EQ(received.GetUse(), 1);
    EXPECT_EQ(received.GetXMLExtension(), "<codec prio=\"1\">g722</codec><dtmf>rfc2833</dtmf>");
    // The carried values travel only inside the process.
    EXPECT_EQ(received.GetCarriedValue1(), 0u);
    EXPECT_EQ(received.GetCarriedValue2(), 0u);
}

TEST(DataVoIPprofile, WritesFieldsInOrder) {
    CVyDataVoIPprofile voip;
    FillVoIP(voip);
    const std::string text = WriteVoIP(voip);
    const char* const order[] = {
        "<DATAVOIPPROFILE identifier=\"Office line\">",
        "<displayablename>Office line</displayablename>",
        "<voipid>201@pbx.local</voipid>",
        "<authenticateid>201-auth</authenticateid>",
        "<authenticatepassword>DPAPI:",
        "<flaguse>TRUE</flaguse>",
        "<xmlextension><codec prio=\"1\">g722</codec><dtmf>rfc2833</dtmf></xmlextension>",
        "<K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG identifier=\"sip\">",
        "<K_DATAVOIPPROFILE_COMPUTERIDENT_STUNSERVER_TAG identifier=\"\">",
    };
    std::size_t at = 0;
    for (const char* piece : order) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " in " << text;
        at = found;
    }
}

TEST(DataVoIPprofile, ExtensionMarkupAndPlainTextComeBackAsWritten) {
    const char* const extensions[] = {
        "<codec prio=\"1\">g722</codec>",
        "<a><b><c>deep</c></b><d>x</d></a>",
        "plain text",
        "",
    };
    for (const char* extension : extensions) {
        CVyDataVoIPprofile sent;
        sent.SetDisplayName("x");
        sent.SetXMLExtension(extension);
        EXPECT_EQ(CVyDataVoIPprofile::CheckXMLExtension(extension), K_VYRES_OK) << extension;
        const std::string text = WriteVoIP(sent);
        CVyDataVoIPprofile received;
        received.SetXMLExtension("before");
        ASSERT_EQ(ReadVoIP(received, text), K_VYRES_OK) << text;
        EXPECT_EQ(received.GetXMLExtension(), extension) << text;
    }
}

TEST(DataVoIPprofile, ExtensionThatWouldBreakOrRewriteTheDocumentIsNotWritten) {
    std::string deep;
    for (int i = 0; i <= K_VYDATAVOIPPROFILE_MAX_EXTENSION_DEPTH; ++i) deep = "<n>" + deep + "</n>";
    const std::string cases[] = {
        // Closes the extension and smuggles an element into the record.
        "</xmlextension><authenticateid>evil</authenticateid><xmlextension>",
        "</xmlextension></DATAVOIPPROFILE><DATAVOIPPROFILE identifier=\"evil\">",
        "<unclosed>",
        "a < b",
        "<a></b>",
        "<a>1</a></a>",
        // Parses, but would come back as "<a>x</a>".
        "<a k='v'>x</a>",
        deep,
    };
    for (const std::string& extension : cases) {
        EXPECT_EQ(CVyDataVoIPprofile::CheckXMLExtension(extension), K_VYRES_FAIL) << extension;
        CVyDataVoIPprofile sent;
        sent.SetDisplayName("x");
        sent.SetAuthenticateId("good");
        sent.SetXMLExtension(extension);
        const std::string text = WriteVoIP(sent, K_VYRES_FAIL);
        EXPECT_EQ(text.find("xmlextension"), std::string::npos) << text;
        // The rest of the record is written and reads back as one record.
        CVyXMLDocument tree;
        ASSERT_EQ(tree.Parse(text), K_VYRES_OK) << text;
        ASSERT_EQ(tree.GetRoot()->Children().size(), 1u) << text;
        CVyDataVoIPprofile received;
        ASSERT_EQ(received.ReadFromXML(tree.GetRoot()->Children().front()), K_VYRES_OK) << text;
        EXPECT_EQ(received.GetAuthenticateId(), "good");
        EXPECT_EQ(received.GetIdentifier(), "x");
    }
    // Just deep enough is fine.
    std::string deepest = "x";
    for (int i = 0; i < K_VYDATAVOIPPROFILE_MAX_EXTENSION_DEPTH; ++i) deepest = "<n>" + deepest + "</n>";
    EXPECT_EQ(CVyDataVoIPprofile::CheckXMLExtension(deepest), K_VYRES_OK);
}

TEST(DataVoIPprofile, DisplayNameNeedingEncodingRoundTrips) {
    CVyDataVoIPprofile sent;
    sent.SetDisplayName("B\xFCro <1> & Co");
    const std::string text = WriteVoIP(sent);
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);
    ASSERT_NE(node, nullptr);
    CVyXMLData* attribute = nullptr;
    ASSERT_EQ(VyXMLFindAttribute(attribute, node, "identifier"), K_VYRES_OK) << text;
    EXPECT_EQ(attribute->GetContent(), "B\xFCro <1> & Co") << text;
    CVyDataVoIPprofile received;
    ASSERT_EQ(received.ReadFromXML(node), K_VYRES_OK) << text;
    EXPECT_EQ(received.GetDisplayName(), "B\xFCro <1> & Co");
}

TEST(DataVoIPprofile, ElementOverridesIdentifierAndUnknownChildrenAreIgnored) {
    CVyDataVoIPprofile voip;
    ASSERT_EQ(ReadVoIP(voip, "<DATAVOIPPROFILE identifier=\"from-attribute\">"
                             "<unknown><x>1</x></unknown><other>2</other>"
                             "<displayablename>from-element</displayablename>"
                             "<flaguse>true</flaguse></DATAVOIPPROFILE>"),
              K_VYRES_OK);
    EXPECT_EQ(voip.GetDisplayName(), "from-element");
    // Only the exact "TRUE" is yes.
    EXPECT_EQ(voip.GetUse(), 0);
}

TEST(DataVoIPprofile, ReadNeedsTheIdentifierAndKeepsWhatIsMissing) {
    CVyDataVoIPprofile voip;
    FillVoIP(voip);
    EXPECT_EQ(ReadVoIP(voip, "<DATAVOIPPROFILE><voipid>999</voipid></DATAVOIPPROFILE>"), K_VYRES_NOTFOUND);
    EXPECT_EQ(voip.GetVoIPId(), "201@pbx.local");
    // The node's name is not checked; members without an element keep their values.
    ASSERT_EQ(ReadVoIP(voip, "<OTHER identifier=\"y\"><voipid>999</voipid></OTHER>"), K_VYRES_OK);
    EXPECT_EQ(voip.GetDisplayName(), "y");
    EXPECT_EQ(voip.GetVoIPId(), "999");
    EXPECT_EQ(voip.GetAuthenticatePassword(), "sip&pass<word>");
    EXPECT_EQ(voip.GetXMLExtension(), "<codec prio=\"1\">g722</codec><dtmf>rfc2833</dtmf>");
    EXPECT_EQ(voip.ReadFromXML(nullptr), K_VYRES_POINTER);
    // A legacy clear-text password is taken as it stands.
    ASSERT_EQ(ReadVoIP(voip, "<DATAVOIPPROFILE identifier=\"y\"><authenticatepassword>old&lt;pw"
                             "</authenticatepassword></DATAVOIPPROFILE>"),
              K_VYRES_OK);
    EXPECT_EQ(voip.GetAuthenticatePassword(), "old<pw");
}

TEST(DataVoIPprofile, ServerIdentityFailureBecomesTheResult) {
    CVyDataVoIPprofile voip;
    // A server identity without its "identifier" attribute cannot be read.
    EXPECT_EQ(ReadVoIP(voip, "<DATAVOIPPROFILE identifier=\"y\"><K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG>"
                             "<ipaddr>10.0.0.1</ipaddr></K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG>"
                             "<voipid>201</voipid></DATAVOIPPROFILE>"),
              K_VYRES_NOTFOUND);
    EXPECT_EQ(voip.GetVoIPId(), "201");
    EXPECT_EQ(voip.SIPServer().GetAddress(), 0u);
}

TEST(DataVoIPprofile, CloneAndCopyToTakeEveryMember) {
    CVyDataVoIPprofile source;
    FillVoIP(source);
    int owner = 0;
    source.SetOwner(&owner);
    std::unique_ptr<CVyData> clone;
    ASSERT_EQ(source.Clone(clone), 1);
    CVyDataVoIPprofile target;
    ASSERT_EQ(source.CopyTo(&target), 1);
    for (const CVyDataVoIPprofile* copy : {static_cast<const CVyDataVoIPprofile*>(clone.get()),
                                           static_cast<const CVyDataVoIPprofile*>(&target)}) {
        EXPECT_EQ(copy->GetDataType(), K_VYDT_TP_DTHDLR_DATAVOIPPROFILE);
        EXPECT_EQ(copy->GetIdNumber(), 0x63u);
        EXPECT_EQ(copy->GetIdNumberText(), "63");
        EXPECT_EQ(copy->GetOwner(), &owner);
        EXPECT_EQ(copy->GetDisplayName(), "Office line");
        EXPECT_EQ(copy->GetAuthenticatePassword(), "sip&pass<word>");
        EXPECT_TRUE(copy->SIPServer().IsEqual(source.SIPServer()));
        EXPECT_TRUE(copy->STUNServer().IsEqual(source.STUNServer()));
        EXPECT_EQ(copy->SIPServer().GetElementName(), "K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG");
        EXPECT_EQ(copy->GetUse(), 1);
        EXPECT_EQ(copy->GetXMLExtension(), source.GetXMLExtension());
        EXPECT_EQ(copy->GetCarriedValue1(), 11u);
        EXPECT_EQ(copy->GetCarriedValue2(), 22u);
        EXPECT_EQ(copy->IsSameIdentifier(&source), 1);
        EXPECT_EQ(copy->IsEqual(&source), 0);
    }
    CVyDataCall call;
    EXPECT_EQ(source.CopyTo(&call), 0);
    EXPECT_EQ(source.CopyTo(nullptr), 0);
    EXPECT_EQ(source.IsSameIdentifier(&call), 0);
}

TEST(DataVoIPprofile, NullParentIsRefused) {
    CVyDataVoIPprofile voip;
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(voip.WriteToXML(node, &tree, nullptr), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(voip.GetResult(), K_VYRES_POINTER);
}

}  // namespace
