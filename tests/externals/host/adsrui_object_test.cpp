// dova.adsrui loaded by name: its attributes with their defaults, titles
// and categories, the theme colours, the size check, the ten outlets for
// bang, inlet input with and without tethering, domains moving their
// durations, and the arrow keys.
#include "externals/host/host_fixture.h"

#include "support/console_capture.h"

#include "zov/attr.h"
#include "zov/param_global.h"

#include <string>
#include <vector>

namespace zov_test {
namespace {

class adsrui_object : public host_objects {
protected:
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
    static void set(t_object *o, const char *name, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_attr_setvalueof(o, gensym(name), static_cast<long>(av.size()), av.data());
    }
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
        const t_jrgba *t = param_global_get_legacy_rgba(param_global_getinstance(), c.theme);
        ASSERT_NE(t, nullptr) << c.theme;
        EXPECT_EQ(floats(o, c.name), (std::vector<double>{t->red, t->green, t->blue, t->alpha})) << c.name;
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(c.name), gensym("category")), gensym("Color")) << c.name;
    }
    EXPECT_EQ(floats(o, "activehovercolor"), (std::vector<double>{1, 1, 1, 1}));
}

TEST_F(adsrui_object, bang_sends_ten_values_right_to_left)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    object_method(o, gensym("bang"));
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
    object_method_typed(o, gensym("list"), 3, l, nullptr);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"env.0 list 10", "env.1 list 700", "env.2 list 1"}));
    EXPECT_EQ(floats(o, "release_time"), std::vector<double>{50});

    set(o, "tethering", {0});
    g_port_log.clear();
    atom_setfloat(l, 20);
    object_method_typed(o, gensym("list"), 3, l, nullptr);
    EXPECT_EQ(g_port_log, std::vector<std::string>{});
    EXPECT_EQ(floats(o, "attack_time"), std::vector<double>{20});
}

TEST_F(adsrui_object, domains_are_sanitised_and_move_their_durations)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    set(o, "attack_domain", {100, 1000});
    EXPECT_EQ(floats(o, "attack_time"), std::vector<double>{100});
    EXPECT_EQ(g_port_log, std::vector<std::string>{"env.0 list 100"});
    const struct {
        std::vector<double> given, kept;
    } rows[] = {{{5, 2}, {2, 2}}, {{-3, 10}, {0, 10}}, {{7}, {0, 10}}};
    for (const auto &r : rows) {
        set(o, "decay_domain", r.given);
        EXPECT_EQ(floats(o, "decay_domain"), r.kept);
    }
    EXPECT_EQ(floats(o, "decay_time"), std::vector<double>{2}); // pinned by (2, 2), inside (0, 10)
    // A disabled peak is pinned at 1.
    set(o, "peak", {0.5});
    set(o, "enable_peak", {0});
    EXPECT_EQ(floats(o, "peak"), std::vector<double>{1});
}

TEST_F(adsrui_object, size_check_and_keys)
{
    t_object *o = editor();
    ASSERT_NE(o, nullptr);
    const struct {
        t_rect proposed, taken;
    } rows[] = {{{0, 0, 40, 30}, {0, 0, 100, 50}}, {{5, 6, 300, 49}, {5, 6, 300, 50}}, {{0, 0, 184, 68}, {0, 0, 184, 68}}};
    for (const auto &row : rows) {
        t_rect r = row.proposed;
        EXPECT_EQ(object_method(o, gensym("oksize"), &r), reinterpret_cast<void *>(1));
        EXPECT_EQ(r.width, row.taken.width);
        EXPECT_EQ(r.height, row.taken.height);
    }
    // Before any click no handle is grabbed: an arrow changes nothing but is handled.
    const auto key = [&](long code) {
        return reinterpret_cast<t_atom_long>(object_method(o, gensym("key"), nullptr, reinterpret_cast<void *>(code),
                                                           reinterpret_cast<void *>(0), reinterpret_cast<void *>(0)));
    };
    EXPECT_EQ(key(-9), 1);
    EXPECT_EQ(key(-12), 1);
    EXPECT_EQ(key(65), 0);
    EXPECT_EQ(g_port_log, std::vector<std::string>{});
}

} // namespace
} // namespace zov_test
