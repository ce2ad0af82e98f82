// PIPEDATA documents from a socket: how a receive is cut, its bounds, the one peer accepted,
// and what a piece carries for the TSP manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipes/pipe_data.h"
#include "threads/message.h"
#include "tsp/socket_pipe_pieces.h"
#include "tsp/tsp_record_types.h"

namespace {

const std::string kDoc = "<PIPEDATA id=\"1\"></PIPEDATA>";

std::string Documents(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += kDoc;
    return text;
}

TEST(SocketPipePieces, AReceiveIsCutAfterEachEndTag) {
    struct SplitCase {
        const char* name;
        std::string text;
        VyResult result;
        std::vector<std::string> pieces;
    };
    const SplitCase cases[] = {
        {"empty", "", K_VYRES_OK, {}},
        {"one", kDoc, K_VYRES_OK, {kDoc}},
        {"two, the tail without end tag dropped", kDoc + kDoc + "<PIPEDATA>", K_VYRES_OK, {kDoc, kDoc}},
        {"32 documents", Documents(32), K_VYRES_OK, std::vector<std::string>(32, kDoc)},
        {"33 documents", Documents(33), K_VYRES_FAIL, {}},
        {"above one receive", std::string(K_VYTSP_SOCKET_PIPE_MAX_BYTES + 1, ' '), K_VYRES_FAIL, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pieces{"poison"};
        EXPECT_EQ(VySplitPipeDocuments(c.text, pieces), c.result);
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(SocketPipePieces, OnlyThisComputerIsAPeer) {
    EXPECT_TRUE(VyIsLoopbackPeer(0x7F000001));
    EXPECT_TRUE(VyIsLoopbackPeer(0x7FFFFFFE));
    EXPECT_FALSE(VyIsLoopbackPeer(0x80000001));
    EXPECT_FALSE(VyIsLoopbackPeer(0x0A010203));
    EXPECT_FALSE(VyIsLoopbackPeer(0));
}

std::string Piece(std::int32_t kind, std::int32_t dataType, const std::string& xml) {
    CVyPIPEData pipe;
    pipe.SetMessageType(kind);
    pipe.SetMessageDataType(dataType);
    pipe.SetMessageAttribute(K_VYMSG_CODE_SUCCEEDED);
    pipe.SetXMLData(xml);
    std::string text;
    EXPECT_EQ(pipe.WriteToText(text), K_VYRES_OK);
    return text;
}

TEST(SocketPipePieces, APieceCarriesACallRecordOrALineSet) {
    VyRegisterTspLayerTypes();
    CVyTAPICall call;
    call.foreignHandle = 55;
    call.lineName = "P1: Office";
    std::string callXml;
    ASSERT_EQ(call.WriteToText(callXml), K_VYRES_OK);
    const std::string lineSetXml =
        "<VYTAPILINEDATAMANAGER identifier=\"x\"><VYTAPILINEDATA identifier=\"P1: Office\"/></VYTAPILINEDATAMANAGER>";
    struct ItemCase {
        const char* name;
        std::string piece;
        VyResult result;
        teVySocketPipeItem kind;
    };
    const ItemCase cases[] = {
        {"a call record", Piece(K_VYMSG_KIND_INFO, K_VYDT_TAPI_CALL, callXml), K_VYRES_OK, K_VYSOCKETPIPE_CALL},
        {"a line set confirmed",
         Piece(K_VYMSG_KIND_CONFIRMATION, K_VYDT_TAPI_LINEDATA_MANAGER, lineSetXml), K_VYRES_OK,
         K_VYSOCKETPIPE_LINE_SET},
        {"a line set as information", Piece(K_VYMSG_KIND_INFO, K_VYDT_TAPI_LINEDATA_MANAGER, lineSetXml),
         K_VYRES_OK, K_VYSOCKETPIPE_NONE},
        {"another data type", Piece(K_VYMSG_KIND_INFO, 23, "text"), K_VYRES_OK, K_VYSOCKETPIPE_NONE},
        {"a call record that is no XML", Piece(K_VYMSG_KIND_INFO, K_VYDT_TAPI_CALL, "<VYTAPICALL"), K_VYRES_FAIL,
         K_VYSOCKETPIPE_NONE},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVySocketPipeItem item;
        const VyResult result = VyReadSocketPipeItem(c.piece, item);
        EXPECT_EQ(result == K_VYRES_OK, c.result == K_VYRES_OK) << std::hex << result;
        EXPECT_EQ(item.kind, c.kind);
    }
    CVySocketPipeItem item;
    ASSERT_EQ(VyReadSocketPipeItem(cases[0].piece, item), K_VYRES_OK);
    EXPECT_EQ(item.call.foreignHandle, 55u);
    EXPECT_EQ(item.messageType, K_VYMSG_KIND_INFO);
    EXPECT_EQ(item.code, K_VYMSG_CODE_SUCCEEDED);
}

}  // namespace
