// The panels' logic without a window: patterns, the open filter, the save
// type menu, saved names and the type record, over a scripted presenter.
#include "app/dialogs/alerts.h"
#include "app/object/zov_object.h"
#include "app/platform/file_panels.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Packs four characters into one number, the first in the highest byte: "ABCD" gives 0x41424344.
// The array size of 5 counts the terminator, so a literal of another length doesn't compile. Going
// through unsigned char keeps a character above 127 from spreading its sign into the higher bytes.
constexpr uint32_t code(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8 | static_cast<unsigned char>(s[3]);
}

// The last request a panel made, kept so that a test can check what the user would have been
// shown.
panel_request s_asked;
// What the scripted user answers. With no paths it stands for a cancelled panel.
panel_answer s_answer;
// The answer to the question about replacing a file: 0 lets the save go on, -1 stops it.
int s_replace = -1;

panel_answer present(const panel_request &r)
{
    s_asked = r;
    return s_answer;
}

int replace_question(const alert_request &)
{
    return s_replace;
}

// Sends a "fileformat" message to the object bound to the symbol "zov", so that object must exist
// first. The atoms are suffix, type code, a zero and the description.
void format(const char *suffix, const char *type, const char *description)
{
    t_atom a[4];
    atom_setsym(a, gensym(suffix));
    atom_setsym(a + 1, gensym(type));
    atom_setlong(a + 2, 0);
    atom_setsym(a + 3, gensym(description));
    object_method_typed(gensym("zov")->s_thing, gensym("fileformat"), 4, a, nullptr);
}

// Builds a list whose entries are type codes, marked by kind 0. The caller keeps the count within
// the size of ftl_entries.
t_filetypelist list_of(std::initializer_list<uint32_t> types)
{
    t_filetypelist l = {};
    for (uint32_t t : types) {
        l.ftl_entries[l.ftl_count].ft_kind = 0;
        l.ftl_entries[l.ftl_count++].ft_u.ft_type = t;
    }
    return l;
}

class file_panels_test : public ::testing::Test {
protected:
    // Runs once for the suite. The formats can be registered only after m_obj_init. The first two
    // share a description on purpose, which the save menu test relies on.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        format(".aaa", "AAAA", "Alpha file");
        format(".aab", "AAAB", "Alpha file");
        format(".bbb", "BBBB", "Beta file");
    }
    void SetUp() override
    {
        file_panels_setpresenter(present);
        alerts_setpresenters(replace_question, nullptr);
        // The answers are globals, so they are set back before each test to keep one test's script
        // out of the next.
        s_answer = {};
        s_replace = -1;
    }
    void TearDown() override
    {
        file_panels_setpresenter(nullptr);
        alerts_setpresenters(nullptr, nullptr);
    }
    // Panels speak the system's own path names.
    std::string at(const std::string &child) const { return home / child; }
    // The path id of a folder in the temporary home, for comparing with the ids the dialogs
    // return. The name part is not needed here.
    short folder(const std::string &child) const
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(zov_test::disk(home / child).c_str(), &id, name);
        return id;
    }
    zov_test::temp_home home;
};

TEST_F(file_panels_test, type_lists_become_patterns_and_filters)
{
    t_filetypelist l = list_of({code("AAAA"), code("BBBB")});
    // A suffix entry has kind 1 and is added by hand, since list_of makes type codes only. It
    // becomes a pattern directly, without a registered format.
    l.ftl_entries[l.ftl_count].ft_kind = 1;
    l.ftl_entries[l.ftl_count++].ft_u.ft_suffix = gensym(".zdev");
    char patterns[1024];
    cocoa_utils_typelist_topatterns(&l, patterns);
    EXPECT_STREQ(patterns, "*.aaa,*.bbb,*.zdev");
    // Commas, colons and semicolons all separate, blanks around a pattern are dropped, and the
    // empty pieces after the last one give no filter.
    EXPECT_EQ(panel_filters(" *.a , *.b:*.c;; "), (std::vector<std::string>{"*.a", "*.b", "*.c"}));
    t_filetypelist empty = {};
    // The buffer still holds the earlier patterns, so this also shows that an empty list clears
    // it.
    cocoa_utils_typelist_topatterns(&empty, patterns);
    EXPECT_STREQ(patterns, "");
}

