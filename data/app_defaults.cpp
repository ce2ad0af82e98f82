#include "data/app_defaults.h"

#include "data/record_xml.h"
#include "xml/node.h"

namespace {

constexpr const char* K_FLAGUSETSP = "flagusetsp";
constexpr const char* K_LANGUAGETAG = "languagetag";
constexpr const char* K_APPIDENTIFIER = "appidentifier";
constexpr const char* K_FLAGENABLENOTIFY = "flagenablenotify";
constexpr const char* K_XML_VERSION = "1.0";

constexpr char K_NOTIFY_FIELD_SEPARATOR = '\xA7';

void SetFlag(CVyBoolString& flag, std::int32_t on) {
    flag.SetValue(on ? 1 : 0);
    flag.ToText();
}

bool IsTagCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool VyIsValidLanguageTag(const std::string& tag) {
    for (const char c : tag) {
        if (!IsTagCharacter(c)) return false;
    }
    return true;
}

CVyAPPsnomDefault::CVyAPPsnomDefault(void* owner, std::uint32_t idNumber) : CVyDataApplication(owner, idNumber) {
    SetFlag(m_flagUseTsp, 1);
    SetFlag(m_flagEnableNotify, 1);
}

CVyAPPsnomDefault::~CVyAPPsnomDefault() { m_document.Clear(); }

void CVyAPPsnomDefault::SetFlagUseTsp(std::int32_t on) { SetFlag(m_flagUseTsp, on); }

void CVyAPPsnomDefault::SetFlagEnableNotify(std::int32_t on) { SetFlag(m_flagEnableNotify, on); }

VyResult CVyAPPsnomDefault::SetLanguageTag(const std::string& tag) {
    if (!VyIsValidLanguageTag(tag)) return SetResult(K_VYRES_FAIL);
    m_languageTag = tag;
    return SetResult(K_VYRES_OK);
}

void CVyAPPsnomDefault::AssignDefaults(const CVyAPPsnomDefault& source) {
    if (&source == this) return;
    m_phoneProfiles.CopyFrom(source.m_phoneProfiles);
    m_flagUseTsp = source.m_flagUseTsp;
    m_languageTag = source.m_languageTag;
    m_appIdentifier = source.m_appIdentifier;
    m_flagEnableNotify = source.m_flagEnableNotify;
}

void CVyAPPsnomDefault::ReadValueElement(const CVyXMLData& element, VyResult& result) {
    const std::string& name = element.GetName();
    std::string value;
    element.GetDecodedContent(value);
    if (name == K_FLAGUSETSP) {
        m_flagUseTsp.SetText(value);
        m_flagUseTsp.FromText();
    } else if (name == K_LANGUAGETAG) {
        // A refused tag keeps the one the record had; the other settings are still read.
        if (VyIsValidLanguageTag(value)) {
            m_languageTag = value;
        } else {
            VyKeepFirstFailure(result, K_VYRES_FAIL);
        }
    } else if (name == K_APPIDENTIFIER) {
        m_appIdentifier = value;
    } else if (name == K_FLAGENABLENOTIFY) {
        m_flagEnableNotify.SetText(value);
        m_flagEnableNotify.FromText();
    }
}

VyResult CVyAPPsnomDefault::ReadDefaultsFromXML() {
    SetResult(K_VYRES_OK);
    CVyXMLData* settings = nullptr;
    const VyResult found = m_document.FindNodeByName(settings, K_VYSNOMMS_DEFAULT_ELEMENT, K_VYXML_NODE);
    if (!settings) return SetResult(found == K_VYRES_OK ? K_VYRES_NOTFOUND : found);

    VyResult result = K_VYRES_OK;
    for (const CVyXMLData* child : *settings->GetChildList()) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        const teXMLDataType kind = child->GetKind();
        if (child->GetName() == m_phoneProfiles.GetName() && (kind == K_VYXML_NODE || kind == K_VYXML_ELEMENT)) {
            // A handler without phones was written without children and comes back as a
            // leaf element; it is read all the same.
            VyKeepFirstFailure(result, m_phoneProfiles.ReadFromXML(child));
        } else if (kind == K_VYXML_ELEMENT) {
            ReadValueElement(*child, result);
        }
    }
    return SetResult(result);
}

