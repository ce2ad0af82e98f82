// CVyDataVoIPprofile: one SIP identity of a phone (data type 63): a display name, the SIP
// user id, the authentication id and password, the SIP server and STUN server endpoints, a
// use switch and a piece of extension XML. Each phone profile keeps its identities in a
// data-type handler and finds the identity of a call by URI there.
//
// Own-tree form, the element "DATAVOIPPROFILE" with the display name as "identifier":
//
//   <DATAVOIPPROFILE identifier="Office">
//     <displayablename>Office</displayablename> <voipid>201@pbx.local</voipid>
//     <authenticateid>201</authenticateid> <authenticatepassword>DPAPI:...</authenticatepassword>
//     <flaguse>TRUE</flaguse> <xmlextension><codec prio="1">g722</codec></xmlextension>
//     <K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG identifier="">..</K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG>
//     <K_DATAVOIPPROFILE_COMPUTERIDENT_STUNSERVER_TAG identifier="">..</K_DATAVOIPPROFILE_COMPUTERIDENT_STUNSERVER_TAG>
//   </DATAVOIPPROFILE>
//
// The password is stored protected (data/secret_store.h) and is plain in memory. The XML
// extension is markup and is written as markup, but only when it reads as markup of this
// system's dialect on its own, so that it cannot break or rewrite the document around it
// (see CheckXMLExtension). The two carried values travel only inside the process.
//
// The DOM form is the shared one of the record base: the element "DATAVOIPPROFILE" with the
// attribute "id", no fields.
//
// Platform-free: no Windows header (the DOM form is in voip_profile_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/computer_ident.h"
#include "foundation/cstring.h"

constexpr const char* K_VYDATAVOIPPROFILE_ELEMENT = "DATAVOIPPROFILE";
// The VoIP profile's type name among the message types.
constexpr const char* K_VYDATAVOIPPROFILE_TYPE_NAME = "DTHDLR_DATAVOIPPROFILE";
// Element names of the two server identities.
constexpr const char* K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG = "K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG";
constexpr const char* K_DATAVOIPPROFILE_COMPUTERIDENT_STUNSERVER_TAG = "K_DATAVOIPPROFILE_COMPUTERIDENT_STUNSERVER_TAG";
// Deepest nesting of elements an XML extension may have. The parser refuses documents
// nested deeper than K_VYXML_MAX_DEPTH as a whole, so an extension must leave room for the
// settings file or message it is written into.
constexpr int K_VYDATAVOIPPROFILE_MAX_EXTENSION_DEPTH = 16;

class CVyDataVoIPprofile : public CVyData {
public:
    // Reset; a non-zero idNumber is kept (with its text).
    explicit CVyDataVoIPprofile(void* owner = nullptr, std::uint32_t idNumber = 0);

    // Always data type 63. Identifier number 0, every text empty, use switch 0, both server
    // identities cleared and given their element names again, carried values 0.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAVOIPPROFILE) override;
    // The display name.
    std::string GetIdentifier() const override { return m_displayName; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    // The shared DOM form; the reader stores nothing.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the attribute "identifier" as the display name (required: its failure code
    // otherwise, nothing read), then the children by exact name: field elements
    // entity-decoded ("authenticatepassword" revealed, a legacy clear value taken as it
    // stands), "xmlextension" as the text form of its content, the two server identities
    // from their nodes. The node's name is not checked and the record is not reset first.
    // Result: the first failure (a null child 0x8000000D, a server identity's code, a
    // password that cannot be revealed K_VYRES_FAIL and left as it was), else 0.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above. Every field that can be written is; the first failure is the
    // result: an XML extension that CheckXMLExtension refuses is left out (K_VYRES_FAIL), a
    // password that cannot be protected is left out (the protector's code), never written
    // in clear.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Copies the base state, owner, members and the carried values.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    // 0 when text can be written as the XML extension and reads back unchanged
    // (VyDataCheckRawContent of data/record_xml.h, at most
    // K_VYDATAVOIPPROFILE_MAX_EXTENSION_DEPTH deep); else K_VYRES_FAIL.
    static VyResult CheckXMLExtension(const std::string& text);

    const std::string& GetDisplayName() const { return m_displayName; }
    void SetDisplayName(const std::string& text) { m_displayName = text; }
    // The SIP user, optionally followed by "@" and a host.
    const std::string& GetVoIPId() const { return m_voipId; }
    void SetVoIPId(const std::string& text) { m_voipId = text; }
    const std::string& GetAuthenticateId() const { return m_authenticateId; }
    void SetAuthenticateId(const std::string& text) { m_authenticateId = text; }
    // The plain password. Never put it into a trace line.
    const std::string& GetAuthenticatePassword() const { return m_authenticatePassword; }
    void SetAuthenticatePassword(const std::string& text) { m_authenticatePassword = text; }
    CVyComputerIdent& SIPServer() { return m_sipServer; }
    const CVyComputerIdent& SIPServer() const { return m_sipServer; }
    CVyComputerIdent& STUNServer() { return m_stunServer; }
    const CVyComputerIdent& STUNServer() const { return m_stunServer; }
    std::int32_t GetUse() const { return m_use.GetValue(); }
    void SetUse(std::int32_t use) { m_use.SetValue(use ? 1 : 0); }
    const std::string& GetXMLExtension() const { return m_xmlExtension; }
    void SetXMLExtension(const std::string& text) { m_xmlExtension = text; }
    std::uint32_t GetCarriedValue1() const { return m_carried1; }
    void SetCarriedValue1(std::uint32_t value) { m_carried1 = value; }
    std::uint32_t GetCarriedValue2() const { return m_carried2; }
    void SetCarriedValue2(std::uint32_t value) { m_carried2 = value; }

private:
    void CopyMembersTo(CVyDataVoIPprofile& target) const;
    // The text member read from the element of the name, or null.
    std::string* TextField(const std::string& name);
    VyResult ReadXMLExtension(const CVyXMLData* node);

    std::string m_displayName;
    std::string m_voipId;
    std::string m_authenticateId;
    std::string m_authenticatePassword;
    CVyComputerIdent m_sipServer;
    CVyComputerIdent m_stunServer;
    CVyBoolString m_use;
    std::string m_xmlExtension;
    std::uint32_t m_carried1 = 0;
    std::uint32_t m_carried2 = 0;
};
