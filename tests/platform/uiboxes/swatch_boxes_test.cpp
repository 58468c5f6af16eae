/*
 * Exercises the swatch boxes: how a colour is mixed into variations, stored in a grid of cells and
 * passed along cords. A colour travels as a list of eleven atoms: four for the base colour, four
 * for the result, then the transform's name, the step and the amount. The helpers build, send and
 * read such lists; the boxes are driven by messages and clicks and judged by the notices that the
 * fixture's watcher collects. That list of notices grows through a test, so entries are picked by
 * position or cleared first.
 */
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"
#include "zov/dictionary_text.h"
#include "zov/jinput.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

using zov_uiboxes::colorinfo;

// Base and result start out equal, so any difference in a later notice was made by the box.
std::vector<t_atom> info_atoms(const t_jrgba &c, const char *transform = "mix with black")
{
    colorinfo info;
    info.base = info.result = c;
    info.transform = gensym(transform);
    std::vector<t_atom> av(11);
    zov_uiboxes::colorinfo_write(info, av.data());
    return av;
}

void send_info(t_object *b, std::vector<t_atom> av)
{
    object_method_typed(b, gensym("colorinfo"), static_cast<long>(av.size()), av.data(), nullptr);
}

// A list that cannot be read marks the test as failed but does not stop it.
t_jrgba result_of(const std::vector<t_atom> &av)
{
    colorinfo c;
    EXPECT_TRUE(zov_uiboxes::colorinfo_read(static_cast<long>(av.size()), av.data(), &c));
    return c.result;
}

class swatch_boxes_test : public zov_test::uibox_test {};

TEST_F(swatch_boxes_test, variations_move_towards_black_or_white_in_equal_steps)
{
    const t_jrgba base{0.5, 0.25, 1.0, 0.8};
    struct {
        const char *transform;
        long i;
        double red, blue;
    } cases[] = {
        {"mix with black", 0, 0.5, 1.0},   {"mix with black", 4, 0.2, 0.4},
        {"mix with black", 2, 0.35, 0.7},  {"mix with white", 4, 0.8, 1.0},
        {"mix with white", 2, 0.65, 1.0},  {"something else", 4, 0.2, 0.4},
    };
    // The amount grows from 0 to 0.6 over five steps, so step 4 mixes in 0.6 and step 2 mixes in
    // 0.3. Towards black, red 0.5 becomes 0.5 x 0.4 = 0.2; towards white, 0.5 + 0.5 x 0.6 = 0.8.
    // An unknown transform mixes with black.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.transform) + " " + std::to_string(c.i));
        const t_jrgba v = zov_uiboxes::swatch_variation(base, gensym(c.transform), c.i, 5, 0.0, 0.6);
        EXPECT_NEAR(v.red, c.red, 1e-9);
        EXPECT_NEAR(v.blue, c.blue, 1e-9);
        // Mixing leaves the opacity as it was.
        EXPECT_DOUBLE_EQ(v.alpha, 0.8);
    }
}

TEST_F(swatch_boxes_test, colorinfo_needs_eight_numbers)
{
    colorinfo c;
    std::vector<t_atom> av = info_atoms({1, 0, 0, 1});
    EXPECT_TRUE(zov_uiboxes::colorinfo_read(11, av.data(), &c));
    // Base and result alone are enough; the transform, step and amount may be left off.
    EXPECT_TRUE(zov_uiboxes::colorinfo_read(8, av.data(), &c));
    EXPECT_FALSE(zov_uiboxes::colorinfo_read(7, av.data(), &c));
    // Eleven atoms are not enough by themselves: a symbol among the first eight makes the list
    // unreadable.
    atom_setsym(&av[5], gensym("red"));
    EXPECT_FALSE(zov_uiboxes::colorinfo_read(11, av.data(), &c));
}

TEST_F(swatch_boxes_test, every_swatch_box_needs_a_box_dictionary)
{
    for (const char *cls : {"sw2", "sw3", "sw4", "sw5", "comment", "slider", "tab", "dova.line"}) {
        SCOPED_TRACE(cls);
        EXPECT_EQ(object_new_typed(_sym_box, gensym(cls), 0, nullptr), nullptr);
        // The same class succeeds with a dictionary, so the null above comes from its absence and
        // not from an unknown name.
        EXPECT_NE(make(cls, 100, 20), nullptr);
    }
}

