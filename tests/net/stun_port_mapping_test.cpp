#include "net/stun_port_mapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "threads/data_types.h"
#include "threads/message.h"

namespace {

CVySTUNPortMapping* NewMapping(int n) {
    auto* mapping = new CVySTUNPortMapping();
    mapping->GetLocal().Set("local" + std::to_string(n), 0x0A000001u + n, 5060 + n);
    mapping->GetMapped().Set("", 0xC0A80100u + n, 40000 + n);
    mapping->GetServer().Set("stun.example", 0x01020304u, 3478);
    mapping->SetKind(n);
    mapping->SetLifetime(100 * n);
    return mapping;
}

std::vector<CVySTUNPortMapping*> Walk(CVySTUNPortMappingHandler& handler) {
    std::vector<CVySTUNPortMapping*> seen;
    CVySTUNPortMappingHandler::Position position;
    handler.GetFirstPosition(position);
    CVySTUNPortMapping* mapping = nullptr;
    while (handler.GetNext(mapping, position)) {
        seen.push_back(mapping);
    }
    return seen;
}

bool SameFields(const CVySTUNPortMapping& a, const CVySTUNPortMapping& b) {
    return a.GetLocal().IsEqual(b.GetLocal()) == 1 && a.GetMapped().IsEqual(b.GetMapped()) == 1 &&
           a.GetServer().IsEqual(b.GetServer()) == 1 && a.GetKind() == b.GetKind() &&
           a.GetLifetime() == b.GetLifetime();
}

TEST(StunPortMappingTest, ListCopyIsDeepAndKeepsOrder) {
    auto source = std::make_unique<CVySTUNPortMappingHandler>();
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(source->Add(NewMapping(n)), K_VYRES_OK);
    }
    source->SetValue(7);
    source->SetText("server 1.0");

    CVySTUNPortMappingHandler target;
    target.Add(NewMapping(9));
    target = *source;

    const std::vector<CVySTUNPortMapping*> sourceMappings = Walk(*source);
    const std::vector<CVySTUNPortMapping*> copies = Walk(target);
    ASSERT_EQ(copies.size(), 3u);
    std::vector<CVySTUNPortMapping> expected;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(copies[i], sourceMappings[i]);
        EXPECT_TRUE(SameFields(*copies[i], *sourceMappings[i])) << i;
        expected.push_back(*sourceMappings[i]);
    }
    EXPECT_EQ(target.GetValue(), 7);
    EXPECT_EQ(target.GetText(), "server 1.0");

    // The copy must own its mappings: it survives the source.
    source.reset();
    const std::vector<CVySTUNPortMapping*> after = Walk(target);
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(SameFields(*after[i], expected[i])) << i;
    }
}

TEST(StunPortMappingTest, EmptySourceEmptiesTargetAndCopiesValueAndText) {
    CVySTUNPortMappingHandler target;
    target.Add(NewMapping(1));
    target.Add(NewMapping(2));
    CVySTUNPortMappingHandler empty;
    empty.SetValue(-3);
    empty.SetText("none");

    target = empty;

    EXPECT_EQ(target.GetCount(), 0u);
    CVySTUNPortMappingHandler::Position position;
    EXPECT_FALSE(target.GetFirstPosition(position));
    EXPECT_EQ(target.GetValue(), -3);
    EXPECT_EQ(target.GetText(), "none");
}

TEST(StunPortMappingTest, ListOperationsReportTheirCodes) {
    CVySTUNPortMappingHandler handler;
    EXPECT_EQ(handler.DeleteAll(), K_VYRES_FAIL);

    EXPECT_EQ(handler.Add(nullptr), K_VYRES_POINTER);
    EXPECT_EQ(handler.GetLastResult(), K_VYRES_POINTER);
    EXPECT_EQ(handler.GetCount(), 0u);

    CVySTUNPortMapping* fresh = nullptr;
    ASSERT_EQ(handler.AddCopy(fresh), K_VYRES_OK);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetLocal().GetPort(), 0u);
    EXPECT_EQ(fresh->GetKind(), 0);
    EXPECT_EQ(handler.GetCount(), 1u);

    CVySTUNPortMappingHandler::Position position;
    ASSERT_TRUE(handler.GetFirstPosition(position));
    CVySTUNPortMapping* walked = nullptr;
    EXPECT_TRUE(handler.GetNext(walked, position));
    EXPECT_EQ(walked, fresh);
    EXPECT_FALSE(handler.GetNext(walked, position));
    EXPECT_EQ(walked, nullptr);

    EXPECT_EQ(handler.DeleteAll(), K_VYRES_FAIL);
    EXPECT_EQ(handler.GetCount(), 0u);
}

TEST(StunPortMappingTest, MappingAssignmentCopiesAddressesButKeepsTheTargetsIdentifiers) {
    std::unique_ptr<CVySTUNPortMapping> source(NewMapping(4));
    source->GetLocal().SetIdentifier("source-id");
    CVySTUNPortMapping target;
    target.GetLocal().SetIdentifier("target-id");

    target = *source;

    EXPECT_TRUE(SameFields(target, *source));
    EXPECT_EQ(target.GetLocal().GetIdentifier(), "target-id");
}

TEST(StunPortMappingTest, TheDataTypeSlotCreatesCopiesAndDeletes) {
    VyRegisterStunRecords();
    CVyData* made = nullptr;
    ASSERT_TRUE(CreateDataByType(made, K_VYDT_STUN_PORT_MAPPING_HANDLER));
    ASSERT_NE(made, nullptr);
    auto* handler = reinterpret_cast<CVySTUNPortMappingHandler*>(made);
    EXPECT_EQ(handler->GetCount(), 0u);

    CVySTUNPortMappingHandler source;
    source.Add(NewMapping(1));
    source.Add(NewMapping(2));
    source.SetText("copied");
    ASSERT_TRUE(CopyDataByType(reinterpret_cast<CVyData*>(&source), made, K_VYDT_STUN_PORT_MAPPING_HANDLER));
    EXPECT_EQ(handler->GetCount(), 2u);
    EXPECT_EQ(handler->GetText(), "copied");

    // A message carrying the list frees it through the slot's delete.
    CVyMessage* message = nullptr;
    ASSERT_TRUE(CVyMessage::NewMessage(message));
    message->Init(K_VYMSG_KIND_INFO, made, K_VYDT_STUN_PORT_MAPPING_HANDLER, 1, 5, 0);
    EXPECT_EQ(DeleteDataByType(message), K_VYRES_OK);
    EXPECT_EQ(message->GetData(), nullptr);
    EXPECT_EQ(CVyMessage::ReleaseMessage(message), K_VYRES_OK);
}

}  // namespace
