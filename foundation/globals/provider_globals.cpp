// The provider's static globals: its application object (made by the provider's
// VyCreateProviderApplication) and the provider's product identity.
#include "foundation/static_globals.h"

namespace {

CVyStaticGlobals g_globals(K_VYDELIVERABLE_PROVIDER, &VyCreateProviderApplication);

}  // namespace

CVyStaticGlobals& VyGetStaticGlobals() { return g_globals; }
