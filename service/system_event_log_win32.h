// The system's event log: the source is registered on the first event and deregistered by the
// destructor.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "service/event_log.h"

class CVySystemEventLog : public IVyEventLog {
public:
    CVySystemEventLog() = default;
    ~CVySystemEventLog() override;
    CVySystemEventLog(const CVySystemEventLog&) = delete;
    CVySystemEventLog& operator=(const CVySystemEventLog&) = delete;

    // FALSE when the source cannot be registered on the local computer or ReportEvent fails.
    bool Report(const std::string& source, std::uint16_t type, std::uint32_t eventId,
                const std::vector<std::string>& strings) override;

private:
    std::mutex m_mutex;
    HANDLE m_source = nullptr;
};
