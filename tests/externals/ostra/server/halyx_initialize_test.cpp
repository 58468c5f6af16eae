// Start-up of the server from a frame's box dictionary: the package check,
// the logging preferences, the frame's options, the bound functions, the
// free task at quit. The test answers the package lookup and the preference
// definitions, which are the application's.
#include "halyx_initialize.h"

#include "halyx_global.h"
#include "halyx_logging.h"
#include "halyx_patchers.h"
#include "hlx_log.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atom.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

// The path id returned for the package; 0 stands for not installed. make_package sets it and
// TearDown clears it.
short s_package = 0;

struct preference {
    std::string type, label, category;
    method get = nullptr, set = nullptr;
};
// Keeps what the server defines, by name, so that the tests can call the getters and setters as
// the application would.
std::map<std::string, preference> s_preferences;

} // namespace

// Defined with C linkage so that the server's call to the application's function of this name
// lands here.
extern "C" short packages_getpackagepath(const char *name)
{
    return std::string(name) == "Ostra" ? s_package : 0;
}

extern "C" t_object *preferences_define(const char *name, const char *type, const char *label, const char *,
                                        const char *category, long, method get, method set, long)
{
    // A second definition of the same name replaces the first, so creating the server repeatedly
    // adds no entries.
    s_preferences[name] = {type, label, category, get, set};
    return nullptr;
}

namespace {

using pref_set = t_zov_err (*)(t_object *, t_object *, long, t_atom *);
using pref_get = t_zov_err (*)(t_object *, t_object *, long *, t_atom **);

// The setter is stored as a plain method, so it is cast back to its real signature before the
// call. An unknown name makes at() throw, which fails the test.
void set_preference(const char *name, long value)
{
    t_atom a;
    atom_setlong(&a, value);
    reinterpret_cast<pref_set>(reinterpret_cast<void (*)()>(s_preferences.at(name).set))(nullptr, nullptr, 1, &a);
}

long get_preference(const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    reinterpret_cast<pref_get>(reinterpret_cast<void (*)()>(s_preferences.at(name).get))(nullptr, nullptr, &ac, &av);
    // An empty answer becomes -100, a value outside the 0 to 3 range of levels, so it cannot pass
    // for a stored one.
    long value = ac > 0 ? (long)atom_getlong(av) : -100;
    // The getter allocates the atoms and leaves them to the caller.
    sysmem_freeptr(av);
    return value;
}

// Looks for the text within any row, so prefixes and line ends do not matter.
bool posted(const zov_test::console_capture &console, const std::string &text)
{
    std::vector<std::string> texts = console.texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string &t) { return t.find(text) != std::string::npos; });
}

class HalyxInitializeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        zov_test::kernel_init();
    }
    void TearDown() override
    {
        // The server goes first. Log settings and the package id belong to the process and not to
        // the server, so they are reset by hand for the next test.
        halyx_global_free();
        halyx_log_set_console(false);
        halyx_log_set_level(0);
        s_package = 0;
    }
    // A package folder holding package-info.json with that text.
    void make_package(const std::string &info)
    {
        // The stream closes at the end of the statement, so the file is complete before the server
        // reads it. A second call overwrites the first text.
        std::ofstream(folder / "package-info.json") << info;
        char file[512] = {};
        // Turns the temporary folder into a path id, which the package lookup above then returns.
        ASSERT_EQ(path_frompathname(folder.path().c_str(), &s_package, file), 0);
    }
    zov_test::temp_folder folder;
};

// Walks from no package through two bad ones to a good one in the same process. A failed attempt
// leaves no server behind and does not block a later one.
TEST_F(HalyxInitializeTest, no_server_without_a_proper_package_and_the_next_frame_tries_again)
{
    zov_test::console_capture console;
    EXPECT_NE(halyx_initialize(nullptr), 0);
    EXPECT_TRUE(posted(console, "Ostra package is not installed"));
    EXPECT_EQ(halyx_get_global_singleton(), nullptr);

    // The first text is valid JSON but has no version, the second is not JSON; both lead to the
    // same message.
    for (const char *bad : {"{\"name\": \"Ostra\"}", "not json at all"}) {
        console.clear();
        make_package(bad);
        EXPECT_NE(halyx_initialize(nullptr), 0) << bad;
        EXPECT_TRUE(posted(console, "Ostra package does not have a properly formatted package-info.json file")) << bad;
        EXPECT_EQ(halyx_get_global_singleton(), nullptr);
    }

    console.clear();
    make_package("{\"name\": \"Ostra\", \"version\": \"1.2.0\"}");
    EXPECT_EQ(halyx_initialize(nullptr), 0);
    ASSERT_NE(halyx_get_global_singleton(), nullptr);
    EXPECT_TRUE(posted(console, "Ostra Initialized, package version: 1.2.0"));
    EXPECT_EQ(halyx_initialize(nullptr), 0); // made once
}

