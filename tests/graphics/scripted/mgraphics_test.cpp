// The "mgraphics" object through its messages: offscreen into its own image
// and in box mode into an owner's paint context.
#include "tests/graphics/scripted/mgraphics_fixture.h"

#include "patcher/styles/fill.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_hooks.h"
#include "zov/jbox.h"
#include "zov/obex.h"

#include <cmath>
#include <limits>

namespace {

using namespace zov_test;
using bgra = std::array<int, 4>;

// The scripted box that owns a box-mode object: it answers "paint" with the
// view, records the calls, and has a text field and a colour attribute.
struct fake_owner {
    // The box header comes first, so a pointer to the owner, to its t_jbox or to box.b_ob is the
    // same address. The tests cast between these freely, and one compares the recorded view with
    // &box.b_ob.
    t_jbox box;
    // Borrowed. A test that sets this field frees the text field itself, since the owner's class
    // is registered without a free function.
    t_object *textfield;
    // Storage behind the "bgfillcolor" attribute. The fill test never touches it directly but goes
    // through the "_type" and "_color" attributes.
    t_object *bgfillcolor;
    long paints;
    t_object *painted_view;
};

struct fake_textfield {
    t_object ob;
    void *obex;
    t_atom_long visible;
};

// Draws nothing. It only leaves evidence that the drawing object called back, and with which view,
// for the "parentpaint" tests to read.
void owner_paint(fake_owner *x, t_object *view)
{
    ++x->paints;
    x->painted_view = view;
}

// Builds one owner class. The name must differ for each call, because each result is registered
// under the same namespace, so boxed() keeps the classes in statics and calls this once per
// variant.
t_class *owner_class(const char *name, bool with_views)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(fake_owner), nullptr, 0);
    // The offset points at the slot inside the embedded t_jbox, which sits at the start of the
    // struct, so offsetof(t_jbox, b_obex) is also right for fake_owner.
    class_obexoffset_set(c, offsetof(t_jbox, b_obex));
    class_addmethod(c, fn_cast<method>(owner_paint), "paint", ATOM_PRIVATE, 0);
    // Answering "newpatcherview" is the only difference between the two owner classes. The
    // "parentpaint" test uses it to show that such an owner is not asked to paint.
    if (with_views)
        class_addmethod(c, fn_cast<method>(method_true), "newpatcherview", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("textfield", _sym_object, 0, nullptr, nullptr, offsetof(fake_owner, textfield)));
    style_initclass();
    class_addattr(c, attr_offset_new("bgfillcolor", _sym_object, 0, nullptr, nullptr,
                                     offsetof(fake_owner, bgfillcolor)));
    // Both calls look the attribute up by name, so they have to follow the class_addattr that
    // creates it.
    class_attr_setfill(c, gensym("bgfillcolor"), 1);
    class_attr_setstyle(c, gensym("bgfillcolor"));
    class_register(_sym_nobox, c);
    return c;
}

