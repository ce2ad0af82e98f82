// The UI object catalog: every object of the GUI description file, kept by kind, identifier
// and sequence number, and the look-ups of the controls and the configuration code.
//
// CVyUIObjectTypeHandler keeps the objects of one kind (it owns them) by identifier and by
// sequence number, and keeps the catalog's map of all objects in step: an object is in all
// three maps or in none. Identifiers are unique within a kind; a later object of an identifier
// replaces the earlier one.
//
// CVyUIObjectCatalog registers the fifteen kinds (RegisterObjectKinds), loads the file
// (LoadCatalog) and answers the look-ups. The GUI description file holds, at any depth, one
// section element per kind named "catalog_" + the kind's element name, and in it one object
// element per object (attribute "identifier", one child element per property). The sections
// are read in the kind order 1 to 11, then 13, 14, 15; the tree-control section (kind 12) is
// never read. Sequence numbers come from the process-wide running number
// (threads/running_number.h), so they are unique across catalogs and loads.
//
// A catalog has no lock: it is loaded and read by one thread.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "result/result_codes.h"
#include "ui/objects/object.h"

class CVyXMLDocument;
class CVyUIObjectCatalog;

// The catalog's map of every object by sequence number; ascending order is load order.
using CVyUIObjectMap = std::map<std::uint32_t, CVyUIObject*>;

class CVyUIObjectTypeHandler {
public:
    // An empty handler of kind 0 and capacity 0, without catalog (a temporary list).
    CVyUIObjectTypeHandler() = default;
    // A handler of kind with room for capacity objects, for the catalog's object map.
    CVyUIObjectTypeHandler(eVyUIObjectType kind, std::int32_t capacity, const char* elementName,
                           CVyUIObjectCatalog* catalog, CVyUIObjectMap* objectMap);
    // DeleteAllObjects.
    ~CVyUIObjectTypeHandler();
    CVyUIObjectTypeHandler(const CVyUIObjectTypeHandler&) = delete;
    CVyUIObjectTypeHandler& operator=(const CVyUIObjectTypeHandler&) = delete;

    // A new object of kind (0: the handler's own) with no catalog, sequence number 0 and no
    // identifier. K_VYRES_OK; K_VYRES_UNKNOWNTYPE, out null, for a kind outside 1 to 15.
    VyResult CreateObjectOfKind(std::unique_ptr<CVyUIObject>& out, std::int32_t kind);
    // Takes the object over and files it under its identifier and sequence number (in the
    // catalog's map too), giving it the handler's catalog; an object of the same identifier is
    // deleted first. K_VYRES_OK; K_VYRES_FULL when the handler holds its capacity already
    // (also for a replacement); K_VYRES_POINTER for null; K_VYRES_WRONGTYPE for another kind.
    // On failure the object is deleted.
    VyResult AddObject(std::unique_ptr<CVyUIObject> object);
    // True with the object of that identifier (byte for byte); false with null.
    bool LookupObject(CVyUIObject*& out, const std::string& identifier) const;
    // Deletes every object, out of the catalog's map first.
    void DeleteAllObjects();
    // Deletes an object that the handler does not hold: true for a kind 1 to 15; false with
    // K_VYRES_UNKNOWNTYPE for another kind (the object is left), with K_VYRES_POINTER for null.
    bool DeleteObjectOfKind(std::unique_ptr<CVyUIObject>& object);

    eVyUIObjectType GetKind() const { return m_kind; }
    std::int32_t GetCapacity() const { return m_capacity; }
    const std::string& GetElementName() const { return m_elementName; }
    VyResult GetStatus() const { return m_status; }
    std::size_t GetCount() const { return m_byIdentifier.size(); }
    // The objects by identifier.
    const std::map<std::string, std::unique_ptr<CVyUIObject>>& GetObjects() const { return m_byIdentifier; }

private:
    eVyUIObjectType m_kind = K_VYUIOBJ_NONE;
    std::int32_t m_capacity = 0;
    std::map<std::string, std::unique_ptr<CVyUIObject>> m_byIdentifier;
    std::map<std::uint32_t, CVyUIObject*> m_bySequence;
    std::string m_elementName;
    VyResult m_status = K_VYRES_OK;
    CVyUIObjectMap* m_objectMap = nullptr;
    CVyUIObjectCatalog* m_catalog = nullptr;
};

