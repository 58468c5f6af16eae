/*
 * Drives the svgcolor box through messages, attributes and simulated mouse events, then checks it
 * from outside. The remap messages fill its colour tables, and the fixture's pairs helper reads
 * them back through getremap as text, so the table tests compare plain strings. Tests of state
 * selection and painting write the over, down and value fields straight into the object, while the
 * click and drag tests send mouse events and compare the notifications in order. The last test
 * paints four states side by side and compares the strip with a golden image.
 */
#include "ui/toolbar/svgcolor.h"
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "graphics/draw/jgraphics_juce.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "zov/attr.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class svgcolor_test : public zov_test::uibox_test {
protected:
    // The icons beside the program before the kernel starts: the icon
    // folder is searched only when it exists at start-up.
    static void SetUpTestSuite()
    {
        zov_test::colorpopup_copy_icons();
        uibox_test::SetUpTestSuite();
    }
    void SetUp() override
    {
        uibox_test::SetUp();
        svgcolor_initclass();
    }
    // Sends as many numbers as the list holds, without checking the count, so a test can deliver
    // too few or too many on purpose.
    static void remap(t_object *b, const char *what, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_method_typed(b, gensym(what), static_cast<long>(av.size()), av.data(), nullptr);
    }
    // A table's pairs as "r g b a>r g b a".
    static std::vector<std::string> pairs(t_object *b, e_svgcolor_table table)
    {
        // Starts at zero so that the result is an empty list if getremap reports nothing.
        long count = 0;
        t_jrgba from[k_svgcolor_maxpairs], to[k_svgcolor_maxpairs];
        // An untyped message passes pointer-sized arguments, so the table's enum value is widened
        // before it is cast to a pointer.
        object_method(b, gensym("getremap"), reinterpret_cast<void *>(static_cast<t_ptr_int>(table)), &count, from,
                      to);
        std::vector<std::string> out;
        auto text = [](const t_jrgba &c) {
            char buf[96];
            // The %g format drops trailing zeros and keeps six significant digits: 1.0 prints as
            // "1", and 8 / 10.0 as "0.8". Expected strings must be written in that short form.
            std::snprintf(buf, sizeof buf, "%g %g %g %g", c.red, c.green, c.blue, c.alpha);
            return std::string(buf);
        };
        for (long i = 0; i < count; ++i)
            out.push_back(text(from[i]) + ">" + text(to[i]));
        return out;
    }
    // The atom is static so that its address outlives the call. The next call overwrites it, so
    // the pointer must be used at once and two results cannot be held together.
    static t_atom *sym_atom(const char *name)
    {
        static t_atom a;
        atom_setsym(&a, gensym(name));
        return &a;
    }
};

TEST_F(svgcolor_test, remaps_take_eight_numbers_and_clear_empties_them)
{
    t_object *icon = make("svgcolor", 16, 16);
    ASSERT_NE(icon, nullptr);
    object_attr_setsym(icon, gensym("filename"), gensym("rainbow.svg"));
    // Capture begins after the file name is set, so anything printed by that step stays out of the
    // exact comparison below.
    zov_test::console_capture console;
    remap(icon, "remap_on", {1, 1, 1, 1, 0.5, 0.5, 0.5, 1});
    remap(icon, "remap_on", {1, 1, 1}); // too few
    remap(icon, "remap_off", {0, 0, 0, 1, 1, 0, 0, 1}); // black to red
    remap(icon, "remap_off", {1, 1, 1, 1, 0, 0, 1, 1, 7}); // a ninth number is ignored
    EXPECT_EQ(console.texts(), std::vector<std::string>{"remap_on requires 8 arguments"});
    EXPECT_EQ(pairs(icon, SVGCOLOR_ON), (std::vector<std::string>{"1 1 1 1>0.5 0.5 0.5 1"}));
    EXPECT_EQ(pairs(icon, SVGCOLOR_OFF), (std::vector<std::string>{"0 0 0 1>1 0 0 1", "1 1 1 1>0 0 1 1"}));
    // With a table's name as its argument, clear empties that table alone; without arguments, as
    // further down, it empties the on table too.
    object_method_typed(icon, gensym("clear"), 1, sym_atom("remap_off"), nullptr);
    EXPECT_TRUE(pairs(icon, SVGCOLOR_OFF).empty());
    EXPECT_EQ(pairs(icon, SVGCOLOR_ON).size(), 1u) << "only the named table";
    object_method_typed(icon, gensym("clear"), 0, nullptr, nullptr);
    EXPECT_TRUE(pairs(icon, SVGCOLOR_ON).empty());
}