fake_textfield *textfield_new()
{
    // The static initialiser runs once, on the first call, so later text fields share the class
    // instead of registering the same name again.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_textfield", nullptr, nullptr, sizeof(fake_textfield), nullptr, 0);
        class_obexoffset_set(k, offsetof(fake_textfield, obex));
        class_addattr(k, attr_offset_new("visible", _sym_long, 0, nullptr, nullptr, offsetof(fake_textfield, visible)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<fake_textfield *>(object_alloc(c));
}

// Keeps every object made through its two helpers in one list and frees the list after each test,
// so a test body frees only what it obtained by other means, such as result objects.
class mgraphics_test : public scripted_test {
protected:
    void TearDown() override
    {
        // Frees each listed object exactly once. A test that frees one early must also take it off
        // the list, as the box-mode test does with pop_back.
        for (t_object *o : made)
            object_free(o);
    }
    // Arguments are numbers here, which gives the object an image and a context of its own. With
    // no arguments the image is 64 by 64.
    t_mgraphics *offscreen(atoms args = {})
    {
        t_object *o = make("mgraphics", std::move(args));
        made.push_back(o);
        return reinterpret_cast<t_mgraphics *>(o);
    }
    // A box-mode object owned by a fresh fake box; its context is set later.
    t_mgraphics *boxed(fake_owner **owner_out = nullptr, bool with_views = false)
    {
        // Both classes are registered on the first call whichever one is asked for, and they then
        // last for the whole run.
        static t_class *plain = owner_class("zovtest_scripted_box", false);
        static t_class *viewed = owner_class("zovtest_scripted_viewbox", true);
        auto *owner = static_cast<fake_owner *>(object_alloc(with_views ? viewed : plain));
        // The owner comes straight from object_alloc and no box constructor runs, so its attribute
        // storage and style data are set up by hand before the drawing object is given the owner.
        object_obex_enforce(owner);
        object_style_init(&owner->box.b_ob);
        made.push_back(&owner->box.b_ob);
        if (owner_out)
            *owner_out = owner;
        // A single object atom in place of a size selects box mode: the object keeps the owner and
        // has neither image nor context until a test sets "jgraphics".
        t_object *o = make("mgraphics", {O(owner)});
        // Listed after its owner, so the drawing object is the last entry right after this call.
        // The box-mode test depends on that when it removes it.
        made.push_back(o);
        return reinterpret_cast<t_mgraphics *>(o);
    }
    // Asks through the object's own message instead of reading the field, so the tests also cover
    // the way other code reaches the image.
    static t_jsurface *target(t_mgraphics *x) { return static_cast<t_jsurface *>(object_method(x, gensym("get_surface_private"))); }
    static std::pair<double, double> point(t_mgraphics *x)
    {
        // Reads the context directly, in plain pixels. The "get_current_point" message would map
        // the result back in relative mode and hide an error made equally in both directions.
        double px = 0, py = 0;
        jgraphics_get_current_point(x->g, &px, &py);
        return {px, py};
    }
    std::vector<t_object *> made;
};

TEST_F(mgraphics_test, offscreen_objects_draw_into_an_image_of_their_size)
{
    // The sizes follow four rules: no arguments give 64 by 64, values below 1 become 1 (0 and -5
    // give 1 by 1), a single number serves for both sides, and two numbers are width and height.
    const struct {
        atoms args;
        int width, height;
    } cases[] = {{{}, 64, 64}, {{L(0), L(-5)}, 1, 1}, {{L(20)}, 20, 20}, {{L(30), L(10)}, 30, 10}};
    for (const auto &c : cases) {
        t_mgraphics *x = offscreen(c.args);
        ASSERT_NE(x->g, nullptr);
        EXPECT_EQ(x->width, c.width);
        EXPECT_EQ(x->height, c.height);
        EXPECT_EQ(jgraphics_image_surface_get_width(target(x)), c.width);
        EXPECT_EQ(jgraphics_image_surface_get_height(target(x)), c.height);
        EXPECT_EQ(x->autosketch, 1);
        EXPECT_EQ(x->autopaint, 0);
    }
    // Too large for an image: no context, and messages say so.
    t_mgraphics *huge = offscreen({L(5000000000LL), L(2)});
    // 5000000000 does not fit in 32 bits, so the size has to be judged before it is narrowed to an
    // int. The object itself is still made, just without image and context.
    EXPECT_EQ(huge->g, nullptr);
    EXPECT_EQ(huge->surface, nullptr);
    // No result is checked. The message only has to return normally when there is no surface.
    send(huge, "clear_surface");

    t_mgraphics *x = offscreen({L(4), L(4)});
    // "init" swaps the two flags: a new object starts with autosketch 1 and autopaint 0, as
    // checked in the loop above.
    send(x, "init");
    EXPECT_EQ(x->autosketch, 0);
    EXPECT_EQ(x->autopaint, 1);
    send(x, "set_source_rgba", {L(1), L(0), L(0), L(1)});
    send(x, "rectangle", {L(1), L(1), L(2), L(2)});
    send(x, "fill");
    // The rectangle covers pixels 1 and 2 in both directions, so (1, 1) is full red, stored as 0,
    // 0, 255, 255, while (0, 0) keeps the transparent start value.
    EXPECT_EQ(bytes_at(target(x), 1, 1), (bgra{0, 0, 255, 255}));
    EXPECT_EQ(bytes_at(target(x), 0, 0), (bgra{0, 0, 0, 0}));
}

TEST_F(mgraphics_test, the_dispatch_reports_unknown_short_and_contextless_messages)
{
    t_mgraphics *x = offscreen({L(4), L(4)});
    t_mgraphics *nocontext = boxed();
    // Set up after both objects exist, so the expected list has to account only for the messages
    // below.
    console_capture console;
    t_atom three[3] = {L(0), L(0), L(1)};
    // Called directly rather than sent, so an unknown name is certain to reach the dispatcher
    // under test.
    mgraphics_call_jgraphics_method(x, gensym("wobble"), 0, nullptr);
    send(x, "rectangle", {L(0), L(0), L(1)});
    send(x, "set_dash", {L(5)});
    send(nocontext, "move_to", {L(1), L(1)});
    send(nocontext, "new_path");
    // A complete call, placed last to show that a good message adds no line: six calls, five
    // reports.
    mgraphics_call_jgraphics_method(x, gensym("set_source_rgb"), 3, three);
    const std::vector<std::string> expected = {
        "mgraphics: wobble is an unrecognized method", "mgraphics: not enough arguments for rectangle",
        "mgraphics: not enough arguments for set_dash", "mgraphics: no jgraphics context",
        "mgraphics: no jgraphics context"};
    EXPECT_EQ(console.texts(), expected);
    // The reports carry the object's name only in their text. Each row must have the same kind and
    // no source object.
    for (const auto &row : console.rows()) {
        EXPECT_EQ(row.kind, 1) << row.text;
        EXPECT_EQ(row.object, nullptr) << row.text;
    }
}

TEST_F(mgraphics_test, numbers_past_the_count_are_ignored_and_non_finite_ones_are_zero)
{
    t_mgraphics *x = offscreen({L(20), L(20)});
    // The third number is surplus and must not shift or spoil the first two.
    send(x, "move_to", {L(3), L(4), L(99)});
    EXPECT_EQ(point(x), std::make_pair(3.0, 4.0));
    const double inf = std::numeric_limits<double>::infinity();
    // line_to ends at its argument, so the current point shows what each number became. NaN turns
    // into 0 while the 5 beside it is kept, so each number is treated on its own.
    send(x, "line_to", {F(std::nan("")), L(5)});
    EXPECT_EQ(point(x), std::make_pair(0.0, 5.0));
    send(x, "line_to", {L(7), F(-inf)});
    EXPECT_EQ(point(x), std::make_pair(7.0, 0.0));
    send(x, "move_to", {S("2"), S("6")});
    EXPECT_EQ(point(x), std::make_pair(2.0, 6.0)) << "numbers spelled as symbols";
}

TEST_F(mgraphics_test, relative_coordinates_map_points_lengths_offsets_and_translations)
{
    // With 200 by 100 the origin is the centre (100, 50) and one unit is half the height, 50
    // pixels, on both axes. A point maps to x = 100 + 50 * rx and y = 50 - 50 * ry, so (2, -1)
    // lands on (200, 100). Unequal sides matter here: a square could not tell width from height in
    // the mapping.
    t_mgraphics *x = offscreen({L(200), L(100)});
    send(x, "relative_coords", {L(1)});
    ASSERT_EQ(x->relative, 1);
    const struct {
        const char *what;
        atoms move;
        double x, y;
    } points[] = {{"top middle", {L(0), L(1)}, 100, 0},
                  {"bottom right", {L(2), L(-1)}, 200, 100},
                  {"left edge", {L(-2), L(0)}, 0, 50}};
    for (const auto &p : points) {
        send(x, "move_to", p.move);
        EXPECT_EQ(point(x), std::make_pair(p.x, p.y)) << p.what;
    }
    // D flips y: a positive dy goes up by H / 2.
    send(x, "move_to", {L(0), L(0)});
    // The start is the centre, (100, 50), and the step of 1 becomes -50 in y, which ends at (100,
    // 0).
    send(x, "rel_line_to", {L(0), L(1)});
    EXPECT_EQ(point(x), std::make_pair(100.0, 0.0));
    // T does not: a positive dy moves the origin down by H / 2.
    send(x, "translate", {L(0), L(1)});
    t_jmatrix m{};
    jgraphics_get_matrix(x->g, &m);
    EXPECT_EQ(m.y0, 50);
    answer relative_matrix = ask(x, "get_matrix");
    EXPECT_EQ(numbers(relative_matrix), (std::vector<double>{1, 0, 0, 1, 0, 1})) << "x0, y0 times 2 over H";
    // Removes the translation, which would otherwise stay in force for the point and matrix checks
    // that follow.
    send(x, "identity_matrix");
    // L: line widths and radii scale by H / 2, and the width is never mapped back.
    send(x, "set_line_width", {F(0.1)});
    EXPECT_DOUBLE_EQ(jgraphics_get_line_width(x->g), 5);
    std::vector<double> width = {ask(x, "get_line_width").value.a_w.w_float};
    EXPECT_DOUBLE_EQ(width[0], 5);
    // Results come back in relative space.
    send(x, "move_to", {F(0.5), F(-0.5)});
    // A round trip: (0.5, -0.5) is stored as pixel position (125, 75) and comes back as the
    // numbers that were sent.
    EXPECT_EQ(numbers(ask(x, "get_current_point")), (std::vector<double>{0.5, -0.5}));
    // The arguments are taken as pixels and only the result is mapped: (100, 50) is the centre, so
    // the answer is (0, 0). Mapping the arguments too would give a point far outside the image.
    EXPECT_EQ(numbers(ask(x, "user_to_device", {L(100), L(50)})), (std::vector<double>{0, 0}));
    // The four linear terms of a matrix are never mapped, its translation is.
    send(x, "set_matrix", {L(2), L(0), L(0), L(2), L(1), L(1)});
    // Read from the context to see the stored values: the scale stays 2, while a translation of 1
    // becomes 50 on both axes, without the flip that points get.
    jgraphics_get_matrix(x->g, &m);
    EXPECT_EQ(m.xx, 2);
    EXPECT_EQ(m.x0, 50);
    EXPECT_EQ(m.y0, 50);
}

TEST_F(mgraphics_test, relative_shapes_fill_the_mapped_area)
{
    t_mgraphics *x = offscreen({L(200), L(100)});
    send(x, "relative_coords", {L(1)});
    send(x, "set_source_rgb", {L(0), L(0), L(1)});
    // From the top middle, half the height wide and high: 100..150 by 0..50.
    send(x, "rectangle", {L(0), L(1), L(1), L(1)});
    // The corners (100, 0) and (150, 50) come back as (0, 1) and (1, 0). Because y is flipped, the
    // second y is smaller than the first.
    EXPECT_EQ(numbers(ask(x, "fill_extents")), (std::vector<double>{0, 1, 1, 0}));
    // Here the arguments are mapped, unlike those of "user_to_device": (0.5, 0.5) is pixel (125,
    // 25), inside, and (-0.5, 0.5) is (75, 25), left of the shape.
    EXPECT_EQ(ask(x, "in_fill", {F(0.5), F(0.5)}).value.a_w.w_long, 1);
    EXPECT_EQ(ask(x, "in_fill", {F(-0.5), F(0.5)}).value.a_w.w_long, 0);
    send(x, "fill");
    // The pixel readers know nothing of relative mode, so these positions are absolute: 120 lies
    // within 100..150 and 90 does not.
    EXPECT_EQ(bytes_at(target(x), 120, 20), (bgra{255, 0, 0, 255}));
    EXPECT_EQ(bytes_at(target(x), 90, 20), (bgra{0, 0, 0, 0}));
}

TEST_F(mgraphics_test, autofill_fills_the_three_shapes_at_once)
{
    t_mgraphics *x = offscreen({L(20), L(20)});
    send(x, "autofill", {L(1)});
    send(x, "set_source_rgb", {L(0), L(1), L(0)});
    for (const char *shape : {"rectangle", "ellipse"}) {
        // Each shape starts from an empty image. Without this the green left by the previous shape
        // would satisfy the check for the next one.
        send(x, "clear_surface");
        send(x, shape, {L(2), L(2), L(10), L(10)});
        EXPECT_EQ(bytes_at(target(x), 7, 7), (bgra{0, 255, 0, 255})) << shape;
        EXPECT_EQ(ask(x, "in_fill", {L(7), L(7)}).value.a_w.w_long, 0) << "the path is used up";
    }
    send(x, "clear_surface");
    send(x, "rectangle_rounded", {L(2), L(2), L(10), L(10), L(2), L(2)});
    EXPECT_EQ(bytes_at(target(x), 7, 7), (bgra{0, 255, 0, 255}));
    send(x, "clear_surface");
    send(x, "move_to", {L(1), L(1)});
    send(x, "line_to", {L(15), L(1)});
    send(x, "line_to", {L(15), L(15)});
    // (12, 4) lies inside the triangle that the two lines would close, so it would be green if
    // line_to triggered a fill as the shapes do.
    EXPECT_EQ(bytes_at(target(x), 12, 4), (bgra{0, 0, 0, 0})) << "lines do not fill";
}

TEST_F(mgraphics_test, line_style_messages_take_words_and_dashes)
{
    t_mgraphics *x = offscreen({L(8), L(8)});
    // One word is sent to both settings, though "square" is only a cap and "bevel" only a join. A
    // word that does not apply selects the default, butt or miter, and does not keep the earlier
    // choice: after "square", "bevel" puts the cap back to butt.
    const struct {
        const char *word;
        const char *cap;
        const char *join;
    } words[] = {{"round", "round", "round"}, {"square", "square", "miter"}, {"bevel", "butt", "bevel"},
                 {"nonsense", "butt", "miter"}};
    for (const auto &w : words) {
        send(x, "set_line_cap", {S(w.word)});
        send(x, "set_line_join", {S(w.word)});
        EXPECT_EQ(ask(x, "get_line_cap").value.a_w.w_sym, gensym(w.cap)) << w.word;
        EXPECT_EQ(ask(x, "get_line_join").value.a_w.w_sym, gensym(w.join)) << w.word;
    }
    // Dashing on and off again: a dashed line leaves gaps.
    send(x, "set_line_width", {L(2)});
    send(x, "set_source_rgb", {L(1), L(1), L(1)});
    // Two units on, two off: pixel 1 lies in the first dash and pixel 3 in the first gap. This
    // relies on the butt cap left by the last word of the loop. With round or square caps, a line
    // two wide would reach one unit into the gap from each side and cover pixel 3.
    send(x, "set_dash", {L(2), L(2)});
    send(x, "move_to", {L(0), L(1)});
    send(x, "line_to", {L(8), L(1)});
    send(x, "stroke");
    EXPECT_EQ(bytes_at(target(x), 1, 1)[3], 255);
    EXPECT_EQ(bytes_at(target(x), 3, 1)[3], 0);
    // Two zeros mean a solid line, so the same column that was a gap above is now covered.
    send(x, "set_dash", {L(0), L(0)});
    send(x, "move_to", {L(0), L(5)});
    send(x, "line_to", {L(8), L(5)});
    send(x, "stroke");
    EXPECT_EQ(bytes_at(target(x), 3, 5)[3], 255);
}

TEST_F(mgraphics_test, select_font_face_reads_bold_and_italic_in_any_order)
{
    t_mgraphics *x = offscreen();
    // The words after the family are read as a set: repeats are harmless, order does not matter,
    // and unknown words leave the face plain. Each row must also clear what the row before it set.
    const struct {
        atoms args;
        bool bold, italic;
    } cases[] = {
        {{S("Lato"), S("bold"), S("bold")}, true, false},
        {{S("Lato"), S("italic")}, false, true},
        {{S("Lato"), S("italic"), S("bold")}, true, true},
        {{S("Lato"), S("bold"), S("italic")}, true, true},
        {{S("Lato"), S("heavy"), S("wide")}, false, false},
    };
    for (const auto &c : cases) {
        send(x, "select_font_face", c.args);
        const juce::Font &f = x->g->state->font.font;
        EXPECT_EQ(f.isBold(), c.bold);
        EXPECT_EQ(f.isItalic(), c.italic);
    }
    send(x, "set_font_size", {L(20)});
    std::vector<double> extents = numbers(ask(x, "font_extents"));
    ASSERT_EQ(extents.size(), 3u);
    // Only the order and number of values are checked here, and only relative widths below,
    // because exact metrics depend on the fonts installed.
    EXPECT_GT(extents[0], extents[1]);
    std::vector<double> wide = numbers(ask(x, "text_measure", {S("wide text")}));
    std::vector<double> narrow = numbers(ask(x, "text_measure", {S("w")}));
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_GT(wide[0], narrow[0]);
    // Without any text there is nothing to measure, and the call fails instead of answering zeros.
    EXPECT_EQ(ask(x, "text_measure").code, -1);
}

TEST_F(mgraphics_test, the_font_list_names_families_without_a_context)
{
    // No "jgraphics" is ever set on this object, so the list cannot come from a drawing context.
    t_mgraphics *x = boxed();
    answer a = ask(x, "getfontlist");
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(a.value.a_type, ATOM_OBJECT);
    auto *list = static_cast<t_atomarray *>(a.value.a_w.w_obj);
    EXPECT_GT(list->ac, 0);
    EXPECT_EQ(atom_gettype(list->av), ATOM_SYMBOL);
    object_free(list);
}

TEST_F(mgraphics_test, results_without_a_context_fail_or_answer_their_defaults)
{
    t_mgraphics *x = boxed();
    // These have no sensible answer without a context and return -1. The queries further down
    // answer a default with code 0 instead, so a caller can't tell from the code alone that the
    // context was missing.
    for (const char *m : {"font_extents", "get_matrix", "get_line_width", "fill_extents"})
        EXPECT_EQ(ask(x, m).code, -1) << m;
    EXPECT_EQ(ask(x, "in_fill", {L(1), L(1)}).code, -1);
    EXPECT_EQ(ask(x, "get_line_cap").value.a_w.w_sym, gensym("butt"));
    EXPECT_EQ(ask(x, "get_line_join").value.a_w.w_sym, gensym("miter"));
    EXPECT_EQ(numbers(ask(x, "get_current_point")), (std::vector<double>{0, 0}));
    // One number is enough: the missing y counts as 0, and without a matrix to apply the pair is
    // handed back as it came.
    EXPECT_EQ(numbers(ask(x, "device_to_user", {L(3)})), (std::vector<double>{3, 0})) << "passed unconverted";
    // Code 0 with an empty atom: ask() presets the type to ATOM_NONE, so finding it unchanged
    // proves that no object was made that the caller would have to free.
    answer none = ask(x, "copy_path");
    EXPECT_EQ(none.code, 0);
    EXPECT_EQ(none.value.a_type, ATOM_NONE) << "nothing stored";
    EXPECT_EQ(ask(x, "pop_group").value.a_type, ATOM_NONE);
    // Without a result atom the dispatcher refuses.
    EXPECT_EQ(object_method_typed(x, gensym("get_line_cap"), 0, nullptr, nullptr), -1);

    console_capture console;
    // Too few arguments are reported even though the context is missing as well, so the argument
    // count is what this message complains about first.
    EXPECT_EQ(ask(x, "in_fill", {L(1)}).code, -1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"mgraphics: in_fill needs x and y args"}));
}

