// How this system makes and opens named pipes, so that neither end can be taken over.
//
// A pipe server grants access to three accounts only: SYSTEM and the Administrators full
// access, interactive users what a client needs: read, write data, and write attributes (to
// set the message read mode). Interactive users may not create further instances of the pipe
// (on a pipe that right, FILE_CREATE_PIPE_INSTANCE, is FILE_APPEND_DATA, a part of generic
// write), so another local user cannot add instances to a server's pipe and take its
// clients. Network users are refused twice: they are not in the list, and the pipe refuses
// remote clients. Nobody else may connect, and only the full-access accounts may change the
// security descriptor.
//
// A server makes its first instance with FILE_FLAG_FIRST_PIPE_INSTANCE: when the name is
// taken already (a process made the pipe before the server started), that fails instead of
// joining the other process's pipe.
//
// A client opens the pipe with identification-level security: the server learns who the
// client is but cannot act as it, so a process that creates the pipe before the real server
// gains nothing from a service that connects to it.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

// Access of the three accounts of a pipe server's access list.
constexpr DWORD K_VYPIPE_ADMIN_ACCESS = FILE_ALL_ACCESS;
constexpr DWORD K_VYPIPE_USER_ACCESS = FILE_GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
// What a client asks for when it opens a pipe: no more than K_VYPIPE_USER_ACCESS.
constexpr DWORD K_VYPIPE_CLIENT_ACCESS = GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
// Buffer sizes of a pipe instance.
constexpr DWORD K_VYPIPE_INSTANCE_BUFFER_BYTES = 4096;
#ifndef PIPE_REJECT_REMOTE_CLIENTS
#define PIPE_REJECT_REMOTE_CLIENTS 0x00000008
#endif

// The security attributes of a pipe server (not inheritable), with the descriptor and its
// access list: SYSTEM and Administrators K_VYPIPE_ADMIN_ACCESS, interactive users
// K_VYPIPE_USER_ACCESS, in this order.
class CVyPipeSecurity {
public:
    CVyPipeSecurity();
    ~CVyPipeSecurity();
    CVyPipeSecurity(const CVyPipeSecurity&) = delete;
    CVyPipeSecurity& operator=(const CVyPipeSecurity&) = delete;

    // FALSE when the descriptor could not be built; a server then makes no pipe.
    bool IsValid() const { return m_valid; }
    SECURITY_ATTRIBUTES* GetAttributes() { return m_valid ? &m_attributes : nullptr; }

private:
    bool m_valid = false;
    std::unique_ptr<unsigned char[]> m_acl;
    SECURITY_DESCRIPTOR m_descriptor = {};
    SECURITY_ATTRIBUTES m_attributes = {};
};

// A new overlapped, duplex, message-mode instance of the pipe with that security; remote
// clients are refused. firstInstance: the pipe must not exist yet (another process's instance
// of the name fails with ERROR_ACCESS_DENIED). INVALID_HANDLE_VALUE (and the system's error)
// on failure.
HANDLE VyCreatePipeInstance(const std::string& pipeName, bool firstInstance);
// Opens the client end for overlapped reading and writing (K_VYPIPE_CLIENT_ACCESS) with
// identification-level security. INVALID_HANDLE_VALUE (and the system's error) on failure.
HANDLE VyOpenPipeClient(const std::string& pipeName);