// The warning is given once in a process, not once for each server.
TEST_F(HalyxInitializeTest, missing_rules_resource_is_warned_once)
{
    make_package("{\"version\": \"1.2.0\"}");
    auto warnings = [](const zov_test::console_capture &console) {
        std::vector<zov_test::console_row> rows = console.rows();
        return std::count_if(rows.begin(), rows.end(), [](const zov_test::console_row &r) {
            return r.kind == 2 && r.text.find("a_priori.json not found") != std::string::npos;
        });
    };
    {
        zov_test::console_capture console;
        ASSERT_EQ(halyx_initialize(nullptr), 0);
        // An earlier test of this process may have been the first.
        EXPECT_LE(warnings(console), 1);
    }
    // Without this the next call would find the server already made and prove nothing about the
    // warning.
    halyx_global_free();
    zov_test::console_capture console;
    ASSERT_EQ(halyx_initialize(nullptr), 0);
    EXPECT_EQ(warnings(console), 0);
    // Without the rules file the path stays empty and a lookup of any accessor finds none, but the
    // server still starts.
    EXPECT_TRUE(halyx_tables_get()->profiles.rules_path.empty());
    EXPECT_EQ(ap_getset_cbs(&halyx_tables_get()->profiles, gensym("slider"), gensym("value")), nullptr);
}

// Options given in the dictionary are copied to the endpoint and the others keep their defaults:
// dumpsent is left out and stays 0.
TEST_F(HalyxInitializeTest, frame_options_reach_the_endpoint)
{
    make_package("{\"version\": \"1.2.0\"}");
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("dumpreceived"), 1);
    dictionary_appendlong(d, gensym("debugprint"), 1);
    dictionary_appendlong(d, gensym("sendpings"), 0);
    ASSERT_EQ(halyx_initialize(d), 0);
    HLXEndpoint *e = halyx_get_global_singleton()->endpoint;
    EXPECT_EQ(e->dumpreceived, 1);
    EXPECT_EQ(e->dumpsent, 0);
    EXPECT_EQ(e->debugprint, 1);
    EXPECT_EQ(e->sendpings, 0);
    // A new server is needed to see the defaults, since this one already holds the dictionary's
    // values.
    halyx_global_free();

    ASSERT_EQ(halyx_initialize(nullptr), 0); // the defaults
    e = halyx_get_global_singleton()->endpoint;
    EXPECT_EQ(e->dumpreceived, 0);
    EXPECT_EQ(e->sendpings, 1);
    // The dictionary remains the test's to free after the server has used it.
    object_free(d);
}

// Other code reaches these functions through the s_thing of a symbol, so the test fetches them the
// same way and casts each to its signature.
TEST_F(HalyxInitializeTest, bound_functions_answer_for_classes_patchers_and_sessions)
{
    make_package("{\"version\": \"1.2.0\"}");
    ASSERT_EQ(halyx_initialize(nullptr), 0);
    using aware_fn = long (*)(t_symbol *);
    using active_fn = long (*)(t_object *);
    using session_fn = long (*)();
    auto aware = reinterpret_cast<aware_fn>(gensym("class_is_ostra_aware")->s_thing);
    auto active = reinterpret_cast<active_fn>(gensym("ostra_is_active")->s_thing);
    auto session = reinterpret_cast<session_fn>(gensym("ostra_has_session")->s_thing);
    ASSERT_TRUE(aware && active && session);
    EXPECT_EQ(aware(gensym("slider")), 1);
    EXPECT_EQ(aware(gensym("metro")), 0);
    EXPECT_EQ(session(), 0);
    // Null asks about the server as a whole and not about one patcher: 0 here with nothing
    // counted, 1 further down with one patcher and one session.
    EXPECT_EQ(active(nullptr), 0);

    halyx_tables *t = halyx_tables_get();
    auto *patcher = reinterpret_cast<t_object *>(0x1000); // a key only
    t->patcher_counts[patcher] = 1;
    t->session_count = 1;
    EXPECT_EQ(active(patcher), 1);
    EXPECT_EQ(active(reinterpret_cast<t_object *>(0x2000)), 0);
    EXPECT_EQ(active(nullptr), 1);
    EXPECT_EQ(session(), 1);
    // The made-up key points to no object, so it is taken out before the server is freed.
    t->patcher_counts.clear();
    t->session_count = 0;
}

