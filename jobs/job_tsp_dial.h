// CVyIMSGJobDataTSPDial: the TSP dial job (type 43, K_VYJBDT_TP_TSPDIAL, data type
// JOBDATA_TSPDIAL). It carries a number to be dialled from a peer to the local receivers:
// when it runs it passes the target number on, as an IDENTIFIER information text to the
// status receiver (2050) or as a call record to the call receiver (2089), and ends.
//
// XML form:
//   <JobDataTSPDial idsource="7"><loginname/><hostname/><hostip/><portnumber/>
//     <targetnumber>0301234</targetnumber></JobDataTSPDial>
// (jobs/job_xml.h for the shared part); the target number is trimmed on reading.
//
// Client machine (StateMachineClient; StateMachineClientStandAlone runs the same step):
//   0 PENDING   a job from the network is taken only from the server of a logged-on client
//               job (jobs/job_peers.h; else nothing is sent, K_VYRES_FAIL). With a target
//               number and an owner: INFO (1, 5, code CLICKED) with an INFODATA record
//               "IDENTIFIER" = " , , ," + number + "," to 2050 from sender 2090 (the post's
//               result is not looked at). 8.
//   8 CLEANUP   queue emptied, carrying message detached, 9.   11 SHUTDOWN 8.
//   other       K_VYRES_BADSTATE.
// Server machine (StateMachineServer):
//   0 PENDING   a peer that no client job in RUN logged on (same login, real address) gets
//               nothing: K_VYRES_FAIL, 8. With an owner: INFO (1, 5) with a call record (9)
//               whose number is the target number (empty too), number state 0, word 1, to
//               2089 from the owner's id. 8.
//   8, 11, other  as on the client side.
//
// Platform-free: no Windows header.
#pragma once

#include <string>

#include "jobs/job_data.h"

constexpr const char* K_VYJOBTSPDIAL_ELEMENT = "JobDataTSPDial";
// The name of the IDENTIFIER text (sent from K_VYTHREAD_TSPDIAL_SENDER_ID, 2090).
constexpr const char* K_VYJOBTSPDIAL_IDENTIFIER = "IDENTIFIER";

class CVyIMSGJobDataTSPDial : public CVyIMSGJobData {
public:
    // Type 43, state 0, idsource 0, empty target number.
    CVyIMSGJobDataTSPDial() : CVyIMSGJobData(K_VYJBDT_TP_TSPDIAL) {}

    // Reads the first "JobDataTSPDial" node of nodes: 0; K_VYRES_NOTFOUND without the node or
    // its "idsource"; K_VYRES_FAIL for an "idsource" or "portnumber" that is no number
    // (or no port 1..65535).
    VyResult ReadFromXML(const CVyXMLDataList& nodes) override;
    // Writes the form above under parent (a node of the job's document): 0; nothing and 0
    // when writing is suppressed; K_VYRES_POINTER for a null parent; else the first failure.
    VyResult WriteToXML(CVyXMLData* parent) override;
    VyResult StateMachineClient() override;
    VyResult StateMachineServer() override;
    VyResult StateMachineClientStandAlone() override { return StateMachineClient(); }
    // Copies the base fields, the target number and the sequence counter's value; the copy's
    // timer 1 gets 20 s.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // Stores number without white space at both ends.
    void SetTargetNumber(const std::string& number);
    void GetTargetNumber(std::string& number) const { number = m_targetNumber; }
    const std::string& GetTargetNumber() const { return m_targetNumber; }

private:
    std::string m_targetNumber;
};
