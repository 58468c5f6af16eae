// Starting and shutting down the web engine against a fake engine library:
// the decisions, the settings it is handed and the log lines.
#include "web/zov_cef_startup.h"

#include "core/object/interfaces/logging_support.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "support/temp_home.h"
#include "support/wait_until.h"
#include "tests/web/cache_lock.h"
#include "web/cef_library.h"
#include "web/cweb.h"
#include "web/zov_cef_app.h"
#include "web/zov_cef_quit.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/symbol.h"
#include "zov/sysprocess.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace juce {
// JUCE keeps the command line in these two variables. Declaring them here lets a test set the
// arguments that startup looks at.
extern const char *const *juce_argv;
extern int juce_argc;
}

namespace {

using namespace zov_test;

// Records what the engine library was asked to do. A test sets answer before startup to choose the
// result of initialisation: 1 succeeds, 0 fails.
struct fake_engine {
    int initialized = 0;
    int shut = 0;
    int answer = 1;
    cef_settings settings{};
    std::vector<std::string> switches;
    std::vector<std::string> schemes;
};
// The library's calls are plain functions without a context argument, so they find the current
// test's record through this pointer. It is valid from SetUp until the end of TearDown.
fake_engine *s_fake = nullptr;

// In CEF, -1 means that this is the main process and not a helper, so startup carries on.
int fake_execute() { return -1; }
int fake_initialize(const cef_settings *settings, const cef_app_hooks *app)
{
    ++s_fake->initialized;
    s_fake->settings = *settings;
    // The texts are copied into strings, so the checks do not depend on how long the hooks' arrays
    // live.
    for (int i = 0; i < app->switch_count; ++i)
        s_fake->switches.emplace_back(app->switches[i]);
    for (int i = 0; i < app->scheme_count; ++i)
        s_fake->schemes.emplace_back(app->schemes[i]);
    return s_fake->answer;
}
void fake_shutdown() { ++s_fake->shut; }

// The table starts zeroed and only three entries are filled, so these tests must stay on paths
// that use no other engine call.
const cef_library_calls s_host = [] {
    cef_library_calls c{};
    c.execute_process = fake_execute;
    c.initialize = fake_initialize;
    c.shutdown = fake_shutdown;
    return c;
}();

temp_home *s_home = nullptr;

// Startup remembers its outcome for the whole process, so each test begins and ends with a reset
// and gets its own fake engine. The home is shared by the suite.
class CefStartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        kernel_init();
    }
    static void TearDownTestSuite()
    {
        delete s_home;
        s_home = nullptr;
    }
    void SetUp() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        s_fake = &fake;
        cef_library_sethost(&s_host);
        zov_cef_resetfortest();
        // The debugging port and the proxy file both add switches; they are cleared here so that
        // one test's values do not turn up in the next one's list.
        cweb_setremotedebuggingport(0);
        std::filesystem::remove(cweb_getproxypreffile());
    }
    void TearDown() override
    {
        // Shutdown runs first, while the fake library and its record are still in place, because
        // it may call fake_shutdown.
        zov_cef_shutdown();
        remove_web_cache_lock();
        zov_cef_resetfortest();
        cef_library_sethost(nullptr);
        s_fake = nullptr;
        juce::juce_argc = 0;
        // Tests point this at an array on their own stack, which is gone once the test body has
        // returned.
        juce::juce_argv = nullptr;
        juce::MessageManager::deleteInstance();
    }

    // The preferences folder, below the test's own home.
    static std::string prefs()
    {
        const std::string folder = zov_cef_getprefspath();
        // Makes sure that the folder lies inside the temporary home and not in the real user's
        // preferences.
        EXPECT_EQ(folder.rfind(s_home->path(), 0), 0u) << folder;
        return folder;
    }

    // The info and error lines that mention text.
    static std::vector<log_line> lines_with(const std::vector<log_line> &log, const std::string &text)
    {
        std::vector<log_line> found;
        for (const log_line &line : log)
            if (line.text.find(text) != std::string::npos && line.level != "trace")
                found.push_back(line);
        return found;
    }

    fake_engine fake;
    // Startup refuses to run without a display, so every test has one named. The fake engine never
    // opens it.
    scoped_env display{"DISPLAY", ":1234"};
};

