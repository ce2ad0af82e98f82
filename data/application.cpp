#include "data/application.h"

#include <new>

#include "data/message_slot.h"
#include "data/record_copy.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

constexpr const char* K_NAME = "name";
constexpr const char* K_MODULENAME = "modulename";
constexpr const char* K_FLAGUSE = "flaguse";
constexpr const char* K_SKILLS = "skills";

}  // namespace

CVyDataApplication::CVyDataApplication(void* owner, std::uint32_t idNumber)
    : CVyData(K_VYDT_TP_DTHDLR_DATAAPPLICATION, owner, idNumber) {
    Reset();
    // Reset clears the identifier number; the one the creator asked for stays.
    if (idNumber != 0) SetIdNumber(idNumber);
}

CVyDataApplication::~CVyDataApplication() { RemoveAllMessages(); }

VyResult CVyDataApplication::Reset(std::int32_t) {
    ResetBase(K_VYDT_TP_DTHDLR_DATAAPPLICATION);
    m_name.clear();
    m_moduleName.clear();
    m_flagUse.SetValue(0);
    m_flagUse.SetText("");
    m_applicationSpecific.clear();
    m_skills.SetStyleValue(0);
    m_jobValue = 0;
    RemoveAllMessages();
    return GetResult();
}

void CVyDataApplication::SetFlagUse(std::int32_t on) {
    m_flagUse.SetValue(on ? 1 : 0);
    m_flagUse.ToText();
}

bool CVyDataApplication::IsWritableApplicationSpecific(const std::string& text) {
    return VyDataCheckRawContent(text, K_VYDATAAPPLICATION_SPECIFIC_ELEMENT, K_VYDATAAPPLICATION_MAX_SPECIFIC_DEPTH) ==
           K_VYRES_OK;
}

VyResult CVyDataApplication::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYDATAAPPLICATION_ELEMENT, &m_moduleName);
    if (!node) return SetResult(result);
    outNode = node;

    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_NAME, m_name));
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_MODULENAME, m_moduleName));
    CVyBoolString flagUse = m_flagUse;
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_FLAGUSE, flagUse.ToText()));
    const bool writable = IsWritableApplicationSpecific(m_applicationSpecific);
    CVyXMLData* specific = nullptr;
    VyKeepFirstFailure(result, document->AddChildElement(specific, node, K_VYDATAAPPLICATION_SPECIFIC_ELEMENT,
                                                         writable ? m_applicationSpecific : std::string(), false));
    if (!writable) VyKeepFirstFailure(result, K_VYRES_FAIL);
    VyKeepFirstFailure(result, VyDataAddField(*document, node, K_SKILLS, m_skills.GetStyleText()));
    return SetResult(result);
}

VyResult CVyDataApplication::ReadFromXML(const CVyXMLData* node) {
    SetResult(K_VYRES_OK);
    if (!node) return SetResult(K_VYRES_POINTER);
    std::string identifier;
    VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) return SetResult(result);
    m_moduleName = identifier;

    // A record without children comes back from the parser as a leaf element.
    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return SetResult(result);
    for (const CVyXMLData* child : *children) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        const std::string& name = child->GetName();
        if (name == K_VYDATAAPPLICATION_SPECIFIC_ELEMENT &&
            (child->GetKind() == K_VYXML_NODE || child->GetKind() == K_VYXML_ELEMENT)) {
            std::string text;
            const VyResult rendered = VyDataContentText(child, text);
            VyKeepFirstFailure(result, rendered);
            if (VySucceeded(rendered)) m_applicationSpecific = text;
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) continue;
        std::string value;
        child->GetDecodedContent(value);
        if (name == K_NAME) {
            m_name = value;
        } else if (name == K_MODULENAME) {
            m_moduleName = value;
        } else if (name == K_FLAGUSE) {
            m_flagUse.SetText(value);
            m_flagUse.FromText();
        } else if (name == K_SKILLS) {
            // Names this program does not know (a newer client's skills) are dropped; the
            // known ones still count.
            m_skills.SetStyleText(value);
        }
    }
    return SetResult(result);
}

VyResult CVyDataApplication::AddMessage(CVyMessage* message) {
    if (!message) return K_VYRES_POINTER;
    CVyMessageOps ops;
    if (!VyGetMessageOps(ops)) return K_VYRES_UNKNOWNTYPE;
    try {
        m_messages.push_back(message);
    } catch (const std::bad_alloc&) {
        return K_VYRES_NOMEMORY;
    }
    return K_VYRES_OK;
}

CVyMessage* CVyDataApplication::GetMessageAt(std::size_t index) const {
    return index < m_messages.size() ? m_messages[index] : nullptr;
}

void CVyDataApplication::RemoveAllMessages() {
    std::vector<CVyMessage*> messages;
    messages.swap(m_messages);
    if (messages.empty()) return;
    CVyMessageOps ops;
    // A message is only taken while the operations exist; should they have been taken away
    // since, the messages cannot be freed here and are left to their makers.
    if (!VyGetMessageOps(ops)) return;
    for (CVyMessage* message : messages) ops.release(message);
}

void CVyDataApplication::CopyMembersTo(CVyDataApplication& target) const {
    CopyBaseTo(target);
    target.GetTimer() = const_cast<CVyDataApplication*>(this)->GetTimer();
    target.m_name = m_name;
    target.m_moduleName = m_moduleName;
    target.m_flagUse = m_flagUse;
    target.m_applicationSpecific = m_applicationSpecific;
    target.m_skills = m_skills;
    target.m_jobValue = m_jobValue;
    target.RemoveAllMessages();
    for (const CVyMessage* message : m_messages) {
        CVyMessage* clone = nullptr;
        if (VyFailed(VyCloneMessage(message, clone))) continue;
        if (VyFailed(target.AddMessage(clone))) {
            CVyMessageOps ops;
            if (VyGetMessageOps(ops)) ops.release(clone);
        }
    }
}

int CVyDataApplication::Clone(std::unique_ptr<CVyData>& out) const {
    return VyCloneRecord(out, *this, GetOwner(), &CVyDataApplication::CopyMembersTo);
}

int CVyDataApplication::CopyTo(CVyData* target) const {
    return VyCopyRecordTo(target, *this, &CVyDataApplication::CopyMembersTo);
}
