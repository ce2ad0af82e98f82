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
    const auto failure = fake.m_commandFailures.find({bytes[4], bytes[5]});
    if (failure != fake.m_commandFailures.end() && failure->second.second > 0) {
        --failure->second.second;
        return failure->second.first;
    }
    fake.m_putLog.push_back(PutRecord{applId, std::vector<std::uint8_t>(bytes, bytes + length)});
    fake.React(applId, fake.m_putLog.back().bytes);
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

std::uint32_t CVyCAPIControllerFake::Register(std::uint32_t messageBufferSize, std::uint32_t maxLogicalConnection,
                                              std::uint32_t maxBDataBlocks, std::uint32_t maxBDataLen,
                                              std::uint32_t* applId) {
    CVyCAPIControllerFake& fake = Current();
    fake.m_lastRegister = {messageBufferSize, maxLogicalConnection, maxBDataBlocks, maxBDataLen};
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

// ---- the network

namespace {

void AddWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void AddDword(std::vector<std::uint8_t>& out, std::uint32_t value) {
    AddWord(out, value & 0xFFFF);
    AddWord(out, value >> 16);
}
std::uint32_t Dword(const std::vector<std::uint8_t>& m, std::size_t at) {
    if (at + 4 > m.size()) return 0;
    return static_cast<std::uint32_t>(m[at] | (m[at + 1] << 8) | (m[at + 2] << 16) | (m[at + 3] << 24));
}
std::uint16_t Word(const std::vector<std::uint8_t>& m, std::size_t at) {
    if (at + 2 > m.size()) return 0;
    return static_cast<std::uint16_t>(m[at] | (m[at + 1] << 8));
}
// A struct of a party number: octet 3 (and 3a for the calling form) and the digits.
std::vector<std::uint8_t> NumberStruct(const std::string& digits, bool calling) {
    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(digits.size() + (calling ? 2 : 1)));
    out.push_back(calling ? 0x01 : 0x81);
    if (calling) out.push_back(0x80);
    out.insert(out.end(), digits.begin(), digits.end());
    return out;
}
// The digits of the called party number of a CONNECT_REQ (after controller and CIP).
std::string CalledDigits(const std::vector<std::uint8_t>& m) {
    const std::size_t at = 14;
    if (at >= m.size()) return {};
    const std::size_t length = m[at];
    if (length < 1 || at + 1 + length > m.size()) return {};
    return std::string(m.begin() + at + 2, m.begin() + at + 1 + length);
}

// The struct at at, and the position behind it (m.size() when it crosses the end).
std::size_t SkipStruct(const std::vector<std::uint8_t>& m, std::size_t at) {
    if (at >= m.size()) return m.size();
    const std::size_t end = at + 1 + m[at];
    return end > m.size() ? m.size() : end;
}
// The information of the calling party subaddress of a CONNECT_REQ (after its octet 3).
std::vector<std::uint8_t> CallingSubaddress(const std::vector<std::uint8_t>& m) {
    std::size_t at = 14;
    for (int i = 0; i < 3; ++i) at = SkipStruct(m, at);  // called, calling, called subaddress
    if (at >= m.size() || m[at] < 1 || at + 1 + m[at] > m.size()) return {};
    return std::vector<std::uint8_t>(m.begin() + static_cast<std::ptrdiff_t>(at) + 2,
                                     m.begin() + static_cast<std::ptrdiff_t>(at) + 1 + m[at]);
}

}  // namespace

void CVyCAPIControllerFake::AnswerResponse(std::uint32_t applId, const std::vector<std::uint8_t>& m) {
    const std::uint8_t command = m[4];
    if (command == 0x02) {  // CONNECT_RESP: an answered incoming call comes up
        Call* call = FindCall(Dword(m, 8));
        if (call == nullptr || !call->incomingB3 || Word(m, 12) != 0) return;
        std::vector<std::uint8_t> active;
        AddDword(active, call->plci);
        active.push_back(0);
        active.push_back(0);
        active.push_back(0);
        Indicate(applId, 0x03, call->plci, active);
        std::vector<std::uint8_t> b3;
        AddDword(b3, call->plci | K_FAKE_NCCI_BIT);
        b3.push_back(0);
        Indicate(applId, 0x82, call->plci, b3);
    } else if (command == 0x82) {  // CONNECT_B3_RESP
        const std::uint32_t ncci = Dword(m, 8);
        Call* call = FindCall(ncci & 0xFFFF);
        if (call == nullptr || Word(m, 12) != 0) return;
        call->b3Up = true;
        std::vector<std::uint8_t> b3;
        AddDword(b3, ncci);
        b3.push_back(0);
        Indicate(applId, 0x83, call->plci, b3);
    }
}