TEST_F(mgraphics_test, paths_groups_and_transforms_come_back_as_objects_and_lists)
{
    t_mgraphics *x = offscreen({L(20), L(20)});
    send(x, "rectangle", {L(0), L(0), L(5), L(5)});
    answer path = ask(x, "copy_path");
    ASSERT_EQ(path.value.a_type, ATOM_OBJECT);
    EXPECT_EQ(object_classname(path.value.a_w.w_obj), gensym("mgraphics_path"));
    send(x, "new_path");
    EXPECT_EQ(ask(x, "in_fill", {L(2), L(2)}).value.a_w.w_long, 0);
    // The copy holds its own outline: it was taken before "new_path" emptied the current path, and
    // appending it makes the same point inside again.
    send(x, "append_path", {path.value});
    EXPECT_EQ(ask(x, "in_fill", {L(2), L(2)}).value.a_w.w_long, 1);
    // A number where a path is expected. No result is checked, the call just has to come through
    // it. The "set_source" at the end does the same for patterns.
    send(x, "append_path", {L(3)});
    // The copied path belongs to the caller. It is freed only now because its atom was still
    // needed for the append above.
    object_free(path.value.a_w.w_obj);

    // From here to the pop, drawing goes into the group, so the red paint reaches the image only
    // once the popped pattern is set as the source and painted.
    send(x, "push_group");
    send(x, "set_source_rgb", {L(1), L(0), L(0)});
    send(x, "paint");
    answer group = ask(x, "pop_group");
    ASSERT_EQ(group.value.a_type, ATOM_OBJECT);
    EXPECT_EQ(object_classname(group.value.a_w.w_obj), gensym("mgraphics_pattern"));
    EXPECT_EQ(bytes_at(target(x), 3, 3)[3], 0) << "the group was not painted";
    send(x, "set_source", {group.value});
    send(x, "paint");
    EXPECT_EQ(bytes_at(target(x), 3, 3), (bgra{0, 0, 255, 255}));
    object_free(group.value.a_w.w_obj);

    // Applied to the identity matrix, so the result is the argument itself: (1, 1) moves to (5,
    // 7), and the inverse brings it back.
    send(x, "transform", {L(1), L(0), L(0), L(1), L(4), L(6)});
    EXPECT_EQ(numbers(ask(x, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 4, 6}));
    EXPECT_EQ(numbers(ask(x, "user_to_device", {L(1), L(1)})), (std::vector<double>{5, 7}));
    EXPECT_EQ(numbers(ask(x, "device_to_user", {L(5), L(7)})), (std::vector<double>{1, 1}));
    // Replaces the matrix where "transform" combines. A combined result would still show the 4 and
    // 6 in its last two places.
    send(x, "set_matrix", {L(2), L(0), L(0), L(2), L(0), L(0)});
    EXPECT_EQ(numbers(ask(x, "get_matrix")), (std::vector<double>{2, 0, 0, 2, 0, 0}));
    send(x, "set_source", {L(1)});
}

