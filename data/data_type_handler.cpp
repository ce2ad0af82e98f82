#include "data/data_type_handler.h"

#include <utility>

#include "data/record_factory.h"
#include "data/record_xml.h"
#include "foundation/critical_section.h"
#include "foundation/record_element.h"
#include "xml/document.h"
#include "xml/node.h"

// Holds the handler's keyed section, when it has one, for the guard's life.
class CVyDataTypeHandler::Guard {
public:
    explicit Guard(const CVyDataTypeHandler& handler) : m_section(handler.m_lock.GetSection()) {
        if (m_section) m_section->Enter();
    }
    ~Guard() {
        if (m_section) m_section->Leave();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CVyCriticalSection* const m_section;
};

CVyDataTypeHandler::CVyDataTypeHandler() { Reset(); }

CVyDataTypeHandler::~CVyDataTypeHandler() {
    m_lock.Release();
    RemoveAllUnlocked();
}

void CVyDataTypeHandler::Reset() {
    {
        Guard guard(*this);
        // The handler is the records' only owner: forgetting them would leak them.
        RemoveAllUnlocked();
        m_dataType = K_VYDT_TP_UNSPECIFIED;
        m_maxCount = 0;
        m_keyedByIdentifier = 0;
        m_elementName = K_VYDATATYPEHANDLER_ELEMENT;
        m_result = K_VYRES_OK;
        m_mirror = nullptr;
        m_storedPosition = Position();
        m_owner = nullptr;
        m_sourceName.clear();
        m_identifier.clear();
    }
    m_lock.Release();
    m_lockTable = nullptr;
}

void CVyDataTypeHandler::Init(std::int32_t dataType, int keyedByIdentifier, std::int32_t maxCount,
                              const char* elementName, void* owner, const char* sourceName,
                              CVyDataNumberMap* mirror) {
    Guard guard(*this);
    m_dataType = dataType;
    m_keyedByIdentifier = keyedByIdentifier ? 1 : 0;
    m_maxCount = maxCount;
    m_elementName = elementName ? elementName : "";
    m_owner = owner;
    if (sourceName) m_sourceName = sourceName;
    m_mirror = mirror;
}

VyResult CVyDataTypeHandler::GetResult() const {
    Guard guard(*this);
    return m_result;
}

std::int32_t CVyDataTypeHandler::GetDataType() const {
    Guard guard(*this);
    return m_dataType;
}

std::string CVyDataTypeHandler::GetElementName() const {
    Guard guard(*this);
    return m_elementName;
}

std::string CVyDataTypeHandler::GetIdentifier() const {
    Guard guard(*this);
    return m_identifier;
}

void CVyDataTypeHandler::SetIdentifier(const std::string& identifier) {
    Guard guard(*this);
    m_identifier = identifier;
}

std::string CVyDataTypeHandler::GetSourceName() const {
    Guard guard(*this);
    return m_sourceName;
}

void* CVyDataTypeHandler::GetOwner() const {
    Guard guard(*this);
    return m_owner;
}

CVyTimeStamp CVyDataTypeHandler::GetLastChange() const {
    Guard guard(*this);
    return m_lastChange;
}

void CVyDataTypeHandler::SetMaxCount(std::int32_t maxCount) {
    Guard guard(*this);
    m_maxCount = maxCount;
}

std::int32_t CVyDataTypeHandler::GetMaxCount() const {
    Guard guard(*this);
    return m_maxCount;
}

void CVyDataTypeHandler::SetKeyedByIdentifier(int keyedByIdentifier) {
    Guard guard(*this);
    m_keyedByIdentifier = keyedByIdentifier ? 1 : 0;
}

int CVyDataTypeHandler::IsKeyedByIdentifier() const {
    Guard guard(*this);
    return m_keyedByIdentifier;
}

void CVyDataTypeHandler::SetLockTable(CVyLockTable* table) {
    m_lock.Release();
    m_lockTable = table;
}

int CVyDataTypeHandler::EnableLock(int enable) {
    if (!enable) {
        m_lock.Release();
        return 0;
    }
    if (!m_lockTable) return 0;
    if (m_lock.IsValid()) return 1;
    return m_lock.Create(m_lockTable) == K_VYRES_OK ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Adding and removing.

std::size_t CVyDataTypeHandler::CountUnlocked() const {
    return m_keyedByIdentifier ? m_byIdentifier.size() : m_byNumber.size();
}

bool CVyDataTypeHandler::HoldsUnlocked(const CVyData* record) const {
    // Compared by address only: the record is not read, it may be anything.
    for (const auto& entry : m_byIdentifier) {
        if (entry.second.get() == record) return true;
    }
    for (const auto& entry : m_byNumber) {
        if (entry.second.get() == record) return true;
    }
    return false;
}

void CVyDataTypeHandler::MirrorInsert(CVyData* record) {
    if (m_mirror) (*m_mirror)[record->GetIdNumber()] = record;
}

void CVyDataTypeHandler::MirrorErase(const CVyData* record) {
    if (!m_mirror) return;
    // Only the entry that points to this record goes; its number may have changed since it
    // was entered, so fall back to a search by address.
    const auto found = m_mirror->find(record->GetIdNumber());
    if (found != m_mirror->end() && found->second == record) {
        m_mirror->erase(found);
        return;
    }
    for (auto entry = m_mirror->begin(); entry != m_mirror->end(); ++entry) {
        if (entry->second == record) {
            m_mirror->erase(entry);
            return;
        }
    }
}

namespace {

// Enters record under key, replacing and destroying a record already there. Returns
// whether the collection changed in a way that counts as a change.
template <typename Map, typename Key, typename Erase>
bool PutRecord(Map& map, const Key& key, std::unique_ptr<CVyData>&& record, Erase&& eraseFromMirror) {
    const auto found = map.find(key);
    if (found == map.end()) {
        map.emplace(key, std::move(record));
        return true;
    }
    std::unique_ptr<CVyData> old = std::move(found->second);
    eraseFromMirror(old.get());
    const bool changed = !old->IsEqual(record.get());
    found->second = std::move(record);
    return changed;
}

}  // namespace

VyResult CVyDataTypeHandler::AddUnlocked(std::unique_ptr<CVyData>&& record) {
    // The very object is held already: replacing it by itself would destroy it.
    if (record && HoldsUnlocked(record.get())) {
        record.release();
        return SetResult(K_VYRES_OK);
    }
    if (static_cast<long long>(CountUnlocked()) >= static_cast<long long>(m_maxCount)) return SetResult(K_VYRES_FULL);
    if (!record) return SetResult(K_VYRES_POINTER);
    if (record->GetDataType() != m_dataType) return SetResult(K_VYRES_WRONGTYPE);

    std::string identifier;
    if (m_keyedByIdentifier) {
        identifier = record->GetIdentifier();
        if (identifier.empty()) return SetResult(K_VYRES_FAIL);
    }
    record->SetOwner(m_owner);
    if (!m_sourceName.empty()) record->SetSourceName(m_sourceName);

    CVyData* entered = record.get();
    auto eraseFromMirror = [this](const CVyData* old) { MirrorErase(old); };
    const bool changed = m_keyedByIdentifier
                             ? PutRecord(m_byIdentifier, identifier, std::move(record), eraseFromMirror)
                             : PutRecord(m_byNumber, entered->GetIdNumber(), std::move(record), eraseFromMirror);
    if (changed) Touch();
    MirrorInsert(entered);
    return SetResult(K_VYRES_OK);
}

VyResult CVyDataTypeHandler::Add(std::unique_ptr<CVyData>&& record) {
    Guard guard(*this);
    return AddUnlocked(std::move(record));
}

VyResult CVyDataTypeHandler::Add(CVyData* record) {
    std::unique_ptr<CVyData> owned(record);
    const VyResult result = Add(std::move(owned));
    // Refused: the record stays the caller's.
    if (result != K_VYRES_OK) owned.release();
    return result;
}

int CVyDataTypeHandler::Remove(std::unique_ptr<CVyData>& out, const CVyData* record, int deleteRecord) {
    Guard guard(*this);
    out.reset();
    if (!record) {
        SetResult(K_VYRES_POINTER);
        return 0;
    }
    if (record->GetDataType() != m_dataType) {
        SetResult(K_VYRES_WRONGTYPE);
        return 0;
    }
    std::unique_ptr<CVyData> taken;
    if (m_keyedByIdentifier) {
        for (auto entry = m_byIdentifier.begin(); entry != m_byIdentifier.end(); ++entry) {
            if (record->IsSameIdentifier(entry->second.get())) {
                taken = std::move(entry->second);
                m_byIdentifier.erase(entry);
                break;
            }
        }
    } else {
        const auto found = m_byNumber.find(record->GetIdNumber());
        if (found != m_byNumber.end()) {
            taken = std::move(found->second);
            m_byNumber.erase(found);
        }
    }
    if (!taken) {
        SetResult(K_VYRES_FAIL);
        return 0;
    }
    MirrorErase(taken.get());
    Touch();
    // record may be the taken record itself: it is not used again from here.
    if (!deleteRecord) out = std::move(taken);
    SetResult(K_VYRES_OK);
    return 1;
}

int CVyDataTypeHandler::Remove(const CVyData* record) {
    std::unique_ptr<CVyData> out;
    return Remove(out, record, 1);
}

int CVyDataTypeHandler::DeleteRecord(CVyData* record) {
    Guard guard(*this);
    if (!record) {
        SetResult(K_VYRES_POINTER);
        return 0;
    }
    CVyDataTypeOps ops;
    if (!VyFindDataType(record->GetDataType(), ops) || !ops.isData) {
        SetResult(K_VYRES_UNKNOWNTYPE);
        return 0;
    }
    ops.destroy(record);
    SetResult(K_VYRES_OK);
    return 1;
}

int CVyDataTypeHandler::LookupByIdentifier(CVyData*& out, const std::string& identifier) {
    Guard guard(*this);
    out = nullptr;
    if (!m_keyedByIdentifier) return 0;
    const auto found = m_byIdentifier.find(identifier);
    if (found == m_byIdentifier.end()) return 0;
    out = found->second.get();
    return 1;
}

VyResult CVyDataTypeHandler::RemoveAllUnlocked() {
    const bool any = !m_byIdentifier.empty() || !m_byNumber.empty();
    for (const auto& entry : m_byIdentifier) MirrorErase(entry.second.get());
    for (const auto& entry : m_byNumber) MirrorErase(entry.second.get());
    m_byIdentifier.clear();
    m_byNumber.clear();
    if (any) Touch();
    return SetResult(K_VYRES_OK);
}

VyResult CVyDataTypeHandler::RemoveAll() {
    Guard guard(*this);
    return RemoveAllUnlocked();
}

std::size_t CVyDataTypeHandler::GetCount() const {
    Guard guard(*this);
    return CountUnlocked();
}

// ---------------------------------------------------------------------------------------
// Walk.

int CVyDataTypeHandler::FirstPositionUnlocked(Position& position) const {
    position = Position();
    position.m_byIdentifier = m_keyedByIdentifier != 0;
    if (m_keyedByIdentifier) {
        if (m_byIdentifier.empty()) return 0;
        position.m_identifier = m_byIdentifier.begin()->first;
    } else {
        if (m_byNumber.empty()) return 0;
        position.m_number = m_byNumber.begin()->first;
    }
    position.m_end = false;
    return 1;
}

namespace {

template <typename Map, typename Key>
CVyData* NextRecord(const Map& map, Key& key, bool& end) {
    auto entry = map.lower_bound(key);
    if (entry == map.end()) {
        end = true;
        return nullptr;
    }
    CVyData* record = entry->second.get();
    if (++entry == map.end()) {
        end = true;
    } else {
        key = entry->first;
    }
    return record;
}

}  // namespace

CVyData* CVyDataTypeHandler::NextUnlocked(Position& position) const {
    if (position.m_end) return nullptr;
    // A position of the other map (the keying changed since) ends the walk.
    if (position.m_byIdentifier != (m_keyedByIdentifier != 0)) {
        position.m_end = true;
        return nullptr;
    }
    return m_keyedByIdentifier ? NextRecord(m_byIdentifier, position.m_identifier, position.m_end)
                               : NextRecord(m_byNumber, position.m_number, position.m_end);
}

int CVyDataTypeHandler::GetFirstPosition(Position* position) {
    Guard guard(*this);
    return FirstPositionUnlocked(position ? *position : m_storedPosition);
}

CVyData* CVyDataTypeHandler::GetNext(Position* position) {
    Guard guard(*this);
    return NextUnlocked(position ? *position : m_storedPosition);
}

CVyData* CVyDataTypeHandler::GetFirst(Position* position) {
    Guard guard(*this);
    Position& walk = position ? *position : m_storedPosition;
    FirstPositionUnlocked(walk);
    return NextUnlocked(walk);
}

// ---------------------------------------------------------------------------------------
// Creating and copying.

VyResult CVyDataTypeHandler::CreateRecord(std::unique_ptr<CVyData>& out) {
    Guard guard(*this);
    return SetResult(VyCreateRecord(out, m_dataType, nullptr, 0));
}

VyResult CVyDataTypeHandler::CopyRecordsOut(std::vector<std::unique_ptr<CVyData>>& copies, std::int32_t& dataType,
                                            std::int32_t& maxCount, int& keyedByIdentifier) const {
    Guard guard(*this);
    dataType = m_dataType;
    maxCount = m_maxCount;
    keyedByIdentifier = m_keyedByIdentifier;
    VyResult result = K_VYRES_OK;
    Position position;
    FirstPositionUnlocked(position);
    while (const CVyData* record = NextUnlocked(position)) {
        std::unique_ptr<CVyData> copy;
        const VyResult created = VyCreateRecord(copy, m_dataType, nullptr, 0);
        if (created != K_VYRES_OK) {
            VyKeepFirstFailure(result, created);
            continue;
        }
        CVyData::CopyByType(copy.get(), record);
        copies.push_back(std::move(copy));
    }
    return result;
}

VyResult CVyDataTypeHandler::CopyFrom(const CVyDataTypeHandler& other) {
    if (&other == this) return SetResult(K_VYRES_OK);
    // The copies are made under the source's lock, then taken under this handler's lock:
    // two handlers copying from each other cannot block one another.
    std::vector<std::unique_ptr<CVyData>> copies;
    std::int32_t dataType = K_VYDT_TP_UNSPECIFIED;
    std::int32_t maxCount = 0;
    int keyedByIdentifier = 0;
    VyResult result = other.CopyRecordsOut(copies, dataType, maxCount, keyedByIdentifier);

    Guard guard(*this);
    RemoveAllUnlocked();
    m_dataType = dataType;
    m_maxCount = maxCount;
    m_keyedByIdentifier = keyedByIdentifier;
    for (std::unique_ptr<CVyData>& copy : copies) {
        // A copy that is refused is destroyed with the vector.
        VyKeepFirstFailure(result, AddUnlocked(std::move(copy)));
    }
    return SetResult(result);
}

// ---------------------------------------------------------------------------------------
// Own-tree form.

VyResult CVyDataTypeHandler::ReadFromXML(const CVyXMLData* node) {
    Guard guard(*this);
    if (!node) return SetResult(K_VYRES_POINTER);
    if (node->GetName() != m_elementName) return SetResult(K_VYRES_OK);
    std::string identifier;
    VyResult result = VyReadRecordIdentifier(identifier, node);
    if (result != K_VYRES_OK) return SetResult(result);

    std::int32_t dataType = m_dataType;
    CVyXMLData* typeAttribute = nullptr;
    VyXMLFindAttribute(typeAttribute, node, K_VYDATATYPEHANDLER_DATATYPE_ATTRIBUTE);
    if (typeAttribute) {
        const std::int32_t named = CVyData::NameToDataType(typeAttribute->GetContent());
        // A configured handler keeps its type: records of another type would be taken for
        // records of this one by the handler's owner.
        if (m_dataType != K_VYDT_TP_UNSPECIFIED && named != m_dataType) return SetResult(K_VYRES_WRONGTYPE);
        dataType = named;
    }
    m_identifier = identifier;
    m_dataType = dataType;
    if (m_dataType == K_VYDT_TP_UNSPECIFIED) return SetResult(K_VYRES_OK);

    const CVyXMLDataList* children = node->GetChildList();
    if (!children) return SetResult(K_VYRES_OK);
    for (const CVyXMLData* child : *children) {
        if (!child) {
            VyKeepFirstFailure(result, K_VYRES_POINTER);
            continue;
        }
        // A record without children comes back from the parser as a leaf element.
        const teXMLDataType kind = child->GetKind();
        if (kind != K_VYXML_NODE && kind != K_VYXML_ELEMENT) continue;
        std::unique_ptr<CVyData> record;
        VyResult step = VyCreateRecord(record, m_dataType, nullptr, 0);
        if (step == K_VYRES_OK) step = record->ReadFromXML(child);
        if (step == K_VYRES_OK) step = AddUnlocked(std::move(record));
        // A record that was not taken goes with record.
        VyKeepFirstFailure(result, step);
    }
    return SetResult(result);
}

VyResult CVyDataTypeHandler::WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) {
    Guard guard(*this);
    outNode = nullptr;
    CVyXMLData* node = nullptr;
    VyResult result = VyDataCreateRecordNode(node, document, parent, m_elementName.c_str(), &m_identifier);
    if (!node) return SetResult(result);
    outNode = node;
    VyKeepFirstFailure(result, VyDataAddAttribute(*document, node, K_VYDATATYPEHANDLER_DATATYPE_ATTRIBUTE,
                                                  CVyData::DataTypeToName(m_dataType)));
    if (m_dataType == K_VYDT_TP_UNSPECIFIED) return SetResult(result);
    Position position;
    FirstPositionUnlocked(position);
    while (CVyData* record = NextUnlocked(position)) {
        CVyXMLData* recordNode = nullptr;
        VyKeepFirstFailure(result, record->WriteToXML(recordNode, document, node));
    }
    return SetResult(result);
}
