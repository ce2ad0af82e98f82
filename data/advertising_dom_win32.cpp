// The DOM form of the advertising records: the form several records share.
#include "data/advertising.h"
#include "data/dom_win32.h"

VyResult CVyDataAdvertizeEntry::ReadFromDOM(IXMLDOMNode* node) { return ReadFromDOMShared(node); }

VyResult CVyDataAdvertizeEntry::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    return WriteToDOMShared(K_VYDATAADVERTIZEENTRY_ELEMENT, document, parent);
}

VyResult CVyDataAdvertizePreferences::ReadFromDOM(IXMLDOMNode* node) { return ReadFromDOMShared(node); }

VyResult CVyDataAdvertizePreferences::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    return WriteToDOMShared(K_VYDATAADVERTIZEPREFERENCES_ELEMENT, document, parent);
}
