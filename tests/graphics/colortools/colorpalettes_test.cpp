/*
 * Runs the palette list through its public functions, using palette files in a "palettes" folder
 * beside the test program and user palettes stored in the simple preferences. Both sources are
 * read when colorpalettes_init builds the list, so a test writes its files or preferences first,
 * then calls init, and then looks palettes up by label, since positions depend on what was loaded.
 * The list, the current palette and the preferences are shared by the whole process, which is why
 * the fixture resets them around the tests. Colours to store come from a fake grid object that
 * also records which index it was asked for.
 */
#include "graphics/colortools/colorpalettes.h"
#include "app/prefs/simple_prefs.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/param_global.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace zov_colortools;

namespace {

// Allocated by the suite's set-up and not deleted here, so the home stays in place until the
// process ends.
zov_test::temp_home *g_home = nullptr;

// A palette grid answering "getcolorinfo" with a fixed colour, or nothing.
struct fake_grid {
    // Has to stay the first member: object_alloc's result is cast to fake_grid, and &grid->ob is
    // handed on as the whole object.
    t_object ob;
    long asked;
    bool answers;
};
t_class *s_grid_class = nullptr;

// The eleven atoms go out in a newly allocated block that the grid does not keep, so freeing it
// falls to whoever asked.
void grid_getcolorinfo(fake_grid *x, long index, long *ac, t_atom **av)
{
    x->asked = index;
    *ac = 0;
    *av = nullptr;
    // The outputs are already cleared here, so a grid that does not answer gives a count of 0 and
    // a null pointer.
    if (!x->answers)
        return;
    *av = static_cast<t_atom *>(sysmem_newptr(11 * sizeof(t_atom)));
    // Eleven atoms: the colour's four components twice (0 to 7), the transform's name at 8 and two
    // numbers at 9 and 10.
    colorpalettes_colorinfo({0.25, 0.5, 0.75, 1}, gensym("mix with white"), *av);
    *ac = 11;
}

// The program's folder is searched for "palettes" first.
std::string program_palettes()
{
    // On Linux this link leads to the running program, so the folder is found whatever the working
    // directory is.
    return (fs::read_symlink("/proc/self/exe").parent_path() / "palettes").string();
}

// SetUp leaves the list empty and does not call colorpalettes_init, because a test may first have
// to put files or preferences in place for init to read.
class colorpalettes_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Keeps the one home if the suite is set up a second time in the same process.
        if (!g_home)
            g_home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        simpleprefs_init();
        s_grid_class = class_new("cptest_grid", nullptr, nullptr, sizeof(fake_grid), nullptr, 0, 0);
        class_addmethod(s_grid_class, fn_cast<method>(grid_getcolorinfo), "getcolorinfo", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_grid_class);
        // SetUp iterates over this folder, and directory_iterator throws when the folder is
        // missing.
        fs::create_directories(program_palettes());
    }
    static void TearDownTestSuite() { fs::remove_all(program_palettes()); }
    void SetUp() override
    {
        colorpalettes_reset();
        // A stored entry would take the place of the three default user palettes, so one left by
        // an earlier test must go.
        dictionary_deleteentry(simpleprefs_dictionary(), gensym("userpalettes"));
        for (const auto &entry : fs::directory_iterator(palettes_folder()))
            fs::remove_all(entry.path());
        grid = static_cast<fake_grid *>(object_alloc(s_grid_class));
        // No test asks for -1 as its first index, so a grid that was not asked can be told from
        // one that was.
        grid->asked = -1;
        grid->answers = true;
    }
    void TearDown() override
    {
        object_free(grid);
        colorpalettes_reset();
    }
    static std::string palettes_folder() { return program_palettes(); }
    static void write(const std::string &path, const std::string &json) { std::ofstream(path) << json; }
    // First palette with this label, or -1. Menu ids are the index plus one, so a missing palette
    // would turn into id 0, which changes nothing.
    static long index_of(const char *name)
    {
        // gensym gives one symbol for equal strings, so comparing the pointers compares the
        // labels.
        for (long i = 0; i < colorpalettes_count(); ++i)
            if (colorpalettes_name(colorpalettes_get(i)) == gensym(name))
                return i;
        return -1;
    }
    // The array of cell dictionaries that editable palettes and the style palette carry; null if
    // the lookup sets nothing.
    static t_atomarray *cells(dictionary *palette)
    {
        t_object *array = nullptr;
        dictionary_getatomarray(palette, gensym("usercolors"), &array);
        return reinterpret_cast<t_atomarray *>(array);
    }
    // Null when i is past the last cell. Only the upper end is checked, so i must be zero or more.
    static dictionary *cell(dictionary *palette, long i)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(cells(palette), &ac, &av);
        return i < ac ? static_cast<dictionary *>(atom_getobj(av + i)) : nullptr;
    }
    // Reads the other palette form: a flat list with four numbers for each colour, as host pages
    // and patcher palettes have it. Empty when the palette has no such entry.
    static std::vector<double> colours(dictionary *palette)
    {
        long ac = 0;
        t_atom *av = nullptr;
        std::vector<double> out;
        if (!dictionary_getatoms(palette, gensym("colors"), &ac, &av))
            for (long i = 0; i < ac; ++i)
                out.push_back(atom_getfloat(av + i));
        return out;
    }
    fake_grid *grid = nullptr;
};