TEST_F(mgraphics_test, clear_surface_clears_the_size_area)
{
    t_mgraphics *x = offscreen({L(10), L(10)});
    send(x, "set_source_rgb", {L(1), L(1), L(1)});
    send(x, "paint");
    // Changes only the recorded size. The image stays 10 by 10, and the clear that follows covers
    // the recorded 5 by 5: pixel 4 is emptied and pixel 6 keeps its paint.
    send(x, "size", {L(5), L(5)});
    EXPECT_EQ(jgraphics_image_surface_get_width(target(x)), 10) << "the surface stays";
    send(x, "clear_surface");
    EXPECT_EQ(bytes_at(target(x), 4, 4)[3], 0);
    EXPECT_EQ(bytes_at(target(x), 6, 6)[3], 255);
}

TEST_F(mgraphics_test, box_mode_draws_into_the_owners_context_and_never_frees_it)
{
    fake_owner *owner = nullptr;
    t_mgraphics *x = boxed(&owner);
    EXPECT_EQ(x->owner, &owner->box.b_ob);
    EXPECT_EQ(x->surface, nullptr);
    EXPECT_EQ(x->width, 0);
    canvas paint(10, 10);
    // The context travels through an object-typed attribute, hence the cast. It is only lent, and
    // the canvas remains its owner.
    object_attr_setobj(x, gensym("jgraphics"), reinterpret_cast<t_object *>(paint.g));
    // The owner doubles as the view. owner_paint only records the pointer, so any recognisable
    // address will do.
    object_attr_setobj(x, gensym("view"), reinterpret_cast<t_object *>(owner));
    send(x, "set_source_rgb", {L(1), L(0), L(0)});
    send(x, "rectangle", {L(0), L(0), L(4), L(4)});
    send(x, "fill");
    EXPECT_EQ(paint.alpha(2, 2), 255);

    // The owner's paint runs inside a save and restore of the state.
    send(x, "parentpaint");
    EXPECT_EQ(owner->paints, 1);
    EXPECT_EQ(owner->painted_view, &owner->box.b_ob);
    // An empty stack shows that the save made around the owner's paint was matched by a restore.
    EXPECT_EQ(paint.g->saved.size(), 0u);

    send(x, "redraw");
    EXPECT_EQ(owner->box.b_redrawkind, 2);
    // Taken before the free, to show that the drawing object neither drops a reference on the lent
    // context nor leaves one behind.
    const int refs = paint.g->refcount;
    object_free(&x->ob);
    // The object was freed by hand, so it must leave the list or TearDown would free it again. It
    // is the last entry because boxed() adds it after its owner.
    made.pop_back();
    EXPECT_EQ(paint.g->refcount, refs) << "the owner's context is left alone";
}

