// The preference store and catalogue: defaults, limits, the file written
// once per burst and read back, unknown and obsolete keys, late definitions.
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_options.h"
#include "app/prefs/simple_prefs.h"
#include "app/services/neighbour_settings.h"

#include "core/object/classes/external_load.h"
#include "patcher/documents/jpatcher_save.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using zov_test::L;
using zov_test::S;

namespace {

// A file that cannot be opened gives an empty string and no exception, so a search in the result
// simply finds nothing.
std::string read_text(const std::string &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The application object is shared by all tests here, and there is no TearDown to reset it. A test
// that changes a value puts it back itself where a later one relies on it.
class preferences_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        preferences_defaults();
    }
    t_object *app() const { return zov_instance(); }
    // GoogleTest builds a new fixture for each test, so home, and with it this path, belongs to
    // one test alone.
    std::string file() const { return home.settings() + "/zovpreferences.zovpref"; }
    // Runs the queued save, as the main loop would.
    static void idle() { sched_dequeue(); }

    zov_test::temp_home home;
};

TEST_F(preferences_test, catalogue_rows_start_at_their_defaults_with_their_metadata)
{
    EXPECT_EQ(object_attr_getlong(app(), gensym("export_dpi")), 72);
    EXPECT_EQ(object_attr_getlong(app(), gensym("wiggletime")), 350);
    EXPECT_EQ(object_attr_getlong(app(), gensym("assistance")), 1);
    EXPECT_EQ(object_attr_getlong(app(), gensym("startuptour")), 1);
    EXPECT_EQ(object_attr_getsym(app(), gensym("gfxengine")), gensym("glcore"));
    EXPECT_EQ(object_attr_getsym(app(), gensym("oscsendudpaddr")), gensym("127.0.0.1"));
    // These calls read an attribute of the attribute itself, such as its label or category, and
    // not the preference's value.
    EXPECT_EQ(object_attr_attr_getsym(app(), gensym("wiggletime"), gensym("label")),
              gensym("Patch Cord Wiggle Time (ms)"));
    EXPECT_EQ(object_attr_attr_getsym(app(), gensym("wiggletime"), gensym("category")), gensym("Patching"));
    EXPECT_EQ(object_attr_attr_getlong(app(), gensym("startuptour"), gensym("invisible")), 1);
    EXPECT_EQ(object_attr_attr_getlong(app(), gensym("vstscan"), gensym("save")), 0);
    EXPECT_EQ(object_attr_attr_getsym(app(), gensym("assistance"), gensym("style")), gensym("onoff"));
    // Keys nothing defines yet stay undefined, and setting them says nothing.
    zov_test::console_capture console;
    // Running the defaults again under a capture shows that a default for a key without a
    // definition is passed over without a message.
    preferences_defaults();
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    EXPECT_EQ(object_attr_get(app(), gensym("default_fontname")), nullptr);
}

TEST_F(preferences_test, values_are_kept_within_their_limits)
{
    // Both ends are covered: 2000 comes down to 1500, while -5 comes up to 0 and an event interval
    // of 0 comes up to 1.
    const struct {
        const char *key;
        double set;
        double stored;
    } rows[] = {
        {"wiggletime", 2000, 1500}, {"wheelzoomfactor", -5, 0}, {"setmixerlatency", 300, 250},
        {"refreshrate", 500, 120},  {"seteventinterval", 0, 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.key);
        object_attr_setfloat(app(), gensym(r.key), r.set);
        EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), gensym(r.key)), r.stored);
    }
    // Takes the clipped values out of the shared application object again.
    preferences_defaults();
    object_attr_setfloat(app(), gensym("refreshrate"), 30);
    object_attr_setlong(app(), gensym("seteventinterval"), 2);
}

