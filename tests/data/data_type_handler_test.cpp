#include "data/data_type_handler.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/call.h"
#include "data/record_factory.h"
#include "data/record_xml.h"
#include "foundation/record_element.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml_text.h"

namespace {

// A device-like record that holds a handler of calls whose element name is the record's
// own, as the device lists do: <DATADEVICE><DATADEVICE><DATADEVICE><DATACALL>...
class DeviceProbe : public CVyData {
public:
    explicit DeviceProbe(void* owner = nullptr, std::uint32_t idNumber = 0) : CVyData(K_VYDT_TP_DTHDLR_DATADEVICE, owner, idNumber) {
        calls.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 10, "DATADEVICE");
    }
    VyResult Reset(std::int32_t) override { return SetResult(K_VYRES_OK); }
    std::string GetIdentifier() const override { return identifier; }
    int IsSameIdentifier(const CVyData* other) const override { return HasSameIdentifier(other); }
#ifdef _WIN32
    VyResult ReadFromDOM(IXMLDOMNode*) override { return K_VYRES_OK; }
    VyResult WriteToDOM(IXMLDOMDocument*, IXMLDOMNode*) override { return K_VYRES_OK; }
#endif
    VyResult ReadFromXML(const CVyXMLData* node) override {
        VyResult result = VyReadRecordIdentifier(identifier, node);
        if (result != K_VYRES_OK) return SetResult(result);
        const CVyXMLDataList* children = node->GetChildList();
        if (children) {
            for (const CVyXMLData* child : *children) VyKeepFirstFailure(result, calls.ReadFromXML(child));
        }
        return SetResult(result);
    }
    VyResult WriteToXML(CVyXMLData*& out, CVyXMLDocument* document, CVyXMLData* parent) override {
        VyResult result = VyDataCreateRecordNode(out, document, parent, "DATADEVICE", &identifier);
        if (!out) return SetResult(result);
        CVyXMLData* inner = nullptr;
        VyKeepFirstFailure(result, calls.WriteToXML(inner, document, out));
        return SetResult(result);
    }
    int Clone(std::unique_ptr<CVyData>& out) const override {
        auto copy = std::make_unique<DeviceProbe>(GetOwner(), 0);
        CopyTo(copy.get());
        out = std::move(copy);
        return 1;
    }
    int CopyTo(CVyData* target) const override {
        auto* device = dynamic_cast<DeviceProbe*>(target);
        if (!device) return 0;
        CopyBaseTo(*device);
        device->identifier = identifier;
        device->calls.CopyFrom(calls);
        return 1;
    }
    int IsEqual(const CVyData*) const override { return 0; }

    std::string identifier;
    CVyDataTypeHandler calls;
};

std::unique_ptr<CVyDataCall> MakeCall(const std::string& identifier, const std::string& comment = "",
                                      std::uint32_t idNumber = 0) {
    auto call = std::make_unique<CVyDataCall>();
    call->SetIdentifier(identifier);
    call->SetComment(comment);
    call->SetIdNumber(idNumber);
    return call;
}

const CVyDataCall* LookupCall(CVyDataTypeHandler& handler, const std::string& identifier) {
    CVyData* record = nullptr;
    handler.LookupByIdentifier(record, identifier);
    return dynamic_cast<const CVyDataCall*>(record);
}

class DataTypeHandler : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterDataRecords();
        VyFindDataType(K_VYDT_TP_DTHDLR_DATADEVICE, m_device);
        VyRegisterDataType(K_VYDT_TP_DTHDLR_DATADEVICE, VyDataTypeOpsOf<DeviceProbe>());
    }
    void TearDown() override {
        VyRegisterDataType(K_VYDT_TP_DTHDLR_DATADEVICE, m_device);
    }

private:
    CVyDataTypeOps m_device;
};

