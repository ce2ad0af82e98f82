// The DOM form of the application record: the form several records share.
#include "data/application.h"
#include "data/dom_win32.h"

VyResult CVyDataApplication::ReadFromDOM(IXMLDOMNode* node) { return ReadFromDOMShared(node); }

VyResult CVyDataApplication::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    return WriteToDOMShared(K_VYDATAAPPLICATION_ELEMENT, document, parent);
}