TEST_F(preferences_test, option_preferences_write_their_byte_and_a_missing_value_changes_nothing)
{
    object_attr_setlong(app(), gensym("savesingletons"), 1);
    // The switch is read here from the plain global byte and not through the attribute, to show
    // that setting the attribute writes through to it.
    EXPECT_EQ(g_jpatcher_savesingletons, 1);
    // Sends the preference's name as a message with no atoms. The switch was on and has to stay
    // on; a missing value must not count as 0.
    object_method_typed(app(), gensym("assistance"), 0, nullptr, nullptr);
    EXPECT_EQ(g_prefs.assistance, 1);
    object_attr_setlong(app(), gensym("snaptopixelbydefault"), 1);
    EXPECT_EQ(preferences_getdefaultjpatcherintegercoordinates(), 1);
    object_attr_setlong(app(), gensym("snaptopixelbydefault"), 0);
    object_attr_setlong(app(), gensym("savesingletons"), 0);
    EXPECT_EQ(g_jpatcher_savesingletons, 0);
}

TEST_F(preferences_test, prioritize_externals_reaches_class_loading)
{
    EXPECT_EQ(g_zov_externalpriority, 1);
    object_attr_setlong(app(), gensym("prioritizeexterns"), 0);
    // The switch lives in two places, the preference record and the flag that class loading reads,
    // and one set has to reach both.
    EXPECT_EQ(g_prefs.prioritizeexterns, 0);
    EXPECT_EQ(g_zov_externalpriority, 0);
    object_attr_setlong(app(), gensym("prioritizeexterns"), 1);
    EXPECT_EQ(g_zov_externalpriority, 1);
}

TEST_F(preferences_test, defaultpatchersize_is_bound_as_the_size_itself)
{
    object_attr_setlong(app(), gensym("defaultpatchersize"), 2);
    // The symbol's s_thing holds the number 2 itself, cast to a pointer. It is no object and must
    // not be followed; a reader casts it back to an integer.
    EXPECT_EQ(reinterpret_cast<intptr_t>(gensym("__defaultpatchersize__")->s_thing), 2);
    EXPECT_EQ(object_attr_getlong(app(), gensym("defaultpatchersize")), 2);
    object_attr_setlong(app(), gensym("defaultpatchersize"), 1);
}

TEST_F(preferences_test, a_burst_of_changes_writes_the_file_once_and_unsaved_ones_write_nothing)
{
    preferences_startup();
    // Removing the file after the start makes sure that a file found later was written by a save
    // in this test.
    fs::remove(file());
    // This preference has its save attribute at 0, so the queue may run without a file appearing.
    object_attr_setsym(app(), gensym("vstscan"), gensym("go"));
    idle();
    EXPECT_FALSE(fs::exists(file()));
    // The three changes come before the queue is run, so a single save has to cover them, and it
    // must hold the last value, 300.
    for (long v : {100L, 200L, 300L})
        object_attr_setlong(app(), gensym("wiggletime"), v);
    idle();
    ASSERT_TRUE(fs::exists(file()));
    const std::string text = read_text(file());
    EXPECT_NE(text.find("\"wiggletime\" : 300"), std::string::npos) << text;
    // Hidden saved rows are written; unsaved ones are not.
    EXPECT_NE(text.find("\"startuptour\""), std::string::npos);
    EXPECT_EQ(text.find("\"vstscan\""), std::string::npos);
    EXPECT_EQ(text.find("\"activewindow\""), std::string::npos);
    object_attr_setlong(app(), gensym("wiggletime"), 350);
    // Runs the save queued by the line above while this test's temporary home still exists.
    idle();
    preferences_shutdown();
}

TEST_F(preferences_test, unknown_keys_survive_obsolete_ones_go_and_runtime_state_is_not_restored)
{
    // The keys stand for four cases: foo is unknown and must be kept, politeautocompletion is
    // obsolete and must be dropped on the next save, wiggletime is an ordinary value to restore,
    // and activewindow and quitting describe a running program and must not be restored.
    zov_test::write_file(file(), R"({"preferences": {"foo": [1, 2], "politeautocompletion": 1,
        "wiggletime": 777, "activewindow": "nothing", "quitting": 1}})");
    preferences_startup();
    EXPECT_EQ(object_attr_getlong(app(), gensym("wiggletime")), 777);
    // An unknown key still becomes an attribute, marked invisible, which is how it can be written
    // out again.
    EXPECT_EQ(object_attr_attr_getlong(app(), gensym("foo"), gensym("invisible")), 1);
    EXPECT_EQ(object_attr_getobj(app(), gensym("activewindow")), nullptr);
    EXPECT_EQ(object_attr_getlong(app(), gensym("quitting")), 0);
    t_atom stored;
    // The lookup answers 0 when the key is found and -1 when it is not.
    EXPECT_EQ(preferences_getatomforkey(gensym("wiggletime"), &stored), 0);
    EXPECT_EQ(atom_getlong(&stored), 777);
    EXPECT_EQ(preferences_getatomforkey(gensym("nothere"), &stored), -1);
    // Writes at once, without the queue, so the file can be read on the next line.
    preferences_savenow();
    const std::string text = read_text(file());
    EXPECT_NE(text.find("\"foo\""), std::string::npos) << text;
    EXPECT_EQ(text.find("politeautocompletion"), std::string::npos);
    object_attr_setlong(app(), gensym("wiggletime"), 350);
    preferences_shutdown();
}