TEST_F(DataTypeHandler, LockedIdentifierKeyedAddReplaceRemove) {
    CVyLockTable table;
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 2, "DATACALL");
    handler.SetLockTable(&table);
    ASSERT_EQ(handler.EnableLock(1), 1);
    EXPECT_EQ(table.GetCount(), 1u);

    ASSERT_EQ(handler.Add(MakeCall("a", "first")), K_VYRES_OK);
    ASSERT_EQ(handler.Add(MakeCall("b")), K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 2u);

    // Full: refused, also for a key already held; the caller keeps the record.
    for (const char* key : {"c", "a"}) {
        std::unique_ptr<CVyData> third = MakeCall(key);
        EXPECT_EQ(handler.Add(std::move(third)), K_VYRES_FULL) << key;
        EXPECT_NE(third, nullptr);
    }
    EXPECT_EQ(handler.GetResult(), K_VYRES_FULL);

    // Another type is refused.
    ASSERT_EQ(handler.Remove(LookupCall(handler, "b")), 1);
    std::unique_ptr<CVyData> device = std::make_unique<DeviceProbe>(nullptr, 0);
    static_cast<DeviceProbe*>(device.get())->identifier = "a";
    EXPECT_EQ(handler.Add(std::move(device)), K_VYRES_WRONGTYPE);
    EXPECT_NE(device, nullptr);

    // The same key replaces; the count stays.
    ASSERT_EQ(handler.Add(MakeCall("a", "second")), K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 1u);
    ASSERT_NE(LookupCall(handler, "a"), nullptr);
    EXPECT_EQ(LookupCall(handler, "a")->GetComment(), "second");

    // Removing by a probe of the same identifier.
    const std::unique_ptr<CVyDataCall> probe = MakeCall("a");
    EXPECT_EQ(handler.Remove(probe.get()), 1);
    EXPECT_EQ(handler.GetResult(), K_VYRES_OK);
    EXPECT_EQ(handler.Remove(probe.get()), 0);
    EXPECT_EQ(handler.GetResult(), K_VYRES_FAIL);
    EXPECT_EQ(handler.GetCount(), 0u);
    EXPECT_EQ(handler.Remove(nullptr), 0);
    EXPECT_EQ(handler.GetResult(), K_VYRES_POINTER);
    DeviceProbe otherType(nullptr, 0);
    EXPECT_EQ(handler.Remove(&otherType), 0);
    EXPECT_EQ(handler.GetResult(), K_VYRES_WRONGTYPE);
}

TEST_F(DataTypeHandler, EmptyIdentifierIsRefused) {
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 5, "DATACALL");
    ASSERT_EQ(handler.Add(MakeCall("x")), K_VYRES_OK);
    std::unique_ptr<CVyData> empty = MakeCall("");
    EXPECT_EQ(handler.Add(std::move(empty)), K_VYRES_FAIL);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(handler.GetCount(), 1u);
    EXPECT_EQ(handler.Add(std::unique_ptr<CVyData>()), K_VYRES_POINTER);
}

TEST_F(DataTypeHandler, AddingTheHeldRecordAgainKeepsIt) {
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 1, "DATACALL");
    CVyDataCall* call = MakeCall("same", "kept").release();
    ASSERT_EQ(handler.Add(call), K_VYRES_OK);
    // Neither a replacement by itself (which would free it) nor "full".
    EXPECT_EQ(handler.Add(call), K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 1u);
    EXPECT_EQ(LookupCall(handler, "same"), call);
    EXPECT_EQ(call->GetComment(), "kept");

    // A refused record handed in by pointer stays the caller's.
    std::unique_ptr<CVyDataCall> refused = MakeCall("other");
    EXPECT_EQ(handler.Add(refused.get()), K_VYRES_FULL);

    // Removing without deletion hands the record out.
    std::unique_ptr<CVyData> out;
    ASSERT_EQ(handler.Remove(out, call, 0), 1);
    EXPECT_EQ(out.get(), call);
    EXPECT_EQ(handler.GetCount(), 0u);
}

