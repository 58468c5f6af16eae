// dova.adsrui loaded by name: its attributes with their defaults, titles
// and categories, the theme colours, the size check, the ten outlets for
// bang, inlet input with and without tethering, domains moving their
// durations, the levels taking a set from another thread at once, and the
// arrow keys.
#include "externals/host/host_fixture.h"

#include "core/sched/timing/sched_poll.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "support/console_capture.h"
#include "support/sched_driver.h"

#include "zov/attr.h"
#include "zov/inlet.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/param_global.h"

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace zov_test {
namespace {

// Reaches the object only through its public attributes and messages, never through its struct.
// What leaves the outlets ends up as text in g_port_log, which the tests clear before each step
// they check.
class adsrui_object : public host_objects {
protected:
    // Reads any attribute as a list of floats, so single values, switches and colours compare
    // alike. A count of 0 with a null pointer asks the call to allocate the atoms, which are then
    // freed here; an attribute that yields nothing gives an empty vector.
    static std::vector<double> floats(t_object *o, const char *name)
    {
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
    // Passes exactly as many atoms as given, which lets a test offer too few values to a
    // two-valued attribute.
    static void set(t_object *o, const char *name, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_attr_setvalueof(o, gensym(name), static_cast<long>(av.size()), av.data());
    }
    // Makes a box from the text and records its ten outlets as env.0 to env.9. The log is emptied
    // last, so the test starts from silence. The result is null if the box holds no object, so
    // callers assert on it first.
    t_object *editor(const std::string &text = "dova.adsrui")
    {
        t_object *o = object_of(kept_box(text));
        if (o)
            record_outlets(o, "env", 10);
        g_port_log.clear();
        return o;
    }
};

TEST_F(adsrui_object, attributes_start_at_their_defaults_with_titles_and_categories)
{
    console_capture console;
    // Made without editor() and after the capture, so that anything posted while the object loads
    // is seen.
    t_object *o = object_of(kept_box("dova.adsrui"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    ASSERT_NE(o, nullptr);
    const struct {
        const char *name;
        std::vector<double> value;
        const char *label;
        const char *category; // null: none
    } rows[] = {
        {"active", {1}, "Enabled", "Behavior"},
        {"outputmode", {1}, "Output Values Saved in Patch", "Behavior"},
        {"tethering", {1}, "Send Incoming Values to Outlets", "Behavior"},
        {"sustain_exponent", {1}, "Sustain Exponent", nullptr},
        {"domain_exponent", {4}, "Domain Exponent", nullptr},
        {"initial", {0}, "Initial Value", nullptr},
        {"peak", {1}, "Peak Value", nullptr},
        {"sustain", {1}, "Sustain Level", nullptr},
        {"final", {0}, "Final Value", nullptr},
        {"show_bounds", {0}, "Show Bounds", nullptr},
        {"enable_final", {1}, "Enable Final Handle", nullptr},
        {"enable_peak", {1}, "Enable Peak Handle", nullptr},
        {"enable_initial", {1}, "Enable Initial Handle", nullptr},
        {"show_slopehandles", {1}, "Show Slope Handles", nullptr},
        {"attack_time", {0}, "Attack Time", "Duration"},
        {"attack_slope", {0}, "Attack Slope", "Duration"},
        {"decay_time", {600}, "Decay Time", "Duration"},
        {"decay_slope", {1}, "Decay Slope", "Duration"},
        {"release_time", {50}, "Release Time", "Duration"},
        {"release_slope", {1}, "Release Slope", "Duration"},
        {"attack_domain", {0, 20000}, "Attack Domain", "Duration"},
        {"decay_domain", {1.5, 20000}, "Decay Domain", "Duration"},
        {"release_domain", {1.5, 20000}, "Release Domain", "Duration"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(floats(o, r.name), r.value) << r.name;
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.name), gensym("label")), gensym(r.label)) << r.name;
        // With a null category nothing is compared.
        if (r.category) {
            EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.name), gensym("category")), gensym(r.category)) << r.name;
        }
    }
    const struct {
        const char *name, *theme;
    } colors[] = {{"bgcolor", "lcd_bg"},
                  {"activebgcolor", "lcd_bg"},
                  {"linecolor", "lcd_control_fg_zombie"},
                  {"activelinecolor", "lcd_control_fg_alt"},
                  {"handlecolor", "lcd_control_fg_zombie"},
                  {"activehandlecolor", "lcd_control_fg"},
                  {"slopehandlecolor", "lcd_control_fg_zombie"},
                  {"activeslopehandlecolor", "active_automation"}};
    for (const auto &c : colors) {
        // The expected colour is looked up in the theme at run time, so editing the theme does not
        // break this test, while tying an attribute to a different theme colour does.
        const t_jrgba *t = param_global_get_legacy_rgba(param_global_getinstance(), c.theme);
        ASSERT_NE(t, nullptr) << c.theme;
        EXPECT_EQ(floats(o, c.name), (std::vector<double>{t->red, t->green, t->blue, t->alpha})) << c.name;
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(c.name), gensym("category")), gensym("Color")) << c.name;
    }
    // The hover colour is a fixed white and follows no theme entry.
    EXPECT_EQ(floats(o, "activehovercolor"), (std::vector<double>{1, 1, 1, 1}));
}