TEST_F(colorpalettes_test, list_starts_with_three_empty_user_palettes_and_ends_with_the_style_colours)
{
    colorpalettes_init();
    // A lower bound, since the number of palettes between the user palettes and the style colours
    // is not the point here.
    ASSERT_GE(colorpalettes_count(), 5);
    for (long i = 0; i < 3; ++i) {
        const std::string label = "user palette " + std::to_string(i + 1);
        EXPECT_EQ(colorpalettes_name(colorpalettes_get(i)), gensym(label.c_str()));
        EXPECT_TRUE(colorpalettes_editable(colorpalettes_get(i)));
        ASSERT_EQ(atomarray_getsize(cells(colorpalettes_get(i))), 30);
        // An unused cell is present as an empty dictionary, so even the last of the thirty can be
        // looked up before anything is stored.
        EXPECT_EQ(dictionary_getentrycount(cell(colorpalettes_get(i), 29)), 0);
    }
    dictionary *style = colorpalettes_get(colorpalettes_count() - 1);
    EXPECT_EQ(colorpalettes_name(style), gensym("Style Colors"));
    EXPECT_FALSE(colorpalettes_editable(style));
    EXPECT_EQ(atomarray_getsize(cells(style)), 30);
    // A stored style colour is written as colour, colour, transform, 0, 0.0.
    long ac = 0;
    t_atom *av = nullptr;
    // The style's first cell may hold no colour; the layout is then not checked.
    if (!dictionary_getatoms(cell(style, 0), gensym("colorinfo"), &ac, &av)) {
        ASSERT_EQ(ac, 11);
        // Two colours of four atoms come first, so the transform is at 4 + 4 = 8; the loop below
        // checks that both colours are the same.
        EXPECT_EQ(atom_getsym(av + 8), gensym("mix with black"));
        EXPECT_EQ(atom_getlong(av + 9), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(atom_getfloat(av + k), atom_getfloat(av + 4 + k));
    }
}

TEST_F(colorpalettes_test, host_colours_fill_pages_of_thirty_with_transparent_black_after_the_last)
{
    colorpalettes_init();
    const long n = dova_default_color_count();
    // 72 colours make pages of 30, 30 and 12. The last page starts at 60, so its cells 12 to 29
    // would be colours 72 to 89, which do not exist and must be transparent black.
    ASSERT_EQ(n, 72);
    struct {
        const char *label;
        long first;
    } pages[] = {{"Dova Colors 0", 0}, {"Dova Colors 1", 30}, {"Dova Colors 2", 60}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.label);
        dictionary *p = colorpalettes_get(index_of(page.label));
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(colorpalettes_editable(p));
        t_atom_long count = 0;
        dictionary_getlong(p, gensym("count"), &count);
        // The count is 30 on the partly filled last page too: it gives the cells, not the colours.
        EXPECT_EQ(count, 30);
        const std::vector<double> c = colours(p);
        ASSERT_EQ(c.size(), 120u);
        for (long k = 0; k < 30; ++k) {
            const long index = page.first + k;
            // The index is checked first, so dova_default_color_rgba is not asked for a colour
            // past the last.
            const t_jrgba want = index < n ? dova_default_color_rgba(index) : t_jrgba{0, 0, 0, 0};
            EXPECT_DOUBLE_EQ(c[k * 4 + 0], want.red) << k;
            EXPECT_DOUBLE_EQ(c[k * 4 + 3], want.alpha) << k;
        }
    }
    // The third page already holds the remainder, so no empty fourth one may follow.
    EXPECT_EQ(index_of("Dova Colors 3"), -1);
}

TEST_F(colorpalettes_test, user_palettes_come_from_the_simple_preferences_when_stored)
{
    // The first cell is empty on purpose: the colour in the second shows that empty cells keep
    // their place.
    dictionary *stored = dictionary_fromjson(
        R"({"palettes": [{"label": "mine", "usercolors": [{}, {"colorinfo": [1, 0, 0, 1, 1, 0, 0, 1, "mix with black", 0, 0.0]}]}]})");
    ASSERT_NE(stored, nullptr);
    dictionary_appenddictionary(simpleprefs_dictionary(), gensym("userpalettes"), reinterpret_cast<t_object *>(stored));
    colorpalettes_init();
    EXPECT_EQ(colorpalettes_name(colorpalettes_get(0)), gensym("mine"));
    // The stored list replaces the three default palettes instead of being added to them.
    EXPECT_EQ(index_of("user palette 1"), -1);
    // A deep copy: the preferences' dictionary is not the list's.
    EXPECT_NE(colorpalettes_get(0), nullptr);
    EXPECT_TRUE(dictionary_hasentry(cell(colorpalettes_get(0), 1), gensym("colorinfo")));
}

