// Fuzz target of the settings records read from outside text: a phone-profile handler, a
// handler of device records and a VoIP profile.
//
// Any text parses and is read without harm. What a record read is then written, parsed and
// read into a fresh record; from that second text on, writing and reading are a fixed
// point: the record written again gives exactly the text it was read from.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/data_type_handler.h"
#include "data/device.h"
#include "data/phone_profile.h"
#include "data/record_factory.h"
#include "data/voip_profile.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

// The first node or element of the name at any depth, or null.
const CVyXMLData* FindRecord(CVyXMLDocument& tree, const char* name) {
    CVyXMLData* found = nullptr;
    if (tree.FindNodeByName(found, name, K_VYXML_NODE) == K_VYRES_OK && found) return found;
    if (tree.FindNodeByName(found, name, K_VYXML_ELEMENT) == K_VYRES_OK && found) return found;
    return nullptr;
}

template <typename Record>
std::string Write(Record& record) {
    CVyXMLDocument tree;
    CVyXMLData* node = nullptr;
    record.WriteToXML(node, &tree, tree.GetOrCreateRoot());
    CVyXMLData* root = tree.GetRoot();
    root->BuildText();
    return root->GetText();
}

// Reads the record of the name from text into record; false when the text holds none.
template <typename Record>
bool Read(Record& record, const std::string& text, const char* name) {
    CVyXMLDocument tree;
    tree.Parse(text);
    const CVyXMLData* node = FindRecord(tree, name);
    if (!node) return false;
    record.ReadFromXML(node);
    return true;
}

void InitDevices(CVyDataTypeHandler& devices) {
    devices.Init(K_VYDT_TP_DTHDLR_DATADEVICE, 1, 20, K_VYDATADEVICE_ELEMENT);
}

void CheckPhoneProfiles(const std::string& input) {
    CVySnomPhoneProfileHandler first;
    if (!Read(first, input, "SNOM_PHONE_PROFILE_HANDLER")) return;
    const std::string text1 = Write(first);
    CVySnomPhoneProfileHandler second;
    if (!Read(second, text1, "SNOM_PHONE_PROFILE_HANDLER")) Fail("written handler not found", input, text1);
    const std::string text2 = Write(second);
    CVySnomPhoneProfileHandler third;
    if (!Read(third, text2, "SNOM_PHONE_PROFILE_HANDLER")) Fail("written handler not found", text1, text2);
    const std::string text3 = Write(third);
    if (text2 != text3) Fail("phone profiles: writing is no fixed point", text2, text3);
}

void CheckDevices(const std::string& input) {
    CVyDataTypeHandler first;
    InitDevices(first);
    if (!Read(first, input, K_VYDATADEVICE_ELEMENT)) return;
    const std::string text1 = Write(first);
    CVyDataTypeHandler second;
    InitDevices(second);
    if (!Read(second, text1, K_VYDATADEVICE_ELEMENT)) Fail("written handler not found", input, text1);
    const std::string text2 = Write(second);
    CVyDataTypeHandler third;
    InitDevices(third);
    if (!Read(third, text2, K_VYDATADEVICE_ELEMENT)) Fail("written handler not found", text1, text2);
    const std::string text3 = Write(third);
    if (text2 != text3) Fail("devices: writing is no fixed point", text2, text3);
}

void CheckVoIPProfile(const std::string& input) {
    CVyDataVoIPprofile first;
    if (!Read(first, input, K_VYDATAVOIPPROFILE_ELEMENT)) return;
    const std::string text1 = Write(first);
    CVyDataVoIPprofile second;
    // A profile whose display name cannot be written has no identifier to be read by.
    if (!Read(second, text1, K_VYDATAVOIPPROFILE_ELEMENT)) return;
    const std::string text2 = Write(second);
    CVyDataVoIPprofile third;
    if (!Read(third, text2, K_VYDATAVOIPPROFILE_ELEMENT)) Fail("written profile not found", text1, text2);
    const std::string text3 = Write(third);
    if (text2 != text3) Fail("VoIP profile: writing is no fixed point", text2, text3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VyRegisterDataRecords();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckPhoneProfiles(input);
    CheckDevices(input);
    CheckVoIPProfile(input);
    return 0;
}