VyResult CVyAPPsnomDefault::WriteDefaultsToXML(CVyXMLData*& outNode) {
    SetResult(K_VYRES_OK);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result =
        VyDataCreateRecordNode(node, &m_document, m_document.GetOrCreateRoot(), K_VYSNOMMS_DEFAULT_ELEMENT, nullptr);
    if (!node) return SetResult(result);
    outNode = node;

    CVyBoolString flag = m_flagUseTsp;
    VyKeepFirstFailure(result, VyDataAddField(m_document, node, K_FLAGUSETSP, flag.ToText()));
    VyKeepFirstFailure(result, VyDataAddField(m_document, node, K_LANGUAGETAG, m_languageTag));
    VyKeepFirstFailure(result, VyDataAddField(m_document, node, K_APPIDENTIFIER, m_appIdentifier));
    flag = m_flagEnableNotify;
    VyKeepFirstFailure(result, VyDataAddField(m_document, node, K_FLAGENABLENOTIFY, flag.ToText()));
    CVyXMLData* handlerNode = nullptr;
    VyKeepFirstFailure(result, m_phoneProfiles.WriteToXML(handlerNode, &m_document, node));
    return SetResult(result);
}

VyResult CVyAPPsnomDefault::ParseDefaults(const std::string& text) {
    m_document.Clear();
    VyResult result = m_document.Parse(text);
    if (VySucceeded(result)) result = ReadDefaultsFromXML();
    m_document.Clear();
    return SetResult(result);
}

VyResult CVyAPPsnomDefault::FormatDefaults(std::string& text) {
    text.clear();
    m_document.Clear();
    CVyXMLData* node = nullptr;
    VyResult result = WriteDefaultsToXML(node);
    CVyXMLDataNode* root = m_document.GetRoot();
    if (VySucceeded(result)) result = root ? root->BuildText() : K_VYRES_POINTER;
    // Only a complete tree is handed out: the text of a failed build lacks what failed.
    if (VySucceeded(result)) text = root->GetText();
    m_document.Clear();
    return SetResult(result);
}

VyResult LoadDefaultSettings(CVyAPPsnomDefault& record, const std::string& path) {
    if (path.empty()) return record.SetResult(K_VYRES_EMPTYPATH);
    CVyXMLDocument& document = record.m_document;
    document.Clear();
    VyResult result = document.LoadFromFile(path);
    if (VySucceeded(result)) result = record.ReadDefaultsFromXML();
    document.Clear();
    return record.SetResult(result);
}

VyResult WriteDefaultSettings(const std::string& path, CVyAPPsnomDefault& record) {
    if (path.empty()) return record.SetResult(K_VYRES_EMPTYPATH);
    CVyXMLDocument& document = record.m_document;
    document.Clear();
    CVyXMLData* declaration = nullptr;
    VyResult result = document.AddXmlDeclaration(declaration, K_XML_VERSION);
    CVyXMLData* settings = nullptr;
    VyKeepFirstFailure(result, record.WriteDefaultsToXML(settings));
    // A tree that lacks a part would replace a good file with an incomplete one.
    if (VySucceeded(result)) result = document.SaveToFile(path);
    document.Clear();
    return record.SetResult(result);
}

VyResult VyFormatAppNotifyCommand(std::string& out, const char* command, const std::string& identifier) {
    out.clear();
    if (!command) return K_VYRES_POINTER;
    if (identifier.find(K_NOTIFY_FIELD_SEPARATOR) != std::string::npos) return K_VYRES_FAIL;
    out = command;
    out += identifier;
    return K_VYRES_OK;
}
