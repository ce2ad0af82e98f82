// The jobs as records of framework messages: their registration in the record registry
// (data/record_factory.h) under the data-type codes of their job types, and the look-up of
// the job a message carries.
//
// Registered here: 14 listen, 16 notification, 17 client, 38 client2, 39 dial2, 40 listen2,
// 43 TSP dial, 47 synchronisation, 53 TAPI listen. Each is created with its default constructor, copied
// with its CopyFrom (refusing a job of another type) and deleted through its virtual
// destructor.
//
// Platform-free: no Windows header.
#pragma once

#include "jobs/job_data.h"

class CVyMessage;

// The job layer's start-up registration; the application calls it after the registrations
// of the layers below (VyRegisterThreadLayerTypes, VyRegisterSocketDataType). Calling it
// again changes nothing.
void VyRegisterJobRecords();

// The job a message carries: its record when the message's data type is a job type and it
// has a record; else null.
CVyIMSGJobData* VyJobOfMessage(const CVyMessage* message);
