// Host stand-in: a native build has no module resources.
#include "xml/document.h"

VyResult CVyXMLDocument::LoadFromResource(const char* typeName, const char* resourceName) {
    if (!typeName || !resourceName) return SetResult(K_VYRES_POINTER);
    return SetResult(K_VYRES_FILEOPEN);
}
