// Preferences that act on other modules: the scheduler follows its rows
// within their limits, the zoom is a percentage, the log menu maps to log
// levels, the external editor keeps an application's name, and the OSC
// defaults take only atoms of their type.
#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_accessors.h"
#include "app/prefs/simple_prefs.h"
#include "app/services/neighbour_settings.h"
#include "projects/project/project.h"

#include "core/object/interfaces/logging_support.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/systimer.h"
#include "core/object/messages/msg_stack.h"
#include "zov/path.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/dictionary.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Brings the kernel up once for the suite and puts the preferences back to their defaults after
// each test. State held outside them, such as the log level, is saved and restored by the test
// that changes it.
class preferences_accessors_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static, so this runs before any fixture object exists, and therefore before the first
        // temporary home is made.
        zov_test::kernel_init_editor();
        m_obj_init();
        preferences_defaults();
    }
    // Members are destroyed after TearDown, so the defaults are restored while the test's
    // temporary home is still in place.
    void TearDown() override { preferences_defaults(); }
    t_object *app() const { return zov_instance(); }
    t_symbol *sym(const char *s) const { return gensym(s); }

    zov_test::temp_home home;
};

// Reads a throttle through its own setter: -1 in place of a new value asks for the current one,
// which comes back through the pointer.
long throttle(void (*fn)(long, long *))
{
    // Zero is below each throttle the rows expect, so a function that wrote no answer would fail
    // its row.
    long n = 0;
    fn(-1, &n);
    return n;
}

// Each row is set through the application's attribute, then read twice: from the module that uses
// it and from the attribute again. Both must give the clamped value.
TEST_F(preferences_accessors_test, scheduler_rows_reach_the_scheduler_clamped)
{
    // The rows step outside each range to find its ends: slop 5 to 50, poll throttle 5 to 150,
    // queue throttle 20 to 200, system queue throttle 100 to 2000. Slop 12.5 lies inside and must
    // keep its fraction, and an early wake of 7 is stored as 1.
    const struct {
        const char *key;
        double set;
        double reached;
        // The readers capture nothing, so they convert to plain function pointers. All of them
        // return double, which lets one comparison serve slops, throttles and switches.
        double (*read)();
    } rows[] = {
        {"setslop", 2, 5, [] { return sched_currentslop(); }},
        {"setslop", 80, 50, [] { return sched_currentslop(); }},
        {"setslop", 12.5, 12.5, [] { return sched_currentslop(); }},
        {"setpollthrottle", 1, 5, [] { return double(throttle(sched_setpollthrottle)); }},
        {"setpollthrottle", 500, 150, [] { return double(throttle(sched_setpollthrottle)); }},
        {"setqueuethrottle", 10, 20, [] { return double(throttle(sched_setqueuethrottle)); }},
        {"setqueuethrottle", 300, 200, [] { return double(throttle(sched_setqueuethrottle)); }},
        {"setsysqelemthrottle", 50, 100, [] { return double(throttle(sysqelem_setthrottle)); }},
        {"setsysqelemthrottle", 5000, 2000, [] { return double(throttle(sysqelem_setthrottle)); }},
        {"systimerearlywake", 0, 0, [] { return systimer_getearlywake() ? 1.0 : 0.0; }},
        {"systimerearlywake", 7, 1, [] { return systimer_getearlywake() ? 1.0 : 0.0; }},
    };
    for (const auto &r : rows) {
        // Keys repeat in the table, so the value is part of the trace: a failure in the first row
        // shows as "setslop 2.000000".
        SCOPED_TRACE(std::string(r.key) + " " + std::to_string(r.set));
        object_attr_setfloat(app(), sym(r.key), r.set);
        EXPECT_DOUBLE_EQ(r.read(), r.reached);
        // The attribute must not remember what was typed: after setting 2 it reads 5, the same as
        // the scheduler.
        EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), sym(r.key)), r.reached);
    }
}

