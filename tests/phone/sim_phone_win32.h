// The simulated phone as a test sees it: CSimPhone starts simphone.exe (it lies beside the
// test program) as a child process on a loopback address with an HTTP port of its own
// choosing, reads the ports from its ready line and drives it over its control channel on
// 127.0.0.1. The phone ends when the object goes (its control connection closes).
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One request the simulated phone received.
struct CSimRequest {
    std::uint64_t arrivalMs = 0;
    std::uint64_t arrivalUs = 0;  // the performance counter in microseconds (0 from an older phone)
    std::string sourceAddress;
    std::uint32_t sourcePort = 0;
    bool unexpectedAuthorization = false;
    std::string head;
    std::string body;
    std::vector<std::pair<std::string, std::string>> form;
};

class CSimPhone {
public:
    // Starts the phone on the address (127.0.0.0/8); IsReady tells whether it runs.
    explicit CSimPhone(const std::string& address = "127.0.0.2");
    ~CSimPhone();
    CSimPhone(const CSimPhone&) = delete;
    CSimPhone& operator=(const CSimPhone&) = delete;

    // simphone.exe beside the test program.
    static std::string ProgramPath();

    bool IsReady() const { return m_control != INVALID_SOCKET; }
    const std::string& GetAddress() const { return m_address; }
    std::uint32_t GetHttpPort() const { return m_httpPort; }

    // Sends one control line: the answer line ("OK", "ERR ..."), empty when the channel failed.
    std::string Command(const std::string& line);
    // Sends a control line that is answered by lines up to "END <count>": those lines, END
    // left out; empty when the channel failed.
    std::vector<std::string> Lines(const std::string& line);
    // The requests received so far, in arrival order.
    std::vector<CSimRequest> Log();
    // Waits until at least count requests have arrived: the log then, or what there was.
    std::vector<CSimRequest> WaitForRequests(std::size_t count, DWORD milliseconds = 15000);
    // Opens the phone's UDP port 5060. Under wine one loopback address's datagram port is
    // every 127.x address's, so the phones of tests running side by side take turns: this
    // waits for the machine-wide turn, which the phone holds until it ends.
    bool OpenSipPort();

private:
    bool ReadLine(std::string& line);

    std::string m_address;
    HANDLE m_process = nullptr;
    SOCKET m_control = INVALID_SOCKET;
    std::uint32_t m_httpPort = 0;
    std::string m_pending;
    bool m_winsock = false;
    HANDLE m_sipTurn = nullptr;
};
