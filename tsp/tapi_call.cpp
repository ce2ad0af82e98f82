/*
 * Tracks the state changes of one call and converts the call to and from XML. SetState stamps the
 * times on the members; the XML side uses two tables, one in WriteToXML that turns members into
 * named texts and one in FieldReaders that turns named texts back into members. The text methods
 * wrap the XML ones in a local document. A new serialised field needs the same name in both
 * tables, since a name without a reader is skipped without an error.
 */
#include "tsp/tapi_call.h"

#include <cstdio>
#include <functional>
#include <map>

#include "data/record_decimal.h"
#include "data/record_fields.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

std::string Unsigned(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(value));
    return buffer;
}

std::string TimeText(const CVyNTPTime& time) {
    std::string text;
    return time.GetText(text);
}

CVyNTPTime TimeFromText(const std::string& text) {
    CVyNTPTime time;
    time.SetText(text);
    return time;
}

using FieldReader = std::function<void(CVyTAPICall&, const std::string&)>;

// The readers of the child elements, by element name.
const std::map<std::string, FieldReader>& FieldReaders() {
    // Built on first use and constant afterwards; C++ initialises a static local once even when
    // several threads arrive together.
    static const std::map<std::string, FieldReader> readers = {
        {"hcall", [](CVyTAPICall& c, const std::string& v) { c.hCall = VyDataUnsignedDecimal(v); }},
        {"linename", [](CVyTAPICall& c, const std::string& v) { c.lineName = v; }},
        {"hline", [](CVyTAPICall& c, const std::string& v) { c.hLine = VyDataUnsignedDecimal(v); }},
        {"reqid", [](CVyTAPICall& c, const std::string& v) { c.requestId = VyDataUnsignedDecimal(v); }},
        {"state", [](CVyTAPICall& c, const std::string& v) { c.state = VyDataUnsignedDecimal(v); }},
        {"stateprev", [](CVyTAPICall& c, const std::string& v) { c.previousState = VyDataUnsignedDecimal(v); }},
        {"callednumber", [](CVyTAPICall& c, const std::string& v) { c.calledNumber = v; }},
        {"callingnumber", [](CVyTAPICall& c, const std::string& v) { c.callingNumber = v; }},
        {"wmidnotif",
         [](CVyTAPICall& c, const std::string& v) {
             // The member has 16 bits, so a larger number keeps its low half: 65537 is stored as
             // 1.
             c.notifyMessageId = static_cast<std::uint16_t>(VyDataUnsignedDecimal(v));
         }},
        {"idtargetnotif", [](CVyTAPICall& c, const std::string& v) { c.notifyTargetId = VyDataUnsignedDecimal(v); }},
        {"vytapifunc", [](CVyTAPICall& c, const std::string& v) { c.function = VyDataUnsignedDecimal(v); }},
        {"timedatestate", [](CVyTAPICall& c, const std::string& v) { c.stateTime = TimeFromText(v); }},
        {"statesreached", [](CVyTAPICall& c, const std::string& v) { c.statesReached = VyDataUnsignedDecimal(v); }},
        {"origin", [](CVyTAPICall& c, const std::string& v) { c.origin.SetStyleValue(VyDataUnsignedDecimal(v)); }},
        {"features",
         [](CVyTAPICall& c, const std::string& v) { c.features.SetStyleValue(VyDataUnsignedDecimal(v)); }},
        {"foreignhandle", [](CVyTAPICall& c, const std::string& v) { c.foreignHandle = VyDataUnsignedDecimal(v); }},
        {"timedatecreated", [](CVyTAPICall& c, const std::string& v) { c.createdTime = TimeFromText(v); }},
        {"timedateconnected", [](CVyTAPICall& c, const std::string& v) { c.connectedTime = TimeFromText(v); }},
        {"timedatedisconnected", [](CVyTAPICall& c, const std::string& v) { c.disconnectedTime = TimeFromText(v); }},
        {"cstahandle", [](CVyTAPICall& c, const std::string& v) { c.cstaHandle = v; }},
        {"phonenewlineindex",
         [](CVyTAPICall& c, const std::string& v) {
             // Undoes the cast in WriteToXML: the 4294967295 written for "no line chosen" becomes
             // -1 again.
             c.phoneLineIndex = static_cast<std::int32_t>(VyDataUnsignedDecimal(v));
         }},
        {"vytapifuncparent",
         [](CVyTAPICall& c, const std::string& v) { c.parentFunction = VyDataUnsignedDecimal(v); }},
    };
    return readers;
}

}  // namespace

CVyTAPICall::CVyTAPICall() {
    origin.SetStyleValue(K_VYLINECALLORIGIN_UNKNOWN);
    createdTime.SetNow();
    stateTime = createdTime;
}

