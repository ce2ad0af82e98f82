// Registration of the records of the pipe layer under their data types: PIPEDATA (58) and
// the chat message IMSG_MESSAGE (35), both in the message layer's data-type slots (so that
// messages create, copy and free them) and in the record factory.
//
// Call once at start-up, before the first thread starts.
//
// Platform-free: no Windows header.
#pragma once

void VyRegisterPipeRecords();
