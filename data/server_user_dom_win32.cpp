// The DOM form of the server-user record: the element "DATASERVERUSER" with the attribute
// "id" and the five text fields; the lists stay out of this form.
#include "data/dom_win32.h"
#include "data/server_user.h"

VyResult CVyDataServerUser::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    VyResult result = VyDOMWriteRecordElement(element, document, parent, K_VYDATASERVERUSER_ELEMENT, GetIdNumber());
    if (result != K_VYRES_OK) return SetResult(result);
    for (const FieldText& field : TextFields()) {
        result = VyDOMAppendTextElement(document, element.Get(), field.first, *field.second);
        if (result != K_VYRES_OK) break;
    }
    return SetResult(result);
}

VyResult CVyDataServerUser::ReadFromDOM(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    const VyResult result =
        VyDOMForEachChild(node, [this](const std::string& name, std::string& text) { ApplyTextField(name, text); });
    return SetResult(result);
}
