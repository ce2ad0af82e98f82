#include "ui/objects/dom_msxml_win32.h"

#include "data/dom_win32.h"

namespace {

// A COM call's outcome as the UI objects take it: anything but success means the model gave
// no usable interface.
VyResult Checked(HRESULT hr) { return SUCCEEDED(hr) ? K_VYRES_OK : K_VYRES_E_POINTER; }

template <typename T>
CVyComPtr<T> AddRefed(T* pointer) {
    if (pointer != nullptr) pointer->AddRef();
    return CVyComPtr<T>(pointer);
}

}  // namespace

CVyUIDomNodeMsxml::CVyUIDomNodeMsxml(IXMLDOMNode* node) : m_node(AddRefed(node)) {}

VyResult CVyUIDomNodeMsxml::GetChildren(std::vector<std::unique_ptr<IVyUIDomNode>>& children) {
    if (!m_node) return K_VYRES_E_POINTER;
    CVyComPtr<IXMLDOMNodeList> list;
    if (Checked(m_node->get_childNodes(list.Out())) != K_VYRES_OK || !list) return K_VYRES_E_POINTER;
    long count = 0;
    if (Checked(list->get_length(&count)) != K_VYRES_OK) return K_VYRES_E_POINTER;
    for (long index = 0; index < count; ++index) {
        CVyComPtr<IXMLDOMNode> child;
        if (Checked(list->get_item(index, child.Out())) != K_VYRES_OK || !child) return K_VYRES_E_POINTER;
        children.push_back(std::make_unique<CVyUIDomNodeMsxml>(child.Get()));
    }
    return K_VYRES_OK;
}

VyResult CVyUIDomNodeMsxml::GetName(std::string& name) {
    if (!m_node) return K_VYRES_E_POINTER;
    CVyBstr wide;
    if (Checked(m_node->get_nodeName(wide.Out())) != K_VYRES_OK) return K_VYRES_E_POINTER;
    return VyTextFromBstr(name, wide.Get()) == K_VYRES_OK ? K_VYRES_OK : K_VYRES_E_POINTER;
}

VyResult CVyUIDomNodeMsxml::GetText(std::string& text) {
    if (!m_node) return K_VYRES_E_POINTER;
    CVyBstr wide;
    if (Checked(m_node->get_text(wide.Out())) != K_VYRES_OK) return K_VYRES_E_POINTER;
    return VyTextFromBstr(text, wide.Get()) == K_VYRES_OK ? K_VYRES_OK : K_VYRES_E_POINTER;
}

VyResult CVyUIDomNodeMsxml::SetAttribute(const std::string& name, const std::string& value) {
    CVyComPtr<IXMLDOMElement> element;
    if (!m_node || m_node.As(element, IID_IXMLDOMElement) != S_OK || !element) return K_VYRES_E_POINTER;
    CVyBstr wideName;
    CVyBstr wideValue;
    if (wideName.FromText(name) != K_VYRES_OK || wideValue.FromText(value) != K_VYRES_OK) return K_VYRES_E_POINTER;
    VARIANT variant;
    ::VariantInit(&variant);
    variant.vt = VT_BSTR;
    variant.bstrVal = wideValue.Get();  // still owned by wideValue
    return Checked(element->setAttribute(wideName.Get(), variant));
}

VyResult CVyUIDomNodeMsxml::SetText(const std::string& text) {
    if (!m_node) return K_VYRES_E_POINTER;
    CVyBstr wide;
    if (wide.FromText(text) != K_VYRES_OK) return K_VYRES_E_POINTER;
    return Checked(m_node->put_text(wide.Get()));
}

VyResult CVyUIDomNodeMsxml::AppendChild(IVyUIDomNode& child) {
    auto* other = dynamic_cast<CVyUIDomNodeMsxml*>(&child);
    if (!m_node || other == nullptr || other->Get() == nullptr) return K_VYRES_E_POINTER;
    return VyDOMAppendChild(m_node.Get(), other->Get()) == K_VYRES_OK ? K_VYRES_OK : K_VYRES_E_POINTER;
}

CVyUIDomDocumentMsxml::CVyUIDomDocumentMsxml(IXMLDOMDocument* document) : m_document(AddRefed(document)) {}

VyResult CVyUIDomDocumentMsxml::CreateElement(const std::string& name, std::unique_ptr<IVyUIDomNode>& element) {
    CVyComPtr<IXMLDOMElement> created;
    if (!m_document || VyDOMCreateElement(created, m_document.Get(), name.c_str()) != K_VYRES_OK || !created) {
        return K_VYRES_E_POINTER;
    }
    element = std::make_unique<CVyUIDomNodeMsxml>(created.Get());
    return K_VYRES_OK;
}
