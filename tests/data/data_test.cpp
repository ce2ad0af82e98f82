#include "data/data.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/record_factory.h"

namespace {

TEST(Data, IdNumberTextIsLowerCaseHex) {
    CVyDataCall record(nullptr, 77);
    EXPECT_EQ(record.GetIdNumber(), 77u);
    EXPECT_EQ(record.GetIdNumberText(), "4d");
    EXPECT_EQ(CVyDataCall().GetIdNumberText(), "");
    struct Case {
        std::uint32_t number;
        const char* text;
    };
    for (const Case c : {Case{255, "ff"}, Case{0, "0"}, Case{0xABCDEF01u, "abcdef01"}, Case{16, "10"}}) {
        record.SetIdNumber(c.number);
        EXPECT_EQ(record.GetIdNumber(), c.number);
        EXPECT_EQ(record.GetIdNumberText(), c.text);
        EXPECT_EQ(VyGetTypeId(&record), c.number);
    }
    EXPECT_EQ(VyGetTypeId(nullptr), 0u);
}

TEST(Data, TypeNamesBothWays) {
    struct Case {
        std::int32_t type;
        const char* name;
    };
    const Case cases[] = {
        {1, "K_VYDT_TP_DTHDLR_DATAUSER"},
        {2, "K_VYDT_TP_DTHDLR_DATAGENERAL"},
        {3, "K_VYDT_TP_DTHDLR_DATACOMPUTER"},
        {4, "K_VYDT_TP_DTHDLR_DATADEVICE"},
        {5, "K_VYDT_TP_DTHDLR_DATACLIENTGENERAL"},
        {6, "K_VYDT_TP_DTHDLR_DATAUSERGROUP"},
        {7, "K_VYDT_TP_DTHDLR_DATAPREFERENCES"},
        {8, "K_VYDT_TP_DTHDLR_DATACONTACT"},
        {9, "K_VYDT_TP_DTHDLR_DATACALL"},
        {10, "K_VYDT_TP_DTHDLR_DATAAPPLICATION"},
        {11, "K_VYDT_TP_DTHDLR_DATASERVERUSER"},
        {12, "K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER"},
        {56, "K_VYDT_TP_DTHDLR_DATACONTACTGROUP"},
        {63, "K_VYDT_TP_DTHDLR_DATAVOIPPROFILE"},
        {65, "K_VYDT_TP_DTHDLR_DATAADVERTIZEPREFERENCES"},
        {66, "K_VYDT_TP_DTHDLR_DATAADVERTIZEENTRY"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CVyData::DataTypeToName(c.type), c.name);
        EXPECT_EQ(CVyData::NameToDataType(c.name), c.type);
    }
    for (const std::int32_t unknown : {0, 13, 55, 64, 67, -1}) {
        EXPECT_STREQ(CVyData::DataTypeToName(unknown), "K_VYDT_TP_UNSPECIFIED");
    }
    for (const char* unknown : {"k_vydt_tp_dthdlr_datauser", "K_VYDT_TP_UNSPECIFIED", "", " K_VYDT_TP_DTHDLR_DATACALL",
                                "K_VYDT_TP_DTHDLR_DATA"}) {
        EXPECT_EQ(CVyData::NameToDataType(unknown), 0) << unknown;
    }
}

TEST(Data, FilterTextKeepsPrintableAndGermanLetters) {
    CVyDataCall record;
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Ab_C\xFC [1]", "AbC\xFC 1"},
        {"\xDF\xFC\xDC\xF6\xD6\xE4\xC4", "\xDF\xFC\xDC\xF6\xD6\xE4\xC4"},
        {"[\\]^_{|}~\x7F\x1F\t\n\xA7\xE9\xFF", ""},
        {" !Z`z", " !Z`z"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(record.FilterText(text), K_VYRES_OK);
        EXPECT_EQ(text, c.out);
    }
}

TEST(Data, FlagNameTables) {
    CVyDataApplicationSkills skills;
    EXPECT_EQ(CVyData::FlagWordToNames(skills, 0x0303), K_VYRES_OK);
    EXPECT_EQ(skills.GetStyleText(), "OUTGOING_CALLS,INCOMING_CALLS,OUTGOING_CALLS_UPDATE,INCOMING_CALLS_UPDATE");
    EXPECT_EQ(CVyData::FlagWordToNames(skills, 0x007F), K_VYRES_OK);
    // Table order, not bit order.
    EXPECT_EQ(skills.GetStyleText(),
              "OUTGOING_CALLS,INCOMING_CALLS,FILTER_OUTGOING_CALLS,DIALOG_ACTION,DIALOG_CONFIGURATION,"
              "DIAL_VOIP_CALLS,DIAL_CALLS");

    CVyISDNCntrlFunctions functions;
    EXPECT_EQ(CVyData::FlagWordToNames(functions, 5), K_VYRES_OK);
    EXPECT_EQ(functions.GetStyleText(), "DIAL,FAX");
    EXPECT_EQ(CVyData::FlagWordToNames(functions, 0x0A), K_VYRES_FAIL);  // 8 has no name
    EXPECT_EQ(functions.GetStyleText(), "TSP");
    EXPECT_EQ(functions.SetStyleText("fax, dial"), K_VYRES_OK);
    EXPECT_EQ(functions.GetStyleValue(), 5u);
}

// A record of its own class under a code of the table that no record uses.
constexpr std::int32_t K_PROBE_TYPE = 37;

class ProbeRecord : public CVyData {
public:
    explicit ProbeRecord(void* owner = nullptr, std::uint32_t idNumber = 0) : CVyData(K_PROBE_TYPE, owner, idNumber) {}
    VyResult Reset(std::int32_t) override { return K_VYRES_OK; }
    std::string GetIdentifier() const override { return text; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode*) override { return K_VYRES_OK; }
    VyResult WriteToDOM(IXMLDOMDocument*, IXMLDOMNode*) override { return K_VYRES_OK; }
#endif
    VyResult ReadFromXML(const CVyXMLData*) override { return K_VYRES_OK; }
    VyResult WriteToXML(CVyXMLData*& out, CVyXMLDocument*, CVyXMLData*) override {
        out = nullptr;
        return K_VYRES_OK;
    }
    int Clone(std::unique_ptr<CVyData>&) const override { return 0; }
    int CopyTo(CVyData* target) const override {
        auto* probe = dynamic_cast<ProbeRecord*>(target);
        if (!probe) return 0;
        probe->text = text + "+copied";
        return 1;
    }
    int IsEqual(const CVyData*) const override { return 0; }

