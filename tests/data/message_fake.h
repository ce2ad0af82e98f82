// A stand-in for the thread layer's message in the data tests: data/ knows CVyMessage only as
// an incomplete type, so a plain struct plays it and the fake operations count what the
// records free.
#pragma once

#include "data/message_slot.h"

struct FakeMessage {
    int id = 0;
    bool heap = false;  // made by the fake clone, freed by the fake release
};

inline CVyMessage* AsMessage(FakeMessage* message) { return reinterpret_cast<CVyMessage*>(message); }
inline FakeMessage* FromMessage(CVyMessage* message) { return reinterpret_cast<FakeMessage*>(message); }

// Registers itself for its lifetime; one at a time.
class FakeMessageOps {
public:
    FakeMessageOps() {
        s_current = this;
        VyRegisterMessageOps(CVyMessageOps{&Release, &Clone});
    }
    ~FakeMessageOps() { Unregister(); }
    FakeMessageOps(const FakeMessageOps&) = delete;
    FakeMessageOps& operator=(const FakeMessageOps&) = delete;

    static void Unregister() {
        VyRegisterMessageOps(CVyMessageOps{});
        s_current = nullptr;
    }

    static VyResult Release(CVyMessage* message) {
        FakeMessage* fake = FromMessage(message);
        if (s_current) {
            ++s_current->released;
            s_current->lastReleased = fake;
        }
        if (fake && fake->heap) delete fake;
        return K_VYRES_OK;
    }
    // With failClone set it makes a message, then fails: the caller must free it.
    static VyResult Clone(const CVyMessage* message, CVyMessage*& clone) {
        const FakeMessage* source = reinterpret_cast<const FakeMessage*>(message);
        FakeMessage* copy = new FakeMessage(*source);
        copy->heap = true;
        clone = AsMessage(copy);
        return s_current && s_current->failClone ? K_VYRES_NOMEMORY : K_VYRES_OK;
    }

    int released = 0;
    const FakeMessage* lastReleased = nullptr;
    bool failClone = false;

private:
    static inline FakeMessageOps* s_current = nullptr;
};