TEST_F(DataTypeHandler, EveryOperationRunsUnderTheHandlersLock) {
    CVyLockTable table;
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 5, "DATACALL");
    handler.SetLockTable(&table);
    ASSERT_EQ(handler.EnableLock(1), 1);
    ASSERT_EQ(table.Lock(handler.GetLockId()), K_VYRES_OK);
    // The owner thread re-enters freely.
    ASSERT_EQ(handler.Add(MakeCall("a")), K_VYRES_OK);

    std::atomic<bool> done{false};
    std::thread other([&] {
        handler.Add(MakeCall("b"));
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    ASSERT_EQ(table.Unlock(handler.GetLockId()), K_VYRES_OK);
    other.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(handler.GetCount(), 2u);
}

// Reading from XML sets the identifier and the type, and changes set the last change, all
// under the lock: their getters read under it too and hand out copies.
TEST_F(DataTypeHandler, GettersReadUnderTheHandlersLock) {
    static_assert(std::is_same<decltype(std::declval<CVyDataTypeHandler&>().GetIdentifier()), std::string>::value,
                  "a copy, not a reference into the guarded field");
    static_assert(std::is_same<decltype(std::declval<CVyDataTypeHandler&>().GetElementName()), std::string>::value,
                  "a copy, not a reference into the guarded field");
    static_assert(std::is_same<decltype(std::declval<CVyDataTypeHandler&>().GetLastChange()), CVyTimeStamp>::value,
                  "a copy, not a reference into the guarded field");
    CVyLockTable table;
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 5, "DATACALL", nullptr, "pipe");
    handler.SetLockTable(&table);
    ASSERT_EQ(handler.EnableLock(1), 1);
    ASSERT_EQ(table.Lock(handler.GetLockId()), K_VYRES_OK);

    const std::vector<std::function<void()>> getters = {
        [&] { handler.GetIdentifier(); },  [&] { handler.GetElementName(); }, [&] { handler.GetDataType(); },
        [&] { handler.GetLastChange(); },  [&] { handler.GetSourceName(); },  [&] { handler.GetOwner(); },
        [&] { handler.GetResult(); },      [&] { handler.SetIdentifier("x"); },
    };
    std::atomic<int> done{0};
    std::vector<std::thread> readers;
    for (const auto& getter : getters) {
        readers.emplace_back([&] {
            getter();
            ++done;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(done.load(), 0);
    ASSERT_EQ(table.Unlock(handler.GetLockId()), K_VYRES_OK);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(done.load(), static_cast<int>(getters.size()));
    EXPECT_EQ(handler.GetIdentifier(), "x");
    EXPECT_EQ(handler.GetElementName(), "DATACALL");
    EXPECT_EQ(handler.GetSourceName(), "pipe");
}

TEST_F(DataTypeHandler, HandlersGiveTheirLocksBack) {
    CVyLockTable table(4);
    for (int i = 0; i < 1000; ++i) {
        CVyDataTypeHandler handler;
        handler.SetLockTable(&table);
        ASSERT_EQ(handler.EnableLock(1), 1) << i;
        EXPECT_EQ(handler.EnableLock(1), 1);  // a held lock is kept, not taken twice
    }
    EXPECT_EQ(table.GetCount(), 0u);

    CVyDataTypeHandler handler;
    EXPECT_EQ(handler.EnableLock(1), 0);  // no table attached
    handler.SetLockTable(&table);
    ASSERT_EQ(handler.EnableLock(1), 1);
    EXPECT_EQ(handler.EnableLock(0), 0);
    EXPECT_EQ(table.GetCount(), 0u);
    ASSERT_EQ(handler.EnableLock(1), 1);
    handler.Reset();
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(handler.EnableLock(1), 0);  // Reset detached the table
}

TEST_F(DataTypeHandler, RoundTripsAsOneElement) {
    CVyDataTypeHandler sent;
    sent.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 10, "CALL_LIST");
    sent.SetIdentifier("list-1");
    ASSERT_EQ(sent.Add(MakeCall("1.000", "c\xFC<1>")), K_VYRES_OK);
    ASSERT_EQ(sent.Add(MakeCall("2.000", "c2")), K_VYRES_OK);
    CVyXMLDocument out;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(sent.WriteToXML(node, &out, out.GetOrCreateRoot()), K_VYRES_OK);
    ASSERT_NE(node, nullptr);
    const std::string text = TreeText(out);
    EXPECT_EQ(text.rfind("<CALL_LIST identifier=\"list-1\" datatype=\"K_VYDT_TP_DTHDLR_DATACALL\"><DATACALL ", 0), 0u)
        << text;

    CVyXMLDocument in;
    CVyDataTypeHandler received;
    received.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 10, "CALL_LIST");
    ASSERT_EQ(received.ReadFromXML(ParseFirst(in, text)), K_VYRES_OK);
    EXPECT_EQ(received.GetIdentifier(), "list-1");
    EXPECT_EQ(received.GetCount(), 2u);
    ASSERT_NE(LookupCall(received, "1.000"), nullptr);
    EXPECT_EQ(LookupCall(received, "1.000")->GetComment(), "c\xFC<1>");
    ASSERT_NE(LookupCall(received, "2.000"), nullptr);
    EXPECT_EQ(LookupCall(received, "2.000")->GetComment(), "c2");

    // Read again: same keys replace, nothing is added.
    ASSERT_EQ(received.ReadFromXML(in.GetRoot()->Children().front()), K_VYRES_OK);
    EXPECT_EQ(received.GetCount(), 2u);
}

TEST_F(DataTypeHandler, RoundTripsRecordsHoldingHandlersOfTheSameName) {
    CVyDataTypeHandler devices;
    devices.Init(K_VYDT_TP_DTHDLR_DATADEVICE, 1, 20, "DATADEVICE");
    for (const char* name : {"dev-a", "dev-b"}) {
        auto device = std::make_unique<DeviceProbe>(nullptr, 0);
        device->identifier = name;
        ASSERT_EQ(device->calls.Add(MakeCall(std::string(name) + "-1", "x")), K_VYRES_OK);
        ASSERT_EQ(device->calls.Add(MakeCall(std::string(name) + "-2", "y")), K_VYRES_OK);
        ASSERT_EQ(devices.Add(std::move(device)), K_VYRES_OK);
    }
    CVyXMLDocument out;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(devices.WriteToXML(node, &out, out.GetOrCreateRoot()), K_VYRES_OK);
    const std::string text = TreeText(out);

    CVyXMLDocument in;
    CVyDataTypeHandler received;
    received.Init(K_VYDT_TP_DTHDLR_DATADEVICE, 1, 20, "DATADEVICE");
    ASSERT_EQ(received.ReadFromXML(ParseFirst(in, text)), K_VYRES_OK) << text;
    ASSERT_EQ(received.GetCount(), 2u) << text;
    for (const char* name : {"dev-a", "dev-b"}) {
        CVyData* record = nullptr;
        ASSERT_EQ(received.LookupByIdentifier(record, name), 1) << name;
        auto* device = dynamic_cast<DeviceProbe*>(record);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->calls.GetCount(), 2u) << name;
        ASSERT_NE(LookupCall(device->calls, std::string(name) + "-2"), nullptr);
        EXPECT_EQ(LookupCall(device->calls, std::string(name) + "-2")->GetComment(), "y");
    }

    // A copy is deep: the records and their inner handlers are new objects.
    CVyDataTypeHandler copy;
    ASSERT_EQ(copy.CopyFrom(received), K_VYRES_OK);
    EXPECT_EQ(copy.GetDataType(), K_VYDT_TP_DTHDLR_DATADEVICE);
    EXPECT_EQ(copy.GetMaxCount(), 20);
    EXPECT_EQ(copy.IsKeyedByIdentifier(), 1);
    CVyData* original = nullptr;
    CVyData* copied = nullptr;
    ASSERT_EQ(received.LookupByIdentifier(original, "dev-a"), 1);
    ASSERT_EQ(copy.LookupByIdentifier(copied, "dev-a"), 1);
    EXPECT_NE(original, copied);
    EXPECT_EQ(static_cast<DeviceProbe*>(copied)->calls.GetCount(), 2u);
}

