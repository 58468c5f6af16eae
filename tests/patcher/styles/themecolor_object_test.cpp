/*
 * Checks how changes in the shared colour table reach objects, first as attributes linked to a
 * colour id and then as messages out of a "themecolor" box. Each test starts with "tc_accent"
 * defined as red and with no box output pending. Box output is collected by control_box and
 * emptied by take, so every check sees only what was sent since the previous one.
 */
#include "zov/jcolor.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/control_box.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using zov_test::control_box;
using zov_test::F;
using zov_test::lines;
using zov_test::S;

// Holds two colours of four doubles each, laid out as the "bg" and "fg" attributes describe them.
struct painted {
    t_object ob;
    void *obex;
    double bg[4];
    double fg[4];
};

t_class *painted_class()
{
    static t_class *c = [] {
        t_class *k = class_new("themecolortestbox", fn_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, sizeof(painted), nullptr, 0, 0);
        class_obexoffset_set(k, offsetof(painted, obex));
        class_addattr(k, attr_offset_array_new("bg", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(painted, bg)));
        class_addattr(k, attr_offset_array_new("fg", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(painted, fg)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class themecolor_object : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        themecolor_initclass();
        // Defining the colour anew for each test matters because the table outlives a test, and
        // the first one leaves the colour changed.
        t_jrgba red{1, 0, 0, 1};
        jcolor_new(gensym("tc_accent"), &red, nullptr, JCOLOR_FLAG_NOOFFCOLOR, "Accent", "Patching", nullptr);
        // Discards output left over from earlier, which would otherwise show up in the first
        // check.
        control_box::take();
    }
};

TEST_F(themecolor_object, linked_attributes_follow_their_colour)
{
    auto *x = static_cast<painted *>(object_alloc(painted_class()));
    object_obex_enforce(x);
    // Linking writes the current colour at once: bg is red before anything is set.
    jcolor_linkcolor(&x->ob, gensym("tc_accent"), gensym("bg"));
    jcolor_linkcolor(&x->ob, gensym("tc_accent"), gensym("fg"));
    // An unknown id writes zeros into fg but does not undo the link made just above, so green
    // still arrives in fg below.
    jcolor_linkcolor(&x->ob, gensym("tc_nosuch"), gensym("fg"));
    EXPECT_DOUBLE_EQ(x->bg[0], 1);
    EXPECT_DOUBLE_EQ(x->fg[3], 0); // unknown id: 0 0 0 0
    t_jrgba green{0, 1, 0, 1};
    jcolor_setcolor(gensym("tc_accent"), &green, nullptr);
    EXPECT_DOUBLE_EQ(x->bg[1], 1);
    EXPECT_DOUBLE_EQ(x->fg[1], 1);
    // Unlinking leaves the last colour in place. After the change to blue, bg follows and fg stays
    // green, so its third value is still 0.
    jcolor_unlinkcolor_fromdynamic(&x->ob, gensym("tc_accent"), gensym("fg"));
    t_jrgba blue{0, 0, 1, 1};
    jcolor_setcolor(gensym("tc_accent"), &blue, nullptr);
    EXPECT_DOUBLE_EQ(x->bg[2], 1);
    EXPECT_DOUBLE_EQ(x->fg[2], 0);
    object_free(x);
    // The freed owner's listener no longer hears the table.
    jcolor_setcolor(gensym("tc_accent"), &green, nullptr);
}

TEST_F(themecolor_object, reports_and_sets_by_id_or_label)
{
    // The box is named by label here and by id further down; both lead to the same entry.
    control_box b("themecolor", {S("Accent")});
    ASSERT_TRUE(b);
    b.send("bang");
    EXPECT_EQ(control_box::take(), (lines{"o0 list d1 d0 d0 d1"}));
    b.send("list", {F(0), F(0.5), F(1), F(1)});
    // The change reaches the box itself: a bang, then the colour.
    EXPECT_EQ(control_box::take(), (lines{"o1 bang", "o0 list d0 d0.5 d1 d1"}));
    b.send("tc_accent");
    EXPECT_EQ(control_box::take(), (lines{"o0 list d0 d0.5 d1 d1"}));
}

TEST_F(themecolor_object, unnamed_does_nothing_and_unknown_names_are_reported)
{
    // Without an argument the box has no colour to set, so the list below neither outputs nor
    // reports anything.
    control_box b("themecolor");
    ASSERT_TRUE(b);
    zov_test::console_capture console;
    b.send("list", {F(1), F(0), F(0), F(1)});
    EXPECT_TRUE(control_box::take().empty());
    b.send("nosuchcolour", {F(1), F(0), F(0), F(1)});
    // The two messages with the unknown name leave one line in the console between them.
    b.send("nosuchcolour", {F(1), F(0)});
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.texts()[0], "unknown color name 'nosuchcolour'");
    t_jrgba c{0, 0, 0, 1};
    jcolor_setcolor(gensym("toolbar_background_active"), &c, nullptr); // not defined: nothing announced
    // Once the colour is defined, setting it makes even the unnamed box send a bang, although the
    // value is the same black as before.
    jcolor_new(gensym("toolbar_background_active"), &c, nullptr, 0, nullptr, nullptr, nullptr);
    jcolor_setcolor(gensym("toolbar_background_active"), &c, nullptr);
    EXPECT_EQ(control_box::take(), (lines{"o1 bang"}));
}

}
