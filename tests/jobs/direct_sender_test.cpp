// The system's direct sender on loopback: the payload arrives whole, a refused connection
// and what cannot be a destination give their codes. Only 127.0.0.1 is ever connected to.
#include "jobs/direct_sender.h"

#include <gtest/gtest.h>

#include "jobs/direct_connect.h"
#include "jobs/job_tsp_dial.h"
#include "loopback_listener.h"

namespace {

TEST(DirectSender, ThePayloadReachesALoopbackListenerWhole) {
    CLoopbackListener listener;
    ASSERT_NE(listener.Port(), 0u);
    std::string payload(10000, 'x');
    payload += "<end/>";
    EXPECT_EQ(VySystemDirectSender().Send("127.0.0.1", listener.Port(), payload, K_VYDIRECTSEND_CONNECT_TIMEOUT_MS),
              K_VYRES_OK);
    std::string received;
    ASSERT_TRUE(listener.ReceiveOne(received));
    EXPECT_EQ(received, payload);
}

TEST(DirectSender, AJobSendsItsTextThroughTheSystemSender) {
    CLoopbackListener listener;
    ASSERT_NE(listener.Port(), 0u);
    CVyIMSGJobDataTSPDial job;
    job.SetTargetNumber("0301234");
    ASSERT_EQ(job.SerializeToText(), K_VYRES_OK);
    EXPECT_EQ(job.SendDirect("127.0.0.1", listener.Port()), K_VYRES_OK);
    std::string received;
    ASSERT_TRUE(listener.ReceiveOne(received));
    EXPECT_EQ(received, job.GetXMLText());
}

TEST(DirectSender, ARefusedLoopbackConnectionFails) {
    CLoopbackListener listener;
    const std::uint32_t port = listener.Port();
    ASSERT_NE(port, 0u);
    listener.Close();
    EXPECT_EQ(VySystemDirectSender().Send("127.0.0.1", port, "x", K_VYDIRECTSEND_CONNECT_TIMEOUT_MS),
              K_VYRES_CONNECTFAILED);
}

TEST(DirectSender, WhatCannotBeADestinationIsRefusedBeforeAnyConnection) {
    EXPECT_EQ(VySystemDirectSender().Send("", 4711, "x", 100), K_VYRES_FAIL);
    EXPECT_EQ(VySystemDirectSender().Send("127.0.0.1", 0, "x", 100), K_VYRES_FAIL);
    EXPECT_EQ(VySystemDirectSender().Send("127.0.0.1", 65536, "x", 100), K_VYRES_FAIL);
}

TEST(DirectSender, OnlyFourDecimalFieldsMakeADottedAddress) {
    const struct {
        const char* text;
        bool dotted;
        std::uint32_t address;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001},   {"255.255.255.255", true, 0xFFFFFFFF},
        {"127.0.0.256", false, 0},         {"127.0.0", false, 0},
        {"127.0.0.1.5", false, 0},         {"a.b.c.d", false, 0},
        {" 127.0.0.1", false, 0},          {"1270.0.0.1", false, 0},
        {"localhost", false, 0},           {"", false, 0},
    };
    for (const auto& item : cases) {
        std::uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(VyParseDottedAddress(item.text, address), item.dotted) << item.text;
        EXPECT_EQ(address, item.dotted ? item.address : 0xDEADBEEF) << item.text;
    }
}

}  // namespace
