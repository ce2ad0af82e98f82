#include "ui/objects/catalog.h"

#include <algorithm>
#include <limits>

#include "foundation/text.h"
#include "threads/running_number.h"
#include "ui/objects/button_objects.h"
#include "ui/objects/dialog_object.h"
#include "ui/objects/field_objects.h"
#include "ui/objects/list_objects.h"
#include "ui/objects/static_objects.h"
#include "xml/document.h"

namespace {

struct KindRegistration {
    eVyUIObjectType kind;
    const char* elementName;
    std::int32_t capacity;
};

const KindRegistration kRegistrations[] = {
    {K_VYUIOBJ_DIALOG, "UIOBJECTDIALOG", 128},
    {K_VYUIOBJ_XPBUTTON, "UIOBJECTXPBUTTON", 512},
    {K_VYUIOBJ_IMAGEBUTTON, "UIOBJECTIMAGEBUTTON", 256},
    {K_VYUIOBJ_STATICGROUPBOX, "UIOBJECTSTATICGROUPBOX", 256},
    {K_VYUIOBJ_STATIC, "UIOBJECTSTATIC", 512},
    {K_VYUIOBJ_EDIT, "UIOBJECTEDIT", 256},
    {K_VYUIOBJ_CHECKBOX, "UIOBJECTCHECKBOX", 256},
    {K_VYUIOBJ_BUTTONLINE, "UIOBJECTBUTTONLINE", 16},
    {K_VYUIOBJ_PROPERTYSHEET, "UIOBJECTPROPERTYSHEET", 16},
    {K_VYUIOBJ_LISTCTRL, "UIOBJECTLISTCTRL", 256},
    {K_VYUIOBJ_COMBOBOXEX, "UIOBJECTCOMBOBOXEX", 256},
    {K_VYUIOBJ_TREECTRL, "UIOBJECTTREECTRL", 256},
    {K_VYUIOBJ_LISTBOX, "UIOBJECTLISTBOX", 256},
    {K_VYUIOBJ_STRING, "UIOBJECTSTRING", 1024},
    {K_VYUIOBJ_BUTTONGROUPLINE, "UIOBJECTBUTTONGROUPLINE", 16},
};

// The kinds a file fills, in this order; the tree control's section is never read.
constexpr std::int32_t kLoadedKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15};

// The built-in description's resource.
constexpr char kResourceType[] = "XML";
constexpr char kResourceName[] = "#306";

// How deep an anchor chain is followed.
constexpr int kMaxAnchorDepth = 10;

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::unique_ptr<CVyUIObject> VyCreateUIObject(std::int32_t kind) {
    switch (kind) {
    case K_VYUIOBJ_DIALOG: return std::make_unique<CVyUIObjectDialog>();
    case K_VYUIOBJ_XPBUTTON: return std::make_unique<CVyUIObjectXPButton>();
    case K_VYUIOBJ_IMAGEBUTTON: return std::make_unique<CVyUIObjectImageButton>();
    case K_VYUIOBJ_STATICGROUPBOX: return std::make_unique<CVyUIObjectStaticGroupBox>();
    case K_VYUIOBJ_STATIC: return std::make_unique<CVyUIObjectStatic>();
    case K_VYUIOBJ_EDIT: return std::make_unique<CVyUIObjectEdit>();
    case K_VYUIOBJ_CHECKBOX: return std::make_unique<CVyUIObjectCheckBox>();
    case K_VYUIOBJ_BUTTONLINE: return std::make_unique<CVyUIObjectButtonLine>();
    case K_VYUIOBJ_PROPERTYSHEET: return std::make_unique<CVyUIObjectPropertySheet>();
    case K_VYUIOBJ_LISTCTRL: return std::make_unique<CVyUIObjectListCtrl>();
    case K_VYUIOBJ_COMBOBOXEX: return std::make_unique<CVyUIObjectComboBoxEx>();
    case K_VYUIOBJ_TREECTRL: return std::make_unique<CVyUIObjectTreeCtrl>();
    case K_VYUIOBJ_LISTBOX: return std::make_unique<CVyUIObjectListBox>();
    case K_VYUIOBJ_STRING: return std::make_unique<CVyUIObjectString>();
    case K_VYUIOBJ_BUTTONGROUPLINE: return std::make_unique<CVyUIObjectButtonGroupLine>();
    default: return nullptr;
    }
}

// ---- the handler of one kind.

