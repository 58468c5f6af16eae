// The browser client over the real engine under the test display: pages
// served from loopback, loads ordered against creation and closing, page
// events reported to the owner, and a shut-down that leaves no process.
#include "web/zov_cef_client.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/logging_support.h"
#include "support/console_capture.h"
#include "support/http_test_server.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/message_loop_wait.h"
#include "support/temp_home.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The owner of a web view as the client sees it: a box header (in no
// patcher) and the code-only methods the client calls.
struct recording_owner {
    // The box header stays the first member: class_new and object_alloc handle the whole struct as
    // an object, so the header has to sit at offset zero.
    t_jbox box;
    // Points to the fixture's vector and does not own it. The class is registered with a size and
    // no constructor, so a vector held by value here would never be constructed.
    std::vector<std::string> *events;
};

std::vector<std::string> &events_of(void *x)
{
    return *static_cast<recording_owner *>(x)->events;
}

// Each handler turns one call into one line of text, and the tests compare whole lines: a page
// served with status 404 leaves "loadend 404".
void owner_loadstart(void *x) { events_of(x).push_back("loadstart"); }
void owner_loadend(void *x, long status) { events_of(x).push_back("loadend " + std::to_string(status)); }
void owner_address(void *x, const char *url) { events_of(x).push_back(std::string("address ") + url); }
void owner_title(void *x, const char *title) { events_of(x).push_back(std::string("title ") + title); }
// Only the loading flag is kept; the two other numbers are accepted so that the signature fits the
// call, then ignored.
void owner_loading(void *x, long loading, long, long) { events_of(x).push_back("loading " + std::to_string(loading)); }

// Makes the class on the first call and returns the same one afterwards, so the name is registered
// once however many tests allocate an owner.
t_class *owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("webclienttestowner", nullptr, nullptr, sizeof(recording_owner), nullptr, 0);
        // fn_cast drops the parameter types, so a handler's signature must agree with the
        // arguments sent under its message name; the compiler will not catch a mismatch.
        class_addmethod(made, fn_cast<method>(owner_loadstart), "onloadstart", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_loadend), "onloadend", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_address), "onaddresschange", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_title), "ontitlechange", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_loading), "onloadingstatechange", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// The title repeats the page's name, so a title event tells which page loaded: page("one") leads
// to "title one".
std::string page(const std::string &title)
{
    return "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
}

temp_home *s_home = nullptr;

// The engine is started once for the whole suite, while each test gets its own server, owner and
// client. Browsers and processes of an earlier test can therefore still matter to a later one,
// which is why TearDown waits for the browser count to reach 0.
class CefClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The home comes before kernel_init and startup, so that the folders they look up lie
        // inside it; it is deleted last for the same reason.
        s_home = new temp_home();
        // The home's data folders hide the system's GSettings schemas, which
        // the engine's processes read.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        kernel_init();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    static void TearDownTestSuite()
    {
        // The engine shuts down while the message manager still exists, because the wait for its
        // processes below needs a running message loop.
        zov_cef_shutdown();
        // Every web and network process of the engine ends with it.
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        juce::MessageManager::deleteInstance();
        remove_web_cache_lock();
        delete s_home;
    }

    void SetUp() override
    {
        for (const char *name : {"one", "two", "three"})
            server.set(std::string("/") + name, {200, page(name), {{"Content-Type", "text/html"}}});
        // The page asks for the position as soon as it loads and writes the outcome into its
        // title, the one channel the test can watch. A refusal calls the second function, and its
        // error code 1 gives "answered 1".
        server.set("/asks", {200, "<html><head><title>asks</title><script>navigator.geolocation.getCurrentPosition("
                                  "() => document.title = 'answered granted',"
                                  " e => document.title = 'answered ' + e.code);</script></head></html>",
                             {{"Content-Type", "text/html"}}});
        server.set("/missing", {404, page("missing"), {{"Content-Type", "text/html"}}});
        owner = static_cast<recording_owner *>(object_alloc(owner_class()));
        // Set before the client is made, since each handler follows this pointer without checking
        // it.
        owner->events = &events;
        client = new ZovCefClient(nullptr, reinterpret_cast<t_object *>(owner), false);
    }
    void TearDown() override
    {
        // The order matters: close, pump until no browser is left, detach the client from the
        // owner, drop the reference, and only then free the owner. Freeing it sooner would let a
        // late page event reach a dead object.
        client->CloseBrowser();
        EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
        client->ClearClientDelegate();
        client = nullptr;
        object_free(owner);
    }

    // Compares the whole text, and events are never cleared within a test, so an event stays found
    // once it has arrived. Waiting for the same text a second time would succeed at once.
    bool has(const std::string &event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    ::testing::AssertionResult wait_for(const std::string &event)
    {
        // The message loop runs while waiting; a plain sleep on this thread would hold up the
        // events being waited for.
        if (pump_until([&] { return has(event); }, 60000))
            return ::testing::AssertionSuccess();
        // On a timeout the failure lists every event recorded so far, in order of arrival, which
        // shows how far the load got.
        std::string seen;
        for (const std::string &e : events)
            seen += "\n  " + e;
        return ::testing::AssertionFailure() << "no \"" << event << "\" among:" << seen;
    }

    http_test_server server;
    std::vector<std::string> events;
    recording_owner *owner = nullptr;
    CefRefPtr<ZovCefClient> client;
};

