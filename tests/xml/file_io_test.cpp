// Loading from and saving to files, and the settings file's round trip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tree_dump.h"
#include "xml/document.h"

namespace fs = std::filesystem;

namespace {

const std::string kSettingsPath = std::string(VY_TEST_DATA_DIR) + "/settings.xml";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A fresh folder per test, removed afterwards.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        folder = fs::temp_directory_path() / ("vy_xml_test_" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string PathOf(const char* name) const { return (folder / name).string(); }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
};

TEST_F(FileTest, SettingsFileParsesAndIsSavedByteIdentical) {
    CVyXMLDocument doc;
    ASSERT_EQ(doc.LoadFromFile(kSettingsPath), K_VYRES_OK);
    const CVyXMLDataList& top = doc.GetRoot()->Children();
    ASSERT_EQ(top.size(), 6u);
    EXPECT_EQ(DumpTree(top[0]), "pi xml{version=\"1.0\"}");
    EXPECT_EQ(DumpTree(top[1]), "text \"\n\"");
    EXPECT_EQ(DumpTree(top[2]), "comment \" QuellTAPIvox settings \"");
    EXPECT_EQ(top[4]->GetName(), "SNOMMS_DEFAULT");
    EXPECT_EQ(DumpTree(top[5]), "text \"\n\"");

    // Found at any depth, first in document order.
    CVyXMLData* found = nullptr;
    ASSERT_EQ(doc.FindNodeByName(found, "SNOMMS_DEFAULT", K_VYXML_ANY), K_VYRES_OK);
    EXPECT_EQ(found, top[4]);
    ASSERT_EQ(doc.FindNodeByName(found, "SNOM_PHONE_PROFILE", K_VYXML_NODE), K_VYRES_OK);
    CVyXMLData* identifier = nullptr;
    ASSERT_EQ(VyXMLFindAttribute(identifier, found, "identifier"), K_VYRES_OK);
    EXPECT_EQ(identifier->GetContent(), "snom-000413A0B1C2");
    ASSERT_EQ(doc.FindNodeByName(found, "location", K_VYXML_ANY), K_VYRES_OK);
    std::string decoded;
    EXPECT_EQ(found->GetDecodedContent(decoded), "Stra\xDF" "e 1 \xA7 4");

    CVyXMLData* handler = nullptr;
    ASSERT_EQ(doc.FindNodeByName(handler, "SNOM_PHONE_PROFILE_HANDLER", K_VYXML_NODE), K_VYRES_OK);
    std::vector<std::string> displayNames;
    for (CVyXMLData* child : *handler->GetChildList()) {
        if (child->GetKind() != K_VYXML_NODE) continue;
        CVyXMLData* name = nullptr;
        ASSERT_EQ(static_cast<CVyXMLDataNode*>(child)->FindChildElement(name, "displayname"), K_VYRES_OK);
        displayNames.push_back(name->GetDecodedContent(decoded));
    }
    EXPECT_EQ(displayNames, (std::vector<std::string>{"Empfang M\xFCller", "B\xFCro \xD6zt\xFCrk &amp; Partner"}));

    const std::string saved = PathOf("saved.xml");
    ASSERT_EQ(doc.SaveToFile(saved), K_VYRES_OK);
    EXPECT_EQ(ReadBytes(saved), ReadBytes(kSettingsPath));
    EXPECT_EQ(doc.GetRoot()->GetText(), "");

    CVyXMLDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromFile(saved), K_VYRES_OK);
    EXPECT_EQ(DumpTree(reloaded.GetRoot()), DumpTree(doc.GetRoot()));
    // A second save of the same tree is identical as well.
    ASSERT_EQ(reloaded.SaveToFile(saved), K_VYRES_OK);
    EXPECT_EQ(ReadBytes(saved), ReadBytes(kSettingsPath));
}

