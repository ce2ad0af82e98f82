// The job table: ids from the distributor's counter, the idtarget rule, sub-tables and counts,
// count announcements and their text, shutdown marking, enumeration, signals, removal.
#include "jobs/job_table.h"

#include <gtest/gtest.h>

#include "fake_jobs.h"
#include "job_bench.h"
#include "jobs/job_listen2.h"
#include "threads/record_types.h"
#include "threads/trace.h"

namespace {

constexpr std::uint16_t kOwnerId = 3001;

// The tests work on the table of a server-mode owner. What the table announces goes through the
// distributor to the status recorder, so it can be seen only after a pump, which Announced does
// itself.
class JobTableTest : public ::testing::Test {
protected:
    CJobBench bench;
    CRecorder& status = bench.Recorder(K_VYTHREAD_SERVICE_DIALOG_ID);
    CJobOwnerStandIn& owner = bench.Owner(kOwnerId, K_VYJOBMODE_SERVER);
    CVyIMSGJobDataHandler& table = owner.Table();

    // The state is set after the job was filed, so the add itself does not see it. The table owns
    // the job; the returned pointer is valid until the job is killed.
    CFakeJob* FileFake(eVyJobDataType type, std::int32_t state = K_VYJOBSTATE_PENDING) {
        CFakeJob* job = owner.File(std::make_unique<CFakeJob>(type));
        job->SetState(state);
        return job;
    }
    // The count texts announced to 2050 since the last call.
    std::vector<std::string> Announced() {
        bench.Pump();
        std::vector<std::string> texts;
        const std::vector<CReceived> received = status.Received();
        // The recorder keeps all it ever received. Starting at m_seen skips what an earlier call
        // has returned, and moving the mark to the end afterwards makes the next call begin with
        // new texts.
        for (std::size_t i = m_seen; i < received.size(); ++i) {
            EXPECT_EQ(received[i].name, K_VYJOBTABLE_ANNOUNCE_NAME);
            texts.push_back(received[i].text);
        }
        m_seen = received.size();
        return texts;
    }

private:
    std::size_t m_seen = 0;
};

TEST_F(JobTableTest, IdsComeFromTheDistributorsCounterAndNeverZero) {
    // A started distributor's counter stands at 1, so the first id is 2.
    CFakeJob* first = FileFake(K_VYJBDT_TP_LISTEN);
    EXPECT_EQ(first->GetJobId(), 2u);
    EXPECT_EQ(first->GetIdTarget(), 2u);
    // After the largest value the counter goes on at 2, never 0; an id still in use is
    // passed over rather than losing its job.
    CVyMsgDistributor::SetSequenceCounter(0xFFFFFFFEu);
    // 0xFFFFFFFE plus 1 is the largest 32-bit value. The job after it would get 2, which the first
    // job still holds, so it gets 3.
    EXPECT_EQ(FileFake(K_VYJBDT_TP_LISTEN)->GetJobId(), 0xFFFFFFFFu);
    EXPECT_EQ(FileFake(K_VYJBDT_TP_LISTEN)->GetJobId(), 3u);
    EXPECT_EQ(table.Find(2), first);
    EXPECT_EQ(table.GetJobCount(0), 3u);
}

// A target id that is already set stays, here 77. A job filed without one gets its own id as
// target, as the test before this one shows.
TEST_F(JobTableTest, AddLinksTheJobAndKeepsAGivenIdTarget) {
    auto given = std::make_unique<CFakeJob>(K_VYJBDT_TP_TSPDIAL);
    given->SetIds(77, 5);
    CFakeJob* job = owner.File(std::move(given));
    EXPECT_EQ(job->GetIdTarget(), 77u);
    EXPECT_EQ(job->GetIdSource(), 5u);
    EXPECT_EQ(job->GetJobTable(), &table);
    EXPECT_EQ(job->GetOwnerThread(), &owner);
    EXPECT_EQ(job->GetOwnerId(), kOwnerId);
    EXPECT_EQ(job->GetConnectionMode(), K_VYJOBMODE_SERVER);
    EXPECT_EQ(table.Find(job->GetJobId()), job);
}

TEST_F(JobTableTest, OneSubTablePerTypeAndCountsByTypeAndForAll) {
    FileFake(K_VYJBDT_TP_LISTEN);
    FileFake(K_VYJBDT_TP_LISTEN);
    FileFake(K_VYJBDT_TP_TSPDIAL);
    ASSERT_NE(table.GetJobsOfType(K_VYJBDT_TP_LISTEN), nullptr);
    EXPECT_EQ(table.GetJobsOfType(K_VYJBDT_TP_LISTEN)->size(), 2u);
    EXPECT_EQ(table.GetJobCount(K_VYJBDT_TP_LISTEN), 2u);
    EXPECT_EQ(table.GetJobCount(K_VYJBDT_TP_TSPDIAL), 1u);
    EXPECT_EQ(table.GetJobCount(0), 3u);
    EXPECT_EQ(table.GetJobsOfType(K_VYJBDT_TP_DIAL2), nullptr);
    EXPECT_EQ(table.GetJobCount(K_VYJBDT_TP_DIAL2), 0u);
}

// Each add sends the counts of all types in the table, not just the changed one: after the second
// add the unchanged type 15 is announced again. The order follows the type number, so 15 comes
// before 40 in the text.
TEST_F(JobTableTest, AnAddAnnouncesEveryCountInTypeOrder) {
    FileFake(K_VYJBDT_TP_ROOT, K_VYJOBSTATE_RUN);
    EXPECT_EQ(Announced(), std::vector<std::string>({"CJobDataType|15#Count|1"}));
    owner.File(std::make_unique<CVyIMSGJobDataListen2>());
    EXPECT_EQ(Announced(), std::vector<std::string>({"CJobDataType|15#Count|1", "CJobDataType|40#Count|1"}));
    const std::vector<CReceived> received = status.Received();
    for (const CReceived& seen : received) {
        EXPECT_EQ(seen.kind, K_VYMSG_KIND_INFO);
        EXPECT_EQ(seen.command, 1);
        EXPECT_EQ(seen.subcommand, 0);
        EXPECT_EQ(seen.dataType, K_VYDT_INFODATA);
        EXPECT_EQ(seen.sender, kOwnerId);
    }
    // Each announcement carries the next value of the table's counter.
    ASSERT_EQ(received.size(), 3u);
    // Entry 0 comes from the first add; entries 1 and 2 are the pair from the second add and must
    // have consecutive numbers.
    EXPECT_EQ(received[1].sequence + 1, received[2].sequence);
}

// AnnounceCount still answers 1 with the flag off, so its result does not tell whether a message
// was sent.
TEST_F(JobTableTest, NothingIsAnnouncedWithTheFlagOff) {
    table.SetAnnounce(0);
    FileFake(K_VYJBDT_TP_LISTEN);
    EXPECT_EQ(table.AnnounceCount(K_VYJBDT_TP_LISTEN), 1);
    EXPECT_TRUE(Announced().empty());
}

TEST_F(JobTableTest, MarkAllForShutdownSparesRootsAndEndingJobs) {
    struct Case {
        eVyJobDataType type;
        std::int32_t state;
        std::int32_t expected;
    };
    const Case cases[] = {
        {K_VYJBDT_TP_ROOT, K_VYJOBSTATE_RUN, K_VYJOBSTATE_RUN},
        {K_VYJBDT_TP_LISTEN, K_VYJOBSTATE_ENDED, K_VYJOBSTATE_ENDED},
        {K_VYJBDT_TP_LISTEN, K_VYJOBSTATE_CLEANUP, K_VYJOBSTATE_CLEANUP},
        {K_VYJBDT_TP_LISTEN, K_VYJOBSTATE_REFUSED, K_VYJOBSTATE_REFUSED},
        {K_VYJBDT_TP_LISTEN, K_VYJOBSTATE_WAITFORDATA, K_VYJOBSTATE_SHUTDOWN},
        {K_VYJBDT_TP_TSPDIAL, K_VYJOBSTATE_PENDING, K_VYJOBSTATE_SHUTDOWN},
    };
    std::vector<CFakeJob*> jobs;
    for (const Case& item : cases) {
        jobs.push_back(FileFake(item.type, item.state));
    }
    // This job goes from RUN to SHUTDOWN before the marking. If the marking set the state a second
    // time, the previous state would no longer be RUN, and the check at the end would fail.
    CFakeJob* shutting = FileFake(K_VYJBDT_TP_LISTEN, K_VYJOBSTATE_RUN);
    shutting->SetState(K_VYJOBSTATE_SHUTDOWN);
    table.MarkAllForShutdown();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i]->GetState(), cases[i].expected) << i;
    }
    EXPECT_EQ(jobs[4]->GetPreviousState(), K_VYJOBSTATE_WAITFORDATA);
    // A job in SHUTDOWN already keeps the state it came from.
    EXPECT_EQ(shutting->GetPreviousState(), K_VYJOBSTATE_RUN);
}