TEST_F(CefStartupTest, web_views_are_disabled_by_nocef_or_without_a_display)
{
    // The list ends in a null pointer as argv does, and the count of 2 leaves that out.
    const char *words[] = {"zov", "--nocef", nullptr};
    {
        logging_shutdown();
        log_session log({"--log", "trace"});
        juce::juce_argc = 2;
        juce::juce_argv = words;
        EXPECT_EQ(zov_cef_startup(), -1);
        EXPECT_EQ(lines_with(log.finish(), "veza:"),
                  (std::vector<log_line>{{"info", "veza: disabled due to --nocef command line argument"}}));
    }
    juce::juce_argc = 0;
    // The refusal above is remembered; without the reset the next startup would not weigh the
    // missing display afresh.
    zov_cef_resetfortest();
    {
        // Hides the fixture's display for this block only.
        scoped_env none("DISPLAY", nullptr);
        logging_shutdown();
        log_session log({"--log", "trace"});
        EXPECT_EQ(zov_cef_startup(), -1);
        EXPECT_FALSE(zov_cef_isavailable());
        EXPECT_EQ(lines_with(log.finish(), "veza:"),
                  (std::vector<log_line>{{"info", "veza: disabled, CEF is not available"}}));
    }
    EXPECT_EQ(fake.initialized, 0);
    // Shutting down what never started does nothing.
    EXPECT_EQ(zov_cef_shutdown(), 0);
    EXPECT_EQ(fake.shut, 0);
}

TEST_F(CefStartupTest, with_nocef_on_a_display_the_classes_exist_and_refuse_each_box)
{
    const char *words[] = {"zov", "--nocef", nullptr};
    juce::juce_argc = 2;
    juce::juce_argv = words;
    // The classes are registered even though web views are disabled, so a patcher finds them by
    // name and the refusal comes from making the box.
    cweb_initclass();
    for (const char *name : {"veza", "veza~"})
        EXPECT_NE(class_findbyname(_sym_box, gensym(name)), nullptr) << name;
    for (const char *name : {"zovcefbrowser", "cw_audiobuffer"})
        EXPECT_NE(class_findbyname(_sym_nobox, gensym(name)), nullptr) << name;
    patcher_fixture patcher;
    console_capture console;
    for (const char *name : {"veza", "veza~"}) {
        // Cleared for each name, so the message found below belongs to this box and not to the one
        // before.
        console.clear();
        EXPECT_EQ(newobject_sprintf(patcher.patcher(), "@zovclass %s @patching_rect 10 10 320 240", name), nullptr);
        const std::vector<std::string> texts = console.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), "veza: disabled, CEF is not available"), texts.end()) << name;
    }
    EXPECT_EQ(fake.initialized, 0);
}

