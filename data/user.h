// CVyDataUser: one user of the messaging jobs (data type 1): screen name, first and last
// name, the numbers under which the user is called and from which the user calls, with an
// optional dialling prefix and suffix, a picture number, a disconnect time-out and two
// behaviour switches.
//
// Its own-tree form is the element "DATAUSER" without an "identifier" attribute; every field
// is written, also when empty, in this order:
//
//   <DATAUSER>
//     <screenname>..</screenname> <firstname>..</firstname> <lastname>..</lastname>
//     <phonenumberout>..</phonenumberout> <phonenumberoutprefix>..</phonenumberoutprefix>
//     <phonenumberoutsuffix>..</phonenumberoutsuffix> <phonenumberin>..</phonenumberin>
//     <idimage>0</idimage> <timeoutdisconnected_ms>1000</timeoutdisconnected_ms>
//     <flagchangedataautomaticaly>FALSE</flagchangedataautomaticaly>
//     <flagusebuddyprefixsuffix>FALSE</flagusebuddyprefixsuffix>
//   </DATAUSER>
//
// The DOM form is the element "DATAUSER" with the attribute "id" and the same children.
// Both readers pass screenname, firstname, lastname, phonenumberout and idimage through the
// record filter (CVyData::FilterText) before the field's setter; the other fields take the
// value as it comes.
//
// Besides its fields the record carries working state of the chat job: an input text, a set
// of keys, a pending message, timers and plain values. The job gives them their meaning;
// here they are only held, reset and copied. None of them is serialised.
//
// Platform-free: no Windows header (the DOM form is in user_dom_win32.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "data/data.h"
#include "data/message_slot.h"
#include "foundation/cstring.h"
#include "foundation/timer.h"

constexpr const char* K_VYDATAUSER_ELEMENT = "DATAUSER";

// Bounds and default of the disconnect time-out, in milliseconds.
constexpr std::int32_t K_VYDATAUSER_TIMEOUT_MIN_MS = 500;
constexpr std::int32_t K_VYDATAUSER_TIMEOUT_MAX_MS = 2000;
constexpr std::int32_t K_VYDATAUSER_TIMEOUT_DEFAULT_MS = 1000;

class CVyDataUser : public CVyData {
public:
    // Numbers of the working members (see the table in the class).
    static constexpr int K_STATE_VALUES = 2;
    static constexpr int K_WORK_TIMERS = 3;
    static constexpr int K_SESSION_VALUES = 2;
    static constexpr int K_JOB_VALUES = 6;

    explicit CVyDataUser(void* owner = nullptr, std::uint32_t idNumber = 0);
    // Frees a pending message.
    ~CVyDataUser() override;

    // Always data type 1. Identifier number 0, every field empty or at its default (picture
    // 0 "0", time-out 1000 "1000", switches 0 "FALSE"), the state, session, job and last
    // values 0, no pending message, the copied timer's time-out 2000 ms. The input text, the
    // key set and the three work timers stay.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAUSER) override;
    // screenname, and ";" and phonenumberout when that is not empty ("anna;201"). The text
    // is also kept in the identifier field.
    std::string GetIdentifier() const override;
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the field elements by exact name, values entity-decoded; no attribute is needed,
    // the node may be a node or a leaf element and the record is not reset first. A null
    // node: 0x8000000D and nothing read; a null child: 0x8000000D, the others still read.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above; the first failed step ends the writing and is returned.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Copies the fields, the key set, the state, job and last values and the copied timer;
    // not the input text, the pending message, the work timers or the session values.
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    // ---- setters from text, as both readers use them.

    // Trimmed of white space at both ends.
    void SetScreenName(const std::string& text);
    void SetFirstName(const std::string& text);
    void SetLastName(const std::string& text);
    void SetPhoneNumberOut(const std::string& text);
    void SetPhoneNumberOutPrefix(const std::string& text);
    void SetPhoneNumberOutSuffix(const std::string& text);
    void SetPhoneNumberIn(const std::string& text);
    // Trimmed; empty: 0 "0"; digits only: their value, written again in decimal ("007" is
    // 7 "7"); anything else: 0 with the trimmed text kept.
    void SetIdImageText(const std::string& text);
    // Trimmed text, read in decimal (no digits: 0), then SetTimeoutDisconnected(value, 10).
    void SetTimeoutDisconnectedText(const std::string& text);
    // The text as given; the switch is 1 only for exactly "TRUE" (case and blanks count).
    void SetChangeDataAutomaticallyText(const std::string& text);
    void SetUseBuddyPrefixSuffixText(const std::string& text);

    // ---- numeric setters.

    void SetIdImage(std::uint32_t number);
    void SetChangeDataAutomatically(std::int32_t flag);
    void SetUseBuddyPrefixSuffix(std::int32_t flag);
    // Clamped to 500..2000; base 10 writes the text in decimal, base 16 as eight hex digits
    // ("000003e8"); any other base leaves the text as it was.
    void SetTimeoutDisconnected(std::int32_t milliseconds, int base);

    // ---- getters.

