// The jobs as message records: made, copied and freed by their data-type codes; the copies of
// each job; the jobs created by others end on SHUTDOWN; the TAPI listen job's calls as XML;
// the reader of the envelope.
#include "jobs/job_records.h"

#include <gtest/gtest.h>

#include "job_bench.h"
#include "jobs/job_dial2.h"
#include "jobs/job_listen2.h"
#include "jobs/job_notification.h"
#include "jobs/job_tapi_listen.h"
#include "jobs/job_text.h"
#include "threads/data_types.h"
#include "threads/message.h"

namespace {

// Checks the jobs as records carried by messages: created from a type code, cloned with their
// message and freed with it. The fixture's bench registers the record types, so it must exist
// before a message with a job can be made; NewJobMessage and CloneOf then supply the originals and
// copies that the tests compare. Further tests step jobs in an owner until SHUTDOWN removes them,
// and pass jobs through their XML text. The last one feeds the envelope reader with faulty texts
// and checks both the result code and that no job is left behind.
class JobRecordsTest : public ::testing::Test {
protected:
    CJobBench bench;  // registers the records

    // A message carrying a new job of the type, in an owner.
    static CVyMessagePtr NewJobMessage(std::int32_t type) {
        CVyMessagePtr message = VyNewMessageWithData(type);
        // An ASSERT cannot be used in a function that returns a value, so a failure is noted and
        // the null message is still returned; a caller that goes on to use it has to check.
        EXPECT_NE(message, nullptr) << type;
        return message;
    }
    // A clone of the message: its job copied by type.
    template <typename Job>
    static CVyMessagePtr CloneOf(const CVyMessagePtr& message, const Job*& copy) {
        // Clone hands out a bare pointer that the returned CVyMessagePtr takes over. The copy lies
        // inside that clone, so it is valid only as long as the caller keeps the returned message.
        CVyMessage* clone = nullptr;
        EXPECT_EQ(message->Clone(clone), K_VYRES_OK);
        // The cast is not checked at run time: Job must be the class that belongs to the message's
        // type code, or a base of it.
        copy = static_cast<const Job*>(VyJobOfMessage(clone));
        return CVyMessagePtr(clone);
    }
};

TEST_F(JobRecordsTest, EveryJobOfTheLayerIsMadeCopiedAndFreedByItsCode) {
    for (std::int32_t type : {14, 16, 39, 40, 43, 53}) {
        // The count is taken before the message is made, so the check at the end of the round
        // covers both the original and its clone.
        const std::size_t live = CVyMessage::LiveCount();
        CVyMessagePtr message = NewJobMessage(type);
        ASSERT_NE(message, nullptr) << type;
        CVyIMSGJobData* job = VyJobOfMessage(message.get());
        ASSERT_NE(job, nullptr) << type;
        EXPECT_EQ(job->GetJobType(), type);
        EXPECT_EQ(job->GetState(), K_VYJOBSTATE_PENDING);
        const CVyIMSGJobData* copy = nullptr;
        CVyMessagePtr clone = CloneOf(message, copy);
        ASSERT_NE(copy, nullptr) << type;
        // Different addresses show that the clone has a job of its own. If both messages shared
        // one, freeing them below would free it twice.
        EXPECT_NE(copy, job);
        EXPECT_EQ(copy->GetJobType(), type);
        // The clone goes first while the original is still alive; after both are gone the live
        // count must be back where it began.
        clone.reset();
        message.reset();
        EXPECT_EQ(CVyMessage::LiveCount(), live) << type;
    }
    // A copy onto a job of another type is refused.
    CVyMessagePtr listen = NewJobMessage(14);
    CVyMessagePtr dial = NewJobMessage(43);
    // The code 43 fits just one of the two records. The copy has to be refused, because treating a
    // job as another class would touch fields it does not have.
    EXPECT_FALSE(CopyDataByType(listen->GetData(), dial->GetData(), 43));
}

TEST_F(JobRecordsTest, AMessageOfAnotherTypeCarriesNoJob) {
    CVyMessagePtr message = VyNewMessageWithData(K_VYDT_TP_DTHDLR_DATACALL);
    // The message does carry a record, but not a job. Null is the answer here and for a null
    // message, so callers can test the result without looking at the type first.
    EXPECT_EQ(VyJobOfMessage(message.get()), nullptr);
    EXPECT_EQ(VyJobOfMessage(nullptr), nullptr);
}

TEST_F(JobRecordsTest, CopiesTakeEachJobsOwnFields) {
    CVyMessagePtr notification = NewJobMessage(K_VYJBDT_TP_NOTIFICATION);
    auto* texts = static_cast<CVyIMSGJobDataNotification*>(VyJobOfMessage(notification.get()));
    texts->SetText(5, "six");
    // 5 is the last index in use: the text at 6 is dropped without an error, and reading it back
    // gives an empty string.
    texts->SetText(6, "ignored");
    texts->SetLoginName("SYSTEM");
    const CVyIMSGJobDataNotification* textsCopy = nullptr;
    CVyMessagePtr notificationClone = CloneOf(notification, textsCopy);
    EXPECT_EQ(textsCopy->GetText(5), "six");
    EXPECT_EQ(textsCopy->GetText(6), "");
    EXPECT_EQ(textsCopy->GetLoginName(), "SYSTEM");

    CVyMessagePtr dial = NewJobMessage(K_VYJBDT_TP_DIAL2);
    auto* dial2 = static_cast<CVyIMSGJobDataDial2*>(VyJobOfMessage(dial.get()));
    dial2->SetTargetNumber("0301234");
    auto call = std::make_unique<CVyDataCall>();
    call->RemoteNumber().SetNumber("0301234");
    dial2->SetCall(std::move(call));
    const CVyIMSGJobDataDial2* dialCopy = nullptr;
    CVyMessagePtr dialClone = CloneOf(dial, dialCopy);
    EXPECT_EQ(dialCopy->GetTargetNumber(), "0301234");
    ASSERT_NE(dialCopy->GetCall(), nullptr);
    // The copy must own a call record of its own. With a shared pointer, each of the two jobs
    // would free the same record.
    EXPECT_NE(dialCopy->GetCall(), dial2->GetCall());
    EXPECT_EQ(dialCopy->GetCall()->RemoteNumber().GetNumber(), "0301234");
    // A dial2 job without a call record copies to one without.
    CVyIMSGJobDataDial2 empty;
    CVyIMSGJobDataDial2 target;
    // Copying must cope with a source whose call pointer is null.
    ASSERT_TRUE(target.CopyFrom(empty));
    EXPECT_EQ(target.GetCall(), nullptr);

    CVyMessagePtr listen = NewJobMessage(K_VYJBDT_TP_LISTEN2);
    auto* listen2 = static_cast<CVyIMSGJobDataListen2*>(VyJobOfMessage(listen.get()));
    listen2->Numbers().firstNumber = "201";
    listen2->Numbers().ctiSourceNumber = "200";
    listen2->Numbers().startedByServer = true;
    listen2->SetConnectionMode(K_VYJOBMODE_SERVER);
    const CVyIMSGJobDataListen2* listenCopy = nullptr;
    CVyMessagePtr listenClone = CloneOf(listen, listenCopy);
    // The numbers travel with the copy here, unlike in CVyIMSGJobDataListen, whose copy leaves its
    // listen numbers empty.
    EXPECT_EQ(listenCopy->Numbers().firstNumber, "201");
    EXPECT_EQ(listenCopy->Numbers().ctiSourceNumber, "200");
    EXPECT_TRUE(listenCopy->Numbers().startedByServer);
    EXPECT_EQ(listenCopy->GetConnectionMode(), K_VYJOBMODE_SERVER);
}

TEST_F(JobRecordsTest, JobsCreatedByOthersEndOnShutdownAndHandleNothingElse) {
    CJobOwnerStandIn& owner = bench.Owner(3001, K_VYJOBMODE_CLIENT);
    // The owner takes the jobs over and returns bare pointers, which are good until the owner
    // removes the jobs.
    std::vector<CVyIMSGJobData*> jobs = {owner.File(std::make_unique<CVyIMSGJobDataDial2>()),
                                         owner.File(std::make_unique<CVyIMSGJobDataListen2>()),
                                         owner.File(std::make_unique<CVyIMSGJobDataTAPIListen>())};
    for (CVyIMSGJobData* job : jobs) {
        // A plain step has nothing to do for these jobs: it reports BADSTATE and leaves them
        // PENDING, so they would stay in the table until they are shut down.
        EXPECT_EQ(owner.Step(*job), K_VYRES_BADSTATE) << job->GetJobType();
        EXPECT_EQ(job->GetState(), K_VYJOBSTATE_PENDING);
    }
    // The mark alone removes nothing. It takes the two rounds below to bring the jobs to their end
    // and out of the owner, after which the pointers in jobs must not be used.
    owner.Table().MarkAllForShutdown();
    owner.StepAll();
    owner.StepAll();
    EXPECT_EQ(owner.Removed().size(), 3u);
    EXPECT_EQ(owner.Table().GetJobCount(0), 0u);
}

TEST_F(JobRecordsTest, OnlyTheTapiListenJobHasAnXmlFormItsCalls) {
    CVyIMSGJobDataDial2 dial;
    CVyIMSGJobDataListen2 listen;
    EXPECT_EQ(dial.SerializeToText(), K_VYRES_FAIL);
    EXPECT_EQ(listen.SerializeToText(), K_VYRES_FAIL);
    // An empty node list. The two jobs without an XML form fail on it whatever it holds, while the
    // TAPI listen job below reports NOTFOUND, as it does look for its node.
    CVyXMLDataList nodes;
    EXPECT_EQ(dial.ReadFromXML(nodes), K_VYRES_FAIL);
    EXPECT_EQ(listen.ReadFromXML(nodes), K_VYRES_FAIL);

    CVyIMSGJobDataTAPIListen tapi;
    CVyTAPICall* call = nullptr;
    // The call belongs to the manager inside the job, and the pointer is just a way to fill it in.
    // The id 17 is what finds it again after reading.
    ASSERT_EQ(tapi.Calls().CreateCall(call, 17), K_VYRES_OK);
    call->calledNumber = "0301234";
    ASSERT_EQ(tapi.SerializeToText(), K_VYRES_OK);
    // The closing bracket is left out of the search, so attributes may follow the tag name.
    EXPECT_NE(tapi.GetXMLText().find("<VYTAPICALLSMANAGER"), std::string::npos);
    CVyJobPtr read;
    ASSERT_EQ(VyJobFromText(tapi.GetXMLText(), kLoopbackAddress, read), K_VYRES_OK);
    // The reference points into the job held by read, which the read further down replaces, so it
    // must not be used after that.
    auto& readCalls = static_cast<CVyIMSGJobDataTAPIListen&>(*read).Calls();
    ASSERT_EQ(readCalls.GetCallCount(), 1u);
    CVyTAPICall* readCall = nullptr;
    ASSERT_EQ(readCalls.FindCall(readCall, 17), K_VYRES_OK);
    EXPECT_EQ(readCall->calledNumber, "0301234");

    // A manager without calls comes back too; a missing one is not found.
    CVyIMSGJobDataTAPIListen none;
    ASSERT_EQ(none.SerializeToText(), K_VYRES_OK);
    // A manager with no calls still writes its node. That is what lets the reader tell an empty
    // manager from a missing one.
    EXPECT_EQ(VyJobFromText(none.GetXMLText(), kLoopbackAddress, read), K_VYRES_OK);
    EXPECT_EQ(none.ReadFromXML(nodes), K_VYRES_NOTFOUND);
}

TEST_F(JobRecordsTest, TheEnvelopeReaderRefusesWhatIsNoJob) {
    const std::string fields = "<messagetype>1</messagetype><attribute>0</attribute><idtarget>0</idtarget>"
                               "<idsource>4</idsource>";
    // The node repeats the source id 4 of the envelope fields, and the check on a successful read
    // expects that same 4.
    const std::string node = "<JobDataTSPDial idsource=\"4\"><targetnumber>1</targetnumber></JobDataTSPDial>";
    // Puts a type and a body into an otherwise correct envelope, so that a case differs from a
    // good text in one place.
    auto envelope = [&](const std::string& type, const std::string& body) {
        return "<JobData type=\"" + type + "\">" + body + "</JobData>";
    };
    // The limits are tested one step beyond: kind 6 above 5, code 32 above 31. The padding alone
    // is as long as the allowed text, so together with the envelope it is certain to exceed it. A
    // type known by name but without a job gives UNKNOWNTYPE, while a known job without an XML
    // form gives FAIL.
    const struct {
        const char* why;
        std::string text;
        VyResult result;
    } cases[] = {
        {"a job", envelope("K_VYJBDT_TP_TSPDIAL", fields + node), K_VYRES_OK},
        {"broken XML", "<JobData type=\"K_VYJBDT_TP_TSPDIAL\"><messagetype>1</JobData>", K_VYRES_FAIL},
        {"no tag at all", "<JobData type=", K_VYRES_NOTFOUND},
        {"no envelope", "<Other>" + fields + "</Other>", K_VYRES_NOTFOUND},
        {"envelope not at the top", "<a>" + envelope("K_VYJBDT_TP_TSPDIAL", fields + node) + "</a>", K_VYRES_NOTFOUND},
        {"no type", "<JobData>" + fields + node + "</JobData>", K_VYRES_NOTFOUND},
        {"type of no name", envelope("K_VYJBDT_TP_UNSPECIFIED", fields + node), K_VYRES_UNKNOWNTYPE},
        {"type of no job here", envelope("K_VYJBDT_TP_ROOT", fields + node), K_VYRES_UNKNOWNTYPE},
        {"job without XML form", envelope("K_VYJBDT_TP_DIAL2", fields), K_VYRES_FAIL},
        {"kind above 5",
         envelope("K_VYJBDT_TP_TSPDIAL", "<messagetype>6</messagetype><attribute>0</attribute><idtarget>0</idtarget>"
                                         "<idsource>4</idsource>" + node),
         K_VYRES_FAIL},
        {"code above 31",
         envelope("K_VYJBDT_TP_TSPDIAL", "<messagetype>1</messagetype><attribute>32</attribute><idtarget>0</idtarget>"
                                         "<idsource>4</idsource>" + node),
         K_VYRES_FAIL},
        {"id no number",
         envelope("K_VYJBDT_TP_TSPDIAL", "<messagetype>1</messagetype><attribute>0</attribute><idtarget>x</idtarget>"
                                         "<idsource>4</idsource>" + node),
         K_VYRES_FAIL},
        {"id missing",
         envelope("K_VYJBDT_TP_TSPDIAL", "<messagetype>1</messagetype><attribute>0</attribute><idtarget>0</idtarget>" +
                                             node),
         K_VYRES_NOTFOUND},
        {"too long", envelope("K_VYJBDT_TP_TSPDIAL", fields + node + std::string(K_VYJOB_MAX_TEXT_BYTES, ' ')),
         K_VYRES_FAIL},
    };
    for (const auto& item : cases) {
        CVyJobPtr job(new CVyIMSGJobDataListen2());  // poisoned: a failure must clear it
        EXPECT_EQ(VyJobFromText(item.text, kLoopbackAddress, job), item.result) << item.why;
        // The pointer held a job before the call, so null after a failure shows that the reader
        // cleared it and did not merely leave it alone.
        EXPECT_EQ(job != nullptr, item.result == K_VYRES_OK) << item.why;
        if (job != nullptr) {
            // The remote address is the one passed to the reader; the text holds no such field, so
            // a peer cannot state it.
            EXPECT_EQ(job->GetRemoteAddress(), kLoopbackAddress) << item.why;
            EXPECT_EQ(job->GetMessageType(), K_VYMSG_KIND_REQUEST) << item.why;
            EXPECT_EQ(job->GetIdSource(), 4u) << item.why;
        }
    }
}

}  // namespace
