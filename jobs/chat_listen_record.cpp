#include "jobs/chat_listen_record.h"

#include <mutex>

namespace {

struct CEntry {
    std::mutex lock;
    CVyChatListenRecordOps ops;
};

CEntry& Entry() {
    static CEntry entry;
    return entry;
}

}  // namespace

void VyRegisterChatListenRecordOps(const CVyChatListenRecordOps& ops) {
    CEntry& entry = Entry();
    std::lock_guard<std::mutex> lock(entry.lock);
    const bool complete = ops.setListenNumbers != nullptr && ops.getCallingNumber != nullptr;
    entry.ops = complete ? ops : CVyChatListenRecordOps{};
}

bool VyGetChatListenRecordOps(CVyChatListenRecordOps& ops) {
    CEntry& entry = Entry();
    std::lock_guard<std::mutex> lock(entry.lock);
    ops = entry.ops;
    return ops.setListenNumbers != nullptr && ops.getCallingNumber != nullptr;
}
