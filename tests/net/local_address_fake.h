// A local-address source in memory: a host name, an interface table and a name table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "net/local_address.h"

class CFakeLocalAddressSource : public IVyLocalAddressSource {
public:
    std::string hostName = "deskhost";
    bool hostNameReadable = true;
    std::vector<std::uint32_t> table;
    VyResult tableResult = K_VYRES_OK;
    std::map<std::string, std::vector<std::uint32_t>> names;

    bool GetHostName(std::string& name) override {
        if (!hostNameReadable) return false;
        name = hostName;
        return true;
    }
    VyResult GetAddressTable(std::vector<std::uint32_t>& addresses) override {
        addresses = table;
        return tableResult;
    }
    bool ResolveName(const std::string& name, std::vector<std::uint32_t>& addresses) override {
        auto found = names.find(name);
        if (found == names.end() || found->second.empty()) return false;
        addresses = found->second;
        return true;
    }
};

constexpr std::uint32_t Ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (a << 24) | (b << 16) | (c << 8) | d;
}
