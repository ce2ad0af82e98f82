// The CAPI root job against a data server that answers (or stays silent) and the controller
// fake: one root per manager, the controller table and PLCI pool from the records, LISTEN.
#include "capi/capi_root_job.h"

#include <gtest/gtest.h>

#include "capi/capi_manager.h"
#include "capi_job_bench.h"
#include "data/data_type_handler.h"
#include "data/isdn_controller.h"
#include "data/preferences.h"
#include "data/record_factory.h"
#include "threads/record_types.h"

namespace {

// The data server: answers the settings request with DATA_FOUND and the controller request
// with a data-type handler of the records given; silent when told so.
class CControllerServer : public IReceiverCore {
public:
    CControllerServer(CVyMsgDistributor* distributor) : m_distributor(distributor) {}
    void Receive(CVyMessage* message) override {
        CVyMessagePtr owned(message);
        ++requests;
        if (silent || owned->GetKind() != K_VYMSG_KIND_REQUEST) return;
        if (owned->GetDataType() == K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER) {
            std::unique_ptr<CVyData> none;
            CVyData* old = owned->GetData();
            CVyDataTypeOps ops;
            if (VyFindDataType(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, ops)) ops.destroy(old);
            auto* handler = new CVyDataTypeHandler();
            handler->Init(K_VYDT_TP_DTHDLR_DATAISDNCONTROLLER, 1, 10, "DATAISDNCONTROLLERS");
            for (const auto& [number, use] : controllers) {
                auto record = std::make_unique<CVyDataISDNController>();
                record->SetControllerNumber(number);
                record->SetUse(use);
                record->SourceNumber().SetNumber("30" + std::to_string(number));
                handler->Add(std::move(record));
            }
            owned->SetData(VyRecordAsData(handler));
            owned->SetDataType(K_VYDT_DTHDLR_DATATYPEHANDLER);
        }
        if (owned->GetDataType() == K_VYDT_TP_DTHDLR_DATAPREFERENCES && fillPreferences) {
            auto* prefs = static_cast<CVyDataPreferences*>(owned->GetData());
            prefs->SetPhoneNumberExternPrefix("0");
            prefs->SetPhoneNumberInternPrefix("**");
            prefs->SetNumberInternDigitsCount(3);
            prefs->SetCityAreaCode("30");
            prefs->SetTapiProvider("tapiprovider");
            prefs->SetPhoneNumberCtiSource("301");
        }
        owned->SetCode(K_VYMSG_CODE_DATA_FOUND);
        owned->SetKind(K_VYMSG_KIND_CONFIRMATION);
        owned.release()->Post(0, K_VYTHREAD_DATA_SERVER_ID, m_distributor, 0, true, false);
    }
    std::vector<std::pair<std::uint32_t, bool>> controllers{{1, true}, {2, true}};
    bool silent = false;
    bool fillPreferences = false;
    int requests = 0;

private:
    CVyMsgDistributor* m_distributor;
};

class CapiRootJob : public CapiJobBench {
protected:
    void SetUp() override {
        bench.Attach(K_VYTHREAD_DATA_SERVER_ID, server);
        for (std::uint32_t id : {1u, 2u}) {
            CVyCAPIControllerEntry* entry = nullptr;
            ASSERT_EQ(Manager().ControllerTable().MakeAndAdd(id, entry), K_VYRES_OK);
        }
    }
    CVyCAPIJobData* FileRoot() { return driver.File(std::make_unique<CVyCAPIJobDataRoot>()); }
    std::vector<std::uint32_t> ListenControllers() {
        std::vector<std::uint32_t> out;
        for (const auto& put : fake.PutsOf(K_CAPI_CMD_LISTEN, K_CAPI_SUB_REQ)) out.push_back(put.bytes[8]);
        return out;
    }

    CControllerServer server{bench.Distributor()};
};

}  // namespace

TEST_F(CapiRootJob, BuildsTheTablesListensAndRuns) {
    CVyCAPIJobData* root = FileRoot();
    Run(6);
    EXPECT_EQ(root->GetState(), K_CAPIROOT_STATE_RUNNING);
    EXPECT_EQ(Manager().ControllersKnown(), 1u);
    EXPECT_EQ(Manager().PlciPool().GetTotalCount(), 4u);
    EXPECT_EQ(ListenControllers(), (std::vector<std::uint32_t>{1, 2}));
    const auto listen = fake.PutsOf(K_CAPI_CMD_LISTEN, K_CAPI_SUB_REQ)[0].bytes;
    EXPECT_EQ(listen[12], 0x30);  // Info mask
    EXPECT_EQ(listen[16], 0x11);  // CIP mask
}