CVyUIObjectTypeHandler::CVyUIObjectTypeHandler(eVyUIObjectType kind, std::int32_t capacity, const char* elementName,
                                               CVyUIObjectCatalog* catalog, CVyUIObjectMap* objectMap)
    : m_kind(kind), m_capacity(capacity), m_elementName(elementName), m_objectMap(objectMap), m_catalog(catalog) {}

CVyUIObjectTypeHandler::~CVyUIObjectTypeHandler() { DeleteAllObjects(); }

VyResult CVyUIObjectTypeHandler::CreateObjectOfKind(std::unique_ptr<CVyUIObject>& out, std::int32_t kind) {
    m_status = K_VYRES_OK;
    out.reset();
    if (kind == 0) kind = m_kind;
    if (kind < K_VYUIOBJ_DIALOG || kind > K_VYUIOBJ_BUTTONGROUPLINE) return m_status = K_VYRES_UNKNOWNTYPE;
    out = VyCreateUIObject(kind);
    if (out == nullptr) m_status = K_VYRES_NOMEMORY;
    return m_status;
}

VyResult CVyUIObjectTypeHandler::AddObject(std::unique_ptr<CVyUIObject> object) {
    m_status = K_VYRES_OK;
    // The capacity counts before any replacement.
    if (static_cast<std::int64_t>(m_byIdentifier.size()) >= m_capacity) return m_status = K_VYRES_FULL;
    if (object == nullptr) return m_status = K_VYRES_POINTER;
    if (object->GetKind() != m_kind) return m_status = K_VYRES_WRONGTYPE;
    object->SetCatalog(m_catalog);
    const auto old = m_byIdentifier.find(object->GetIdentifier());
    if (old != m_byIdentifier.end()) {
        const std::uint32_t oldNumber = old->second->GetSequenceNumber();
        m_bySequence.erase(oldNumber);
        if (m_objectMap != nullptr) m_objectMap->erase(oldNumber);
        m_byIdentifier.erase(old);
    }
    CVyUIObject* filed = object.get();
    m_bySequence[filed->GetSequenceNumber()] = filed;
    if (m_objectMap != nullptr) (*m_objectMap)[filed->GetSequenceNumber()] = filed;
    m_byIdentifier[filed->GetIdentifier()] = std::move(object);
    return m_status;
}

bool CVyUIObjectTypeHandler::LookupObject(CVyUIObject*& out, const std::string& identifier) const {
    const auto found = m_byIdentifier.find(identifier);
    out = found != m_byIdentifier.end() ? found->second.get() : nullptr;
    return out != nullptr;
}

void CVyUIObjectTypeHandler::DeleteAllObjects() {
    if (m_objectMap != nullptr) {
        for (const auto& entry : m_byIdentifier) m_objectMap->erase(entry.second->GetSequenceNumber());
    }
    m_byIdentifier.clear();
    m_bySequence.clear();
}

bool CVyUIObjectTypeHandler::DeleteObjectOfKind(std::unique_ptr<CVyUIObject>& object) {
    if (object == nullptr) {
        m_status = K_VYRES_POINTER;
        return false;
    }
    if (object->GetKind() < K_VYUIOBJ_DIALOG || object->GetKind() > K_VYUIOBJ_BUTTONGROUPLINE) {
        m_status = K_VYRES_UNKNOWNTYPE;
        return false;
    }
    object.reset();
    return true;
}

// ---- the catalog.

CVyUIObjectCatalog::~CVyUIObjectCatalog() { RemoveAllObjects(); }

VyResult CVyUIObjectCatalog::RegisterObjectKinds() {
    m_status = K_VYRES_OK;
    for (const KindRegistration& row : kRegistrations) {
        // A handler that is replaced goes with its objects, out of the object map first, so
        // that no object stays reachable without its owner.
        m_kinds.erase(row.kind);
        m_kinds[row.kind] =
            std::make_unique<CVyUIObjectTypeHandler>(row.kind, row.capacity, row.elementName, this, &m_objects);
    }
    return m_status;
}

void CVyUIObjectCatalog::RemoveAllObjects() {
    m_kinds.clear();
    m_objects.clear();
}

VyResult CVyUIObjectCatalog::GetTypeHandler(CVyUIObjectTypeHandler*& out, std::int32_t kind) {
    const auto found = m_kinds.find(kind);
    out = found != m_kinds.end() ? found->second.get() : nullptr;
    return m_status = out != nullptr ? K_VYRES_OK : K_VYRES_UNKNOWNTYPE;
}