TEST_F(CefStartupTest, the_first_instance_owns_the_cache_folder_and_starts_once)
{
    // Port and proxy are set before startup, which reads them while it builds the settings and
    // switches.
    cweb_setremotedebuggingport(9333);
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(cweb_getproxypreffile()) << "proxy.example:3128";
    logging_shutdown();
    log_session log({"--log", "trace"});
    ASSERT_EQ(zov_cef_startup(), 0);
    // The second call reports success without touching the engine: the count of initialisations
    // stays at 1.
    EXPECT_EQ(zov_cef_startup(), 0);
    EXPECT_EQ(fake.initialized, 1);

    const std::string cache = prefs() + "/CEF 122";
    EXPECT_EQ(fake.settings.size, sizeof(cef_settings));
    EXPECT_EQ(fake.settings.external_message_pump, 1);
    EXPECT_EQ(fake.settings.windowless_rendering_enabled, 1);
    EXPECT_EQ(std::string(fake.settings.cache_path), cache);
    EXPECT_EQ(std::string(fake.settings.root_cache_path), cache);
    EXPECT_EQ(std::string(fake.settings.log_file), cache + "/debug.log");
    EXPECT_EQ(fake.settings.remote_debugging_port, 9333);
    // Order counts in this comparison. The port adds the third switch and the proxy the last; the
    // other three are there without them.
    EXPECT_EQ(fake.switches, (std::vector<std::string>{"enable-media-stream", "allow-file-access-from-files",
                                                       "--remote-allow-origins=http://localhost:9333",
                                                       "autoplay-policy=no-user-gesture-required",
                                                       "--proxy-server=proxy.example:3128"}));
    EXPECT_EQ(fake.schemes, (std::vector<std::string>{"zov", "zovmessage"}));

    EXPECT_EQ(zov_cef_shutdown(), 0);
    // Shutting down again is allowed and does not reach the engine, as the count of 1 shows.
    EXPECT_EQ(zov_cef_shutdown(), 0);
    EXPECT_EQ(fake.shut, 1);
    const std::vector<log_line> lines = log.finish();
    EXPECT_EQ(lines_with(lines, "CEF "), (std::vector<log_line>{{"info", "CEF cache_path is: '" + cache + "'"},
                                                                {"info", "CEF root_cache_path is: '" + cache + "'"}}));
}

