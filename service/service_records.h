// The start-up registration of the service layer's records: LOGDATA (25). Called by the
// service program after VyRegisterThreadLayerTypes; calling it again changes nothing.
//
// Platform-free: no Windows header.
#pragma once

void VyRegisterServiceRecords();
