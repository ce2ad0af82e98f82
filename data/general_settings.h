// CVyDataGeneral: the general settings of an installation (data type 2): CAPI provider,
// file path, port, dialling prefixes and suffixes, line options, the restart schedule, the
// call-history options and the names of the TAPI lines.
//
// Both XML forms are the element "DATAGENERAL" with sixteen items, always written, in this
// order: "capiprovider", "filepathname", "portnumber", "internprefixdigit",
// "internsuffixdigit", "externprefixdigit", "externsuffixdigit", "flagautomaticline" ("1" or
// "0"), "interndigitscount", "isdncardnumber", "flagstartduringsystemstart", "flagusetapi",
// "restartweekdays" (entries joined by ","), "restarttimeinseconds", "callhistorymonthcount",
// "flagcallhistorybackup". The own-tree form ends with the node "STRINGHANDLER_TAPILINES",
// always written empty (writing leaves the record's own line names in place). The DOM form
// carries the attribute "id" and no line names.
//
// Country and city code are never written: every read ends by asking the telephony location
// (foundation/telephony_location.h) and takes its codes, or empties both when it fails.
//
// Platform-free: no Windows header (the DOM form is in general_settings_dom_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/data.h"
#include "foundation/cstring.h"
#include "foundation/string_list.h"

constexpr const char* K_VYDATAGENERAL_ELEMENT = "DATAGENERAL";
constexpr const char* K_VYDATAGENERAL_TAPILINES = "STRINGHANDLER_TAPILINES";
constexpr std::int32_t K_VYDATAGENERAL_DEFAULT_PORT = 21021;

class CVyDataGeneral : public CVyData {
public:
    explicit CVyDataGeneral(void* owner = nullptr, std::uint32_t idNumber = 0);
    ~CVyDataGeneral() override;

    // Always data type 2. Identifier number 0, every field to its default, the line names
    // and the week days emptied.
    VyResult Reset(std::int32_t dataType = K_VYDT_TP_DTHDLR_DATAGENERAL) override;
    // The identifier number's text.
    std::string GetIdentifier() const override { return GetIdNumberText(); }
    // An installation has one such record: any two are the same.
    int IsSameIdentifier(const CVyData*) const override { return 1; }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode* node) override;
    VyResult WriteToDOM(IXMLDOMDocument* document, IXMLDOMNode* parent) override;
#endif
    // Reads the items by exact name (values entity-decoded) and the line names; the record
    // is not reset first, but "restartweekdays" replaces the week days. Then the location.
    // A null node 0x8000000D (nothing read); a null child 0x8000000D, the others still read.
    VyResult ReadFromXML(const CVyXMLData* node) override;
    // Writes the sixteen items and an empty line-name node; the first failure ends the
    // writing. The record's own line names stay as they are.
    VyResult WriteToXML(CVyXMLData*& outNode, CVyXMLDocument* document, CVyXMLData* parent) override;
    int Clone(std::unique_ptr<CVyData>& out) const override;
    int CopyTo(CVyData* target) const override;
    int IsEqual(const CVyData*) const override { return 0; }

    const std::string& GetCapiProvider() const { return m_f.capiProvider; }
    void SetCapiProvider(const std::string& text) { m_f.capiProvider = text; }
    const std::string& GetFilePathName() const { return m_f.filePathName; }
    void SetFilePathName(const std::string& text) { m_f.filePathName = text; }
    std::int32_t GetPortNumber() const { return m_f.portNumber; }
    void SetPortNumber(std::int32_t port) { m_f.portNumber = port; }
    const std::string& GetInternPrefixDigit() const { return m_f.internPrefixDigit; }
    void SetInternPrefixDigit(const std::string& text) { m_f.internPrefixDigit = text; }
    const std::string& GetInternSuffixDigit() const { return m_f.internSuffixDigit; }
    void SetInternSuffixDigit(const std::string& text) { m_f.internSuffixDigit = text; }
    const std::string& GetExternPrefixDigit() const { return m_f.externPrefixDigit; }
    void SetExternPrefixDigit(const std::string& text) { m_f.externPrefixDigit = text; }
    const std::string& GetExternSuffixDigit() const { return m_f.externSuffixDigit; }
    void SetExternSuffixDigit(const std::string& text) { m_f.externSuffixDigit = text; }
    bool GetAutomaticLine() const { return m_f.automaticLine; }
    void SetAutomaticLine(bool on) { m_f.automaticLine = on; }
    std::int32_t GetInternDigitsCount() const { return m_f.internDigitsCount; }
    void SetInternDigitsCount(std::int32_t count) { m_f.internDigitsCount = count; }
    const std::string& GetIsdnCardNumber() const { return m_f.isdnCardNumber; }
    void SetIsdnCardNumber(const std::string& text) { m_f.isdnCardNumber = text; }
    const std::string& GetCityCode() const { return m_f.cityCode; }
    void SetCityCode(const std::string& text) { m_f.cityCode = text; }
    const std::string& GetCountryCode() const { return m_f.countryCode; }
    void SetCountryCode(const std::string& text) { m_f.countryCode = text; }
    bool GetStartDuringSystemStart() const { return m_f.startDuringSystemStart; }
    void SetStartDuringSystemStart(bool on) { m_f.startDuringSystemStart = on; }
    bool GetUseTapi() const { return m_f.useTapi; }
    void SetUseTapi(bool on) { m_f.useTapi = on; }
    CVyCStringHandler& TapiLines() { return m_f.tapiLines; }
    const CVyCStringHandler& TapiLines() const { return m_f.tapiLines; }
    CVyStringList& RestartWeekDays() { return m_f.restartWeekDays; }
    const CVyStringList& RestartWeekDays() const { return m_f.restartWeekDays; }
    std::uint32_t GetRestartTimeInSeconds() const { return m_f.restartTimeInSeconds; }
    void SetRestartTimeInSeconds(std::uint32_t seconds) { m_f.restartTimeInSeconds = seconds; }
    std::uint32_t GetCallHistoryMonthCount() const { return m_f.callHistoryMonthCount; }
    void SetCallHistoryMonthCount(std::uint32_t count) { m_f.callHistoryMonthCount = count; }
    bool GetCallHistoryBackup() const { return m_f.callHistoryBackup; }
    void SetCallHistoryBackup(bool on) { m_f.callHistoryBackup = on; }

private:
    struct Fields {
        std::string capiProvider, filePathName;
        std::int32_t portNumber = K_VYDATAGENERAL_DEFAULT_PORT;
        std::string internPrefixDigit, internSuffixDigit, externPrefixDigit, externSuffixDigit;
        bool automaticLine = true;
        std::int32_t internDigitsCount = 2;
        std::string isdnCardNumber, cityCode, countryCode;
        bool startDuringSystemStart = false;
        bool useTapi = false;
        CVyCStringHandler tapiLines;
        CVyStringList restartWeekDays;
        std::uint32_t restartTimeInSeconds = 0;
        std::uint32_t callHistoryMonthCount = 2;
        bool callHistoryBackup = false;
    };

    // The items in writing order.
    static const char* const* ItemNames(std::size_t& count);
    // The text an item is written as.
    std::string ItemText(const std::string& name) const;
    // Applies the read rule of the item; unknown names are ignored.
    void ApplyItem(const std::string& name, const std::string& value);
    // Country and city code from the telephony location; both empty when it fails.
    void TakeLocation();
    void CopyMembersTo(CVyDataGeneral& target) const;

    Fields m_f;
};