TEST_F(JobTableTest, EnumerationWalksInIdOrderAndATypeNeverAddedGivesNone) {
    CFakeJob* a = FileFake(K_VYJBDT_TP_LISTEN);
    CFakeJob* b = FileFake(K_VYJBDT_TP_TSPDIAL);
    CFakeJob* c = FileFake(K_VYJBDT_TP_LISTEN);
    EXPECT_EQ(table.BeginEnumeration(K_VYJBDT_TP_DIAL2), 0);
    EXPECT_EQ(table.GetNextJob(), nullptr);
    EXPECT_EQ(table.GetFirstJob(K_VYJBDT_TP_DIAL2), nullptr);

    // GetFirstJob starts an enumeration and returns its first entry, so GetNextJob goes on with
    // the second. Type 0 walks over all types. Once the end is reached, further calls keep
    // returning null.
    EXPECT_EQ(table.GetFirstJob(0), a);
    EXPECT_EQ(table.GetNextJob(), b);
    EXPECT_EQ(table.GetNextJob(), c);
    EXPECT_EQ(table.GetNextJob(), nullptr);
    EXPECT_EQ(table.GetNextJob(), nullptr);

    ASSERT_EQ(table.BeginEnumeration(K_VYJBDT_TP_LISTEN), 1);
    EXPECT_EQ(table.GetNextJob(), a);
    table.ResetEnumeration();
    EXPECT_EQ(table.GetNextJob(), nullptr);
}

