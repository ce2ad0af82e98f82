// Ports for tests that must name a port before anything binds it: local ports of outgoing
// connections, ports nothing listens on, ports a listen request asks for.
//
// A port found by binding port 0 and closing the socket again is a race when test processes
// run in parallel: the system hands the same port to the next socket anywhere that binds
// port 0 or connects without binding. The ports here come from below the range the system
// hands out on its own (Linux from 32768, Windows from 49152), so only explicit binds can
// take them. Each test process holds whole blocks of them through a named mutex for its
// lifetime, so two test processes never share a port, and every port is checked free for
// TCP and UDP (a port of an earlier process may still be held by a closing connection)
// before it is handed out.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vytestports {

constexpr UINT kFirstPort = 10000;
constexpr UINT kBlockSize = 32;
constexpr UINT kBlockCount = 400;  // 10000..22799: clear of 24024 and 28000-28028 as well

// The port can be bound now on every address, for TCP and for UDP.
inline bool IsBindable(UINT port) {
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const SOCKET probe = ::socket(AF_INET, type, 0);
        if (probe == INVALID_SOCKET) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<u_short>(port));
        const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::closesocket(probe);
        if (!bound) return false;
    }
    return true;
}

class CPortPool {
public:
    static CPortPool& Instance() {
        static CPortPool pool;
        return pool;
    }

    // A port no other test process holds and nothing binds; 0 when every block is taken.
    UINT Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (;;) {
            while (m_next < m_end) {
                const UINT port = m_next++;
                if (IsBindable(port)) return port;
            }
            if (!ReserveBlock()) return 0;
        }
    }

private:
    CPortPool() : m_probe((::GetCurrentProcessId() * 7919u) % kBlockCount) {}

    // Takes the next block no other process holds. The mutex handles stay open until the
    // process ends, which gives the blocks back.
    bool ReserveBlock() {
        for (UINT tried = 0; tried < kBlockCount; ++tried) {
            const UINT block = m_probe;
            m_probe = (m_probe + 1) % kBlockCount;
            const std::string name = "vy-test-port-block-" + std::to_string(block);
            const HANDLE held = ::CreateMutexA(nullptr, FALSE, name.c_str());
            if (held == nullptr) continue;
            if (::GetLastError() == ERROR_ALREADY_EXISTS) {
                ::CloseHandle(held);
                continue;
            }
            m_next = kFirstPort + block * kBlockSize;
            m_end = m_next + kBlockSize;
            return true;
        }
        return false;
    }

    std::mutex m_mutex;
    UINT m_probe;
    UINT m_next = 0;
    UINT m_end = 0;
};

}  // namespace vytestports

// One port of this test process (see above); Winsock must be started.
inline UINT TakeTestPort() { return vytestports::CPortPool::Instance().Take(); }

// count distinct ports of this test process, ascending.
inline std::vector<UINT> TakeTestPorts(std::size_t count) {
    std::vector<UINT> ports;
    while (ports.size() < count) ports.push_back(TakeTestPort());
    std::sort(ports.begin(), ports.end());
    return ports;
}

// "a,b,c" of the ports, the form of a client-port setting.
inline std::string PortListText(const std::vector<UINT>& ports) {
    std::string text;
    for (UINT port : ports) text += (text.empty() ? "" : ",") + std::to_string(port);
    return text;
}