// These rows have two names, the preference key that is written and the application attribute that
// holds the value. Reading both after one write shows that they stay in step.
TEST_F(preferences_accessors_test, application_attributes_follow_their_rows)
{
    // Out-of-range values end at the nearest limit: interval 0 becomes 1 and 45 becomes 30,
    // latency 5 becomes 10 and 300 becomes 250, ramp time 151 becomes 150. The last three rows
    // only check that the value arrives.
    const struct {
        const char *key;
        const char *attr;
        double set;
        double stored;
    } rows[] = {
        {"seteventinterval", "eventinterval", 0, 1},   {"seteventinterval", "eventinterval", 45, 30},
        {"setmixerlatency", "mixerlatency", 5, 10},    {"setmixerlatency", "mixerlatency", 300, 250},
        {"setmixerramptime", "mixerramptime", 0, 1},   {"setmixerramptime", "mixerramptime", 151, 150},
        {"setmixergbitmode", "mixergbitmode", 2, 2},   {"setscrollbarmode", "scrollbarmode", 1, 1},
        {"setnativefontpanel", "nativefontpanel", 1, 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + std::to_string(r.set));
        object_attr_setfloat(app(), sym(r.key), r.set);
        EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), sym(r.attr)), r.stored);
        EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), sym(r.key)), r.stored);
    }
}

TEST_F(preferences_accessors_test, a_setter_without_a_value_changes_nothing)
{
    // Both starting values lie inside their ranges (slop 5 to 50, zoom 50 to 200), so no clamp
    // alters them and a later difference can only come from the empty set.
    object_attr_setfloat(app(), sym("setslop"), 20);
    object_attr_setlong(app(), sym("globalzoomfactor"), 150);
    // A count of zero comes with a null atom pointer, so a setter has to look at the count before
    // it touches the atoms.
    object_attr_setvalueof(app(), sym("setslop"), 0, nullptr);
    EXPECT_DOUBLE_EQ(sched_currentslop(), 20);
    object_attr_setvalueof(app(), sym("globalzoomfactor"), 0, nullptr);
    EXPECT_EQ(object_attr_getlong(app(), sym("globalzoomfactor")), 150);
    object_attr_setlong(app(), sym("globalzoomfactor"), 100);
}

TEST_F(preferences_accessors_test, the_zoom_is_a_clamped_percentage)
{
    // The limits are 50 and 200. The value is rounded, not cut: 99.6 reads back as 100, where
    // truncation would give 99.
    const struct {
        double set;
        long read;
    } rows[] = {{30, 50}, {250, 200}, {125, 125}, {100, 100}, {99.6, 100}};
    for (const auto &r : rows) {
        object_attr_setfloat(app(), sym("globalzoomfactor"), r.set);
        EXPECT_EQ(object_attr_getlong(app(), sym("globalzoomfactor")), r.read) << r.set;
    }
}

