// The CAPI jobs as records of framework messages: their registration under their data types
// (27 dial, 28 CTI client listen, 29 CAPI server, 32 chat send, 34 chat handler, 54 root)
// and the framework jobs of this layer (13 dial, 18 CAPI server). Each is created with its
// default constructor, copied with its CopyFrom and deleted through its virtual destructor.
// 20, 31, 33, 44 and 45 stay without records.
//
// Platform-free: no Windows header.
#pragma once

// The CAPI jobs' start-up registration, after VyRegisterCapiLayerTypes; it also gives the
// dial request the general settings of the table's root job (VySetRootGeneralAccess with
// VyRootGeneralOf). Calling it again changes nothing.
void VyRegisterCapiJobRecords();
