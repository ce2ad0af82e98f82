// Connection objects and their pools: CLChPLCI (a physical connection, CAPI PLCI), CLChNCCI
// (a logical B3 connection, CAPI NCCI) and CLChPool, the idle and busy lists of either kind.
//
// The objects are made in advance per controller; a job takes an idle object when a
// connection begins, gives it back when it ends (it is then reset), and finds the object a
// received message belongs to by PLCI, NCCI, message number or its tag. Each object owns a
// CAPI message that holds the connection's parameters and a timer handler; a B3 connection
// also owns two B3 data lists, and a PLCI a pool of three NCCIs.
//
// Ownership and lending: the pool that made (or was given) an object owns it and frees it.
// A pool may lend idle objects to another pool: the object is then busy in its owner and
// idle (or busy) in the borrower, and knows both. The borrower gives every borrowed object
// back to its owner when it returns them, is cleared or is destroyed; an owner destroyed
// while objects are out takes them from their borrowers first. So no object is freed twice
// and no pool keeps a freed one.
//
// No lock: the thread that runs the owning jobs uses pools and objects.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "capi/b3_data.h"
#include "capi/capi_message.h"
#include "capi/controller_entry.h"
#include "foundation/timer.h"
#include "result/result_codes.h"

class CLChPool;
class CLChPLCI;
class CLChNCCI;

// Timer 2 of every connection object runs 60 s from its making.
constexpr std::uint32_t K_CLCH_TIMER_LIFE = 2;
constexpr std::uint32_t K_CLCH_TIMER_LIFE_SECONDS = 60;
// NCCI objects made with each PLCI.
constexpr std::uint32_t K_CLCH_NCCIS_PER_PLCI = 3;

// What PLCI and NCCI objects share: their place in a pool, message, tag and timers.
class CLChConnection {
public:
    virtual ~CLChConnection() = default;
    CLChConnection(const CLChConnection&) = delete;
    CLChConnection& operator=(const CLChConnection&) = delete;

    // Clears what a connection leaves behind (each kind says what).
    virtual void Reset() = 0;
    virtual CLChPLCI* AsPlci() { return nullptr; }
    virtual CLChNCCI* AsNcci() { return nullptr; }

    // The index given at making (an NCCI's countdown value).
    std::uint32_t GetIndex() const { return m_index; }
    // The pool's object count when the object was made.
    std::uint32_t GetSequence() const { return m_sequence; }
    // The controller number of the entry it was made for (0 without one).
    std::uint32_t GetController() const { return m_controller; }
    CVyCAPIControllerEntry* GetControllerEntry() const { return m_entry; }
    CVyCAPIMessage& Message() { return m_message; }
    const CVyCAPIMessage& Message() const { return m_message; }
    CVyTimerHandler& GetTimers() { return m_timers; }
    // Set by the jobs and searched for; cleared by Reset.
    std::uint32_t GetTag() const { return m_tag; }
    void SetTag(std::uint32_t tag) { m_tag = tag; }

    // The pool that owns the object, and the one that holds it on loan (null when none).
    CLChPool* GetOwnerPool() const { return m_owner; }
    CLChPool* GetBorrowerPool() const { return m_borrower; }

protected:
    CLChConnection(std::uint32_t index, std::uint32_t sequence, CVyCAPIControllerEntry* entry);

    std::uint32_t m_tag = 0;
    CVyCAPIMessage m_message;

private:
    friend class CLChPool;

    std::uint32_t m_index;
    std::uint32_t m_sequence;
    std::uint32_t m_controller;
    CVyCAPIControllerEntry* m_entry;
    CVyTimerHandler m_timers;
    CLChPool* m_owner = nullptr;
    CLChPool* m_borrower = nullptr;
};

class CLChPool {
public:
    CLChPool() = default;
    // Returns what it borrowed, takes its lent objects back from their borrowers, then
    // destroys the objects it owns.
    ~CLChPool();
    CLChPool(const CLChPool&) = delete;
    CLChPool& operator=(const CLChPool&) = delete;

    std::size_t GetIdleCount() const { return m_idle.size(); }
    std::size_t GetTotalCount() const { return m_total; }
    std::size_t GetBusyCount() const { return m_busy.size(); }
    // The busy objects in list order (a copy: a walk may give objects back meanwhile).
    std::vector<CLChConnection*> GetBusyObjects() const { return {m_busy.begin(), m_busy.end()}; }

