// The DOM form of the contact: the form several records share.
#include "data/contact.h"
#include "data/dom_win32.h"

VyResult CVyDataContact::ReadFromDOM(IXMLDOMNode* node) { return ReadFromDOMShared(node); }

VyResult CVyDataContact::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    AgeDialCountsWhenDue();
    return WriteToDOMShared(K_VYDATACONTACT_ELEMENT, document, parent);
}
