#include "patcher/documents/localize.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const char *const kElements = R"({
  "zovelements": [
    { "class": "jpatchercontroller",
      "elements": [
        { "id": "move", "label": "Move Objects" },
        { "id": "align", "label": "Align" },
        { "id": "move", "label": "Move" },
        { "id": "nolabel" },
        { "label": "No Id" },
        "not a dictionary"
      ] },
    { "elements": [ { "id": "orphan", "label": "No Class" } ] },
    { "class": "jinspector", "elements": [ { "id": "color", "label": "Colour" } ] },
    { "class": "jinspector" },
    { "class": "jdrag", "elements": [ { "id": "copy", "label": "Copy" } ] }
  ]
})";

// The text and result of a lookup, "text/-1" style.
std::string lookup(const char *cls, const char *key)
{
    t_symbol *text = nullptr;
    t_zov_err err = localize_lookupstring(gensym(cls), gensym(key), &text);
    return std::string(text ? text->s_name : "(null)") + "/" + std::to_string(err);
}

// Runs first: start-up has not found an "interfaces" folder yet.
TEST(LocalizeWithoutTableTest, readers_add_nothing)
{
    zov_test::kernel_init();
    zov_test::temp_folder tmp;
    zov_test::write_file(tmp / "interfaces/zovelements.json", kElements);
    EXPECT_EQ(localize_interface_fromjsonfile("zovelements.json", zov_test::folder_id(tmp / "interfaces")), -1);
    t_dictionary *entry = dictionary_sprintf("@class jdrag");
    localize_class_fromdictionary(entry);
    object_free(entry);
    EXPECT_EQ(lookup("jpatchercontroller", "move"), "move/-1");
    EXPECT_EQ(lookup("jdrag", "copy"), "copy/-1");
    zov_test::search_path_set({tmp / "other"});
    localize_init();
    EXPECT_EQ(localize_interface_fromjsonfile("zovelements.json", zov_test::folder_id(tmp / "interfaces")), -1)
        << "a search path without an interfaces folder makes no table";
}

class LocalizeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        zov_test::write_file(tmp / "interfaces/zovelements.json", kElements);
        zov_test::search_path_set({tmp / "interfaces"});
    }
    void TearDown() override
    {
        translation_core_map(nullptr);
        if (translations)
            object_free(translations);
        zov_test::search_path_set({});
    }

    zov_test::temp_folder tmp;
    hashtab *translations = nullptr;
};

TEST_F(LocalizeTest, start_up_reads_the_elements_of_the_interfaces_folder)
{
    localize_init();
    EXPECT_EQ(lookup("jpatchercontroller", "align"), "Align/0");
    EXPECT_EQ(lookup("jinspector", "color"), "color/-1")
        << "a later entry of the same class replaces its table";
    EXPECT_EQ(lookup("jdrag", "copy"), "Copy/0");
}

TEST_F(LocalizeTest, later_elements_replace_and_elements_without_label_give_the_key)
{
    localize_init();
    EXPECT_EQ(lookup("jpatchercontroller", "move"), "Move/0");
    EXPECT_EQ(lookup("jpatchercontroller", "nolabel"), "nolabel/-1");
    EXPECT_EQ(lookup("jpatchercontroller", "No Id"), "No Id/-1");
    EXPECT_EQ(lookup("jpatchercontroller", "orphan"), "orphan/-1");
    EXPECT_EQ(lookup("nosuchclass", "move"), "move/-1");
    EXPECT_EQ(lookup("JPatcherController", "move"), "move/-1");
}

TEST_F(LocalizeTest, labels_are_translated_as_they_are_read)
{
    translations = hashtab_new(0);
    hashtab_flags(translations, 2);
    hashtab_storesym(translations, gensym("Copy"), gensym("Kopieren"));
    translation_core_map(translations);
    localize_init();
    EXPECT_EQ(lookup("jdrag", "copy"), "Kopieren/0");
}

TEST_F(LocalizeTest, files_that_do_not_parse_add_nothing)
{
    localize_init();
    zov_test::write_file(tmp / "interfaces/broken.json", R"({ "zovelements": [ { "class": "jdrag", )");
    EXPECT_NE(localize_interface_fromjsonfile("broken.json", zov_test::folder_id(tmp / "interfaces")), 0);
    EXPECT_NE(localize_interface_fromjsonfile("absent.json", zov_test::folder_id(tmp / "interfaces")), 0);
    EXPECT_EQ(lookup("jdrag", "copy"), "Copy/0");
}

TEST_F(LocalizeTest, a_class_entry_replaces_the_earlier_table_of_its_class)
{
    localize_init();
    t_dictionary *entry = dictionary_sprintf("@class jdrag");
    localize_class_fromdictionary(entry);
    object_free(entry);
    EXPECT_EQ(lookup("jdrag", "copy"), "copy/-1");
    EXPECT_EQ(lookup("jpatchercontroller", "align"), "Align/0");
}

TEST_F(LocalizeTest, an_interfaces_folder_without_the_file_gives_an_empty_table)
{
    std::filesystem::remove(tmp / "interfaces/zovelements.json");
    localize_init();
    EXPECT_EQ(lookup("jdrag", "copy"), "copy/-1");
    zov_test::write_file(tmp / "interfaces/zovelements.json", kElements);
    EXPECT_EQ(localize_interface_fromjsonfile("zovelements.json", zov_test::folder_id(tmp / "interfaces")), 0);
    EXPECT_EQ(lookup("jdrag", "copy"), "Copy/0");
}

} // namespace