// The start value -1 means that the setter was not called, and -2 that it was called without a
// value, so a failing test shows which of the two happened.
t_zov_err s_adopted = -1;

t_zov_err adopt_setter(t_object *, t_object *, long ac, t_atom *av)
{
    s_adopted = ac > 0 ? atom_getlong(av) : -2;
    return ERR_NONE;
}

char s_lateoption = 0;
// A switch passes 0 or 1, so -1 shows that the notifier has not run.
signed char s_notified = -1;

void late_notifier(t_object *, signed char value)
{
    s_notified = value;
}

TEST_F(preferences_test, a_late_definition_adopts_the_restored_value_and_is_no_longer_hidden)
{
    zov_test::write_file(file(), R"({"preferences": {"latekey": 42, "lateoption": 1}})");
    preferences_startup();
    EXPECT_EQ(object_attr_attr_getlong(app(), gensym("latekey"), gensym("invisible")), 1);
    // Defining the key calls its setter with the 42 restored from the file, so code that registers
    // a preference after the start needs no separate lookup. The middle cast to void (*)() is the
    // form GCC accepts without a warning about mismatched function types.
    preferences_define("latekey", "long", "Late", nullptr, "Tests", 0, nullptr,
                       reinterpret_cast<method>(reinterpret_cast<void (*)()>(adopt_setter)), 0);
    EXPECT_EQ(s_adopted, 42);
    EXPECT_EQ(object_attr_attr_getlong(app(), gensym("latekey"), gensym("invisible")), 0);
    preferences_defineoption("lateoption", "Late Option", "Tests", &s_lateoption, late_notifier, 0);
    // The restored 1 has to reach both the option's byte and its notifier during the definition.
    EXPECT_EQ(s_lateoption, 1);
    EXPECT_EQ(s_notified, 1);
    preferences_shutdown();
}

long s_client_kind = 0;

// Keeps the last kind it was called with: the test sees 1 after the start and 2 after a save.
void client(long kind, short)
{
    s_client_kind = kind;
}

TEST_F(preferences_test, a_save_reads_switches_changed_behind_the_attribute_and_a_failed_write_keeps_the_file)
{
    // Added before the start, since a client added later would miss the call with kind 1.
    preferences_addclient(client);
    preferences_startup();
    EXPECT_EQ(s_client_kind, 1);
    preferences_savenow();
    // Writes the global directly, so the attribute's setter does not run; the save has to read the
    // byte itself to put 1 in the file.
    g_jpatcher_savesingletons = 1;
    preferences_savenow();
    EXPECT_NE(read_text(file()).find("\"savesingletons\" : 1"), std::string::npos);
    g_jpatcher_savesingletons = 0;

    // A file that cannot be replaced: the write fails and nothing is lost.
    fs::remove(file());
    // Writing a file below the preference file's own path turns that path into a folder with
    // content, which can neither be opened for writing nor be replaced by a plain file.
    zov_test::write_file(file() + "/keep", "kept");
    zov_test::console_capture console;
    s_client_kind = 0;
    object_attr_setlong(app(), gensym("wiggletime"), 123);
    preferences_savenow();
    // The change has queued a save of its own besides the immediate one, yet just one line may
    // have been printed by now.
    ASSERT_EQ(console.size(), 1u);
    // A search backwards from position 0 can match only at the start, so this tests that the line
    // begins with "error ".
    EXPECT_EQ(console.texts()[0].rfind("error ", 0), 0u) << console.texts()[0];
    EXPECT_EQ(read_text(file() + "/keep"), "kept");
    // The client is told of the save even though the write failed.
    EXPECT_EQ(s_client_kind, 2);
    // The path is now a folder that is not empty, which fs::remove would refuse with an exception.
    fs::remove_all(file());
    object_attr_setlong(app(), gensym("wiggletime"), 350);
    preferences_shutdown();
}

