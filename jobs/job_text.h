// Jobs made from the text a peer sent: the reader of the "JobData" envelope (written by
// CVyIMSGJobData::SerializeToText).
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "jobs/job_data.h"

using CVyJobPtr = std::unique_ptr<CVyIMSGJobData>;

// The most text one job may come as; a job is a few hundred bytes.
constexpr std::size_t K_VYJOB_MAX_TEXT_BYTES = 64u * 1024u;

// Parses text, takes the first top-level "JobData" node, creates the job its "type" names
// (through the record registry) with the envelope's "messagetype" (0..5), "attribute"
// (0..31), "idtarget" and "idsource", and lets the job read its own node from the envelope's
// children. remoteAddress, the address of the connection the text came over (host byte order),
// becomes the job's remote address. 0 with the job in out. K_VYRES_FAIL for text above
// K_VYJOB_MAX_TEXT_BYTES, text that does not parse, or an envelope field out of range or no
// number; K_VYRES_NOTFOUND without the envelope, its "type" or one of its fields;
// K_VYRES_UNKNOWNTYPE for a type name of no registered job; K_VYRES_NOMEMORY when the job
// cannot be made; else the job's own read's failure. out is null on failure.
VyResult VyJobFromText(const std::string& text, std::uint32_t remoteAddress, CVyJobPtr& out);
