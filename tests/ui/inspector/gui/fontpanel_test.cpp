// The font panel's lists and what it reads from and sets on its targets.
#include "tests/ui/inspector/gui/inspector_fixture.h"
#include "ui/inspector/gui/fontpanel.h"
#include "core/object/messages/dispatch.h"
#include "zov/class_commands.h"
#include "zov/dictionary_text.h"
#include "zov/jgraphics.h"
#include "zov/path.h"
#include "support/temp_home.h"
#include "tests/graphics/draw/draw_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zov_test;

// The names are copied into strings before the key array is released, so the result stays valid
// after the dictionary changes. Their order is the one dictionary_getkeys_ordered gives, and the
// tests lean on it when they compare the front and back of a list.
std::vector<std::string> keys_of(t_dictionary *d)
{
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &count, &keys);
    std::vector<std::string> out;
    for (long i = 0; i < count; ++i)
        out.push_back(keys[i]->s_name);
    dictionary_freekeys(d, count, keys);
    return out;
}

class fontpanel_test : public inspector_fixture {
protected:
    // The panel reads and writes its files in this HOME's preferences folder.
    static void SetUpTestSuite()
    {
        // The temporary home comes first, so the toolkit and the base fixture are set up with it
        // already in place.
        home = new temp_home;
        draw_init(ZOV_TARGET_EDITOR_NODB);  // fixed-width questions read the toolkit's fonts
        inspector_fixture::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        delete home;
        home = nullptr;
    }
    static temp_home *home;
    // Gives an object the three attributes the panel reads. All values go in as text to be parsed:
    // std::to_string prints a double with six decimals, so a size of 12 arrives as "12.000000".
    t_object *target(const char *font, double size, long face)
    {
        t_object *o = new_inspected("fonttarget");
        made.push_back(o);
        object_addattr_parse(o, "fontname", sym("symbol"), 0, font);
        object_addattr_parse(o, "fontsize", sym("float64"), 0, std::to_string(size).c_str());
        object_addattr_parse(o, "fontface", sym("long"), 0, std::to_string(face).c_str());
        return o;
    }
    // Makes the objects the panel's targets, as a client's "set" does.
    void aim(std::vector<t_object *> objects)
    {
        // An empty list is a valid call: it sends a count of 0 and leaves the panel with no
        // targets, which TearDown and the "no targets" check rely on. The count is cast to a
        // pointer because object_method passes its arguments at pointer width.
        std::vector<t_atom> atoms(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            atom_setobj(&atoms[i], objects[i]);
        object_method(fontpanel_getinstance(), sym("set"), reinterpret_cast<void *>(static_cast<long>(atoms.size())),
                      atoms.data(), nullptr);
    }
    void TearDown() override
    {
        // The tests all reach the panel through fontpanel_getinstance, so its targets are dropped
        // before the base fixture tears down and none carry over into the next test.
        aim({});
        inspector_fixture::TearDown();
    }
};

temp_home *fontpanel_test::home = nullptr;

// While a stays the target, each added font replaces the one before, so "One" to "Five" leave only
// "Five". Aiming at b starts a new entry for "Six", and adding "Six" again does not double it.
TEST_F(fontpanel_test, browsing_one_selection_keeps_only_the_last_font_and_twenty_at_most)
{
    t_object *a = target("Arial", 12, 0);
    t_object *b = target("Arial", 12, 0);
    aim({a});
    for (const char *font : {"One", "Two", "Three", "Four", "Five"})
        fontpanel_addrecent(sym(font));
    aim({b});
    fontpanel_addrecent(sym("Six"));
    fontpanel_addrecent(sym("Six"));
    auto recent = keys_of(fontpanel_getrecent(0));
    ASSERT_GE(recent.size(), 2u);
    // Only the last two entries are compared, because the list belongs to the panel and may
    // already hold fonts from before this test.
    EXPECT_EQ(std::vector<std::string>(recent.end() - 2, recent.end()), (std::vector<std::string>{"Five", "Six"}));
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "One"), 0);

    // Switching between b on even passes and a on odd ones keeps the fonts from replacing each
    // other. Font0 to Font24 make 25 additions against a limit of 20, so the first five drop out
    // and Font5 is left at the front.
    for (int i = 0; i < 25; ++i) {
        aim({i % 2 ? a : b});
        fontpanel_addrecent(sym(("Font" + std::to_string(i)).c_str()));
    }
    recent = keys_of(fontpanel_getrecent(0));
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front(), "Font5") << "the oldest left first";
    EXPECT_EQ(recent.back(), "Font24");
}

// The mask has one bit per property: 1 for the name, 2 for the face and 4 for the size. Courier at
// size 9 with face 3 differs from the first target in all three, which gives 1 + 2 + 4 = 7. Name
// and size are still reported when mixed, and come from the first target.
TEST_F(fontpanel_test, the_mixed_mask_names_what_the_targets_do_not_share)
{
    const struct {
        const char *font;
        double size;
        long face;
        long mixed;
    } cases[] = {
        {"Arial", 12, 0, 0}, {"Arial", 14, 0, 4}, {"Courier", 12, 0, 1}, {"Arial", 12, 1, 2}, {"Courier", 9, 3, 7}};
    for (const auto &c : cases) {
        aim({target("Arial", 12, 0), target(c.font, c.size, c.face)});
        const fontpanel_selection f = fontpanel_targetsfont();
        EXPECT_EQ(f.mixed, c.mixed) << c.font << " " << c.size << " " << c.face;
        EXPECT_EQ(f.name, sym("Arial"));
        EXPECT_DOUBLE_EQ(f.size, 12);
    }
}

