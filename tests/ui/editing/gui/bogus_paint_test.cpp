// The placeholder of a missing interface object: frame, hatching and the
// missing class's name at the largest size that fits, none when even the
// smallest does not.
#include "ui/editing/gui/box_gui.h"

#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "support/canvas_view.h"
#include "support/patcher_fixture.h"
#include "patcher/boxes/jbogus.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zov_test::box_dictionary;

// Each placeholder is made inside the fixture's own patcher `p`, so a box has to be freed before
// the test ends and the patcher goes with the fixture.
class bogus_paint_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        jbogus_initclass();
        // Runs before each test, so the colour is created only when the lookup finds none; one
        // that is already registered keeps its values.
        if (!jcolor_lookup(gensym("object_bogus_color"))) {
            const t_jrgba hatch{0.9, 0.3, 0.3, 1};
            jcolor_new(gensym("object_bogus_color"), &hatch, nullptr, 0, "Missing Object", "Patcher", nullptr);
        }
    }
    zov_test::patcher_fixture p{1};

    // Builds a box of class juibogus from a dictionary, with "missingdial" as the class that could
    // not be found. The caller owns the result and frees it; the dictionary is freed here once the
    // box has been made from it.
    t_jbox *placeholder(int w, int h)
    {
        const std::string rect = "0 0 " + std::to_string(w) + " " + std::to_string(h);
        t_dictionary *d = box_dictionary({{"patching_rect", rect.c_str()}});
        // Entered as a reference: the dictionary is freed a few lines below, while the patcher
        // belongs to the fixture and must live on.
        dictionary_appendobject_flags(d, gensym("#P"), p.patcher(), CONTAINER_FLAG_REF);
        dictionary_appendsym(d, gensym("realclass"), gensym("missingdial"));
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym("juibogus"), 1, &a));
        object_free(d);
        return b;
    }
};

// Pixels of the label's grey, which neither frame nor hatching uses.
int label_pixels(const zov_test::canvas &c, int w, int h)
{
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const juce::Colour p = c.at(x, y);
            // Each channel may lie up to 19 from 102, so 83 to 121 counts. White, at 255, is 153
            // away and is left out, as are pixels with an alpha of 200 or less.
            if (p.getAlpha() > 200 && std::abs(p.getRed() - 102) < 20 && std::abs(p.getGreen() - 102) < 20 &&
                std::abs(p.getBlue() - 102) < 20)
                ++n;
        }
    return n;
}

TEST_F(bogus_paint_test, the_label_takes_the_largest_size_that_fits_or_stays_away)
{
    // The rows must run from the smallest box to the largest, since each label is compared with
    // the one of the row before.
    struct row {
        int w, h;
        bool labelled;
    } rows[] = {{40, 15, false}, {120, 40, true}, {200, 60, true}};
    int previous = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        t_jbox *b = placeholder(r.w, r.h);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(zgetfn(&b->b_ob, gensym("paint"))) << "the editor gives the placeholder its picture";
        zov_test::canvas c(r.w, r.h);
        // The patcher's background under the box: an opaque picture keeps
        // its exact colours through the file.
        const t_jrgba white{1, 1, 1, 1};
        jgraphics_set_source_jrgba(c.g, &white);
        jgraphics_rectangle(c.g, 0, 0, r.w, r.h);
        jgraphics_fill(c.g);
        zov_test::canvas_view *v = zov_test::canvas_view_new(c.g);
        object_method(&b->b_ob, gensym("paint"), v);
        const int label = label_pixels(c, r.w, r.h);
        // At 40 by 15 the count must be exactly 0; the two larger boxes need at least one grey
        // pixel.
        EXPECT_EQ(label > 0, r.labelled);
        EXPECT_GE(label, previous) << "a larger box shows a label at least as large";
        previous = label;
        zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/ui/editing/gui/golden"),
                                        "placeholder_" + std::to_string(r.w) + "x" + std::to_string(r.h));
        object_free(v);
        object_free(b);
    }
}

}
