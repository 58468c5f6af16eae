// The object box's picture: background, bars as high as the text margins
// allow, placeholders in their theme colours, and the text cut into pieces
// in the syntax colours when syntax colouring applies.
#include "ui/editing/gui/newobj_gui.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "support/canvas_view.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::canvas_view;
using zov_test::canvas_view_new;

// Four clearly different colours, so the colour of a character alone tells which kind of piece it
// was taken for.
const t_jrgba kObject{0.8, 0, 0, 1}, kObjArg{0, 0.6, 0, 1}, kAttribute{0, 0, 0.9, 1}, kAttrArg{0.7, 0.5, 0, 1};
// Ordinary boxes and placeholders get different pairs, so a picture painted with the wrong pair
// fails the pixel checks.
const t_jrgba kBack{1, 1, 1, 1}, kBars{0.3, 0.3, 0.3, 1}, kBogusBack{0.9, 0.2, 0.1, 1}, kBogusBars{0.5, 0.1, 0.05, 1};

// Stands in for the application object: its "syntaxcoloring" preference.
struct prefs {
    t_object ob;
    // Read through the "syntaxcoloring" attribute, which SetUp binds to this field's offset.
    t_atom_long syntaxcoloring;
};

// Puts a `prefs` object behind the symbol "zov" for the length of a test, and gives the patcher,
// its boxes and the placeholder colour known values that the pictures can be checked against.
class newobj_paint_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        zov_test::content_box_classes();
        // Class registration outlasts a single test, so the class is added only if it is not there
        // yet. The constructor is a lambda without captures, as it must become a plain function
        // pointer, and so looks its class up by name.
        if (!class_findbyname(_sym_box, gensym("tnpainted")))
            class_register(_sym_box, class_new("tnpainted", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                                   return object_alloc(class_findbyname(_sym_box, gensym("tnpainted")));
                                               }),
                                               nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0));
        // Whether or not the colour is registered already, it ends up with the test's background
        // and bar colours.
        if (!jcolor_lookup(gensym("object_bogus_color")))
            jcolor_new(gensym("object_bogus_color"), &kBogusBack, &kBogusBars, 0, "Object That Did Not Load",
                       "Patching", nullptr);
        else
            jcolor_setcolor(gensym("object_bogus_color"), &kBogusBack, &kBogusBars);
        const struct {
            const char *name;
            t_jrgba c;
        } colours[] = {{"syntax_objectcolor", kObject},
                       {"syntax_objargcolor", kObjArg},
                       {"syntax_attributecolor", kAttribute},
                       {"syntax_attrargcolor", kAttrArg}};
        // Set anew for each test, because every test has a patcher of its own.
        for (const auto &c : colours)
            object_attr_setjrgba(p.patcher(), gensym(c.name), &c.c);
        // Created once and shared by the tests; only the instance is made anew.
        static t_class *k = [] {
            t_class *c = class_new("tnprefs", nullptr, nullptr, sizeof(prefs), nullptr, 0);
            class_addattr(c, attr_offset_new("syntaxcoloring", _sym_long, 0, nullptr, nullptr,
                                             offsetof(prefs, syntaxcoloring)));
            class_register(_sym_nobox, c);
            return c;
        }();
        app = static_cast<prefs *>(object_alloc(k));
        app->syntaxcoloring = 1;
        // The symbol is global, so its former object is kept and put back by TearDown.
        previous = gensym("zov")->s_thing;
        gensym("zov")->s_thing = app;
    }
    void TearDown() override
    {
        // Put back before the object is freed, so the symbol does not point at freed memory in
        // between.
        gensym("zov")->s_thing = previous;
        object_free(app);
    }

    // Makes an object box with the given text in the fixture's patcher, or returns null when none
    // could be made. The caller frees it.
    t_jnewobj *box(const char *text, const char *rect = "0 0 120 22")
    {
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", text}, {"patching_rect", rect}});
        auto *b = reinterpret_cast<t_jnewobj *>(newobject_fromdictionary(p.patcher(), d));
        object_free(d);
        if (b) {
            // Set on the box itself, so the colours expected in the pictures do not depend on any
            // defaults.
            object_attr_setjrgba(&b->box.b_ob, gensym("bgcolor"), &kBack);
            object_attr_setjrgba(&b->box.b_ob, _sym_color, &kBars);
        }
        return b;
    }

    zov_test::patcher_fixture p{1};
    prefs *app = nullptr;
    void *previous = nullptr;
};

