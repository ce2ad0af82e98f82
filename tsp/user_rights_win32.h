// Whether the caller may change the provider's machine-wide settings.
//
// Windows-only header.
#pragma once

// TRUE when the calling thread's token (else the process's) has the built-in Administrators
// group enabled and not deny-only (VyIsAdminAmong). FALSE when the token cannot be read.
bool VyIsUserAdmin();
