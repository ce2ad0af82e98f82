// The records of the CAPI layer, joined to their data-type codes at start-up.
//
// VyRegisterCapiLayerTypes is the CAPI layer's start-up registration: the program calls it
// once before its first thread starts. It runs the message layer's registration first
// (threads/record_types.h) and then fills the slots of 24 (MCTADAT) and 30 (the CAPI
// function record).
//
// Platform-free: no Windows header.
#pragma once

constexpr int K_VYDT_MCTADAT = 24;
constexpr int K_VYDT_CAPI_FUNCDATA = 30;

// The CAPI layer's start-up registration (see above). Calling it again changes nothing.
void VyRegisterCapiLayerTypes();