TEST_F(svgcolor_test, a_colour_is_replaced_in_place_and_a_full_table_drops_more)
{
    t_object *icon = make("svgcolor", 16, 16);
    remap(icon, "remap_global", {0, 0, 0, 1, 1, 0, 0, 1});
    // The source colour is the same black as in the line before, so the pair's target changes from
    // red to green and the table still holds one pair.
    remap(icon, "remap_global", {0, 0, 0, 1, 0, 1, 0, 1});
    EXPECT_EQ(pairs(icon, SVGCOLOR_GLOBAL), (std::vector<std::string>{"0 0 0 1>0 1 0 1"}));
    // Dividing by 10.0 gives eight different source reds, 0.1 to 0.8, so no pair replaces another.
    for (int i = 1; i <= 8; ++i)
        remap(icon, "remap_mouseover", {i / 10.0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(pairs(icon, SVGCOLOR_MOUSEOVER).size(), 8u);
    EXPECT_EQ(pairs(icon, SVGCOLOR_MOUSEOVER).back(), "0.8 0 0 1>0 0 0 1") << "the ninth pair is dropped";
}

TEST_F(svgcolor_test, the_colour_attributes_retarget_the_first_pair)
{
    t_object *icon = make("svgcolor", 16, 16);
    const double blue[4] = {0, 0, 1, 1};
    // The on table is empty here, so there is no first pair to retarget: setting the attribute
    // creates one whose source is 0 0 0 0.
    object_attr_setdouble_array(icon, gensym("on_remap"), 4, blue);
    EXPECT_EQ(pairs(icon, SVGCOLOR_ON), (std::vector<std::string>{"0 0 0 0>0 0 1 1"})) << "from transparent black";
    remap(icon, "remap_off", {0, 0, 0, 1, 1, 1, 1, 1});
    remap(icon, "remap_off", {1, 1, 1, 1, 0, 0, 0, 1});
    const double grey[4] = {0.5, 0.5, 0.5, 1};
    // With two pairs present, only the first one's target turns grey. Its black source and the
    // whole second pair stay as they were.
    object_attr_setdouble_array(icon, gensym("off_remap"), 4, grey);
    EXPECT_EQ(pairs(icon, SVGCOLOR_OFF), (std::vector<std::string>{"0 0 0 1>0.5 0.5 0.5 1", "1 1 1 1>0 0 0 1"}));
}

TEST_F(svgcolor_test, the_state_picks_the_table_over_the_global_one)
{
    t_object *icon = make("svgcolor", 16, 16);
    auto *x = reinterpret_cast<t_svgcolor *>(icon);
    // The mouseover and on tables stay filled for all the cases, and the off table is never
    // filled. The row at rest still expects the off table, so being empty does not rule that one
    // out, whereas an empty mousedown table gives way to mouseover.
    remap(icon, "remap_mouseover", {0, 0, 0, 1, 0, 0, 1, 1});
    remap(icon, "remap_on", {0, 0, 0, 1, 1, 0, 0, 1});
    const struct {
        const char *name;
        char over, down;
        long value;
        bool with_down_table;
        e_svgcolor_table expected;
    } cases[] = {
        {"at rest", 0, 0, 0, false, SVGCOLOR_OFF},
        {"on", 0, 0, 1, false, SVGCOLOR_ON},
        {"over", 1, 0, 0, false, SVGCOLOR_MOUSEOVER},
        {"over while on", 1, 0, 1, false, SVGCOLOR_MOUSEOVER},
        {"pressed, no mouse-down colours", 1, 1, 0, false, SVGCOLOR_MOUSEOVER},
        {"pressed", 1, 1, 0, true, SVGCOLOR_MOUSEDOWN},
        {"held outside while on", 0, 1, 1, true, SVGCOLOR_ON},
        {"held outside while off", 0, 1, 0, true, SVGCOLOR_MOUSEDOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One icon serves all the rows, so the mousedown table is emptied first. Otherwise the
        // colours from one row would still be there in a later row that expects none.
        object_method_typed(icon, gensym("clear"), 1, sym_atom("remap_mousedown"), nullptr);
        if (c.with_down_table)
            remap(icon, "remap_mousedown", {0, 0, 0, 1, 0, 1, 0, 1});
        // Writing the fields directly allows combinations such as down without over, with no mouse
        // events to simulate.
        x->over = c.over;
        x->down = c.down;
        x->value = c.value;
        EXPECT_EQ(svgcolor_statetable(x), c.expected);
    }
}

TEST_F(svgcolor_test, the_picture_is_fitted_into_a_square_inside_the_border)
{
    t_object *icon = make("svgcolor", 100, 40, {{"bordersize", 2}});
    auto *x = reinterpret_cast<t_svgcolor *>(icon);
    // A border of 2 on both sides leaves 96 by 36 of the 100 by 40 box. The shorter side gives a
    // 36 by 36 square, which starts at the border and is not centred; with freesize on, the full
    // 96 by 36 is used.
    t_rect r = svgcolor_picturerect(x, 100, 40);
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{2, 2, 36, 36}));
    object_attr_setchar(icon, gensym("freesize"), 1);
    r = svgcolor_picturerect(x, 100, 40);
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{2, 2, 96, 36}));
}

