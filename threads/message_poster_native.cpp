// Host stand-in of the system poster: there are no Windows queues, so every post fails.
#include "threads/distributor.h"

namespace {

class CVyNoQueuePoster : public IVyMessagePoster {
public:
    bool Post(const CVyMsgDistributeData&, std::uint32_t, std::uintptr_t, std::intptr_t) override { return false; }
};

}  // namespace

IVyMessagePoster& VySystemMessagePoster() {
    static CVyNoQueuePoster poster;
    return poster;
}