// The preload hands the web views their debugging port, so the restore
// finds it unchanged and says nothing of a restart.
TEST_F(preferences_test, the_preload_hands_the_web_views_their_debugging_port)
{
    // Probes whether this build keeps the port at all: if 1 does not read back, the test is
    // skipped.
    cweb_setremotedebuggingport(1);
    if (cweb_getremotedebuggingport() != 1)
        GTEST_SKIP() << "a build without web views keeps no port";
    // Back to 0, so that the 9223 read below can come only from the preload.
    cweb_setremotedebuggingport(0);
    zov_test::write_file(file(), R"({"preferences": {"jwebremotedebuggingport": 9223}})");
    preferences_preload();
    EXPECT_EQ(cweb_getremotedebuggingport(), 9223);
    zov_test::console_capture console;
    // Comes after the preload on purpose: the port is then already 9223 when the restore sets it,
    // and an unchanged port must print nothing about a restart.
    preferences_startup();
    // Other messages are allowed; just the lines naming this preference are refused.
    for (const std::string &line : console.texts())
        EXPECT_EQ(line.find("Remote Debugging Port"), std::string::npos) << line;
    cweb_setremotedebuggingport(0);
    object_attr_setlong(app(), gensym("jwebremotedebuggingport"), 0);
    preferences_shutdown();
}

TEST_F(preferences_test, a_file_without_the_section_gives_the_defaults)
{
    zov_test::write_file(file(), R"({"other": {"wiggletime": 5}})");
    // The 999 is set first so that reading 350 shows the start putting the default back. A result
    // of 5 would mean that the key was taken from the wrong section.
    object_attr_setlong(app(), gensym("wiggletime"), 999);
    preferences_startup();
    EXPECT_EQ(object_attr_getlong(app(), gensym("wiggletime")), 350);
    preferences_shutdown();
}

TEST_F(preferences_test, fonts_and_editor_filter_answer_as_fixed)
{
    EXPECT_EQ(preferences_getdefaultfontname(), gensym("Arial"));
    EXPECT_EQ(preferences_getdefaultfontsize(), 12);
    // Bold takes three values: 1 gives the heavy face, and 2 gives the same italic face as 0. With
    // neither italic nor heavy, as in the row with 2 and 0, the name ends in "Regular".
    const struct {
        long bold, italic;
        const char *name;
    } rows[] = {{1, 1, "Lato Heavy Italic"}, {0, 1, "Lato Italic"}, {1, 0, "Lato Heavy"}, {2, 0, "Lato Regular"},
                {2, 1, "Lato Italic"}};
    for (const auto &r : rows)
        EXPECT_EQ(preferences_getsystemfontname_style(r.bold, r.italic), gensym(r.name));
    EXPECT_EQ(prefeditors_filter("Audio Status.zovpat"), -1);
    EXPECT_EQ(prefeditors_filter("MIDI.zovpat"), 0);
}

TEST_F(preferences_test, simple_preferences_write_once_per_burst_of_top_level_stores)
{
    simpleprefs_init();
    t_dictionary *d = simpleprefs_dictionary();
    ASSERT_NE(d, nullptr);
    const std::string simple = home.settings() + "/zovsimplepreferences.json";
    // Removed first, so the file found later comes from the two stores below; fs::remove does not
    // throw when there is nothing to remove.
    fs::remove(simple);
    dictionary_appendlong(d, gensym("lessons"), 1);
    // The second store replaces the first under the same key, and the write waits for the queue,
    // so the file has to show 2.
    dictionary_appendlong(d, gensym("lessons"), 2);
    idle();
    ASSERT_TRUE(fs::exists(simple));
    EXPECT_NE(read_text(simple).find("\"lessons\" : 2"), std::string::npos) << read_text(simple);
}

}