TEST_F(CefClientTest, the_first_load_makes_the_browser_and_reports_the_page)
{
    client->LoadUrl(server.url("/one").c_str());
    // Never inside the call.
    EXPECT_FALSE(client->GetBrowser());
    // Title and load end are waited for separately, so the test does not depend on which comes
    // first. The events checked next without a wait must have arrived by then.
    ASSERT_TRUE(wait_for("title one"));
    ASSERT_TRUE(wait_for("loadend 200"));
    EXPECT_TRUE(has("loadstart"));
    EXPECT_TRUE(has("address " + server.url("/one")));
    EXPECT_TRUE(has("loading 1"));
    ASSERT_TRUE(client->GetBrowser());
    EXPECT_EQ(zov_cef_browsercount(), 1);
    // The page's process runs the application's extension.
    int pages = 0;
    // Linux keeps only 15 characters of a process's command name, hence the shortened name here.
    // rfind with position 0 is a prefix test.
    for (int pid : children())
        if (command_of(pid).rfind("WebKitWebProces", 0) == 0) {
            ++pages;
            EXPECT_TRUE(maps_library(pid, "libzovwebext.so")) << pid;
        }
    // Without this the loop would pass even if it had found no page process at all.
    EXPECT_GT(pages, 0);

    // A later load goes into the same browser; a missing page's status comes through.
    const int id = client->GetBrowser()->GetIdentifier();
    client->LoadUrl(server.url("/missing").c_str());
    ASSERT_TRUE(wait_for("loadend 404"));
    EXPECT_EQ(client->GetBrowser()->GetIdentifier(), id);
}

TEST_F(CefClientTest, loads_asked_for_during_creation_wait_and_the_last_one_wins)
{
    // The three calls follow each other without running the message loop, so the browser asked for
    // by the first has not arrived when the others come. "/three" replaces "/two" as the waiting
    // address, and "/two" must never show up as a title.
    client->LoadUrl(server.url("/one").c_str());
    client->LoadUrl(server.url("/two").c_str());
    client->LoadUrl(server.url("/three").c_str());
    ASSERT_TRUE(wait_for("title three"));
    EXPECT_FALSE(has("title two"));
    EXPECT_EQ(zov_cef_browsercount(), 1);
}

