// The thumbnail grid against a test controller: the one-per-pass load, tile
// places, the cache, placeholders, selection, painting, hover and drags.
#include "browsers/window/photogrid.h"
#include "browsers/window/photogrid_component.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "graphics/draw/jgraphics_juce.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
#include "support/sched_driver.h"
#include "support/temp_home.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace patcherview_detail;

namespace {

// A bare object whose answers all come from the file-scope vectors below. A test changes what the
// grid sees by editing s_results, calling make_dicts and refreshing the grid; what the grid sends
// back lands in s_calls as "name index" text that the tests compare.
struct grid_controller {
    // The header is the first member, so the struct and its ob share one address. The cast from
    // object_alloc and the pointer stored in s_thing rely on that.
    t_object ob;
};

// One row of the result list. An empty folder makes make_dicts leave out the metadata, which is
// how a test asks for a placeholder tile.
struct result_row {
    std::string file, folder;
};

std::vector<result_row> s_results;
// Runs parallel to s_results: entry i describes row i. The pairing holds only after make_dicts, so
// an edit of s_results without that call leaves the count and the dictionaries out of step.
std::vector<t_dictionary *> s_dicts;
std::vector<std::string> s_calls;

void ctl_count(grid_controller *, long *n)
{
    *n = static_cast<long>(s_results.size());
}
void *ctl_nth(grid_controller *, long i)
{
    // The dictionary is lent, not given: s_dicts keeps it and the next make_dicts frees it. An
    // index outside the list, such as -1, yields null.
    return i >= 0 && i < static_cast<long>(s_dicts.size()) ? s_dicts[static_cast<size_t>(i)] : nullptr;
}
// The title points into the string held by s_results, so it lasts until that vector changes, and
// mustfree is set to 0 to keep the caller from freeing it. An index out of range gives an empty
// title.
void ctl_getitem(grid_controller *, long i, void *, char **title, char **, char **info, char *mustfree)
{
    *title = i >= 0 && i < static_cast<long>(s_results.size()) ? s_results[static_cast<size_t>(i)].file.data()
                                                                 : const_cast<char *>("");
    // Only info is checked for null; title and mustfree are written unconditionally, so a caller
    // has to supply both.
    if (info)
        *info = nullptr;
    *mustfree = 0;
}
// The index is recorded as it comes, including -1, which the grid sends when a refresh drops the
// selection.
void ctl_selected(grid_controller *, long i)
{
    s_calls.push_back("itemselected " + std::to_string(i));
}
// Each tile gets the controller itself as its drag object, so a test can recognise it by address
// after the drag has passed through its text form.
void ctl_getdrag(grid_controller *x, long i, t_object **out)
{
    s_calls.push_back("getdrag " + std::to_string(i));
    *out = &x->ob;
}
void ctl_clickscreen(grid_controller *, long on)
{
    s_calls.push_back("enableclickscreen " + std::to_string(on));
}

t_class *s_ctl = nullptr;

// Rebuilds s_dicts from s_results in the same order. The row {"nowhere.png", ""} becomes a
// dictionary with a filename alone, while {"tile1.png", dir} also gets a metadata dictionary whose
// path is dir.
void make_dicts()
{
    for (t_dictionary *d : s_dicts)
        object_free(d);
    s_dicts.clear();
    for (const result_row &r : s_results) {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("filename"), gensym(r.file.c_str()));
        if (!r.folder.empty()) {
            t_dictionary *meta = dictionary_new();
            dictionary_appendsym(meta, gensym("path"), gensym(r.folder.c_str()));
            // From here the inner dictionary belongs to d; the loop above frees just the outer
            // ones.
            dictionary_appenddictionary(d, gensym("metadata"), reinterpret_cast<t_object *>(meta));
        }
        s_dicts.push_back(d);
    }
}

void write_png(const juce::File &f, juce::Colour c, int w, int h)
{
    juce::Image image(juce::Image::RGB, w, h, true);
    image.clear(image.getBounds(), c);
    juce::PNGImageFormat png;
    // A JUCE file output stream opens an existing file at its end, so without the delete a second
    // write would append a PNG after the old one.
    f.deleteFile();
    auto stream = f.createOutputStream();
    png.writeImageToStream(image, *stream);
}

