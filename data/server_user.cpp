#include "data/server_user.h"

#include <new>
#include <utility>

#include "data/record_copy.h"
#include "data/record_fields.h"
#include "data/record_xml.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_DEVICENMBS = "devicenmbs";

}  // namespace

CVyDataServerUser::CVyDataServerUser(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATASERVERUSER, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

VyResult CVyDataServerUser::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATASERVERUSER);
    m_loginName.clear();
    m_firstName.clear();
    m_lastName.clear();
    m_hostNameIp.clear();
    m_deviceNmb.clear();
    m_state = 1;
    m_notifyCalls = 1;
    m_loggedOnIdents.RemoveAll();
    m_computerIdents.RemoveAll();
    m_deviceNmbs.RemoveAll();
    return GetResult();
}

std::array<CVyDataServerUser::FieldText, 5> CVyDataServerUser::TextFields() {
    return {{
        {"loginname", &m_loginName},
        {"firstname", &m_firstName},
        {"lastname", &m_lastName},
        {"hostnameip", &m_hostNameIp},
        {"devicenmb", &m_deviceNmb},
    }};
}

bool CVyDataServerUser::ApplyTextField(const std::string& name, const std::string& value) {
    for (const FieldText& field : TextFields()) {
        if (name == field.first) {
            *field.second = value;
            return true;
        }
    }
    return false;
}

VyResult CVyDataServerUser::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    VyResult result = VyDataReadFields(node, [this](const std::string& name, const std::string& value) {
        if (ApplyTextField(name, value)) return;
        if (name == K_DEVICENMBS) {
            m_deviceNmbs.RemoveAll();
            m_deviceNmbs.SetFromCommaText(value);
        }
    });
    if (!node || !node->GetChildList()) return SetResult(result);
    for (const CVyXMLData* child : *node->GetChildList()) {
        // An empty identity list comes back from the parser as a leaf element.
        if (!child || child->GetName() != K_VYCOMPUTER_IDENT_LIST_ELEMENT) continue;
        if (child->GetKind() == K_VYXML_NODE || child->GetKind() == K_VYXML_ELEMENT) {
            VyKeepFirstFailure(result, m_computerIdents.ReadFromXML(child));
        }
    }
    return SetResult(result);
}

VyResult CVyDataServerUser::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATASERVERUSER_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;
    for (const FieldText& field : TextFields()) {
        if (result != K_VYRES_OK) break;
        result = VyDataAddField(*document, node, field.first, *field.second);
    }
    std::string deviceNmbs;
    if (result == K_VYRES_OK)
        result = VyDataAddField(*document, node, K_DEVICENMBS, m_deviceNmbs.GetCommaText(deviceNmbs));
    if (result == K_VYRES_OK) result = m_computerIdents.WriteToXML(document, node);
    return SetResult(result);
}

void CVyDataServerUser::CopyMembersTo(CVyDataServerUser& target) const {
    void* const targetOwner = target.GetOwner();
    CopyBaseTo(target);
    // A server user's copy keeps its own owner.
    target.SetOwner(targetOwner);
    // The base gives no const access to its timer; it is only read here.
    target.GetTimer() = const_cast<CVyDataServerUser*>(this)->GetTimer();
    target.m_loginName = m_loginName;
    target.m_firstName = m_firstName;
    target.m_lastName = m_lastName;
    target.m_hostNameIp = m_hostNameIp;
    target.m_deviceNmb = m_deviceNmb;
    target.m_state = m_state;
    target.m_notifyCalls = m_notifyCalls;
    target.m_loggedOnIdents = m_loggedOnIdents;
    target.m_computerIdents = m_computerIdents;
    target.m_deviceNmbs = m_deviceNmbs;
}

int CVyDataServerUser::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, nullptr, &CVyDataServerUser::CopyMembersTo);
}

int CVyDataServerUser::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataServerUser::CopyMembersTo);
}
