#include "data/record_fields.h"

#include "data/record_xml.h"
#include "xml/node.h"

VyResult VyDataReadFields(const CVyXMLData* node, const VyDataFieldVisitor& visit) {
    if (!node) return K_VYRES_POINTER;
    VyResult result = K_VYRES_OK;
    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return result;
    for (const CVyXMLData* child : *children) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        if (child->GetKind() != K_VYXML_ELEMENT) continue;
        std::string value;
        visit(child->GetName(), child->GetDecodedContent(value));
    }
    return result;
}