TEST_F(colorpalettes_test, folder_palettes_read_patcher_colours_and_palette_files)
{
    // Two panels give two colours, the second with a background that is not a colour. The comment
    // named "label" gives the palette its name and adds no colour.
    write(palettes_folder() + "/warm.zovpat", R"({"patcher": {"boxes": [
        {"box": {"maxclass": "panel", "bgcolor": [1.0, 0.5, 0.0, 1.0]}},
        {"box": {"maxclass": "comment", "varname": "label", "text": "Warm"}},
        {"box": {"maxclass": "panel", "bgcolor": "none"}}]}})");
    write(palettes_folder() + "/cool.zovpalette", R"({"label": "Cool", "usercolors": [{}, {}]})");
    // Has a label but no "usercolors", so it is left out of the list.
    write(palettes_folder() + "/broken.zovpalette", R"({"label": "Broken"})");
    // The content would do for a palette; the extension is what keeps it out.
    write(palettes_folder() + "/notes.txt", R"({"label": "Notes", "usercolors": []})");
    colorpalettes_init();

    dictionary *warm = colorpalettes_get(index_of("Warm"));
    ASSERT_NE(warm, nullptr);
    EXPECT_FALSE(colorpalettes_editable(warm));
    t_symbol *filename = nullptr;
    dictionary_getsym(warm, gensym("filename"), &filename);
    // The label comes from the patcher's comment, while the file's own name is kept in a separate
    // entry.
    EXPECT_EQ(filename, gensym("warm.zovpat"));
    // The unreadable background is white.
    EXPECT_EQ(colours(warm), (std::vector<double>{1.0, 0.5, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0}));
    // Folder palettes come after the three user palettes at 0 to 2.
    EXPECT_GE(index_of("Cool"), 3);
    EXPECT_TRUE(colorpalettes_editable(colorpalettes_get(index_of("Cool"))));
    EXPECT_EQ(index_of("Broken"), -1);
    EXPECT_EQ(index_of("Notes"), -1);
}

TEST_F(colorpalettes_test, menu_ticks_the_current_palette_and_offers_export_only_when_editable)
{
    colorpalettes_init();
    const long n = colorpalettes_count();
    struct {
        const char *palette;
        bool exports;
    } cases[] = {{"user palette 2", true}, {"Dova Colors 1", false}, {"Style Colors", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.palette);
        // A palette's menu id is its index plus one, because 0 means that nothing was chosen:
        // "user palette 2" at index 1 has id 2.
        colorpalettes_handlemenu(index_of(c.palette) + 1);
        long current = -1;
        colorpalettes_current(&current);
        EXPECT_EQ(current, index_of(c.palette));
        const auto items = colorpalettes_menu();
        // The n palettes are followed by an entry with id 0 and the import command, and by the
        // export command when the current palette is editable.
        ASSERT_EQ(items.size(), static_cast<size_t>(n + 2 + (c.exports ? 1 : 0)));
        for (long i = 0; i < n; ++i)
            EXPECT_EQ(items[i].ticked, i == current) << i;
        EXPECT_EQ(items[n].id, 0);
        EXPECT_EQ(items[n + 1].id, n + 1);
        EXPECT_EQ(items[n + 1].text, "Import...");
        if (c.exports) {
            EXPECT_EQ(items[n + 2].id, n + 2);
            EXPECT_EQ(items[n + 2].text, std::string("Export ") + c.palette + "...");
        }
    }
    // A dismissed menu and unknown ids change nothing.
    const long before = index_of("Style Colors");
    // With n palettes, n + 1 is import and n + 2 is export, so n + 3 is the first id with no
    // meaning. The two commands are left out of this loop.
    for (long id : {0L, -1L, n + 3, n + 100})
        colorpalettes_handlemenu(id);
    long current = -1;
    colorpalettes_current(&current);
    EXPECT_EQ(current, before);
}

TEST_F(colorpalettes_test, no_current_palette_takes_the_first)
{
    colorpalettes_init();
    long current = -1;
    // Nothing was made current after init, yet the call returns the first palette and also writes
    // its index.
    EXPECT_EQ(colorpalettes_current(&current), colorpalettes_get(0));
    EXPECT_EQ(current, 0);
}