// Builds an event in the local coordinates of c. The press position equals the current position
// and both times are now, so it reads as a single click that has not moved unless dragged says
// otherwise.
juce::MouseEvent mouse_at(juce::Component *c, int x, int y, juce::ModifierKeys mods = {}, bool dragged = false)
{
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::Point<float> p(static_cast<float>(x), static_cast<float>(y));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, c, c, now, p,
                            now, 1, dragged);
}

// The classes, the image folder and the temporary home are made once for the suite. Each test gets
// a fresh controller, patcher, box and view, but the file-scope vectors are shared, which is why
// SetUp refills them.
class photogrid_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        zov_test::load_shipped_interface_colours();
        jdrag_initclass();
        photogrid2_initclass();
        t_class *c = class_new("photogrid_test_controller", nullptr, nullptr, sizeof(grid_controller), nullptr, 0);
        // The casts drop the function types, so the compiler cannot check these signatures against
        // what the grid sends. A changed parameter list must be matched by hand.
        class_addmethod(c, fn_cast<method>(ctl_count), "results_count", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(ctl_nth), "getnthresult", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(ctl_getitem), "results_getitem", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(ctl_selected), "results_itemselected", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(ctl_getdrag), "results_getdrag", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(ctl_clickscreen), "enableclickscreen", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        s_ctl = c;
        // The millisecond counter in the name keeps one run from picking up the images of another.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("photogrid_test_" + juce::String(juce::Time::getMillisecondCounter()));
        folder.createDirectory();
        // Thirteen images fill two rows of six and start a third. Tile 0 alone is red and 300 by
        // 200, so that cropping to a square can be seen; the others are blue and already square.
        for (int i = 0; i < 13; ++i)
            write_png(folder.getChildFile("tile" + juce::String(i) + ".png"),
                      i == 0 ? juce::Colour(255, 0, 0) : juce::Colour(0, 0, 200), i == 0 ? 300 : 40,
                      i == 0 ? 200 : 40);
    }
    static void TearDownTestSuite()
    {
        folder.deleteRecursively();
        delete home;
    }
    void SetUp() override
    {
        s_results.clear();
        for (int i = 0; i < 13; ++i)
            s_results.push_back({"tile" + std::to_string(i) + ".png", folder.getFullPathName().toStdString()});
        make_dicts();
        s_calls.clear();
        controller = static_cast<grid_controller *>(object_alloc(s_ctl));
        // Binds the controller to the name the box is given two lines down, so the name already
        // resolves when the box is created.
        gensym("__grid_test__")->s_thing = &controller->ob;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        box = newobject_sprintf(patcher, "@zovclass photogrid @controllername __grid_test__ @kind imagefile");
        ASSERT_NE(box, nullptr);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        v->patchercomponent->setBounds(0, 0, 600, 400);
        x = reinterpret_cast<t_photogrid2 *>(box);
        ASSERT_NE(x->component, nullptr);
        // At the default cell of 80, a width of 500 holds six columns (480) with 20 left over. The
        // column counts and tile places in the tests depend on this width.
        x->component->setBounds(0, 0, 500, 300);
    }
    // The view goes first, then the patcher with its boxes, and the controller last, so nothing
    // that could still send it a message outlives it. The name is unbound before the controller is
    // freed, leaving no dangling s_thing.
    void TearDown() override
    {
        object_free(v);
        object_free(patcher);
        gensym("__grid_test__")->s_thing = nullptr;
        object_free(controller);
    }

    bool load() { return load(box); }
    // Refreshes the grid and serves the queue until nextresult reaches resultcount. An empty list
    // never enters the loop and returns true at once. The limit of 99 passes turns a stalled load
    // into a false result instead of a hang, and it also bounds how many results a test can load.
    static bool load(t_object *grid)
    {
        // One result per pass of the main-thread queue, which the driver serves.
        auto *g = reinterpret_cast<t_photogrid2 *>(grid);
        // The driver has to exist before the refresh, so that the work the refresh queues is
        // served by it.
        zov_test::sched_driver driver;
        object_method(grid, gensym("refresh"));
        for (int pass = 1; pass < 100 && g->nextresult < g->resultcount; ++pass)
            if (!driver.advance(pass))
                return false;
        return g->nextresult >= g->resultcount;
    }
    PhotoGrid2ContentComponent &content() { return x->component->content; }

    static inline zov_test::temp_home *home = nullptr;
    static inline juce::File folder;
    grid_controller *controller = nullptr;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    view *v = nullptr;
    // The same object as box, seen through its struct so that tests can reach the component. It is
    // freed with the patcher and must not be freed separately.
    t_photogrid2 *x = nullptr;
};

