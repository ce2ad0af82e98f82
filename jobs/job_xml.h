// The parts of the jobs' XML forms that several jobs share: the job's own node with its
// "idsource" attribute and the peer fields "loginname", "hostname", "hostip", "portnumber",
// and the strict number readers for text that comes from peers.
//
//   <JobDataListen idsource="7"><loginname>SYSTEM</loginname><hostname>pc-1</hostname>
//     <hostip>192.168.1.10</hostip><portnumber>4711</portnumber> ...own fields... </JobDataListen>
//
// Values are entity-encoded when written and decoded when read. "portnumber" is written only
// for a port that is set: a port of 0 names no way back and is refused by the reader.
//
// Platform-free: no Windows header.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "result/result_codes.h"
#include "xml/node.h"

class CVyIMSGJobData;
class CVyXMLDocument;

// Decimal text of a 32-bit unsigned number, white space around it allowed: true with the
// value; false for anything else (signs, other characters, more than 32 bits).
bool VyJobReadDecimal(const std::string& text, std::uint32_t& value);
// A port: decimal 1..65535 as VyJobReadDecimal reads it. 0 with the port; K_VYRES_FAIL for
// 0, above 65535 or no number.
VyResult VyJobReadPort(const std::string& text, std::uint32_t& port);

// The first node named nodeName among nodes: kind 1, or kind 2 (a node without children
// comes back from the parser as a leaf element); null when there is none.
const CVyXMLData* VyJobFindNode(const CVyXMLDataList& nodes, const char* nodeName);

// Reads value into job when name is one of the four peer fields ("loginname", "hostname",
// "hostip", "portnumber"): true. A "portnumber" that is no port 1..65535 is not taken and makes
// result K_VYRES_FAIL when it was 0. False for any other name.
bool VyJobReadPeerField(const std::string& name, const std::string& value, CVyIMSGJobData& job, VyResult& result);

// The start of a job's WriteToXML: a new node nodeName under parent in document, into node.
// With job's XML writing suppressed node is null and the result 0 (nothing is to be written);
// K_VYRES_POINTER for a null parent; else the creation's code (node null on failure).
VyResult VyJobBeginNode(const CVyIMSGJobData& job, CVyXMLDocument& document, CVyXMLData* parent,
                        const char* nodeName, CVyXMLData*& node);

// Writes the four peer fields of job's login name and client endpoint under node, in the
// order "loginname", "hostname", "hostip", "portnumber"; "portnumber" only for a port that is
// set. The first failing step's code, else 0.
VyResult VyJobWritePeerFields(CVyXMLDocument& document, CVyXMLData* node, const CVyIMSGJobData& job);

// Writes each (name, value) as a leaf element under node, in order, stopping at the first
// failing step: its code, else 0.
VyResult VyJobWriteFields(CVyXMLDocument& document, CVyXMLData* node,
                          std::initializer_list<std::pair<const char*, std::string>> fields);

// Writes the job's node nodeName under parent in document: the attribute "idsource", the
// four peer fields of job's login name and client endpoint, then the job's own field
// ownName with ownValue. Nothing and 0 when job's XML writing is suppressed;
// K_VYRES_POINTER for a null parent; else the first failing step's code.
VyResult VyJobWriteNode(CVyXMLDocument& document, CVyXMLData* parent, const char* nodeName,
                        const CVyIMSGJobData& job, const char* ownName, const std::string& ownValue);

// Reads the first node named nodeName among nodes (kind 1, or kind 2 when it has no children)
// into job: its "idsource"
// attribute, the peer fields and the own field ownName (into ownValue), child value
// elements in any order, unknown ones skipped. 0; K_VYRES_NOTFOUND when the node or
// "idsource" is missing; K_VYRES_FAIL when "idsource" is no number or "portnumber" no port
// (the other fields are still read).
VyResult VyJobReadNode(const CVyXMLDataList& nodes, const char* nodeName, CVyIMSGJobData& job,
                       const char* ownName, std::string& ownValue);
