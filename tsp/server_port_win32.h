// Reads the provider's server port from the registry.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "result/result_codes.h"

// Reads "ServerPort" under root\keyPath, as text (REG_SZ) or as a number (REG_DWORD), into
// port (tsp/server_port.h: below 1000 or above 65535 gives 59895): 0. K_VYRES_FAIL when the
// key cannot be opened or the value read; port is then left as it was.
VyResult VyReadServerPort(HKEY root, const std::string& keyPath, std::uint32_t& port);
