#include "tsp/user_rights_win32.h"

#include <windows.h>

#include <vector>

#include "tsp/provider_answers.h"

bool VyIsUserAdmin() {
    HANDLE token = nullptr;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
            return false;
        }
    }
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                    0, 0, &administrators)) {
        ::CloseHandle(token);
        return false;
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    std::vector<CVyTokenGroup> groups;
    if (size != 0 && ::GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) {
        const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
        for (DWORD i = 0; i < list->GroupCount; ++i) {
            CVyTokenGroup group;
            group.administrators = ::EqualSid(list->Groups[i].Sid, administrators) != FALSE;
            group.attributes = list->Groups[i].Attributes;
            groups.push_back(group);
        }
    }
    ::FreeSid(administrators);
    ::CloseHandle(token);
    return VyIsAdminAmong(groups);
}