TEST_F(adsrui_object, bang_sends_ten_values_right_to_left)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    object_method(o, gensym("bang"));
    // Outlet 0 fires last, following the right to left convention of patchers, so whatever hangs
    // on it finds the other nine values already in place. Each value leaves as a list of one
    // element.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"env.9 list 1", "env.8 list 1", "env.7 list 0", "env.6 list 0",
                                                    "env.5 list 1", "env.4 list 0", "env.3 list 50",
                                                    "env.2 list 1", "env.1 list 600", "env.0 list 0"}));
}

TEST_F(adsrui_object, inlet_input_reaches_the_outlets_only_when_tethered)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    t_atom l[3];
    atom_setfloat(l, 10);
    atom_setfloat(l + 1, 700);
    atom_setfloat(l + 2, 2); // clamped to 1
    // A list fills the values from the left, attack, decay, then sustain, and leaves the rest
    // alone, hence the release time of 50 below. Its outlets fire in list order, the reverse of a
    // bang.
    object_method_typed(o, gensym("list"), 3, l, nullptr);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"env.0 list 10", "env.1 list 700", "env.2 list 1"}));
    EXPECT_EQ(floats(o, "release_time"), std::vector<double>{50});

    set(o, "tethering", {0});
    g_port_log.clear();
    atom_setfloat(l, 20);
    object_method_typed(o, gensym("list"), 3, l, nullptr);
    EXPECT_EQ(g_port_log, std::vector<std::string>{});
    // Without tethering the value is still stored; only the output is withheld.
    EXPECT_EQ(floats(o, "attack_time"), std::vector<double>{20});
}

TEST_F(adsrui_object, the_ten_inlets_take_cords_and_each_sets_its_value)
{
    // The second box serves only as a source of ten outlets to draw cords from.
    t_object *b = kept_box("dova.adsrui"), *from = kept_box("dova.adsrui");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(from, nullptr);
    t_object *o = object_of(b);
    record_outlets(o, "env", 10);
    EXPECT_EQ(jbox_numinlets(reinterpret_cast<t_jbox *>(b)), 10);
    // The inlets follow the same order as the outlets, so inlet k and env.k belong to the same
    // value.
    const char *texts[] = {"(number) attack time", "(number) decay time", "(number) sustain",
                           "(number) release time", "(number) initial", "(number) peak", "(number) end",
                           "(number) attack slope", "(number) decay slope", "(number) release slope"};
    for (long k = 0; k < 10; ++k) {
        char text[512] = "";
        object_method(o, gensym("assist"), nullptr, 1L, k, text);
        EXPECT_STREQ(text, texts[k]) << k;
    }
    zov_test::console_capture console;
    for (long k = 0; k < 10; ++k)
        connect(from, k, b, k);
    // Counts the cords that really arrive at this box, so a refused connection shows even if
    // nothing was posted about it.
    long cords = 0;
    for (t_object *c = jpatcher_get_firstline(p.patcher()); c; c = jpatchline_get_nextline(c))
        cords += jpatchline_get_box2(c) == b;
    EXPECT_EQ(cords, 10);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    // Each value lies inside its range and differs from the default. A duration or slope equal to
    // the stored one would send nothing, and its line would be missing from the log.
    const double values[] = {10, 700, 0.5, 300, 0.25, 0.75, 0.125, 0.5, -0.5, 0.25};
    g_port_log.clear();
    for (long k = 0; k < 10; ++k)
        send_float(o, k, values[k]);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"env.0 list 10", "env.1 list 700", "env.2 list 0.5",
                                                    "env.3 list 300", "env.4 list 0.25", "env.5 list 0.75",
                                                    "env.6 list 0.125", "env.7 list 0.5", "env.8 list -0.5",
                                                    "env.9 list 0.25"}));
}

