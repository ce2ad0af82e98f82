// CVyCAPIControllerFake: an in-process CAPI 2.0 controller for the tests, bound through the
// CAPI manager's entry-point table.
//
// The test makes it with its controllers and their B channels. It answers the nine entry
// points of the table with the standard's return codes: applications registered and
// released, a queue of messages per application that the test fills (GET_MESSAGE answers
// 0x1104 when it is empty), a log of every PUT_MESSAGE, GET_PROFILE for controller 0 (the
// number of controllers) and for each controller. Each entry point can be made to fail with
// a code of the test's choice after a number of calls that succeed.
//
// The entry points are plain functions, as a CAPI DLL exports them, so one fake at a time
// is bound: the one made last, until it is destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "capi/capi_entry_points.h"

class CVyCAPIControllerFake {
public:
    enum Entry {
        kPutMessage,
        kGetMessage,
        kRegister,
        kRelease,
        kGetManufacturer,
        kGetVersion,
        kGetSerialNumber,
        kGetProfile,
        kInstalled,
        kEntryCount,
    };

    struct Controller {
        std::uint16_t bChannels = 2;
        std::uint32_t globalOptions = 0x00000001;  // internal controller
        std::uint32_t b1Protocols = 0x00000003;
        std::uint32_t b2Protocols = 0x00000003;
        std::uint32_t b3Protocols = 0x00000001;
    };

    struct PutRecord {
        std::uint32_t applId;
        std::vector<std::uint8_t> bytes;
    };

    // Controllers 1..n in that order; the fake is bound from now on.
    explicit CVyCAPIControllerFake(std::vector<Controller> controllers);
    ~CVyCAPIControllerFake();
    CVyCAPIControllerFake(const CVyCAPIControllerFake&) = delete;
    CVyCAPIControllerFake& operator=(const CVyCAPIControllerFake&) = delete;

    // Points every entry of table at this fake.
    static void Bind(CVyCAPIEntryPoints& table);

    // After `succeeding` more calls that succeed, every call of entry answers code, until
    // ClearErrors.
    void InjectError(Entry entry, std::uint32_t code, std::size_t succeeding = 0);
    void ClearErrors();

    // Queues message for the application (a registered one or not: the test decides).
    void Deliver(std::uint32_t applId, std::vector<std::uint8_t> message);
    const std::vector<PutRecord>& GetPutLog() const { return m_putLog; }
    // The controller number of every GET_PROFILE call, in order.
    const std::vector<std::uint32_t>& GetProfileCalls() const { return m_profileCalls; }

    void SetManufacturer(const std::string& name) { m_manufacturer = name; }
    void SetSerialNumber(const std::string& serial) { m_serial = serial; }
    void SetVersion(std::uint32_t capiMajor, std::uint32_t capiMinor, std::uint32_t manufacturerMajor,
                    std::uint32_t manufacturerMinor);

private:
    static CVyCAPIControllerFake& Current();
    // The injected code when entry is to fail now, else 0; counts the call.
    std::uint32_t Injected(Entry entry);

    static std::uint32_t PutMessageEntry(std::uint32_t applId, void* message);
    static std::uint32_t GetMessageEntry(std::uint32_t applId, void** message);
    static std::uint32_t Register(std::uint32_t messageBufferSize, std::uint32_t maxLogicalConnection,
                                  std::uint32_t maxBDataBlocks, std::uint32_t maxBDataLen, std::uint32_t* applId);
    static std::uint32_t Release(std::uint32_t applId);
    static std::uint32_t GetManufacturer(char* buffer);
    static std::uint32_t GetVersion(std::uint32_t* capiMajor, std::uint32_t* capiMinor,
                                    std::uint32_t* manufacturerMajor, std::uint32_t* manufacturerMinor);
    static std::uint32_t GetSerialNumber(char* buffer);
    static std::uint32_t GetProfile(void* buffer, std::uint32_t controller);
    static std::uint32_t Installed();

    struct Injection {
        bool active = false;
        std::uint32_t code = 0;
        std::size_t succeeding = 0;
    };

    std::vector<Controller> m_controllers;
    std::array<Injection, kEntryCount> m_injections{};
    std::uint32_t m_nextApplId = 1;
    std::map<std::uint32_t, std::deque<std::vector<std::uint8_t>>> m_queues;
    // The message GET_MESSAGE handed out last, valid until the next call.
    std::vector<std::uint8_t> m_handedOut;
    std::vector<PutRecord> m_putLog;
    std::vector<std::uint32_t> m_profileCalls;
    std::string m_manufacturer = "Loopback ISDN";
    std::string m_serial = "0000042";
    std::uint32_t m_version[4] = {2, 0, 1, 0};
    CVyCAPIControllerFake* m_previous;
};
