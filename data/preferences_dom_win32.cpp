// The DOM form of the preferences: the element "DATAPREFERENCES" with the attribute "id" and
// one child element per setting (not the window position, the endpoint or the lists).
#include "data/dom_win32.h"
#include "data/preferences.h"

VyResult CVyDataPreferences::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    VyResult result =
        VyDOMWriteRecordElement(element, document, parent, K_VYDATAPREFERENCES_ELEMENT, GetIdNumber());
    std::size_t count = 0;
    const char* const* names = SettingNames(count);
    std::string text;
    for (std::size_t i = 0; i < count && result == K_VYRES_OK; ++i) {
        if (IsOwnTreeOnly(names[i])) continue;
        SettingText(names[i], false, text);
        result = VyDOMAppendTextElement(document, element.Get(), names[i], text);
    }
    return SetResult(result);
}

VyResult CVyDataPreferences::ReadFromDOM(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    VyResult startState = K_VYRES_OK;
    const VyResult walked = VyDOMForEachChild(node, [this, &startState](const std::string& name, std::string& text) {
        if (ApplySetting(name, text, true) && name == "startstate") startState = GetResult();
    });
    TakeLocation();
    return SetResult(walked != K_VYRES_OK ? walked : startState);
}
