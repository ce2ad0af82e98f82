// Protection of the secrets the records carry: the phone's web-interface logins and
// passwords and the SIP authentication password.
//
// In memory a secret is always the plain text. In the XML forms of the records it is stored
// protected: the marker "DPAPI:" followed by the Base64 text of an opaque blob. The Windows
// build makes the blob with the data protection API in machine scope, so every process on
// this computer (the provider in the telephony service, the configuration dialog, the
// service program) can read what another one wrote, and no other computer can. A stored
// value without the marker is legacy clear text and is taken as it stands; it is protected
// when it is written next. An empty secret is stored empty: there is nothing to hide.
//
// The blob is made behind IVySecretProtector so that the native build and the tests can run
// the records: the native build's default protector is a reversible stand-in that only
// keeps the clear text out of the stored form, no protection.
//
// Secrets never go to trace lines or logs; nothing here or in the records writes them.
//
// Platform-free header.
#pragma once

#include <string>

#include "result/result_codes.h"

// The prefix of a protected stored value.
constexpr const char* K_VYSECRET_MARKER = "DPAPI:";

class IVySecretProtector {
public:
    virtual ~IVySecretProtector() = default;

    // blob := the protected form of plain (any bytes). 0, or a failure code with blob empty.
    virtual VyResult Protect(const std::string& plain, std::string& blob) = 0;
    // plain := the secret of a blob Protect made. 0, or a failure code with plain empty
    // (a damaged blob, or one made on another computer).
    virtual VyResult Unprotect(const std::string& blob, std::string& plain) = 0;
};

// The platform's protector: machine-scope data protection on Windows, the reversible
// stand-in in the native build. Lives for the whole process; usable from any thread.
IVySecretProtector& VyDefaultSecretProtector();

// The protector the records use: the default one unless another was set.
IVySecretProtector& VySecretProtector();
// Sets the protector the records use; null restores the default. For tests and start-up
// only: set it before records are written or read on other threads.
void VySetSecretProtector(IVySecretProtector* protector);

// stored := the stored form of plain: "" for "", else the marker and the Base64 text of the
// protected blob. On failure stored is empty and the code is returned (the clear text is
// never the fallback).
VyResult VyProtectSecret(const std::string& plain, std::string& stored);

// plain := the secret of a stored value. A value without the marker is legacy clear text
// and is taken as it stands. A marked value whose Base64 text is damaged or whose blob
// cannot be unprotected gives K_VYRES_FAIL (or the protector's code) and an empty plain.
VyResult VyRevealSecret(const std::string& stored, std::string& plain);

// 1 when the stored value carries the marker.
int VyIsProtectedSecret(const std::string& stored);