// Thirteen tiles in six columns need three rows, hence 3 × 80 = 240. Tile 7 falls in column 7 % 6
// = 1 of row 7 / 6 = 1, which puts it at (80, 80).
TEST_F(photogrid_test, a_refresh_loads_every_result_into_six_columns_of_80)
{
    ASSERT_TRUE(load());
    EXPECT_EQ(s_calls.front(), "itemselected -1");
    ASSERT_EQ(content().tiles.size(), 13u);
    EXPECT_EQ(content().columns, 6);
    EXPECT_EQ(content().getHeight(), 240);
    EXPECT_EQ(content().tiles[7]->getBounds(), juce::Rectangle<int>(80, 80, 80, 80));
    // A second load takes the same tiles from the cache.
    Photo2Component *first = content().tiles[0];
    ASSERT_TRUE(load());
    EXPECT_EQ(content().tiles[0], first);
    EXPECT_TRUE(first->cached);
    // The item size lays the grid out again.
    object_attr_setlong(box, gensym("itemsize"), 0);
    EXPECT_EQ(content().cellsize, 80);
    object_attr_setlong(box, gensym("itemsize"), 100);
    EXPECT_EQ(content().columns, 5);
    EXPECT_EQ(content().getHeight(), 300);
}

TEST_F(photogrid_test, an_empty_list_is_ten_high_and_a_result_without_a_folder_is_a_placeholder)
{
    s_results = {{"nowhere.png", ""}, {"tile1.png", folder.getFullPathName().toStdString()}};
    make_dicts();
    ASSERT_TRUE(load());
    ASSERT_EQ(content().tiles.size(), 2u);
    EXPECT_TRUE(content().tiles[0]->placeholder);
    EXPECT_FALSE(content().tiles[0]->cached);
    // A placeholder starts no drag.
    content().selection.set({0}, 2);
    EXPECT_TRUE(content().tiles[0]->getDragSourceDescription().isEmpty());
    s_results.clear();
    make_dicts();
    ASSERT_TRUE(load());
    EXPECT_EQ(content().getHeight(), 10);
}

// With ten results, index 99 names no tile and drops out of the attribute while 1 stays. The later
// click on tile 4 replaces that selection instead of adding to it.
TEST_F(photogrid_test, selected_keeps_only_existing_tiles_and_clicks_tell_the_controller)
{
    s_results.resize(10);
    make_dicts();
    ASSERT_TRUE(load());
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setlong(av + 1, 99);
    object_attr_setvalueof(box, gensym("selected"), 2, av);
    EXPECT_EQ(zov_test::attr_numbers(box, "selected"), std::vector<double>{1});
    // Drops the calls made by the load and by setting the attribute, so the exact comparison below
    // sees the click alone.
    s_calls.clear();
    Photo2Component *t = content().tiles[4];
    t->mouseDown(mouse_at(t, 40, 70));
    EXPECT_EQ(s_calls, std::vector<std::string>{"itemselected 4"});
    EXPECT_EQ(zov_test::attr_numbers(box, "selected"), std::vector<double>{4});
    t->mouseUp(mouse_at(t, 40, 70));
    EXPECT_EQ(s_calls.back(), "enableclickscreen 1");
}