TEST_F(adsrui_object, slopes_reach_the_envelope_and_an_unchanged_duration_or_slope_sends_nothing)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    // The rows run on one object and build on each other, so their order matters: the second
    // attack_slope is silent only because the first stored 0.5, and release_time 20000 only
    // because 30000 was clamped to it just before.
    const struct {
        const char *name;
        double value;
        std::vector<std::string> sent;
    } rows[] = {
        {"attack_slope", 0.5, {"env.7 list 0.5"}},
        {"attack_slope", 0.5, {}},
        {"release_slope", 5, {}}, // clamped to the 1 it holds
        {"release_slope", -5, {"env.9 list -1"}},
        {"release_slope", -1, {}},
        {"decay_slope", 1, {}},
        {"decay_time", 600, {}},
        {"attack_time", 0, {}},
        {"release_time", 30000, {"env.3 list 20000"}},
        {"release_time", 20000, {}},
        {"peak", 1, {"env.5 list 1"}}, // a level sends every assignment
        {"sustain", 1, {"env.2 list 1"}},
    };
    for (const auto &r : rows) {
        g_port_log.clear();
        t_atom a;
        atom_setfloat(&a, r.value);
        // Sent as a message with the attribute's name, the way a message box in a patch would do
        // it.
        typedmess(o, gensym(r.name), 1, &a);
        EXPECT_EQ(g_port_log, r.sent) << r.name << " " << r.value;
    }
    g_port_log.clear();
    object_method(o, gensym("bang"));
    // The bang reports what the rows left behind: release slope -1, attack slope 0.5 and release
    // time 20000, with defaults elsewhere.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"env.9 list -1", "env.8 list 1", "env.7 list 0.5", "env.6 list 0",
                                                    "env.5 list 1", "env.4 list 0", "env.3 list 20000",
                                                    "env.2 list 1", "env.1 list 600", "env.0 list 0"}));
}

TEST_F(adsrui_object, loadbang_sends_from_the_main_queue_only_with_outputmode)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    object_method(o, gensym("loadbang"));
    EXPECT_EQ(g_port_log, std::vector<std::string>{}); // deferred
    sched_dequeue();
    // The size is asserted before front and back are used, since both need a log that is not
    // empty.
    ASSERT_EQ(g_port_log.size(), 10u);
    EXPECT_EQ(g_port_log.front(), "env.9 list 1");
    EXPECT_EQ(g_port_log.back(), "env.0 list 0");

    // Both objects record under the same name into the same log; editor() has emptied it, so an
    // entry here could only come after that.
    t_object *quiet = editor("dova.adsrui @outputmode 0");
    ASSERT_NE(quiet, nullptr);
    object_method(quiet, gensym("loadbang"));
    sched_dequeue();
    EXPECT_EQ(g_port_log, std::vector<std::string>{});
}

// From a thread other than the main one the four levels take their value at
// once; durations and slopes wait for the main thread. The change leaves its
// outlet from the main thread, where the notice is handled.
TEST_F(adsrui_object, levels_set_from_another_thread_take_effect_at_once)
{
    t_object *o = editor();
    // before is what a reader sees once the setting thread is done but the main queue has not run;
    // after is the value once it has. The final level 2 is already clamped to 1 in the first
    // reading, so clamping does not wait for the queue either.
    ASSERT_NE(o, nullptr);
    const struct {
        const char *name;
        double value, before, after;
        const char *sent;
    } rows[] = {
        {"initial", 0.5, 0.5, 0.5, "env.4 list 0.5"},   {"peak", 0.25, 0.25, 0.25, "env.5 list 0.25"},
        {"sustain", 0.75, 0.75, 0.75, "env.2 list 0.75"}, {"final", 2, 1, 1, "env.6 list 1"}, // clamped
        {"decay_time", 300, 600, 300, "env.1 list 300"}, {"attack_slope", 0.5, 0, 0.5, "env.7 list 0.5"},
    };
    for (const auto &r : rows) {
        g_port_log.clear();
        std::thread setter([&] { set(o, r.name, {r.value}); });
        // Joining first means the read below cannot race with the set.
        setter.join();
        EXPECT_EQ(floats(o, r.name), std::vector<double>{r.before}) << r.name;
        // Several passes, as the set and its notice may be queued one after the other. They also
        // give a repeated notice the chance to appear, which the exact comparison of the log would
        // then catch.
        for (int i = 0; i < 5; ++i)
            sched_dequeue();
        EXPECT_EQ(floats(o, r.name), std::vector<double>{r.after}) << r.name;
        EXPECT_EQ(g_port_log, std::vector<std::string>{r.sent}) << r.name;
    }
}

