// B3 data blocks and their list read as one byte stream.
#include "capi/b3_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A list of count blocks; byte i of block b holds b * 128 + i (mod 256).
void Fill(CLChB3DataList& list, std::size_t count) {
    for (std::size_t b = 0; b < count; ++b) {
        std::vector<std::uint8_t> bytes(K_CLCHB3DATA_BYTES);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(b * 128 + i);
        CLChB3Data* block = nullptr;
        ASSERT_EQ(list.NewBlock(block), K_VYRES_OK);
        ASSERT_EQ(block->SetData(bytes.data(), bytes.size(), 0), K_VYRES_OK);
    }
}

}  // namespace

TEST(CapiB3Data, SetDataKeepsAtMost128BytesAndNeverALengthWithoutBytes) {
    CLChB3Data block;
    const std::vector<std::uint8_t> five = {1, 2, 3, 4, 5};
    EXPECT_EQ(block.SetData(five.data(), five.size(), 0x0004), K_VYRES_OK);
    EXPECT_EQ(block.GetDataLength(), 5u);
    EXPECT_EQ(block.GetDataB3Flags(), 0x0004u);
    for (std::size_t i = 0; i < K_CLCHB3DATA_BYTES; ++i) {
        std::uint8_t byte = 0xEE;
        ASSERT_EQ(block.GetByte(i, byte), K_VYRES_OK);
        EXPECT_EQ(byte, i < 5 ? five[i] : 0) << i;
    }

    const std::vector<std::uint8_t> many(200, 0x77);
    EXPECT_EQ(block.SetData(many.data(), many.size(), 0), K_VYRES_FAIL);
    EXPECT_EQ(block.GetDataLength(), 128u);
    std::uint8_t last = 0;
    EXPECT_EQ(block.GetByte(127, last), K_VYRES_OK);
    EXPECT_EQ(last, 0x77);
    std::uint8_t past = 0xEE;
    EXPECT_EQ(block.GetByte(128, past), K_VYRES_FAIL);
    EXPECT_EQ(past, 0);

    // Without bytes the length is 0, whatever length was claimed.
    EXPECT_EQ(block.SetData(nullptr, 0xFFFFFFF0u, 0x0001), K_VYRES_FAIL);
    EXPECT_EQ(block.GetDataLength(), 0u);
    EXPECT_EQ(block.GetDataB3Flags(), 0x0001u);
}

TEST(CapiB3Data, CopyCarriesFlagsDataAndIds) {
    CLChB3Data source;
    const std::vector<std::uint8_t> bytes = {9, 8, 7};
    source.SetData(bytes.data(), bytes.size(), 2);
    source.SetNcciAndHandle(0x00010101, 17, 0);
    source.AddFlags(K_B3DT_FLAG_PUT_REQUEST);
    source.SetGotConfirmation(true);
    CLChB3Data copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetFlags(), K_B3DT_FLAG_PUT_REQUEST | K_B3DT_FLAG_GOT_CONFIRMATION);
    EXPECT_EQ(copy.GetDataLength(), 3u);
    EXPECT_EQ(copy.GetData()[2], 7);
    EXPECT_EQ(copy.GetNcci(), 0x00010101u);
    EXPECT_EQ(copy.GetHandle(), 17u);
    copy.SetGotConfirmation(false);
    EXPECT_EQ(copy.GetFlags(), K_B3DT_FLAG_PUT_REQUEST);
}

TEST(CapiB3DataList, HoldsAtMost1024Blocks) {
    CLChB3DataList list;
    for (std::size_t i = 0; i < K_CLCHB3DATALIST_MAX; ++i) {
        CLChB3Data* block = nullptr;
        ASSERT_EQ(list.NewBlock(block), K_VYRES_OK) << i;
    }
    auto extra = std::make_unique<CLChB3Data>();
    EXPECT_EQ(list.Add(extra), K_VYRES_FULL);
    EXPECT_NE(extra, nullptr);
    CLChB3Data* refused = reinterpret_cast<CLChB3Data*>(&list);
    EXPECT_EQ(list.NewBlock(refused), K_VYRES_FULL);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(list.Count(), K_CLCHB3DATALIST_MAX);
    std::unique_ptr<CLChB3Data> none;
    EXPECT_EQ(list.Add(none), K_VYRES_POINTER);
}