TEST_F(CefStartupTest, a_second_instance_keeps_no_cache_and_its_own_folder_goes_at_shutdown)
{
    // Another process holds the cache folder's lock.
    temp_folder marks;
    const std::string ready = marks / "locked";
    // The lock is taken by a separate process because fcntl locks belong to a process: one held by
    // the test itself would not stand in its own way. The child takes the lock, creates the ready
    // file, then blocks reading its input, which keeps the lock held.
    const std::string holder = "python3 -c 'import fcntl,sys\nf=open(sys.argv[1],\"a\")\nfcntl.lockf(f,fcntl.LOCK_EX)\n"
                               "open(sys.argv[2],\"w\").close()\nsys.stdin.read()' \""
                               + web_cache_lock_file() + "\" \"" + ready + "\"";
    FILE *child = popen(holder.c_str(), "w");
    ASSERT_TRUE(child);
    // Starting before the ready file exists could let this process win the lock and run as the
    // first instance.
    ASSERT_TRUE(wait_until([&] { return file_exists(ready); }));

    logging_shutdown();
    log_session log({"--log", "trace"});
    ASSERT_EQ(zov_cef_startup(), 0);
    // The process id keeps the folders of several extra instances apart: process 4711 gets
    // "CEF_122_4711".
    const std::string folder = "CEF_122_" + std::to_string(sysprocess_getcurrentid());
    // Copied now, since the path is needed after shutdown to see that the folder is gone.
    const std::string root = fake.settings.root_cache_path;
    EXPECT_EQ(std::string(fake.settings.cache_path), "");
    EXPECT_EQ(std::filesystem::path(root).filename().string(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_EQ(zov_cef_shutdown(), 0);
    EXPECT_FALSE(std::filesystem::exists(root));
    // Closing the pipe ends the child's read, so it exits and its lock goes with it. Until then
    // the folder stays taken.
    pclose(child);
    const std::vector<log_line> lines = log.finish();
    EXPECT_EQ(lines_with(lines, "incognito"),
              (std::vector<log_line>{{"info", "cef: second Zov instance, will run in incognito mode!"}}));
    EXPECT_EQ(lines_with(lines, "CEF cache_path"), (std::vector<log_line>{{"info", "CEF cache_path is: ''"}}));
}

TEST_F(CefStartupTest, a_failed_initialisation_stays_failed_and_shutdown_skips_the_engine)
{
    // The fake now reports failure from initialisation. The second startup must return the
    // remembered -1 without trying again, so the engine is asked once.
    fake.answer = 0;
    EXPECT_EQ(zov_cef_startup(), -1);
    EXPECT_EQ(zov_cef_startup(), -1);
    EXPECT_EQ(fake.initialized, 1);
    zov_cef_shutdown();
    // An engine that never came up must not be shut down, though zov_cef_shutdown itself may still
    // be called.
    EXPECT_EQ(fake.shut, 0);
}

int s_completions = 0;
long s_status = -1;
void completion(long status)
{
    ++s_completions;
    s_status = status;
}

TEST_F(CefStartupTest, quitting_completes_at_once_without_browsers_and_at_the_last_close_with_them)
{
    s_completions = 0;
    // With no browser open the completion runs inside this call, so its count is checked without
    // any waiting.
    zov_cef_preparetoquit(completion);
    EXPECT_EQ(s_completions, 1);
    EXPECT_EQ(s_status, 0);

    s_completions = 0;
    // The browser count is raised by hand; no real browser is needed. With two open, the first
    // close brings 2 down to 1 and completes nothing, and the second reaches 0 and runs the
    // completion.
    zov_cef_browseropened();
    zov_cef_browseropened();
    zov_cef_preparetoquit(completion);
    EXPECT_EQ(s_completions, 0);
    zov_cef_browserclosed();
    EXPECT_EQ(s_completions, 0);
    zov_cef_browserclosed();
    EXPECT_EQ(s_completions, 1);
    // A later close (the count is 0) runs nothing more.
    zov_cef_browseropened();
    zov_cef_browserclosed();
    // The completion is used up by the last close, so the count falling from 1 to 0 again does not
    // run it a second time.
    EXPECT_EQ(s_completions, 1);
}

TEST_F(CefStartupTest, a_browser_that_never_closes_holds_the_quit_for_1000_ms_only)
{
    sched_driver sched;
    s_completions = 0;
    // Opened and not closed, so only the time limit can complete the quit.
    zov_cef_browseropened();
    zov_cef_preparetoquit(completion);
    // The two checks lie on either side of the limit: nothing yet at 990 ms, completed once the
    // clock has gone past 1000.
    ASSERT_TRUE(sched.advance(990));
    EXPECT_EQ(s_completions, 0);
    ASSERT_TRUE(sched.advance(1010));
    EXPECT_EQ(s_completions, 1);
    EXPECT_EQ(s_status, 0);
    // A close after the timer may complete again: quitting twice is harmless.
    zov_cef_browserclosed();
    EXPECT_EQ(s_completions, 2);
    EXPECT_EQ(zov_cef_browsercount(), 0);
}

TEST(ZovCefApp, switches_come_in_order_and_only_when_set)
{
    // A port of 0 and an empty proxy each mean "not set" and must leave out their switch entirely.
    const struct {
        int port;
        const char *proxy;
        std::vector<std::string> switches;
    } cases[] = {
        {0, "", {"enable-media-stream", "allow-file-access-from-files", "autoplay-policy=no-user-gesture-required"}},
        {8080, "",
         {"enable-media-stream", "allow-file-access-from-files", "--remote-allow-origins=http://localhost:8080",
          "autoplay-policy=no-user-gesture-required"}},
        {0, "socks5://h:1",
         {"enable-media-stream", "allow-file-access-from-files", "autoplay-policy=no-user-gesture-required",
          "--proxy-server=socks5://h:1"}},
    };
    for (const auto &c : cases) {
        CefRefPtr<ZovCefApp> app = new ZovCefApp(c.port);
        // The proxy is put straight into the member, so the cases need no preferences file.
        app->m_proxyUrl = c.proxy;
        CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
        app->OnBeforeCommandLineProcessing("", line);
        // Compares the complete list in order: with port 8080 the origins switch must come third,
        // just before the autoplay policy.
        EXPECT_EQ(line->GetSwitches(), c.switches) << c.port << " " << c.proxy;
    }
}

}