    std::string text;
};

TEST(RecordFactory, CreatesAndCopiesOnlyRegisteredTypes) {
    std::unique_ptr<CVyData> record;
    EXPECT_EQ(VyCreateRecord(record, K_PROBE_TYPE, nullptr, 0), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(record, nullptr);
    ProbeRecord source(nullptr, 1), target(nullptr, 2);
    source.text = "s";
    EXPECT_EQ(CVyData::CopyByType(&target, &source), &target);
    EXPECT_EQ(target.text, "");  // unregistered: nothing copied

    ASSERT_EQ(VyRegisterDataType(K_PROBE_TYPE, VyDataTypeOpsOf<ProbeRecord>()), K_VYRES_OK);
    int owner = 0;
    ASSERT_EQ(VyCreateRecord(record, K_PROBE_TYPE, &owner, 42), K_VYRES_OK);
    ASSERT_NE(dynamic_cast<ProbeRecord*>(record.get()), nullptr);
    EXPECT_EQ(record->GetOwner(), &owner);
    EXPECT_EQ(record->GetIdNumber(), 42u);
    EXPECT_EQ(CVyData::CopyByType(&target, &source), &target);
    EXPECT_EQ(target.text, "s+copied");
    EXPECT_EQ(CVyData::CopyByType(nullptr, &source), nullptr);
    EXPECT_EQ(CVyData::CopyByType(&target, nullptr), &target);

    // Empty operations empty the slot.
    EXPECT_EQ(VyRegisterDataType(K_PROBE_TYPE, CVyDataTypeOps{}), K_VYRES_OK);
    CVyDataTypeOps ops;
    EXPECT_FALSE(VyFindDataType(K_PROBE_TYPE, ops));
    record.reset(new ProbeRecord());
    EXPECT_EQ(VyCreateRecord(record, K_PROBE_TYPE, nullptr, 0), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(record, nullptr);
}

TEST(RecordFactory, CodesWithoutRecordAreRefused) {
    for (int code : {0, 20, 31, 33, 44, 45, -1, 73}) {
        EXPECT_EQ(VyRegisterDataType(code, VyDataTypeOpsOf<ProbeRecord>()), K_VYRES_UNKNOWNTYPE) << code;
        CVyDataTypeOps ops;
        EXPECT_FALSE(VyFindDataType(code, ops)) << code;
        EXPECT_EQ(ops.create, nullptr) << code;
    }
}

TEST(RecordFactory, OnlyCVyDataRecordsAreMadeForHandlers) {
    // A plain class travels in messages but cannot live in a data-type handler.
    ASSERT_EQ(VyRegisterDataType(K_PROBE_TYPE, VyDataTypeOpsOf<std::string>()), K_VYRES_OK);
    std::unique_ptr<CVyData> record;
    EXPECT_EQ(VyCreateRecord(record, K_PROBE_TYPE, nullptr, 0), K_VYRES_UNKNOWNTYPE);
    EXPECT_EQ(record, nullptr);
    ProbeRecord source, target;
    source.text = "s";
    EXPECT_EQ(CVyData::CopyByType(&target, &source), &target);
    EXPECT_EQ(target.text, "");
    VyRegisterDataType(K_PROBE_TYPE, CVyDataTypeOps{});
}

TEST(RecordFactory, DataLayerRegistersTheCallRecordButNotClientSettings) {
    VyRegisterDataRecords();
    std::unique_ptr<CVyData> record;
    ASSERT_EQ(VyCreateRecord(record, K_VYDT_TP_DTHDLR_DATACALL, nullptr, 3), K_VYRES_OK);
    EXPECT_NE(dynamic_cast<CVyDataCall*>(record.get()), nullptr);
    EXPECT_EQ(record->GetDataType(), K_VYDT_TP_DTHDLR_DATACALL);
    // The client settings record lives in the message layer, which registers it itself.
    EXPECT_EQ(VyCreateRecord(record, K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, nullptr, 0), K_VYRES_UNKNOWNTYPE);
}

}  // namespace