// The popup wires the swatch boxes and the slider with cords into inlet 0,
// and the colours travel along them.
TEST_F(swatch_boxes_test, swatch_boxes_and_the_slider_take_cords)
{
    t_object *grid = make("sw5", 198, 58);
    t_object *strip = make("sw2", 198, 32);
    t_object *slider = make("slider", 105, 12);
    ASSERT_TRUE(grid && strip && slider);
    for (t_object *b : {grid, strip, slider})
        EXPECT_EQ(jbox_numinlets(reinterpret_cast<t_jbox *>(b)), 1);
    EXPECT_EQ(jpatcher_connectobj(patcher, grid, 0, strip, 0, 0, 0, 1), 0);
    EXPECT_EQ(jpatcher_connectobj(patcher, slider, 0, grid, 0, 0, 0, 1), 0);
    std::vector<t_atom> av = info_atoms({0, 1, 0, 1});
    object_method_typed(grid, gensym("colorinfo"), 11, av.data(), nullptr);
    // The grid has already reported its new colour; clearing leaves only what the slider causes.
    watcher->heard->clear();
    // An untyped call passes its arguments as they are, so the number travels in a pointer-sized
    // one.
    object_method(slider, gensym("int"), reinterpret_cast<void *>(40));
    // The slider's value reached the grid along the cord: an opacity edit.
    ASSERT_EQ(watcher->heard->size(), 1u);
    const auto &n = watcher->heard->front();
    EXPECT_EQ(n.message, "coloredited");
    ASSERT_EQ(n.atoms.size(), 11u);
    // Atom 7 is the result's alpha, and the slider's 40 is read as a percentage: 0.4.
    EXPECT_NEAR(atom_getfloat(&n.atoms[7]), 0.4, 1e-9);
}

TEST_F(swatch_boxes_test, a_variation_click_reports_the_mixed_colour)
{
    t_object *v = make("sw4", 100, 30, {{"count", 5}, {"zez", 0.6}, {"min", 0}});
    ASSERT_NE(v, nullptr);
    send_info(v, info_atoms({1, 1, 1, 1}));
    // Five cells across 100 pixels are 20 wide each, so 90 falls in cell 4.
    mouse(v, "mousedown", 90, 10); // the last of five cells
    ASSERT_EQ(messages(), (std::vector<std::string>{"coloredited"}));
    const auto &atoms = watcher->heard->front().atoms;
    ASSERT_EQ(atoms.size(), 11u);
    // White mixed with 0.6 of black leaves 0.4 in each colour channel.
    EXPECT_NEAR(result_of(atoms).red, 0.4, 1e-9);
    // Atom 9 names the step that was clicked and atom 10 the amount mixed in.
    EXPECT_EQ(atom_getlong(&atoms[9]), 4);
    EXPECT_NEAR(atom_getfloat(&atoms[10]), 0.6, 1e-9);

    object_attr_setsym(v, gensym("transform"), gensym("mix with white"));
    send_info(v, info_atoms({0, 0, 0, 1}));
    // Pixel 50 is in cell 2, halfway to the full amount, so black moves 0.3 towards white.
    mouse(v, "mousedown", 50, 10);
    EXPECT_NEAR(result_of(watcher->heard->back().atoms).green, 0.3, 1e-9);

    long count = 0;
    t_symbol **names = nullptr;
    object_method(v, gensym("gettransforms"), &count, &names);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[0], gensym("mix with black"));
    EXPECT_EQ(names[1], gensym("mix with white"));
    // The array was allocated for the caller, but the symbols in it belong to the symbol table and
    // are not freed.
    sysmem_freeptr(names);
}

