// Test event logs: one keeps the events in memory, the other appends them as lines to a file
// that the test reads back ("event <id> <type> <strings joined by |>"), since the service
// runs in a process of its own.
#pragma once

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "service/event_log.h"

struct CRecordedEvent {
    std::uint16_t type;
    std::uint32_t id;
    std::vector<std::string> strings;
};

class CMemoryEventLog : public IVyEventLog {
public:
    bool Report(const std::string&, std::uint16_t type, std::uint32_t eventId,
                const std::vector<std::string>& strings) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({type, eventId, strings});
        return true;
    }
    std::vector<CRecordedEvent> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::vector<std::uint32_t> Ids() {
        std::vector<std::uint32_t> ids;
        for (const CRecordedEvent& e : Events()) ids.push_back(e.id);
        return ids;
    }

private:
    std::mutex m_mutex;
    std::vector<CRecordedEvent> m_events;
};

// Appends a line to the record file.
inline void VyAppendRecordLine(const std::string& file, const std::string& line) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (FILE* f = std::fopen(file.c_str(), "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

class CFileEventLog : public IVyEventLog {
public:
    explicit CFileEventLog(std::string file) : m_file(std::move(file)) {}
    bool Report(const std::string&, std::uint16_t type, std::uint32_t eventId,
                const std::vector<std::string>& strings) override {
        std::string line = "event " + std::to_string(eventId) + " " + std::to_string(type);
        for (const std::string& s : strings) line += " " + s;
        VyAppendRecordLine(m_file, line);
        return true;
    }

private:
    std::string m_file;
};
