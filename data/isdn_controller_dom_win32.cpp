// The DOM form of the ISDN controller: the element "DATAISDNCONTROLLER" with the attribute
// "id" and one child element per item.
#include "data/dom_win32.h"
#include "data/isdn_controller.h"

VyResult CVyDataISDNController::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    VyResult result =
        VyDOMWriteRecordElement(element, document, parent, K_VYDATAISDNCONTROLLER_ELEMENT, GetIdNumber());
    std::size_t count = 0;
    const char* const* names = ItemNames(count);
    for (std::size_t i = 0; i < count && result == K_VYRES_OK; ++i) {
        result = VyDOMAppendTextElement(document, element.Get(), names[i], ItemText(names[i]));
    }
    return SetResult(result);
}

VyResult CVyDataISDNController::ReadFromDOM(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    const VyResult result =
        VyDOMForEachChild(node, [this](const std::string& name, std::string& text) { ApplyItem(name, text); });
    return SetResult(result);
}
