// The world outside the configuration dialog, recorded: message boxes, firewall calls with
// scripted answers, the provider's callbacks, the rights test. Safe across threads (the
// dialog runs on a thread of its own).
#pragma once

#include <condition_variable>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "config/config_apply.h"

struct VyFirewallCall {
    std::int32_t port;
    std::int32_t protocol;
    std::string name;
    // Lets gtest compare whole lists of calls, so their order counts as well as their values.
    bool operator==(const VyFirewallCall& other) const {
        return std::tie(port, protocol, name) == std::tie(other.port, other.protocol, other.name);
    }
};

// A template over the interface, so that one recorder serves both IVyConfigActions and the
// dialog's IVyConfigSystem, which also asks for the user's rights.
template <typename Base>
class CFakeActionsOf : public Base {
public:
    void ShowMessage(const std::string& text, bool error) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // The prefix puts the kind of box into the text: a test compares one string for both.
        m_messages.push_back((error ? "E:" : "I:") + text);
        m_changed.notify_all();
    }
    bool OpenFirewallPort(std::int32_t port, std::int32_t protocol, const std::string& name) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // Recorded before the answer is looked up, so a refused port shows in the list too.
        m_firewall.push_back({port, protocol, name});
        return m_refusedPorts.count(port) == 0;
    }
    void NotifyProvider() override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_notified;
    }
    void SendNotifyCommand(const std::string& command) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_commands.push_back(command);
    }
    // Returns a copy made under the lock, so the caller can read it while the dialog's thread goes
    // on recording.
    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_commands;
    }
    void RefusePort(std::int32_t port) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_refusedPorts.insert(port);
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_messages;
    }
    // Waits (generously) until count boxes were shown.
    bool WaitMessages(std::size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        // The condition is tested before the first wait, so boxes shown earlier count. The lock is
        // released while waiting, or ShowMessage could never add one; after 60 seconds without
        // enough boxes the result is false.
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_messages.size() >= count; });
    }
    std::vector<VyFirewallCall> Firewall() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_firewall;
    }
    int Notified() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_notified;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_messages;
    std::vector<VyFirewallCall> m_firewall;
    std::vector<std::string> m_commands;
    std::set<std::int32_t> m_refusedPorts;
    int m_notified = 0;
};

using CFakeConfigActions = CFakeActionsOf<IVyConfigActions>;
