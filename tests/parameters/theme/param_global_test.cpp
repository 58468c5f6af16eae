/*
 * Tests the process-wide colour table of the parameter theme, the theme colours laid over its
 * defaults, and the queries that tell whether an object sits in a host or a device. Nearly
 * everything goes through one global object and through objects bound to symbols, so state
 * outlives a single test. TearDown therefore resets the colours, and tests that bind a symbol or
 * store an entry in a patcher undo that themselves. Classes and dynamic colours are registered
 * once for the suite, ahead of the first lookup. A theme is a dictionary of four-atom colours,
 * which the test builds, applies and then frees.
 */
#include "zov/param_global.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/host_box.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A theme manager that logs the messages framing an update.
struct theme_manager {
    t_object ob;
};

// Both manager methods append here, so the vector also shows their order. Nothing empties it
// between updates; a test clears it before the update it wants to observe.
std::vector<std::string> s_manager_log;
t_class *s_manager = nullptr;

void manager_begin(theme_manager *)
{
    s_manager_log.push_back("begin");
}

void manager_end(theme_manager *)
{
    s_manager_log.push_back("end");
}

// Instances hold nothing beyond the object header. One serves as the host device entry in one test
// and as a patcher's project in another.
t_class *s_zfd = nullptr;

// The four components are checked separately and without stopping, so a failure names each one
// that differs, together with the label in what.
void expect_colour(const t_jrgba &c, double r, double g, double b, double a, const std::string &what)
{
    EXPECT_DOUBLE_EQ(c.red, r) << what;
    EXPECT_DOUBLE_EQ(c.green, g) << what;
    EXPECT_DOUBLE_EQ(c.blue, b) << what;
    EXPECT_DOUBLE_EQ(c.alpha, a) << what;
}

// The caller owns the dictionary returned and frees it with object_free. Names are given without
// the "dova_" prefix, and each colour is stored as four atoms.
t_dictionary *theme(std::initializer_list<std::pair<const char *, t_jrgba>> colours)
{
    t_dictionary *d = dictionary_new();
    for (const auto &[name, c] : colours) {
        t_atom av[4];
        jrgba_to_atoms(&c, av);
        dictionary_appendatoms(d, sym(name), 4, av);
    }
    return d;
}

struct ParamGlobalTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        param_test_box_init();
        // Registered before the alias table is built: it is built once.
        t_jrgba black{0, 0, 0, 1};
        // The label is an alias too: a theme's control_fg must later answer to "Host Control
        // Foreground" as well as to the prefixed name.
        jcolor_new(sym("dova_control_fg"), &black, nullptr, 0, "Host Control Foreground", "Host", "");
        // This name is not in the default table. It exists so that a theme key outside the table
        // has a dynamic colour to set.
        jcolor_new(sym("dova_extra_glow"), &black, nullptr, 0, nullptr, "Host", "");
        s_manager = class_new("testthememanager", nullptr, nullptr, sizeof(theme_manager), nullptr, 0);
        class_addmethod(s_manager, fn_cast<method>(manager_begin), "dovathemeupdatebegin", 0);
        class_addmethod(s_manager, fn_cast<method>(manager_end), "dovathemeupdateend", 0);
        class_register(_sym_nobox, s_manager);
        s_zfd = class_new("zfd_device", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(_sym_nobox, s_zfd);
        // The tests rely on this count: 71 is the last valid index and 72 the first one outside.
        ASSERT_EQ(dova_default_color_count(), 72);
    }

    // This also runs after a failed assertion, so a red control_fg from one test cannot upset the
    // default checks of the next.
    void TearDown() override
    {
        // Back to the defaults for the next test.
        param_global_initializecolors();
    }
};

