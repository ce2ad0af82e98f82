// The DOM forms of the host, device and VoIP profile records: written into an MSXML
// document and read back from it.
#include <string>

#include <gtest/gtest.h>

#include "data/device.h"
#include "data/dom_win32.h"
#include "data/host.h"
#include "data/voip_profile.h"
#include "dom_fixture_win32.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

// The helpers form a chain: WriteUnderRoot puts a record into the MSXML document, Reparse reads
// that document's text with the project's own parser, and Shape flattens the element to one line.
// A single string comparison thus covers names, values, order and the absence of further fields.
class RecordDom : public DomFixture {
protected:
    // Writes the record under a fresh <ROOT /> and hands out its element.
    CVyComPtr<IXMLDOMNode> WriteUnderRoot(CVyData& record, const char* elementName) {
        CVyComPtr<IXMLDOMNode> element;
        EXPECT_TRUE(Load("<ROOT />"));
        CVyComPtr<IXMLDOMElement> root = DocumentElement();
        EXPECT_TRUE(root);
        // EXPECT does not stop the helper, so a missing root needs its own exit before it is used.
        // Callers get an empty pointer and end their test with ASSERT_TRUE.
        if (!root) return element;
        EXPECT_EQ(record.WriteToDOM(Document(), root.Get()), K_VYRES_OK);
        EXPECT_EQ(record.GetResult(), K_VYRES_OK);
        CVyBstr path;
        EXPECT_EQ(path.FromText(elementName), K_VYRES_OK);
        EXPECT_TRUE(SUCCEEDED(root->selectSingleNode(path.Get(), element.Out())));
        // Needed besides the check above: when nothing matches, selectSingleNode returns S_FALSE,
        // which SUCCEEDED accepts, and leaves the node null.
        EXPECT_TRUE(element);
        return element;
    }

    // The written document read with the own parser (MSXML indents its text).
    const CVyXMLData* Reparse(CVyXMLDocument& tree, const char* elementName) {
        const std::string text = Xml();
        EXPECT_EQ(tree.Parse(text), K_VYRES_OK) << text;
        // The element belongs to the caller's tree and is valid only as long as that tree, which
        // is why the tree is passed in.
        CVyXMLData* element = nullptr;
        EXPECT_EQ(tree.FindNodeByName(element, elementName, K_VYXML_ANY), K_VYRES_OK) << text;
        return element;
    }

    // name=value of the element's "id" attribute and its element children, in order.
    static std::string Shape(const CVyXMLData* element) {
        std::string shape;
        if (!element) return shape;
        if (const CVyXMLDataList* attributes = element->GetAttributeList()) {
            for (const CVyXMLData* attribute : *attributes) shape += "@" + attribute->GetName() + "=" + attribute->GetContent() + ";";
        }
        if (const CVyXMLDataList* children = element->GetChildList()) {
            for (const CVyXMLData* child : *children) {
                // The indentation around child elements would otherwise show up as text nodes
                // between the fields.
                if (child->GetKind() != K_VYXML_ELEMENT) continue;
                std::string value;
                shape += child->GetName() + "=" + child->GetDecodedContent(value) + ";";
            }
        }
        return shape;
    }
};

// The extra CTI number is set on the sender but must not appear in the shape. The receiver's own
// entry "kept" has to survive, so reading leaves that list alone instead of clearing it.
TEST_F(RecordDom, HostRoundTripsWithoutTheCtiDeviceNumbers) {
    CVyDataComputer sent;
    sent.SetIdNumber(17);
    sent.HostIdent().SetAddressText("192.168.1.20");
    sent.HostIdent().SetName("pc-\xFC<17>");
    sent.SetDeviceNumber("201");
    sent.SetAcceptAllUsers(1);
    sent.CtiDeviceNumbers().AddTail("301");
    CVyComPtr<IXMLDOMNode> element = WriteUnderRoot(sent, "DATAHOST");
    ASSERT_TRUE(element);

    CVyXMLDocument tree;
    EXPECT_EQ(Shape(Reparse(tree, "DATAHOST")),
              "@id=17;ipaddress=192.168.1.20;name=pc-\xFC<17>;devicenumber=201;flagacceptalluser=1;");

    CVyDataComputer received;
    received.CtiDeviceNumbers().AddTail("kept");
    ASSERT_EQ(received.ReadFromDOM(element.Get()), K_VYRES_OK);
    EXPECT_EQ(received.HostIdent().GetAddress(), 0xC0A80114u);
    EXPECT_EQ(received.HostIdent().GetName(), "pc-\xFC<17>");
    EXPECT_EQ(received.GetDeviceNumber(), "201");
    EXPECT_EQ(received.GetAcceptAllUsers(), 1);
    std::string cti;
    EXPECT_EQ(received.CtiDeviceNumbers().GetCommaText(cti), "kept");
}

