// The DOM form of the device record: one child element per field.
#include "data/device.h"
#include "data/dom_win32.h"
#include "data/record_xml.h"

VyResult CVyDataDevice::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    VyResult result = VyDOMWriteRecordElement(element, document, parent, K_VYDATADEVICE_ELEMENT, GetIdNumber());
    if (!element) return SetResult(result);
    const std::pair<const char*, std::string> fields[] = {
        {K_VYDATADEVICE_NUMBER, m_number},   {K_VYDATADEVICE_DEVICENUMBER, m_deviceNumber},
        {K_VYDATADEVICE_FLAGVIRTUAL, VirtualText()}, {K_VYDATADEVICE_COMMENT, m_comment},
        {K_VYDATADEVICE_TAPILINE, m_tapiLine}, {K_VYDATADEVICE_ALIAS, m_alias},
    };
    for (const auto& field : fields) {
        VyKeepFirstFailure(result, VyDOMAppendTextElement(document, element.Get(), field.first, field.second));
    }
    return SetResult(result);
}

VyResult CVyDataDevice::ReadFromDOM(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    return SetResult(VyDOMForEachChild(node, [this](const std::string& name, std::string& text) { TakeField(name, text); }));
}
