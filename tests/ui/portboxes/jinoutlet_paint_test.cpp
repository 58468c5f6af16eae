// The pictures of inlet and outlet boxes: the triangle, and the port's
// number or the box's letter when the box is wide enough.
#include "ui/newobj/jinoutlet.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "support/canvas_view.h"
#include "support/host_box.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zov_test::box_dictionary;

using zov_test::canvas_view;
using zov_test::canvas_view_new;

// Builds inlet and outlet boxes from dictionaries, paints them through their "paint" message onto
// a small canvas, and compares the result with golden images. The first test walks a table of
// picture rows with boxes straight in the fixture's patcher. The second puts two inlets in a
// subpatcher and paints the second one. Colours are set on the box and its patcher before
// painting, so the pictures rest on known values.
struct picture_row {
    const char *name;
    const char *cls;
    int width;
    bool cool;
    bool labelled; // light pixels of the label inside the triangle's rows
};

class jinoutlet_paint_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        jinlet_initclass();
        joutlet_initclass();
        // SetUp runs before each test but the colour stays registered, so it is added only when
        // the lookup finds none.
        if (!jcolor_lookup(gensym("patcher_cool_inlet"))) {
            const t_jrgba cold{0.3, 0.5, 0.9, 1};
            jcolor_new(gensym("patcher_cool_inlet"), &cold, nullptr, 0, "Cold Inlet", "Patcher", nullptr);
        }
    }
    zov_test::patcher_fixture p{1};
};

TEST_F(jinoutlet_paint_test, a_port_box_shows_its_triangle_and_letter)
{
    const picture_row rows[] = {
        {"inlet", "inlet", 30, false, true},
        {"outlet", "outlet", 30, false, true},
        {"inlet_cold", "inlet", 30, true, true},
        {"inlet_narrow", "inlet", 13, false, false},
    };
    for (const picture_row &r : rows) {
        SCOPED_TRACE(r.name);
        // A width of 13 gives "0 0 13 30", the narrow box whose picture has no room for a letter.
        const std::string rect = "0 0 " + std::to_string(r.width) + " 30";
        t_dictionary *d = box_dictionary({{"zovclass", r.cls}, {"patching_rect", rect.c_str()}});
        auto *b = reinterpret_cast<t_jinoutlet *>(newobject_fromdictionary(p.patcher(), d));
        // Freed before the assertion, so a box that fails to build does not leak the dictionary.
        object_free(d);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(zgetfn(&b->box.b_ob, gensym("paint"))) << "the toolkit gives port boxes their picture";
        const t_jrgba tri{0.2, 0.6, 0.2, 1};
        // The attribute takes four doubles read onwards from red, which relies on red, green, blue
        // and alpha lying in that order.
        object_attr_setdouble_array(&b->box.b_ob, gensym("tricolor"), 4, const_cast<double *>(&tri.red));
        b->cool = r.cool;
        const t_jrgba bg{0, 0, 0, 1};
        object_attr_setdouble_array(p.patcher(), gensym("bgcolor"), 4, const_cast<double *>(&bg.red));
        zov_test::canvas c(r.width, 30);
        canvas_view *v = canvas_view_new(c.g);
        object_method(&b->box.b_ob, gensym("paint"), v);
        // The triangle's centre, in its colour unless the inlet is cold.
        const juce::Colour centre = c.at(r.width / 2, r.cls == std::string("inlet") ? 22 : 7);
        // The set colour has green 0.6 and blue 0.2, about 153 against 51, so green leads by more
        // than 50. The cold colour registered above has 0.5 against 0.9, so the test fails for it
        // as expected.
        EXPECT_EQ(centre.getGreen() > centre.getBlue() + 50, !r.cool);
        zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/ui/portboxes/golden"),
                                        std::string("port_") + r.name);
        object_free(v);
        object_free(b);
    }
}

TEST_F(jinoutlet_paint_test, a_port_box_in_a_subpatcher_shows_its_number)
{
    zov_test::host_box_init();
    t_jbox *host = zov_test::host_box(p.patcher(), "p");
    ASSERT_NE(host, nullptr);
    t_object *sub = zov_test::host_box_subpatcher(host);
    ASSERT_NE(sub, nullptr);
    t_jinoutlet *ports[2] = {};
    for (int i = 0; i < 2; ++i) {
        // The boxes stand at x 10 and x 60, so creation order and left-to-right order agree that
        // the second is number 2.
        const std::string rect = std::to_string(10 + 50 * i) + " 10 30 30";
        t_dictionary *d = box_dictionary({{"zovclass", "inlet"}, {"patching_rect", rect.c_str()}});
        ports[i] = reinterpret_cast<t_jinoutlet *>(newobject_fromdictionary(sub, d));
        object_free(d);
        ASSERT_NE(ports[i], nullptr);
    }
    const t_jrgba bg{0, 0, 0, 1};
    object_attr_setdouble_array(sub, gensym("bgcolor"), 4, const_cast<double *>(&bg.red));
    const t_jrgba tri{0.2, 0.6, 0.2, 1};
    object_attr_setdouble_array(&ports[1]->box.b_ob, gensym("tricolor"), 4, const_cast<double *>(&tri.red));
    // The canvas has the box's size although the box stands at 60, 10, so the picture has to be
    // relative to the box's corner.
    zov_test::canvas c(30, 30);
    canvas_view *v = canvas_view_new(c.g);
    object_method(&ports[1]->box.b_ob, gensym("paint"), v);
    EXPECT_EQ(ports[1]->index, 2);
    zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/ui/portboxes/golden"),
                                    "port_inlet_2");
    object_free(v);
}

}
