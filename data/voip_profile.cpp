#include "data/voip_profile.h"

#include <utility>

#include "data/record_copy.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "data/secret_store.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_DISPLAYABLENAME = "displayablename";
constexpr const char* K_VOIPID = "voipid";
constexpr const char* K_AUTHENTICATEID = "authenticateid";
constexpr const char* K_AUTHENTICATEPASSWORD = "authenticatepassword";
constexpr const char* K_FLAGUSE = "flaguse";
constexpr const char* K_XMLEXTENSION = "xmlextension";

}  // namespace

CVyDataVoIPprofile::CVyDataVoIPprofile(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAVOIPPROFILE, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

VyResult CVyDataVoIPprofile::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAVOIPPROFILE);
    m_displayName.clear();
    m_voipId.clear();
    m_authenticateId.clear();
    m_authenticatePassword.clear();
    m_sipServer.Reset();
    m_sipServer.SetElementName(K_DATAVOIPPROFILE_COMPUTERIDENT_SERVER_TAG);
    m_stunServer.Reset();
    m_stunServer.SetElementName(K_DATAVOIPPROFILE_COMPUTERIDENT_STUNSERVER_TAG);
    m_use.SetValue(0);
    m_use.SetText("");
    m_xmlExtension.clear();
    m_carried1 = 0;
    m_carried2 = 0;
    return GetResult();
}

VyResult CVyDataVoIPprofile::CheckXMLExtension(const std::string& text) {
    return VyDataCheckRawContent(text, K_XMLEXTENSION, K_VYDATAVOIPPROFILE_MAX_EXTENSION_DEPTH);
}

VyResult CVyDataVoIPprofile::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAVOIPPROFILE_ELEMENT, &m_displayName);
    if (!node) return SetResult(result);
    outNode = node;

    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_DISPLAYABLENAME, m_displayName));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_VOIPID, m_voipId));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_AUTHENTICATEID, m_authenticateId));
    std::string stored;
    const VyResult protectedPassword = VyProtectSecret(m_authenticatePassword, stored);
    VyKeepFirstFailure(result, protectedPassword);
    if (protectedPassword == K_VYRES_OK) {
        VyKeepFirstFailure(result, VyDataAddField(*document, node, K_AUTHENTICATEPASSWORD, stored));
    }
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_FLAGUSE, m_use.ToText()));

    // The extension is markup and goes out as markup, not encoded: only when it was checked
    // to read back whole and unchanged.
    const VyResult checked = CheckXMLExtension(m_xmlExtension);
    VyKeepFirstFailure(result, checked);
    if (checked == K_VYRES_OK) {
        CVyXMLData* element = nullptr;
        VyKeepFirstFailure(result, document->AddChildElement(element, node, K_XMLEXTENSION, m_xmlExtension, false));
    }
    VyKeepFirstFailure(result, m_sipServer.WriteToXML(document, node));
    VyKeepFirstFailure(result, m_stunServer.WriteToXML(document, node));
    return SetResult(result);
}

std::string* CVyDataVoIPprofile::TextField(const std::string& name) {
    const std::pair<const char*, std::string*> fields[] = {
        {K_DISPLAYABLENAME, &m_displayName},
        {K_VOIPID, &m_voipId},
        {K_AUTHENTICATEID, &m_authenticateId},
    };
    for (const auto& field : fields) {
        if (name == field.first) return field.second;
    }
    return nullptr;
}

VyResult CVyDataVoIPprofile::ReadXMLExtension(const CVyXMLData* node) {
    std::string text;
    const VyResult result = VyDataContentText(node, text);
    if (result == K_VYRES_OK) m_xmlExtension = std::move(text);
    return result;
}

VyResult CVyDataVoIPprofile::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    std::string identifier;
    VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) return SetResult(result);
    m_displayName = identifier;

    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return SetResult(result);
    for (const CVyXMLData* child : *children) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        const std::string& name = child->GetName();
        const teXMLDataType kind = child->GetKind();
        if (kind != K_VYXML_NODE && kind != K_VYXML_ELEMENT) continue;
        // An extension of plain text, or an empty one, comes back as a leaf element.
        if (name == K_XMLEXTENSION) {
            VyKeepFirstFailure(result, ReadXMLExtension(child));
            continue;
        }
        // A server identity without children comes back as a leaf element.
        if (name == m_sipServer.GetElementName()) {
            VyKeepFirstFailure(result, m_sipServer.ReadFromXML(child));
            continue;
        }
        if (name == m_stunServer.GetElementName()) {
            VyKeepFirstFailure(result, m_stunServer.ReadFromXML(child));
            continue;
        }
        if (kind != K_VYXML_ELEMENT) continue;
        std::string value;
        child->GetDecodedContent(value);
        if (std::string* text = TextField(name)) {
            *text = value;
        } else if (name == K_AUTHENTICATEPASSWORD) {
            std::string plain;
            const VyResult revealed = VyRevealSecret(value, plain);
            VyKeepFirstFailure(result, revealed);
            if (revealed == K_VYRES_OK) m_authenticatePassword = std::move(plain);
        } else if (name == K_FLAGUSE) {
            m_use.SetText(value);
            m_use.FromText();
        }
    }
    return SetResult(result);
}

void CVyDataVoIPprofile::CopyMembersTo(CVyDataVoIPprofile& target) const {
    CopyBaseTo(target);
    target.m_displayName = m_displayName;
    target.m_voipId = m_voipId;
    target.m_authenticateId = m_authenticateId;
    target.m_authenticatePassword = m_authenticatePassword;
    // The identities' assignment keeps the target's element names, which are the same.
    target.m_sipServer = m_sipServer;
    target.m_stunServer = m_stunServer;
    target.m_use = m_use;
    target.m_xmlExtension = m_xmlExtension;
    target.m_carried1 = m_carried1;
    target.m_carried2 = m_carried2;
}

int CVyDataVoIPprofile::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataVoIPprofile::CopyMembersTo);
}

int CVyDataVoIPprofile::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataVoIPprofile::CopyMembersTo);
}
