// CVyIMSGJobDataNotification: the notification job (type 16, data type
// JOBDATA_NOTIFICATION). A plain carrier of six texts, all empty at construction; it has no
// XML form and no behaviour: its reader, writer and the three state machines return
// K_VYRES_FAIL. Its type name is "K_VYJBDT_TP_UNSPECIFIED" (16 has no name of its own).
//
// Platform-free: no Windows header.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "jobs/job_data.h"

class CVyIMSGJobDataNotification : public CVyIMSGJobData {
public:
    static constexpr std::size_t K_TEXT_COUNT = 6;

    CVyIMSGJobDataNotification() : CVyIMSGJobData(K_VYJBDT_TP_NOTIFICATION) {}

    VyResult ReadFromXML(const CVyXMLDataList&) override { return K_VYRES_FAIL; }
    VyResult WriteToXML(CVyXMLData*) override { return K_VYRES_FAIL; }
    VyResult StateMachineClient() override { return K_VYRES_FAIL; }
    VyResult StateMachineServer() override { return K_VYRES_FAIL; }
    VyResult StateMachineClientStandAlone() override { return K_VYRES_FAIL; }
    // Copies the ids, peer reference, login name, owner, connection mode, the endpoints, the
    // remote address and the six texts.
    bool CopyFrom(const CVyIMSGJobData& source) override;

    // Text index 0..5; an index out of range reads empty and sets nothing.
    const std::string& GetText(std::size_t index) const;
    void SetText(std::size_t index, const std::string& text);

private:
    std::array<std::string, K_TEXT_COUNT> m_texts;
};
