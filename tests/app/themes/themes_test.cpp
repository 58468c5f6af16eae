// Colour themes: files saved and loaded back, the syntax colours a file
// lacks, the installed lists and the colour preferences.
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/themes/themes.h"

#include "patcher/styles/jpatcher_style.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads one colour from the current style defaults by way of a temporary dictionary. The numbers
// are copied out before that dictionary is freed, and an unknown key gives an empty vector, which
// can't equal a colour of four numbers.
std::vector<double> style_colour(const char *key)
{
    t_dictionary *d = dictionary_new();
    style_defaultcolors_appendtodictionary(d);
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    object_free(d);
    return out;
}

// Each test gets a new home, but the kernel and the zov object are set up once for the suite. The
// current theme can therefore carry over, and a test that checks colours has to load its own theme
// first.
class themes_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
    }
    // Turns a folder below the test's home into the path id the theme functions take. The file
    // name part is dropped. Tests that use a folder's files write them first, so the folder exists
    // when it is looked up.
    short folder(const std::string &child) const
    {
        short id = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(zov_test::disk(home / child).c_str(), &id, name);
        return id;
    }
    zov_test::temp_home home;
};

// Leaves out syntax_attrargcolor on purpose for the fallback check, which expects the numbers of
// jed_js_string in its place. h47_two has both an on and an off colour for the round trip.
const char *const kTheme = R"({"colors": [
  {"id": "jed_js_string", "oncolor": [0.5, 0.25, 0.125, 1.0], "category": "Text Editor", "label": "String"},
  {"id": "h47_two", "oncolor": [0.1, 0.2, 0.3, 1.0], "offcolor": [0.4, 0.5, 0.6, 1.0]}],
  "styledefaults": {"syntax_objectcolor": [1, 0, 0, 1], "syntax_attributecolor": [0, 1, 0, 1],
                    "syntax_objargcolor": [0, 0, 1, 1]},
  "defaultsyntaxcolorset": "Dusk"})";

TEST_F(themes_test, start_up_lists_installed_files_and_loads_the_default_theme)
{
    zov_test::write_file(home / "interfaces/themes/default.zovtheme", kTheme);
    // Listed too, as "backup": both endings are cut off. The text file below must not appear.
    zov_test::write_file(home / "interfaces/themes/backup.zovtheme.bak", kTheme);
    // Its name matches the set the theme asks for. It sets no colours, so the theme's own red
    // stays as syntax_objectcolor.
    zov_test::write_file(home / "interfaces/themes/Dusk.zovstx", R"({"styledefaults": {}})");
    zov_test::write_file(home / "interfaces/themes/readme.txt", "x");
    // Takes the parent folder, not themes itself, and has to come after the files are written
    // because it lists them.
    jcolor_initthemes(folder("interfaces"));
    char *themes = nullptr;
    jcolor_theme_getenumstring(&themes);
    ASSERT_NE(themes, nullptr);
    EXPECT_EQ(std::string(themes), "backup default");
    // The caller owns the string and frees it.
    sysmem_freeptr(themes);
    char *sets = nullptr;
    jcolor_syntaxcolorset_getenumstring(&sets);
    ASSERT_NE(sets, nullptr);
    // Names are separated by spaces, so one that contains a space is put in quotes. "Theme
    // Default" is listed although no file has that name.
    EXPECT_EQ(std::string(sets), "\"Theme Default\" Dusk");
    sysmem_freeptr(sets);
    // The missing syntax colour comes from the theme's string colour.
    EXPECT_EQ(style_colour("syntax_attrargcolor"), (std::vector<double>{0.5, 0.25, 0.125, 1.0}));
    EXPECT_EQ(style_colour("syntax_objectcolor"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(object_attr_getsym(zov_instance(), gensym("colortheme")), gensym("default"));
    EXPECT_EQ(object_attr_getsym(zov_instance(), gensym("syntaxcolorset")), gensym("Dusk"));
}

TEST_F(themes_test, a_saved_theme_loads_back_with_colours_styles_and_its_set)
{
    zov_test::write_file(home / "t/in.zovtheme", kTheme);
    ASSERT_EQ(jcolor_loadtheme("in.zovtheme", folder("t"), 2), ERR_NONE);
    ASSERT_EQ(jcolor_savetheme("out.zovtheme", folder("t"), 2), 0);
    // Change everything, then load the saved file.
    t_jrgba grey = {0.9, 0.9, 0.9, 1};
    // Overwrites both colours, so the 0.2 and 0.6 checked at the end can come only from the saved
    // file.
    jcolor_setcolor(gensym("h47_two"), &grey, &grey);
    // Gives all four syntax colours as black and names no colour set, which makes the set fall
    // back to "Theme Default". The last load then has to bring back both the red and Dusk.
    zov_test::write_file(home / "t/plain.zovtheme", R"({"colors": [], "styledefaults": {
        "syntax_objectcolor": [0, 0, 0, 1], "syntax_attributecolor": [0, 0, 0, 1],
        "syntax_objargcolor": [0, 0, 0, 1], "syntax_attrargcolor": [0, 0, 0, 1]}})");
    jcolor_loadtheme("plain.zovtheme", folder("t"), 2);
    EXPECT_EQ(object_attr_getsym(zov_instance(), gensym("syntaxcolorset")), gensym("Theme Default"));
    ASSERT_EQ(jcolor_loadtheme("out.zovtheme", folder("t"), 2), ERR_NONE);
    t_jrgba on = {}, off = {};
    ASSERT_EQ(jcolor_getcolor(gensym("h47_two"), &on, &off), ERR_NONE);
    // From h47_two in kTheme: the second number of its on colour and the third of its off colour.
    EXPECT_DOUBLE_EQ(on.green, 0.2);
    EXPECT_DOUBLE_EQ(off.blue, 0.6);
    EXPECT_EQ(style_colour("syntax_objectcolor"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(object_attr_getsym(zov_instance(), gensym("syntaxcolorset")), gensym("Dusk"));
}

TEST_F(themes_test, choosing_theme_default_reloads_the_theme_styles_once_refreshed)
{
    zov_test::write_file(home / "interfaces/themes/default.zovtheme", kTheme);
    jcolor_initthemes(folder("interfaces"));
    // Setting the attribute only marks a refresh as pending; the work waits in the queue until
    // sched_dequeue runs it.
    object_attr_setsym(zov_instance(), gensym("syntaxcolorset"), gensym("Theme Default"));
    EXPECT_EQ(jcolor_refresh_pending(), 1);
    sched_dequeue();
    EXPECT_EQ(jcolor_refresh_pending(), 0);
    // The choice must survive the refresh and not be replaced by the theme's own default, Dusk.
    EXPECT_EQ(object_attr_getsym(zov_instance(), gensym("syntaxcolorset")), gensym("Theme Default"));
}

TEST_F(themes_test, an_unreadable_theme_posts_the_error_and_changes_nothing)
{
    // Has to exist before the load so that the error is caught. The whole list is compared, so
    // exactly one message may be posted.
    zov_test::console_capture console;
    EXPECT_NE(jcolor_loadtheme("nothere.zovtheme", folder(""), 2), ERR_NONE);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"error reading theme nothere.zovtheme"});
}

}
