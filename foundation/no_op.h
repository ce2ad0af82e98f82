// The empty operation that fills do-nothing slots and trivial destructors.
//
// Platform-free: no Windows header.
#pragma once

inline void VyNoOp() {}
