// The CAPI function record: its DataPool form, its XML form, copies, abort, and the map of
// waiting requests.
#include "capi/capi_func_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "capi/capi_results.h"
#include "case_name.h"
#include "foundation/clock.h"
#include "xml/document.h"
#include "xml/node.h"

namespace {

void SetMessage(CVyCAPIFuncData& record, std::size_t length, std::uint16_t lengthWord) {
    std::uint8_t* message = record.MessageBytes();
    for (std::size_t i = 0; i < length; ++i) message[i] = static_cast<std::uint8_t>(0xA0 + i);
    message[0] = static_cast<std::uint8_t>(lengthWord & 0xFF);
    message[1] = static_cast<std::uint8_t>(lengthWord >> 8);
}

void SetName(CVyCAPIFuncData& record, const std::string& name) {
    std::copy(name.begin(), name.end(), record.NameBytes());
    if (name.size() < K_CAPIFUNCDATA_NAME_BYTES) record.NameBytes()[name.size()] = 0;
}

struct PoolCase {
    const char* why;
    std::uint32_t type;
    std::uint32_t flagReturn;
    std::function<void(CVyCAPIFuncData&)> fill;
    std::string pool;
};

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kTwelveBytes = "0C00A2A3A4A5A6A7A8A9AAAB";

class CapiDataPool : public ::testing::TestWithParam<PoolCase> {};

TEST_P(CapiDataPool, WrittenAndReadBack) {
    const PoolCase& c = GetParam();
    CVyCAPIFuncData record;
    record.SetType(c.type);
    record.SetFlagReturn(c.flagReturn);
    if (c.fill) c.fill(record);
    EXPECT_EQ(record.EncodeDataPool(), c.pool) << c.why;

    CVyCAPIFuncData read;
    read.SetType(c.type);
    read.SetFlagReturn(c.flagReturn);
    EXPECT_EQ(read.DecodeDataPool(c.pool), K_VYRES_OK) << c.why << ": " << read.GetErrorText();
    if (c.fill) {
        EXPECT_EQ(read.EncodeDataPool(), c.pool) << c.why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CapiDataPool,
    ::testing::Values(
        PoolCase{"REGISTER", K_CAPIFUNC_REGISTER, 0,
                 [](CVyCAPIFuncData& r) {
                     r.SetMessageBufferSize(2048);
                     r.SetMaxLogicalConnection(2);
                     r.SetMaxBDataBlocks(7);
                     r.SetMaxBDataLen(2048);
                 },
                 "0020000008000000000200000007" "00000800"},
        PoolCase{"RELEASE", K_CAPIFUNC_RELEASE, 0, nullptr, "0000"},
        PoolCase{"MANUFACTURER has no count", K_CAPIFUNC_MANUFACTURER, 0, nullptr, ""},
        PoolCase{"PUT_MESSAGE request", K_CAPIFUNC_PUT_MESSAGE, 0, [](CVyCAPIFuncData& r) { SetMessage(r, 12, 12); },
                 "0018" + kTwelveBytes},
        PoolCase{"PUT_MESSAGE answer", K_CAPIFUNC_PUT_MESSAGE, 1, [](CVyCAPIFuncData& r) { SetMessage(r, 12, 12); },
                 "0000"},
        PoolCase{"GET_MESSAGE answer", K_CAPIFUNC_GET_MESSAGE, 1, [](CVyCAPIFuncData& r) { SetMessage(r, 12, 12); },
                 "0018" + kTwelveBytes},
        PoolCase{"GET_MESSAGE answer of 1033 bytes", K_CAPIFUNC_GET_MESSAGE, 1,
                 [](CVyCAPIFuncData& r) { SetMessage(r, 1033, 1033); }, "0000"},
        PoolCase{"GET_MANUFACTURER answer", K_CAPIFUNC_GET_MANUFACTURER, 1,
                 [](CVyCAPIFuncData& r) { SetName(r, "Quell"); }, "000C5175656C6C00"},
        PoolCase{"GET_SERIAL_NUMBER answer without a zero in 8 bytes", K_CAPIFUNC_GET_SERIAL_NUMBER, 1,
                 [](CVyCAPIFuncData& r) { SetName(r, "123456789"); }, "00103132333435363738"},
        PoolCase{"GET_VERSION answer", K_CAPIFUNC_GET_VERSION, 1,
                 [](CVyCAPIFuncData& r) {
                     r.SetCapiMajor(2);
                     r.SetManufacturerMajor(0x10);
                     r.SetManufacturerMinor(0xA);
                 },
                 "0020000000020000000000000010" "0000000A"},
        PoolCase{"PROFILE request", K_CAPIFUNC_PROFILE, 0, [](CVyCAPIFuncData& r) { r.SetController(1); },
                 "000800000001"},
        PoolCase{"PROFILE answer", K_CAPIFUNC_PROFILE, 1,
                 [](CVyCAPIFuncData& r) {
                     r.SetController(1);
                     std::fill(r.NameBytes(), r.NameBytes() + 64, 0x5A);
                 },
                 "008800000001" + Repeat("5A", 64)}), CaseName());

struct RefusedCase {
    const char* why;
    std::uint32_t type;
    std::uint32_t flagReturn;
    std::string pool;
};

class CapiDataPoolRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CapiDataPoolRefused, BreakingTheRulesOfTheTypeChangesNothing) {
    const RefusedCase& c = GetParam();
    CVyCAPIFuncData record;
    record.SetType(c.type);
    record.SetFlagReturn(c.flagReturn);
    SetMessage(record, 12, 12);
    const std::string before = record.EncodeDataPool();
    EXPECT_EQ(record.DecodeDataPool(c.pool), K_VYRES_FAIL) << c.why;
    EXPECT_EQ(record.GetResult(), K_VYRES_FAIL) << c.why;
    EXPECT_NE(record.GetErrorText(), "") << c.why;
    EXPECT_EQ(record.EncodeDataPool(), before) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CapiDataPoolRefused,
    ::testing::Values(
        RefusedCase{"RELEASE with a count", K_CAPIFUNC_RELEASE, 0, "0002AB"},
        RefusedCase{"REGISTER with another count", K_CAPIFUNC_REGISTER, 0, "0008000008000"},
        RefusedCase{"REGISTER whose digits are missing", K_CAPIFUNC_REGISTER, 0, "0020"},
        RefusedCase{"PUT_MESSAGE with an odd count", K_CAPIFUNC_PUT_MESSAGE, 0, "0019" + kTwelveBytes + "A"},
        RefusedCase{"PUT_MESSAGE whose length word claims more", K_CAPIFUNC_PUT_MESSAGE, 0,
                    "00180004A2A3A4A5A6A7A8A9AAAB"},
        RefusedCase{"PUT_MESSAGE shorter than its count", K_CAPIFUNC_PUT_MESSAGE, 0, "0018" + kTwelveBytes.substr(2)},
        RefusedCase{"PUT_MESSAGE of 7 bytes", K_CAPIFUNC_PUT_MESSAGE, 0, "000E07000102030405"},
        RefusedCase{"GET_MESSAGE answer of 1033 bytes", K_CAPIFUNC_GET_MESSAGE, 1,
                    "0812" + std::string("0904") + Repeat("00", 1031)},
        RefusedCase{"GET_MANUFACTURER of 65 bytes", K_CAPIFUNC_GET_MANUFACTURER, 1, "0082" + Repeat("41", 65)},
        RefusedCase{"GET_VERSION request with values", K_CAPIFUNC_GET_VERSION, 0, "0020" + Repeat("0", 32)},
        RefusedCase{"PROFILE answer without the profile", K_CAPIFUNC_PROFILE, 1, "000800000001"},
        RefusedCase{"PROFILE without a controller", K_CAPIFUNC_PROFILE, 0, "00040001"}), CaseName());

TEST(CapiFuncData, MessagesCarriedAreLength8To1032) {
    CVyCAPIFuncData record;
    record.SetType(K_CAPIFUNC_PUT_MESSAGE);
    ASSERT_EQ(record.DecodeDataPool("00100800010203040506"), K_VYRES_OK);
    EXPECT_EQ(record.GetMessageLength(), 8);

    std::vector<std::uint8_t> source(1040, 0x11);
    std::vector<std::uint8_t> destination(1040, 0x22);
    for (const auto& [length, expected] : std::vector<std::pair<std::uint16_t, VyResult>>{
             {7, K_VYRES_FAIL}, {8, K_VYRES_OK}, {1032, K_VYRES_OK}, {1033, K_VYRES_FAIL}}) {
        source[0] = static_cast<std::uint8_t>(length & 0xFF);
        source[1] = static_cast<std::uint8_t>(length >> 8);
        destination[0] = destination[1] = 0x22;
        EXPECT_EQ(CVyCAPIFuncData::CopyMessage(source.data(), destination.data()), expected) << length;
        const std::uint16_t copied = static_cast<std::uint16_t>(destination[0] | (destination[1] << 8));
        EXPECT_EQ(copied, expected == K_VYRES_OK ? length : 0) << length;
    }
    EXPECT_EQ(CVyCAPIFuncData::CopyMessage(nullptr, destination.data()), K_VYRES_POINTER);
    EXPECT_EQ(destination[0], 0);
}

TEST(CapiFuncData, TextSettersKeepNumberAndTextInStep) {
    CVyCAPIFuncData record;
    record.SetTypeFromText("register");
    EXPECT_EQ(record.GetType(), K_CAPIFUNC_REGISTER);
    EXPECT_EQ(record.GetTypeText(), "REGISTER");
    record.SetTypeFromText("dial");
    EXPECT_EQ(record.GetType(), K_CAPIFUNC_UNSPECIFIED);
    EXPECT_EQ(record.GetTypeText(), "UNSPECIFIED");

    record.SetFlagReturnFromText(" true ");
    EXPECT_EQ(record.GetFlagReturn(), 1u);
    EXPECT_EQ(record.GetFlagReturnText(), "true");
    record.SetFlagReturnFromText("TRUE");
    EXPECT_EQ(record.GetFlagReturn(), 0u);
    EXPECT_EQ(record.GetFlagReturnText(), "false");

    record.SetReturnValue(0x80000000u);
    EXPECT_EQ(record.GetReturnValueText(), "-2147483648");
    record.SetReturnValueFromText(record.GetReturnValueText());
    EXPECT_EQ(record.GetReturnValue(), 0x80000000u);
    record.SetApplicationIdFromText("12abc");
    EXPECT_EQ(record.GetApplicationId(), 12u);
    EXPECT_EQ(record.GetApplicationIdText(), "12abc");
}

TEST(CapiFuncData, AXmlFormReadsBackTheSameRecord) {
    CVyCAPIFuncData record;
    record.SetType(K_CAPIFUNC_GET_MESSAGE);
    record.SetFlagReturn(1);
    record.SetApplicationId(3);
    record.SetReturnValue(0x1104);
    record.SetId(4711);
    SetMessage(record, 12, 12);
    CVyXMLDocument document;
    ASSERT_EQ(record.WriteToXML(&document, document.GetOrCreateRoot()), K_VYRES_OK);
    ASSERT_EQ(document.GetRoot()->BuildText(), K_VYRES_OK);
    const std::string text = document.GetRoot()->GetText();
    EXPECT_EQ(text, "<CAPIFuncData Type=\"GET_MESSAGE\" ApplicationId=\"3\" FlagReturn=\"true\" "
                    "ReturnValue=\"4356\" Id=\"4711\" DataPool=\"0018" +
                        kTwelveBytes + "\" />");

    CVyXMLDocument parsed;
    ASSERT_EQ(parsed.Parse("<JobData>" + text + "</JobData>"), K_VYRES_OK);
    CVyXMLData* jobData = nullptr;
    ASSERT_EQ(parsed.FindNodeByName(jobData, "JobData", K_VYXML_NODE), K_VYRES_OK);
    CVyCAPIFuncData read;
    ASSERT_EQ(read.ReadFromXML(jobData), K_VYRES_OK) << read.GetErrorText();
    EXPECT_EQ(read.GetType(), K_CAPIFUNC_GET_MESSAGE);
    EXPECT_EQ(read.GetId(), 4711u);
    EXPECT_EQ(read.GetReturnValue(), 0x1104u);
    EXPECT_EQ(read.GetDataPoolText(), "0018" + kTwelveBytes);
    EXPECT_EQ(read.EncodeDataPool(), record.EncodeDataPool());

    EXPECT_EQ(record.WriteToXML(nullptr, document.GetRoot()), K_VYRES_POINTER);
    EXPECT_EQ(record.WriteToXML(&document, nullptr), K_VYRES_POINTER);
    const std::size_t nodes = document.GetNodes().size();
    EXPECT_EQ(record.WriteToXML(&document, document.GetRoot(), 1), K_VYRES_OK);
    EXPECT_EQ(document.GetNodes().size(), nodes);
    EXPECT_EQ(read.ReadFromXML(parsed.GetRoot()), K_VYRES_NOTFOUND);
    EXPECT_EQ(read.ReadFromXML(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(read.GetId(), 4711u);
}

TEST(CapiFuncData, ThePoolIsDecodedByTheTypeSetWhenItIsMet) {
    CVyXMLDocument parsed;
    ASSERT_EQ(parsed.Parse("<JobData><CAPIFuncData DataPool=\"0020000008000000000200000007" "00000800\" "
                           "Type=\"REGISTER\"/></JobData>"),
              K_VYRES_OK);
    CVyXMLData* jobData = nullptr;
    ASSERT_EQ(parsed.FindNodeByName(jobData, "JobData", K_VYXML_NODE), K_VYRES_OK);
    CVyCAPIFuncData fresh;
    EXPECT_EQ(fresh.ReadFromXML(jobData), K_VYRES_FAIL);
    EXPECT_EQ(fresh.GetType(), K_CAPIFUNC_REGISTER);
    EXPECT_EQ(fresh.GetMessageBufferSize(), 0u);

    CVyCAPIFuncData registering;
    registering.SetType(K_CAPIFUNC_REGISTER);
    EXPECT_EQ(registering.ReadFromXML(jobData), K_VYRES_OK);
    EXPECT_EQ(registering.GetMaxBDataBlocks(), 7u);
}

TEST(CapiFuncData, AbortAndCopyingAnAnswer) {
    struct AbortCase {
        std::uint32_t type;
        std::uint32_t returnValue;
    };
    for (const AbortCase& c : {AbortCase{K_CAPIFUNC_REGISTER, 4104}, AbortCase{K_CAPIFUNC_PUT_MESSAGE, 4360},
                               AbortCase{K_CAPIFUNC_GET_VERSION, 0}, AbortCase{K_CAPIFUNC_MANUFACTURER, 0},
                               AbortCase{K_CAPIFUNC_INSTALLED, 4360}}) {
        CVyCAPIFuncData record;
        record.SetType(c.type);
        record.SetReturnValue(77);
        record.Abort();
        EXPECT_EQ(record.GetReturnValue(), c.returnValue) << c.type;
    }

    CVyCAPIFuncData answer;
    answer.SetType(K_CAPIFUNC_PROFILE);
    answer.SetFlagReturn(1);
    answer.SetController(2);
    SetName(answer, "profile");
    CVyCAPIFuncData otherRequest;
    otherRequest.SetType(K_CAPIFUNC_GET_VERSION);
    EXPECT_EQ(answer.CopyAnswerInto(otherRequest), 0);
    EXPECT_EQ(otherRequest.GetFlagReturn(), 0u);
    CVyCAPIFuncData request;
    request.SetType(K_CAPIFUNC_PROFILE);
    request.SetController(2);
    EXPECT_EQ(answer.CopyAnswerInto(request), 1);
    EXPECT_EQ(request.GetFlagReturnText(), "true");
    EXPECT_EQ(request.GetName(), "profile");
}

TEST(CapiFuncData, ANameWithoutAZeroIsReadWithinItsBuffer) {
    CVyCAPIFuncData record;
    SetName(record, std::string(64, 'N'));
    EXPECT_EQ(record.GetName(), std::string(64, 'N'));
    record.SetType(K_CAPIFUNC_GET_MANUFACTURER);
    record.SetFlagReturn(1);
    EXPECT_EQ(record.EncodeDataPool(), "0080" + Repeat("4E", 64));
}

TEST(CapiFuncDataMap, TakenIdsAbortAllAndExpiry) {
    CVyManualClock clock(5000);
    CVyScopedClock installed(clock);
    CVyCAPIFuncDataMap map;
    std::vector<CVyCAPIFuncData*> records;
    for (std::uint32_t id : {1u, 2u, 3u}) {
        auto record = std::make_unique<CVyCAPIFuncData>();
        record->SetId(id);
        record->SetType(id == 1 ? K_CAPIFUNC_REGISTER : K_CAPIFUNC_PUT_MESSAGE);
        records.push_back(record.get());
        ASSERT_EQ(map.Add(record), K_VYRES_OK);
    }
    auto taken = std::make_unique<CVyCAPIFuncData>();
    taken->SetId(2);
    EXPECT_EQ(map.Add(taken), K_VYRES_FAIL);
    EXPECT_NE(taken, nullptr);
    std::unique_ptr<CVyCAPIFuncData> none;
    EXPECT_EQ(map.Add(none), K_VYRES_FAIL);
    EXPECT_EQ(map.Find(2), records[1]);
    EXPECT_EQ(map.Find(9), nullptr);

    EXPECT_EQ(map.FirstExpired(), nullptr);
    records[2]->StartAnswerTimer();
    clock.Advance(1004);
    EXPECT_EQ(map.FirstExpired(), nullptr);
    clock.Advance(1);
    EXPECT_EQ(map.FirstExpired(), records[2]);
    EXPECT_EQ(map.FirstExpired(), records[2]);

    map.AbortAll();
    EXPECT_EQ(map.GetCount(), 3u);
    for (CVyCAPIFuncData* record : records) {
        EXPECT_TRUE(record->GetAnswerEvent().IsSet()) << record->GetId();
        EXPECT_EQ(record->GetFlagReturn(), 1u) << record->GetId();
    }
    EXPECT_EQ(records[0]->GetReturnValue(), 0x1008u);
    EXPECT_EQ(records[1]->GetReturnValue(), 0x1108u);

    EXPECT_EQ(map.TakeOutAndDelete(records[0]), 1);
    EXPECT_EQ(map.TakeOutAndDelete(taken.get()), 0);
    std::unique_ptr<CVyCAPIFuncData> out = map.TakeOut(3);
    EXPECT_EQ(out.get(), records[2]);
    EXPECT_EQ(map.TakeOutRecord(records[2]), nullptr);
    EXPECT_EQ(map.GetCount(), 1u);
    map.DeleteAll();
    EXPECT_EQ(map.GetCount(), 0u);
}

TEST(CapiFuncData, TheAnswerEventWakesAWaiter) {
    CVyCAPIFuncData record;
    EXPECT_FALSE(record.GetAnswerEvent().Wait(1));
    record.SignalAnswer();
    EXPECT_TRUE(record.GetAnswerEvent().Wait(0));
}

}  // namespace