void CVyCAPIControllerFake::FailCommand(std::uint8_t command, std::uint8_t subcommand, std::uint32_t code,
                                        std::size_t times) {
    m_commandFailures[{command, subcommand}] = {code, times};
}

std::vector<CVyCAPIControllerFake::PutRecord> CVyCAPIControllerFake::PutsOf(std::uint8_t command,
                                                                           std::uint8_t subcommand) const {
    std::vector<PutRecord> out;
    for (const PutRecord& put : m_putLog) {
        if (put.bytes.size() >= 8 && put.bytes[4] == command && put.bytes[5] == subcommand) out.push_back(put);
    }
    return out;
}

std::size_t CVyCAPIControllerFake::QueuedFor(std::uint32_t applId) const {
    const auto queue = m_queues.find(applId);
    return queue == m_queues.end() ? 0 : queue->second.size();
}

CVyCAPIControllerFake::Call* CVyCAPIControllerFake::FindCall(std::uint32_t plci) {
    for (Call& call : m_calls) {
        if (call.plci == plci && !call.cleared) return &call;
    }
    return nullptr;
}

void CVyCAPIControllerFake::Queue(std::uint32_t applId, std::uint8_t command, std::uint8_t subcommand,
                                  std::uint16_t number, const std::vector<std::uint8_t>& parameters) {
    std::vector<std::uint8_t> message;
    AddWord(message, static_cast<std::uint32_t>(8 + parameters.size()));
    AddWord(message, applId);
    message.push_back(command);
    message.push_back(subcommand);
    AddWord(message, number);
    message.insert(message.end(), parameters.begin(), parameters.end());
    m_queues[applId].push_back(std::move(message));
}

void CVyCAPIControllerFake::Indicate(std::uint32_t applId, std::uint8_t command, std::uint32_t plci,
                                     const std::vector<std::uint8_t>& parameters) {
    const std::uint16_t number = m_indicationNumber++;
    Queue(applId, command, 0x82, number, parameters);
    m_unanswered.push_back(Indication{command, number, plci});
}

std::uint32_t CVyCAPIControllerFake::OfferCall(std::uint32_t applId, const std::string& called,
                                               const std::string& calling, bool b3) {
    const std::uint32_t plci = 1 | (m_nextPlci++ << 8);
    Call call{plci, called};
    call.incomingB3 = b3;
    m_calls.push_back(call);
    std::vector<std::uint8_t> p;
    AddDword(p, plci);
    AddWord(p, 16);
    const std::vector<std::uint8_t> calledStruct = NumberStruct(called, false);
    const std::vector<std::uint8_t> callingStruct = NumberStruct(calling, true);
    p.insert(p.end(), calledStruct.begin(), calledStruct.end());
    p.insert(p.end(), callingStruct.begin(), callingStruct.end());
    for (int i = 0; i < 7; ++i) p.push_back(0);  // subaddresses, BC, LLC, HLC, Additional Info, second number
    Indicate(applId, 0x02, plci, p);
    return plci;
}