bool CVyUIObjectCatalog::FindObject(CVyUIObject*& out, std::int32_t kind, const std::string& identifier) {
    CVyUIObjectTypeHandler* handler = nullptr;
    if (GetTypeHandler(handler, kind) != K_VYRES_OK) return false;
    return handler->LookupObject(out, identifier);
}

bool CVyUIObjectCatalog::FindObjectByIdentifier(CVyUIObject*& out, const std::string& identifier) const {
    for (const auto& entry : m_objects) {
        if (entry.second->GetIdentifier() == identifier) {
            out = entry.second;
            return true;
        }
    }
    out = nullptr;
    return false;
}

bool CVyUIObjectCatalog::GetLocalizedText(std::string& text, const std::string& identifier) {
    if (identifier.empty()) return false;
    CVyUIObject* found = nullptr;
    if (!FindObject(found, K_VYUIOBJ_STRING, identifier) || found == nullptr) return false;
    text = found->GetText();
    return true;
}

VyResult CVyUIObjectCatalog::GetAbsolutePosition(std::int32_t& x, std::int32_t& y, const CVyUIObject* object) {
    m_status = K_VYRES_OK;
    x = 0;
    y = 0;
    if (object == nullptr) return m_status = K_VYRES_POINTER;
    // Summed in 64 bits: ten positions near the 32-bit limit would overflow.
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
    for (int depth = 1; object != nullptr; ++depth) {
        sumX += object->GetPositionX();
        sumY += object->GetPositionY();
        if (depth >= kMaxAnchorDepth) break;
        const std::string anchor = VyTrimCopy(object->GetAnchorIdentifier());
        CVyUIObject* next = nullptr;
        if (anchor.empty() || !FindObjectByIdentifier(next, anchor)) break;
        object = next;
    }
    x = ClampToInt32(sumX);
    y = ClampToInt32(sumY);
    return m_status;
}

VyResult CVyUIObjectCatalog::FillKind(CVyXMLDocument& document, std::int32_t kind) {
    CVyUIObjectTypeHandler* handler = nullptr;
    if (GetTypeHandler(handler, kind) != K_VYRES_OK) return K_VYRES_FAIL;
    CVyXMLData* section = nullptr;
    if (document.FindNodeByName(section, "catalog_" + handler->GetElementName(), K_VYXML_NODE) != K_VYRES_OK ||
        section == nullptr || section->GetChildList() == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    VyResult status = K_VYRES_OK;
    for (const CVyXMLData* child : *section->GetChildList()) {
        if (child == nullptr) {
            status = K_VYRES_POINTER;
            continue;
        }
        // An object element has property children; one without them is a leaf and is passed.
        if (child->GetKind() != K_VYXML_NODE || child->GetName() != handler->GetElementName()) continue;
        std::unique_ptr<CVyUIObject> object;
        status = handler->CreateObjectOfKind(object, 0);
        if (status != K_VYRES_OK) continue;
        status = object->ReadFromXMLElement(child);
        if (status != K_VYRES_OK) continue;
        object->SetSequenceNumber(VyTakeRunningNumber());
        status = handler->AddObject(std::move(object));
    }
    return status;
}

VyResult CVyUIObjectCatalog::FillFromDocument(CVyXMLDocument& document) {
    VyResult status = K_VYRES_OK;
    for (std::int32_t kind : kLoadedKinds) status = FillKind(document, kind);
    return status;
}

VyResult CVyUIObjectCatalog::LoadFromFile(CVyXMLDocument& document, const std::string& path) {
    if (path.empty()) return K_VYRES_EMPTYPATH;
    document.Clear();
    VyResult status = document.LoadFromFile(path);
    if (status == K_VYRES_OK) status = FillFromDocument(document);
    document.Clear();
    return status;
}

VyResult CVyUIObjectCatalog::LoadFromResource(CVyXMLDocument& document) {
    document.Clear();
    VyResult status = document.LoadFromResource(kResourceType, kResourceName);
    if (status == K_VYRES_OK) status = FillFromDocument(document);
    document.Clear();
    return status;
}

VyResult CVyUIObjectCatalog::LoadCatalog(const std::string& path) {
    m_status = K_VYRES_OK;
    CVyXMLDocument document;
    RegisterObjectKinds();
    VyResult status = K_VYRES_OK;
    if (!path.empty()) status = LoadFromFile(document, path);
    if (path.empty() || (status != K_VYRES_OK && status != K_VYRES_NOTFOUND)) status = LoadFromResource(document);
    return m_status = status;
}
