// dova.scope~ loaded by name: its attributes with their defaults, labels
// and categories, the theme colours, the range and alias rules, the size
// check, a trigger rendered offline with the scheduler ticking its capture
// timer, and its layers painted by a patcher view.
#include "externals/host/host_fixture.h"

#include "core/sched/timing/sched_poll.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "support/console_capture.h"
#include "support/sched_driver.h"

#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/param_global.h"

#include <string>
#include <vector>

namespace zov_test {
namespace {

// Creates dova.scope~ boxes by name and checks them through the attribute and message calls a
// patcher would use. The helpers move every value as doubles, so one table form covers single
// numbers, pairs and four-part colours. The later tests go past attributes: one connects a signal,
// restarts audio, renders and then moves the scheduler on to collect the outlet's message, the
// other paints a view into an image and reads pixels back. In both, the order of setup steps
// matters.
class scope_object : public host_objects {
protected:
    static std::vector<double> floats(t_object *o, const char *name)
    {
        // A zero count and null pointer ask the getter to allocate the atoms, so this function
        // owns them and must free them once the values are copied out. An attribute that returns
        // nothing gives an empty vector, which fails the comparison instead of reading through
        // null.
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(o, gensym(name), &ac, &av);
        std::vector<double> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
        if (av)
            sysmem_freeptr(av);
        return out;
    }
    static void set(t_object *o, const char *name, std::vector<double> values)
    {
        // The atoms are floats whatever type the attribute has, so integer attributes such as the
        // divisions also rely on the setter converting them.
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_attr_setvalueof(o, gensym(name), static_cast<long>(av.size()), av.data());
    }
};

TEST_F(scope_object, attributes_start_at_their_defaults_with_labels_and_categories)
{
    // The capture has to exist before the box, or messages posted during creation would be missed.
    console_capture console;
    t_object *o = object_of(kept_box("dova.scope~"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{}); // the colours' note goes to the log only
    ASSERT_NE(o, nullptr);
    const struct {
        const char *name;
        std::vector<double> value;
        const char *label;
        const char *category; // null: none
    } rows[] = {
        {"active", {1}, "Active", nullptr},
        {"interval", {16}, "Update Interval", nullptr},
        {"mode", {0}, "Mode", nullptr},
        {"horizontal_divisions", {4}, "Horizontal Divisions", "Grid"},
        {"rounded", {9}, "Roundness of Box Corners", "Appearance"},
        {"vertical_divisions", {3}, "Vertical Divisions", "Grid"},
        {"samples", {44100}, "Samples", nullptr},
        {"trigger_threshold", {0}, "Trigger Threshold", nullptr},
        {"trigger_direction", {0}, "Trigger Direction", nullptr},
        {"range", {-1, 1}, "Range", nullptr},
        {"grid", {0}, "Display Grid", "Grid"},
        {"grid_line_width", {1}, "Grid Line Width", "Grid"},
        {"line_width", {1}, "Line Width", nullptr},
        {"decay_time", {0}, "Decay Time", nullptr},
        {"smooth", {1}, "Smoothing", nullptr},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(floats(o, r.name), r.value) << r.name;
        // Symbols are unique per text, so comparing the pointers compares the names.
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.name), gensym("label")), gensym(r.label)) << r.name;
        // A null category only skips this check; the row says nothing more about it.
        if (r.category) {
            EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.name), gensym("category")), gensym(r.category)) << r.name;
        }
    }
    const struct {
        const char *name, *theme;
    } colors[] = {{"bgcolor", "lcd_bg"},     {"activebgcolor", "lcd_bg"},      {"linecolor", "lcd_control_fg_zombie"},
                  {"activelinecolor", "lcd_control_fg"}, {"gridcolor", "lcd_frame"}, {"activegridcolor", "lcd_frame"}};
    for (const auto &c : colors) {
        // The expected colour is read from the theme at run time, so changing a theme value does
        // not break this test, while pointing an attribute at a differently coloured entry does.
        const t_jrgba *t = param_global_get_legacy_rgba(param_global_getinstance(), c.theme);
        ASSERT_NE(t, nullptr) << c.theme;
        EXPECT_EQ(floats(o, c.name), (std::vector<double>{t->red, t->green, t->blue, t->alpha})) << c.name;
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(c.name), gensym("category")), gensym("Color")) << c.name;
    }
}

TEST_F(scope_object, range_keeps_two_values_and_the_alias_sets_the_divisions)
{
    t_object *o = object_of(kept_box("dova.scope~"));
    ASSERT_NE(o, nullptr);
    set(o, "range", {-2, 3, 7});
    // The third value is dropped. The single value tried next is ignored as a whole, so -2 and 3
    // both survive it.
    EXPECT_EQ(floats(o, "range"), (std::vector<double>{-2, 3}));
    set(o, "range", {5});
    EXPECT_EQ(floats(o, "range"), (std::vector<double>{-2, 3}));
    set(o, "horizonal_divisions", {8});
    // The alias lacks a "t" in its name. Writing through it must change the real attribute, and
    // reading it must give the same number, so both names share one value.
    EXPECT_EQ(floats(o, "horizontal_divisions"), std::vector<double>{8});
    EXPECT_EQ(floats(o, "horizonal_divisions"), std::vector<double>{8});
    set(o, "horizontal_divisions", {500});
    // 500 is over the limit and is clipped to 100, not refused.
    EXPECT_EQ(floats(o, "horizontal_divisions"), std::vector<double>{100});
}

