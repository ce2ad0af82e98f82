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
#include <list>
#include <map>
#include <string>
#include <utility>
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

    // ---- the network behind the controller.

    // What happens to an outgoing call to a number (its digits): after CONNECT_CONF, an
    // ALERTING (INFO_IND 0x8001) when alert, then CONNECT_ACTIVE_IND when answer, else
    // DISCONNECT_IND with clearReason. A number without a script answers.
    struct CallScript {
        bool alert = false;
        bool answer = true;
        std::uint32_t clearReason = 0x3490;
        // Non-zero: CONNECT_CONF carries this Info and nothing follows.
        std::uint32_t confInfo = 0;
    };
    struct Call {
        std::uint32_t plci = 0;
        std::string called;
        bool held = false;
        bool cleared = false;
        // An incoming call that sets up its B3 connection once answered.
        bool incomingB3 = false;
        bool b3Up = false;
        // The calling party subaddress of an outgoing call.
        std::vector<std::uint8_t> callingSubaddress;
        std::uint32_t cip = 0;
    };
    struct Indication {
        std::uint8_t command = 0;
        std::uint16_t number = 0;
        std::uint32_t plci = 0;
    };
    void ScriptCall(const std::string& digits, CallScript script) { m_scripts[digits] = script; }
    // The reasons the FACILITY_INDs of Hold and Retrieve carry (0: done).
    void SetHoldReason(std::uint16_t reason) { m_holdReason = reason; }
    void SetRetrieveReason(std::uint16_t reason) { m_retrieveReason = reason; }
    // The Info of LISTEN_CONF.
    void SetListenInfo(std::uint16_t info) { m_listenInfo = info; }
    // The next `times` PUT_MESSAGEs of the command (with subcommand) answer code.
    void FailCommand(std::uint8_t command, std::uint8_t subcommand, std::uint32_t code, std::size_t times);
    // An incoming call to called from calling, for the application; its PLCI. With b3, an
    // answer (CONNECT_RESP Reject 0) brings CONNECT_ACTIVE_IND and CONNECT_B3_IND (NCCI:
    // K_FAKE_NCCI_BIT | PLCI), and CONNECT_B3_RESP brings CONNECT_B3_ACTIVE_IND.
    std::uint32_t OfferCall(std::uint32_t applId, const std::string& called, const std::string& calling,
                            bool b3 = false);
    static constexpr std::uint32_t K_FAKE_NCCI_BIT = 0x10000;
    // A DATA_B3_IND of bytes on the B3 connection ncci; its data handle. The bytes stay where
    // the message's Data64 field points as long as the fake lives.
    std::uint16_t DeliverB3Data(std::uint32_t applId, std::uint32_t ncci, const std::vector<std::uint8_t>& bytes);
    // A DATA_B3_CONF for ncci and handle with info.
    void ConfirmB3Data(std::uint32_t applId, std::uint32_t ncci, std::uint16_t handle, std::uint16_t info);
    // Clears a call from the network side: DISCONNECT_IND with reason.
    void ClearFromNetwork(std::uint32_t applId, std::uint32_t plci, std::uint16_t reason);
    // Whether the application answered ALERTING etc. is its business; these are the
    // indications it has not answered yet.
    const std::vector<Indication>& Unanswered() const { return m_unanswered; }
    const std::vector<Call>& Calls() const { return m_calls; }
    // The PUT_MESSAGEs of command and subcommand, in order.
    std::vector<PutRecord> PutsOf(std::uint8_t command, std::uint8_t subcommand) const;
    // PLCIs of transfers the network carried out (held call, other call).
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Transfers() const { return m_transfers; }
    std::size_t QueuedFor(std::uint32_t applId) const;
    // The parameters of the last REGISTER.
    const std::array<std::uint32_t, 4>& LastRegister() const { return m_lastRegister; }

    void SetManufacturer(const std::string& name) { m_manufacturer = name; }
    void SetSerialNumber(const std::string& serial) { m_serial = serial; }
    void SetVersion(std::uint32_t capiMajor, std::uint32_t capiMinor, std::uint32_t manufacturerMajor,
                    std::uint32_t manufacturerMinor);

private:
    static CVyCAPIControllerFake& Current();
    // The network's answer to a request the application put.
    void React(std::uint32_t applId, const std::vector<std::uint8_t>& message);
    // The network's answer to a response (a call answered, a B3 connection accepted).
    void AnswerResponse(std::uint32_t applId, const std::vector<std::uint8_t>& message);
    void Queue(std::uint32_t applId, std::uint8_t command, std::uint8_t subcommand, std::uint16_t number,
               const std::vector<std::uint8_t>& parameters);
    void Indicate(std::uint32_t applId, std::uint8_t command, std::uint32_t plci,
                  const std::vector<std::uint8_t>& parameters);
    Call* FindCall(std::uint32_t plci);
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
    std::map<std::string, CallScript> m_scripts;
    std::list<std::vector<std::uint8_t>> m_b3Data;
    std::uint16_t m_nextDataHandle = 1;
    std::vector<Call> m_calls;
    std::vector<Indication> m_unanswered;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_transfers;
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::pair<std::uint32_t, std::size_t>> m_commandFailures;
    std::uint16_t m_holdReason = 0;
    std::uint16_t m_retrieveReason = 0;
    std::uint16_t m_listenInfo = 0;
    std::uint16_t m_indicationNumber = 0x4000;
    std::uint32_t m_nextPlci = 1;
    std::array<std::uint32_t, 4> m_lastRegister{};
};
