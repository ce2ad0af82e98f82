// CVyDataTypeHandler: a bounded collection of data records of one data type, keyed by the
// records' identifier text or by their identifier number, read and written as one XML
// element (by default "DATA_TYPE_HANDLER"):
//
//   <DATADEVICE identifier="" datatype="K_VYDT_TP_DTHDLR_DATADEVICE">
//     <DATADEVICE identifier="...">...</DATADEVICE>
//   </DATADEVICE>
//
// The handler owns its records: removing with deletion, emptying, Reset and destruction
// destroy them. It can keep an outside number-keyed map of record pointers in step: every
// record it takes is entered there under its identifier number and leaves it again when it
// leaves the handler.
//
// With a lock table attached and the lock enabled, every public operation runs under the
// handler's keyed critical section (re-entrant, so a thread may call the handler again
// from inside an enumeration); without one the handler belongs to one thread.
//
// Records are created by type number through data/record_factory.h.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/data.h"
#include "foundation/lock_table.h"
#include "result/result_codes.h"
#include "foundation/time_stamp.h"

class CVyXMLData;
class CVyXMLDocument;

constexpr const char* K_VYDATATYPEHANDLER_ELEMENT = "DATA_TYPE_HANDLER";
constexpr const char* K_VYDATATYPEHANDLER_DATATYPE_ATTRIBUTE = "datatype";

// An outside map of record pointers by identifier number that a handler keeps in step.
using CVyDataNumberMap = std::map<std::uint32_t, CVyData*>;

class CVyDataTypeHandler {
public:
    // Walk position. It remembers the key of the next record, not an iterator, so a
    // record removed between two calls ends or shortens the walk instead of leaving the
    // position dangling. A default position is at the end.
    class Position {
    public:
        bool IsEnd() const { return m_end; }

    private:
        friend class CVyDataTypeHandler;
        bool m_end = true;
        bool m_byIdentifier = false;
        std::string m_identifier;
        std::uint32_t m_number = 0;
    };

    CVyDataTypeHandler();
    // Gives its lock back and destroys its records.
    ~CVyDataTypeHandler();
    CVyDataTypeHandler(const CVyDataTypeHandler&) = delete;
    CVyDataTypeHandler& operator=(const CVyDataTypeHandler&) = delete;

    // Type 0, maximum 0, no records (they are destroyed and leave the mirror map), keyed by
    // number, element name "DATA_TYPE_HANDLER", result 0, no mirror map, stored position at
    // the end, no owner, source name and identifier empty, lock given back and the lock
    // table detached.
    void Reset();
    // Configures the handler. A null elementName makes the element name empty; a null
    // sourceName leaves the source name unchanged.
    void Init(std::int32_t dataType, int keyedByIdentifier, std::int32_t maxCount, const char* elementName,
              void* owner = nullptr, const char* sourceName = nullptr, CVyDataNumberMap* mirror = nullptr);

    // The getters and setters below run under the handler's lock like every operation;
    // texts and the time stamp are handed out as copies, taken under it.
    VyResult GetResult() const;
    std::int32_t GetDataType() const;
    void SetMaxCount(std::int32_t maxCount);
    std::int32_t GetMaxCount() const;
    void SetKeyedByIdentifier(int keyedByIdentifier);
    int IsKeyedByIdentifier() const;
    std::string GetElementName() const;
    std::string GetIdentifier() const;
    void SetIdentifier(const std::string& identifier);
    std::string GetSourceName() const;
    void* GetOwner() const;
    // Moment of the last change of the collection (a record added anew, replaced by a
    // different one, removed, or the collection emptied).
    CVyTimeStamp GetLastChange() const;

    // The lock table the handler takes its lock from; attaching gives a held lock back.
    void SetLockTable(CVyLockTable* table);
    // With a lock table attached: 1 takes a lock (returns 1; 0 when the table refuses or
    // none is attached); 0 gives it back (returns 0). Call it while no other thread uses the
    // handler.
    int EnableLock(int enable);
    std::int32_t GetLockId() const { return m_lock.GetKey(); }

    // Takes the record. On 0 the handler owns it and record is empty; on failure the caller
    // keeps it: handler full 0x80000026, null 0x8000000D, another data type 0x8000000E,
    // empty identifier in an identifier-keyed handler 0x80000000. A record under the same
    // key is replaced and destroyed. The record already held (the very object) stays held:
    // 0, nothing changes.
    VyResult Add(std::unique_ptr<CVyData>&& record);
    // The same for a record handed in by pointer: owned by the handler on 0, still the
    // caller's on failure.
    VyResult Add(CVyData* record);