TEST_F(DataTypeHandler, RecordsOfAnotherDatatypeAreRefused) {
    const std::string text =
        "<DATADEVICE identifier=\"h\" datatype=\"K_VYDT_TP_DTHDLR_DATACALL\">"
        "<DATACALL identifier=\"1\"><comment>c</comment></DATACALL></DATADEVICE>";
    CVyXMLDocument tree;
    CVyXMLData* node = ParseFirst(tree, text);

    CVyDataTypeHandler devices;
    devices.Init(K_VYDT_TP_DTHDLR_DATADEVICE, 1, 20, "DATADEVICE");
    EXPECT_EQ(devices.ReadFromXML(node), K_VYRES_WRONGTYPE);
    EXPECT_EQ(devices.GetDataType(), K_VYDT_TP_DTHDLR_DATADEVICE);
    EXPECT_EQ(devices.GetCount(), 0u);
    EXPECT_EQ(devices.GetIdentifier(), "");

    // An unknown type name is another type too.
    CVyXMLDocument unknownTree;
    EXPECT_EQ(devices.ReadFromXML(ParseFirst(unknownTree,
                                             "<DATADEVICE identifier=\"h\" datatype=\"K_VYDT_TP_UNSPECIFIED\">"
                                             "<DATADEVICE identifier=\"d\" /></DATADEVICE>")),
              K_VYRES_WRONGTYPE);
    EXPECT_EQ(devices.GetCount(), 0u);

    // A handler of type 0 takes the type named.
    CVyDataTypeHandler open;
    open.Init(K_VYDT_TP_UNSPECIFIED, 1, 20, "DATADEVICE");
    ASSERT_EQ(open.ReadFromXML(node), K_VYRES_OK);
    EXPECT_EQ(open.GetDataType(), K_VYDT_TP_DTHDLR_DATACALL);
    EXPECT_EQ(open.GetIdentifier(), "h");
    ASSERT_NE(LookupCall(open, "1"), nullptr);
    EXPECT_EQ(LookupCall(open, "1")->GetComment(), "c");
}

