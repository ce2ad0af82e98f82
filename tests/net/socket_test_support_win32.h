// Helpers of the socket tests: a recording socket owner, a message pump and loopback set-ups.
// Every socket here lives on 127.0.0.1.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/socket_owner.h"
#include "net/socket_win32.h"
#include "net/winsock_session_win32.h"
#include "test_ports_win32.h"
#include "threads/message.h"

constexpr DWORD kSocketWaitMs = 5000;
constexpr const char* kLoopback = "127.0.0.1";

// Runs the calling thread's message loop until done() holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = kSocketWaitMs) {
    const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        if (done()) {
            return true;
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Runs the message loop for a while, for checking that nothing (more) happens.
inline void PumpFor(DWORD milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

// What a socket told its owner, in order.
struct CReport {
    enum Kind { kEvent, kData, kDatagram, kAccept } kind = kEvent;
    std::int32_t code = 0;
    std::uint16_t receiver = 0;
    std::string bytes;
    bool zeroBehind = false;  // a zero byte followed the reported bytes
    std::string senderAddress;
    std::uint32_t senderPort = 0;
    DWORD threadId = 0;
};

class CRecordingOwner : public IVySocketOwner {
public:
    // Runs inside AcceptConnection, on the listening socket's thread.
    std::function<void()> onAccept;

    VyResult PostSocketEvent(std::int32_t code) override {
        CReport report;
        report.kind = CReport::kEvent;
        report.code = code;
        Add(report);
        return K_VYRES_OK;
    }
    VyResult ReportReceivedData(std::uint16_t receiverId, const char* data, std::uint32_t length) override {
        CReport report;
        report.kind = CReport::kData;
        report.receiver = receiverId;
        report.bytes.assign(data, length);
        report.zeroBehind = data[length] == '\0';
        Add(report);
        return K_VYRES_OK;
    }
    VyResult ReportReceivedDatagram(std::uint16_t receiverId, const char* data, std::uint32_t length,
                                    const std::string& senderAddress, std::uint32_t senderPort) override {
        CReport report;
        report.kind = CReport::kDatagram;
        report.receiver = receiverId;
        report.bytes.assign(data, length);
        report.zeroBehind = data[length] == '\0';
        report.senderAddress = senderAddress;
        report.senderPort = senderPort;
        Add(report);
        return K_VYRES_OK;
    }
    VyResult AcceptConnection() override {
        CReport report;
        report.kind = CReport::kAccept;
        Add(report);
        if (onAccept) {
            onAccept();
        }
        return K_VYRES_OK;
    }

    std::vector<CReport> Reports() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    // The socket events in order.
    std::vector<std::int32_t> Events() const {
        std::vector<std::int32_t> codes;
        for (const CReport& report : Reports()) {
            if (report.kind == CReport::kEvent) codes.push_back(report.code);
        }
        return codes;
    }
    // Every reported stream byte, in order.
    std::string Received() const {
        std::string bytes;
        for (const CReport& report : Reports()) {
            if (report.kind == CReport::kData) bytes += report.bytes;
        }
        return bytes;
    }
    bool HasEvent(std::int32_t code) const {
        for (std::int32_t seen : Events()) {
            if (seen == code) return true;
        }
        return false;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports.size();
    }

private:
    void Add(CReport report) {
        report.threadId = ::GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(report);
    }

    mutable std::mutex m_mutex;
    std::vector<CReport> m_reports;
};

// A listening socket on 127.0.0.1 with a free port; port 0 when it could not be opened.
inline UINT ListenOnLoopback(CVySocketServerListen& listener) {
    if (!listener.Create(0, SOCK_STREAM, FD_ACCEPT | FD_CLOSE, kLoopback) || !listener.Listen(5)) {
        return 0;
    }
    std::string address;
    UINT port = 0;
    return listener.GetSockName(address, port) ? port : 0;
}

// A loopback port on which nothing listens: one of this test process's own ports.
inline UINT RefusingLoopbackPort() { return TakeTestPort(); }

// A bytes pattern with zero bytes in it, so that nothing can treat it as text.
inline std::string PatternBytes(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}