// Compares red, green and blue within 0.02, which allows for rounding to 8 bits: 0.3 becomes
// 77/255, about 0.302. Alpha is not compared.
bool near(juce::Colour c, const t_jrgba &want)
{
    auto close = [](float a, double b) { return std::abs(a - static_cast<float>(b)) < 0.02f; };
    return close(c.getFloatRed(), want.red) && close(c.getFloatGreen(), want.green) &&
           close(c.getFloatBlue(), want.blue);
}

struct piece {
    std::string text;
    const t_jrgba *colour;
};

TEST_F(newobj_paint_test, the_text_is_cut_before_each_space_and_coloured_by_what_begins_each_piece)
{
    // A space starts a new piece and stays at its front, while a tab does not cut. Of two spaces
    // in a row the first is a piece by itself. A piece starting with " @" is an attribute, and
    // those after it are its arguments until the next "@".
    struct row {
        const char *text;
        std::vector<piece> pieces;
    } rows[] = {
        {"select 1 2 @alpha 3",
         {{"select", &kObject}, {" 1", &kObjArg}, {" 2", &kObjArg}, {" @alpha", &kAttribute}, {" 3", &kAttrArg}}},
        {"a  b", {{"a", &kObject}, {" ", &kObjArg}, {" b", &kObjArg}}},
        {"a\tb c", {{"a\tb", &kObject}, {" c", &kObjArg}}},
        {"x @a 1 @b", {{"x", &kObject}, {" @a", &kAttribute}, {" 1", &kAttrArg}, {" @b", &kAttribute}}},
        {"", {}},
    };
    t_jnewobj *b = box("tnplain");
    ASSERT_NE(b, nullptr);
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // The returned string is the test's to destroy.
        t_jstring *s = static_cast<t_jstring *>(object_method(&b->box.b_ob, gensym("colorizetext"), r.text));
        ASSERT_NE(s, nullptr);
        // Equal neighbours merge into one run: compared character by character.
        const juce::AttributedString &as = *jstring_getjucestring(s);
        std::string text;
        std::vector<const t_jrgba *> wanted;
        for (const piece &pc : r.pieces) {
            text += pc.text;
            // One colour per character: "select" adds six entries of kObject, then " 1" adds two
            // of kObjArg.
            wanted.insert(wanted.end(), pc.text.size(), pc.colour);
        }
        EXPECT_EQ(as.getText().toStdString(), text);
        for (int i = 0; i < as.getNumAttributes(); ++i) {
            const auto &run = as.getAttribute(i);
            // A wrong text does not stop the test above, so the second bound keeps the index
            // inside `wanted` if the text is longer than expected.
            for (int k = run.range.getStart(); k < run.range.getEnd() && k < static_cast<int>(wanted.size()); ++k)
                EXPECT_TRUE(near(run.colour, *wanted[static_cast<size_t>(k)])) << "character " << k;
        }
        jstring_destroy(s);
    }
    object_free(b);
}

TEST_F(newobj_paint_test, the_box_paints_its_text_only_where_syntax_colouring_applies)
{
    // With preference 1 the box paints its text even if it has a text colour of its own; with 2
    // only if it has none; with 0 not at all. A box whose class was not found does not paint it
    // even with 1.
    struct row {
        const char *text;
        t_atom_long preference;
        bool own_textcolor;
        bool paints;
    } rows[] = {
        {"tnpainted", 1, false, true}, {"tnpainted", 1, true, true},  {"tnpainted", 2, false, true},
        {"tnpainted", 2, true, false}, {"tnpainted", 0, false, false}, {"nosuchclass", 1, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + " " + std::to_string(r.preference) + (r.own_textcolor ? " own" : ""));
        // Set before the box is made, so the box sees this row's preference from the start.
        app->syntaxcoloring = r.preference;
        t_jnewobj *b = box(r.text);
        ASSERT_NE(b, nullptr);
        if (r.own_textcolor) {
            const t_jrgba c{0.1, 0.2, 0.3, 1};
            object_attr_setjrgba(&b->box.b_ob, _sym_textcolor, &c);
        }
        // Starts out nonzero, so a method that never writes its answer fails the rows that expect
        // a no.
        char answer = 7;
        object_method(&b->box.b_ob, gensym("willpainttext"), &answer);
        EXPECT_EQ(answer != 0, r.paints);
        object_free(b);
    }
}

