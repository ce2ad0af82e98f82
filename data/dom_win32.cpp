#include "data/dom_win32.h"

#include "data/data.h"

// {F5078F32-C551-11D3-89B9-0000F81FE221}
const CLSID K_VYCLSID_DOMDocument30 = {0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
// {88D96A05-F192-11D4-A65F-0040963251E5}
const CLSID K_VYCLSID_DOMDocument60 = {0x88d96a05, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
// {2933BF95-7B36-11D2-B20E-00C04F983E60}
const IID K_VYIID_IXMLDOMDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

VyResult VyDOMCreateElement(CVyComPtr<IXMLDOMElement>& out, IXMLDOMDocument* document, const char* name) {
    out.Reset();
    if (!document || !name) return K_VYRES_POINTER;
    CVyBstr tagName;
    const VyResult result = tagName.FromText(name);
    if (result != K_VYRES_OK) return result;
    const HRESULT hr = document->createElement(tagName.Get(), out.Out());
    if (SUCCEEDED(hr) && !out) return K_VYRES_POINTER;
    return VyResultFromHResult(hr);
}

VyResult VyDOMSetAttributeUInt32(IXMLDOMElement* element, const char* name, std::uint32_t value) {
    if (!element || !name) return K_VYRES_POINTER;
    CVyBstr attributeName;
    const VyResult result = attributeName.FromText(name);
    if (result != K_VYRES_OK) return result;
    CVyVariant variant;
    variant.SetUInt32(value);
    return VyResultFromHResult(element->setAttribute(attributeName.Get(), variant.Get()));
}

VyResult VyDOMAppendChild(IXMLDOMNode* parent, IXMLDOMNode* child) {
    if (!parent || !child) return K_VYRES_POINTER;
    CVyComPtr<IXMLDOMNode> appended;
    return VyResultFromHResult(parent->appendChild(child, appended.Out()));
}

VyResult VyDOMWriteRecordElement(CVyComPtr<IXMLDOMElement>& out, IXMLDOMDocument* document, IXMLDOMNode* parent,
                                 const char* elementName, std::uint32_t idNumber) {
    out.Reset();
    if (!document || !parent) return K_VYRES_POINTER;
    CVyComPtr<IXMLDOMElement> element;
    VyResult result = VyDOMCreateElement(element, document, elementName);
    if (result != K_VYRES_OK) return result;
    result = VyDOMSetAttributeUInt32(element.Get(), "id", idNumber);
    if (result != K_VYRES_OK) return result;
    result = VyDOMAppendChild(parent, element.Get());
    if (result != K_VYRES_OK) return result;
    out = std::move(element);
    return K_VYRES_OK;
}

VyResult VyDOMAppendTextElement(IXMLDOMDocument* document, IXMLDOMNode* parent, const char* name,
                                const std::string& text) {
    if (!document || !parent) return K_VYRES_POINTER;
    CVyComPtr<IXMLDOMElement> element;
    VyResult result = VyDOMCreateElement(element, document, name);
    if (result != K_VYRES_OK) return result;
    CVyBstr value;
    result = value.FromText(text);
    if (result != K_VYRES_OK) return result;
    result = VyResultFromHResult(element->put_text(value.Get()));
    if (result != K_VYRES_OK) return result;
    return VyDOMAppendChild(parent, element.Get());
}

namespace {

VyResult ReadChild(IXMLDOMNodeList* list, long index, const VyDOMChildVisitor& visit) {
    CVyComPtr<IXMLDOMNode> child;
    VyResult result = VyResultFromHResult(list->get_item(index, child.Out()));
    if (result != K_VYRES_OK) return result;
    if (!child) return K_VYRES_POINTER;
    CVyBstr wideName;
    CVyBstr wideText;
    result = VyResultFromHResult(child->get_nodeName(wideName.Out()));
    if (result != K_VYRES_OK) return result;
    result = VyResultFromHResult(child->get_text(wideText.Out()));
    if (result != K_VYRES_OK) return result;
    std::string name;
    std::string text;
    result = VyTextFromBstr(name, wideName.Get());
    if (result != K_VYRES_OK) return result;
    result = VyTextFromBstr(text, wideText.Get());
    if (result != K_VYRES_OK) return result;
    if (visit) visit(name, text);
    return K_VYRES_OK;
}

}  // namespace

VyResult VyDOMForEachChild(IXMLDOMNode* node, const VyDOMChildVisitor& visit) {
    if (!node) return K_VYRES_POINTER;
    CVyComPtr<IXMLDOMNodeList> children;
    VyResult result = VyResultFromHResult(node->get_childNodes(children.Out()));
    if (result != K_VYRES_OK) return result;
    if (!children) return K_VYRES_POINTER;
    long count = 0;
    result = VyResultFromHResult(children->get_length(&count));
    if (result != K_VYRES_OK) return result;
    for (long index = 0; index < count; ++index) {
        const VyResult step = ReadChild(children.Get(), index, visit);
        if (result == K_VYRES_OK) result = step;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// The DOM form shared by several records.

VyResult CVyData::WriteToDOMShared(const char* elementName, IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    return SetResult(VyDOMWriteRecordElement(element, document, parent, elementName, GetIdNumber()));
}

VyResult CVyData::ReadFromDOMShared(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    // Each child's name and filtered text is taken; which fields the sharing records take
    // from it is theirs to decide, and none of them takes any yet.
    const VyResult result = VyDOMForEachChild(node, [this](const std::string&, std::string& text) { FilterText(text); });
    return SetResult(result);
}