TEST_F(ParamGlobalTest, names_and_indices_of_the_table)
{
    t_object *g = param_global_getinstance();
    struct row {
        long index;
        const char *name;
    };
    for (const row &r : {row{0, "surface_bg"}, row{28, "focus_frame"}, row{45, "input_curve_color"},
                         row{71, "scale_awareness"}}) {
        EXPECT_EQ(param_global_index_to_colorname(g, r.index), sym(r.name));
        EXPECT_EQ(param_global_colorname_to_index(g, sym(r.name)), r.index);
        EXPECT_STREQ(dova_default_color_string(r.index), r.name);
        EXPECT_EQ(dova_default_color_symbol(r.index), sym(r.name));
        EXPECT_STREQ(dova_default_dynamic_color_string(r.index), ("dova_" + std::string(r.name)).c_str());
    }
    // Each lookup has its own answer for a bad index: a null symbol from the global object, but an
    // empty text or the empty symbol from the dova_default functions. The colour is zero in alpha
    // too, whereas an unknown name gives alpha 1.
    for (long outside : {-1L, 72L, 1000L}) {
        EXPECT_EQ(param_global_index_to_colorname(g, outside), nullptr) << outside;
        EXPECT_STREQ(dova_default_color_string(outside), "") << outside;
        EXPECT_EQ(dova_default_color_symbol(outside), sym("")) << outside;
        EXPECT_STREQ(dova_default_dynamic_color_string(outside), "") << outside;
        EXPECT_STREQ(dova_default_color_rgbastring(outside), "") << outside;
        expect_colour(dova_default_color_rgba(outside), 0, 0, 0, 0, std::to_string(outside));
    }
    EXPECT_EQ(param_global_colorname_to_index(g, sym("no_such_colour")), -1);
    EXPECT_STREQ(dova_default_generate_dynamic_color_string("lcd_bg"), "dova_lcd_bg");
}

TEST_F(ParamGlobalTest, default_colours_as_text_and_components)
{
    // Components are printed with fifteen decimals: 135 / 255 gives 0.529411764705882.
    EXPECT_STREQ(dova_default_color_rgbastring(0),
                 "0.529411764705882 0.529411764705882 0.529411764705882 1.000000000000000");
    EXPECT_STREQ(dova_default_color_rgbastring(46),
                 "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000");
    const t_jrgba *legacy = param_global_get_legacy_rgba(param_global_getinstance(), "spectrum_grid_lines");
    ASSERT_NE(legacy, nullptr);
    expect_colour(*legacy, 159 / 255., 159 / 255., 159 / 255., 85 / 255., "spectrum_grid_lines");
    EXPECT_EQ(param_global_get_legacy_rgba(param_global_getinstance(), "no_such_colour"), nullptr);
    EXPECT_EQ(param_global_get_legacy_rgba(param_global_getinstance(), nullptr), nullptr);
}

// The texts are made on their first read: each still spells its colour's
// default components.
TEST_F(ParamGlobalTest, every_default_text_spells_its_default_colour)
{
    t_object *g = param_global_getinstance();
    for (long i = 0; i < dova_default_color_count(); ++i) {
        t_symbol *name = param_global_index_to_colorname(g, i);
        ASSERT_NE(name, nullptr) << i;
        // The legacy colour serves as the reference because themes do not change it, so the text
        // is compared with the default and not with a current colour.
        const t_jrgba *c = param_global_get_legacy_rgba(g, name->s_name);
        ASSERT_NE(c, nullptr) << name->s_name;
        // Four components between 0 and 1 take 17 characters each, which with three spaces and the
        // terminator makes 72, so 80 is enough.
        char want[80];
        std::snprintf(want, sizeof want, "%0.15f %0.15f %0.15f %0.15f", c->red, c->green, c->blue, c->alpha);
        EXPECT_STREQ(dova_default_color_rgbastring(i), want) << name->s_name;
    }
}

TEST_F(ParamGlobalTest, a_theme_colour_answers_for_every_alias_while_the_legacy_stays)
{
    t_dictionary *d = theme({{"control_fg", {1, 0, 0, 1}}});
    param_global_colors_changed(param_global_getinstance(), d);
    // Freed before any lookup, so the colours must have been copied out of the dictionary during
    // the update.
    object_free(d);
    for (const char *name : {"control_fg", "dova_control_fg", "Host Control Foreground"}) {
        t_jrgba c{};
        ASSERT_EQ(object_parameter_color_get(nullptr, sym(name), &c), ERR_NONE) << name;
        expect_colour(c, 1, 0, 0, 1, name);
    }
    // Index 3 is control_fg in the table, so the lookup by index sees the theme's colour as well.
    expect_colour(dova_default_color_rgba(3), 1, 0, 0, 1, "by index");
    t_jrgba dynamic{};
    ASSERT_EQ(jcolor_getcolor(sym("dova_control_fg"), &dynamic, nullptr), ERR_NONE);
    expect_colour(dynamic, 1, 0, 0, 1, "dynamic colour");
    const t_jrgba *legacy = param_global_get_legacy_rgba(param_global_getinstance(), "control_fg");
    ASSERT_NE(legacy, nullptr);
    expect_colour(*legacy, 0, 0, 0, 1, "legacy");
}

