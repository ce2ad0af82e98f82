#include "jobs/job_text.h"

#include "jobs/job_xml.h"
#include "threads/data_types.h"
#include "threads/message.h"
#include "xml/document.h"

namespace {

// The envelope's decimal field of the name, at most maximum: 0 with it; K_VYRES_NOTFOUND
// when missing; K_VYRES_FAIL when no number or too large.
VyResult ReadEnvelopeField(const CVyXMLDataNode& envelope, const char* name, std::uint32_t maximum,
                           std::uint32_t& value) {
    CVyXMLData* element = nullptr;
    if (envelope.FindChildElement(element, name) != K_VYRES_OK || element == nullptr ||
        element->GetKind() != K_VYXML_ELEMENT) {
        return K_VYRES_NOTFOUND;
    }
    std::string text;
    if (!VyJobReadDecimal(element->GetDecodedContent(text), value) || value > maximum) {
        return K_VYRES_FAIL;
    }
    return K_VYRES_OK;
}

const CVyXMLDataNode* FindEnvelope(const CVyXMLDocument& document) {
    const CVyXMLDataNode* root = document.GetRoot();
    if (root == nullptr) {
        return nullptr;
    }
    for (const CVyXMLData* item : root->Children()) {
        if (item != nullptr && item->GetKind() == K_VYXML_NODE && item->GetName() == K_VYJOB_ENVELOPE_ELEMENT) {
            return static_cast<const CVyXMLDataNode*>(item);
        }
    }
    return nullptr;
}

}  // namespace

VyResult VyJobFromText(const std::string& text, std::uint32_t remoteAddress, CVyJobPtr& out) {
    out.reset();
    if (text.size() > K_VYJOB_MAX_TEXT_BYTES) {
        return K_VYRES_FAIL;
    }
    CVyXMLDocument document;
    if (document.Parse(text) != K_VYRES_OK) {
        return K_VYRES_FAIL;
    }
    const CVyXMLDataNode* envelope = FindEnvelope(document);
    if (envelope == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    CVyXMLData* typeAttribute = nullptr;
    if (envelope->FindAttribute(typeAttribute, K_VYJOB_ENVELOPE_TYPE) != K_VYRES_OK || typeAttribute == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    std::int32_t type = 0;
    if (!VyParseJobTypeName(typeAttribute->GetContent(), type)) {
        return K_VYRES_UNKNOWNTYPE;
    }
    std::uint32_t messageType = 0;
    std::uint32_t attribute = 0;
    std::uint32_t idTarget = 0;
    std::uint32_t idSource = 0;
    VyResult result = ReadEnvelopeField(*envelope, "messagetype", K_VYMSG_KIND_SIGNAL, messageType);
    if (VySucceeded(result)) {
        result = ReadEnvelopeField(*envelope, "attribute", K_VYMSG_CODE_CALL_ECT_ESTABLISHED, attribute);
    }
    if (VySucceeded(result)) {
        result = ReadEnvelopeField(*envelope, "idtarget", 0xFFFFFFFFu, idTarget);
    }
    if (VySucceeded(result)) {
        result = ReadEnvelopeField(*envelope, "idsource", 0xFFFFFFFFu, idSource);
    }
    if (VyFailed(result)) {
        return result;
    }
    CVyDataTypeOps ops;
    if (!VyFindDataType(type, ops)) {
        return K_VYRES_UNKNOWNTYPE;
    }
    CVyData* record = nullptr;
    if (!CreateDataByType(record, type)) {
        return K_VYRES_NOMEMORY;
    }
    CVyJobPtr job(VyJobOf(record));
    job->SetMessageHeader(static_cast<std::int32_t>(messageType), static_cast<std::int32_t>(attribute), idTarget,
                          idSource);
    result = job->ReadFromXML(envelope->Children());
    if (VyFailed(result)) {
        return result;
    }
    job->SetRemoteAddress(remoteAddress);
    out = std::move(job);
    return K_VYRES_OK;
}
