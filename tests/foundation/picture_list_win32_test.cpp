#include "foundation/picture_list.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_test_data.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A folder of real picture files, searched and loaded through the system source.
class CVyPictureListWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        m_folder = std::string(temp) + "vy_pictures_" + std::to_string(GetCurrentProcessId()) + "\\";
        ASSERT_TRUE(CreateDirectoryA(m_folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        for (const std::string& name : m_files) DeleteFileA((m_folder + name).c_str());
        RemoveDirectoryA(m_folder.c_str());
    }

    // A 2 × 2 24-bit picture file, padded at its end to size bytes.
    void Write(const std::string& name, std::size_t size = 0) {
        Bytes bytes = vytest::PlainBitmap(true, 2, 2, 24, Bytes(16, 0x40));
        if (size > bytes.size()) bytes.resize(size, 0);
        HANDLE file = CreateFileA((m_folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        m_files.push_back(name);
    }

    std::string m_folder;  // ends in "\"
    std::vector<std::string> m_files;
};

TEST_F(CVyPictureListWin32Test, ScanFolderLoadsThePicturesOfThePattern) {
    Write("QuellTAPIvox_BMP_17.bmp");
    Write("QuellTAPIvox_BMP_16.bmp");
    Write("QuellTAPIvox_BMP_100.bmp");
    Write("QuellTAPIvox_BMP_Blue.bmp");
    Write("QuellTAPIvox_BMP_abcdefghijklmnopqrstuvwxyz012.bmp");  // 29 characters
    Write("QuellTAPIvox_BMP_Big.bmp", 32769);
    Write("QuellTAPIvox_BMP_Limit.bmp", 32768);
    Write("Other_BMP_Red.bmp");

    CVyPictureList list;
    list.ScanFolder(m_folder, K_VYPICTURE_PREFIX);  // the result is that of whichever file came last
    EXPECT_TRUE(list.Contains("17"));
    EXPECT_TRUE(list.Contains("Blue"));
    EXPECT_TRUE(list.Contains("Limit"));
    EXPECT_FALSE(list.Contains("16"));
    EXPECT_FALSE(list.Contains("100"));
    EXPECT_FALSE(list.Contains("Big"));  // above 32768 bytes
    EXPECT_FALSE(list.Contains("Red"));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetTotalSize(), 2u * 70u + 32768u);

    // Every picture is scaled to 80 × 42.
    const CVyPictureEntry* entry = list.Lookup("17");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->number, 17u);
    EXPECT_EQ(entry->fileSize, 70u);
    BITMAP info;
    ASSERT_EQ(GetObjectA(static_cast<HBITMAP>(entry->bitmap), sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 80);
    EXPECT_EQ(info.bmHeight, 42);

    // A second picture of the same name is refused.
    CVyPictureEntry* again = nullptr;
    EXPECT_EQ(list.AddPicture(again, "Blue", m_folder, "QuellTAPIvox_BMP_17.bmp"), K_VYRES_FAIL);
    EXPECT_EQ(list.RemoveAll(), K_VYRES_OK);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST_F(CVyPictureListWin32Test, ScanResultIsThatOfTheLastFile) {
    CVyPictureList list;
    EXPECT_EQ(list.ScanFolder(m_folder, K_VYPICTURE_PREFIX), K_VYRES_FAIL);  // none found
    Write("QuellTAPIvox_BMP_16.bmp");
    EXPECT_EQ(list.ScanFolder(m_folder, K_VYPICTURE_PREFIX), K_VYRES_FAIL);
    DeleteFileA((m_folder + "QuellTAPIvox_BMP_16.bmp").c_str());
    Write("QuellTAPIvox_BMP_42.bmp");
    EXPECT_EQ(list.ScanFolder(m_folder, K_VYPICTURE_PREFIX), K_VYRES_OK);
    EXPECT_TRUE(list.Contains("42"));
}

// A file the system cannot read as a bitmap is not added.
TEST_F(CVyPictureListWin32Test, UnreadablePictureIsNotAdded) {
    HANDLE file = CreateFileA((m_folder + "QuellTAPIvox_BMP_Junk.bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "not a bitmap", 12, &written, nullptr);
    CloseHandle(file);
    m_files.push_back("QuellTAPIvox_BMP_Junk.bmp");
    CVyPictureList list;
    EXPECT_EQ(list.ScanFolder(m_folder, K_VYPICTURE_PREFIX), K_VYRES_FAIL);
    EXPECT_FALSE(list.Contains("Junk"));
}

}  // namespace
