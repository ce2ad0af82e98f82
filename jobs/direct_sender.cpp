#include "jobs/direct_sender.h"

#include "foundation/host_resolver.h"
#include "jobs/direct_connect.h"

namespace {

class CVySystemDirectSender : public IVyDirectSender {
public:
    VyResult Send(const std::string& host, std::uint32_t port, const std::string& payload,
                  std::uint32_t connectTimeoutMs) override {
        if (host.empty() || port == 0 || port > 65535) {
            return K_VYRES_FAIL;
        }
        std::uint32_t address = 0;
        if (!VyParseDottedAddress(host, address) && !VyDefaultHostResolver().ResolveName(host, address)) {
            return K_VYRES_FAIL;
        }
        return VyConnectAndSend(address, static_cast<std::uint16_t>(port), payload, connectTimeoutMs);
    }
};

}  // namespace

IVyDirectSender& VySystemDirectSender() {
    static CVySystemDirectSender sender;
    return sender;
}

bool VyParseDottedAddress(const std::string& text, std::uint32_t& address) {
    std::uint32_t result = 0;
    std::size_t position = 0;
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (position >= text.size() || text[position] != '.') return false;
            ++position;
        }
        std::uint32_t value = 0;
        std::size_t digits = 0;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' && digits < 3) {
            value = value * 10 + static_cast<std::uint32_t>(text[position] - '0');
            ++position;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        result = (result << 8) | value;
    }
    if (position != text.size()) return false;
    address = result;
    return true;
}
