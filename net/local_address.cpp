#include "net/local_address.h"

#include "foundation/computer_ident.h"
#include "threads/record_types.h"
#include "threads/message.h"

namespace {

enum teAddressClass { K_CLASS_NONE, K_CLASS_LOOPBACK, K_CLASS_LINK_LOCAL, K_CLASS_ORDINARY };

teAddressClass ClassOf(std::uint32_t address) {
    if (address == 0) return K_CLASS_NONE;
    if ((address >> 24) == 127) return K_CLASS_LOOPBACK;
    if ((address >> 16) == 0xA9FE) return K_CLASS_LINK_LOCAL;
    return K_CLASS_ORDINARY;
}


}  // namespace

std::uint32_t VyChooseLocalAddress(const std::vector<std::uint32_t>& table) {
    std::uint32_t best = 0;
    teAddressClass bestClass = K_CLASS_NONE;
    for (std::uint32_t address : table) {
        const teAddressClass cls = ClassOf(address);
        // Strictly better only, so the first of each class wins.
        if (cls > bestClass) {
            best = address;
            bestClass = cls;
        }
        if (bestClass == K_CLASS_ORDINARY) break;
    }
    return best;
}

VyResult VyFillLocalIdent(CVyComputerIdent& ident, IVyLocalAddressSource& source) {
    if (ident.GetAddress() != 0) {
        return K_VYRES_OK;
    }
    if (!ident.GetName().empty()) {
        std::vector<std::uint32_t> addresses;
        if (!source.ResolveName(ident.GetName(), addresses) || addresses.empty()) {
            return K_VYRES_POINTER;
        }
        ident.SetAddress(addresses.front());
        return K_VYRES_OK;
    }
    std::vector<std::uint32_t> table;
    const VyResult result = source.GetAddressTable(table);
    if (result != K_VYRES_OK) {
        return result;
    }
    std::string name;
    if (source.GetHostName(name)) {
        ident.SetName(name);
    }
    ident.SetAddress(VyChooseLocalAddress(table));
    return K_VYRES_OK;
}

VyResult VyFillLocalIdentList(CVyComputerIdentList& list, IVyLocalAddressSource& source) {
    list.RemoveAll();
    std::string name;
    std::vector<std::uint32_t> addresses;
    if (!source.GetHostName(name) || !source.ResolveName(name, addresses)) {
        return K_VYRES_POINTER;
    }
    for (std::uint32_t address : addresses) {
        if (list.GetCount() >= K_VYLOCAL_ADDRESS_LIST_MAX) break;
        CVyComputerIdent* added = nullptr;
        // A repeated address of the answer is refused by the list as the same peer.
        list.Add(added, name, address, 0);
    }
    return K_VYRES_OK;
}

VyResult VyFillLocalAddressRequest(CVyMessage* message, IVyLocalAddressSource& source, bool listsAllowed) {
    if (message == nullptr || message->GetData() == nullptr) {
        return K_VYRES_POINTER;
    }
    switch (message->GetDataType()) {
        case K_VYDATATYPE_COMPUTERIDENT:
            return VyFillLocalIdent(*VyRecordAs<CVyComputerIdent>(message->GetData()), source);
        case K_VYDATATYPE_COMPUTERIDENT_HANDLER:
            if (listsAllowed) {
                return VyFillLocalIdentList(*VyRecordAs<CVyComputerIdentList>(message->GetData()), source);
            }
            return K_VYRES_FAIL;
        default:
            return K_VYRES_FAIL;
    }
}
