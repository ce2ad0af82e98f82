/*
 * Keeps a process-wide set of the addresses of living contexts, so that an untyped owner pointer
 * can be tested before it is used. The constructor enters the address, the destructor removes it,
 * and FromOwner looks it up under the same mutex. Each context also has its own locked table from
 * data type to handler.
 */
#include "data/owner_context.h"

#include <set>

#include "data/data.h"

namespace {

struct LiveContexts {
    std::mutex lock;
    std::set<const void*> addresses;
};

LiveContexts& Live() {
    // Built at the latest inside the first context's constructor, so it outlives contexts of
    // static duration, whose destructors still need it.
    static LiveContexts live;
    return live;
}

}  // namespace

CVyDataOwnerContext::CVyDataOwnerContext() {
    LiveContexts& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    live.addresses.insert(this);
}

CVyDataOwnerContext::~CVyDataOwnerContext() {
    LiveContexts& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    live.addresses.erase(this);
}

CVyDataOwnerContext* CVyDataOwnerContext::FromOwner(void* owner) {
    if (!owner) return nullptr;
    LiveContexts& live = Live();
    std::lock_guard<std::mutex> guard(live.lock);
    // Only the address is compared: the object behind an unknown pointer is never read.
    if (live.addresses.count(owner) == 0) return nullptr;
    return static_cast<CVyDataOwnerContext*>(owner);
}

VyResult CVyDataOwnerContext::SetDataTypeHandler(std::int32_t dataType, CVyDataTypeHandler* handler) {
    if (dataType == K_VYDT_TP_UNSPECIFIED) return K_VYRES_UNKNOWNTYPE;
    std::lock_guard<std::mutex> guard(m_lock);
    if (handler) {
        m_handlers[dataType] = handler;
    } else {
        m_handlers.erase(dataType);
    }
    return K_VYRES_OK;
}

VyResult CVyDataOwnerContext::GetDataTypeHandler(std::int32_t dataType, CVyDataTypeHandler*& handler) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_handlers.find(dataType);
    handler = found == m_handlers.end() ? nullptr : found->second;
    // Null is never stored, since SetDataTypeHandler erases on null, so null here means that the
    // type is absent.
    return handler ? K_VYRES_OK : K_VYRES_UNKNOWNTYPE;
}
