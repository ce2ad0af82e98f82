// CVyDataApplication: one client application known to the system (data type 10).
//
// It carries the application's display name, the module name that identifies it, whether it
// is in use, its skills (the capability names of CVyDataApplicationSkills) and a block of
// application-specific XML held as text. Inside the process it also holds a job value and
// the messages queued for the application; neither is written.
//
// Own-tree form:
//
//   <DATAAPPLICATION identifier="crm.exe">
//     <name>CRM</name> <modulename>crm.exe</modulename> <flaguse>TRUE</flaguse>
//     <xmlapplicationspecific><window x="10" y="20" /></xmlapplicationspecific>
//     <skills>OUTGOING_CALLS,INCOMING_CALLS</skills>
//   </DATAAPPLICATION>
//
// The application-specific text is markup: it is written as it stands, so that it becomes
// part of the tree, and read back by rendering the element's content with the tree's writer.
// Only text that forms complete elements of its own is written; anything that would end
// the element early or add siblings to it is refused, so a client cannot break or rewrite
// the document around it.
//
// The messages belong to the thread layer: they are freed and cloned through the operations
// of data/message_slot.h, and a record takes none before those are registered.
//
// Platform-free: no Windows header (the DOM form is in application_dom_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/data.h"
#include "foundation/cstring.h"

class CVyMessage;

constexpr const char* K_VYDATAAPPLICATION_ELEMENT = "DATAAPPLICATION";
constexpr const char* K_VYDATAAPPLICATION_SPECIFIC_ELEMENT = "xmlapplicationspecific";
// Deepest nesting of elements the application-specific text may have. The parser refuses a
// document nested deeper than K_VYXML_MAX_DEPTH as a whole, so the text must leave room for
// the message or file the record is written into.
constexpr int K_VYDATAAPPLICATION_MAX_SPECIFIC_DEPTH = 16;

class CVyDataApplication : public CVyData {
public:
    // Reset; a non-zero idNumber is kept (with its text).
    explicit CVyDataApplication(void* owner = nullptr, std::uint32_t idNumber = 0);
    // Frees the held messages.
    ~CVyDataApplication() override;

    // Always data type 10. Every field empty or 0, no skill, the job value 0, the messages
    // freed, the identifier number 0 and the source name empty.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAAPPLICATION) override;
    // The module name.
    std::string GetIdentifier() const override { return m_moduleName; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    // The shared DOM form: element "DATAAPPLICATION" with the attribute "id"; the reader
    // stores nothing.
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // The attribute "identifier" is required (its failure code otherwise, nothing read); it
    // becomes the module name. Then each child by exact name: "name" and "modulename" (which
    // overrides the attribute) entity-decoded and not trimmed, "flaguse" (TRUE exactly when
    // the trimmed text is "TRUE"), "skills" (known names taken, unknown ones ignored) and
    // "xmlapplicationspecific" (its content rendered as text; the source tree is not
    // changed). Other names are ignored. A null child 0x8000000D, the walk goes on. The
    // record is not reset first. Returns the first failure, else 0.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the form above under parent. Application-specific text that does not form
    // complete elements of its own is left out (the element stays empty) and makes the
    // result 0x80000000. Returns the first failure, else 0.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    // A new application record with a copy of every field, the messages cloned.
    int Clone(std::unique_ptr<CVyData>& out) const override;
    // Into an application record only (else 0, target unchanged): the base's identifier
    // number, word, timer, owner and source name, every field and the job value; the
    // target's messages are freed and it receives a clone of each message (a message
    // whose clone fails is skipped).
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    // ---- fields.
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& text) { m_name = text; }
    const std::string& GetModuleName() const { return m_moduleName; }
    void SetModuleName(const std::string& text) { m_moduleName = text; }
    // 1 when the application is in use.
    std::int32_t GetFlagUse() const { return m_flagUse.GetValue(); }
    void SetFlagUse(std::int32_t on);
    const std::string& GetApplicationSpecific() const { return m_applicationSpecific; }
    void SetApplicationSpecific(const std::string& text) { m_applicationSpecific = text; }
    CVyDataApplicationSkills& Skills() { return m_skills; }
    const CVyDataApplicationSkills& Skills() const { return m_skills; }
    std::int32_t GetJobValue() const { return m_jobValue; }
    void SetJobValue(std::int32_t value) { m_jobValue = value; }

    // ---- messages, in the order they were added.
    // Takes the message over: 0. Null: 0x8000000D. Before the message operations are
    // registered: 0x80000017, and the caller keeps it.
    VyResult AddMessage(CVyMessage* message);
    std::size_t GetMessageCount() const { return m_messages.size(); }
    // The message at index (still owned by the record), or null.
    CVyMessage* GetMessageAt(std::size_t index) const;
    // Frees every held message.
    void RemoveAllMessages();

    // True when text can be written as the content of the application-specific element and
    // reads back unchanged (VyDataCheckRawContent of data/record_xml.h, at most
    // K_VYDATAAPPLICATION_MAX_SPECIFIC_DEPTH deep).
    static bool IsWritableApplicationSpecific(const std::string& text);

private:
    void CopyMembersTo(CVyDataApplication& target) const;

    std::string m_name;
    std::string m_moduleName;
    CVyBoolString m_flagUse;
    std::string m_applicationSpecific;
    CVyDataApplicationSkills m_skills;
    std::int32_t m_jobValue = 0;
    std::vector<CVyMessage*> m_messages;  // owned, freed through the message operations
};