TEST_F(swatch_boxes_test, the_grid_shows_a_palettes_colours_and_answers_for_its_cells)
{
    // Ten columns over 200 pixels and three rows over 60 make cells 20 pixels square, numbered
    // from 0 to 29.
    t_object *grid = make("sw5", 200, 60, {{"rows", 3}, {"columns", 10}});
    ASSERT_NE(grid, nullptr);
    t_dictionary *palette = dictionary_new();
    t_atom colours[8];
    // Four numbers to a colour: opaque red for cell 0 and half-transparent blue for cell 1.
    const double values[] = {1, 0, 0, 1, 0, 0, 1, 0.5};
    for (int i = 0; i < 8; ++i)
        atom_setfloat(colours + i, values[i]);
    dictionary_appendatoms(palette, gensym("colors"), 8, colours);
    object_method(grid, gensym("palette"), palette);

    struct {
        long cell;
        long count;
        double blue;
    } cases[] = {{0, 11, 0}, {1, 11, 1}, {2, 0, 0}, {29, 0, 0}, {30, 0, 0}, {-1, 0, 0}};
    // Cells 2 and 29 exist but are empty, while 30 and -1 lie outside the grid; all four answer
    // with a count of 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        // Starts at -1, so a count of 0 has to be written by the grid and cannot be left over.
        long ac = -1;
        t_atom *av = nullptr;
        object_method(grid, gensym("getcolorinfo"), c.cell, &ac, &av);
        EXPECT_EQ(ac, c.count);
        if (ac == 11) {
            EXPECT_DOUBLE_EQ(atom_getfloat(av + 6), c.blue);
        }
        if (av)
            sysmem_freeptr(av);
    }

    // A filled cell is chosen; an empty one takes the current colour.
    mouse(grid, "mousedown", 25, 5);
    // Pixel 45 is in the empty cell 2, which takes the blue chosen by the click on cell 1.
    mouse(grid, "mousedown", 45, 5);
    // With Alt held, the click empties the filled cell 0. That too is reported as "colorstored",
    // and the query at the end finds nothing there.
    mouse(grid, "mousedown", 5, 5, eAltKey);
    ASSERT_EQ(messages(), (std::vector<std::string>{"colorchosen", "colorstored", "colorstored"}));
    EXPECT_DOUBLE_EQ(result_of((*watcher->heard)[0].atoms).alpha, 0.5);
    EXPECT_EQ((*watcher->heard)[1].index, 2);
    EXPECT_EQ((*watcher->heard)[2].index, 0);
    long ac = -1;
    t_atom *av = nullptr;
    object_method(grid, gensym("getcolorinfo"), 2L, &ac, &av);
    // Stops the test if the cell is empty, before the atoms are read.
    ASSERT_EQ(ac, 11);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 6), 1); // the chosen blue went into cell 2
    sysmem_freeptr(av);
    object_method(grid, gensym("getcolorinfo"), 0L, &ac, &av);
    EXPECT_EQ(ac, 0);
    object_free(palette);
}

TEST_F(swatch_boxes_test, opacity_and_arriving_colours_are_reported_as_edits)
{
    t_object *grid = make("sw5", 200, 60);
    ASSERT_NE(grid, nullptr);
    send_info(grid, info_atoms({0.2, 0.4, 0.6, 1}));
    t_atom a;
    // Numbers sent to the grid set the opacity in percent, so 25 gives an alpha of 0.25 and leaves
    // the colour as it was.
    atom_setfloat(&a, 25);
    object_method_typed(grid, gensym("float"), 1, &a, nullptr);
    atom_setlong(&a, 250);
    object_method_typed(grid, gensym("int"), 1, &a, nullptr);
    // The first of the three is the colour's own arrival; each number then adds one more.
    ASSERT_EQ(messages(), (std::vector<std::string>{"coloredited", "coloredited", "coloredited"}));
    EXPECT_DOUBLE_EQ(result_of((*watcher->heard)[1].atoms).alpha, 0.25);
    EXPECT_DOUBLE_EQ(result_of((*watcher->heard)[1].atoms).green, 0.4);
    EXPECT_DOUBLE_EQ(result_of((*watcher->heard)[2].atoms).alpha, 1); // clamped to 100 %
}

TEST_F(swatch_boxes_test, user_palette_cells_come_from_their_colorinfo)
{
    t_object *grid = make("sw5", 200, 60);
    t_dictionary *palette = dictionary_fromjson(
        R"({"usercolors": [{}, {"colorinfo": [0, 0, 0, 1, 0, 1, 0, 1, "mix with white", 2, 0.3]}, {"colorinfo": [1, 2]}]})");
    ASSERT_NE(palette, nullptr);
    object_method(grid, gensym("palette"), palette);
    // An entry without a colorinfo and one with only two numbers both leave their cells empty, yet
    // each keeps its place, so the good entry is still cell 1.
    const long expected[] = {0, 11, 0};
    for (long i = 0; i < 3; ++i) {
        long ac = -1;
        t_atom *av = nullptr;
        object_method(grid, gensym("getcolorinfo"), i, &ac, &av);
        EXPECT_EQ(ac, expected[i]) << i;
        if (ac == 11) {
            EXPECT_DOUBLE_EQ(atom_getfloat(av + 5), 1);
            EXPECT_EQ(atom_getsym(av + 8), gensym("mix with white"));
        }
        if (av)
            sysmem_freeptr(av);
    }
    object_free(palette);
}

}