    // Takes the record that matches record out of the handler (identifier-keyed: the first
    // for which record->IsSameIdentifier holds; number-keyed: the same identifier number).
    // With deleteRecord it is destroyed and out is empty, else out owns it. 1 when a record
    // was removed; else 0 with 0x80000000 (no match), 0x8000000D (null) or 0x8000000E
    // (another data type). record may be the held record itself.
    int Remove(std::unique_ptr<CVyData>& out, const CVyData* record, int deleteRecord);
    // Remove with deletion.
    int Remove(const CVyData* record);

    // Destroys a record of a registered type the caller owns: 1; null 0x8000000D, any other
    // type 0x80000017 and the record is left alone: 0.
    int DeleteRecord(CVyData* record);

    // Identifier-keyed: 1 and the record held under the text, else 0 and null. A
    // number-keyed handler always answers 0.
    int LookupByIdentifier(CVyData*& out, const std::string& identifier);

    // Destroys every record; 0.
    VyResult RemoveAll();
    std::size_t GetCount() const;

    // Walk in key order. GetFirstPosition: 1 when there is a record. GetNext: the record at
    // the position (still owned by the handler), the position moves on; null at the end.
    // GetFirst: GetFirstPosition, then GetNext. A null position means the stored one.
    int GetFirstPosition(Position* position = nullptr);
    CVyData* GetNext(Position* position = nullptr);
    CVyData* GetFirst(Position* position = nullptr);

    // An empty record of the handler's type with no owner and identifier number 0: 0; an
    // unregistered type 0x80000017; no memory 0x80000006.
    VyResult CreateRecord(std::unique_ptr<CVyData>& out);

    // Empties this handler, takes over other's data type, maximum and keying, then adds a
    // copy of each of other's records. Records that cannot be added are destroyed. Returns
    // the first failure, else 0. Never holds both handlers' locks at once.
    VyResult CopyFrom(const CVyDataTypeHandler& other);

    // Reads an element named as the handler's element name (another name: ignored, 0). A
    // null node 0x8000000D; no "identifier" 0x80000024 and nothing read. A handler
    // configured for a type refuses a "datatype" naming another one (0x8000000E, nothing
    // read); a handler of type 0 takes the named type. Then each child record is created,
    // read and added; one that fails is destroyed and the walk goes on. The collection is
    // not emptied first. Returns the first failure, else 0.
    VyResult ReadFromXML(const CVyXMLData* node);
    // Writes the element with the attributes "identifier" and "datatype" and, for a type
    // other than 0, every record under it in walk order. A null document or a parent that
    // is not one of its nodes 0x8000000D. outNode is the handler's node. Returns the first
    // failure, else 0.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent);

private:
    using IdentifierMap = std::map<std::string, std::unique_ptr<CVyData>>;
    using NumberMap = std::map<std::uint32_t, std::unique_ptr<CVyData>>;
    class Guard;

    VyResult SetResult(VyResult result) { return m_result = result; }
    std::size_t CountUnlocked() const;
    bool HoldsUnlocked(const CVyData* record) const;
    VyResult AddUnlocked(std::unique_ptr<CVyData>&& record);
    VyResult RemoveAllUnlocked();
    void MirrorErase(const CVyData* record);
    void MirrorInsert(CVyData* record);
    void Touch() { m_lastChange.Update(); }
    int FirstPositionUnlocked(Position& position) const;
    CVyData* NextUnlocked(Position& position) const;
    // Copies of the records in walk order, under this handler's lock, for CopyFrom.
    VyResult CopyRecordsOut(std::vector<std::unique_ptr<CVyData>>& copies, std::int32_t& dataType,
                            std::int32_t& maxCount, int& keyedByIdentifier) const;

    std::int32_t m_dataType = K_VYDT_TP_UNSPECIFIED;
    std::int32_t m_maxCount = 0;
    IdentifierMap m_byIdentifier;
    NumberMap m_byNumber;
    int m_keyedByIdentifier = 0;
    std::string m_elementName = K_VYDATATYPEHANDLER_ELEMENT;
    VyResult m_result = K_VYRES_OK;
    CVyDataNumberMap* m_mirror = nullptr;
    Position m_storedPosition;
    void* m_owner = nullptr;
    std::string m_sourceName;
    std::string m_identifier;
    CVyLockTable* m_lockTable = nullptr;
    CVyKeyedLock m_lock;
    CVyTimeStamp m_lastChange;
};