TEST_F(RecordDom, HostReaderTakesFieldsByNameAndIgnoresOthers) {
    ASSERT_TRUE(Load("<DATAHOST id=\"3\"><flagacceptalluser>-1</flagacceptalluser><other>x</other>"
                     "<ctidevicenmbs>1,2</ctidevicenmbs><name>pc</name></DATAHOST>"));
    CVyComPtr<IXMLDOMElement> element = DocumentElement();
    CVyDataComputer host;
    // Set beforehand so that 0 after the read comes from the "-1" in the text and not from a
    // default.
    host.SetAcceptAllUsers(1);
    ASSERT_EQ(host.ReadFromDOM(element.Get()), K_VYRES_OK);
    EXPECT_EQ(host.GetAcceptAllUsers(), 0);
    EXPECT_EQ(host.HostIdent().GetName(), "pc");
    // The number list is ignored even when the element offers one, which matches the writer
    // leaving it out.
    EXPECT_EQ(host.CtiDeviceNumbers().GetCount(), 0u);
    EXPECT_EQ(host.ReadFromDOM(nullptr), K_VYRES_POINTER);
}

TEST_F(RecordDom, DeviceRoundTripsEveryField) {
    CVyDataDevice sent;
    // The largest 32-bit value shows that the id is written unsigned; as a signed number it would
    // appear as -1.
    sent.SetIdNumber(0xFFFFFFFFu);
    sent.SetNumber("201");
    sent.SetDeviceNumber("d1");
    sent.SetVirtual(1);
    sent.SetComment("Empfang <\xC4> & Co");
    sent.SetTapiLine("line 1");
    sent.SetAlias("Anna");
    CVyComPtr<IXMLDOMNode> element = WriteUnderRoot(sent, "DATADEVICE");
    ASSERT_TRUE(element);

    CVyXMLDocument tree;
    // The flag is written as TRUE here, while the host record writes its flag as 1, so the two
    // forms cannot be swapped.
    EXPECT_EQ(Shape(Reparse(tree, "DATADEVICE")),
              // The own parser leaves "&amp;" as it stands, as peers expect.
              "@id=4294967295;number=201;devicenumber=d1;flagvirtual=TRUE;comment=Empfang <\xC4> &amp; Co;"
              "tapiline=line 1;alias=Anna;");

    CVyDataDevice received;
    ASSERT_EQ(received.ReadFromDOM(element.Get()), K_VYRES_OK);
    EXPECT_EQ(received.GetNumber(), "201");
    EXPECT_EQ(received.GetDeviceNumber(), "d1");
    EXPECT_EQ(received.GetVirtual(), 1);
    // MSXML has already decoded the entity, so the DOM reader gets a plain "&", unlike the shape
    // above.
    EXPECT_EQ(received.GetComment(), "Empfang <\xC4> & Co");
    EXPECT_EQ(received.GetTapiLine(), "line 1");
    EXPECT_EQ(received.GetAlias(), "Anna");
}

TEST_F(RecordDom, NullDocumentOrParentIsRefused) {
    ASSERT_TRUE(Load("<ROOT />"));
    CVyComPtr<IXMLDOMElement> root = DocumentElement();
    CVyDataComputer host;
    CVyDataDevice device;
    CVyDataVoIPprofile voip;
    // The casts are required: a braced list of three different pointer types gives the loop no
    // common element type to deduce.
    for (CVyData* record : {static_cast<CVyData*>(&host), static_cast<CVyData*>(&device),
                            static_cast<CVyData*>(&voip)}) {
        EXPECT_EQ(record->WriteToDOM(nullptr, root.Get()), K_VYRES_POINTER);
        EXPECT_EQ(record->WriteToDOM(Document(), nullptr), K_VYRES_POINTER);
        EXPECT_EQ(record->GetResult(), K_VYRES_POINTER);
        EXPECT_EQ(record->ReadFromDOM(nullptr), K_VYRES_POINTER);
    }
}

// Just the id reaches the document. Neither the password nor the harmless display name is written,
// and the search runs over the whole document text, not only the element.
TEST_F(RecordDom, VoIPProfileWritesOnlyItsElementAndNoSecret) {
    CVyDataVoIPprofile voip;
    voip.SetIdNumber(63);
    voip.SetDisplayName("line");
    voip.SetAuthenticatePassword("sip-secret");
    CVyComPtr<IXMLDOMNode> element = WriteUnderRoot(voip, "DATAVOIPPROFILE");
    ASSERT_TRUE(element);
    EXPECT_EQ(Xml().find("sip-secret"), std::string::npos);
    CVyXMLDocument tree;
    EXPECT_EQ(Shape(Reparse(tree, "DATAVOIPPROFILE")), "@id=63;");
    // The shared reader stores nothing.
    ASSERT_TRUE(Load("<DATAVOIPPROFILE id=\"1\"><voipid>999</voipid></DATAVOIPPROFILE>"));
    CVyComPtr<IXMLDOMElement> read = DocumentElement();
    // OK does not mean that anything was taken over: the id in the text is dropped and the display
    // name set earlier stays.
    EXPECT_EQ(voip.ReadFromDOM(read.Get()), K_VYRES_OK);
    EXPECT_EQ(voip.GetVoIPId(), "");
    EXPECT_EQ(voip.GetDisplayName(), "line");
}

}  // namespace
