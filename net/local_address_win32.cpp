#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include "net/local_address_win32.h"

#include <vector>

#include "net/socket_owner.h"
#include "net/winsock_session_win32.h"
#include "threads/message.h"

namespace {

class CVyWinLocalAddressSource : public IVyLocalAddressSource {
public:
    bool GetHostName(std::string& name) override {
        CVyWinsockSession session;
        if (!session.Start()) return false;
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof(buffer)) != 0) return false;
        buffer[sizeof(buffer) - 1] = '\0';
        name = buffer;
        return true;
    }

    VyResult GetAddressTable(std::vector<std::uint32_t>& addresses) override {
        addresses.clear();
        // The table may grow between the size query and the read: ask again a few times.
        std::vector<unsigned char> buffer;
        ULONG size = 0;
        DWORD status = ERROR_INSUFFICIENT_BUFFER;
        for (int attempt = 0; attempt < 4 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
            buffer.resize(size > 0 ? size : 1);
            size = static_cast<ULONG>(buffer.size());
            status = ::GetIpAddrTable(reinterpret_cast<PMIB_IPADDRTABLE>(buffer.data()), &size, FALSE);
        }
        if (status != NO_ERROR) return K_VYRES_FAIL;
        const auto* table = reinterpret_cast<const MIB_IPADDRTABLE*>(buffer.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            addresses.push_back(ntohl(table->table[i].dwAddr));
        }
        return K_VYRES_OK;
    }

    bool ResolveName(const std::string& name, std::vector<std::uint32_t>& addresses) override {
        CVyWinsockSession session;
        if (!session.Start()) return false;
        const hostent* host = ::gethostbyname(name.c_str());
        if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != 4 || host->h_addr_list == nullptr) {
            return false;
        }
        std::vector<std::uint32_t> found;
        for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
            in_addr address;
            memcpy(&address, *entry, sizeof(address));
            found.push_back(ntohl(address.s_addr));
        }
        if (found.empty()) return false;
        addresses = found;
        return true;
    }
};

constexpr DWORD kConMgrWorkerPauseMs = 500;
constexpr DWORD kPhoneWorkerPauseMs = 1000;

}  // namespace

IVyLocalAddressSource& VyDefaultLocalAddressSource() {
    static CVyWinLocalAddressSource source;
    return source;
}

CVyLocalAddressThread::CVyLocalAddressThread(CVyMessage* request, const char* name, BOOL listsAllowed,
                                             DWORD finishPause)
    : CVyWinThread(TRUE), m_request(request), m_listsAllowed(listsAllowed), m_finishPause(finishPause) {
    SetName(name);
}

CVyLocalAddressThread::~CVyLocalAddressThread() {
    if (m_request != nullptr) {
        CVyMessage::ReleaseMessage(m_request);
    }
}

BOOL CVyLocalAddressThread::AnswerRequest(std::uint16_t confirmSender, bool canFill) {
    IVyLocalAddressSource& source = m_source != nullptr ? *m_source : VyDefaultLocalAddressSource();
    VyResult result = canFill ? VyFillLocalAddressRequest(m_request, source, m_listsAllowed) : K_VYRES_FAIL;
    CVyMessage* request = m_request;
    m_request = nullptr;
    if (request != nullptr) {
        if (request->GetKind() == K_VYMSG_KIND_REQUEST) {
            request->SetCode(result == K_VYRES_OK ? K_VYMSG_CODE_SUCCEEDED : K_VYMSG_CODE_FAILED);
            request->Confirm(confirmSender, GetDistributor(), true);
        } else {
            CVyMessage::ReleaseMessage(request);
            result = K_VYRES_FAIL;
        }
    }
    SetLastResult(result);
    ::Sleep(m_finishPause);
    return FALSE;
}

CVyConMgrThrdWrkThrdGetIP::CVyConMgrThrdWrkThrdGetIP(CVyMessage* request)
    : CVyLocalAddressThread(request, "CVyConMgrThrdWrkThrdGetIP", FALSE, kConMgrWorkerPauseMs) {}

BOOL CVyConMgrThrdWrkThrdGetIP::VyInitInstance() {
    return AnswerRequest(K_VYTHREAD_CONMGR_ID);
}

CVyWThrdGetIPs::CVyWThrdGetIPs(CVyMessage* request)
    : CVyLocalAddressThread(request, "CVyWThrdGetIPs", TRUE, kPhoneWorkerPauseMs) {}

BOOL CVyWThrdGetIPs::VyInitInstance() {
    CVyWinsockSession session;
    // Without Winsock the user has been told; the requester still gets its "FAILED" rather
    // than waiting for an answer that never comes.
    const bool started = VySocketInit(session) != FALSE;
    const std::uint16_t sender = GetRequest() != nullptr ? GetRequest()->GetSenderId() : 0;
    return AnswerRequest(sender, started);
}
