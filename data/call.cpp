#include "data/call.h"

#include <new>
#include <utility>

#include "data/record_copy.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "foundation/named_member_list.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_LASTNAME = "lastname";
constexpr const char* K_FIRSTNAME = "firstname";
constexpr const char* K_COMPANYNAME = "companyname";
constexpr const char* K_NUMBERINT = "numberint";
constexpr const char* K_PRESELECTION = "preselection";
constexpr const char* K_DATETIMESTART = "datetimestart";
constexpr const char* K_DATETIMESTOP = "datetimestop";
constexpr const char* K_FLAGCALLOUT = "flagcallout";
constexpr const char* K_COMMENT = "comment";

}  // namespace

CVyDataCall::CVyDataCall(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATACALL, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
    m_startTime.SetNow();
    m_startTime.GetText(m_identifier);
    CVyNamedPtrList& names = GetNameList();
    names.AddMember(K_VYMEMBER_TIMESTAMP, &m_startTime, "TIME_DATE_START", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_lastName, "CSTRING_LASTNAME", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_firstName, "CSTRING_FIRSTNAME", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_companyName, "CSTRING_COMPANYNAME", 0);
    names.AddMember(K_VYMEMBER_CSTRING, &m_comment, "CSTRING_COMMENT", 0);
    names.AddMember(K_VYMEMBER_BOOLSTRING, &m_callOut, "VYFLAG_CALLOUT", 0);
}

CVyDataCall::~CVyDataCall() { Reset(); }

VyResult CVyDataCall::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATACALL);
    m_lastName.clear();
    m_firstName.clear();
    m_companyName.clear();
    m_remoteNumber.Reset();
    m_callOut.SetValue(0);
    m_callOut.SetText("");
    m_numberInt.clear();
    m_preselection.clear();
    m_comment.clear();
    m_startTime.Clear();
    m_endTime.Clear();
    m_identifier.clear();
    m_linkNumber = 0;
    m_newCallMark = 0;
    return GetResult();
}

VyResult CVyDataCall::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATACALL_ELEMENT, &m_identifier);
    if (!node) return SetResult(result);
    outNode = node;

    std::string text;
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_LASTNAME, m_lastName, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_FIRSTNAME, m_firstName, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_COMPANYNAME, m_companyName, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_NUMBERINT, m_numberInt, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_PRESELECTION, m_preselection, true));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_DATETIMESTART, m_startTime.GetText(text)));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_DATETIMESTOP, m_endTime.GetText(text)));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_FLAGCALLOUT, m_callOut.ToText()));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_COMMENT, m_comment, true));
    CVyXMLData* numberNode = nullptr;
    VyKeepFirstFailure(result, m_remoteNumber.WriteToXML(numberNode, document, node));
    return SetResult(result);
}

std::string* CVyDataCall::TextField(const std::string& name) {
    const std::pair<const char*, std::string*> fields[] = {
        {K_LASTNAME, &m_lastName},     {K_FIRSTNAME, &m_firstName},       {K_COMPANYNAME, &m_companyName},
        {K_NUMBERINT, &m_numberInt},   {K_PRESELECTION, &m_preselection}, {K_COMMENT, &m_comment},
    };
    for (const auto& field : fields) {
        if (name == field.first) return field.second;
    }
    return nullptr;
}

VyResult CVyDataCall::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    std::string identifier;
    VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) return SetResult(result);
    m_identifier = identifier;

    // A DATACALL without children comes back from the parser as a leaf element.
    const CVyXMLDataList* children = node->GetChildList();
    if (children) {
        for (const CVyXMLData* child : *children) {
            if (!child) {
                VyKeepFirstFailure(result, K_VYRES_POINTER);
                continue;
            }
            const std::string& name = child->GetName();
            const teXMLDataType kind = child->GetKind();
            if (name == K_VYPHONE_NUMBER_ELEMENT && (kind == K_VYXML_NODE || kind == K_VYXML_ELEMENT)) {
                VyKeepFirstFailure(result, m_remoteNumber.ReadFromXML(child));
                continue;
            }
            if (kind != K_VYXML_ELEMENT) continue;
            std::string value;
            child->GetDecodedContent(value);
            if (std::string* text = TextField(name)) {
                *text = value;
            } else if (name == K_FLAGCALLOUT) {
                m_callOut.SetText(value);
                m_callOut.FromText();
            } else if (name == K_DATETIMESTART) {
                m_startTime.SetText(value);
            } else if (name == K_DATETIMESTOP) {
                m_endTime.SetText(value);
            }
        }
    }
    if (m_identifier.empty()) m_startTime.GetSecondsText(m_identifier);
    return SetResult(result);
}

void CVyDataCall::CopyMembersTo(CVyDataCall& target) const {
    CopyBaseTo(target);
    target.m_lastName = m_lastName;
    target.m_firstName = m_firstName;
    target.m_companyName = m_companyName;
    target.m_remoteNumber = m_remoteNumber;
    target.m_callOut = m_callOut;
    target.m_numberInt = m_numberInt;
    target.m_preselection = m_preselection;
    target.m_comment = m_comment;
    target.m_startTime = m_startTime;
    target.m_endTime = m_endTime;
    target.m_identifier = m_identifier;
    target.m_linkNumber = m_linkNumber;
    target.m_newCallMark = m_newCallMark;
}

int CVyDataCall::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataCall::CopyMembersTo);
}

int CVyDataCall::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataCall::CopyMembersTo);
}