TEST_F(file_panels_test, open_filter_shows_matches_folders_and_links_but_not_packages_or_loops)
{
    zov_test::write_file(home / "f/one.AAA", "x");
    zov_test::write_file(home / "f/two.bbb", "x");
    fs::create_directories(home / "f/sub");
    fs::create_directories(home / "f/Thing.zvo");
    fs::create_directories(home / "f/Match.aaa.zvo");
    fs::create_symlink(home / "f/sub", home / "f/tosub");
    fs::create_symlink(home / "f/one.AAA", home / "f/toone");
    // A link to itself has no target to judge, and is expected to be hidden.
    fs::create_symlink(home / "f/loop", home / "f/loop");
    const std::vector<std::string> filters = {"*.aaa", "*.aaa.zvo"};
    // one.AAA shows that case doesn't matter. A .zvo folder is judged by its name like a file, so
    // Match.aaa.zvo passes through the second filter while Thing.zvo does not. The link toone
    // matches no filter by its own name, but its target does.
    const struct {
        const char *name;
        bool shown;
    } rows[] = {{"one.AAA", true},  {"two.bbb", false}, {"sub", true},  {"Thing.zvo", false},
                {"Match.aaa.zvo", true}, {"tosub", true}, {"toone", true}, {"loop", false}};
    for (const auto &r : rows)
        EXPECT_EQ(panel_shows(at("f/" + std::string(r.name)), filters), r.shown) << r.name;
    EXPECT_TRUE(panel_shows(at("f/two.bbb"), {}));
}

TEST_F(file_panels_test, save_menu_merges_shared_descriptions_and_follows_the_default_name)
{
    t_filetypelist l = list_of({code("AAAA"), code("AAAB"), code("BBBB")});
    std::vector<panel_type> menu = panel_type_menu(&l, "doc.bbb");
    ASSERT_EQ(menu.size(), 2u);
    // The list begins with the Alpha types, but the default name ends in .bbb, so the Beta entry
    // moves to the front.
    EXPECT_EQ(menu[0].description, "Beta file");
    EXPECT_EQ(menu[1].extensions, (std::vector<std::string>{"aaa", "aab"}));
    EXPECT_EQ(panel_complete_description(menu[1]), "Alpha file (*.aaa, *.aab)");
    t_filetypelist text = list_of({code("TEXT")});
    EXPECT_TRUE(panel_type_menu(&text, "x.txt").empty());
    // The two Alpha types share a menu entry, yet the extension still tells them apart. One that
    // isn't in the menu gives a type of 0.
    EXPECT_EQ(panel_type_for_extension(menu, "aab").ft_u.ft_type, code("AAAB"));
    EXPECT_EQ(panel_type_for_extension(menu, "zzz").ft_u.ft_type, 0u);
}

TEST_F(file_panels_test, a_saved_name_gets_the_types_extension_and_replacing_asks)
{
    fs::create_directories(home / "s");
    t_filetypelist l = list_of({code("AAAA"), code("BBBB")});
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_filetype record = {};
    s_answer.paths = {at("s/report")};
    // An index into the menu as it was shown. The default name report.bbb puts Beta at 0 and Alpha
    // at 1, so the answer "report" is saved as report.aaa with type AAAA.
    s_answer.type = 1;
    ASSERT_EQ(cocoa_utils_savedialog_filetypelist(nullptr, name, &path, &record, &l, 0, "report.bbb", "Save As",
                                                  "Choose a place", 1),
              0);
    EXPECT_STREQ(name, "report.aaa");
    EXPECT_EQ(path, folder("s"));
    EXPECT_EQ(record.ft_u.ft_type, code("AAAA"));
    // The default name opened without its extension, the matching type first.
    EXPECT_EQ(s_asked.filename, "report");
    EXPECT_EQ(s_asked.types[0].description, "Beta file (*.bbb)");
    EXPECT_EQ(s_asked.message, "Choose a place");

    zov_test::write_file(home / "s/report.aaa", "old");
    s_answer.paths = {at("s/report.aaa")};
    // The default name "r" has no extension, so the menu keeps the list's order and 0 is Alpha.
    // The chosen name ends in .aaa already and now exists, which brings up the question about
    // replacing.
    s_answer.type = 0;
    EXPECT_EQ(cocoa_utils_savedialog_filetypelist(nullptr, name, &path, &record, &l, 0, "r", "", "", 1), -1);
    s_replace = 0;
    EXPECT_EQ(cocoa_utils_savedialog_filetypelist(nullptr, name, &path, &record, &l, 0, "r", "", "", 1), 0);
    // Replacing is still allowed at this point, so the -1 comes from the empty answer alone.
    s_answer.paths.clear();
    EXPECT_EQ(cocoa_utils_savedialog_filetypelist(nullptr, name, &path, &record, &l, 0, "r", "", "", 1), -1);
}