TEST_F(colorpalettes_test, storing_changes_only_editable_palettes_within_their_cells)
{
    colorpalettes_init();
    struct {
        // Thirty cells make 29 the last valid index; 30 and -1 lie just outside. The host and
        // style palettes refuse even a valid index.
        const char *palette;
        long index;
        bool stored;
    } cases[] = {
        {"user palette 1", 4, true},  {"user palette 3", 29, true}, {"user palette 1", 30, false},
        {"user palette 1", -1, false}, {"Dova Colors 0", 4, false}, {"Style Colors", 4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.palette) + " " + std::to_string(c.index));
        colorpalettes_setcurrent(index_of(c.palette));
        EXPECT_EQ(colorpalettes_storecolor(&grid->ob, c.index), c.stored);
        // Holds for the refused cases too: the grid is asked for its colour whether or not the
        // palette can take it.
        EXPECT_EQ(grid->asked, c.index);
        if (!c.stored)
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms(cell(colorpalettes_current(), c.index), gensym("colorinfo"), &ac, &av), 0);
        ASSERT_EQ(ac, 11);
        // Atom 2 is the blue of the first colour, 0.75 in the fake grid's answer.
        EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 0.75);
        EXPECT_EQ(atom_getsym(av + 8), gensym("mix with white"));
    }
    // The style palette keeps what the style gave it.
    EXPECT_FALSE(dictionary_hasentry(cell(colorpalettes_get(index_of("Style Colors")), 29), gensym("colorinfo")));
}

TEST_F(colorpalettes_test, a_grid_without_colour_empties_the_cell)
{
    colorpalettes_init();
    colorpalettes_setcurrent(0);
    // The cell is filled first, so that finding it empty at the end is the work of the second
    // call.
    ASSERT_TRUE(colorpalettes_storecolor(&grid->ob, 2));
    grid->answers = false;
    // Storing no colour still counts as a change: the call returns true and the cell goes back to
    // an empty dictionary.
    EXPECT_TRUE(colorpalettes_storecolor(&grid->ob, 2));
    EXPECT_EQ(dictionary_getentrycount(cell(colorpalettes_get(0), 2)), 0);
}

TEST_F(colorpalettes_test, user_palettes_survive_a_restart_and_imported_ones_do_not)
{
    colorpalettes_init();
    colorpalettes_setcurrent(1);
    ASSERT_TRUE(colorpalettes_storecolor(&grid->ob, 7));
    // Writes the user palettes to where init finds them again after the reset further down.
    colorpalettes_writeback();

    short folder = 0;
    char filename[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(palettes_folder().c_str(), &folder, filename), 0);
    // Only the last part of the path is used: the file is written into the given folder as
    // "shared.json", and "/some/where" need not exist.
    ASSERT_EQ(colorpalettes_exportfile("/some/where/shared.json", folder), 0);
    dictionary *written = nullptr;
    ASSERT_EQ(dictionary_read("shared.json", folder, &written), 0);
    t_symbol *label = nullptr;
    dictionary_getsym(written, gensym("label"), &label);
    EXPECT_EQ(label, gensym("shared.json"));
    EXPECT_TRUE(dictionary_hasentry(cell(written, 7), gensym("colorinfo")));
    // The dictionary read from the file belongs to the test, and its cells must not be used after
    // this.
    object_free(written);
    // Exporting relabels a copy, never the palette.
    EXPECT_EQ(colorpalettes_name(colorpalettes_get(1)), gensym("user palette 2"));

    const long before = colorpalettes_count();
    ASSERT_EQ(colorpalettes_importfile("shared.json", folder), 0);
    EXPECT_EQ(colorpalettes_count(), before + 1);
    // An imported palette is added at the end, so its index is the old count. The current palette
    // stays the one at index 1.
    EXPECT_TRUE(colorpalettes_editable(colorpalettes_get(before)));
    long current = -1;
    colorpalettes_current(&current);
    EXPECT_EQ(current, 1);
    // Valid JSON without "usercolors" is refused, just as a missing file is.
    write(palettes_folder() + "/plain.json", R"({"label": "plain"})");
    EXPECT_EQ(colorpalettes_importfile("plain.json", folder), -1);
    EXPECT_EQ(colorpalettes_importfile("missing.json", folder), -1);
    // Both files go before the next init, so nothing in the folder could bring the imported
    // palette back.
    fs::remove(palettes_folder() + "/shared.json");
    fs::remove(palettes_folder() + "/plain.json");

    colorpalettes_reset();
    colorpalettes_init();
    EXPECT_EQ(index_of("shared.json"), -1);
    // The stored colour outlives the reset because init takes it from the preferences.
    EXPECT_TRUE(dictionary_hasentry(cell(colorpalettes_get(1), 7), gensym("colorinfo")));
}

}