    // Returns what it borrowed, then empties both lists (counts 0); owned objects are not
    // destroyed (that waits for the pool's end).
    void Clear();
    // n NCCI objects for entry with the indexes n, n-1, ..., 1, each added as idle:
    // K_VYRES_OK; K_VYRES_NONEFOUND when memory is short (making stops there).
    VyResult MakeNccis(CVyCAPIControllerEntry* entry, std::uint32_t n);
    // One PLCI object (with its three NCCIs), added as idle: K_VYRES_OK; K_VYRES_NONEFOUND
    // when memory is short.
    VyResult MakePlci(std::uint32_t applId, std::uint32_t index, CVyCAPIControllerEntry* entry);
    // Takes ownership of object and adds it as idle: K_VYRES_OK (object is then empty);
    // K_VYRES_NONEFOUND for null or an object another pool owns.
    VyResult Add(std::unique_ptr<CLChConnection>& object);
    // Moves the head of the idle list to the busy list: K_VYRES_OK with it;
    // K_VYRES_NONEFOUND and null when nothing is idle.
    VyResult Take(CLChConnection*& object);
    // Moves a busy object to the idle list and resets it: K_VYRES_OK; K_VYRES_NONEFOUND,
    // changing nothing, for an object that is not busy here or when all are idle.
    VyResult GiveBack(CLChConnection* object);
    // Resets every busy object and moves it to the idle list.
    void ResetAll();
    // Takes n idle objects from lender (busy there) and adds them here as idle, with reset
    // when asked: K_VYRES_OK; K_VYRES_NONEFOUND, borrowing nothing, when the lender has
    // fewer than n idle objects, is this pool, or would lend an object that is on loan
    // already (what was borrowed by the call is returned).
    VyResult Borrow(CLChPool& lender, std::size_t n, bool reset);
    // ResetAll, then every borrowed object goes back to its owner. K_VYRES_OK.
    VyResult ReturnAllBorrowed();
    // True when every busy PLCI has state; otherwise false with the first other in other.
    bool AllInState(std::uint32_t state, CLChPLCI*& other) const;

    // Lookups among the busy objects, in list order: K_VYRES_OK with the first match,
    // K_VYRES_NONEFOUND and null when none matches.
    // By the message number of the object's message.
    VyResult FindByMessageNumber(std::uint16_t number, CLChConnection*& found) const;
    // By the PLCI value of the object's message.
    VyResult FindByPlci(std::uint32_t plci, CLChConnection*& found) const;
    // By the NCCI value of the object's message.
    VyResult FindByNcci(std::uint32_t ncci, CLChConnection*& found) const;
    // By the object's tag.
    VyResult FindByTag(std::uint32_t tag, CLChConnection*& found) const;
    // Through the NCCI pool of each busy PLCI: the PLCI (when plci is not null) and the NCCI
    // whose message number, NCCI value or tag matches.
    VyResult FindNcciByMessageNumber(std::uint16_t number, CLChPLCI** plci, CLChNCCI*& ncci) const;
    VyResult FindNcciByNcci(std::uint32_t value, CLChPLCI** plci, CLChNCCI*& ncci) const;
    VyResult FindNcciByTag(std::uint32_t tag, CLChPLCI** plci, CLChNCCI*& ncci) const;

private:
    template <typename Match>
    VyResult FindBusy(const Match& match, CLChConnection*& found) const;
    template <typename Match>
    VyResult FindBusyNcci(const Match& match, CLChPLCI** plci, CLChNCCI*& ncci) const;
    // Drops object from this pool's lists (it was on loan here).
    void Forget(CLChConnection* object);

    std::size_t m_total = 0;
    std::deque<CLChConnection*> m_idle;
    std::deque<CLChConnection*> m_busy;
    std::vector<std::unique_ptr<CLChConnection>> m_owned;
};

// A logical (B3) connection.
class CLChNCCI : public CLChConnection {
public:
    // Reset; timer 2 started with 60 s.
    CLChNCCI(std::uint32_t index, std::uint32_t sequence, CVyCAPIControllerEntry* entry);

    CLChNCCI* AsNcci() override { return this; }
    // Result, tag and the three state words 0; the message cleared; both B3 lists emptied.
    void Reset() override;

    CLChB3DataList& GetListOne() { return m_listOne; }
    CLChB3DataList& GetListTwo() { return m_listTwo; }

    VyResult result = K_VYRES_OK;
    std::uint32_t stateWords[3] = {0, 0, 0};

private:
    CLChB3DataList m_listOne;
    CLChB3DataList m_listTwo;
};

// A physical connection with its three B3 connections.
class CLChPLCI : public CLChConnection {
public:
    // Makes the NCCI pool with three NCCIs, then Reset; timer 2 started with 60 s.
    CLChPLCI(std::uint32_t applId, std::uint32_t sequence, std::uint32_t index, CVyCAPIControllerEntry* entry);

    CLChPLCI* AsPlci() override { return this; }
    // Message cleared; ApplID and flag word 0; state 0 (the old one first kept as previous),
    // then previous state 0; the NCCI pool reset; marker, tag and spare word 0.
    void Reset() override;

    // Keeps the old state as the previous state, then sets state.
    void SetState(std::uint32_t state);
    std::uint32_t GetState() const { return m_state; }
    std::uint32_t GetPreviousState() const { return m_previousState; }
    // Whether previous state and state differ; with adopt the previous state then takes the
    // state's value.
    bool HasStateChanged(bool adopt);

    std::uint32_t GetApplId() const { return m_applId; }
    void SetApplId(std::uint32_t applId) { m_applId = applId; }
    std::uint32_t GetFlagWord() const { return m_flagWord; }
    void SetFlagWord(std::uint32_t flags) { m_flagWord = flags; }
    std::uint32_t& Marker() { return m_marker; }
    CLChPool& GetNcciPool() { return m_nccis; }
    const CLChPool& GetNcciPool() const { return m_nccis; }

private:
    std::uint32_t m_applId;
    std::uint32_t m_state = 0;
    std::uint32_t m_previousState = 0;
    std::uint32_t m_flagWord = 0;
    std::uint32_t m_marker = 0;
    std::uint32_t m_spare = 0;
    CLChPool m_nccis;
};