// A table that no owner has set up has no event to wait on. The wait of 60000 ms must therefore
// return 0 at once instead of blocking, and setting a signal has no effect.
TEST_F(JobTableTest, WaitForSignalWithoutAnEventAnswersAtOnce) {
    CVyIMSGJobDataHandler bare;
    EXPECT_EQ(bare.WaitForSignal(60000), 0);
    EXPECT_EQ(bare.SetSignal(K_VYSIGNAL_LOGGEDON), 0);
    EXPECT_EQ(bare.TestSignal(K_VYSIGNAL_LOGGEDON, 0), 0);
    bare.Signal();
    EXPECT_EQ(bare.WaitForSignal(0), 0);
}

TEST_F(JobTableTest, TheEventAndTheNumberedSignalsStaySetUntilReset) {
    EXPECT_EQ(table.WaitForSignal(0), 0);
    table.Signal();
    EXPECT_EQ(table.WaitForSignal(0), 1);
    EXPECT_EQ(table.WaitForSignal(0), 1);

    EXPECT_EQ(table.TestSignal(K_VYSIGNAL_CONNECTREQUESTED, 0), 0);
    EXPECT_EQ(table.SetSignal(K_VYSIGNAL_CONNECTREQUESTED), 1);
    EXPECT_EQ(table.TestSignal(K_VYSIGNAL_CONNECTREQUESTED, 0), 1);
    EXPECT_EQ(table.TestSignal(K_VYSIGNAL_LOGGEDON, 0), 0);
    EXPECT_EQ(table.ResetSignal(K_VYSIGNAL_CONNECTREQUESTED), 1);
    EXPECT_EQ(table.TestSignal(K_VYSIGNAL_CONNECTREQUESTED, 0), 0);
    EXPECT_EQ(table.CreateSignal(K_VYSIGNAL_LOGGEDON), 0);
}