TEST_F(fontpanel_test, a_pick_sets_the_targets_directly_outside_an_edited_patcher)
{
    t_object *a = target("Arial", 12, 0);
    t_object *b = target("Arial", 14, 0);
    aim({a, b});
    t_atom size;
    atom_setfloat(&size, 18);
    // The result tells whether there was anything to set: 1 here, where the sizes 12 and 14 both
    // become 18, and 0 once the target list is empty.
    EXPECT_EQ(fontpanel_setattr(sym("fontsize"), 1, &size), 1);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(a, sym("fontsize")), 18);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(b, sym("fontsize")), 18);
    aim({});
    EXPECT_EQ(fontpanel_setattr(sym("fontsize"), 1, &size), 0) << "no targets";
}

// The exact comparison of the favourites needs this to be the first test that adds any. The one
// that adds "Palatino" stands further down for that reason to hold in definition order.
TEST_F(fontpanel_test, favourites_ignore_empty_and_repeated_names_and_both_lists_reach_their_files)
{
    fontpanel_addfavorite(sym(""));
    fontpanel_addfavorite(sym("Georgia"));
    fontpanel_addfavorite(sym("Georgia"));
    fontpanel_addfavorite(sym("Verdana"));
    EXPECT_EQ(keys_of(fontpanel_getfavorites()), (std::vector<std::string>{"Georgia", "Verdana"}));

    // The process id in the folder name keeps test runs that happen at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("fontpanel_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(dir.c_str(), &path, name), 0);
    // Taken before the files are written, so the list read back can be compared with what was
    // saved.
    const auto recent = keys_of(fontpanel_getrecent(0));
    fontpanel_writefiles(path);
    EXPECT_TRUE(std::filesystem::exists(dir / "recentfonts.zovfonts"));
    EXPECT_TRUE(std::filesystem::exists(dir / "favoritefonts.zovfonts"));
    // Added after the write, so "Tahoma" exists only in memory. That it is gone after the read
    // shows that reading replaces the list and does not merge into it.
    fontpanel_addfavorite(sym("Tahoma"));
    fontpanel_readfiles(path);
    EXPECT_EQ(keys_of(fontpanel_getfavorites()), (std::vector<std::string>{"Georgia", "Verdana"}));
    EXPECT_EQ(keys_of(fontpanel_getrecent(0)), recent);
    std::filesystem::remove_all(dir);
}

TEST_F(fontpanel_test, a_proportional_font_gives_way_to_the_default_fixed_width_font)
{
    // Symbols are unique per name, so comparing pointers is enough. The default fixed-width font
    // passes through unchanged, and a name that is not a fixed-width font is swapped for it.
    t_symbol *fixed = gensym(jfont_get_default_fixedwidth_name());
    EXPECT_EQ(fontpanel_enforce_fixedwidth(fixed), fixed);
    EXPECT_EQ(fontpanel_enforce_fixedwidth(sym("No Such Proportional Font")), fixed);
}

TEST_F(fontpanel_test, closing_down_writes_both_font_files_to_the_preferences_folder)
{
    fontpanel_addfavorite(sym("Palatino"));
    fontpanel_shutdown();
    short path = 0;
    ASSERT_EQ(preferences_path("", 0, &path), 0);
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictionary_read("recentfonts.zovfonts", path, &d), ERR_NONE);
    object_free(d);
    // The same pointer receives the second dictionary, so the first has to be freed before it is
    // reset.
    d = nullptr;
    ASSERT_EQ(dictionary_read("favoritefonts.zovfonts", path, &d), ERR_NONE);
    EXPECT_TRUE(dictionary_hasentry(d, sym("Palatino")));
    object_free(d);
}

}

namespace {

// A window class that is its own font client.
struct client_window {
    // Must stay the first member, because a pointer to the structure is used as a t_object
    // pointer.
    t_object ob;
    void *obex;
};

t_object *new_client_window()
{
    // The class is built and registered on the first call only; later calls just allocate another
    // instance. The obex offset and the font client attributes are put in place before
    // class_register.
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("fontclientwindow", nullptr, nullptr, sizeof(client_window), nullptr, 0);
        class_obexoffset_set(c, offsetof(client_window, obex));
        fontpanel_clientwindow_initclass(c);
        class_register(gensym("nobox"), c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

TEST_F(fontpanel_test, a_client_window_keeps_its_font_and_names_itself_as_the_target)
{
    t_object *w = new_client_window();
    made.push_back(w);
    EXPECT_EQ(object_attr_getlong(w, sym("fontpanel_isclientwindow")), 1);
    EXPECT_EQ(object_attr_getobj(w, sym("fonttarget")), w);
    t_symbol *name = nullptr;
    // The size starts at a value the window would not report, so the 0 checked below must have
    // been written by the call.
    double size = -1;
    long face = -1;
    fontpanel_clientwindow_getfontinfo(w, &name, &size, &face);
    EXPECT_EQ(name, sym(""));
    EXPECT_EQ(size, 0);
    // The argument order differs between the pair: the setter takes face before size, so this is
    // face 2 at size 13, while the getter fills size before face. Swapping them would compile
    // without complaint.
    fontpanel_clientwindow_setfontinfo(w, sym("Courier"), 2, 13);
    fontpanel_clientwindow_getfontinfo(w, &name, &size, &face);
    EXPECT_EQ(name, sym("Courier"));
    EXPECT_DOUBLE_EQ(size, 13);
    EXPECT_EQ(face, 2);
    aim({w});
    EXPECT_EQ(fontpanel_onlytarget(w), 1);
    EXPECT_EQ(fontpanel_targetsfont().name, sym("Courier")) << "the panel reads the window's font";
    for (const char *command : {"showfontpanel", "hidefontpanel"})
        EXPECT_EQ(object_commandenabled(w, sym(command)), 1) << command;
}

}
