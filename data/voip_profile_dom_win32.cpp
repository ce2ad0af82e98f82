// The DOM form of the VoIP profile: the form several records share.
#include "data/dom_win32.h"
#include "data/voip_profile.h"

VyResult CVyDataVoIPprofile::ReadFromDOM(IXMLDOMNode* node) { return ReadFromDOMShared(node); }

VyResult CVyDataVoIPprofile::WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) {
    return WriteToDOMShared(K_VYDATAVOIPPROFILE_ELEMENT, document, parent);
}
