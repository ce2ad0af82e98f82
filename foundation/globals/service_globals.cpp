// The service program's static globals: a plain application object without a name and the
// service program's product identity.
#include "foundation/static_globals.h"

namespace {

std::unique_ptr<CVyApplicationObject> CreatePlainApplication() {
    return std::unique_ptr<CVyApplicationObject>(new CVyApplicationObject());
}

CVyStaticGlobals g_globals(K_VYDELIVERABLE_SERVICE, &CreatePlainApplication);

}  // namespace

CVyStaticGlobals& VyGetStaticGlobals() { return g_globals; }