TEST_F(ParamGlobalTest, without_a_theme_colour_the_default_answers)
{
    // Every component starts at 0.5, a value the default does not have, so one left unwritten
    // would show.
    t_jrgba c{0.5, 0.5, 0.5, 0.5};
    ASSERT_EQ(object_parameter_color_get(nullptr, sym("play"), &c), ERR_NONE);
    expect_colour(c, 0, 250 / 255., 163 / 255., 1, "play");
    expect_colour(dova_default_color_rgba_from_symbol(sym("record")), 1, 89 / 255., 95 / 255., 1, "record");

    // Unknown: alpha 1 first, the rest left as it was.
    t_jrgba u{0.25, 0.5, 0.75, 0};
    EXPECT_EQ(object_parameter_color_get(nullptr, sym("no_such_colour"), &u), ERR_FAILED);
    expect_colour(u, 0.25, 0.5, 0.75, 1, "unknown");
    // The colour returned starts from zero and, as above, only alpha is set for an unknown name,
    // which gives opaque black.
    expect_colour(dova_default_color_rgba_from_symbol(sym("no_such_colour")), 0, 0, 0, 1, "unknown by symbol");
}

TEST_F(ParamGlobalTest, any_key_of_a_theme_is_stored_and_sets_its_dynamic_colour)
{
    t_object *g = param_global_getinstance();
    t_dictionary *d = dictionary_new();
    t_atom av[4];
    t_jrgba glow{0.1, 0.2, 0.3, 0.4};
    jrgba_to_atoms(&glow, av);
    dictionary_appendatoms(d, sym("extra_glow"), 4, av);
    dictionary_appendatoms(d, sym("broken"), 2, av); // not a colour: skipped
    // A symbol where four numbers belong is skipped like the short entry, and neither stops the
    // valid key from being applied.
    dictionary_appendsym(d, sym("wrong"), sym("red"));
    param_global_colors_changed(g, d);
    object_free(d);

    t_jrgba c{};
    ASSERT_EQ(object_parameter_color_get(nullptr, sym("extra_glow"), &c), ERR_NONE);
    expect_colour(c, 0.1, 0.2, 0.3, 0.4, "stored");
    ASSERT_EQ(jcolor_getcolor(sym("dova_extra_glow"), &c, nullptr), ERR_NONE);
    expect_colour(c, 0.1, 0.2, 0.3, 0.4, "dynamic");
    // Storing a theme key does not extend the table: the colour can be found by name but has no
    // index.
    EXPECT_EQ(param_global_colorname_to_index(g, sym("extra_glow")), -1);
    EXPECT_EQ(object_parameter_color_get(nullptr, sym("broken"), &c), ERR_FAILED);
    EXPECT_EQ(object_parameter_color_get(nullptr, sym("wrong"), &c), ERR_FAILED);
    // Nothing without an instance or a dictionary.
    param_global_colors_changed(nullptr, nullptr);
}

TEST_F(ParamGlobalTest, the_theme_manager_frames_an_update_only_while_it_exists)
{
    auto *tm = static_cast<t_object *>(object_alloc(s_manager));
    // The update finds the manager through this symbol's binding, so binding and unbinding it is
    // all that makes the manager exist for the update.
    sym("thememanager")->s_thing = tm;
    s_manager_log.clear();
    t_dictionary *d = theme({{"surface_bg", {0, 1, 0, 1}}});
    // Sent as a message here and called directly further down, so both ways into the update are
    // covered.
    object_method(param_global_getinstance(), sym("colors_changed"), d);
    EXPECT_EQ(s_manager_log, (std::vector<std::string>{"begin", "end"}));

    // Freed (and unbound) between two themes: the next update must not
    // reach it, and still sets the colours.
    sym("thememanager")->s_thing = nullptr;
    object_free(tm);
    s_manager_log.clear();
    // Blue, where the first theme had green, so a second update that did nothing would be noticed.
    t_dictionary *d2 = theme({{"surface_bg", {0, 0, 1, 1}}});
    param_global_colors_changed(param_global_getinstance(), d2);
    EXPECT_TRUE(s_manager_log.empty());
    expect_colour(dova_default_color_rgba(0), 0, 0, 1, 1, "surface_bg");
    object_free(d);
    object_free(d2);
}

