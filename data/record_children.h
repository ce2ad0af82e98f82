// Walking the children of a record's own-tree node that hold fields or nested records.
//
// Platform-free: no Windows header.
#pragma once

#include <functional>

#include "result/result_codes.h"

class CVyXMLData;

// Called with each child that is a node (kind 1) or a leaf element (kind 2). A nested record
// or list without entries comes back from the parser as a leaf, so visitors that look for
// one by name must take both kinds.
using VyDataChildVisitor = std::function<void(const CVyXMLData& child)>;

// Visits those children of node in document order; other kinds are skipped. A null child
// makes the result K_VYRES_POINTER and the others are still visited; a node without a child list
// visits nothing. Returns K_VYRES_POINTER or 0.
VyResult VyDataForEachElement(const CVyXMLData& node, const VyDataChildVisitor& visit);