TEST_F(DataTypeHandler, ReadingEdgeCases) {
    CVyDataTypeHandler calls;
    calls.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 2, "CALLS");
    calls.SetIdentifier("before");
    struct Case {
        const char* text;
        VyResult result;
        std::size_t count;
        const char* identifier;
    };
    const Case cases[] = {
        // Another element name: ignored.
        {"<OTHER identifier=\"x\"><DATACALL identifier=\"1\" /></OTHER>", K_VYRES_OK, 0, "before"},
        {"<CALLS><DATACALL identifier=\"1\" /></CALLS>", K_VYRES_NOTFOUND, 0, "before"},
        // No datatype: the type stays; a leaf record child counts.
        {"<CALLS identifier=\"i\"><DATACALL identifier=\"1\" /></CALLS>", K_VYRES_OK, 1, "i"},
        // A record that cannot be read is dropped, the others are read.
        {"<CALLS identifier=\"j\"><DATACALL><comment>no id</comment></DATACALL>"
         "<DATACALL identifier=\"2\" /></CALLS>",
         K_VYRES_NOTFOUND, 2, "j"},
        // Beyond the capacity: refused and freed.
        {"<CALLS identifier=\"k\"><DATACALL identifier=\"3\" /><DATACALL identifier=\"4\" /></CALLS>", K_VYRES_FULL, 2,
         "k"},
    };
    for (const Case& c : cases) {
        CVyXMLDocument tree;
        EXPECT_EQ(calls.ReadFromXML(ParseFirst(tree, c.text)), c.result) << c.text;
        EXPECT_EQ(calls.GetCount(), c.count) << c.text;
        EXPECT_EQ(calls.GetIdentifier(), c.identifier) << c.text;
    }
    EXPECT_EQ(calls.ReadFromXML(nullptr), K_VYRES_POINTER);
}

