/*
 * Checks the interface colour editor against the theme colour table: the attributes it offers for
 * each colour, the files it saves and loads, its file filter and its prompt for a name. The suite
 * adds its own cetest_ colours once, some before and some after the editor's class is set up. The
 * table and the editor instance are shared by all tests, so the set-up of each test empties the
 * preferences folder and restores cetest_text. Loading is judged by reading the table, not the
 * editor.
 */
#include "graphics/colortools/coloreditor.h"
#include "patcher/styles/style.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zov_colortools;

namespace {

// Made before the kernel starts and kept until the process ends. SetUp deletes everything in the
// preferences folder, so the temporary home must be in place before that folder is looked up.
zov_test::temp_home *g_home = nullptr;

// Listens to the theme table's "color_modified".
struct colour_listener {
    t_object ob;
    int calls;
};
t_class *s_listener_class = nullptr;

void listener_notify(colour_listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    // Other messages are left out of the count, so a test can expect an exact number of colour
    // changes.
    if (msg == gensym("color_modified"))
        ++x->calls;
}

std::string folder_of(short path)
{
    // An empty file name makes the path call return the folder itself.
    char name[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(path, "", name);
    return name;
}

t_jrgba colour(double r, double g, double b, double a)
{
    return {r, g, b, a};
}

class coloreditor_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!g_home)
            g_home = new zov_test::temp_home;
        zov_test::kernel_init();
        jcolor_initclass();
        t_jrgba on = colour(0.1, 0.2, 0.3, 1), off = colour(0.4, 0.5, 0.6, 1);
        jcolor_new(gensym("cetest_text"), &on, &off, 0, "Test Text", "Testing", nullptr);
        // An off colour is passed here too, but the flag means that no cetest_plain_off attribute
        // may appear.
        jcolor_new(gensym("cetest_plain"), &on, &off, JCOLOR_FLAG_NOOFFCOLOR, nullptr, nullptr, nullptr);
        coloreditor_initclass();
        // The start-up reads the interface colours after the class is registered.
        jcolor_new(gensym("cetest_late_b"), &on, &off, 0, "Late B", "Testing", nullptr);
        // Late A is made after Late B, so creation order and alphabetical order differ for this
        // pair.
        jcolor_new(gensym("cetest_late_a"), &on, &off, JCOLOR_FLAG_NOOFFCOLOR, "Late A", "Testing", nullptr);
        s_listener_class = class_new("cetest_listener", nullptr, nullptr, sizeof(colour_listener), nullptr, 0, 0);
        class_addmethod(s_listener_class, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_listener_class);
    }
    void SetUp() override
    {
        // The loop below deletes the folders inside the preferences folder, so what the editor
        // remembers of them is dropped first.
        coloreditor_forgetfolders();
        short prefs = 0;
        // A failed assertion returns from SetUp, so the deleting loop never runs on a folder id
        // that was not filled in.
        ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
        for (const auto &entry : fs::directory_iterator(folder_of(prefs)))
            fs::remove_all(entry.path());
        // Tests change cetest_text in the shared table. No other colour is restored here, so a
        // test that changes another one must put it back itself.
        t_jrgba on = colour(0.1, 0.2, 0.3, 1), off = colour(0.4, 0.5, 0.6, 1);
        jcolor_setcolor(gensym("cetest_text"), &on, &off);
        editor = coloreditor_get();
        ASSERT_NE(editor, nullptr);
    }
    static void write(const std::string &path, const std::string &json) { std::ofstream(path) << json; }
    // Reads the table directly, so a load that changed only the editor's own state would not pass.
    static t_jrgba on_of(const char *id)
    {
        t_jrgba on{}, off{};
        jcolor_getcolor(gensym(id), &on, &off);
        return on;
    }
    static t_jrgba off_of(const char *id)
    {
        t_jrgba on{}, off{};
        jcolor_getcolor(gensym(id), &on, &off);
        return off;
    }
    t_object *editor = nullptr;
};