TEST_F(svgcolor_test, a_dictionary_must_be_registered)
{
    t_object *icon = make("svgcolor", 16, 16);
    zov_test::console_capture console;
    object_method_typed(icon, gensym("dictionary"), 1, sym_atom("svgcolor_no_such_dict"), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"no dictionary named svgcolor_no_such_dict"});
    // Symbols are interned, so comparing the pointers compares the names.
    EXPECT_EQ(object_attr_getsym(icon, gensym("dragrole")), gensym("object"));
    t_symbol *name = nullptr;
    object_method(icon, gensym("getname"), &name);
    EXPECT_EQ(name, gensym(""));
}

TEST_F(svgcolor_test, a_drag_of_a_draggable_box_is_no_click)
{
    t_object *draggable = make("svgcolor", 16, 16, {{"togglemode", 1}});
    // The first box leaves draggable at its default, and this one turns it off. That is the only
    // difference between the two.
    t_object *fixed = make("svgcolor", 16, 16, {{"togglemode", 1}, {"draggable", 0}});
    for (t_object *b : {draggable, fixed}) {
        mouse(b, "mousedown", 8, 8);
        // The move is 4 pixels sideways, and x = 12 is still inside the 16 pixel box, so the
        // release does not happen outside it.
        mouse(b, "mousedrag", 12, 8);
        mouse(b, "mouseup", 12, 8);
        EXPECT_EQ(reinterpret_cast<t_svgcolor *>(b)->value, 1) << "the value flips all the same";
    }
    // The draggable box reports its mousedown but no mouseup, and the fixed box reports both,
    // which makes three messages.
    EXPECT_EQ(messages(), (std::vector<std::string>{"mousedown", "mousedown", "mouseup"}));
}