TEST_F(file_panels_test, text_saves_accept_any_name_and_report_the_text_entry)
{
    fs::create_directories(home / "t");
    t_filetypelist l = list_of({code("TEXT")});
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_filetype record = {};
    s_answer.paths = {at("t/notes.md")};
    // A TEXT list offers no type menu, so the .md ending stays both in the name proposed and in
    // the name returned, and the record gets the TEXT code.
    ASSERT_EQ(cocoa_utils_savedialog_filetypelist(nullptr, name, &path, &record, &l, 0, "notes.md", "", "", 1), 0);
    EXPECT_STREQ(name, "notes.md");
    EXPECT_EQ(record.ft_u.ft_type, code("TEXT"));
    EXPECT_TRUE(s_asked.types.empty());
    EXPECT_EQ(s_asked.filename, "notes.md");
}

TEST_F(file_panels_test, open_forms_split_the_choice_and_a_folder_is_a_fold_record)
{
    zov_test::write_file(home / "o/pick.bbb", "x");
    fs::create_directories(home / "o/dir");
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    uint32_t type = code("BBBB");
    const uint32_t types[] = {code("BBBB")};
    s_answer.paths = {at("o/pick.bbb")};
    ASSERT_EQ(cocoa_utils_openfiledialog("Open", folder("o"), name, &path, &type, types, 1, 0), 0);
    EXPECT_STREQ(name, "pick.bbb");
    EXPECT_EQ(path, folder("o"));
    EXPECT_EQ(type, code("BBBB"));
    // The type codes handed in reach the panel as patterns, and the starting folder's id as a
    // system path.
    EXPECT_EQ(s_asked.filters, (std::vector<std::string>{"*.bbb"}));
    EXPECT_EQ(s_asked.folder, at("o"));

    linklist *chosen = nullptr;
    s_answer.paths = {at("o/dir"), at("o/pick.bbb")};
    ASSERT_EQ(cocoa_utils_openmultiplefiledialog("", 0, &chosen, nullptr, nullptr, 0, 7), 0);
    ASSERT_NE(chosen, nullptr);
    auto *first = static_cast<t_panel_item *>(linklist_getindex(chosen, 0));
    auto *second = static_cast<t_panel_item *>(linklist_getindex(chosen, 1));
    // A chosen folder has no file name to report, so its name is empty and its type is "fold". The
    // file after it keeps its name and gets the type its extension is registered for.
    EXPECT_STREQ(first->name, "");
    EXPECT_EQ(first->type, code("fold"));
    EXPECT_STREQ(second->name, "pick.bbb");
    EXPECT_EQ(second->type, code("BBBB"));
    // The list belongs to the caller once the dialog has returned it.
    object_free(chosen);
    s_answer.paths.clear();
    // A cancelled panel returns 1. The pointer still holds the address of the list just freed, so
    // the check below shows that the dialog resets it.
    EXPECT_EQ(cocoa_utils_openmultiplefiledialog("", 0, &chosen, nullptr, nullptr, 0, 7), 1);
    EXPECT_EQ(chosen, nullptr);
}

}
