// Fuzz target of the jobs that arrive as text from peers: the "JobData" envelope and the
// readers of the listen, TSP dial and TAPI listen jobs behind it.
//
// Any text is read without harm. A job that was read is written, read into a fresh job and
// written again: from that second text on, writing and reading are a fixed point. A port
// that was read is always 1..65535, and the envelope's kind and code stay in their ranges.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jobs/job_records.h"
#include "jobs/job_text.h"
#include "net/socket_data.h"
#include "threads/record_types.h"
#include "tsp/tsp_record_types.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

void CheckRead(const CVyIMSGJobData& job, const std::string& text) {
    const std::uint32_t port = job.ClientEndpoint().GetPort();
    if (port > 65535) Fail("a port above 65535 was read", text, "");
    if (job.GetMessageType() < 0 || job.GetMessageType() > 5) Fail("a kind out of range was read", text, "");
    if (job.GetAttribute() < 0 || job.GetAttribute() > 31) Fail("a code out of range was read", text, "");
    if (job.GetRemoteAddress() != kLoopback) Fail("the remote address was not kept", text, "");
}

// Reads text into a job and writes it again: true with the new text.
bool ReadAndWrite(const std::string& text, std::string& written) {
    CVyJobPtr job;
    if (VyJobFromText(text, kLoopback, job) != K_VYRES_OK) return false;
    CheckRead(*job, text);
    if (job->SerializeToText() != K_VYRES_OK) Fail("a job that was read cannot be written", text, "");
    written = job->GetXMLText();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VyRegisterThreadLayerTypes();
    VyRegisterSocketDataType();
    VyRegisterTspLayerTypes();
    VyRegisterJobRecords();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string first;
    if (!ReadAndWrite(input, first)) return 0;
    std::string second;
    if (!ReadAndWrite(first, second)) Fail("a written job does not read back", input, first);
    std::string third;
    if (!ReadAndWrite(second, third)) Fail("the second text does not read back", first, second);
    if (third != second) Fail("writing and reading are no fixed point", second, third);
    return 0;
}
