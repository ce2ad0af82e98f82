// The DOM form of the user record: the element "DATAUSER" with the attribute "id" and one
// child element per field.
#include "data/dom_win32.h"
#include "data/user.h"

VyResult CVyDataUser::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    VyResult result = VyDOMWriteRecordElement(element, document, parent, K_VYDATAUSER_ELEMENT, GetIdNumber());
    if (result != K_VYRES_OK) return SetResult(result);
    for (const FieldText& field : WrittenFields()) {
        result = VyDOMAppendTextElement(document, element.Get(), field.first, *field.second);
        if (result != K_VYRES_OK) break;
    }
    return SetResult(result);
}

VyResult CVyDataUser::ReadFromDOM(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    const VyResult result =
        VyDOMForEachChild(node, [this](const std::string& name, std::string& text) { ApplyField(name, text); });
    return SetResult(result);
}
