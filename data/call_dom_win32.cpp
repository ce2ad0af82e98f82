// The DOM form of the call record: the form several records share.
#include "data/call.h"
#include "data/dom_win32.h"

VyResult CVyDataCall::ReadFromDOM(IXMLDOMNode* node) { return ReadFromDOMShared(node); }

VyResult CVyDataCall::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    return WriteToDOMShared(K_VYDATACALL_ELEMENT, document, parent);
}
