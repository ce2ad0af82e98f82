// The values of a phone profile that the configuration dialog's pages show, as the pages hold
// them: the network page's texts and the behaviour page's switches.
//
// Network texts, in this order: the phone's address (dotted), its HTTP port, the callback
// port on this computer, the login and the password. A port text that is no port (not a
// number, above 65535) is not taken: the profile keeps its port.
//
// Behaviour switches, in this order: force city prefix, use action-URL data, use call state
// "connect", host name in action URLs, suppress auto configuration, leave outgoing numbers
// unchanged, phone notification.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CVySnomPhoneProfile;

constexpr std::size_t K_VYCONFIG_NETWORK_FIELDS = 5;
constexpr std::size_t K_VYCONFIG_BEHAVIOUR_SWITCHES = 7;

std::vector<std::string> VyNetworkTextsOf(const CVySnomPhoneProfile& profile);
// Takes the texts into the profile; true when anything changed.
bool VyTakeNetworkTexts(const std::vector<std::string>& texts, CVySnomPhoneProfile& profile);

std::vector<int> VyBehaviourSwitchesOf(const CVySnomPhoneProfile& profile);
// Takes the switches (not 0: on) into the profile; true when anything changed.
bool VyTakeBehaviourSwitches(const std::vector<int>& switches, CVySnomPhoneProfile& profile);
