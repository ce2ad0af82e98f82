#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "foundation/computer_ident.h"
#include "foundation/lock_table.h"
#include "local_address_fake.h"
#include "net/local_address_win32.h"
#include "recording_thread_win32.h"
#include "threads/distributor.h"
#include "threads/message.h"
#include "threads/record_types.h"

namespace {

constexpr std::uint16_t kRequesterId = 3001;

class LocalAddressThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        VyRegisterThreadLayerTypes();
        ASSERT_EQ(distributor.Init(&locks), K_VYRES_OK);
        ASSERT_TRUE(requester.Start());
        source.table = {Ip(127, 0, 0, 1), Ip(169, 254, 7, 7), Ip(192, 168, 1, 20)};
    }

    // A request as the requester sends it, with an empty record of the type.
    CVyMessage* NewRequest(std::int32_t dataType, std::int32_t kind = K_VYMSG_KIND_REQUEST) {
        CVyMessage* message = nullptr;
        EXPECT_TRUE(CVyMessage::NewMessageWithData(message, dataType));
        message->Init(kind, message->GetData(), dataType, 2, 5, 0);
        message->SetSenderId(kRequesterId);
        message->SetReferences(0, 77, 0);
        return message;
    }

    // Starts the worker the way its creator does and waits for the answer.
    CVyMessage* RunAndAwaitAnswer(CVyLocalAddressThread* worker) {
        worker->SetDistributor(&distributor, 0);
        worker->SetSource(&source);
        worker->SetFinishPause(0);
        EXPECT_TRUE(worker->CreateThread());
        return requester.WaitForMessage([](CVyMessage* m) { return m->GetKind() == K_VYMSG_KIND_CONFIRMATION; });
    }

    CVyLockTable locks;
    CVyMsgDistributor distributor;
    CRecordingThread requester{&distributor, kRequesterId};
    CFakeLocalAddressSource source;
};

TEST_F(LocalAddressThreadTest, ConnectionManagerWorkerAnswersWithTheNonLoopbackAddress) {
    CVyMessage* answer = RunAndAwaitAnswer(new CVyConMgrThrdWrkThrdGetIP(NewRequest(K_VYDATATYPE_COMPUTERIDENT)));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(answer->GetSenderId(), 2062);
    EXPECT_EQ(answer->GetDestinationRef(), 77u);
    const auto* ident = reinterpret_cast<CVyComputerIdent*>(answer->GetData());
    EXPECT_EQ(ident->GetAddressText(), "192.168.1.20");
    EXPECT_EQ(ident->GetName(), "deskhost");
}

TEST_F(LocalAddressThreadTest, ConnectionManagerWorkerRefusesLists) {
    CVyMessage* answer = RunAndAwaitAnswer(new CVyConMgrThrdWrkThrdGetIP(NewRequest(K_VYDATATYPE_COMPUTERIDENT_HANDLER)));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_FAILED);
}

TEST_F(LocalAddressThreadTest, PhoneWorkerThreadFillsAListAndAnswersWithTheRequestersId) {
    for (std::uint32_t n = 1; n <= 12; ++n) {
        source.names["deskhost"].push_back(Ip(10, 0, 0, n));
    }
    CVyMessage* answer = RunAndAwaitAnswer(new CVyWThrdGetIPs(NewRequest(K_VYDATATYPE_COMPUTERIDENT_HANDLER)));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    EXPECT_EQ(answer->GetSenderId(), kRequesterId);
    EXPECT_EQ(reinterpret_cast<CVyComputerIdentList*>(answer->GetData())->GetCount(), 10u);
}

TEST_F(LocalAddressThreadTest, NameThatDoesNotResolveIsAnsweredFailed) {
    CVyMessage* request = NewRequest(K_VYDATATYPE_COMPUTERIDENT);
    reinterpret_cast<CVyComputerIdent*>(request->GetData())->SetName("no-such-phone");
    CVyMessage* answer = RunAndAwaitAnswer(new CVyWThrdGetIPs(request));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_FAILED);
    EXPECT_EQ(reinterpret_cast<CVyComputerIdent*>(answer->GetData())->GetAddress(), 0u);
}

TEST_F(LocalAddressThreadTest, InfoInsteadOfRequestIsReleasedUnanswered) {
    const std::size_t before = CVyMessage::LiveCount();
    CVyWThrdGetIPs* worker = new CVyWThrdGetIPs(NewRequest(K_VYDATATYPE_COMPUTERIDENT, K_VYMSG_KIND_INFO));
    worker->SetDistributor(&distributor, 0);
    worker->SetSource(&source);
    worker->SetFinishPause(0);
    ASSERT_TRUE(worker->CreateThread());
    const ULONGLONG deadline = ::GetTickCount64() + kRecordingWaitMs;
    while (CVyMessage::LiveCount() != before && ::GetTickCount64() < deadline) {
        ::Sleep(10);
    }
    EXPECT_EQ(CVyMessage::LiveCount(), before);
    EXPECT_TRUE(requester.Kept().empty());
}

// The platform's own facts: the table can be read (it holds at least the loopback entry),
// and an identity without a name gets this host's name and an address.
TEST_F(LocalAddressThreadTest, PlatformSourceGivesThisHostsNameAndAddress) {
    std::vector<std::uint32_t> table;
    ASSERT_EQ(VyDefaultLocalAddressSource().GetAddressTable(table), K_VYRES_OK);
    EXPECT_FALSE(table.empty());
    std::string name;
    EXPECT_TRUE(VyDefaultLocalAddressSource().GetHostName(name));
    EXPECT_FALSE(name.empty());

    CVyWThrdGetIPs* worker = new CVyWThrdGetIPs(NewRequest(K_VYDATATYPE_COMPUTERIDENT));
    worker->SetDistributor(&distributor, 0);
    worker->SetFinishPause(0);
    ASSERT_TRUE(worker->CreateThread());
    CVyMessage* answer = requester.WaitForMessage([](CVyMessage* m) { return m->GetKind() == K_VYMSG_KIND_CONFIRMATION; });
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetCode(), K_VYMSG_CODE_SUCCEEDED);
    const auto* ident = reinterpret_cast<CVyComputerIdent*>(answer->GetData());
    EXPECT_EQ(ident->GetName(), name);
    EXPECT_EQ(ident->GetAddress(), VyChooseLocalAddress(table));
}

}  // namespace