    const std::string& GetScreenName() const { return m_screenName; }
    const std::string& GetFirstName() const { return m_firstName; }
    const std::string& GetLastName() const { return m_lastName; }
    const std::string& GetPhoneNumberOut() const { return m_phoneNumberOut; }
    const std::string& GetPhoneNumberOutPrefix() const { return m_phoneNumberOutPrefix; }
    const std::string& GetPhoneNumberOutSuffix() const { return m_phoneNumberOutSuffix; }
    const std::string& GetPhoneNumberIn() const { return m_phoneNumberIn; }
    std::uint32_t GetIdImage() const { return m_idImage; }
    const std::string& GetIdImageText() const { return m_idImageText; }
    std::int32_t GetTimeoutDisconnected() const { return m_timeoutDisconnected; }
    const std::string& GetTimeoutDisconnectedText() const { return m_timeoutDisconnectedText; }
    std::int32_t GetChangeDataAutomatically() const { return m_changeDataAutomatically.GetValue(); }
    const std::string& GetChangeDataAutomaticallyText() const { return m_changeDataAutomatically.GetText(); }
    std::int32_t GetUseBuddyPrefixSuffix() const { return m_useBuddyPrefixSuffix.GetValue(); }
    const std::string& GetUseBuddyPrefixSuffixText() const { return m_useBuddyPrefixSuffix.GetText(); }

    // ---- operations of the chat job.

    // When phonenumberin differs from phonenumberout: the prefix becomes the part of
    // phonenumberin before its first digit and the suffix the part after its last digit;
    // unless prefix + phonenumberout + suffix then gives phonenumberin, both are emptied.
    // "*201#" with "201" gives "*" and "#"; "0201" or "+49201" with "201" give empty ones.
    void DerivePrefixSuffix();
    // Rebuilds the input text: a backspace (8) removes the character before it, if any.
    void ApplyBackspaces();
    // Replaces target's key set by a copy of this one.
    void CopyKeysTo(CVyDataUser& target) const;

    // ---- working state.

    const std::string& GetInputText() const { return m_inputText; }
    void SetInputText(const std::string& text) { m_inputText = text; }

    const std::set<std::string>& GetKeys() const { return m_keys; }
    void AddKey(const std::string& key) { m_keys.insert(key); }
    int RemoveKey(const std::string& key) { return m_keys.erase(key) ? 1 : 0; }
    int HasKey(const std::string& key) const { return m_keys.count(key) ? 1 : 0; }
    void RemoveAllKeys() { m_keys.clear(); }

    // The pending message; the record owns it and frees it when it is replaced, at Reset and
    // at destruction (see data/message_slot.h for when one is accepted).
    CVyOwnedMessage& PendingMessage() { return m_pendingMessage; }
    const CVyOwnedMessage& PendingMessage() const { return m_pendingMessage; }

    // Indexed working values; an index out of range reads 0 and writes nothing.
    std::int32_t GetStateValue(int index) const { return Read(m_stateValues, index); }
    void SetStateValue(int index, std::int32_t value) { Write(m_stateValues, index, value); }
    std::int32_t GetSessionValue(int index) const { return Read(m_sessionValues, index); }
    void SetSessionValue(int index, std::int32_t value) { Write(m_sessionValues, index, value); }
    std::int32_t GetJobValue(int index) const { return Read(m_jobValues, index); }
    void SetJobValue(int index, std::int32_t value) { Write(m_jobValues, index, value); }
    std::int32_t GetLastValue() const { return m_lastValue; }
    void SetLastValue(std::int32_t value) { m_lastValue = value; }

    // Work timers 0..2 (millisecond base, not copied); an index out of range gives timer 0.
    CVyTimer& WorkTimer(int index) { return m_workTimers[index >= 0 && index < K_WORK_TIMERS ? index : 0]; }
    // The timer that copies carry (2000 ms after Reset).
    CVyTimer& CopiedTimer() { return m_copiedTimer; }
    const CVyTimer& CopiedTimer() const { return m_copiedTimer; }

private:
    template <std::size_t N>
    static std::int32_t Read(const std::array<std::int32_t, N>& values, int index) {
        return index >= 0 && static_cast<std::size_t>(index) < N ? values[index] : 0;
    }
    template <std::size_t N>
    static void Write(std::array<std::int32_t, N>& values, int index, std::int32_t value) {
        if (index >= 0 && static_cast<std::size_t>(index) < N) values[index] = value;
    }

    // The fields in the order both writers emit them, with their texts.
    using FieldText = std::pair<const char*, const std::string*>;
    std::array<FieldText, 11> WrittenFields() const;
    void CopyMembersTo(CVyDataUser& target) const;
    // Applies one field element; false when the name is no field of the record.
    bool ApplyField(const std::string& name, const std::string& value);

    // Serialised fields.
    mutable std::string m_identifier;
    std::string m_screenName;
    std::string m_firstName;
    std::string m_lastName;
    std::string m_phoneNumberOut;
    std::string m_phoneNumberOutPrefix;
    std::string m_phoneNumberOutSuffix;
    CVyBoolString m_useBuddyPrefixSuffix;
    std::string m_phoneNumberIn;
    std::uint32_t m_idImage = 0;
    std::string m_idImageText;
    CVyBoolString m_changeDataAutomatically;
    std::int32_t m_timeoutDisconnected = K_VYDATAUSER_TIMEOUT_DEFAULT_MS;
    std::string m_timeoutDisconnectedText;

    // Working state of the chat job.
    std::string m_inputText;
    std::set<std::string> m_keys;
    std::array<std::int32_t, K_STATE_VALUES> m_stateValues{};
    CVyOwnedMessage m_pendingMessage;
    std::array<CVyTimer, K_WORK_TIMERS> m_workTimers;
    std::array<std::int32_t, K_SESSION_VALUES> m_sessionValues{};
    std::array<std::int32_t, K_JOB_VALUES> m_jobValues{};
    CVyTimer m_copiedTimer;
    std::int32_t m_lastValue = 0;
};
