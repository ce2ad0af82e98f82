#include "service/system_event_log_win32.h"

#include <vector>

CVySystemEventLog::~CVySystemEventLog() {
    if (m_source != nullptr) ::DeregisterEventSource(m_source);
}

bool CVySystemEventLog::Report(const std::string& source, std::uint16_t type, std::uint32_t eventId,
                               const std::vector<std::string>& strings) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_source == nullptr) m_source = ::RegisterEventSourceA(nullptr, source.c_str());
    if (m_source == nullptr) return false;
    std::vector<LPCSTR> texts;
    for (const std::string& text : strings) texts.push_back(text.c_str());
    return ::ReportEventA(m_source, type, 0, eventId, nullptr, static_cast<WORD>(texts.size()), 0,
                          texts.empty() ? nullptr : texts.data(), nullptr) != FALSE;
}
