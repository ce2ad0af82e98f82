// The owned, keyed list that the foundation's record lists (phone numbers, postal
// addresses) are built on.
//
// CVyKeyedRecordList holds at most Capacity records, each owned by the list and stored under
// its identifier, which is unique within the list. The walk visits the records in ascending
// byte order of their identifiers. Record needs a default constructor, GetIdentifier(),
// SetIdentifier() and ReadFromXML(const CVyXMLData*).
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/position.h"
#include "result/result_codes.h"
#include "foundation/text.h"

class CVyXMLData;

template <typename Record, std::size_t Capacity>
class CVyKeyedRecordList {
public:
    using Map = std::map<std::string, std::unique_ptr<Record>>;
    using Position = CVyPosition<typename Map::const_iterator>;

    std::size_t Size() const { return m_records.size(); }
    typename Map::const_iterator begin() const { return m_records.begin(); }
    typename Map::const_iterator end() const { return m_records.end(); }

    // Takes the record under its identifier. record is moved from only on success (0); on
    // failure the caller keeps it: null 0x8000000D, list full 0x80000026, identifier
    // already present 0x80000027.
    VyResult Add(std::unique_ptr<Record>&& record) {
        if (!record) return K_VYRES_POINTER;
        if (m_records.size() >= Capacity) return K_VYRES_FULL;
        if (m_records.count(record->GetIdentifier()) != 0) return K_VYRES_DUPLICATE;
        const std::string key = record->GetIdentifier();
        m_records.emplace(key, std::move(record));
        return K_VYRES_OK;
    }

    // Makes and adds a new record with the identifier trimmed of white space (in place) and
    // hands it out. No memory 0x80000006; empty identifier 0x80000000; else Add's result.
    // out is null on any failure.
    VyResult CreateAndAdd(Record*& out, std::string& identifier) {
        out = nullptr;
        VyTrim(identifier);
        std::unique_ptr<Record> record(new (std::nothrow) Record);
        if (!record) return K_VYRES_NOMEMORY;
        if (identifier.empty()) return K_VYRES_FAIL;
        record->SetIdentifier(identifier);
        Record* created = record.get();
        const VyResult added = Add(std::move(record));
        if (added == K_VYRES_OK) out = created;
        return added;
    }

    VyResult CreateAndAdd(Record*& out, const std::string& identifier) {
        std::string trimmed = identifier;
        return CreateAndAdd(out, trimmed);
    }

    // The record stored under key, still owned by the list, or null.
    Record* Find(const std::string& key) const {
        auto found = m_records.find(key);
        return found == m_records.end() ? nullptr : found->second.get();
    }

    void Remove(const std::string& key) { m_records.erase(key); }
    void RemoveAll() { m_records.clear(); }

    // Walk: GetStartPosition returns 1 when the list is not empty; GetNext hands out the
    // record at position, moves position on and returns 1, or returns 0 with a null record
    // at the end.
    int GetStartPosition(Position& position) const {
        position = Position(m_records.begin(), m_records.end());
        return m_records.empty() ? 0 : 1;
    }
    int GetNext(Position& position, Record*& out) const {
        out = nullptr;
        if (position.IsEnd()) return 0;
        out = position.Advance()->second.get();
        return 1;
    }

    // Replaces the records by new ones made with the trimmed identifiers of other's (records
    // with an empty identifier are skipped), each filled by copyFields(source, copy). A list
    // copied into itself stays as it is. Returns the first failure of CreateAndAdd, or 0.
    template <typename CopyFields>
    VyResult CopyRecords(const CVyKeyedRecordList& other, CopyFields copyFields) {
        if (&other == this) return K_VYRES_OK;
        RemoveAll();
        VyResult first = K_VYRES_OK;
        for (const auto& entry : other.m_records) {
            const Record& source = *entry.second;
            if (source.GetIdentifier().empty()) continue;
            Record* copy = nullptr;
            const VyResult added = CreateAndAdd(copy, source.GetIdentifier());
            if (added != K_VYRES_OK) {
                if (first == K_VYRES_OK) first = added;
                continue;
            }
            copyFields(source, *copy);
        }
        return first;
    }

    // Reads child elements of a list element as new records and adds them. visit sees every
    // child that is not null and says whether it is one of the records (it may also take up
    // the list's own fields). A record that cannot be read or added is dropped. Returns the
    // first failure (a null child: 0x8000000D), or 0; the other children are still read.
    template <typename IsRecord>
    VyResult ReadRecords(const std::vector<CVyXMLData*>& children, IsRecord visit) {
        VyResult first = K_VYRES_OK;
        for (const CVyXMLData* child : children) {
            VyResult step = K_VYRES_OK;
            if (child == nullptr) {
                step = K_VYRES_POINTER;
            } else if (visit(child)) {
                std::unique_ptr<Record> record(new (std::nothrow) Record);
                step = record ? record->ReadFromXML(child) : K_VYRES_NOMEMORY;
                if (step == K_VYRES_OK) step = Add(std::move(record));
            }
            if (first == K_VYRES_OK) first = step;
        }
        return first;
    }

private:
    Map m_records;
};