TEST_F(newobj_paint_test, the_pictures_of_boxes_placeholders_tall_bars_and_empty_text)
{
    struct row {
        const char *name, *text;
        bool tall;
        int bar;                // rows from the top in the bar colour
        const t_jrgba *back;    // below the bar
        const t_jrgba *barcolour;
    } rows[] = {
        {"newobj_coloured", "tnpainted 1 2 @alpha 3", false, 4, &kBack, &kBars},
        {"newobj_placeholder", "nosuchclass 1", false, 4, &kBogusBack, &kBogusBars},
        {"newobj_tall", "tnpainted", true, 5, &kBack, &kBars},
        {"newobj_empty", "", false, 4, &kBack, &kBars},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Set on the patcher before the box is made, and put back to 0 after the last row.
        object_attr_setlong(p.patcher(), gensym("tallnewobj"), r.tall ? 1 : 0);
        t_jnewobj *b = box(r.text, r.tall ? "0 0 120 26" : "0 0 120 22");
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(zgetfn(&b->box.b_ob, gensym("paint"))) << "the toolkit gives object boxes their picture";
        // The box is as high as its text needs.
        t_rect rect{};
        jbox_get_patching_rect(&b->box.b_ob, &rect);
        const int height = static_cast<int>(rect.height);
        zov_test::canvas c(120, height);
        canvas_view *v = canvas_view_new(c.g);
        object_method(&b->box.b_ob, gensym("paint"), v);
        // Probed near the right edge, in column 118 of 0 to 119, away from the start of the text.
        // With a bar of 4 and a height of 22, rows 3 and 18 must show the bar colour and rows 4
        // and 17 the background, which pins both bars to the exact row.
        EXPECT_TRUE(near(c.at(118, r.bar - 1), *r.barcolour));
        EXPECT_TRUE(near(c.at(118, r.bar), *r.back));
        EXPECT_TRUE(near(c.at(118, height - r.bar), *r.barcolour));
        EXPECT_TRUE(near(c.at(118, height - r.bar - 1), *r.back));
        zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/ui/editing/gui/golden"),
                                        r.name);
        object_free(v);
        object_free(b);
    }
    object_attr_setlong(p.patcher(), gensym("tallnewobj"), 0);
}

TEST_F(newobj_paint_test, the_coloured_text_measures_wrapped_at_the_width)
{
    t_jnewobj *b = box("tnplain");
    ASSERT_NE(b, nullptr);
    // Fetched as a function and cast to its full signature, so the width is passed as a real
    // double.
    method m = zgetfn(&b->box.b_ob, gensym("measuretext"));
    ASSERT_NE(m, nullptr);
    using measure_fn = void (*)(t_object *, void *, const char *, long, double *, double *, double, long *);
    double w = 0, h = 0, wide = 0, high = 0;
    long lines = 0, one = 0;
    // A width of 1000 leaves the text on one line and gives the measures to compare with; at 40
    // the same text has to wrap, which makes it higher and narrower.
    fn_cast<measure_fn>(m)(&b->box.b_ob, nullptr, "select 1 2 @alpha 3", 0, &wide, &high, 1000, &one);
    fn_cast<measure_fn>(m)(&b->box.b_ob, nullptr, "select 1 2 @alpha 3", 0, &w, &h, 40, &lines);
    EXPECT_EQ(one, 1);
    EXPECT_GT(lines, 1);
    EXPECT_GT(h, high);
    EXPECT_LT(w, wide);
    object_free(b);
}

}