TEST_F(preferences_accessors_test, log_menu_indices_map_to_levels)
{
    // Menu items count from 1 and levels from 0, so index 5 sets level 4 and reads back as 5. An
    // index outside 1 to 7 (here 0, 9 and -1) falls back to level 2, which reads as item 3.
    const struct {
        long index;
        long level;
        long reads;
    } rows[] = {{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {0, 2, 3}, {4, 3, 4},
                {5, 4, 5}, {6, 5, 6}, {7, 6, 7}, {9, 2, 3}, {-1, 2, 3}};
    // The level belongs to the logging module and would outlast this test, so it is kept here and
    // set again at the end.
    const long before = logging_get_loglevel();
    for (const auto &r : rows) {
        object_attr_setlong(app(), sym("loglevel"), r.index);
        EXPECT_EQ(logging_get_loglevel(), r.level) << r.index;
        EXPECT_EQ(object_attr_getlong(app(), sym("loglevel")), r.reads) << r.index;
    }
    // The way back from level to item: a level that no item stands for gives 0, which is not an
    // item's index because they start at 1.
    EXPECT_EQ(preferences_loglevel_index(42), 0);
    // Capture starts after the loop, whose first row had already chosen level 0. The last row left
    // level 2, so choosing item 1 here is a real change, and the comparison allows exactly one
    // message.
    zov_test::console_capture console;
    object_attr_setlong(app(), sym("loglevel"), 1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Zov log level set to TRACE, this level might impact performance"});
    logging_set_loglevel(before);
}

TEST_F(preferences_accessors_test, the_terminal_copy_of_the_log_switches)
{
    // As with the log level, the switch is the logging module's own, so its earlier state is put
    // back after both positions are tried.
    const long before = logging_get_logtosystemconsole();
    object_attr_setlong(app(), sym("logtosystemconsole"), 1);
    EXPECT_EQ(logging_get_logtosystemconsole(), 1);
    EXPECT_EQ(object_attr_getlong(app(), sym("logtosystemconsole")), 1);
    object_attr_setlong(app(), sym("logtosystemconsole"), 0);
    EXPECT_EQ(object_attr_getlong(app(), sym("logtosystemconsole")), 0);
    logging_set_logtosystemconsole(before);
}

TEST_F(preferences_accessors_test, the_external_editor_keeps_the_application_name)
{
    // With a folder in the value, the text after the last slash is kept and its last extension
    // dropped: "/opt/tools/ed.sh.bak" gives "ed.sh.bak", then "ed.sh". A path ending in a slash
    // leaves an empty name.
    const struct {
        const char *set;
        const char *stored;
    } rows[] = {
        {"/usr/share/applications/Gedit.app", "Gedit"},
        {"Gedit.app", "Gedit.app"},      // a bare name keeps its extension
        {"/opt/my.ed/bin/ed", "ed"},     // a dot in a folder is not the extension
        {"/opt/tools/ed.sh.bak", "ed.sh"},
        {"/opt/tools/", ""},
    };
    for (const auto &r : rows) {
        object_attr_setsym(app(), sym("externaleditor"), sym(r.set));
        // Symbols are compared by pointer, which works because gensym returns the same symbol for
        // the same text.
        EXPECT_EQ(object_attr_getsym(app(), sym("externaleditor")), sym(r.stored)) << r.set;
    }
}

TEST_F(preferences_accessors_test, osc_defaults_take_only_atoms_of_their_type)
{
    t_atom f, s, l;
    atom_setfloat(&f, 1.5);
    atom_setsym(&s, sym("10.0.0.2"));
    atom_setlong(&l, 1);
    // An empty expected atom marks a refusal. Order matters for "oscsendudpaddr": the first of its
    // rows stores the symbol, and the next offers a long and expects that same symbol to remain.
    const struct {
        const char *key;
        t_atom *given;
        t_atom expected;
    } rows[] = {
        {"oscsendmode", &l, l},     {"oscsendmode", &f, {}},     {"oscsendmode", nullptr, {}},
        {"oscvaluemode", &s, {}},   {"oscsendudpaddr", &s, s},   {"oscsendudpaddr", &l, s},
        {"oscreceiveudpport", &l, l}, {"oscprefix", &f, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.key);
        t_atom before;
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(app(), sym(r.key), &ac, &av);
        ASSERT_EQ(ac, 1);
        // The atom is copied out because the read after the set goes through the same av and could
        // overwrite it.
        before = *av;
        // The row without an atom passes a count of 0 with the null pointer, so it also covers a
        // set with no value.
        object_attr_setvalueof(app(), sym(r.key), r.given ? 1 : 0, r.given);
        object_attr_getvalueof(app(), sym(r.key), &ac, &av);
        ASSERT_EQ(ac, 1);
        // A mode given something else stores 0; the others keep their value.
        const bool mode = std::string(r.key).find("mode") != std::string::npos;
        // For a refused atom the value read before the set becomes the expected one. "oscprefix"
        // given a float therefore has to read as it did before.
        const t_atom expected = r.expected.a_type != ATOM_NONE ? r.expected : before;
        if (mode && r.expected.a_type == ATOM_NONE) {
            // The type is checked as well as the value, since a mode must end up as a long 0 even
            // when it was offered a symbol or a float.
            EXPECT_EQ(atom_gettype(av), ATOM_LONG);
            EXPECT_EQ(atom_getlong(av), 0);
        } else if (atom_gettype(&expected) == ATOM_SYMBOL) {
            EXPECT_EQ(atom_getsym(av), atom_getsym(&expected));
        } else {
            EXPECT_EQ(atom_getlong(av), atom_getlong(&expected));
        }
        sysmem_freeptr(av);
    }
}

TEST_F(preferences_accessors_test, only_the_custom_prefix_mode_enables_the_prefix)
{
    for (long mode : {0L, 1L, 2L}) {
        object_attr_setlong(app(), sym("oscprefixmode"), mode);
        EXPECT_EQ(object_attr_getlong(app(), sym("oscprefixmode")), mode);
        // The prefix row is greyed out (1) for modes 0 and 1 and open (0) for mode 2. The mode
        // itself is stored in all three cases.
        EXPECT_EQ(object_attr_getdisabled(app(), sym("oscprefix")), mode == 2 ? 0 : 1) << mode;
    }
}

TEST_F(preferences_accessors_test, overdrive_switches_the_scheduler_and_its_check_mark)
{
    // The check mark belongs to a menu command, so the command has to be registered before the
    // preference is switched, or there would be no state to read back.
    jmenu_init();
    jcommand_new(sym("overdrive"), sym("overdrive"), sym("zov"), nullptr, sym(""), nullptr, nullptr, nullptr, 0, 0,
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    // Starts at -1, neither checked nor unchecked, so a state that was never written fails the
    // first comparison.
    t_atom_long state = -1;
    object_attr_setlong(app(), sym("overdrive"), 1);
    EXPECT_TRUE(sched_isoverdrive());
    jmenu_command_getstate(sym("overdrive"), &state);
    EXPECT_EQ(state, 1);
    object_attr_setlong(app(), sym("overdrive"), 0);
    EXPECT_FALSE(sched_isoverdrive());
    jmenu_command_getstate(sym("overdrive"), &state);
    EXPECT_EQ(state, 0);
}

TEST_F(preferences_accessors_test, neighbour_settings_reach_their_modules)
{
    // One buffer shared by the folder readers, which capture it by reference; it has to outlive
    // the table. Each reader copies the text into a string before the next call overwrites it.
    char path[MAX_PATH_CHARS];
    auto recovery = [] { return std::to_string(undomanager_getcrashrecovery()); };
    auto folder = [&path](long device) {
        // The comma runs the call that fills the buffer first, then yields the string made from
        // it. Device 0 asks for the projects folder, 1 for the devices folder.
        return [&path, device] { return project_getdefaultpotentialpath(path, device), std::string(path); };
    };
    // The project module keeps a chosen "Projects" folder and puts the
    // device folder inside the one chosen.
    std::filesystem::create_directories(home / "u/Projects");
    std::filesystem::create_directories(home / "u/Devices");
    // Named strings, because the table keeps only their c_str pointers, which must stay valid
    // through the loop and the checks after it.
    const std::string projects = home / "u/Projects", devices = home / "u/Devices";
    const std::string device_folder = devices + "/Zov for Dova Devices";
    // "Never" stands before both "Ask" and "Always", so each expected 1 follows a 0 and shows a
    // real switch. The second projects row reads the devices folder, to show that setting one
    // leaves the other alone.
    const struct {
        const char *key;
        const char *value;
        // These readers capture the buffer or the fixture, so a plain function pointer cannot hold
        // them.
        std::function<std::string()> reached;
        const char *expected;
    } rows[] = {
        {"crashrecovery", "Never", recovery, "0"},
        {"crashrecovery", "Ask", recovery, "1"},
        {"crashrecovery", "Never", recovery, "0"},
        {"crashrecovery", "Always", recovery, "1"},
        {"defaultprojectsfolder", projects.c_str(), folder(0), projects.c_str()},
        {"defaultz4ddevicesfolder", devices.c_str(), folder(1), device_folder.c_str()},
        {"defaultprojectsfolder", projects.c_str(), folder(1), device_folder.c_str()},
        {"zovurlproxyname", "http://proxy:3128",
         [this] { return std::string(object_attr_getsym(app(), sym("zovurlproxy"))->s_name); }, "http://proxy:3128"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + r.value);
        object_attr_setsym(app(), sym(r.key), sym(r.value));
        EXPECT_EQ(r.reached(), r.expected);
    }
    // Read back: the stored choice and folders; the proxy comes from the
    // web view's file, empty here.
    EXPECT_EQ(object_attr_getsym(app(), sym("crashrecovery")), sym("Always"));
    // The undo manager reports 1 for both "Ask" and "Always"; only the stored choice tells them
    // apart.
    EXPECT_EQ(preferences_crashrecovery_choice(), sym("Always"));
    EXPECT_EQ(object_attr_getsym(app(), sym("defaultprojectsfolder")), sym(projects.c_str()));
    // This folder reads back with the subfolder added, not as it was set.
    EXPECT_EQ(object_attr_getsym(app(), sym("defaultz4ddevicesfolder")), sym(device_folder.c_str()));
    EXPECT_EQ(object_attr_getsym(app(), sym("zovurlproxyname")), sym(""));
    // Without a value the proxy attribute is emptied.
    object_attr_setvalueof(app(), sym("zovurlproxyname"), 0, nullptr);
    EXPECT_EQ(object_attr_getsym(app(), sym("zovurlproxy")), sym(""));
}

TEST_F(preferences_accessors_test, the_remote_debugging_port_tells_of_a_change_only)
{
    zov_test::console_capture console;
    const long before = cweb_getremotedebuggingport();
    // Adding to the current port makes the first set a change whatever the port was. The second
    // set repeats the value and must stay silent, so the list below holds one line.
    object_attr_setlong(app(), sym("jwebremotedebuggingport"), before + 9222);
    object_attr_setlong(app(), sym("jwebremotedebuggingport"), before + 9222);
    EXPECT_EQ(cweb_getremotedebuggingport(), before + 9222);
    EXPECT_EQ(object_attr_getlong(app(), sym("jwebremotedebuggingport")), before + 9222);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"veza: Remote Debugging Port will update on Zov restart"});
}

TEST_F(preferences_accessors_test, the_cache_size_lives_in_the_simple_preferences)
{
    simpleprefs_init();
    t_dictionary *d = simpleprefs_dictionary();
    ASSERT_NE(d, nullptr);
    // Removing the entry shows the fallback: with nothing stored, the size reads as 1.
    dictionary_deleteentry(d, sym("defaultcachesize"));
    EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), sym("defaultcachesize")), 1);
    object_attr_setfloat(app(), sym("defaultcachesize"), 3.5);
    double stored = 0;
    // Read from the dictionary itself, so the value is known to be stored there and not only
    // echoed by the attribute. The half in 3.5 shows that fractions survive.
    EXPECT_EQ(dictionary_getfloat(d, sym("defaultcachesize"), &stored), ERR_NONE);
    EXPECT_DOUBLE_EQ(stored, 3.5);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), sym("defaultcachesize")), 3.5);
}

TEST_F(preferences_accessors_test, the_debugger_queue_size_is_sent_clamped)
{
    // The range is 0 to 100 with both ends allowed: 150 becomes 100 and -5 becomes 0. Neighbouring
    // rows expect different values, so a set that did nothing would show.
    const struct {
        long set;
        long reached;
    } rows[] = {{42, 42}, {150, 100}, {-5, 0}, {100, 100}, {0, 0}};
    for (const auto &r : rows) {
        object_attr_setlong(app(), sym("debugqueuesize"), r.set);
        // The variable is what the debugger side holds; the attribute is checked separately on the
        // next line.
        EXPECT_EQ(s_debugqueue_eventcount, r.reached) << r.set;
        EXPECT_EQ(object_attr_getlong(app(), sym("debugqueuesize")), r.reached) << r.set;
    }
}

}
