/*
 * Hands out reusable connection objects of two kinds: PLCIs, and the NCCIs that each PLCI keeps in
 * a pool of its own. Take moves an object from the idle to the busy list, GiveBack moves it back
 * and resets it, and the Find methods look only at busy objects. The pool that received an object
 * through Add owns it, while Borrow lets a second pool use it. A lent object stays busy in its
 * owner and is counted in both pools until ReturnAllBorrowed or the end of either pool closes the
 * loan.
 */
#include "capi/connection_pool.h"

#include <algorithm>
#include <new>

#include "capi/capi_results.h"

namespace {

bool RemoveFrom(std::deque<CLChConnection*>& list, CLChConnection* object) {
    const auto found = std::find(list.begin(), list.end(), object);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

// ---- objects

CLChConnection::CLChConnection(std::uint32_t index, std::uint32_t sequence, CVyCAPIControllerEntry* entry)
    : m_index(index), m_sequence(sequence), m_controller(entry ? entry->GetId() : 0), m_entry(entry) {
    // The life timer starts with the object; neither Reset below restarts it when the object is
    // reused.
    m_timers.CreateTimer(K_CLCH_TIMER_LIFE, K_CLCH_TIMER_LIFE_SECONDS, 0);
    m_timers.Start(K_CLCH_TIMER_LIFE);
}

CLChNCCI::CLChNCCI(std::uint32_t index, std::uint32_t sequence, CVyCAPIControllerEntry* entry)
    : CLChConnection(index, sequence, entry) {
    Reset();
}

// Clears what one use leaves behind. Index, sequence number and controller entry belong to the
// object and stay.
void CLChNCCI::Reset() {
    result = K_VYRES_OK;
    m_tag = 0;
    std::fill(std::begin(stateWords), std::end(stateWords), 0u);
    m_message.Clear();
    m_listOne.DeleteAll();
    m_listTwo.DeleteAll();
}

CLChPLCI::CLChPLCI(std::uint32_t applId, std::uint32_t sequence, std::uint32_t index, CVyCAPIControllerEntry* entry)
    : CLChConnection(index, sequence, entry), m_applId(applId) {
    m_nccis.MakeNccis(entry, K_CLCH_NCCIS_PER_PLCI);
    Reset();
}

void CLChPLCI::Reset() {
    m_message.Clear();
    m_applId = 0;
    m_flagWord = 0;
    SetState(0);
    // SetState has just filed the old state as the previous one. From state 5 that leaves 5 and 0,
    // which HasStateChanged would report as a change, so the previous state is cleared as well.
    m_previousState = 0;
    // Busy NCCIs become idle again, so the next use of this PLCI starts with all of them free.
    m_nccis.ResetAll();
    m_marker = 0;
    m_tag = 0;
    m_spare = 0;
}

// Only the state before the latest call is remembered: after 0 to 3, setting 3 again makes both
// values equal and HasStateChanged gives false.
void CLChPLCI::SetState(std::uint32_t state) {
    m_previousState = m_state;
    m_state = state;
}

// With adopt the change is reported once; without it, each call reports it until the states match.
bool CLChPLCI::HasStateChanged(bool adopt) {
    const bool changed = m_previousState != m_state;
    if (adopt) m_previousState = m_state;
    return changed;
}

// ---- pool

CLChPool::~CLChPool() {
    ReturnAllBorrowed();
    for (const auto& object : m_owned) {
        // A borrower holds plain pointers to objects that are about to be destroyed with m_owned,
        // so it must drop them now. A borrower that ended earlier has already cleared m_borrower.
        if (object->m_borrower != nullptr) object->m_borrower->Forget(object.get());
    }
}

// Called on the borrowing pool; it ends the loan on this side only, and the owner still lists the
// object as busy.
void CLChPool::Forget(CLChConnection* object) {
    if (RemoveFrom(m_idle, object) || RemoveFrom(m_busy, object)) --m_total;
    object->m_borrower = nullptr;
}

void CLChPool::Clear() {
    // Loans go home first, since the cleared lists are the only record of them. m_owned is
    // untouched, so objects lent to other pools stay alive.
    ReturnAllBorrowed();
    m_idle.clear();
    m_busy.clear();
    m_total = 0;
}

VyResult CLChPool::Add(std::unique_ptr<CLChConnection>& object) {
    // Also catches a failed allocation, which arrives here as an empty pointer.
    if (!object || object->m_owner != nullptr) return K_VYRES_NONEFOUND;
    object->m_owner = this;
    m_idle.push_back(object.get());
    m_owned.push_back(std::move(object));
    ++m_total;
    return K_VYRES_OK;
}

VyResult CLChPool::MakeNccis(CVyCAPIControllerEntry* entry, std::uint32_t n) {
    // Counts down, so the highest index is taken first: n = 3 in an empty pool gives indexes 3, 2,
    // 1 with sequence numbers 0, 1, 2. With n = 0 nothing is made and the result is K_VYRES_OK.
    for (std::uint32_t index = n; index >= 1; --index) {
        std::unique_ptr<CLChConnection> ncci(
            new (std::nothrow) CLChNCCI(index, static_cast<std::uint32_t>(m_total), entry));
        if (Add(ncci) != K_VYRES_OK) return K_VYRES_NONEFOUND;
    }
    return K_VYRES_OK;
}

// The CLChPLCI constructor takes the sequence before the index, the reverse of its base class;
// both have the same type, so a swap would compile unnoticed.
VyResult CLChPool::MakePlci(std::uint32_t applId, std::uint32_t index, CVyCAPIControllerEntry* entry) {
    std::unique_ptr<CLChConnection> plci(
        new (std::nothrow) CLChPLCI(applId, static_cast<std::uint32_t>(m_total), index, entry));
    return Add(plci);
}

VyResult CLChPool::Take(CLChConnection*& object) {
    object = nullptr;
    if (m_idle.empty()) return K_VYRES_NONEFOUND;
    // Taken from the front and given back at the end, so the object idle longest is used next.
    object = m_idle.front();
    m_idle.pop_front();
    m_busy.push_back(object);
    return K_VYRES_OK;
}

// An object that is not busy in this pool is refused, which also stops a second return. A borrowed
// object only becomes idle here; it does not go home.
VyResult CLChPool::GiveBack(CLChConnection* object) {
    if (object == nullptr || m_idle.size() >= m_total) return K_VYRES_NONEFOUND;
    if (!RemoveFrom(m_busy, object)) return K_VYRES_NONEFOUND;
    m_idle.push_back(object);
    object->Reset();
    return K_VYRES_OK;
}

void CLChPool::ResetAll() {
    for (CLChConnection* object : m_busy) {
        object->Reset();
        m_idle.push_back(object);
    }
    m_busy.clear();
}

VyResult CLChPool::Borrow(CLChPool& lender, std::size_t n, bool reset) {
    // Checking the idle count first means Take cannot fail in the loop below.
    if (&lender == this || lender.GetIdleCount() < n) return K_VYRES_NONEFOUND;
    std::vector<CLChConnection*> borrowed;
    for (std::size_t i = 0; i < n; ++i) {
        CLChConnection* object = nullptr;
        lender.Take(object);
        if (object->m_borrower != nullptr || object->m_owner != &lender) {
            // Lent on only by its owner: one loan at a time keeps the way home known.
            lender.m_idle.push_front(object);
            RemoveFrom(lender.m_busy, object);
            // Undoes the loans made so far, so Borrow lends all n or none. If a was lent and b is
            // refused, the lender's idle list ends as b, a, with a reset.
            for (CLChConnection* earlier : borrowed) {
                Forget(earlier);
                lender.GiveBack(earlier);
            }
            return K_VYRES_NONEFOUND;
        }
        if (reset) object->Reset();
        object->m_borrower = this;
        m_idle.push_back(object);
        ++m_total;
        borrowed.push_back(object);
    }
    return K_VYRES_OK;
}

VyResult CLChPool::ReturnAllBorrowed() {
    // Makes every borrowed object idle, so one walk finds them all. The pool's own busy objects
    // are reset and freed too.
    ResetAll();
    std::vector<CLChConnection*> borrowed;
    for (CLChConnection* object : m_idle) {
        if (object->m_borrower == this) borrowed.push_back(object);
    }
    // A separate pass, because Forget erases from m_idle, which must not happen while it is
    // walked.
    for (CLChConnection* object : borrowed) {
        Forget(object);
        object->m_owner->GiveBack(object);
    }
    return K_VYRES_OK;
}

// Idle PLCIs do not count, so a pool with none busy gives true. On false, other is the first busy
// PLCI in a different state.
bool CLChPool::AllInState(std::uint32_t state, CLChPLCI*& other) const {
    other = nullptr;
    for (CLChConnection* object : m_busy) {
        CLChPLCI* const plci = object->AsPlci();
        if (plci != nullptr && plci->GetState() != state) {
            other = plci;
            return false;
        }
    }
    return true;
}

// Gives the first match in the order the objects became busy. Idle objects are left out; their tag
// is 0 after a reset, so a search for 0 would otherwise hit free ones.
template <typename Match>
VyResult CLChPool::FindBusy(const Match& match, CLChConnection*& found) const {
    found = nullptr;
    for (CLChConnection* object : m_busy) {
        if (match(*object)) {
            found = object;
            return K_VYRES_OK;
        }
    }
    return K_VYRES_NONEFOUND;
}

// Searches one level down, through the busy NCCIs of each busy PLCI. The caller may pass null for
// plci when the owning PLCI is of no interest.
template <typename Match>
VyResult CLChPool::FindBusyNcci(const Match& match, CLChPLCI** plci, CLChNCCI*& ncci) const {
    ncci = nullptr;
    if (plci != nullptr) *plci = nullptr;
    for (CLChConnection* object : m_busy) {
        CLChPLCI* const owner = object->AsPlci();
        if (owner == nullptr) continue;
        CLChConnection* found = nullptr;
        if (owner->GetNcciPool().FindBusy(match, found) == K_VYRES_OK) {
            ncci = found->AsNcci();
            if (plci != nullptr) *plci = owner;
            return K_VYRES_OK;
        }
    }
    return K_VYRES_NONEFOUND;
}

VyResult CLChPool::FindByMessageNumber(std::uint16_t number, CLChConnection*& found) const {
    return FindBusy([number](CLChConnection& o) { return o.Message().GetMessageNumber() == number; }, found);
}

VyResult CLChPool::FindByPlci(std::uint32_t plci, CLChConnection*& found) const {
    return FindBusy([plci](CLChConnection& o) { return o.Message().plci == plci; }, found);
}

// Compares the message stored in this pool's own objects; from a pool of PLCIs, FindNcciByNcci
// reaches the NCCIs inside them.
VyResult CLChPool::FindByNcci(std::uint32_t ncci, CLChConnection*& found) const {
    return FindBusy([ncci](CLChConnection& o) { return o.Message().ncci == ncci; }, found);
}

VyResult CLChPool::FindByTag(std::uint32_t tag, CLChConnection*& found) const {
    return FindBusy([tag](CLChConnection& o) { return o.GetTag() == tag; }, found);
}

VyResult CLChPool::FindNcciByMessageNumber(std::uint16_t number, CLChPLCI** plci, CLChNCCI*& ncci) const {
    return FindBusyNcci([number](CLChConnection& o) { return o.Message().GetMessageNumber() == number; }, plci,
                        ncci);
}

VyResult CLChPool::FindNcciByNcci(std::uint32_t value, CLChPLCI** plci, CLChNCCI*& ncci) const {
    return FindBusyNcci([value](CLChConnection& o) { return o.Message().ncci == value; }, plci, ncci);
}

// A tag need not be unique across PLCIs for this to succeed; the PLCI that became busy first wins.
VyResult CLChPool::FindNcciByTag(std::uint32_t tag, CLChPLCI** plci, CLChNCCI*& ncci) const {
    return FindBusyNcci([tag](CLChConnection& o) { return o.GetTag() == tag; }, plci, ncci);
}
