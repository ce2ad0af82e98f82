// The simulated phone's calls: what a dial, a hang-up, a key press or a CSTA request does to
// them, and which callbacks that makes the phone send. Standard library only; the caller
// holds the phone's lock and sends the callbacks (sim_phone_win32.cpp).
//
// A call is ringing (incoming, not answered yet), dialling (outgoing, the far end not
// answered yet), connected or held. The keypad follows the phone's menus as the provider
// drives them:
//   ENTER                  answers the oldest ringing call (a connected call goes on hold
//                          first); with none ringing it retrieves the call held last, when
//                          no call is connected
//   HOLD                   holds the connected call when it is the phone's only call
//   TRANSFER digits ENTER  transfers the connected call blind to the digits; with no call
//                          connected it redirects the ringing call, and with several ringing
//                          the phone offers them oldest first: RIGHT moves on, ENTER picks
// Every other key is only logged.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace simphone {

enum class CallState { Ringing, Dialling, Connected, Held };

struct SimCall {
    std::string id;
    std::string remote;
    std::string csta;
    unsigned line = 1;
    CallState state = CallState::Ringing;
    bool outgoing = false;
    unsigned long long order = 0;  // creation order
    // When the outgoing-call callback of a dialled call is due: the call's other callbacks
    // never go before it.
    unsigned long long outgoingDueMs = 0;
};

// A callback the phone is to send: due at dueMs; a Connect is sent only when the call still
// dials then (the far end answers), and makes it connected.
struct Effect {
    std::string event;
    std::string callId;
    std::string remote;
    std::string csta;
    unsigned long long dueMs = 0;
    bool connect = false;
    unsigned line = 1;
    // How a call ended (DisConnectedCall): empty when the phone ended it, "far" when the far
    // end did, "pass" when the phone passed it on (a transfer or redirect) to passedTo.
    std::string how;
    std::string passedTo;
};

class CallBook {
public:
    // The delay between a dialled call's outgoing-call and connected-call callbacks; negative:
    // the far end never answers.
    void SetConnectDelay(long long ms) { m_connectDelayMs = ms; }
    // The next CSTA call identifier the phone hands out.
    std::string NextCsta();

    // A dial from the index page: the call starts, its outgoing-call callback 100 ms later.
    void Dial(const std::string& number, unsigned line, unsigned long long nowMs, std::vector<Effect>& effects);
    // A hang-up from the index page: ends the call of that line (connected or dialling first,
    // then held, then ringing); false when the line has none.
    bool HangUp(unsigned line, unsigned long long nowMs, std::vector<Effect>& effects);
    // A new incoming call.
    void Ring(const std::string& id, const std::string& remote, unsigned line, unsigned long long nowMs,
              std::vector<Effect>& effects);
    // The far end answers or hangs up; false for an unknown call.
    bool FarAnswer(const std::string& id, unsigned long long nowMs, std::vector<Effect>& effects);
    bool FarHangUp(const std::string& id, unsigned long long nowMs, std::vector<Effect>& effects);
    // One key of /command.htm.
    void Key(const std::string& key, unsigned long long nowMs, std::vector<Effect>& effects);
    // A parsed CSTA request: its name and the texts of its leaf elements by local name. The
    // answer is empty on success, else the CSTA error's text.
    std::string Csta(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values,
                     unsigned long long nowMs, std::vector<Effect>& effects);
    // A connect effect is due: TRUE when the call still dials (it is connected now).
    bool Connect(const std::string& id);

    const std::vector<SimCall>& Calls() const { return m_calls; }
    // What the phone did with transfers and redirects: "transfer <call id> <number>",
    // "redirect <call id> <number>", in order.
    const std::vector<std::string>& Transfers() const { return m_transfers; }
    // Forgets every call and the key menu (a reboot); the settings stay.
    void Reset();

private:
    enum class Menu { None, TransferDigits, Choose };

    SimCall* Find(const std::string& id);
    SimCall* FindCsta(const std::string& csta);
    std::vector<SimCall*> InState(CallState state);
    void Push(std::vector<Effect>& effects, const char* event, const SimCall& call, unsigned long long dueMs) const;
    void SetState(SimCall& call, CallState state, const char* event, unsigned long long nowMs,
                  std::vector<Effect>& effects);
    void End(const std::string& id, unsigned long long nowMs, std::vector<Effect>& effects,
             const std::string& how = std::string(), const std::string& passedTo = std::string());
    void Answer(SimCall& call, unsigned long long nowMs, std::vector<Effect>& effects);
    void Pass(SimCall& call, const std::string& number, const char* what, unsigned long long nowMs,
              std::vector<Effect>& effects);

    std::vector<SimCall> m_calls;
    std::vector<std::string> m_transfers;
    long long m_connectDelayMs = 300;
    unsigned long long m_order = 0;
    unsigned m_cstaCounter = 100;
    unsigned m_idCounter = 0;
    Menu m_menu = Menu::None;
    std::string m_digits;
    std::size_t m_choice = 0;
};

}  // namespace simphone