TEST_F(svgcolor_test, clicks_notify_and_toggle_only_in_toggle_mode)
{
    t_object *plain = make("svgcolor", 16, 16);
    t_object *toggle = make("svgcolor", 16, 16, {{"togglemode", 1}});
    ASSERT_NE(toggle, nullptr);
    for (t_object *b : {plain, toggle}) {
        mouse(b, "mousedown", 8, 8);
        mouse(b, "mouseup", 8, 8);
    }
    EXPECT_EQ(messages(), (std::vector<std::string>{"mousedown", "mouseup", "mousedown", "mouseup"}));
    EXPECT_EQ(reinterpret_cast<t_svgcolor *>(plain)->value, 0);
    EXPECT_EQ(reinterpret_cast<t_svgcolor *>(toggle)->value, 1);
    t_atom a;
    atom_setlong(&a, 0);
    // An int message sets the value without a click, here from 1 back to 0.
    object_method_typed(toggle, gensym("int"), 1, &a, nullptr);
    EXPECT_EQ(reinterpret_cast<t_svgcolor *>(toggle)->value, 0);
}

// A view that gives a painting box only a context.
struct paint_view {
    // The object header must stay the first member, because the kernel treats a pointer to the
    // struct as a pointer to the object.
    t_object ob;
    // Borrowed: the test creates and destroys the context, and freeing the view leaves it alone.
    t_jgraphics *g;
};

void *view_jgraphics(paint_view *v)
{
    return v->g;
}

TEST_F(svgcolor_test, each_state_shows_its_colours)
{
    // Built once, on first use. The class is not registered by name, since object_alloc takes the
    // class pointer directly.
    static t_class *view_class = [] {
        zov_test::colorpopup_icons();
        t_class *c = class_new("svgcolor_paint_view", nullptr, nullptr, sizeof(paint_view), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
        return c;
    }();
    t_jsvg *svg = nullptr;
    // Loading the icon up front makes a missing file fail here, with a clear message, instead of
    // showing up as a golden mismatch.
    jsvg_load_cached(gensym("pencil.svg"), &svg);
    ASSERT_NE(svg, nullptr) << "the icon is found";
    t_object *icon = make("svgcolor", 32, 32);
    object_attr_setsym(icon, gensym("filename"), gensym("pencil.svg"));
    auto *x = reinterpret_cast<t_svgcolor *>(icon);
    ASSERT_EQ(x->visible, 1);
    ASSERT_EQ(x->filename, gensym("pencil.svg"));
    // The global table maps white and the state tables map black, so no source colour is listed in
    // two tables.
    remap(icon, "remap_global", {1, 1, 1, 1, 0.9, 0.9, 0.9, 1});
    remap(icon, "remap_off", {0, 0, 0, 1, 0.45, 0.45, 0.45, 1});
    remap(icon, "remap_mouseover", {0, 0, 0, 1, 0.1, 0.3, 0.9, 1});
    remap(icon, "remap_mousedown", {0, 0, 0, 1, 0.8, 0.1, 0.1, 1});
    remap(icon, "remap_on", {0, 0, 0, 1, 0.1, 0.6, 0.2, 1});
    const struct {
        char over, down;
        long value;
    } states[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}}; // off, over, down, on
    // Four cells of 32 pixels make the strip 128 wide. The last argument clears it, so pixels the
    // icon does not cover have a known value when compared.
    juce::Image picture(juce::Image::ARGB, 4 * 32, 32, true);
    juce::Graphics row(picture);
    for (int i = 0; i < 4; ++i) {
        x->over = states[i].over;
        x->down = states[i].down;
        x->value = states[i].value;
        // A new surface for each state keeps one state's drawing from showing through in the next.
        t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
        t_jgraphics *g = jgraphics_create(surface);
        auto *v = static_cast<paint_view *>(object_alloc(view_class));
        v->g = g;
        object_method(icon, gensym("paint"), v);
        object_free(v);
        jgraphics_destroy(g);
        // The surface must be copied into the strip before it is destroyed. State i lands at x =
        // 32 * i, so the pressed state, i = 2, starts at 64.
        row.drawImageAt(*jgraphics_image_from_surface(surface), 32 * i, 0);
        jgraphics_surface_destroy(surface);
    }
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/toolbar/golden"), "svgcolor_states");
}

}
