// Default-settings files: "loadskin" restores a named file of the
// "default-settings" folder into the object-defaults registry; "saveskin"
// writes the registry under the name typed in the dialog.
#include "app/defaults/default_settings.h"
#include "app/interface/jmenu_records.h"
#include "app/startup/startup_stubs.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/objectdefaults.h"
#include "support/atom_builders.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using zov_test::S;

namespace {

// The dialog's answer: 1 and the text, or 0 (cancelled).
long g_answer = 1;
char g_typed[64] = "mine";

}

// C linkage and a place outside the unnamed namespace let code in other translation units link to
// this definition. The text is handed out whatever the answer is, so a cancel can be told only
// from the 0 that is returned.
extern "C" long cocoa_utils_textdialog(const char *, const char *, const char *, long, char **textout,
                                               long *)
{
    if (textout)
        *textout = g_typed;
    return g_answer;
}

namespace {

class default_settings_test : public ::testing::Test {
protected:
    // The kernel must be up before the registry is fetched and its editor registered. The registry
    // is static and shared by the tests of the suite, so a value loaded by one test is still there
    // for the next.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        registry = defaults_getinstance();
        defaults_register_editor(class_findbyname(_sym_nobox, gensym("defaults")));
    }
    void SetUp() override
    {
        // The folder has to exist before it goes on the search path. Each test has its own home,
        // so a folder remembered from the previous test must be forgotten too, or the messages
        // would work on a directory that is gone.
        std::filesystem::create_directories(home / "default-settings");
        zov_test::search_path_set({home / "default-settings"});
        default_settings_forget_folder();
    }
    // Runs while home still exists, so the search path is emptied before the directory it names
    // goes away with the fixture.
    void TearDown() override { zov_test::search_path_set({}); }
    // Reaches the registry by message name, as a menu command would, so the tests cover the
    // binding of the selector as well as the work behind it. Without args the count passed is 0.
    static t_zov_err send(const char *selector, std::vector<t_atom> args = {})
    {
        t_atom rv;
        return object_method_typed(registry, gensym(selector), static_cast<long>(args.size()), args.data(), &rv);
    }

    static inline t_object *registry = nullptr;
    // A member rather than a static: a mine.zovdefaults written by one test cannot satisfy another
    // test's check.
    zov_test::temp_home home;
};

TEST_F(default_settings_test, loadskin_restores_the_named_file)
{
    ASSERT_NE(registry, nullptr);
    // The message below names only "bright"; the .zovdefaults ending is left for loadskin to
    // supply. The file sets a single key, so the value 7 can have come from nowhere else.
    zov_test::write_file(home / "default-settings/bright.zovdefaults", "{\"defaults\": {\"h61setting\": 7}}");
    send("loadskin", {S("bright")});
    EXPECT_EQ(object_attr_getlong(registry, gensym("h61setting")), 7);
    // A missing file changes nothing.
    send("loadskin", {S("missing")});
    EXPECT_EQ(object_attr_getlong(registry, gensym("h61setting")), 7);
}

TEST_F(default_settings_test, saveskin_writes_the_typed_name_and_a_cancel_writes_nothing)
{
    ASSERT_NE(registry, nullptr);
    g_answer = 0;
    send("saveskin");
    // The dialog still handed out "mine" here, so this fails if saveskin looks at the text and not
    // at the answer.
    EXPECT_FALSE(std::filesystem::exists(home / "default-settings/mine.zovdefaults"));
    g_answer = 1;
    send("saveskin");
    const std::string text = zov_test::read_file(home / "default-settings/mine.zovdefaults");
    EXPECT_NE(text.find("\"defaults\""), std::string::npos) << text;
}

// Counts how often the list of settings files is filled.
struct skin_lister {
    // The object header comes first so that the block from object_alloc can be used both as a
    // t_object and as a skin_lister.
    t_object ob;
    long fills;
};

void skin_lister_fill(skin_lister *x, t_jmenu *, t_jcommand *)
{
    ++x->fills;
}

TEST_F(default_settings_test, saveskin_has_the_list_of_files_to_load_rebuilt_and_a_cancel_leaves_it)
{
    jmenu_init();
    t_class *c = class_new("dst_skinlister", nullptr, nullptr, sizeof(skin_lister), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(skin_lister_fill), "listskins", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    auto *lister = static_cast<skin_lister *>(object_alloc(c));
    // The command below names its target by symbol, "dst_skins", and the message to send,
    // "listskins". This binding is what leads that pair to the lister, so it must be in place
    // before the command is added to a menu.
    zov_test::name_binding bound("dst_skins", lister);
    t_jcommand *load = jcommand_new(gensym("loadskin"), gensym("Load"), gensym("owner"), gensym("dst_skins"),
                                    gensym("listskins"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *menu = jmenu_new(gensym("dst_menu"), gensym("Load"), nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0, 0, 0, nullptr);
    jmenu_add(menu, load);
    // Adding the command already fills the list once. The later counts build on this 1: a
    // cancelled save leaves it there and a completed one makes it 2.
    ASSERT_EQ(lister->fills, 1);
    g_answer = 0;
    send("saveskin");
    EXPECT_EQ(lister->fills, 1);
    g_answer = 1;
    send("saveskin");
    EXPECT_EQ(lister->fills, 2);
    // The menu goes first, while the object that fills it is still alive.
    object_free(menu);
    object_free(lister);
}

}
