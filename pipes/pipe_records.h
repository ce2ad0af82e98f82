// Registration of the records of the pipe layer under their data types in the record
// registry (data/record_factory.h): PIPEDATA (58) and the chat message IMSG_MESSAGE (35).
//
// Call once at start-up, before the first thread starts.
//
// Platform-free: no Windows header.
#pragma once

void VyRegisterPipeRecords();