TEST_F(FileTest, LoadErrorsLeaveTheDocumentAsItWas) {
    WriteBytes(PathOf("empty.xml"), "");
    struct Case {
        std::string path;
        VyResult result;
    } cases[] = {
        {PathOf("missing.xml"), K_VYRES_FILEOPEN},
        {PathOf("no-folder/x.xml"), K_VYRES_FILEOPEN},
        {folder.string(), K_VYRES_FILEOPEN},
        {"", K_VYRES_FILEOPEN},
        {PathOf("empty.xml"), K_VYRES_FILEEMPTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CVyXMLDocument doc;
        ASSERT_EQ(doc.Parse("<a>1</a>"), K_VYRES_OK);
        EXPECT_EQ(doc.LoadFromFile(c.path), c.result);
        EXPECT_EQ(doc.GetResult(), c.result);
        EXPECT_EQ(DumpTree(doc.GetRoot()), "root(elem a=\"1\")");
        EXPECT_EQ(doc.GetNodes().size(), 2u);
    }
}

TEST_F(FileTest, LoadRefusesAZeroByteOrUtf16AndLeavesTheDocumentAsItWas) {
    struct Case {
        std::string bytes;
        const char* errorText;
    } cases[] = {
        {std::string("<a>1</a>\0<b>2</b>", 17), "line 1, column 9: the file holds a zero byte."},
        {std::string("\xFF\xFE<\0a\0>\0", 8),
         "The file is UTF-16 text (it starts with a byte-order mark); only single-byte text is read."},
        {std::string("\xFE\xFF\0<\0a\0>", 8),
         "The file is UTF-16 text (it starts with a byte-order mark); only single-byte text is read."},
    };
    for (const Case& c : cases) {
        WriteBytes(PathOf("refused.xml"), c.bytes);
        CVyXMLDocument doc;
        ASSERT_EQ(doc.Parse("<x>0</x>"), K_VYRES_OK);
        EXPECT_EQ(doc.LoadFromFile(PathOf("refused.xml")), K_VYRES_FAIL);
        EXPECT_EQ(doc.GetErrorText(), c.errorText);
        EXPECT_EQ(DumpTree(doc.GetRoot()), "root(elem x=\"0\")");
    }
}

TEST_F(FileTest, SaveRefusesAZeroByteAndLeavesTheOldFile) {
    CVyXMLDocument doc;
    CVyXMLData* element = nullptr;
    ASSERT_EQ(doc.AddChildElement(element, doc.GetOrCreateRoot(), "a", std::string("1\0" "2", 3), false), K_VYRES_OK);
    WriteBytes(PathOf("out.xml"), "<a>old</a>");
    EXPECT_EQ(doc.SaveToFile(PathOf("out.xml")), K_VYRES_FAIL);
    EXPECT_EQ(doc.GetErrorText(), "line 1, column 5: a value holds a zero byte; the file was not written.");
    EXPECT_EQ(ReadBytes(PathOf("out.xml")), "<a>old</a>");
}

TEST_F(FileTest, SaveWritesExactlyTheNodeText) {
    CVyXMLDocument doc;
    CVyXMLData* element = nullptr;
    ASSERT_EQ(doc.AddChildElement(element, doc.GetOrCreateRoot(), "a", "1", false), K_VYRES_OK);
    WriteBytes(PathOf("out.xml"), "an older and much longer content\r\n");
    ASSERT_EQ(doc.SaveToFile(PathOf("out.xml")), K_VYRES_OK);
    EXPECT_EQ(ReadBytes(PathOf("out.xml")), "<a>1</a>");

    CVyXMLData* record = nullptr;
    ASSERT_EQ(doc.CreateNode(record, K_VYXML_NODE), K_VYRES_OK);
    record->SetTagName("r");
    ASSERT_EQ(doc.AppendChild(record, element), K_VYRES_OK);
    ASSERT_EQ(doc.SaveToFile(PathOf("node.xml"), record), K_VYRES_OK);
    EXPECT_EQ(ReadBytes(PathOf("node.xml")), "<r><a>1</a></r>");
    EXPECT_EQ(record->GetText(), "");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"node.xml", "out.xml"}));
}

TEST_F(FileTest, FailedSaveLeavesTheOldFile) {
    const std::string old = "<old>kept</old>";
    WriteBytes(PathOf("target.xml"), old);
    fs::create_directories(folder / "folder.xml");

    CVyXMLDocument good;
    ASSERT_EQ(good.Parse("<new>1</new>"), K_VYRES_OK);
    CVyXMLDocument broken;
    CVyXMLData* attribute = nullptr;
    CVyXMLData* node = nullptr;
    ASSERT_EQ(broken.CreateNode(node, K_VYXML_NODE), K_VYRES_OK);
    node->SetTagName("r");
    ASSERT_EQ(broken.AppendChild(broken.GetOrCreateRoot(), node), K_VYRES_OK);
    ASSERT_EQ(broken.CreateNode(attribute, K_VYXML_ATTRIBUTE), K_VYRES_OK);
    attribute->SetNameAndContent("identifier", "say \"hi\"");
    ASSERT_EQ(broken.AppendChild(node, attribute), K_VYRES_OK);

    struct Case {
        const char* what;
        CVyXMLDocument* doc;
        std::string path;
        VyResult result;
    } cases[] = {
        {"unwritable tree", &broken, PathOf("target.xml"), K_VYRES_FAIL},
        {"target is a folder", &good, PathOf("folder.xml"), K_VYRES_FILEOPEN},
        {"folder missing", &good, PathOf("missing/target.xml"), K_VYRES_FILEOPEN},
        {"empty path", &good, "", K_VYRES_FILEOPEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.doc->SaveToFile(c.path), c.result);
        EXPECT_EQ(c.doc->GetResult(), c.result);
        EXPECT_FALSE(c.doc->GetErrorText().empty());
        EXPECT_EQ(c.doc->GetRoot()->GetText(), "");
    }
    EXPECT_EQ(ReadBytes(PathOf("target.xml")), old);
    EXPECT_TRUE(fs::is_directory(folder / "folder.xml"));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"folder.xml", "target.xml"}));  // no temporary left
}

TEST_F(FileTest, SaveOfANodeOfAnotherDocumentIsRefused) {
    CVyXMLDocument doc;
    CVyXMLDocument other;
    EXPECT_EQ(doc.SaveToFile(PathOf("x.xml"), other.GetOrCreateRoot()), K_VYRES_POINTER);
    EXPECT_TRUE(FolderEntries().empty());
}

}  // namespace
