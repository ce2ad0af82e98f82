#include "jobs/job_xml.h"

#include "data/record_xml.h"
#include "foundation/text.h"
#include "jobs/job_data.h"
#include "xml/document.h"

namespace {

constexpr const char* kIdSource = "idsource";
constexpr const char* kLoginName = "loginname";
constexpr const char* kHostName = "hostname";
constexpr const char* kHostIp = "hostip";
constexpr const char* kPortNumber = "portnumber";

}  // namespace

bool VyJobReadDecimal(const std::string& text, std::uint32_t& value) {
    const std::string digits = VyTrimCopy(text);
    if (digits.empty() || digits.size() > 10) {
        return false;
    }
    std::uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (number > 0xFFFFFFFFull) {
        return false;
    }
    value = static_cast<std::uint32_t>(number);
    return true;
}

VyResult VyJobReadPort(const std::string& text, std::uint32_t& port) {
    std::uint32_t value = 0;
    if (!VyJobReadDecimal(text, value) || value == 0 || value > 65535) {
        return K_VYRES_FAIL;
    }
    port = value;
    return K_VYRES_OK;
}

const CVyXMLData* VyJobFindNode(const CVyXMLDataList& nodes, const char* nodeName) {
    for (const CVyXMLData* candidate : nodes) {
        const bool named = candidate != nullptr && candidate->GetName() == nodeName;
        if (named && (candidate->GetKind() == K_VYXML_NODE || candidate->GetKind() == K_VYXML_ELEMENT)) {
            return candidate;
        }
    }
    return nullptr;
}

VyResult VyJobBeginNode(const CVyIMSGJobData& job, CVyXMLDocument& document, CVyXMLData* parent,
                        const char* nodeName, CVyXMLData*& node) {
    node = nullptr;
    if (job.IsXMLWritingSuppressed()) {
        return K_VYRES_OK;
    }
    if (parent == nullptr) {
        return K_VYRES_POINTER;
    }
    const VyResult result = VyDataCreateRecordNode(node, &document, parent, nodeName, nullptr);
    if (VyFailed(result)) {
        node = nullptr;
    }
    return result;
}

VyResult VyJobWritePeerFields(CVyXMLDocument& document, CVyXMLData* node, const CVyIMSGJobData& job) {
    const CVyComputerIdent& client = job.ClientEndpoint();
    VyResult result = VyJobWriteFields(document, node,
                                       {{kLoginName, job.GetLoginName()},
                                        {kHostName, client.GetName()},
                                        {kHostIp, client.GetAddressText()}});
    if (VySucceeded(result) && client.GetPort() != 0) {
        result = VyDataAddField(document, node, kPortNumber, std::to_string(client.GetPort()));
    }
    return result;
}

VyResult VyJobWriteFields(CVyXMLDocument& document, CVyXMLData* node,
                          std::initializer_list<std::pair<const char*, std::string>> fields) {
    for (const auto& [name, value] : fields) {
        const VyResult result = VyDataAddField(document, node, name, value);
        if (VyFailed(result)) {
            return result;
        }
    }
    return K_VYRES_OK;
}

bool VyJobReadPeerField(const std::string& name, const std::string& value, CVyIMSGJobData& job, VyResult& result) {
    if (name == kLoginName) {
        job.SetLoginName(value);
    } else if (name == kHostName) {
        job.ClientEndpoint().SetName(value);
    } else if (name == kHostIp) {
        job.AddClientAddress(value);
    } else if (name == kPortNumber) {
        std::uint32_t port = 0;
        if (VyFailed(VyJobReadPort(value, port))) {
            VyKeepFirstFailure(result, K_VYRES_FAIL);
        } else {
            job.ClientEndpoint().SetPort(port);
        }
    } else {
        return false;
    }
    return true;
}

namespace {

// Finds the node and reads its "idsource" into job (see VyJobReadNode).
VyResult FindNode(const CVyXMLDataList& nodes, const char* nodeName, CVyIMSGJobData& job, const CVyXMLData*& node) {
    node = VyJobFindNode(nodes, nodeName);
    if (node == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    CVyXMLData* attribute = nullptr;
    if (VyXMLFindAttribute(attribute, node, kIdSource) != K_VYRES_OK || attribute == nullptr) {
        return K_VYRES_NOTFOUND;
    }
    std::string text;
    std::uint32_t idSource = 0;
    if (!VyJobReadDecimal(attribute->GetDecodedContent(text), idSource)) {
        return K_VYRES_FAIL;
    }
    job.SetIdSource(idSource);
    return K_VYRES_OK;
}

// One child value element into job, when it is a peer field or the own field.
VyResult ReadField(const CVyXMLData& element, CVyIMSGJobData& job, const char* ownName, std::string& ownValue) {
    std::string value;
    element.GetDecodedContent(value);
    VyResult result = K_VYRES_OK;
    if (!VyJobReadPeerField(element.GetName(), value, job, result) && element.GetName() == ownName) {
        ownValue = value;
    }
    return result;
}

}  // namespace

VyResult VyJobWriteNode(CVyXMLDocument& document, CVyXMLData* parent, const char* nodeName,
                        const CVyIMSGJobData& job, const char* ownName, const std::string& ownValue) {
    CVyXMLData* node = nullptr;
    VyResult result = VyJobBeginNode(job, document, parent, nodeName, node);
    if (node == nullptr) {
        return result;
    }
    result = VyDataAddAttribute(document, node, kIdSource, std::to_string(job.GetIdSource()));
    VyKeepFirstFailure(result, VyJobWritePeerFields(document, node, job));
    VyKeepFirstFailure(result, VyDataAddField(document, node, ownName, ownValue));
    return result;
}

VyResult VyJobReadNode(const CVyXMLDataList& nodes, const char* nodeName, CVyIMSGJobData& job,
                       const char* ownName, std::string& ownValue) {
    const CVyXMLData* node = nullptr;
    VyResult result = FindNode(nodes, nodeName, job, node);
    if (VyFailed(result)) {
        return result;
    }
    const CVyXMLDataList* children = node->GetChildList();
    if (children == nullptr) {
        return result;
    }
    for (const CVyXMLData* child : *children) {
        if (child != nullptr && child->GetKind() == K_VYXML_ELEMENT) {
            VyKeepFirstFailure(result, ReadField(*child, job, ownName, ownValue));
        }
    }
    return result;
}
