#include "capi_controller_fake.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "capi/capi_results.h"

namespace {

CVyCAPIControllerFake* g_current = nullptr;

void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

CVyCAPIControllerFake::CVyCAPIControllerFake(std::vector<Controller> controllers)
    : m_controllers(std::move(controllers)), m_previous(g_current) {
    g_current = this;
}

CVyCAPIControllerFake::~CVyCAPIControllerFake() {
    g_current = m_previous;
}

CVyCAPIControllerFake& CVyCAPIControllerFake::Current() {
    // Called through a table bound while no fake lives: a fault of the test itself.
    if (g_current == nullptr) std::abort();
    return *g_current;
}

void CVyCAPIControllerFake::Bind(CVyCAPIEntryPoints& table) {
    table.putMessage = &PutMessageEntry;
    table.getMessage = &GetMessageEntry;
    table.registerApplication = &Register;
    table.release = &Release;
    table.getManufacturer = &GetManufacturer;
    table.getVersion = &GetVersion;
    table.getSerialNumber = &GetSerialNumber;
    table.getProfile = &GetProfile;
    table.installed = &Installed;
}

void CVyCAPIControllerFake::InjectError(Entry entry, std::uint32_t code, std::size_t succeeding) {
    m_injections[entry] = Injection{true, code, succeeding};
}

void CVyCAPIControllerFake::ClearErrors() {
    m_injections.fill(Injection{});
}

std::uint32_t CVyCAPIControllerFake::Injected(Entry entry) {
    Injection& injection = m_injections[entry];
    if (!injection.active) return K_CAPI_NOERROR;
    if (injection.succeeding > 0) {
        --injection.succeeding;
        return K_CAPI_NOERROR;
    }
    return injection.code;
}

void CVyCAPIControllerFake::Deliver(std::uint32_t applId, std::vector<std::uint8_t> message) {
    m_queues[applId].push_back(std::move(message));
}

void CVyCAPIControllerFake::SetVersion(std::uint32_t capiMajor, std::uint32_t capiMinor,
                                       std::uint32_t manufacturerMajor, std::uint32_t manufacturerMinor) {
    m_version[0] = capiMajor;
    m_version[1] = capiMinor;
    m_version[2] = manufacturerMajor;
    m_version[3] = manufacturerMinor;
}

// ---- entry points

std::uint32_t CVyCAPIControllerFake::PutMessageEntry(std::uint32_t applId, void* message) {
    CVyCAPIControllerFake& fake = Current();
    if (const std::uint32_t code = fake.Injected(kPutMessage)) return code;
    if (message == nullptr || fake.m_queues.count(applId) == 0) return K_CAPI_ILLAPPNR;
    const auto* bytes = static_cast<const std::uint8_t*>(message);
    const std::size_t length = static_cast<std::size_t>(bytes[0] | (bytes[1] << 8));
    if (length < 12) return K_CAPI_ILLCMDORSUBCMDORMSGTOSMALL;
    fake.m_putLog.push_back(PutRecord{applId, std::vector<std::uint8_t>(bytes, bytes + length)});
    return K_CAPI_NOERROR;
}

std::uint32_t CVyCAPIControllerFake::GetMessageEntry(std::uint32_t applId, void** message) {
    CVyCAPIControllerFake& fake = Current();
    if (const std::uint32_t code = fake.Injected(kGetMessage)) return code;
    const auto queue = fake.m_queues.find(applId);
    if (message == nullptr || queue == fake.m_queues.end()) return K_CAPI_ILLAPPNR;
    if (queue->second.empty()) return K_CAPI_RECEIVEQUEUEEMPTY;
    fake.m_handedOut = std::move(queue->second.front());
    queue->second.pop_front();
    *message = fake.m_handedOut.data();
    return K_CAPI_NOERROR;
}

std::uint32_t CVyCAPIControllerFake::Register(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                              std::uint32_t* applId) {
    CVyCAPIControllerFake& fake = Current();
    if (const std::uint32_t code = fake.Injected(kRegister)) return code;
    if (applId == nullptr) return K_CAPI_REGOSRESOURCEERR;
    *applId = fake.m_nextApplId++;
    fake.m_queues[*applId];
    return K_CAPI_NOERROR;
}

std::uint32_t CVyCAPIControllerFake::Release(std::uint32_t applId) {
    CVyCAPIControllerFake& fake = Current();
    if (const std::uint32_t code = fake.Injected(kRelease)) return code;
    return fake.m_queues.erase(applId) != 0 ? K_CAPI_NOERROR : K_CAPI_ILLAPPNR;
}

std::uint32_t CVyCAPIControllerFake::GetManufacturer(char* buffer) {
    CVyCAPIControllerFake& fake = Current();
    if (const std::uint32_t code = fake.Injected(kGetManufacturer)) return code;
    // A 64-character name fills the buffer without a terminating zero, as a controller may.
    std::memset(buffer, 0, 64);
    std::memcpy(buffer, fake.m_manufacturer.data(), std::min<std::size_t>(fake.m_manufacturer.size(), 64));
    return K_CAPI_NOERROR;
}

std::uint32_t CVyCAPIControllerFake::GetVersion(std::uint32_t* capiMajor, std::uint32_t* capiMinor,
                                                std::uint32_t* manufacturerMajor, std::uint32_t* manufacturerMinor) {
    CVyCAPIControllerFake& fake = Current();
    if (const std::uint32_t code = fake.Injected(kGetVersion)) return code;
    *capiMajor = fake.m_version[0];
    *capiMinor = fake.m_version[1];
    *manufacturerMajor = fake.m_version[2];
    *manufacturerMinor = fake.m_version[3];
    return K_CAPI_NOERROR;
}

std::uint32_t CVyCAPIControllerFake::GetSerialNumber(char* buffer) {
    CVyCAPIControllerFake& fake = Current();
    if (const std::uint32_t code = fake.Injected(kGetSerialNumber)) return code;
    std::memset(buffer, 0, 8);
    std::memcpy(buffer, fake.m_serial.data(), std::min<std::size_t>(fake.m_serial.size(), 7));
    return K_CAPI_NOERROR;
}

std::uint32_t CVyCAPIControllerFake::GetProfile(void* buffer, std::uint32_t controller) {
    CVyCAPIControllerFake& fake = Current();
    fake.m_profileCalls.push_back(controller);
    if (const std::uint32_t code = fake.Injected(kGetProfile)) return code;
    auto* profile = static_cast<std::uint8_t*>(buffer);
    const auto count = static_cast<std::uint32_t>(fake.m_controllers.size());
    if (controller == 0) {
        // Only the first word is defined for controller 0; the rest is left as noise.
        std::memset(profile, 0xA5, 64);
        PutLittleEndian(profile, count, 2);
        return K_CAPI_NOERROR;
    }
    if (controller > count) return K_CAPI_ILLCONTROLLER;
    const Controller& c = fake.m_controllers[controller - 1];
    std::memset(profile, 0, 64);
    PutLittleEndian(profile, count, 2);
    PutLittleEndian(profile + 2, c.bChannels, 2);
    PutLittleEndian(profile + 4, c.globalOptions, 4);
    PutLittleEndian(profile + 8, c.b1Protocols, 4);
    PutLittleEndian(profile + 12, c.b2Protocols, 4);
    PutLittleEndian(profile + 16, c.b3Protocols, 4);
    return K_CAPI_NOERROR;
}

std::uint32_t CVyCAPIControllerFake::Installed() {
    return Current().Injected(kInstalled);
}