TEST_F(scope_object, the_size_check_refuses_below_ten_pixels)
{
    t_object *o = object_of(kept_box("dova.scope~"));
    ASSERT_NE(o, nullptr);
    const struct {
        t_rect proposed, taken;
    } rows[] = {
        {{0, 0, 4, 30}, {0, 0, 10, 30}},
        {{5, 6, 100, 3}, {5, 6, 100, 10}},
        {{0, 0, 100, 50}, {0, 0, 100, 50}},
    };
    for (const auto &row : rows) {
        // The method edits the rectangle in place, so each row is copied first. It answers 1 even
        // when it had to change the size: a 4 by 30 proposal comes back as 10 by 30, with only the
        // short side raised.
        t_rect r = row.proposed;
        EXPECT_EQ(object_method(o, gensym("oksize"), &r), reinterpret_cast<void *>(1));
        EXPECT_EQ(r.width, row.taken.width);
        EXPECT_EQ(r.height, row.taken.height);
    }
}

TEST_F(scope_object, an_unconnected_second_inlet_triggers_on_the_first)
{
    sched_driver sched;
    t_object *b = kept_box("dova.scope~ @mode trigger @samples 64");
    ASSERT_NE(b, nullptr);
    // Only the first inlet gets a signal. The second stays open, which is the condition under
    // test.
    connect(box("zovtest.in~ 1"), 0, b, 0);
    t_object *o = object_of(b);
    record_outlets(o, "scope", 1);
    // Audio is restarted after the patch cord is made, so it starts with the connection in place.
    zovaudio_stop();
    zovaudio_start();
    sched_dequeue(); // the timers armed
    // The 256 samples are four times the samples attribute of 64, and their constant 0.5 lies
    // above the default threshold of 0.
    render(4, {std::vector<double>(256, 0.5)});
    // Clearing the log here means that only output from the scheduler step below is compared, and
    // the exact match allows a single bang.
    g_port_log.clear();
    ASSERT_TRUE(sched.advance(5));
    sched_dequeue();
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"scope.0 bang"}));
}

TEST_F(scope_object, a_view_paints_the_background_grid_and_the_empty_history)
{
    // The view class must be registered before a view can be created by name further down.
    patcherview_initclass();
    t_object *b = kept_box("dova.scope~ @grid horizontal @rounded 0");
    ASSERT_NE(b, nullptr);
    set(b, "patching_rect", {20, 30, 184, 68});
    // The rectangle is read back because the pixel positions below hold only for a box of exactly
    // 184 by 68.
    const std::vector<double> rect = floats(b, "patching_rect");
    ASSERT_EQ(rect, (std::vector<double>{20, 30, 184, 68}));
    t_atom a[2];
    atom_setobj(a, p.patcher());
    atom_setsym(a + 1, gensym(""));
    auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
    ASSERT_NE(view, nullptr);
    patcherview_set_visible(view, 1);
    auto *component = static_cast<PatcherComponent *>(object_method(view, gensym("patchercomponent")));
    ASSERT_NE(component, nullptr);
    // The snapshot paints the component into an image directly, so the test needs no window on
    // screen.
    const juce::Image shot = component->createComponentSnapshot(component->getLocalBounds(), false);
    const int x = static_cast<int>(rect[0]), y = static_cast<int>(rect[1]);
    // Offsets are relative to the box: grey(45, 10) reads image pixel (65, 40), as the box starts
    // at (20, 30). One channel is enough to tell the colours apart here.
    auto grey = [&](int dx, int dy) { return static_cast<int>(shot.getPixelAt(x + dx, y + dy).getRed()); };
    const t_jrgba *bg = param_global_get_legacy_rgba(param_global_getinstance(), "lcd_bg");
    const t_jrgba *frame = param_global_get_legacy_rgba(param_global_getinstance(), "lcd_frame");
    // Grid lines on 45.5, 91.5, 137.5; the background between them.
    for (int gx : {45, 91, 137})
        EXPECT_NEAR(grey(gx, 10), frame->red * 255, 2) << gx;
    // A one-pixel line centred on 45.5 covers 45.0 to 46.0, so column 45 is full and its
    // neighbours 44 and 46 keep the background. The tolerance of 2 leaves room for rounding to 8
    // bits.
    for (int gx : {44, 46, 90, 136, 138})
        EXPECT_NEAR(grey(gx, 10), bg->red * 255, 2) << gx;
    // The empty history: a flat line at the middle (y = 34), away from the grid.
    EXPECT_NE(grey(20, 33), static_cast<int>(bg->red * 255 + 0.5));
    // Column 20 lies left of the first grid line, and rows 20 and 50 lie on either side of the
    // flat line, so only background may show.
    EXPECT_NEAR(grey(20, 20), bg->red * 255, 2);
    EXPECT_NEAR(grey(20, 50), bg->red * 255, 2);
    // The view goes first, while the patcher it was made for still exists in the fixture.
    object_free(view);
}

}
}