TEST_F(CapiRootJob, ThePreferencesSetTheNumberPlanAndTheOwnNumber) {
    server.fillPreferences = true;
    CVyCAPIJobData* root = FileRoot();
    Run(6);
    ASSERT_EQ(root->GetState(), K_CAPIROOT_STATE_RUNNING);
    const CVyDiallingRules& plan = Manager().NumberPlan();
    EXPECT_EQ(plan.GetExternPrefix(), "0");
    EXPECT_EQ(plan.GetInternPrefix(), "**");
    EXPECT_EQ(plan.GetInternDigitsCount(), 3);
    EXPECT_EQ(plan.GetCityCode(), "30");
    EXPECT_EQ(plan.GetFurtherText(), "tapiprovider");
    EXPECT_EQ(root->GetOwnNumber(), "301");
}

TEST_F(CapiRootJob, ASecondRootEndsAtOnce) {
    CVyCAPIJobData* first = FileRoot();
    CVyCAPIJobData* second = FileRoot();
    Run(1);
    EXPECT_EQ(first->GetState(), K_CAPIROOT_STATE_SETTINGS);
    EXPECT_FALSE(driver.IsFiled(second));
    EXPECT_EQ(server.requests, 1);
}

TEST_F(CapiRootJob, AControllerNotInUseIsDroppedWithoutConnectionsOrListen) {
    server.controllers = {{1, true}, {2, false}};
    FileRoot();
    Run(6);
    CVyCAPIControllerEntry* entry = nullptr;
    EXPECT_EQ(Manager().ControllerTable().FindEntry(2, entry), K_VYRES_NOTINLIST);
    EXPECT_EQ(ListenControllers(), (std::vector<std::uint32_t>{1}));
    // Two B channels: two connection objects, indexes 0 and 1, for controller 1.
    CLChPool& pool = Manager().PlciPool();
    ASSERT_EQ(pool.GetTotalCount(), 2u);
    std::vector<CLChConnection*> taken(2);
    ASSERT_EQ(pool.Take(taken[0]), K_VYRES_OK);
    ASSERT_EQ(pool.Take(taken[1]), K_VYRES_OK);
    EXPECT_EQ(taken[0]->GetIndex(), 0u);
    EXPECT_EQ(taken[1]->GetIndex(), 1u);
    EXPECT_EQ(taken[0]->GetController(), 1u);
}

TEST_F(CapiRootJob, ListenSentByAnotherJobWaitsForItsConfirmation) {
    Manager().SetListenSent(1);
    CVyCAPIJobData* root = FileRoot();
    Run(4);
    EXPECT_EQ(root->GetState(), K_CAPIROOT_STATE_LISTEN_CONFIRMED);
    EXPECT_TRUE(ListenControllers().empty());
    Manager().SetListenConfirmed(1);
    Run(1);
    EXPECT_EQ(root->GetState(), K_CAPIROOT_STATE_RUNNING);
}

TEST_F(CapiRootJob, ARefusedListenTimesOut) {
    fake.SetListenInfo(0x2002);
    CVyCAPIJobData* root = FileRoot();
    Run(6);
    EXPECT_EQ(root->GetState(), K_CAPIROOT_STATE_LISTEN_CONFIRMED);
    EXPECT_EQ(Manager().GetListenConfirmed(), 0u);
    Advance(4000);
    Run(1);
    EXPECT_EQ(root->GetPreviousState(), K_CAPIROOT_STATE_LISTEN_CONFIRMED);
    EXPECT_EQ(root->GetState(), K_CAPIJOB_STATE_ENDING);
}

TEST_F(CapiRootJob, SilenceOfTheDataServerEndsTheRoot) {
    server.silent = true;
    CVyCAPIJobData* root = FileRoot();
    std::vector<std::int32_t> states;
    driver.Pass();
    states.push_back(root->GetState());
    Advance(4000);
    for (int i = 0; i < 3; ++i) {
        driver.Pass();
        states.push_back(driver.IsFiled(root) ? root->GetState() : K_CAPIJOB_STATE_ENDED);
    }
    EXPECT_EQ(states, (std::vector<std::int32_t>{K_CAPIROOT_STATE_SETTINGS, K_CAPIJOB_STATE_ENDING,
                                                 K_CAPIJOB_STATE_CLOSING, K_CAPIJOB_STATE_ENDED}));
}