// Both grids show the same files, and the cached tile is one component that can have just one
// parent. Loading the second grid moves it there, and the first must then neither place nor remove
// it.
TEST_F(photogrid_test, a_tile_taken_by_another_grid_is_left_alone_by_the_grid_it_left)
{
    t_object *other = newobject_sprintf(patcher, "@zovclass photogrid @controllername __grid_test__ @kind imagefile");
    ASSERT_NE(other, nullptr);
    auto *g = reinterpret_cast<t_photogrid2 *>(other);
    ASSERT_NE(g->component, nullptr);
    g->component->setBounds(0, 0, 500, 300);
    {
        // What the new box queued in the view is dropped, not run.
        zov_test::sched_driver drop;
    }
    s_results.resize(3);
    make_dicts();
    ASSERT_TRUE(load());
    Photo2Component *moved = content().tiles[1];
    ASSERT_TRUE(load(other));
    PhotoGrid2ContentComponent &taker = g->component->content;
    ASSERT_EQ(taker.tiles.size(), 3u);
    ASSERT_EQ(taker.tiles[1], moved);
    const juce::Rectangle<int> placed = moved->getBounds();
    // The first grid lays itself out and reloads; the tile stays the other grid's.
    object_attr_setlong(box, gensym("itemsize"), 150);
    EXPECT_EQ(moved->getBounds(), placed);
    s_results.clear();
    make_dicts();
    ASSERT_TRUE(load());
    EXPECT_EQ(moved->content, &taker);
    EXPECT_EQ(moved->getParentComponent(), &taker);
    s_calls.clear();
    moved->mouseDown(mouse_at(moved, 40, 70));
    // Both grids report to the same controller, so this shows that the tile still knows its index.
    // The content and parent checks above tell which grid holds it.
    EXPECT_EQ(s_calls, std::vector<std::string>{"itemselected 1"});
    moved->mouseUp(mouse_at(moved, 40, 70));
}

TEST_F(photogrid_test, a_grid_without_a_controller_takes_a_dropped_file_as_a_tile)
{
    t_object *lone = newobject_sprintf(patcher, "@zovclass photogrid @kind imagefile");
    ASSERT_NE(lone, nullptr);
    auto *g = reinterpret_cast<t_photogrid2 *>(lone);
    ASSERT_NE(g->component, nullptr);
    const std::string red = folder.getChildFile("tile0.png").getFullPathName().toStdString();
    // Both boxes are offered the same file: the one bound to a controller must turn it down, and
    // the one without must take it.
    for (t_object *target : {box, lone}) {
        t_object *drag = jdrag_new();
        jdrag_addsource(drag, filedrag_new(nullptr, gensym(red.c_str()), gensym("image")), nullptr);
        const bool taken = object_method(target, gensym("acceptsdrag"), drag, v) != nullptr;
        // The drop reaches the box only when it offered an action.
        EXPECT_EQ(taken && jdrag_actioncount(drag) > 0, target == lone);
        if (taken && jdrag_actioncount(drag) > 0)
            object_method(target, gensym("dragdrop"), drag, v, nullptr, nullptr, nullptr);
    }
    ASSERT_EQ(g->component->content.tiles.size(), 1u);
    // The tile keeps the bare file name, although the drag carried the full path.
    EXPECT_EQ(g->component->content.tiles[0]->path, "tile0.png");
    EXPECT_TRUE(content().tiles.empty());
}