TEST_F(ParamGlobalTest, the_global_object_answers_its_messages)
{
    t_object *g = param_global_getinstance();
    // Calling init again returns the existing instance and does not make another.
    EXPECT_EQ(g, param_global_init());
    EXPECT_EQ(sym("param_global_instance")->s_thing, g);
    EXPECT_EQ(object_attr_getlong(g, sym("apply_modulation")), 1);
    t_object *defaults = param_global_getdefaults(g);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(object_classname(defaults), sym("defaults"));
    EXPECT_EQ(object_method(g, sym("getdefaults")), defaults);
    EXPECT_EQ(object_method(g, sym("getstyleoverride")), nullptr);
    // Message arguments and results are pointer-sized, so the index travels as a void pointer, and
    // in the next check the result is cast back to an integer.
    EXPECT_EQ(object_method(g, sym("index_to_colorname"), reinterpret_cast<void *>(71)), sym("scale_awareness"));
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(g, sym("colorname_to_index"), sym("lcd_title"))), 68);
}

TEST_F(ParamGlobalTest, an_object_runs_in_the_host_when_its_top_patcher_has_a_host_device)
{
    patcher_fixture top;
    param_test_box *inside = param_owner(top.patcher());
    EXPECT_EQ(object_is_in_Dova(&inside->ob), 0);
    EXPECT_EQ(object_is_in_Dova(top.patcher()), 0);
    EXPECT_EQ(object_is_in_device(&inside->ob), 0);

    auto *device = static_cast<t_object *>(object_alloc(s_zfd));
    // Stored by reference: the patcher does not own the device, and the test frees it at the end.
    object_obex_storeflags(top.patcher(), sym("##plugdevice##"), device, CONTAINER_FLAG_REF);
    EXPECT_EQ(object_is_in_Dova(&inside->ob), 1);
    EXPECT_EQ(object_is_in_Dova(top.patcher()), 1);
    EXPECT_EQ(param_plugdevice_is_Dova(device), 1);
    EXPECT_EQ(param_plugdevice_is_Dova(top.patcher()), 0);
    EXPECT_EQ(object_is_in_Dova(nullptr), 0);
    // The entry is cleared before the device is freed, so the patcher is not left with a dangling
    // pointer when the fixture destroys it.
    object_obex_storeflags(top.patcher(), sym("##plugdevice##"), nullptr, CONTAINER_FLAG_REF);
    object_free(device);
}

TEST_F(ParamGlobalTest, shut_down_unbinds_the_current_colours)
{
    t_object *g = param_global_getinstance();
    ASSERT_NE(sym("dova_current_colors")->s_thing, nullptr);
    // Kept because the reset drops the binding, and the same table has to be bound again for the
    // tests that follow.
    void *table = sym("dova_current_colors")->s_thing;
    param_global_reset_current_colors();
    EXPECT_EQ(sym("dova_current_colors")->s_thing, nullptr);
    // Lookups fall back to the defaults.
    expect_colour(dova_default_color_rgba(0), 135 / 255., 135 / 255., 135 / 255., 1, "surface_bg");
    sym("dova_current_colors")->s_thing = static_cast<t_object *>(table);
    (void)g;
}

TEST_F(ParamGlobalTest, an_object_is_in_a_device_when_its_top_patcher_holds_one)
{
    patcher_fixture top;
    t_jbox *sub = host_box(top.patcher(), "p");
    // The owner sits one patcher below the top, so a query on it has to climb to find what the top
    // patcher holds.
    param_test_box *inside = param_owner(host_box_subpatcher(sub));
    auto *p = reinterpret_cast<t_jpatcher *>(top.patcher());
    auto *marker = static_cast<t_object *>(object_alloc(s_zfd));
    t_object *project = p->p_project;
    struct row {
        bool project;
        bool marker;
        long expected;
    };
    // Only the last row, with both a project and the marker entry, counts as a device; either one
    // alone gives 0.
    for (const row &r : {row{false, false, 0}, row{true, false, 0}, row{false, true, 0}, row{true, true, 1}}) {
        // Any object that is not null will do as the project here; the s_zfd instance is simply at
        // hand.
        p->p_project = r.project ? marker : nullptr;
        // The marker is the entry itself: a device file's patcher holds it empty.
        if (r.marker)
            object_obex_store(top.patcher(), sym("##zdev##"), nullptr);
        else
            object_obex_chuck(top.patcher(), sym("##zdev##"));
        EXPECT_EQ(object_is_in_device(&inside->ob), r.expected) << r.project << r.marker;
        EXPECT_EQ(object_is_in_device(top.patcher()), r.expected) << r.project << r.marker;
    }
    // The patcher gets its own project back before the borrowed object is freed, so its teardown
    // never meets the freed one. The last row also left the marker entry stored, which is removed
    // next.
    p->p_project = project;
    object_obex_chuck(top.patcher(), sym("##zdev##"));
    EXPECT_EQ(object_is_in_device(nullptr), 0);
    object_free(marker);
}

}
