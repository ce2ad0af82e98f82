// The simulated phone's pages fetched through the connection manager and read by the worker
// in the state that waits for them.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "worker_fixture_win32.h"

namespace {

// What the worker holds after a read, copied on its own thread.
struct CReadOutcome {
    std::int32_t state = -1;
    CVyPhonePageFlags flags;
    CVyPhonePageValues values;
    bool prepared = false;
};

class PageReadingTest : public CPhoneWorkerFixture {
protected:
    // GETs the path in the state, page flags cleared, and waits for the reply to be read.
    CReadOutcome Read(const std::string& path, std::int32_t state) {
        const std::size_t before = worker->Replies().size();
        EXPECT_TRUE(worker->Run([&](CProbeWorker& w) {
            w.EnterState(state);
            w.MutablePageFlags() = CVyPhonePageFlags();
            EXPECT_EQ(w.SendPhoneGet(path, K_VYPHONE_TAG_SETUP_PAGE, 1), K_VYRES_OK);
        }));
        EXPECT_EQ(worker->WaitForReplies(before + 1).size(), before + 1) << path;
        return Outcome();
    }
    CReadOutcome Outcome() {
        CReadOutcome outcome;
        EXPECT_TRUE(worker->Run([&](CProbeWorker& w) {
            outcome.state = w.GetState();
            outcome.flags = w.GetPageFlags();
            outcome.values = w.GetPageValues();
            outcome.prepared = w.HasPreparedRequest();
        }));
        return outcome;
    }
};

std::string Value(const CVyPageValues& values, const std::string& name) {
    std::string value = "<none>";
    values.Lookup(name, value);
    return value;
}

TEST_F(PageReadingTest, EachPageGivesItsValuesInItsState) {
    StartWorker();
    CReadOutcome o = Read("/info.htm", K_VYPHONE_STATE_INFO_WAIT);
    EXPECT_EQ(o.flags.info, 1);
    EXPECT_EQ(o.values.model, "snom370");
    EXPECT_EQ(o.values.firmwareVersion, 0x08042300u);

    o = Read("/advanced.htm", K_VYPHONE_STATE_ADVANCED_WAIT);
    EXPECT_EQ(o.flags.advanced, 1);
    EXPECT_GT(o.values.form.GetCount(), 4u);
    EXPECT_EQ(Value(o.values.form, "csta_control"), "off");
    EXPECT_EQ(o.values.settingsSubmit, "Save");
    EXPECT_EQ(o.values.adminLoginShown, 0);
    EXPECT_EQ(o.values.useHiddenTags, 1);

    o = Read("/settings.htm", K_VYPHONE_STATE_SETTINGS_WAIT);
    EXPECT_EQ(o.flags.settings, 1);
    EXPECT_EQ(Value(o.values.settings, "firmware_version!"), "snom370-SIP 8.4.35");
    EXPECT_EQ(Value(o.values.settings, "user_realname2!"), "Front Desk");

    o = Read("/prefs.htm", K_VYPHONE_STATE_PREFS_WAIT);
    EXPECT_EQ(o.flags.prefs, 1);
    EXPECT_EQ(Value(o.values.prefs, "auto_connect_type"), "auto_connect_type_handsfree");
    EXPECT_EQ(Value(o.values.prefs, "redirect_event"), "none");
    EXPECT_EQ(Value(o.values.prefs, "display_text"), "Reception & Desk");

    o = Read("/", K_VYPHONE_STATE_INDEX_WAIT);
    EXPECT_EQ(o.flags.index, 1);
    EXPECT_EQ(o.values.dialButton, "Dial");
    EXPECT_EQ(o.values.hangUpButton, "Hang up");
    EXPECT_EQ(o.values.settingsButton, "Settings");
    const std::string indexTag = o.values.hiddenTag;
    EXPECT_EQ(indexTag.substr(0, 3), "HT-");

    o = Read("/trace.htm", K_VYPHONE_STATE_TRACE_WAIT);
    EXPECT_EQ(o.flags.trace, 1);
    EXPECT_EQ(o.values.clearTrace, "Clear");
    EXPECT_EQ(o.values.reloadTrace, "Reload");

    o = Read("/action.htm", K_VYPHONE_STATE_ACTION_WAIT);
    EXPECT_EQ(o.flags.action, 1);
    EXPECT_NE(o.values.hiddenTag, indexTag);  // every page hands out a new tag
}

// A page in a state that does not wait for it is not read.
TEST_F(PageReadingTest, PageOutsideItsStateIsNotRead) {
    StartWorker();
    const CReadOutcome o = Read("/info.htm", K_VYPHONE_STATE_SETTINGS_WAIT);
    EXPECT_EQ(o.flags.info, 0);
    EXPECT_EQ(o.flags.settings, 0);
    EXPECT_EQ(o.values.model, "");
    EXPECT_EQ(o.state, K_VYPHONE_STATE_SETTINGS_WAIT);
}

TEST_F(PageReadingTest, VariantsOfThePagesReadAsThePhoneMeansThem) {
    StartWorker();
    ASSERT_EQ(phone.Command("advanced login"), "OK");
    CReadOutcome o = Read("/advanced.htm", K_VYPHONE_STATE_ADVANCED_WAIT);
    EXPECT_EQ(o.flags.advanced, 1);
    EXPECT_EQ(o.values.adminLoginShown, 1);
    EXPECT_EQ(o.values.form.GetCount(), 0u);
    EXPECT_EQ(o.values.settingsSubmit, "Login");

    ASSERT_EQ(phone.Command("prefs new"), "OK");
    o = Read("/prefs.htm", K_VYPHONE_STATE_PREFS_WAIT);
    EXPECT_EQ(o.flags.prefs, 1);
    EXPECT_EQ(Value(o.values.prefs, "redirect_allways"), "off");
    EXPECT_EQ(Value(o.values.prefs, "redirect_on_timeout"), "off");
    EXPECT_EQ(Value(o.values.prefs, "redirect_event"), "<none>");

    // Unquoted attributes and a script holding "a < b" after the form change nothing.
    ASSERT_EQ(phone.Command("unquoted on"), "OK");
    ASSERT_EQ(phone.Command("script on"), "OK");
    o = Read("/", K_VYPHONE_STATE_INDEX_WAIT);
    EXPECT_EQ(o.flags.index, 1);
    EXPECT_EQ(o.values.dialButton, "Dial");
    EXPECT_EQ(o.values.hangUpButton, "Hang up");
    o = Read("/info.htm", K_VYPHONE_STATE_INFO_WAIT);
    EXPECT_EQ(o.values.firmwareVersion, 0x08042300u);
    o = Read("/prefs.htm", K_VYPHONE_STATE_PREFS_WAIT);
    EXPECT_EQ(Value(o.values.prefs, "display_text"), "Reception & Desk");
}

TEST_F(PageReadingTest, RefusedLoginSendsEachReadBackUnread) {
    StartWorker();
    ASSERT_EQ(phone.Command("user someone secret"), "OK");
    struct {
        const char* path;
        std::int32_t state;
        std::int32_t again;
    } cases[] = {
        {"/info.htm", K_VYPHONE_STATE_INFO_WAIT, K_VYPHONE_STATE_INFO_AGAIN},
        {"/settings.htm", K_VYPHONE_STATE_SETTINGS_WAIT, K_VYPHONE_STATE_SETTINGS_AGAIN},
        {"/prefs.htm", K_VYPHONE_STATE_PREFS_WAIT, K_VYPHONE_STATE_PREFS_AGAIN},
        {"/advanced.htm", K_VYPHONE_STATE_ADVANCED_WAIT, K_VYPHONE_STATE_ADVANCED_AGAIN},
        {"/", K_VYPHONE_STATE_INDEX_WAIT, K_VYPHONE_STATE_INDEX_AGAIN},
    };
    for (const auto& c : cases) {
        const CReadOutcome o = Read(c.path, c.state);
        EXPECT_EQ(o.state, c.again) << c.path;
        EXPECT_EQ(o.flags.info + o.flags.settings + o.flags.prefs + o.flags.advanced + o.flags.index, 0) << c.path;
    }
}

TEST_F(PageReadingTest, IdleStateFreesThePreparedRequestAndSendsItOnceMoreOnRefusal) {
    StartWorker();
    const auto prepare = [&] {
        EXPECT_TRUE(worker->Run([](CProbeWorker& w) {
            CVyMessage* prepared = nullptr;
            EXPECT_EQ(w.BuildIndexGet(prepared), K_VYRES_OK);
            w.KeepPreparedRequest(prepared);
        }));
    };
    // A reply that is neither the prefs nor the index page.
    prepare();
    CReadOutcome o = Read("/info.htm", K_VYPHONE_STATE_IDLE);
    EXPECT_FALSE(o.prepared);
    EXPECT_EQ(o.flags.info, 0);
    EXPECT_EQ(phone.WaitForRequests(1).size(), 1u);

    // Refused: the prepared GET of "/" goes once more, and is refused as well.
    ASSERT_EQ(phone.Command("user someone secret"), "OK");
    prepare();
    o = Read("/info.htm", K_VYPHONE_STATE_IDLE);
    EXPECT_FALSE(o.prepared);
    EXPECT_EQ(worker->WaitForReplies(3).size(), 3u);
    ::Sleep(300);
    const std::vector<CSimRequest> log = phone.Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].head.substr(0, 16), "GET / HTTP/1.1\r\n");
    EXPECT_EQ(worker->Replies().size(), 3u);
    EXPECT_EQ(Outcome().state, K_VYPHONE_STATE_IDLE);
}

}  // namespace
