// Reading the own-tree form of records whose children are only field elements.
//
// Platform-free: no Windows header.
#pragma once

#include <functional>
#include <string>

#include "result/result_codes.h"

class CVyXMLData;

// Called with each field element's name and entity-decoded value.
using VyDataFieldVisitor = std::function<void(const std::string& name, const std::string& value)>;

// Visits the leaf elements among node's children in document order; other kinds are
// skipped. A null node K_VYRES_POINTER and nothing visited; a null child K_VYRES_POINTER while the
// others are still visited. A node without children (a leaf element) visits nothing.
// Returns the first failure, else 0.
VyResult VyDataReadFields(const CVyXMLData* node, const VyDataFieldVisitor& visit);
