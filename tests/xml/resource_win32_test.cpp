// LoadFromResource reads a resource of the module that holds the code (here the test
// program, which links the library statically; test_resources.rc).
#include <gtest/gtest.h>

#include "tree_dump.h"
#include "xml/document.h"

namespace {

TEST(ResourceTest, LoadsTheSettingsResource) {
    CVyXMLDocument fromResource;
    ASSERT_EQ(fromResource.LoadFromResource("XMLFILE", "SETTINGS"), K_VYRES_OK);
    CVyXMLDocument fromFile;
    ASSERT_EQ(fromFile.LoadFromFile(std::string(VY_TEST_DATA_DIR) + "/settings.xml"), K_VYRES_OK);
    EXPECT_EQ(DumpTree(fromResource.GetRoot()), DumpTree(fromFile.GetRoot()));
    CVyXMLData* found = nullptr;
    EXPECT_EQ(fromResource.FindNodeByName(found, "SNOM_PHONE_PROFILE_HANDLER", K_VYXML_NODE), K_VYRES_OK);
}

TEST(ResourceTest, UnknownResourceIsNotFound) {
    CVyXMLDocument doc;
    ASSERT_EQ(doc.Parse("<a>1</a>"), K_VYRES_OK);
    EXPECT_EQ(doc.LoadFromResource("XMLFILE", "NO_SUCH_RESOURCE"), K_VYRES_FILEOPEN);
    EXPECT_EQ(doc.LoadFromResource("NO_SUCH_TYPE", "SETTINGS"), K_VYRES_FILEOPEN);
    EXPECT_EQ(doc.GetResult(), K_VYRES_FILEOPEN);
    EXPECT_EQ(DumpTree(doc.GetRoot()), "root(elem a=\"1\")");
}

}  // namespace
