#include "data/record_children.h"

#include "xml/node.h"

VyResult VyDataForEachElement(const CVyXMLData& node, const VyDataChildVisitor& visit) {
    VyResult result = K_VYRES_OK;
    const CVyXMLDataList* children = node.GetChildList();
    if (!children) return result;
    for (const CVyXMLData* child : *children) {
        if (!child) {
            result = K_VYRES_POINTER;
            continue;
        }
        const teXMLDataType kind = child->GetKind();
        if (kind == K_VYXML_NODE || kind == K_VYXML_ELEMENT) visit(*child);
    }
    return result;
}