TEST_F(adsrui_object, domains_are_sanitised_and_move_their_durations)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    set(o, "attack_domain", {100, 1000});
    // Nobody set the time: moving the domain to 100 to 1000 lifted it from 0 to the new lower end,
    // and that change leaves the outlet like any other.
    EXPECT_EQ(floats(o, "attack_time"), std::vector<double>{100});
    EXPECT_EQ(g_port_log, std::vector<std::string>{"env.0 list 100"});
    // A single value is no domain, so the last row keeps the (0, 10) of the row before it. The
    // rows must stay in this order.
    const struct {
        std::vector<double> given, kept;
    } rows[] = {{{5, 2}, {2, 2}}, {{-3, 10}, {0, 10}}, {{7}, {0, 10}}};
    for (const auto &r : rows) {
        set(o, "decay_domain", r.given);
        EXPECT_EQ(floats(o, "decay_domain"), r.kept);
    }
    // Widening a domain does not bring back the 600 held before; the clamped value has replaced
    // it.
    EXPECT_EQ(floats(o, "decay_time"), std::vector<double>{2}); // pinned by (2, 2), inside (0, 10)
    // A duration set beyond its domain sends the clamped value once.
    g_port_log.clear();
    set(o, "release_time", {30000});
    set(o, "release_time", {40000});
    // 40000 clamps to the 20000 already stored and so counts as no change.
    EXPECT_EQ(g_port_log, std::vector<std::string>{"env.3 list 20000"});
    // A disabled peak is pinned at 1.
    set(o, "peak", {0.5});
    set(o, "enable_peak", {0});
    // Switching the handle off replaces the stored 0.5 at once, without waiting for another
    // assignment.
    EXPECT_EQ(floats(o, "peak"), std::vector<double>{1});
}

TEST_F(adsrui_object, size_check_and_keys)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    // Width and height are raised separately to at least 100 and 50: 300 by 49 keeps its width and
    // gains one row.
    const struct {
        t_rect proposed, taken;
    } rows[] = {{{0, 0, 40, 30}, {0, 0, 100, 50}}, {{5, 6, 300, 49}, {5, 6, 300, 50}}, {{0, 0, 184, 68}, {0, 0, 184, 68}}};
    for (const auto &row : rows) {
        // oksize changes the rectangle in place, so it works on a copy and the row stays intact
        // for comparison.
        t_rect r = row.proposed;
        EXPECT_EQ(object_method(o, gensym("oksize"), &r), reinterpret_cast<void *>(1));
        EXPECT_EQ(r.width, row.taken.width);
        EXPECT_EQ(r.height, row.taken.height);
    }
    // Before any click no handle is grabbed: an arrow changes nothing but is handled.
    const auto key = [&](long code) {
        // The arguments travel as pointer-sized values, so the key code is cast on the way in and
        // the answer on the way out. The view may be null here, as no handle is grabbed.
        return reinterpret_cast<t_atom_long>(object_method(o, gensym("key"), nullptr, reinterpret_cast<void *>(code),
                                                           reinterpret_cast<void *>(0), reinterpret_cast<void *>(0)));
    };
    EXPECT_EQ(key(-9), 1);
    EXPECT_EQ(key(-12), 1);
    // The 0 tells the caller that the key was not used, unlike an arrow, which counts as handled
    // even when it moves nothing.
    EXPECT_EQ(key(65), 0);
    EXPECT_EQ(g_port_log, std::vector<std::string>{});
}

