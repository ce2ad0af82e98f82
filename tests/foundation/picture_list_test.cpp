#include "foundation/picture_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Files by path with their sizes; bitmaps are counted handles.
class FakePictureSource : public IVyPictureSource {
public:
    VyResult FindFiles(const std::string& pattern, std::size_t maxFiles, std::vector<std::string>& fileNames) override {
        lastPattern = pattern;
        lastMaxFiles = maxFiles;
        if (found.empty()) return K_VYRES_FAIL;
        fileNames = found;
        return K_VYRES_OK;
    }
    bool GetFileSize(const std::string& path, std::uint64_t& size) override {
        const auto file = files.find(path);
        if (file == files.end()) return false;
        size = file->second;
        return true;
    }
    VyResult LoadFile(const std::string& path, std::int32_t width, std::int32_t height,
                      VyBitmapHandle& bitmap) override {
        loadedPaths.push_back(path);
        if (path.find("broken") != std::string::npos || width != 80 || height != 42) return K_VYRES_FAIL;
        ++live;
        bitmap = reinterpret_cast<VyBitmapHandle>(static_cast<std::uintptr_t>(++next));
        return K_VYRES_OK;
    }
    VyResult LoadResource(std::uint32_t, std::int32_t, std::int32_t, VyBitmapHandle& bitmap) override {
        ++live;
        bitmap = reinterpret_cast<VyBitmapHandle>(static_cast<std::uintptr_t>(++next));
        return K_VYRES_OK;
    }
    void DeleteBitmap(VyBitmapHandle) override { --live; }

    std::map<std::string, std::uint64_t> files;
    std::vector<std::string> found;
    std::vector<std::string> loadedPaths;
    std::string lastPattern;
    std::size_t lastMaxFiles = 0;
    int live = 0;
    int next = 0;
};

TEST(CVyPictureList, CheckFileNameKeepsOnlyNamesOfThePattern) {
    const std::string prefix = "QuellTAPIvox_BMP_";
    struct Case {
        const char* fileName;
        VyResult result;
        const char* name;
    };
    const Case cases[] = {
        {"QuellTAPIvox_BMP_17.bmp", K_VYRES_OK, "17"},
        {"QuellTAPIvox_BMP_99.bmp", K_VYRES_OK, "99"},
        {"QuellTAPIvox_BMP_017.bmp", K_VYRES_OK, "017"},  // value 17
        {"QuellTAPIvox_BMP_16.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BMP_100.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BMP_99999999999999999999.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BMP_Blue.bmp", K_VYRES_OK, "Blue"},
        {"quelltapivox_bmp_Blue.bmp", K_VYRES_OK, "Blue"},  // prefix compared upper-cased
        {"QuellTAPIvox_BMP_Blue.bmp.old", K_VYRES_OK, "Blue"},  // cut before the first ".bmp"
        {"QuellTAPIvox_BMP_Dark-blue_2.bmp", K_VYRES_OK, "Dark-blue_2"},
        {"QuellTAPIvox_BMP_abcdefghijklmnopqrstuvwxyz01.bmp", K_VYRES_OK, "abcdefghijklmnopqrstuvwxyz01"},
        {"QuellTAPIvox_BMP_abcdefghijklmnopqrstuvwxyz012.bmp", K_VYRES_FAIL, ""},  // 29 characters
        {"QuellTAPIvox_BMP_.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BMP_Blue.BMP", K_VYRES_FAIL, ""},  // ".bmp" is case-sensitive
        {"QuellTAPIvox_BMP_Blue", K_VYRES_FAIL, ""},
        {"Other_BMP_Blue.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BM.bmp", K_VYRES_FAIL, ""},
        {"", K_VYRES_FAIL, ""},
        // Names become parts of paths and keys: only letters, digits, '_' and '-'.
        {"QuellTAPIvox_BMP_a b.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BMP_..\\x.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BMP_x.y.bmp", K_VYRES_FAIL, ""},
        {"QuellTAPIvox_BMP_Gr\xFCn.bmp", K_VYRES_FAIL, ""},
    };
    for (const Case& c : cases) {
        std::string name = "";
        EXPECT_EQ(CVyPictureList::CheckFileName(name, c.fileName, prefix), c.result) << c.fileName;
        EXPECT_EQ(name, c.name) << c.fileName;
    }
}

