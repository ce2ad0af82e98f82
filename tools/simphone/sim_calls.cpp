#include "sim_calls.h"

#include <algorithm>
#include <cctype>

namespace simphone {

namespace {

constexpr unsigned long long kOutgoingDelayMs = 100;

bool IsDialKey(const std::string& key) {
    return key.size() == 1 && (std::isdigit(static_cast<unsigned char>(key[0])) || key[0] == '*' || key[0] == '#');
}

std::string ValueOf(const std::vector<std::pair<std::string, std::string>>& values, const char* name) {
    for (const auto& value : values) {
        if (value.first == name) return value.second;
    }
    return std::string();
}

}  // namespace

std::string CallBook::NextCsta() { return std::to_string(++m_cstaCounter); }

SimCall* CallBook::Find(const std::string& id) {
    for (SimCall& call : m_calls) {
        if (call.id == id) return &call;
    }
    return nullptr;
}

SimCall* CallBook::FindCsta(const std::string& csta) {
    for (SimCall& call : m_calls) {
        if (call.csta == csta) return &call;
    }
    return nullptr;
}

// The calls in the state, oldest first.
std::vector<SimCall*> CallBook::InState(CallState state) {
    std::vector<SimCall*> found;
    for (SimCall& call : m_calls) {
        if (call.state == state) found.push_back(&call);
    }
    return found;
}

void CallBook::Push(std::vector<Effect>& effects, const char* event, const SimCall& call,
                    unsigned long long dueMs) const {
    Effect effect;
    effect.event = event;
    effect.callId = call.id;
    effect.remote = call.remote;
    effect.csta = call.csta;
    effect.line = call.line;
    effect.dueMs = std::max(dueMs, call.outgoingDueMs);
    effects.push_back(effect);
}

void CallBook::SetState(SimCall& call, CallState state, const char* event, unsigned long long nowMs,
                        std::vector<Effect>& effects) {
    call.state = state;
    Push(effects, event, call, nowMs);
}

void CallBook::End(const std::string& id, unsigned long long nowMs, std::vector<Effect>& effects,
                   const std::string& how, const std::string& passedTo) {
    const auto found = std::find_if(m_calls.begin(), m_calls.end(), [&](const SimCall& c) { return c.id == id; });
    if (found == m_calls.end()) return;
    Push(effects, "DisConnectedCall", *found, nowMs);
    effects.back().how = how;
    effects.back().passedTo = passedTo;
    m_calls.erase(found);
}

void CallBook::Answer(SimCall& call, unsigned long long nowMs, std::vector<Effect>& effects) {
    const std::string id = call.id;
    for (SimCall* connected : InState(CallState::Connected)) {
        SetState(*connected, CallState::Held, "HoldCall", nowMs, effects);
    }
    SetState(*Find(id), CallState::Connected, "ConnectedCall", nowMs, effects);
}

void CallBook::Pass(SimCall& call, const std::string& number, const char* what, unsigned long long nowMs,
                    std::vector<Effect>& effects) {
    m_transfers.push_back(std::string(what) + " " + call.id + " " + number);
    End(call.id, nowMs, effects, "pass", number);
}

void CallBook::Dial(const std::string& number, unsigned line, unsigned long long nowMs,
                    std::vector<Effect>& effects) {
    for (SimCall* connected : InState(CallState::Connected)) {
        SetState(*connected, CallState::Held, "HoldCall", nowMs, effects);
    }
    SimCall call;
    call.id = "out" + std::to_string(++m_idCounter) + "-" + std::to_string(nowMs % 100000);
    call.remote = number;
    call.csta = NextCsta();
    call.line = line;
    call.state = CallState::Dialling;
    call.outgoing = true;
    call.order = ++m_order;
    call.outgoingDueMs = nowMs + kOutgoingDelayMs;
    m_calls.push_back(call);
    Push(effects, "OutgoingCall", call, call.outgoingDueMs);
    if (m_connectDelayMs >= 0) {
        Effect connect;
        connect.event = "ConnectedCall";
        connect.callId = call.id;
        connect.remote = call.remote;
        connect.csta = call.csta;
        connect.line = call.line;
        connect.dueMs = call.outgoingDueMs + static_cast<unsigned long long>(m_connectDelayMs);
        connect.connect = true;
        effects.push_back(connect);
    }
}

bool CallBook::HangUp(unsigned line, unsigned long long nowMs, std::vector<Effect>& effects) {
    SimCall* chosen = nullptr;
    for (const CallState state : {CallState::Connected, CallState::Dialling, CallState::Held, CallState::Ringing}) {
        for (SimCall& call : m_calls) {
            // The newest call of the line in the state.
            if (call.line == line && call.state == state && (chosen == nullptr || call.order > chosen->order)) {
                chosen = &call;
            }
        }
        if (chosen != nullptr) break;
    }
    if (chosen == nullptr) return false;
    End(chosen->id, nowMs, effects);
    return true;
}

void CallBook::Ring(const std::string& id, const std::string& remote, unsigned line, unsigned long long nowMs,
                    std::vector<Effect>& effects) {
    SimCall call;
    call.id = id;
    call.remote = remote;
    call.csta = NextCsta();
    call.line = line;
    call.state = CallState::Ringing;
    call.order = ++m_order;
    m_calls.push_back(call);
    Push(effects, "IncomingCall", call, nowMs);
}

bool CallBook::FarAnswer(const std::string& id, unsigned long long nowMs, std::vector<Effect>& effects) {
    SimCall* call = Find(id);
    if (call == nullptr || call->state != CallState::Dialling) return false;
    SetState(*call, CallState::Connected, "ConnectedCall", nowMs, effects);
    return true;
}

bool CallBook::FarHangUp(const std::string& id, unsigned long long nowMs, std::vector<Effect>& effects) {
    if (Find(id) == nullptr) return false;
    End(id, nowMs, effects, "far");
    return true;
}

bool CallBook::Connect(const std::string& id) {
    SimCall* call = Find(id);
    if (call == nullptr || call->state != CallState::Dialling) return false;
    call->state = CallState::Connected;
    return true;
}

void CallBook::Key(const std::string& key, unsigned long long nowMs, std::vector<Effect>& effects) {
    if (m_menu == Menu::TransferDigits) {
        if (IsDialKey(key)) {
            m_digits += key;
            return;
        }
        m_menu = Menu::None;
        if (key != "ENTER" || m_digits.empty()) return;
        const std::vector<SimCall*> connected = InState(CallState::Connected);
        if (connected.size() == 1) {
            Pass(*connected.front(), m_digits, "transfer", nowMs, effects);
            return;
        }
        const std::vector<SimCall*> ringing = InState(CallState::Ringing);
        if (connected.empty() && ringing.size() == 1) {
            Pass(*ringing.front(), m_digits, "redirect", nowMs, effects);
        } else if (connected.empty() && ringing.size() > 1) {
            m_menu = Menu::Choose;
            m_choice = 0;
        }
        return;
    }
    if (m_menu == Menu::Choose) {
        const std::vector<SimCall*> ringing = InState(CallState::Ringing);
        if (key == "RIGHT") {
            if (m_choice + 1 < ringing.size()) ++m_choice;
            return;
        }
        m_menu = Menu::None;
        if (key == "ENTER" && m_choice < ringing.size()) Pass(*ringing[m_choice], m_digits, "redirect", nowMs, effects);
        return;
    }
    if (key == "TRANSFER") {
        m_menu = Menu::TransferDigits;
        m_digits.clear();
    } else if (key == "ENTER") {
        const std::vector<SimCall*> ringing = InState(CallState::Ringing);
        if (!ringing.empty()) {
            Answer(*ringing.front(), nowMs, effects);
            return;
        }
        const std::vector<SimCall*> held = InState(CallState::Held);
        if (!held.empty() && InState(CallState::Connected).empty()) {
            SetState(*held.back(), CallState::Connected, "UnholdCall", nowMs, effects);
        }
    } else if (key == "HOLD") {
        if (m_calls.size() == 1 && m_calls.front().state == CallState::Connected) {
            SetState(m_calls.front(), CallState::Held, "HoldCall", nowMs, effects);
        }
    }
}

std::string CallBook::Csta(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values,
                           unsigned long long nowMs, std::vector<Effect>& effects) {
    const auto call = [&](const char* field) { return FindCsta(ValueOf(values, field)); };
    if (name == "AnswerCall") {
        SimCall* c = call("callToBeAnswered");
        if (c == nullptr || c->state != CallState::Ringing) return "invalidCallID";
        Answer(*c, nowMs, effects);
    } else if (name == "HoldCall") {
        SimCall* c = call("callToBeHeld");
        if (c == nullptr || c->state != CallState::Connected) return "invalidCallID";
        SetState(*c, CallState::Held, "HoldCall", nowMs, effects);
    } else if (name == "RetrieveCall") {
        SimCall* c = call("callToBeRetrieved");
        if (c == nullptr || c->state != CallState::Held) return "invalidCallID";
        for (SimCall* connected : InState(CallState::Connected)) {
            SetState(*connected, CallState::Held, "HoldCall", nowMs, effects);
        }
        SetState(*c, CallState::Connected, "UnholdCall", nowMs, effects);
    } else if (name == "ClearCall" || name == "ClearConnection") {
        SimCall* c = call(name == "ClearCall" ? "callToBeCleared" : "connectionToBeCleared");
        if (c == nullptr) return "invalidCallID";
        End(c->id, nowMs, effects);
    } else if (name == "SingleStepTransferCall") {
        SimCall* c = call("activeCall");
        const std::string to = ValueOf(values, "transferredTo");
        if (c == nullptr || to.empty()) return "invalidCallID";
        Pass(*c, to, "transfer", nowMs, effects);
    } else if (name == "TransferCall") {
        SimCall* held = call("heldCall");
        SimCall* active = call("activeCall");
        if (held == nullptr || active == nullptr || held == active) return "invalidCallID";
        const std::string heldId = held->id;
        m_transfers.push_back("join " + heldId + " " + active->id);
        End(active->id, nowMs, effects);
        End(heldId, nowMs, effects);
    } else if (name == "DeflectCall") {
        SimCall* c = call("callID");
        const std::string to = ValueOf(values, "newDestination");
        if (c == nullptr || c->state != CallState::Ringing || to.empty()) return "invalidCallID";
        Pass(*c, to, "redirect", nowMs, effects);
    } else {
        return "operationNotSupported";
    }
    return std::string();
}

void CallBook::Reset() {
    m_calls.clear();
    m_menu = Menu::None;
    m_digits.clear();
}

}  // namespace simphone