// Freeing works from both directions: the quit task frees the server, and freeing the server by
// hand removes its quit task.
TEST_F(HalyxInitializeTest, the_server_goes_at_quit)
{
    make_package("{\"version\": \"1.2.0\"}");
    ASSERT_EQ(halyx_initialize(nullptr), 0);
    quittask_exec();
    EXPECT_EQ(halyx_get_global_singleton(), nullptr);
    EXPECT_EQ(gensym("halyx_global")->s_thing, nullptr);
    ASSERT_EQ(halyx_initialize(nullptr), 0);
    halyx_global_free(); // takes its quit task with it
    // Would act on a server that is already gone if the task had stayed in the list.
    quittask_exec();
    EXPECT_EQ(halyx_get_global_singleton(), nullptr);
}

TEST_F(HalyxInitializeTest, log_preferences_are_defined_and_clamped)
{
    make_package("{\"version\": \"1.2.0\"}");
    ASSERT_EQ(halyx_initialize(nullptr), 0);
    ASSERT_TRUE(s_preferences.count("halyx_loglevel"));
    ASSERT_TRUE(s_preferences.count("halyx_consolelog"));
    EXPECT_EQ(s_preferences["halyx_loglevel"].label, "Ostra Log Level");
    EXPECT_EQ(s_preferences["halyx_consolelog"].label, "Log Ostra Output to Console");
    EXPECT_EQ(s_preferences["halyx_loglevel"].category, "Ostra");
    EXPECT_EQ(s_preferences["halyx_loglevel"].type, "long");

    // Levels are held to the range 0 to 3: 7 is stored as 3, -2 as 0, and 2 stays as it is.
    struct { long set, stored; } cases[] = {{7, 3}, {-2, 0}, {2, 2}};
    for (auto c : cases) {
        set_preference("halyx_loglevel", c.set);
        EXPECT_EQ(get_preference("halyx_loglevel"), c.stored) << c.set;
        // The setter passes the clamped level on to both the server's own log and the protocol
        // library's.
        EXPECT_EQ(halyx_log_get_level(), c.stored) << c.set;
        EXPECT_EQ(HLXError_GetLogLevel(), c.stored) << c.set;
    }
}

TEST_F(HalyxInitializeTest, console_logging_prints_and_posts_nothing)
{
    make_package("{\"version\": \"1.2.0\"}");
    ASSERT_EQ(halyx_initialize(nullptr), 0);
    set_preference("halyx_consolelog", 1);
    EXPECT_EQ(get_preference("halyx_consolelog"), 1);
    zov_test::console_capture console;
    // Standard output and the console are captured together, to show that the line goes to one and
    // not to the other.
    testing::internal::CaptureStdout();
    HLXError_Log(0, "to the terminal %d\n", 5);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("to the terminal 5\n"), std::string::npos);
    EXPECT_EQ(console.size(), 0u);

    // Switched back while the same console capture is running, so the next line must show up
    // there.
    set_preference("halyx_consolelog", 0);
    HLXError_Log(0, "to the console\n");
    EXPECT_TRUE(posted(console, "to the console"));
}

// The level in a frame's dictionary goes through the same limits as the preference, so 7 becomes 3
// in both logs.
TEST_F(HalyxInitializeTest, a_frames_loglevel_sets_both_thresholds)
{
    make_package("{\"version\": \"1.2.0\"}");
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("loglevel"), 7);
    ASSERT_EQ(halyx_initialize(d), 0);
    EXPECT_EQ(halyx_log_get_level(), 3);
    EXPECT_EQ(HLXError_GetLogLevel(), 3);
    object_free(d);
}

} // namespace