TEST(CVyPictureList, AddPictureLoadsAndKeepsByName) {
    FakePictureSource source;
    source.files["C:\\pics\\QuellTAPIvox_BMP_Blue.bmp"] = 1200;
    source.files["C:\\pics\\QuellTAPIvox_BMP_017.bmp"] = 300;
    {
        CVyPictureList list(source);
        CVyPictureEntry* entry = nullptr;
        ASSERT_EQ(list.AddPicture(entry, "Blue", "C:\\pics", "QuellTAPIvox_BMP_Blue.bmp"), K_VYRES_OK);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry, list.Lookup("Blue"));
        EXPECT_EQ(entry->name, "Blue");
        EXPECT_EQ(entry->number, 0u);
        EXPECT_EQ(entry->fileSize, 1200u);
        EXPECT_EQ(entry->width, 80);
        EXPECT_EQ(entry->height, 42);
        EXPECT_NE(entry->bitmap, nullptr);

        // All-digit names are kept as their number; the folder's own "\" is not doubled.
        ASSERT_EQ(list.AddPicture(entry, "017", "C:\\pics\\", "QuellTAPIvox_BMP_017.bmp"), K_VYRES_OK);
        EXPECT_EQ(entry->name, "17");
        EXPECT_EQ(entry->number, 17u);
        EXPECT_TRUE(list.Contains("17"));
        EXPECT_FALSE(list.Contains("017"));
        EXPECT_EQ(source.loadedPaths.back(), "C:\\pics\\QuellTAPIvox_BMP_017.bmp");
        EXPECT_EQ(list.GetTotalSize(), 1500u);
        EXPECT_EQ(source.live, 2);

        // A second picture of the same name (also under another spelling of its number).
        EXPECT_EQ(list.AddPicture(entry, "Blue", "C:\\pics", "QuellTAPIvox_BMP_Blue.bmp"), K_VYRES_FAIL);
        EXPECT_EQ(entry, nullptr);
        EXPECT_EQ(list.AddPicture(entry, "17", "C:\\pics", "QuellTAPIvox_BMP_017.bmp"), K_VYRES_FAIL);
        EXPECT_EQ(list.GetCount(), 2u);
        EXPECT_EQ(list.Lookup("Green"), nullptr);
    }
    EXPECT_EQ(source.live, 0);  // the list's bitmaps are deleted with it
}

TEST(CVyPictureList, AddPictureRefusesWhatCannotBeLoaded) {
    FakePictureSource source;
    source.files["C:\\pics\\limit.bmp"] = 32768;
    source.files["C:\\pics\\over.bmp"] = 32769;
    source.files["C:\\pics\\broken.bmp"] = 100;
    CVyPictureList list(source);
    struct Case {
        const char* name;
        const char* folder;
        const char* fileName;
        VyResult result;
    };
    const Case cases[] = {
        {"over", "C:\\pics", "over.bmp", K_VYRES_FAIL},        // above 32768 bytes
        {"missing", "C:\\pics", "missing.bmp", K_VYRES_FAIL},
        {"broken", "C:\\pics", "broken.bmp", K_VYRES_FAIL},    // LoadImage fails
        {"nofolder", "", "limit.bmp", K_VYRES_FAIL},
        {"nofile", "C:\\pics", "", K_VYRES_FAIL},
        {"limit", "C:\\pics", "limit.bmp", K_VYRES_OK},
    };
    for (const Case& c : cases) {
        CVyPictureEntry* entry = nullptr;
        EXPECT_EQ(list.AddPicture(entry, c.name, c.folder, c.fileName), c.result) << c.name;
        EXPECT_EQ(list.GetResult(), c.result) << c.name;
        EXPECT_EQ(list.Contains(c.name), c.result == K_VYRES_OK) << c.name;
    }
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(source.live, 1);
}

