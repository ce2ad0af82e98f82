// The installable sources of the jobs' outside facts: local identity and direct sends.
#include <atomic>

#include "jobs/direct_sender.h"
#include "jobs/local_identity.h"

namespace {

std::atomic<IVyLocalIdentitySource*> g_identitySource{nullptr};
std::atomic<IVyDirectSender*> g_directSender{nullptr};

}  // namespace

IVyLocalIdentitySource& VyGetLocalIdentitySource() {
    IVyLocalIdentitySource* installed = g_identitySource.load();
    return installed != nullptr ? *installed : VySystemLocalIdentitySource();
}

void VySetLocalIdentitySource(IVyLocalIdentitySource* source) { g_identitySource.store(source); }

std::uint32_t VyFirstNonZeroAddress(const std::vector<std::uint32_t>& table) {
    for (std::uint32_t address : table) {
        if (address != 0) {
            return address;
        }
    }
    return 0;
}

IVyDirectSender& VyGetDirectSender() {
    IVyDirectSender* installed = g_directSender.load();
    return installed != nullptr ? *installed : VySystemDirectSender();
}

void VySetDirectSender(IVyDirectSender* sender) { g_directSender.store(sender); }