TEST_F(JobTableTest, RemovalLowersTheCountDropsAnEmptySubTableAndAnnounces) {
    CFakeJob* first = FileFake(K_VYJBDT_TP_LISTEN);
    CFakeJob* second = FileFake(K_VYJBDT_TP_LISTEN);
    // Called only to move the mark past the texts of the two adds, so that the next call returns
    // the removal's text alone.
    Announced();
    // Remove unlinks the job and gives it back to the caller, who has to delete it, hence the
    // unique_ptr below. RemoveAndKill deletes the job itself, so second must not be used after it.
    ASSERT_EQ(table.Remove(first), 1);
    EXPECT_EQ(first->GetJobTable(), nullptr);
    EXPECT_EQ(table.Find(first->GetJobId()), nullptr);
    EXPECT_EQ(table.GetCount(K_VYJBDT_TP_LISTEN), 1u);
    EXPECT_EQ(Announced(), std::vector<std::string>({"CJobDataType|14#Count|1"}));
    EXPECT_EQ(table.Remove(first), 0);
    std::unique_ptr<CFakeJob> keep(first);

    ASSERT_EQ(table.RemoveAndKill(second), 1);
    EXPECT_EQ(table.GetJobsOfType(K_VYJBDT_TP_LISTEN), nullptr);
    EXPECT_EQ(table.GetJobCount(0), 0u);
    // The count stays, at 0, so that receivers learn the type is gone.
    EXPECT_EQ(Announced(), std::vector<std::string>({"CJobDataType|14#Count|0"}));
}

TEST_F(JobTableTest, RemoveAndKillIsTracedOnlyWithTracingOn) {
    CRecorder& log = bench.Recorder(K_VYTHREAD_LOG_ID);
    CFakeJob* quiet = FileFake(K_VYJBDT_TP_LISTEN);
    ASSERT_EQ(table.RemoveAndKill(quiet), 1);
    CFakeJob* traced = FileFake(K_VYJBDT_TP_LISTEN);
    // The id is read now because the job no longer exists when the text is compared. The single
    // log entry also shows that the first removal left no trace.
    const std::uint32_t id = traced->GetJobId();
    VySetFrameworkTrace(true);
    ASSERT_EQ(table.RemoveAndKill(traced), 1);
    VySetFrameworkTrace(false);
    bench.Pump();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Received()[0].name, K_VYJOBTABLE_REMOVE_TRACE);
    EXPECT_EQ(log.Received()[0].text, "[bb9] K_VYJBDT_TP_LISTEN(" + std::to_string(id) + ") Removed and Killed\n");
    EXPECT_EQ(log.Received()[0].sender, kOwnerId);
}

TEST_F(JobTableTest, CountTextsParseBackAndMalformedOnesAreIgnored) {
    FileFake(K_VYJBDT_TP_LISTEN);
    std::string text;
    ASSERT_EQ(table.FormatCount(text, K_VYJBDT_TP_LISTEN), 1);
    std::string untouched = "untouched";
    EXPECT_EQ(table.FormatCount(untouched, K_VYJBDT_TP_DIAL2), 0);
    EXPECT_EQ(untouched, "untouched");

    CVyIMSGJobDataHandler receiver;
    // ParseCount sets the number that GetCount reads, without a job being filed in the receiving
    // table.
    EXPECT_EQ(receiver.ParseCount(text), 1);
    EXPECT_EQ(receiver.GetCount(K_VYJBDT_TP_LISTEN), 1u);

    const struct {
        const char* text;
        int parsed;
    } cases[] = {
        {"CJobDataType|40#Count|3", 1},
        {"CJobDataType|40#Count|0", 1},
        {"CJobDataType|40Count|3", 0},    // no "#"
        {"CJobDataType40#Count|3", 0},    // no "|" in the first part
        {"JobDataType|40#Count|3", 0},    // wrong first word
        {"CJobDataType|40#Amount|3", 0},  // wrong second word
        {"CJobDataType|x#Count|3", 0},    // no number
        {"CJobDataType|40#Count|-1", 0},  // a count below 0
        {"", 0},
    };
    for (const auto& item : cases) {
        CVyIMSGJobDataHandler parsing;
        EXPECT_EQ(parsing.ParseCount(item.text), item.parsed) << item.text;
        // The expected count is the last character of the text as a digit, so an accepted case
        // must end in a one-digit count. "CJobDataType|40#Count|0" is accepted and gives 0; a
        // refused text leaves the count of type 40 at 0 as well.
        EXPECT_EQ(parsing.GetCount(40), item.parsed ? std::string(item.text).back() - '0' : 0u) << item.text;
    }
}

}  // namespace
