// The call-control commands of the provider server thread as texts and key sequences, and
// the rules that decide whether a phone may be driven by keys.
//
// A command reaches the phone worker of a call's line as a named string: "PHONE_POST_CSTA_
// MESSAGE" with a CSTA text (the command word, the separator "\xA7", the call's CSTA handle
// and, for a transfer, the separator and the destination) when the phone gave the call a CSTA
// handle, else "PHONE_POST_KEY_TAG" once per key press. Keys do not name a call: the phone
// acts on the call its display offers, so a key command is sent only when the phone's calls
// make that call the one the key reaches (one call on the phone; the oldest ringing call
// that came after every connected one; the position of a ringing call among the others).
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dialling_rules.h"
#include "tsp/tapi_call.h"

class CVySnomPhoneProfile;

constexpr const char* K_VYSERVER_COMMAND_CSTA = "PHONE_POST_CSTA_MESSAGE";
constexpr const char* K_VYSERVER_COMMAND_KEY = "PHONE_POST_KEY_TAG";

// The CSTA command words as the phone worker reads them.
constexpr const char* K_VYSERVER_CSTA_RETRIEVE = "RetrieveCall";
constexpr const char* K_VYSERVER_CSTA_HOLD = "HoldCall";
constexpr const char* K_VYSERVER_CSTA_ANSWER = "AnswerCall";
constexpr const char* K_VYSERVER_CSTA_CLEARCALL = "ClearCall";
constexpr const char* K_VYSERVER_CSTA_CLEARCONNECTION = "ClearConnection";
constexpr const char* K_VYSERVER_CSTA_BLINDTRANSFER = "singlesteptransfercall";
constexpr const char* K_VYSERVER_CSTA_TRANSFER = "TransferCall";

// Key names of the phone's keypad.
constexpr const char* K_VYSERVER_KEY_HOLD = "HOLD";
constexpr const char* K_VYSERVER_KEY_RIGHT = "RIGHT";
constexpr const char* K_VYSERVER_KEY_ENTER = "ENTER";
constexpr const char* K_VYSERVER_KEY_TRANSFER = "TRANSFER";
constexpr const char* K_VYSERVER_KEY_CONFERENCE = "CONFERENCE";

// word + sep + handle, then sep + second when second is not empty.
std::string VyServerCstaText(const std::string& word, const std::string& handle, const std::string& second = {});

// TRANSFER, each character of number as its own key, ENTER.
std::vector<std::string> VyServerBlindTransferKeys(const std::string& number);

// The keys that deflect the ringing call to destination: TRANSFER, the digits, ENTER, RIGHT
// once per ringing call of the phone that arrived before it, and ENTER once more when the
// phone has more than one ringing call. offering: the phone's ringing calls (the call among
// them). FALSE (keys empty) when the destination without blanks and tabs is empty or holds
// anything but digits, or when the phone has no ringing call.
bool VyServerRedirectKeys(std::vector<std::string>& keys, const std::string& destination, const CVyTAPICall& call,
                          const std::vector<CVyTAPICall>& offering);

// Whether the ENTER key answers call: it rings, and among the phone's other calls every
// ringing or held one started after it and every connected one before it (the times are the
// state times: when each began to ring, was held or connected). phoneCalls may hold call.
bool VyServerKeyAnswersCall(const CVyTAPICall& call, const std::vector<CVyTAPICall>& phoneCalls);

// The number a phone dials for number on a line of profile: number itself without a profile
// or when the profile keeps outgoing numbers as they are; else the formatter's callable form
// (a copy of formatter with the profile's internal digit count when it has one), the city
// code forced in front of a longer number when the profile asks for it.
std::string VyServerPrepareDialNumber(const std::string& number, const CVySnomPhoneProfile* profile,
                                      const CVyDiallingRules& formatter);
