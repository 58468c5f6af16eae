/*
 * Checks how a fill description becomes something to draw with. A description comes as a
 * t_fillspec, as a dictionary or as an attribute of an object, and ends either as the source or
 * colour of a context or as a juce::FillType. A gradient comes back as a pattern, which the test
 * destroys after use; a plain colour gives a null pattern and goes into the context's state. The
 * tests look at the JUCE gradient inside the pattern, at the state, and at painted pixels.
 */
#include "tests/graphics/draw/draw_fixture.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_hooks.h"
#include "support/atom_builders.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>
#include <vector>

namespace {

using zov_test::canvas;
using zov_test::F;

class fill_source_test : public zov_test::draw_test {};

// Red to blue. All fields not set here are zero, among them autogradient and the stored points, so
// a test adds just what it needs.
t_fillspec gradient(double angle, double proportion)
{
    t_fillspec spec{};
    spec.gradient = 1;
    spec.angle = angle;
    spec.proportion = proportion;
    spec.color1 = {1, 0, 0, 1};
    spec.color2 = {0, 0, 1, 1};
    return spec;
}

// The cast is unchecked, so p must be a gradient pattern. The reference points into the pattern
// and ends with it.
const juce::ColourGradient &gradient_of(t_jpattern *p)
{
    return static_cast<jpattern_gradient *>(p)->gradient;
}

TEST_F(fill_source_test, an_angle_of_270_runs_from_the_top_centre_down)
{
    canvas c(10, 100);
    t_rect r{0, 0, 10, 100};
    // The axis goes through the middle of the rectangle, so x is 5, and covers its height from y 0
    // to y 100.
    t_fillspec spec = gradient(270, 0.5);
    t_jpattern *p = jgraphics_setfill_fromfillspec(c.g, &spec, &r);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(c.g->state->source, p);
    EXPECT_NEAR(gradient_of(p).point1.x, 5, 1e-4);
    EXPECT_NEAR(gradient_of(p).point1.y, 0, 1e-4);
    EXPECT_NEAR(gradient_of(p).point2.y, 100, 1e-4); // radius 0.5: the full height
    EXPECT_EQ(gradient_of(p).getNumColours(), 2);
    jgraphics_paint(c.g);
    // Row 1 lies about 1.5 % down the gradient and row 98 about 98.5 %, so red and blue are there
    // near 251 of 255.
    EXPECT_GT(c.at(5, 1).getRed(), 240);
    EXPECT_GT(c.at(5, 98).getBlue(), 240);
    jgraphics_pattern_destroy(p);
}

TEST_F(fill_source_test, the_proportion_moves_the_blend_point)
{
    canvas c(10, 100);
    t_rect r{0, 0, 10, 100};
    t_fillspec spec = gradient(270, 0.2);
    t_jpattern *p = jgraphics_setfill_fromfillspec(c.g, &spec, &r);
    // A proportion other than 0.5 needs a third stop. Here it sits at 0.2 and holds the even mix
    // of both colours; at 0.5 two stops give the same blend.
    ASSERT_EQ(gradient_of(p).getNumColours(), 3);
    EXPECT_NEAR(gradient_of(p).getColourPosition(1), 0.2, 1e-6);
    jgraphics_paint(c.g);
    // Row 20 has its centre at 20.5 %, just past the stop, so red and blue differ by a level or
    // two; hence the tolerance.
    juce::Colour middle = c.at(5, 20);
    EXPECT_NEAR(middle.getRed(), middle.getBlue(), 4); // the half-way colour at 20 %
    jgraphics_pattern_destroy(p);

    // Proportions are clamped for sources, not for JUCE fills.
    t_jpattern *q = nullptr;
    t_jrgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // No context is needed to make a gradient; the pattern comes back through q. The proportion of
    // 1.5 must not push a stop beyond 1.
    jgraphics_gradient_with_points(nullptr, &red, &blue, &r, &q, 0, 0, 0, 1, 1.5);
    EXPECT_EQ(gradient_of(q).getColourPosition(2), 1.0);
    jgraphics_pattern_destroy(q);
}

TEST_F(fill_source_test, the_automatic_gradient_darkens_colour_one)
{
    t_rect r{0, 0, 10, 10};
    t_fillspec spec = gradient(270, 0.5);
    spec.color1 = {1, 0.5, 0, 1};
    // The end colour is colour one times 0.8: 1 becomes 0.8 and 0.5 becomes 0.4, while alpha stays
    // 1. The blue in color2 is not used.
    spec.autogradient = 0.8;
    t_jpattern *p = jgraphics_setfill_fromfillspec(nullptr, &spec, &r);
    t_jrgba expected{0.8, 0.4, 0, 1};
    EXPECT_EQ(gradient_of(p).getColour(1), juce_color_from_jrgba(&expected));
    jgraphics_pattern_destroy(p);
}

TEST_F(fill_source_test, a_plain_fill_sets_the_colour_only_with_a_context)
{
    t_rect r{0, 0, 10, 10};
    t_fillspec plain{};
    plain.color = {0, 1, 0, 1};
    // A null result means that there is no pattern to destroy, not that the call failed: with a
    // context the same call sets the colour.
    EXPECT_EQ(jgraphics_setfill_fromfillspec(nullptr, &plain, &r), nullptr);
    canvas c;
    EXPECT_EQ(jgraphics_setfill_fromfillspec(c.g, &plain, &r), nullptr);
    EXPECT_EQ(c.g->state->colour, juce::Colour(0xff00ff00));
}

TEST_F(fill_source_test, juce_fills_use_the_stored_points_and_the_origin)
{
    t_fillspec spec = gradient(0, 1.5);
    // The stored points are fractions of the size, added to the origin. For x, 10 + 1 * 100 gives
    // 110; for y, 20 + 0 * 50 gives 20.
    spec.pt1_x = 0;
    spec.pt1_y = 0;
    spec.pt2_x = 1;
    spec.pt2_y = 0;
    juce::FillType fill;
    jgraphics_filltype_from_fillspec(&spec, 10, 20, 100, 50, fill);
    ASSERT_TRUE(fill.isGradient());
    EXPECT_EQ(fill.gradient->point1, juce::Point<float>(10, 20));
    EXPECT_EQ(fill.gradient->point2, juce::Point<float>(110, 20));
    EXPECT_EQ(fill.gradient->getNumColours(), 3);
    EXPECT_NEAR(fill.gradient->getColourPosition(2), 1.0, 1e-9); // JUCE keeps stops within 0..1

    t_fillspec plain{};
    // Components are limited to 0..1: 2 becomes ff, 0.5 becomes 80 and -1 becomes 00. The gradient
    // left in fill by the call above is replaced.
    plain.color = {2, 0.5, -1, 1};
    jgraphics_filltype_from_fillspec(&plain, 0, 0, 1, 1, fill);
    EXPECT_EQ(fill.colour, juce::Colour(0xffff8000));

    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("gradient"));
    dictionary_appendatoms(d, gensym("color1"), 4, std::vector<t_atom>{F(1), F(0), F(0), F(1)}.data());
    dictionary_appendatoms(d, gensym("color2"), 4, std::vector<t_atom>{F(0), F(0), F(1), F(1)}.data());
    dictionary_appendatoms(d, gensym("pt1"), 2, std::vector<t_atom>{F(0), F(0)}.data());
    dictionary_appendatoms(d, gensym("pt2"), 2, std::vector<t_atom>{F(0), F(1)}.data());
    // The dictionary's own height wins over the 10 passed in below, so a pt2 of (0, 1) lands at y
    // 40 and not at y 10.
    dictionary_appendfloat(d, gensym("height"), 40);
    jgraphics_filltype_from_dictionary(d, 0, 0, 10, 10, fill);
    ASSERT_TRUE(fill.isGradient());
    EXPECT_EQ(fill.gradient->point2, juce::Point<float>(0, 40));
    object_free(d);
}

