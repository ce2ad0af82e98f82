// The simulated phone's side of the action URLs: the posts to its action and advanced pages,
// and the callbacks it makes to the URLs it was given. Standard library and plain Winsock.
//
// A callback is an HTTP GET of the stored action URL with $local, $remote, $call-id and
// $csta_id filled in, sent from the phone's own address (or, to play a stranger, from
// 127.0.0.1); the phone waits at most 2 s for an answer, and a close without one is normal.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sim_pages.h"
#include "sim_text.h"

namespace simphone {

class Phone;

// The phone's own address, from which its callbacks go out.
void SetPhoneAddress(const std::string& address);

// Sends the callback of an event (the call events, ForwardOn, ForwardOff) at once to its
// stored action URL from the phone's address: FALSE with the reason when the phone has no URL
// for it or the connection fails.
bool SendEventCallback(const Settings& settings, const std::string& event, const std::string& callId,
                       const std::string& remote, const std::string& csta, std::string& error);

// TRUE for the targets the phone takes posts on (the action and advanced pages).
bool IsFormPostTarget(const std::string& target);
// Applies a post's decoded fields: the action values are stored; an advanced post with
// "admin_mode_login" logs in when it carries the admin password, any other advanced post
// stores its fields.
void ApplyPost(const std::string& target, const std::vector<std::pair<std::string, std::string>>& form,
               Settings& settings);

// The control lines of this side (admin, callback, callbacks, hostile, action-value): TRUE
// when the command is one of them, with error empty on success.
bool ObeyActionCommand(Phone& phone, const std::string& command, const std::string& rest, std::string& error);

}  // namespace simphone