TEST_F(adsrui_object, a_view_grabs_drags_nudges_and_paints_the_grabbed_handle)
{
    // The class has to be registered before a patcherview can be made by name further down.
    patcherview_initclass();
    t_object *b = kept_box("dova.adsrui");
    ASSERT_NE(b, nullptr);
    set(b, "patching_rect", {20, 30, 184, 68});
    t_object *o = object_of(b);
    record_outlets(o, "env", 10);
    t_atom a[2];
    atom_setobj(a, p.patcher());
    atom_setsym(a + 1, gensym(""));
    auto *view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, a));
    ASSERT_NE(view, nullptr);
    patcherview_set_visible(view, 1);
    using mouse_fn = void (*)(void *, t_object *, t_pt, long);
    // The mouse methods take a point by value, which does not fit the pointer-sized arguments of
    // object_method. The method is therefore fetched by name and called through its real
    // signature, and mouse_fn has to match that signature exactly.
    const auto mouse = [&](const char *name) {
        return reinterpret_cast<mouse_fn>(
            reinterpret_cast<void (*)()>(object_method_direct_getmethod(o, gensym(name))));
    };
    g_port_log.clear();
    // Near the top left corner: the peak (0, 0) is nearer than the initial (0, 1).
    mouse("mousedown")(o, view, t_pt{2, 3}, 0);
    // Movements in pixels: a tenth of the height down; with shift a tenth of that.
    mouse("mousedragdelta")(o, view, t_pt{0, 6.8}, 0);
    // The level goes from 1 to 0.9 with the first movement, then drops by 0.01 to 0.89 because of
    // the modifier.
    mouse("mousedragdelta")(o, view, t_pt{0, 6.8}, 2);
    mouse("mouseup")(o, view, t_pt{2, 3}, 0);
    // A peak drag covers both level and attack time, yet only the level shows up twice: the time
    // did not change and stays silent.
    ASSERT_EQ(g_port_log.size(), 2u);
    EXPECT_EQ(g_port_log[0], "env.5 list 0.9");
    EXPECT_EQ(g_port_log[1], "env.5 list 0.89");
    EXPECT_EQ(floats(o, "attack_time"), std::vector<double>{0}); // no sideways movement, nothing sent
    // The grabbed handle stays the target of the arrows.
    g_port_log.clear();
    const auto key = reinterpret_cast<t_atom_long>(object_method(o, gensym("key"), view, reinterpret_cast<void *>(-9),
                                                                 reinterpret_cast<void *>(0), reinterpret_cast<void *>(0)));
    EXPECT_EQ(key, 1);
    ASSERT_EQ(g_port_log.size(), 1u);
    // One arrow press is one pixel, and in a box 68 pixels high that is 1 / 68 of the level range,
    // so the peak rises to about 0.905.
    EXPECT_NEAR(floats(o, "peak")[0], 0.89 + 1.0 / 68, 1e-12);

    // The grabbed peak square is filled.
    auto *component = static_cast<PatcherComponent *>(object_method(view, gensym("patchercomponent")));
    ASSERT_NE(component, nullptr);
    const t_jrgba *bg = param_global_get_legacy_rgba(param_global_getinstance(), "lcd_bg");
    // Column 3 lies inside the square (2.5 .. 7.5) and clear of the attack line.
    const int row = static_cast<int>(std::floor(5 + 58 * (1 - floats(o, "peak")[0])));
    // Takes a fresh snapshot on each call. The pixel at (60, 40) in the box lies below the sustain
    // line and away from all handles, so finding the background there proves that the box was
    // painted where expected before the handle's pixel is trusted.
    const auto inside = [&] {
        const juce::Image shot = component->createComponentSnapshot(component->getLocalBounds(), false);
        EXPECT_NEAR(shot.getPixelAt(20 + 60, 30 + 40).getGreen(), bg->green * 255, 3);
        return shot.getPixelAt(20 + 3, 30 + row - 1);
    };
    // Grabbed and still hovered: filled with the hover colour, white.
    const juce::Colour c = inside();
    EXPECT_EQ(c.getRed(), 255);
    EXPECT_EQ(c.getGreen(), 255);
    EXPECT_EQ(c.getBlue(), 255);
    // The view goes while the patcher it shows still exists, as the patcher belongs to the fixture
    // and outlives the test body.
    object_free(view);
}

} // namespace
} // namespace zov_test