// A box class with a fill attribute "bgfillcolor".
struct filled {
    // The class is registered with the size of this struct and the offsets of obex and
    // bgfillcolor, so the struct and filled_class() have to change together.
    t_object ob;
    void *obex;
    t_object *bgfillcolor;
};

t_class *filled_class()
{
    // Runs once per process, at the first call; later calls return the class already registered.
    static t_class *c = [] {
        style_initclass();
        t_class *k = class_new("drawfilltest", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(filled), nullptr, 0, 0);
        class_obexoffset_set(k, offsetof(filled, obex));
        class_addattr(k, attr_offset_new("bgfillcolor", _sym_object, 0, nullptr, nullptr,
                                         offsetof(filled, bgfillcolor)));
        // The test writes the fill through the name bgfillcolor_dictionary, which is not added
        // here by hand.
        class_attr_setfill(k, gensym("bgfillcolor"), 1);
        class_attr_setstyle(k, gensym("bgfillcolor"));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

TEST_F(fill_source_test, attribute_fills)
{
    // The class has a constructor that only returns null, so the test allocates the object itself
    // and then sets up its obex and style, before any attribute is touched.
    auto *x = static_cast<filled *>(object_alloc(filled_class()));
    object_obex_enforce(x);
    object_style_init(&x->ob);
    // Each dictionary carries both the plain colour and the two gradient colours, so the type
    // alone decides which of them are drawn.
    auto set_fill = [&](const char *type) {
        t_dictionary *f = dictionary_new();
        dictionary_appendsym(f, gensym("type"), gensym(type));
        dictionary_appendatoms(f, gensym("color"), 4, std::vector<t_atom>{F(0), F(0), F(1), F(1)}.data());
        dictionary_appendatoms(f, gensym("color1"), 4, std::vector<t_atom>{F(1), F(0), F(0), F(1)}.data());
        dictionary_appendatoms(f, gensym("color2"), 4, std::vector<t_atom>{F(0), F(0), F(1), F(1)}.data());
        t_atom a = zov_test::O(f);
        object_attr_setvalueof(x, gensym("bgfillcolor_dictionary"), 1, &a);
        object_free(f);
    };
    set_fill("color");
    canvas c(20, 20);
    t_rect area{5, 5, 10, 10};
    jgraphics_attr_fillrect(&x->ob, c.g, gensym("bgfillcolor"), &area);
    // The area covers pixels 5 to 14 both ways. Pixel 4 lies before it and pixel 15 just after it,
    // so both must stay empty.
    EXPECT_EQ(c.at(6, 6), juce::Colour(0xff0000ff));
    EXPECT_EQ(c.alpha(4, 4), 0);
    EXPECT_EQ(c.alpha(15, 15), 0);
    t_jmatrix m;
    jgraphics_get_matrix(c.g, &m);
    EXPECT_EQ(m.x0, 0); // translated back

    t_dictionary *t = dictionary_new();
    // An alpha of 0.5 turns 0xff0000ff into 0x800000ff. A darker amount of 0 leaves the blue as it
    // is.
    dictionary_appendfloat(t, gensym("withalpha"), 0.5);
    dictionary_appendfloat(t, gensym("darker"), 0);
    EXPECT_EQ(jgraphics_attr_setfill_transformed(&x->ob, c.g, gensym("bgfillcolor"), &area, t), nullptr);
    EXPECT_EQ(c.g->state->colour, juce::Colour(0x800000ff));
    object_free(t);

    // Changing the type on the same object must replace the plain fill: the call that now follows
    // returns a linear pattern.
    set_fill("gradient");
    t_jpattern *p = jgraphics_attr_setfill(&x->ob, c.g, gensym("bgfillcolor"), &area);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jgraphics_pattern_get_type(p), JGRAPHICS_PATTERN_TYPE_LINEAR);
    jgraphics_pattern_destroy(p);
    object_free(x);
}

}