TEST_F(DataTypeHandler, TypeZeroWritesOnlyTheElement) {
    CVyDataTypeHandler handler;
    CVyXMLDocument out;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(handler.WriteToXML(node, &out, out.GetOrCreateRoot()), K_VYRES_OK);
    EXPECT_EQ(TreeText(out), "<DATA_TYPE_HANDLER identifier=\"\" datatype=\"K_VYDT_TP_UNSPECIFIED\" />");
    CVyXMLDocument other;
    EXPECT_EQ(handler.WriteToXML(node, &out, other.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_EQ(node, nullptr);
}

// A call whose own-tree writer reports a failure after writing its node.
class FailingCall : public CVyDataCall {
public:
    VyResult WriteToXML(CVyXMLData*& out, CVyXMLDocument* document, CVyXMLData* parent) override {
        CVyDataCall::WriteToXML(out, document, parent);
        return SetResult(K_VYRES_NOMEMORY);
    }
};

TEST_F(DataTypeHandler, WriterReportsTheFirstFailureAndWritesTheRest) {
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 5, "CALLS");
    auto failing = std::make_unique<FailingCall>();
    failing->SetIdentifier("a");
    ASSERT_EQ(handler.Add(std::move(failing)), K_VYRES_OK);
    ASSERT_EQ(handler.Add(MakeCall("b")), K_VYRES_OK);  // written after the failure, succeeds
    CVyXMLDocument out;
    CVyXMLData* node = nullptr;
    EXPECT_EQ(handler.WriteToXML(node, &out, out.GetOrCreateRoot()), K_VYRES_NOMEMORY);
    EXPECT_EQ(handler.GetResult(), K_VYRES_NOMEMORY);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->GetChildList(), nullptr);
    EXPECT_EQ(node->GetChildList()->size(), 2u);
}

TEST_F(DataTypeHandler, NumberKeyedKeepsTheMirrorInStep) {
    CVyDataNumberMap mirror;
    int owner = 0;
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 0, 48, nullptr, &owner, "server", &mirror);
    EXPECT_EQ(handler.GetElementName(), "");
    ASSERT_EQ(handler.Add(MakeCall("", "one", 1)), K_VYRES_OK);  // number-keyed: no identifier needed
    ASSERT_EQ(handler.Add(MakeCall("", "two", 2)), K_VYRES_OK);
    ASSERT_EQ(mirror.size(), 2u);
    EXPECT_EQ(mirror[1]->GetOwner(), &owner);
    EXPECT_EQ(mirror[1]->GetSourceName(), "server");

    ASSERT_EQ(handler.Add(MakeCall("", "one again", 1)), K_VYRES_OK);
    EXPECT_EQ(handler.GetCount(), 2u);
    EXPECT_EQ(static_cast<CVyDataCall*>(mirror[1])->GetComment(), "one again");
    CVyData* record = nullptr;
    EXPECT_EQ(handler.LookupByIdentifier(record, ""), 0);

    const std::unique_ptr<CVyDataCall> probe = MakeCall("", "", 2);
    ASSERT_EQ(handler.Remove(probe.get()), 1);
    EXPECT_EQ(mirror.count(2), 0u);
    ASSERT_EQ(handler.RemoveAll(), K_VYRES_OK);
    EXPECT_TRUE(mirror.empty());

    // Identifier-keyed handlers take their records out of the mirror too.
    CVyDataTypeHandler byName;
    byName.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 5, "X", nullptr, nullptr, &mirror);
    ASSERT_EQ(byName.Add(MakeCall("a", "", 7)), K_VYRES_OK);
    ASSERT_EQ(byName.Add(MakeCall("a", "", 8)), K_VYRES_OK);  // replaces the record of 7
    EXPECT_EQ(mirror.count(7), 0u);
    EXPECT_EQ(mirror.count(8), 1u);
    byName.Reset();
    EXPECT_TRUE(mirror.empty());
}

