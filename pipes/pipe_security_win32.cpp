/*
 * Builds the pipe's access list on the Windows security API and uses it for server instances; the
 * client open needs no descriptor of its own. VyCreatePipeInstance makes a fresh CVyPipeSecurity
 * for each call, so no state is shared between instances. Both functions return a raw handle that
 * the caller must close, and report failure through GetLastError.
 */
#include "pipes/pipe_security.h"

#include <new>

#include "platform/handle.h"

namespace {

// Room for one well-known SID.
struct CWellKnownSid {
    explicit CWellKnownSid(WELL_KNOWN_SID_TYPE type) {
        DWORD size = sizeof(bytes);
        valid = ::CreateWellKnownSid(type, nullptr, bytes, &size) != FALSE;
    }
    PSID Get() { return bytes; }
    BYTE bytes[SECURITY_MAX_SID_SIZE] = {};
    bool valid = false;
};

}  // namespace

CVyPipeSecurity::CVyPipeSecurity() {
    CWellKnownSid system(WinLocalSystemSid);
    CWellKnownSid administrators(WinBuiltinAdministratorsSid);
    CWellKnownSid interactive(WinInteractiveSid);
    if (!system.valid || !administrators.valid || !interactive.valid) return;

    struct Entry {
        PSID sid;
        DWORD access;
    };
    const Entry entries[] = {{system.Get(), K_VYPIPE_ADMIN_ACCESS},
                             {administrators.Get(), K_VYPIPE_ADMIN_ACCESS},
                             {interactive.Get(), K_VYPIPE_USER_ACCESS}};
    DWORD aclSize = sizeof(ACL);
    for (const Entry& entry : entries) {
        // ACCESS_ALLOWED_ACE already counts the first DWORD of its SID (SidStart), so that is
        // taken off before the full SID length is added. For SYSTEM, with a 12-byte SID: 12 - 4 +
        // 12 = 20 bytes.
        aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(entry.sid);
    }
    m_acl.reset(new (std::nothrow) unsigned char[aclSize]);
    if (!m_acl) return;
    PACL acl = reinterpret_cast<PACL>(m_acl.get());
    if (!::InitializeAcl(acl, aclSize, ACL_REVISION)) return;
    for (const Entry& entry : entries) {
        if (!::AddAccessAllowedAce(acl, ACL_REVISION, entry.access, entry.sid)) return;
    }
    if (!::InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION)) return;
    // The descriptor keeps a pointer to the list, not a copy, so m_acl has to live as long as
    // m_descriptor.
    if (!::SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl, FALSE)) return;
    m_attributes.nLength = sizeof(m_attributes);
    m_attributes.lpSecurityDescriptor = &m_descriptor;
    m_attributes.bInheritHandle = FALSE;
    // Set last: every early return above leaves the object invalid, and GetAttributes then gives
    // null.
    m_valid = true;
}

CVyPipeSecurity::~CVyPipeSecurity() = default;

HANDLE VyCreatePipeInstance(const std::string& pipeName, bool firstInstance) {
    CVyPipeSecurity security;
    if (!security.IsValid()) {
        ::SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return INVALID_HANDLE_VALUE;
    }
    const DWORD first = firstInstance ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0;
    CVyHandle pipe(::CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | first,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                     PIPE_UNLIMITED_INSTANCES, K_VYPIPE_INSTANCE_BUFFER_BYTES,
                                     K_VYPIPE_INSTANCE_BUFFER_BYTES, 0, security.GetAttributes()));
    if (!pipe.IsValid()) return INVALID_HANDLE_VALUE;
    if (!firstInstance) return pipe.Release();
    // Not every system honours the flag (wine ignores it): a first instance that finds other
    // instances of its name has joined another pipe, and is given up as the flag would have.
    DWORD instances = 0;
    // The count includes this instance, so 1 means it is alone and 2 that the name was in use.
    if (::GetNamedPipeHandleStateA(pipe.Get(), nullptr, &instances, nullptr, nullptr, nullptr, 0) && instances > 1) {
        // Closed before the error is set, so that closing cannot overwrite it.
        pipe.Close();
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return pipe.Release();
}

HANDLE VyOpenPipeClient(const std::string& pipeName) {
    // The handle starts in byte read mode; CVyWThrdPIPEClient::VyInitInstance switches it to
    // message mode. SECURITY_IDENTIFICATION counts only together with SECURITY_SQOS_PRESENT.
    return ::CreateFileA(pipeName.c_str(), K_VYPIPE_CLIENT_ACCESS, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
}