std::uint16_t CVyCAPIControllerFake::DeliverB3Data(std::uint32_t applId, std::uint32_t ncci,
                                                   const std::vector<std::uint8_t>& bytes) {
    m_b3Data.push_back(bytes);
    const std::uint16_t handle = m_nextDataHandle++;
    std::vector<std::uint8_t> p;
    AddDword(p, ncci);
    AddDword(p, 0);  // the 32-bit Data field: no address of a 64-bit process
    AddWord(p, static_cast<std::uint32_t>(bytes.size()));
    AddWord(p, handle);
    AddWord(p, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(m_b3Data.back().data());
    AddDword(p, static_cast<std::uint32_t>(address & 0xFFFFFFFFu));
    AddDword(p, static_cast<std::uint32_t>(static_cast<std::uint64_t>(address) >> 32));
    Indicate(applId, 0x86, ncci & 0xFFFF, p);
    return handle;
}

void CVyCAPIControllerFake::ConfirmB3Data(std::uint32_t applId, std::uint32_t ncci, std::uint16_t handle,
                                          std::uint16_t info) {
    std::vector<std::uint8_t> p;
    AddDword(p, ncci);
    AddWord(p, handle);
    AddWord(p, info);
    Queue(applId, 0x86, 0x81, m_indicationNumber++, p);
}

void CVyCAPIControllerFake::ClearFromNetwork(std::uint32_t applId, std::uint32_t plci, std::uint16_t reason) {
    if (Call* call = FindCall(plci)) call->cleared = true;
    std::vector<std::uint8_t> p;
    AddDword(p, plci);
    AddWord(p, reason);
    Indicate(applId, 0x04, plci, p);
}

void CVyCAPIControllerFake::React(std::uint32_t applId, const std::vector<std::uint8_t>& m) {
    const std::uint8_t command = m[4];
    const std::uint8_t subcommand = m[5];
    const std::uint16_t number = Word(m, 6);
    if (subcommand == 0x83) {
        for (auto it = m_unanswered.begin(); it != m_unanswered.end(); ++it) {
            if (it->command == command && it->number == number) {
                m_unanswered.erase(it);
                break;
            }
        }
        AnswerResponse(applId, m);
        return;
    }
    if (subcommand != 0x80) return;
    std::vector<std::uint8_t> p;
    switch (command) {
        case 0x05: {  // LISTEN_REQ
            AddDword(p, Dword(m, 8));
            AddWord(p, m_listenInfo);
            Queue(applId, 0x05, 0x81, number, p);
            return;
        }
        case 0x02: {  // CONNECT_REQ
            const std::string called = CalledDigits(m);
            const auto scripted = m_scripts.find(called);
            const CallScript script = scripted != m_scripts.end() ? scripted->second : CallScript{};
            const std::uint32_t plci = (Dword(m, 8) & 0x7F) | (m_nextPlci++ << 8);
            AddDword(p, plci);
            AddWord(p, script.confInfo);
            Queue(applId, 0x02, 0x81, number, p);
            if (script.confInfo != 0) return;
            Call call{plci, called};
            call.cip = Word(m, 12);
            call.callingSubaddress = CallingSubaddress(m);
            m_calls.push_back(call);
            if (script.alert) {
                std::vector<std::uint8_t> info;
                AddDword(info, plci);
                AddWord(info, 0x8001);
                info.push_back(0);
                Indicate(applId, 0x08, plci, info);
            }
            if (script.answer) {
                std::vector<std::uint8_t> active;
                AddDword(active, plci);
                active.push_back(0);
                active.push_back(0);
                active.push_back(0);
                Indicate(applId, 0x03, plci, active);
            } else if (!script.alert) {
                ClearFromNetwork(applId, plci, static_cast<std::uint16_t>(script.clearReason));
            }
            return;
        }
        case 0x04: {  // DISCONNECT_REQ
            const std::uint32_t plci = Dword(m, 8);
            AddDword(p, plci);
            AddWord(p, 0);
            Queue(applId, 0x04, 0x81, number, p);
            if (Call* call = FindCall(plci); call != nullptr && call->b3Up) {
                call->b3Up = false;
                std::vector<std::uint8_t> b3;
                AddDword(b3, plci | K_FAKE_NCCI_BIT);
                AddWord(b3, 0);
                b3.push_back(0);
                Indicate(applId, 0x84, plci, b3);
            }
            ClearFromNetwork(applId, plci, 0x3490);
            return;
        }
        case 0x80: {  // FACILITY_REQ: supplementary services
            const std::uint32_t plci = Dword(m, 8);
            const std::uint16_t selector = Word(m, 12);
            const std::uint16_t function = Word(m, 15);
            AddDword(p, plci);
            AddWord(p, 0);
            AddWord(p, selector);
            p.push_back(0);
            Queue(applId, 0x80, 0x81, number, p);
            std::uint16_t reason = 0;
            Call* call = FindCall(plci);
            if (function == 2) {
                reason = call != nullptr && m_holdReason == 0 ? 0 : (m_holdReason != 0 ? m_holdReason : 0x3303);
                if (reason == 0) call->held = true;
            } else if (function == 3) {
                reason = call != nullptr && call->held && m_retrieveReason == 0 ? 0
                                                                                : (m_retrieveReason ? m_retrieveReason : 0x3303);
                if (reason == 0) call->held = false;
            } else if (function == 6) {
                // Only a held call joined with another live call of the application.
                const std::uint32_t other = Dword(m, 18);
                Call* second = other != plci ? FindCall(other) : nullptr;
                reason = call != nullptr && call->held && second != nullptr ? 0 : 0x300E;
                if (reason == 0) m_transfers.emplace_back(plci, other);
            }
            std::vector<std::uint8_t> ind;
            AddDword(ind, plci);
            AddWord(ind, selector);
            ind.push_back(5);
            AddWord(ind, function);
            ind.push_back(2);
            AddWord(ind, reason);
            Indicate(applId, 0x80, plci, ind);
            if (function == 6 && reason == 0) {
                // The two parties talk to each other; the application's calls are gone.
                const std::uint32_t other = Dword(m, 18);
                ClearFromNetwork(applId, plci, 0x3490);
                ClearFromNetwork(applId, other, 0x3490);
            }
            return;
        }
        default: return;
    }
}