TEST(CapiB3DataList, CountsByMaskFindsByHandleAndTakesTheHead) {
    CLChB3DataList list;
    CLChB3Data* found = reinterpret_cast<CLChB3Data*>(&list);
    EXPECT_EQ(list.FindByHandle(1, found), K_VYRES_FAIL);
    EXPECT_EQ(found, nullptr);
    for (std::uint32_t handle = 1; handle <= 3; ++handle) {
        CLChB3Data* block = nullptr;
        ASSERT_EQ(list.NewBlock(block), K_VYRES_OK);
        block->SetNcciAndHandle(0x10101, handle, 0);
        if (handle != 2) block->AddFlags(K_B3DT_FLAG_PUT_REQUEST);
    }
    list.GetBlock(2)->SetGotConfirmation(true);
    EXPECT_EQ(list.Count(0), 3u);
    EXPECT_EQ(list.Count(K_B3DT_FLAG_PUT_REQUEST), 2u);
    EXPECT_EQ(list.Count(K_B3DT_FLAG_PUT_REQUEST | K_B3DT_FLAG_GOT_CONFIRMATION), 1u);

    EXPECT_EQ(list.FindByHandle(2, found), K_VYRES_OK);
    EXPECT_EQ(found, list.GetBlock(1));
    EXPECT_EQ(list.FindByHandle(9, found), K_VYRES_OK);
    EXPECT_EQ(found, nullptr);

    std::unique_ptr<CLChB3Data> head;
    EXPECT_EQ(list.TakeHead(head), K_VYRES_OK);
    EXPECT_EQ(head->GetHandle(), 1u);
    EXPECT_EQ(list.DeleteHead(), K_VYRES_OK);
    EXPECT_EQ(list.DeleteAll(), K_VYRES_OK);
    EXPECT_EQ(list.TakeHead(head), K_VYRES_FAIL);
    EXPECT_EQ(head, nullptr);
}

TEST(CapiB3DataList, ByteStreamAcrossBlocks) {
    CLChB3DataList list;
    Fill(list, 2);
    std::uint8_t byte = 0;
    EXPECT_EQ(list.ReadByte(130, byte), K_VYRES_OK);
    EXPECT_EQ(byte, static_cast<std::uint8_t>(128 + 2));
    EXPECT_EQ(list.ReadByte(256, byte), K_VYRES_FAIL);
    EXPECT_EQ(list.ReadByte(-1, byte), K_VYRES_FAIL);

    std::vector<std::uint8_t> ten(10, 0xEE);
    EXPECT_EQ(list.ReadBytes(120, ten.size(), ten.data()), K_VYRES_OK);
    for (std::size_t i = 0; i < ten.size(); ++i) EXPECT_EQ(ten[i], static_cast<std::uint8_t>(120 + i)) << i;
    EXPECT_EQ(list.ReadBytes(250, ten.size(), ten.data()), K_VYRES_FAIL);
    // A range may end on the stream's last byte.
    EXPECT_EQ(list.ReadBytes(246, ten.size(), ten.data()), K_VYRES_OK);
    EXPECT_EQ(ten[9], 255);
}

TEST(CapiB3DataList, WordsAndPatternsStayInTheStream) {
    CLChB3DataList list;
    Fill(list, 2);
    std::uint16_t word = 0xEEEE;
    EXPECT_EQ(list.ReadWord(127, word), K_VYRES_OK);
    EXPECT_EQ(word, 0x807F);
    EXPECT_EQ(list.ReadWord(254, word), K_VYRES_OK);
    EXPECT_EQ(word, 0xFFFE);
    EXPECT_EQ(list.ReadWord(255, word), K_VYRES_FAIL);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(list.ReadWord(-2, word), K_VYRES_FAIL);

    std::int64_t found = 0;
    const std::uint8_t across[] = {127, 128, 129};
    EXPECT_EQ(list.FindBytes(0, across, sizeof across, found), K_VYRES_OK);
    EXPECT_EQ(found, 127);
    const std::uint8_t tail[] = {254, 255};
    EXPECT_EQ(list.FindBytes(200, tail, sizeof tail, found), K_VYRES_OK);
    EXPECT_EQ(found, 254);
    EXPECT_EQ(list.FindBytes(128, across, sizeof across, found), K_VYRES_FAIL);
    EXPECT_EQ(list.FindBytes(0, across, 0, found), K_VYRES_FAIL);
}