TEST_F(mgraphics_test, parentpaint_needs_context_view_and_an_owner_without_views)
{
    fake_owner *owner = nullptr;
    t_mgraphics *x = boxed(&owner, true);
    canvas paint(4, 4);
    // Context and view are both supplied, which leaves the owner's "newpatcherview" answer as the
    // only reason not to paint.
    object_attr_setobj(x, gensym("jgraphics"), reinterpret_cast<t_object *>(paint.g));
    object_attr_setobj(x, gensym("view"), reinterpret_cast<t_object *>(owner));
    send(x, "parentpaint");
    EXPECT_EQ(owner->paints, 0) << "a box with views of its own paints itself";

    fake_owner *plain = nullptr;
    t_mgraphics *y = boxed(&plain);
    object_attr_setobj(y, gensym("jgraphics"), reinterpret_cast<t_object *>(paint.g));
    send(y, "parentpaint");
    EXPECT_EQ(plain->paints, 0) << "no view";
    // An offscreen object has no owner at all. Both messages only have to return normally.
    t_mgraphics *z = offscreen();
    send(z, "parentpaint");
    send(z, "redraw");
}

TEST_F(mgraphics_test, textfieldvisible_follows_the_owners_text_field)
{
    fake_owner *owner = nullptr;
    t_mgraphics *x = boxed(&owner);
    EXPECT_EQ(object_attr_getlong(x, gensym("textfieldvisible")), 0) << "no text field";
    // Writing without a text field must do no harm. It leaves no redraw request either, as the
    // later check for 0 confirms.
    object_attr_setlong(x, gensym("textfieldvisible"), 1);
    fake_textfield *tf = textfield_new();
    owner->textfield = &tf->ob;
    tf->visible = 1;
    EXPECT_EQ(object_attr_getlong(x, gensym("textfieldvisible")), 1);
    // Writes the value the field already has. The redraw request comes only with a real change,
    // which the write of 0 below makes.
    object_attr_setlong(x, gensym("textfieldvisible"), 1);
    EXPECT_EQ(owner->box.b_redrawkind, 0) << "unchanged: no redraw";
    object_attr_setlong(x, gensym("textfieldvisible"), 0);
    EXPECT_EQ(tf->visible, 0);
    EXPECT_EQ(owner->box.b_redrawkind, 2);
    object_free(tf);
}

