// Fuzz target of the chat message unpacker: the packed bytes another station sends.
//
// Any bytes are read without harm. A message that was read is packed again from its fields
// (the builder maps the text, the header is set from what was read); those bytes read back
// give the same header and text, and packing them again gives the same bytes. The flag is
// not carried: a message built here keeps the builder's flag. Codes below 32 stand for no
// character of the protocol, so a text holding one comes back without it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pipes/chat_data.h"

namespace {

constexpr const char* kSender = "station";

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first:\n%s\n--- second:\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

std::string Header(const CVyIMSGMessage& message) {
    return "cmd=" + std::to_string(message.GetCommand()) + " type=" + std::to_string(message.GetType()) +
           " idt=" + std::to_string(message.GetTargetId()) + " ids=" + std::to_string(message.GetSourceId()) +
           " mn=" + std::to_string(message.GetMessageNumber()) + " reg=" + std::to_string(message.GetRegisterSub()) +
           " status=" + std::to_string(message.GetStatusSub()) + " data=" + std::to_string(message.GetDataSub());
}

// The packed bytes of a message built from the fields of one that was read.
std::string Repack(const CVyIMSGMessage& read) {
    CVyIMSGMessage built;
    const std::string& text = read.GetPackedText();
    const std::int32_t target = read.GetTargetId();
    const std::int32_t source = read.GetSourceId();
    built.BuildStatusInfo(target, source, text, read.GetStatusSub());
    built.BuildRegisterTo(target, source, text, read.GetRegisterSub(), read.GetType());
    built.SetDataSub(read.GetDataSub());
    built.SetMessageNumber(read.GetMessageNumber());
    if (built.SetHeaderAndPack(read.GetCommand(), read.GetType(), target, source) != K_VYRES_OK) {
        Fail("message read cannot be packed again", Header(read), text);
    }
    std::uint8_t bytes[K_VYIMSG_BUFFER_BYTES] = {};
    std::size_t length = 0;
    if (built.GetPacked(length, bytes, sizeof(bytes)) != K_VYRES_OK) Fail("packed message not given", Header(built), text);
    if (bytes[length] != 0 || bytes[length + 1] != 0) Fail("packed bytes not followed by two zeros", Header(built), text);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

bool HasCodeBelow32(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = K_VYIMSG_HEADER_BYTES; i < size; ++i) {
        if ((data[i] & 0x7F) < 32) return true;
    }
    return false;
}

// Every destination too small for the packed bytes and their two zeros is refused.
void CheckSmallDestinations(CVyIMSGMessage& message) {
    std::uint8_t bytes[K_VYIMSG_BUFFER_BYTES];
    const std::size_t needed = static_cast<std::size_t>(message.GetPackedLength()) + 2;
    for (std::size_t size = 0; size < needed; ++size) {
        std::size_t length = 99;
        if (message.GetPacked(length, bytes, size) != K_VYRES_FAIL || length != 0) {
            Fail("too small a destination was accepted", Header(message), std::to_string(size));
        }
    }
}

// The list takes a message read from the bytes and finds it by its header and text.
void CheckList(const std::uint8_t* data, std::size_t size, const CVyIMSGMessage& read) {
    CVyIMSGMessageList list;
    CVyIMSGMessage* created = nullptr;
    if (list.Create(created, data, size, kSender) != K_VYRES_OK || !created) Fail("list cannot create", Header(read), "");
    if (list.Add(created) != K_VYRES_OK) Fail("list refuses a new message", Header(read), "");
    CVyIMSGMessage* found = nullptr;
    if (list.FindAndRemove(found, read.GetCommand(), read.GetType(), read.GetPackedText(), read.GetTargetId(), true,
                           read.GetSourceId(), true, kSender) != K_VYRES_OK ||
        found != created) {
        Fail("listed message not found", Header(read), read.GetPackedText());
    }
    delete found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CVyIMSGMessage first;
    const VyResult result = first.ReadPacked(data, size, kSender);
    std::string dump;
    first.Dump(dump);
    if (result != K_VYRES_OK) return 0;
    if (first.GetPackedText().size() != size - K_VYIMSG_HEADER_BYTES) {
        Fail("text of the wrong length", Header(first), first.GetPackedText());
    }
    CheckSmallDestinations(first);
    CheckList(data, size, first);

    const std::string packed = Repack(first);
    CVyIMSGMessage second;
    if (second.ReadPacked(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size(), nullptr) != K_VYRES_OK) {
        Fail("packed again, the message does not read", Header(first), packed);
    }
    if (Header(second) != Header(first)) Fail("header changed on the way", Header(first), Header(second));
    if (!HasCodeBelow32(data, size) && second.GetPackedText() != first.GetPackedText()) {
        Fail("text changed on the way", first.GetPackedText(), second.GetPackedText());
    }
    if (Repack(second) != packed) Fail("packed bytes are not a fixed point", packed, Repack(second));
    return 0;
}
