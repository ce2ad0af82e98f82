// The DOM form of the contact group: the shared form under the contact's element name.
#include "data/contact_group.h"
#include "data/dom_win32.h"

VyResult CVyDataContactGroup::ReadFromDOM(IXMLDOMNode* node) { return ReadFromDOMShared(node); }

VyResult CVyDataContactGroup::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    return WriteToDOMShared(K_VYDATACONTACT_ELEMENT, document, parent);
}