TEST_F(mgraphics_test, attr_setfill_paints_with_an_owner_colour_attribute)
{
    fake_owner *owner = nullptr;
    t_mgraphics *x = boxed(&owner);
    atoms green = {L(0), L(1), L(0), L(1)};
    t_atom plain = S("color");
    object_attr_setvalueof(owner, gensym("bgfillcolor_type"), 1, &plain);
    // Sent to the owner, not to the drawing object: "attr_setfill" later finds the colour there by
    // the attribute's name.
    object_attr_setvalueof(owner, gensym("bgfillcolor_color"), 4, green.data());
    canvas paint(6, 6);
    object_attr_setobj(x, gensym("jgraphics"), reinterpret_cast<t_object *>(paint.g));
    // A box-mode object starts with width and height 0, so the owner has to tell it the area
    // before painting.
    send(x, "size", {L(6), L(6)});
    send(x, "set_source_rgb", {L(0), L(0), L(1)});
    // Without a name the blue source set just before must stay in force. The next paint checks
    // this before the named call replaces it.
    send(x, "attr_setfill");
    send(x, "paint");
    EXPECT_EQ(paint.at(3, 3).getBlue(), 255) << "no attribute named: nothing set";
    send(x, "attr_setfill", {S("bgfillcolor")});
    send(x, "paint");
    EXPECT_EQ(paint.at(3, 3).getGreen(), 255);
    EXPECT_EQ(paint.at(3, 3).getRed(), 0);
}

}