TEST_F(photogrid_test, a_snippet_grid_shows_each_snippets_own_picture)
{
    // The snippet's picture is the red tile's, as base64 PNG text in its file.
    short path = 0;
    char rest[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(folder.getFullPathName().toRawUTF8(), &path, rest), 0);
    t_jsurface *red = jgraphics_image_surface_create_from_file("tile0.png", path);
    ASSERT_NE(red, nullptr);
    char *text = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_base64(red, 0, &text, &size);
    jgraphics_surface_destroy(red);
    ASSERT_NE(text, nullptr);
    // The temporary stream is flushed and closed at the end of this statement, so the snippet file
    // is complete before the grid reads it and before text is freed.
    std::ofstream(folder.getChildFile("red.zovsnip").getFullPathName().toStdString())
        << "{\"patcher\": {\"snippetinfo\": {\"image\": \"" << text << "\"}}}";
    sysmem_freeptr(text);
    std::ofstream(folder.getChildFile("bare.zovsnip").getFullPathName().toStdString())
        << R"({"patcher": {"snippetinfo": {"name": "bare"}}})";
    const std::string dir = folder.getFullPathName().toStdString();
    s_results = {{"red.zovsnip", dir}, {"bare.zovsnip", dir}};
    make_dicts();
    object_attr_setsym(box, gensym("kind"), gensym("snippetfile"));
    ASSERT_TRUE(load());
    ASSERT_EQ(content().tiles.size(), 2u);
    Photo2Component *shown = content().tiles[0], *bare = content().tiles[1];
    const juce::Image image = shown->createComponentSnapshot(shown->getLocalBounds(), true, 1.0f);
    EXPECT_FALSE(shown->placeholder);
    EXPECT_EQ(image.getPixelAt(40, 40), juce::Colour(255, 0, 0));
    // The image is thrown away; the call is here to make the tile paint before its placeholder
    // flag is read.
    bare->createComponentSnapshot(bare->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(bare->placeholder);
}

TEST_F(photogrid_test, tiles_paint_their_picture_outline_and_hover_overlay)
{
    ASSERT_TRUE(load());
    Photo2Component *red = content().tiles[0];
    // Sets the selection directly, so the outline can be checked without a click.
    content().selection.set({0}, 13);
    juce::Image image = red->createComponentSnapshot(red->getLocalBounds(), true, 1.0f);
    // The centred square of the 300 × 200 red picture fills the tile; the outline is the selection colour.
    EXPECT_EQ(image.getPixelAt(40, 40), juce::Colour(255, 0, 0));
    EXPECT_NE(image.getPixelAt(1, 40), juce::Colour(255, 0, 0));
    // The largest centred square of a 300 × 200 picture is 200 wide, leaving out 50 on either
    // side.
    EXPECT_EQ(red->thumbnail.getWidth(), 200);
    // Hover: 0.2 at once, 0.4 a tick later.
    red->mouseEnter(mouse_at(red, 40, 40));
    EXPECT_FLOAT_EQ(red->overlayalpha, 0.2f);
    // The fade needs a running message loop, which pump_until provides. The bound is 0.39 and not
    // 0.4 because the value is a float reached in steps.
    ASSERT_TRUE(zov_test::pump_until([red] { return red->overlayalpha > 0.39f; }));
    EXPECT_NE(red->createComponentSnapshot(red->getLocalBounds(), true, 1.0f).getPixelAt(40, 40),
              juce::Colour(255, 0, 0));
    red->mouseExit(mouse_at(red, 40, 40));
    ASSERT_TRUE(zov_test::pump_until([red] { return red->overlayalpha <= 0; }));

    // Leaves a picture of the whole grid in the temporary folder for a person to look at. Nothing
    // is asserted on it, and a stream that cannot be opened is passed over.
    const juce::Image whole = x->component->createComponentSnapshot(x->component->getLocalBounds(), true, 1.0f);
    juce::PNGImageFormat png;
    juce::File out = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("photogrid.png");
    out.deleteFile();
    if (auto stream = out.createOutputStream())
        png.writeImageToStream(whole, *stream);
}

TEST_F(photogrid_test, a_drag_gathers_the_selected_tiles_and_closes_the_click_screen_until_release)
{
    ASSERT_TRUE(load());
    content().selection.set({3, 9}, 13);
    s_calls.clear();
    // Tile 3 is asked alone, yet the description covers the whole selection, so the controller is
    // asked for 3 and then 9.
    const juce::String description = content().tiles[3]->getDragSourceDescription();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"getdrag 3", "getdrag 9"}));
    ASSERT_FALSE(description.isEmpty());
    t_object *drag = jdrag_fromstring(description.toRawUTF8());
    ASSERT_NE(drag, nullptr);
    // Index 1 is the second source, the one from tile 9, so its presence shows that the text form
    // carried more than the first.
    EXPECT_EQ(jdrag_getobject(drag, 1), &controller->ob);
    s_calls.clear();
    object_method(box, gensym("dragstart"));
    object_method(box, gensym("dragend"));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"enableclickscreen 0", "enableclickscreen 1"}));
}

} // namespace