TEST_F(coloreditor_test, one_instance_with_an_attribute_per_colour_and_off_colour)
{
    EXPECT_EQ(coloreditor_get(), editor);
    EXPECT_EQ(gensym("__coloreditor__")->s_thing, editor);
    EXPECT_NE(object_attr_get(editor, gensym("cetest_text")), nullptr);
    EXPECT_NE(object_attr_get(editor, gensym("cetest_text_off")), nullptr);
    EXPECT_NE(object_attr_get(editor, gensym("cetest_plain")), nullptr);
    EXPECT_EQ(object_attr_get(editor, gensym("cetest_plain_off")), nullptr);

    long ac = 0;
    t_atom *av = nullptr;
    // With a zero count and a null pointer the getter allocates the atoms, and the caller frees
    // them.
    ASSERT_EQ(object_attr_getvalueof(editor, gensym("cetest_text_off"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    // Atom 1 is green: 0.5 belongs to the off colour, while the on colour has 0.2, so a mix-up of
    // the two would show.
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 0.5);
    sysmem_freeptr(av);

    t_symbol *title = nullptr;
    object_method(editor, gensym("inspector_title"), &title);
    EXPECT_STREQ(title->s_name, "Interface Colors");
}

// Every theme colour id, in the table's order, ids made after the class
// was registered included.
TEST_F(coloreditor_test, every_theme_colour_is_an_attribute_and_saved_in_the_table_order)
{
    long count = 0;
    t_symbol **names = nullptr;
    jcolor_getnames(&count, &names);
    std::vector<std::string> ids;
    for (long i = 0; i < count; ++i)
        ids.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    // Without this check, a late colour absent from both the table's list and the saved file would
    // go unnoticed, as the two lists would still match.
    ASSERT_NE(std::find(ids.begin(), ids.end(), "cetest_late_b"), ids.end());
    for (const std::string &id : ids)
        EXPECT_NE(object_attr_get(editor, gensym(id.c_str())), nullptr) << id;
    EXPECT_NE(object_attr_get(editor, gensym("cetest_late_b_off")), nullptr);
    EXPECT_EQ(object_attr_get(editor, gensym("cetest_late_a_off")), nullptr);

    ASSERT_EQ(coloreditor_savefile("ordered"), 0);
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("ordered.zovcolors", coloreditor_savefolder(), &d), 0);
    long n = 0;
    t_symbol **keys = nullptr;
    // The keys are needed in the file's order, because the final comparison is by sequence.
    dictionary_getkeys_ordered(d, &n, &keys);
    std::vector<std::string> saved;
    // The file also holds keys that are not colour ids, such as cetest_text_off, so only the ids
    // are kept for the comparison.
    for (long i = 0; i < n; ++i)
        if (std::find(ids.begin(), ids.end(), keys[i]->s_name) != ids.end())
            saved.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    object_free(d);
    EXPECT_EQ(saved, ids);
}

TEST_F(coloreditor_test, saving_writes_every_colour_and_no_fill_keys)
{
    // The name is given without an extension; the editor adds .zovcolors.
    ASSERT_EQ(coloreditor_savefile("dark"), 0);
    const std::string file = folder_of(coloreditor_savefolder()) + "/dark.zovcolors";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(folder_of(coloreditor_savefolder()).find("customized-interfaces"), std::string::npos);
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("dark.zovcolors", coloreditor_savefolder(), &d), 0);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("cetest_text"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 0.3);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("cetest_text_off")));
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &count, &keys);
    for (long i = 0; i < count; ++i)
        EXPECT_EQ(std::string(keys[i]->s_name).find("bgfillcolor_"), std::string::npos) << keys[i]->s_name;
    dictionary_freekeys(d, count, keys);
    object_free(d);
}