class CVyUIObjectCatalog {
public:
    CVyUIObjectCatalog() = default;
    // RemoveAllObjects.
    ~CVyUIObjectCatalog();
    CVyUIObjectCatalog(const CVyUIObjectCatalog&) = delete;
    CVyUIObjectCatalog& operator=(const CVyUIObjectCatalog&) = delete;

    // Registers the kinds and loads the file at path; without a path, or when the file gives
    // neither K_VYRES_OK nor K_VYRES_NOTFOUND, the built-in description (resource "XML" 306,
    // which this provider does not embed: K_VYRES_FILEOPEN) instead. The result is that of the
    // last source tried: K_VYRES_OK when the last kind's section was found and its last object
    // taken; K_VYRES_NOTFOUND when the file has no section of kind 15; the code with which the
    // last object of kind 15 was dropped; K_VYRES_EMPTYPATH, K_VYRES_FILEOPEN,
    // K_VYRES_FILEEMPTY or the parser's code when the file could not be read. Objects already
    // taken stay in the catalog.
    VyResult LoadCatalog(const std::string& path);
    // Fills the catalog from a parsed description, kind by kind, as LoadCatalog does; the
    // kinds must be registered. The result as LoadCatalog's for one source.
    VyResult FillFromDocument(CVyXMLDocument& document);
    // Creates the fifteen handlers; a handler that replaces one is deleted with its objects
    // first. K_VYRES_OK, or K_VYRES_NOMEMORY.
    VyResult RegisterObjectKinds();
    // Deletes every handler with its objects; the catalog has no kinds afterwards.
    void RemoveAllObjects();

    // K_VYRES_OK with the handler of kind; K_VYRES_UNKNOWNTYPE with null when there is none.
    VyResult GetTypeHandler(CVyUIObjectTypeHandler*& out, std::int32_t kind);
    // True when the kind's handler holds an object of identifier (out: it, or null when the
    // handler holds none). Without a handler of the kind false, out untouched, the status
    // K_VYRES_UNKNOWNTYPE.
    bool FindObject(CVyUIObject*& out, std::int32_t kind, const std::string& identifier);
    // True with the first object of any kind, in load order, whose identifier equals
    // identifier byte for byte; false with null.
    bool FindObjectByIdentifier(CVyUIObject*& out, const std::string& identifier) const;
    // True, and text becomes the "text" of the localised string (kind 14) named identifier;
    // false, text untouched, for an empty identifier or when there is no such string.
    bool GetLocalizedText(std::string& text, const std::string& identifier);
    // The object's position summed along its anchor chain (each object's anchor identifier,
    // trimmed, names the next), at most ten objects deep; the sums are clamped to 32 bits.
    // K_VYRES_OK (an anchor that names nothing ends the chain); K_VYRES_POINTER, x and y 0,
    // for a null object.
    VyResult GetAbsolutePosition(std::int32_t& x, std::int32_t& y, const CVyUIObject* object);

    const std::string& GetFolder() const { return m_folder; }
    void SetFolder(const std::string& folder) { m_folder = folder; }
    VyResult GetStatus() const { return m_status; }
    // Every object by sequence number.
    const CVyUIObjectMap& GetObjectMap() const { return m_objects; }

private:
    VyResult FillKind(CVyXMLDocument& document, std::int32_t kind);
    VyResult LoadFromFile(CVyXMLDocument& document, const std::string& path);
    VyResult LoadFromResource(CVyXMLDocument& document);

    std::map<std::int32_t, std::unique_ptr<CVyUIObjectTypeHandler>> m_kinds;
    CVyUIObjectMap m_objects;
    VyResult m_status = K_VYRES_OK;
    std::string m_folder;
};

// A new object of kind 1 to 15 (no catalog, sequence number 0, no identifier), or null.
std::unique_ptr<CVyUIObject> VyCreateUIObject(std::int32_t kind);
