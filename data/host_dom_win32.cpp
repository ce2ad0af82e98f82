// The DOM form of the host record: one child element per field, the CTI device numbers
// left out.
#include "data/dom_win32.h"
#include "data/host.h"
#include "data/record_xml.h"

VyResult CVyDataComputer::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    SetResult(K_VYRES_OK);
    CVyComPtr<IXMLDOMElement> element;
    VyResult result = VyDOMWriteRecordElement(element, document, parent, K_VYDATAHOST_ELEMENT, GetIdNumber());
    if (!element) return SetResult(result);
    VyKeepFirstFailure(result, VyDOMAppendTextElement(document, element.Get(), K_VYDATAHOST_IPADDRESS, m_hostIdent.GetAddressText()));
    VyKeepFirstFailure(result, VyDOMAppendTextElement(document, element.Get(), K_VYDATAHOST_NAME, m_hostIdent.GetName()));
    VyKeepFirstFailure(result, VyDOMAppendTextElement(document, element.Get(), K_VYDATAHOST_DEVICENUMBER, m_deviceNumber));
    VyKeepFirstFailure(result,
                       VyDOMAppendTextElement(document, element.Get(), K_VYDATAHOST_FLAGACCEPTALLUSER, AcceptAllUsersText()));
    return SetResult(result);
}

VyResult CVyDataComputer::ReadFromDOM(IXMLDOMNode* node) {
    SetResult(K_VYRES_OK);
    return SetResult(VyDOMForEachChild(node, [this](const std::string& name, std::string& text) { TakeField(name, text); }));
}