void CVyTAPICall::SetState(std::uint32_t newState) {
    const std::uint32_t oldState = state;
    // Set before the equality test, so repeating a state makes both members equal: 0x2 followed by
    // 0x2 leaves previousState at 0x2, while the times and statesReached stay as they were.
    previousState = oldState;
    state = newState;
    if (newState == oldState) {
        return;
    }
    stateTime.SetNow();
    // Collects the states as bits: a new call taken through 0x2 and 0x100 has 0x102 here. The
    // initial 0x8000 is missing because it is a member default and does not come through SetState.
    statesReached |= newState;
    // A call that becomes connected again, for example after a hold, keeps the time of its first
    // connection.
    if (newState == K_VYLINECALLSTATE_CONNECTED && connectedTime.IsZero()) {
        connectedTime = stateTime;
    }
    if (newState == K_VYLINECALLSTATE_DISCONNECTED && !connectedTime.IsZero()) {
        disconnectedTime = stateTime;
    }
}

// A CVyTAPICallsManager files a call under the handle it had when added, so swapping a held call
// leaves its map key at the old handle.
void CVyTAPICall::SwapHandles() {
    const std::uint32_t handle = hCall;
    hCall = foreignHandle;
    foreignHandle = handle;
}

VyResult CVyTAPICall::WriteToXML(CVyXMLDocument* document, CVyXMLData* parent) const {
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, K_VYTAPICALL_ELEMENT, &identifier);
    if (result != K_VYRES_OK) {
        return result;
    }
    struct Field {
        const char* name;
        std::string value;
        bool optional;
    };
    // Numbers and times are written even at zero, so a reader overwrites the value its record
    // already holds. An optional text that is left out keeps the reader's old text in place.
    const Field fields[] = {
        {"hcall", Unsigned(hCall), false},
        {"linename", lineName, true},
        {"hline", Unsigned(hLine), false},
        {"reqid", Unsigned(requestId), false},
        {"state", Unsigned(state), false},
        {"stateprev", Unsigned(previousState), false},
        {"callednumber", calledNumber, true},
        {"callingnumber", callingNumber, true},
        {"wmidnotif", Unsigned(notifyMessageId), false},
        {"idtargetnotif", Unsigned(notifyTargetId), false},
        {"vytapifunc", Unsigned(function), false},
        {"timedatestate", TimeText(stateTime), false},
        {"statesreached", Unsigned(statesReached), false},
        {"origin", Unsigned(origin.GetStyleValue()), false},
        {"features", Unsigned(features.GetStyleValue()), false},
        {"foreignhandle", Unsigned(foreignHandle), false},
        {"timedatecreated", TimeText(createdTime), false},
        {"timedateconnected", TimeText(connectedTime), false},
        {"timedatedisconnected", TimeText(disconnectedTime), false},
        {"cstahandle", cstaHandle, true},
        {"phonenewlineindex", Unsigned(static_cast<std::uint32_t>(phoneLineIndex)), false},
        {"vytapifuncparent", Unsigned(parentFunction), false},
    };
    // A failure part way leaves the element and the fields added so far under parent; nothing here
    // takes them out again.
    for (const Field& field : fields) {
        result = VyDataAddField(*document, node, field.name, field.value, field.optional);
        if (result != K_VYRES_OK) {
            return result;
        }
    }
    return K_VYRES_OK;
}

VyResult CVyTAPICall::ReadFromXML(const CVyXMLData* node) {
    if (node == nullptr) {
        return K_VYRES_POINTER;
    }
    if (node->GetName() != K_VYTAPICALL_ELEMENT) {
        return K_VYRES_OK;
    }
    // Comes before the fields, so that an element without "identifier" is refused while the other
    // members are still untouched.
    const VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) {
        return result;
    }
    const auto& readers = FieldReaders();
    // The readers assign the members directly instead of going through SetState, so the times and
    // statesReached come from the element and are not stamped anew.
    return VyDataReadFields(node, [&](const std::string& name, const std::string& value) {
        const auto reader = readers.find(name);
        if (reader != readers.end()) {
            reader->second(*this, value);
        }
    });
}

VyResult CVyTAPICall::ReadFromText(const std::string& text) {
    CVyXMLDocument document;
    VyResult result = document.Parse(text);
    if (result != K_VYRES_OK) {
        return result;
    }
    CVyXMLData* node = nullptr;
    result = document.FindNodeByName(node, K_VYTAPICALL_ELEMENT, K_VYXML_NODE);
    if (result != K_VYRES_OK) {
        return result;
    }
    // ReadFromXML would report a null node as K_VYRES_POINTER, so an empty search is turned into
    // K_VYRES_NOTFOUND first.
    return node == nullptr ? K_VYRES_NOTFOUND : ReadFromXML(node);
}

VyResult CVyTAPICall::WriteToText(std::string& text) const {
    CVyXMLDocument document;
    CVyXMLData* root = document.GetOrCreateRoot();
    VyResult result = WriteToXML(&document, root);
    if (result != K_VYRES_OK) {
        return result;
    }
    // The text is copied out of the root before the local document goes; when a step fails, the
    // caller's text keeps its old content.
    result = root->BuildText();
    if (result == K_VYRES_OK) {
        text = root->GetText();
    }
    return result;
}
