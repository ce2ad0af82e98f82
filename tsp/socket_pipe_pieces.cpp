/*
 * Cuts text from a socket into documents at their end tags and decodes each one into an item
 * holding a call or a line set.
 */
#include "tsp/socket_pipe_pieces.h"

#include <cstring>

#include "pipes/pipe_data.h"
#include "threads/message.h"
#include "tsp/tsp_record_types.h"

VyResult VySplitPipeDocuments(const std::string& text, std::vector<std::string>& pieces) {
    pieces.clear();
    if (text.size() > K_VYTSP_SOCKET_PIPE_MAX_BYTES) {
        return K_VYRES_FAIL;
    }
    const std::size_t tagLength = std::strlen(K_VYTSP_PIPEDATA_END_TAG);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(K_VYTSP_PIPEDATA_END_TAG, start);
        if (end == std::string::npos) {
            break;
        }
        // Checked before adding: exactly the maximum passes, one more discards all pieces. Text
        // after the last end tag is dropped without an error, so input with no tag gives
        // K_VYRES_OK and no pieces.
        if (pieces.size() == K_VYTSP_SOCKET_PIPE_MAX_PIECES) {
            pieces.clear();
            return K_VYRES_FAIL;
        }
        pieces.push_back(text.substr(start, end + tagLength - start));
        start = end + tagLength;
    }
    return K_VYRES_OK;
}

bool VyIsLoopbackPeer(std::uint32_t address) {
    return (address >> 24) == 127;
}

VyResult VyReadSocketPipeItem(const std::string& piece, CVySocketPipeItem& item) {
    item = CVySocketPipeItem();
    CVyPIPEData pipeData;
    VyResult result = pipeData.ReadFromText(piece);
    if (result != K_VYRES_OK) {
        return result;
    }
    const std::int32_t dataType = pipeData.GetMessageDataType();
    if (dataType == K_VYDT_TAPI_CALL) {
        result = item.call.ReadFromText(pipeData.GetXMLData());
        if (result == K_VYRES_OK) {
            item.kind = K_VYSOCKETPIPE_CALL;
        }
    } else if (dataType == K_VYDT_TAPI_LINEDATA_MANAGER && pipeData.GetMessageType() == K_VYMSG_KIND_CONFIRMATION) {
        result = item.lines.ReadFromText(pipeData.GetXMLData());
        if (result == K_VYRES_OK) {
            item.kind = K_VYSOCKETPIPE_LINE_SET;
        }
    }
    // Filled in even when the inner read failed or the data type is not handled; kind is set only
    // after a successful read.
    item.messageType = pipeData.GetMessageType();
    item.code = pipeData.GetMessageAttribute();
    return result;
}