TEST_F(coloreditor_test, loading_sets_known_keys_and_skips_short_or_unknown_values)
{
    auto *listener = static_cast<colour_listener *>(object_alloc(s_listener_class));
    ASSERT_NE(listener, nullptr);
    // Attaches the listener to the theme table, so that the table's notifications arrive in
    // listener_notify.
    object_attach_byptr_register(listener, jcolor_table(), gensym("nobox"));
    short folder = coloreditor_savefolder();
    // One entry of each kind: four numbers for a known colour, a single number for a known colour,
    // and four numbers for an unknown id.
    write(folder_of(folder) + "/mixed.zovcolors",
          R"({"cetest_text": [0.9, 0.8, 0.7, 1.0], "cetest_plain": [0.5], "nosuchcolour": [1, 1, 1, 1]})");
    object_method(editor, gensym("loadcolorfile"), gensym("mixed.zovcolors"));
    EXPECT_DOUBLE_EQ(on_of("cetest_text").red, 0.9);
    // The one-number list is skipped whole: red stays at 0.1 and does not become 0.5.
    EXPECT_DOUBLE_EQ(on_of("cetest_plain").red, 0.1);
    // One of the three entries takes effect, and the listener hears of one change.
    EXPECT_EQ(listener->calls, 1);

    // Unreadable or missing files change nothing.
    write(folder_of(folder) + "/broken.zovcolors", "{ nope");
    object_method(editor, gensym("loadcolorfile"), gensym("broken.zovcolors"));
    object_method(editor, gensym("loadcolorfile"), gensym("missing.zovcolors"));
    // The 0.9 comes from mixed.zovcolors and not from the starting 0.1, so this also shows that a
    // failed load does not reset the colours.
    EXPECT_DOUBLE_EQ(on_of("cetest_text").red, 0.9);

    write(folder_of(folder) + "/offonly.zovcolors", R"({"cetest_text_off": [0.25, 0.25, 0.25, 1]})");
    object_method(editor, gensym("loadcolorfile"), gensym("offonly.zovcolors"));
    EXPECT_DOUBLE_EQ(off_of("cetest_text").red, 0.25);
    // An off colour alone in a file leaves the on colour as the earlier load set it.
    EXPECT_DOUBLE_EQ(on_of("cetest_text").red, 0.9);
    // Detached before it is freed, so that the table does not notify a dead object.
    object_detach_byptr(listener, jcolor_table());
    object_free(listener);
}

TEST_F(coloreditor_test, a_saved_file_loads_back_from_the_customized_folder)
{
    ASSERT_EQ(coloreditor_savefile("mine"), 0);
    // Black has green 0, so the 0.2 expected at the end can only have come from the file.
    t_jrgba other = colour(0, 0, 0, 1);
    jcolor_setcolor(gensym("cetest_text"), &other, nullptr);
    object_method(editor, gensym("loadcolorfile"), gensym("mine.zovcolors"));
    EXPECT_DOUBLE_EQ(on_of("cetest_text").green, 0.2);
}

TEST_F(coloreditor_test, the_menu_filter_passes_only_colour_files)
{
    // Zero lets a file into the menu and any other result keeps it out; a null name is kept out as
    // well.
    EXPECT_EQ(coloreditor_filefilter(0, "dark.zovcolors", 0), 0);
    EXPECT_NE(coloreditor_filefilter(0, "dark.json", 0), 0);
    EXPECT_NE(coloreditor_filefilter(0, nullptr, 0), 0);
}

TEST_F(coloreditor_test, without_a_name_nothing_is_saved)
{
    // Stands in for the dialog and answers as a cancelled one does: false, with an empty name.
    coloreditor_set_text_dialog([](const char *title, const char *text, std::string &answer) {
        EXPECT_STREQ(title, "Color Filename");
        EXPECT_STREQ(text, "untitled");
        answer.clear();
        return false;
    });
    object_method(editor, gensym("savecolors"));
    // SetUp emptied the preferences folder, so any file here would come from the cancelled save.
    // is_empty throws on a missing path, so the save folder must exist even when nothing was
    // saved.
    EXPECT_TRUE(fs::is_empty(folder_of(coloreditor_savefolder())));
    coloreditor_set_text_dialog([](const char *, const char *, std::string &answer) {
        answer = "named";
        return true;
    });
    object_method(editor, gensym("savecolors"));
    EXPECT_TRUE(fs::exists(folder_of(coloreditor_savefolder()) + "/named.zovcolors"));
    // The replacement outlives the test, so it is taken out again before another test can meet it.
    coloreditor_set_text_dialog(nullptr);
}

}