TEST_F(DataTypeHandler, WalkInKeyOrderSurvivesRemoval) {
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 10, "X");
    EXPECT_EQ(handler.GetFirstPosition(), 0);
    EXPECT_EQ(handler.GetNext(), nullptr);
    for (const char* key : {"c", "a", "b"}) ASSERT_EQ(handler.Add(MakeCall(key)), K_VYRES_OK);

    CVyDataTypeHandler::Position position;
    ASSERT_EQ(handler.GetFirstPosition(&position), 1);
    std::string order;
    while (CVyData* record = handler.GetNext(&position)) order += record->GetIdentifier();
    EXPECT_EQ(order, "abc");

    // The stored position; the record at the position goes between two calls.
    ASSERT_EQ(handler.GetFirst()->GetIdentifier(), "a");
    ASSERT_EQ(handler.Remove(LookupCall(handler, "b")), 1);
    CVyData* next = handler.GetNext();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetIdentifier(), "c");
    EXPECT_EQ(handler.GetNext(), nullptr);
}

TEST_F(DataTypeHandler, CreateAndDeleteByType) {
    CVyDataTypeHandler handler;
    std::unique_ptr<CVyData> record;
    EXPECT_EQ(handler.CreateRecord(record), K_VYRES_UNKNOWNTYPE);  // type 0
    handler.Init(K_VYDT_TP_DTHDLR_DATACLIENTGENERAL, 1, 5, "X");
    EXPECT_EQ(handler.CreateRecord(record), K_VYRES_UNKNOWNTYPE);  // not registered in this layer
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 5, "X");
    ASSERT_EQ(handler.CreateRecord(record), K_VYRES_OK);
    EXPECT_EQ(record->GetDataType(), K_VYDT_TP_DTHDLR_DATACALL);
    EXPECT_EQ(record->GetOwner(), nullptr);
    EXPECT_EQ(record->GetIdNumber(), 0u);

    EXPECT_EQ(handler.DeleteRecord(record.release()), 1);
    EXPECT_EQ(handler.DeleteRecord(nullptr), 0);
    EXPECT_EQ(handler.GetResult(), K_VYRES_POINTER);
    VyRegisterDataType(K_VYDT_TP_DTHDLR_DATADEVICE, CVyDataTypeOps{});
    DeviceProbe unregistered(nullptr, 0);
    EXPECT_EQ(handler.DeleteRecord(&unregistered), 0);
    EXPECT_EQ(handler.GetResult(), K_VYRES_UNKNOWNTYPE);
}

TEST_F(DataTypeHandler, ResetDestroysTheRecordsAndTheConfiguration) {
    CVyDataTypeHandler handler;
    handler.Init(K_VYDT_TP_DTHDLR_DATACALL, 1, 10, "X", nullptr, "src");
    ASSERT_EQ(handler.Add(MakeCall("a")), K_VYRES_OK);
    handler.Reset();
    EXPECT_EQ(handler.GetCount(), 0u);
    EXPECT_EQ(handler.GetDataType(), K_VYDT_TP_UNSPECIFIED);
    EXPECT_EQ(handler.GetMaxCount(), 0);
    EXPECT_EQ(handler.IsKeyedByIdentifier(), 0);
    EXPECT_EQ(handler.GetElementName(), "DATA_TYPE_HANDLER");
    EXPECT_EQ(handler.GetSourceName(), "");
    std::unique_ptr<CVyData> call = MakeCall("b");
    EXPECT_EQ(handler.Add(std::move(call)), K_VYRES_FULL);  // maximum 0
}

}  // namespace