TEST_F(CefClientTest, a_load_asked_for_during_closing_makes_a_new_browser)
{
    client->LoadUrl(server.url("/one").c_str());
    // A browser has to exist before closing is asked for; otherwise this would test a load during
    // creation instead.
    ASSERT_TRUE(pump_until([&] { return bool(client->GetBrowser()); }, 60000));
    const int first = client->GetBrowser()->GetIdentifier();
    client->CloseBrowser();
    // No message loop turn lies between the close and this load, so the load arrives while the
    // first browser is still on its way out.
    client->DoLoadUrl(server.url("/two"));
    ASSERT_TRUE(wait_for("title two"));
    ASSERT_TRUE(client->GetBrowser());
    EXPECT_NE(client->GetBrowser()->GetIdentifier(), first);
    EXPECT_EQ(zov_cef_browsercount(), 1);
}

// The quit callback is a plain function pointer with no context argument, so its count lives in a
// global and the test sets it back to 0 before use.
int s_quits = 0;
void count_quit(long) { ++s_quits; }

TEST_F(CefClientTest, quitting_waits_for_the_last_browser_to_close)
{
    client->LoadUrl(server.url("/one").c_str());
    ASSERT_TRUE(pump_until([&] { return zov_cef_browsercount() == 1; }, 60000));
    s_quits = 0;
    zov_cef_preparetoquit(count_quit);
    // One browser is still open, so the callback must not have run inside the call.
    EXPECT_EQ(s_quits, 0);
    client->CloseBrowser();
    ASSERT_TRUE(pump_until([] { return s_quits == 1; }, 60000));
    EXPECT_EQ(zov_cef_browsercount(), 0);
}

TEST_F(CefClientTest, a_browser_whose_owner_went_during_creation_is_closed_on_arrival)
{
    // The creation is asked for, then the owner goes before it arrives.
    client->DoLoadUrl(server.url("/one"));
    // Called with no pumping in between, so the browser cannot have arrived yet. TearDown later
    // calls CloseBrowser and ClearClientDelegate again, so both must also cope with a client that
    // has no browser and no owner.
    client->ClearClientDelegate();
    EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
    EXPECT_FALSE(client->GetBrowser());
}

TEST_F(CefClientTest, a_crashed_page_process_is_told_on_the_console)
{
    // Only this page's process is killed: an earlier browser's may still be
    // starting, and one killed then aborts the engine.
    const std::vector<int> earlier = children();
    client->LoadUrl(server.url("/one").c_str());
    // Waiting for the end of the load makes sure the page's process is fully up before it is
    // looked for and killed.
    ASSERT_TRUE(wait_for("loadend 200"));
    std::vector<int> started;
    for (int pid : children())
        if (std::find(earlier.begin(), earlier.end(), pid) == earlier.end() && maps_library(pid, "libzovwebext.so"))
            started.push_back(pid);
    // Exactly one new process must match, because the signal goes to started[0]; with none or
    // several the test stops before killing anything.
    ASSERT_EQ(started.size(), 1u);
    // Capturing begins just before the kill, so the exact comparison below sees only what the
    // crash prints.
    console_capture console;
    ASSERT_EQ(kill(started[0], SIGKILL), 0);
    ASSERT_TRUE(pump_until([&] { return !console.texts().empty(); }, 60000));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Zov CEF Helper crashed"}));
    // The browser stays: a later load brings the page back.
    client->LoadUrl(server.url("/two").c_str());
    EXPECT_TRUE(wait_for("title two"));
}

TEST_F(CefClientTest, permission_requests_are_logged_and_left_to_the_engine)
{
    // Logging is ended first so that the session can start it again with its own options, here
    // with trace lines included.
    logging_shutdown();
    log_session log({"--log", "trace"});
    client->LoadUrl(server.url("/asks").c_str());
    // Code 1 is the geolocation API's "permission denied". The title proves that the page got an
    // answer and was not left waiting.
    ASSERT_TRUE(wait_for("title answered 1"));
    std::vector<log_line> asked;
    for (const log_line &line : log.finish())
        if (line.text.rfind("veza: permissions", 0) == 0)
            asked.push_back(line);
    const std::string origin = server.url("");
    // The whole list is compared, so a second log line for the same request would fail the test as
    // well.
    EXPECT_EQ(asked, (std::vector<log_line>{{"info", "veza: permissions (1) requested for [" + origin + "]"}}));
}

}
