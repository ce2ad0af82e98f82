// The DOM form of the user-group record: the element "DATAUSERGROUP" with the attribute "id"
// and the children "name", "count", "identifierlist".
#include "data/dom_win32.h"
#include "data/user_group.h"

VyResult CVyDataUserGroup::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    VyResult result = VyDOMWriteRecordElement(element, document, parent, K_VYDATAUSERGROUP_ELEMENT, GetIdNumber());
    if (result == K_VYRES_OK) result = VyDOMAppendTextElement(document, element.Get(), "name", m_name);
    if (result == K_VYRES_OK) result = VyDOMAppendTextElement(document, element.Get(), "count", m_countText);
    if (result == K_VYRES_OK) {
        result = VyDOMAppendTextElement(document, element.Get(), "identifierlist", GetIdentifierList());
    }
    return SetResult(result);
}

VyResult CVyDataUserGroup::ReadFromDOM(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    const VyResult result =
        VyDOMForEachChild(node, [this](const std::string& name, std::string& text) { ApplyField(name, text); });
    return SetResult(result);
}