// Room is kept for one more full-size picture: at most 6553600 bytes in all.
TEST(CVyPictureList, ListIsFullBeforeTheTotalWouldPassItsLimit) {
    FakePictureSource source;
    source.files["C:\\p\\full.bmp"] = 32768;
    CVyPictureList list(source);
    CVyPictureEntry* entry = nullptr;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(list.AddPicture(entry, "n" + std::to_string(i), "C:\\p", "full.bmp"), K_VYRES_OK) << i;
    }
    EXPECT_EQ(list.GetTotalSize(), 6553600u);
    EXPECT_EQ(list.AddPicture(entry, "one-more", "C:\\p", "full.bmp"), K_VYRES_FULL);
    EXPECT_EQ(list.RemoveAll(), K_VYRES_OK);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.GetTotalSize(), 0u);
    EXPECT_EQ(source.live, 0);
    EXPECT_EQ(list.AddPicture(entry, "one-more", "C:\\p", "full.bmp"), K_VYRES_OK);
}

TEST(CVyPictureList, ScanFolderAddsThePicturesThatPassTheNamingRule) {
    FakePictureSource source;
    source.files["C:\\pics\\QuellTAPIvox_BMP_17.bmp"] = 10;
    source.files["C:\\pics\\QuellTAPIvox_BMP_Blue.bmp"] = 20;
    source.files["C:\\pics\\QuellTAPIvox_BMP_16.bmp"] = 30;
    source.found = {"QuellTAPIvox_BMP_17.bmp", "QuellTAPIvox_BMP_16.bmp", "QuellTAPIvox_BMP_Blue.bmp"};
    CVyPictureList list(source);
    EXPECT_EQ(list.ScanFolder("C:\\pics\\", K_VYPICTURE_PREFIX), K_VYRES_OK);  // the last file passed
    EXPECT_EQ(source.lastPattern, "C:\\pics\\QuellTAPIvox_BMP_*.bmp");
    EXPECT_EQ(source.lastMaxFiles, 1001u);
    EXPECT_TRUE(list.Contains("17"));
    EXPECT_TRUE(list.Contains("Blue"));
    EXPECT_FALSE(list.Contains("16"));
    EXPECT_EQ(list.GetTotalSize(), 30u);

    // The result is that of the last file examined.
    source.found = {"QuellTAPIvox_BMP_Green.bmp", "QuellTAPIvox_BMP_100.bmp"};
    source.files["C:\\pics\\QuellTAPIvox_BMP_Green.bmp"] = 5;
    EXPECT_EQ(list.ScanFolder("C:\\pics\\", K_VYPICTURE_PREFIX), K_VYRES_FAIL);
    EXPECT_TRUE(list.Contains("Green"));

    source.found.clear();
    EXPECT_EQ(list.ScanFolder("C:\\pics\\", K_VYPICTURE_PREFIX), K_VYRES_FAIL);
    EXPECT_EQ(list.ScanFolder("", K_VYPICTURE_PREFIX), K_VYRES_FAIL);
    EXPECT_EQ(list.ScanFolder("C:\\pics\\", ""), K_VYRES_FAIL);
}

TEST(CVyPictureEntry, LoadsFromAResourceAndOnlyOnce) {
    FakePictureSource source;
    CVyPictureEntry entry(source);
    entry.resourceId = 9105;
    EXPECT_EQ(entry.Load(), K_VYRES_OK);
    EXPECT_NE(entry.bitmap, nullptr);
    EXPECT_EQ(entry.Load(), K_VYRES_FAIL);  // holds a bitmap already
    EXPECT_EQ(source.live, 1);
}

}  // namespace
