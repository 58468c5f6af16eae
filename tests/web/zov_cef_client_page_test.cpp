// The browser client's page traffic over the real engine under the test
// display: page calls answered by a web-process extension and handed to the
// view's owner, searches with their counts and active match, edit commands,
// script dialogs through the application's alerts, and windows the page
// opens shown in the view itself.
#include "web/zov_cef_client.h"

#include "app/dialogs/alerts.h"
#include "core/object/interfaces/logging_support.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/http_test_server.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/message_loop_wait.h"
#include "support/temp_home.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "web/cef_library.h"
#include "web/zov_cef_bindings_browser.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The owner of a web view: a box header (in no patcher), the code-only
// methods the client calls, and itself as its "owner", which takes the
// page functions' results.
struct page_owner {
    t_jbox box;
    t_object *owner;
    // The fixture's list, not owned. Tests learn of progress by waiting for a certain text to
    // appear in it.
    std::vector<std::string> *events;
};

std::vector<std::string> &events_of(void *x)
{
    return *static_cast<page_owner *>(x)->events;
}

// Most tests wait on these titles, since a page's scripts can change its title to show how far
// they have come.
void owner_title(void *x, const char *title) { events_of(x).push_back(std::string("title ") + title); }
void owner_loadend(void *x, long) { events_of(x).push_back("loadend"); }
// Leaves out the request number: three matches with the first one active and the count final are
// recorded as "find 3 1 1".
void owner_findresult(void *x, long, long count, long active, long final_update)
{
    events_of(x).push_back("find " + std::to_string(count) + " " + std::to_string(active) + " "
                           + std::to_string(final_update));
}
// Writes the request number and then the symbols; atoms of other types are skipped. The web
// process's answers are therefore compared as text.
void owner_retval(void *x, long id, long argc, t_atom *argv)
{
    std::string text = "retval " + std::to_string(id);
    for (long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == ATOM_SYMBOL)
            text += std::string(" ") + atom_getsym(argv + i)->s_name;
    events_of(x).push_back(text);
}

t_class *owner_class()
{
    // Made once and shared by the suite, because tests free their owner objects but the class
    // stays registered.
    static t_class *c = [] {
        t_class *made = class_new("webpagetestowner", nullptr, nullptr, sizeof(page_owner), nullptr, 0);
        class_addmethod(made, fn_cast<method>(owner_title), "ontitlechange", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_loadend), "onloadend", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_findresult), "onfindresult", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_retval), "retval", ATOM_PRIVATE, 0);
        class_addattr(made, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr, offsetof(page_owner, owner)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// The title is what the owner is told when the page arrives, so each page has one of its own to
// wait for.
std::string page(const std::string &title, const std::string &body)
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// The alerts the pages raised, and the button the next confirm gets.
std::vector<std::string> s_alerts;
int s_button = 0;

int record_alert(const alert_request &request)
{
    s_alerts.push_back(request.message);
    return s_button;
}

// Made before the engine starts and deleted after its processes have ended, so it is held by
// pointer and not as a plain static object.
temp_home *s_home = nullptr;

class CefClientPageTest : public ::testing::Test {
protected:
    // The engine is started once for the whole suite, and the tests open and close their browsers
    // within it.
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        // GLib looks at this variable when it first loads its settings schemas, so it is set
        // before the engine is opened.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        kernel_init();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        const cef_library_calls *engine = cef_library_open();
        ASSERT_TRUE(engine && engine->set_extensions_folder);
        // The folder must be known before startup, so that web processes load the extension which
        // answers the page calls.
        engine->set_extensions_folder(ZOV_TEST_WEBEXT_FOLDER);
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    static void TearDownTestSuite()
    {
        zov_cef_shutdown();
        // Shutting down does not mean that the child processes are gone yet. They get up to 60
        // seconds to leave before the cache lock and the home folder are removed.
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        juce::MessageManager::deleteInstance();
        remove_web_cache_lock();
        delete s_home;
    }

    void SetUp() override
    {
        // Holds "apple" three times when case is ignored and twice when it is matched; the counts
        // in the search test rest on this.
        server.set("/words", {200, page("words", "apple banana Apple cherry apple"), {{"Content-Type", "text/html"}}});
        server.set("/opens", {200, page("opens", "<script>window.open('/two');</script>"), {{"Content-Type", "text/html"}}});
        server.set("/two", {200, page("two", "two"), {{"Content-Type", "text/html"}}});
        // The timer moves the step back to a later turn, after the script itself has finished. Two
        // steps back from here is the page before the previous one.
        server.set("/goback", {200, page("goback", "<script>setTimeout(() => history.go(-2), 0);</script>"),
                               {{"Content-Type", "text/html"}}});
        server.set("/framed", {200, page("framed", "<iframe src=/words></iframe>"), {{"Content-Type", "text/html"}}});
        // Each edit copies the remaining text into the title, so an emptied field shows as
        // "text:". The element takes the focus itself, because edit commands act on what is
        // focused.
        server.set("/edit", {200, page("edit", "<div id=e contenteditable>hello</div><script>"
                                               "const e = document.getElementById('e');"
                                               "e.addEventListener('input', () => document.title = 'text:' + e.textContent);"
                                               "e.focus();</script>"),
                             {{"Content-Type", "text/html"}}});
        // The title changes after alert() has returned, so seeing it proves that the dialog was
        // answered.
        server.set("/alert", {200, page("alert", "<script>alert('50% of %s and %n'); document.title = 'alerted';</script>"),
                              {{"Content-Type", "text/html"}}});
        server.set("/logs", {200, page("logs", "<script>console.log('hello from the page');</script>"),
                             {{"Content-Type", "text/html"}}});
        server.set("/confirm", {200, page("confirm", "<script>document.title = 'confirmed ' + confirm('sure?');</script>"),
                                {{"Content-Type", "text/html"}}});
        s_alerts.clear();
        s_button = 0;
        alerts_setpresenters(record_alert, nullptr);
    }
    void TearDown() override
    {
        // Some tests call TearDown themselves between rounds, and it then runs once more at the
        // end. The client is cleared here, but owner keeps its value, so such a test must set it
        // to null or the object would be freed twice.
        if (client) {
            client->CloseBrowser();
            // Closing finishes in later turns of the message loop. The owner stays attached until
            // no browser is left, so late reports still find it alive.
            EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
            client->ClearClientDelegate();
            client = nullptr;
        }
        if (owner)
            object_free(owner);
        alerts_setpresenters(nullptr, nullptr);
    }

    void open(const std::string &path, bool internal = false)
    {
        owner = static_cast<page_owner *>(object_alloc(owner_class()));
        owner->owner = reinterpret_cast<t_object *>(owner);
        owner->events = &events;
        client = new ZovCefClient(nullptr, reinterpret_cast<t_object *>(owner), internal);
        // Returns before the page has arrived; callers go on with wait_for.
        client->LoadUrl(server.url(path).c_str());
    }

    bool has(const std::string &event) const
    {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    ::testing::AssertionResult wait_for(const std::string &event)
    {
        // Runs the message loop until the text is in the list, for at most 60 seconds. An entry
        // from earlier counts as well, so a test that waits for the same text twice clears the
        // list in between.
        if (pump_until([&] { return has(event); }, 60000))
            return ::testing::AssertionSuccess();
        // On a timeout the failure lists what did arrive, which tells a page that never loaded
        // from one that answered differently.
        std::string seen;
        for (const std::string &e : events)
            seen += "\n  " + e;
        return ::testing::AssertionFailure() << "no \"" << event << "\" among:" << seen;
    }

    http_test_server server;
    std::vector<std::string> events;
    page_owner *owner = nullptr;
    CefRefPtr<ZovCefClient> client;
};

TEST_F(CefClientPageTest, a_page_call_is_answered_by_the_web_process_and_reaches_the_owner)
{
    for (bool internal : {false, true}) {
        SCOPED_TRACE(internal ? "internal" : "external");
        open("/words", internal);
        ASSERT_TRUE(wait_for("title words"));
        t_atom args[3];
        atom_setlong(args, 1);
        atom_setsym(args + 1, gensym("two"));
        atom_setfloat(args + 2, 3.5);
        client->SendMessage(41, gensym("pagefunction"), 3, args);
        // The extension reports what it was given: the function name, the internal flag the client
        // was made with, the number of atoms and the frame that answered.
        const std::string answer = std::string("retval 41 pagefunction internal=") + (internal ? "1" : "0") + " count=3 main";
        EXPECT_TRUE(wait_for(answer));
        TearDown();
        owner = nullptr;
        // Without this, "title words" from the first round would end the second round's wait
        // before its page had loaded.
        events.clear();
        // TearDown removed the recorder, and SetUp does not run again between the rounds.
        alerts_setpresenters(record_alert, nullptr);
    }
}

TEST_F(CefClientPageTest, every_frame_of_the_page_has_its_own_handlers)
{
    open("/framed");
    // The main frame's load ends after its inner frame's.
    ASSERT_TRUE(wait_for("loadend"));
    // One call is answered once by each frame. The two answers are awaited separately.
    client->SendMessage(1, gensym("f"), 0, nullptr);
    ASSERT_TRUE(wait_for("retval 1 f internal=0 count=0 main"));
    ASSERT_TRUE(wait_for("retval 1 f internal=0 count=0 inner"));

    // A page without inner frames: the inner frame's handlers are gone with
    // it. Answers come in order, so once the second call's are in, every
    // answer to the first is too.
    client->LoadUrl(server.url("/words").c_str());
    ASSERT_TRUE(wait_for("title words"));
    events.clear();
    client->SendMessage(2, gensym("f"), 0, nullptr);
    client->SendMessage(3, gensym("f"), 0, nullptr);
    ASSERT_TRUE(wait_for("retval 3 f internal=0 count=0 main"));
    // Comparing the whole list shows that no inner frame answered either call.
    EXPECT_EQ(events, (std::vector<std::string>{"retval 2 f internal=0 count=0 main", "retval 3 f internal=0 count=0 main"}));

    // Back to the framed page, which the page asks for itself: both frames
    // answer again.
    client->LoadUrl(server.url("/goback").c_str());
    ASSERT_TRUE(wait_for("title goback"));
    // Clears the titles and load reports of the earlier visits, so that the waits below depend on
    // what comes in from here on.
    events.clear();
    ASSERT_TRUE(wait_for("title framed"));
    ASSERT_TRUE(wait_for("loadend"));
    client->SendMessage(4, gensym("f"), 0, nullptr);
    EXPECT_TRUE(wait_for("retval 4 f internal=0 count=0 main"));
    EXPECT_TRUE(wait_for("retval 4 f internal=0 count=0 inner"));
}

TEST_F(CefClientPageTest, a_malformed_message_to_the_page_is_dropped_there)
{
    open("/words");
    ASSERT_TRUE(wait_for("title words"));
    console_capture console;
    const cef_library_calls *engine = cef_library_open();
    const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37, 'z', 'o', 'v', 0x00, 0x08};
    // Goes straight to the engine, past the client, whose own encoding would not produce such
    // bytes.
    engine->send_message(client->GetBrowser()->GetIdentifier(), "zov_v8_message", garbage, sizeof garbage);
    engine->send_message(client->GetBrowser()->GetIdentifier(), "zov_v8_message", nullptr, 0);
    // A proper call sent last: its answer shows that the process got past both malformed ones and
    // still works.
    client->SendMessage(3, gensym("after"), 0, nullptr);
    EXPECT_TRUE(wait_for("retval 3 after internal=0 count=0 main"));
    // The page process lives on.
    EXPECT_TRUE(console.texts().empty());
}

// The box's messages and the theme reach the web process as the page's
// objects read them: a registered dictionary in place of its name.
TEST_F(CefClientPageTest, messages_for_the_page_objects_reach_the_web_process)
{
    open("/words");
    ASSERT_TRUE(wait_for("title words"));
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("k"), 1);
    t_symbol *name = gensym("pagetestdict");
    // The name is passed by address, so the atoms below use the variable as it stands after the
    // call.
    dictobj_register(d, &name);
    t_atom av[3];
    atom_setlong(av, 2);
    // The symbol "dictionary" followed by a name stands for the registered dictionary. The page is
    // to receive its content, so the expected list has {"k" : 1} in that place and the message
    // name in front.
    atom_setsym(av + 1, _sym_dictionary);
    atom_setsym(av + 2, name);
    client->GetBindings().OnAnything(gensym("foo"), 3, av);
    EXPECT_TRUE(wait_for("retval 0 OnAnything [\"foo\", 2, {\"k\" : 1}]"));
    client->GetBindings().SendCurrentTheme(client->GetBrowser(), 5, false);
    // Only the beginning of the theme message is fixed: the number 5 and the flag false. wait_for
    // compares whole texts, so the prefix is looked for here instead.
    EXPECT_TRUE(pump_until([&] {
        return std::any_of(events.begin(), events.end(),
                           [](const std::string &e) { return e.rfind("retval 0 zov_v8_callback [5, false, {", 0) == 0; });
    }, 60000));
    // Kept until now because the message refers to the dictionary by name alone.
    object_free(d);
}

TEST_F(CefClientPageTest, searches_count_matches_and_step_the_active_one_around)
{
    open("/words");
    ASSERT_TRUE(wait_for("title words"));
    // The steps build on each other, as "find next" moves on from the match the step before left
    // active. With three matches, going forward from the third gives the first, and going back
    // from the first gives the third.
    struct {
        const char *text;
        bool forward;
        bool matchCase;
        bool findNext;
        const char *result;
    } steps[] = {
        {"apple", true, false, false, "find 3 1 1"},
        {"apple", true, false, true, "find 3 2 1"},
        {"apple", true, false, true, "find 3 3 1"},
        {"apple", true, false, true, "find 3 1 1"},   // wraps forward
        {"apple", false, false, true, "find 3 3 1"},  // and backward
        {"apple", true, true, false, "find 2 1 1"},   // matching case is a new search
        {"durian", true, false, false, "find 0 0 1"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(std::string(s.text) + " -> " + s.result);
        // Some results occur twice in the table, so the list is emptied before each search.
        events.clear();
        client->Find(s.text, s.forward, s.matchCase, s.findNext);
        // Waits for a report with the final flag set; interim counts may come before it. A failed
        // step ends the test, since the later ones start from its match.
        ASSERT_TRUE(wait_for(s.result));
    }
    client->StopFinding(true);
}

TEST_F(CefClientPageTest, edit_commands_act_on_the_focused_editable_text)
{
    open("/edit");
    ASSERT_TRUE(wait_for("title edit"));
    // Selecting everything first makes Delete empty the field, which the page reports as "text:"
    // with nothing after it.
    client->SelectAll();
    client->Delete();
    ASSERT_TRUE(wait_for("title text:"));
    client->Undo();
    ASSERT_TRUE(wait_for("title text:hello"));
    client->Redo();
    // The deletion already left "title text:" in the list; it is removed so that the wait sees the
    // report of the redo.
    events.clear();
    ASSERT_TRUE(wait_for("title text:"));
}

TEST_F(CefClientPageTest, script_dialogs_go_through_the_application_alerts)
{
    // An alert's text is shown as it stands, format characters and all.
    open("/alert");
    ASSERT_TRUE(wait_for("title alerted"));
    EXPECT_EQ(s_alerts, (std::vector<std::string>{"50% of %s and %n"}));
    // Ends this page's client so that the loop below can open one for each button.
    TearDown();
    owner = nullptr;
    events.clear();

    // Button 0 makes confirm() return true in the page and button 1 makes it false; the page
    // writes that value into its title.
    struct {
        int button;
        const char *title;
    } confirms[] = {{0, "title confirmed true"}, {1, "title confirmed false"}};
    for (const auto &c : confirms) {
        SCOPED_TRACE(c.title);
        // The TearDown before this round took the recorder away.
        alerts_setpresenters(record_alert, nullptr);
        s_alerts.clear();
        s_button = c.button;
        open("/confirm");
        EXPECT_TRUE(wait_for(c.title));
        EXPECT_EQ(s_alerts, (std::vector<std::string>{"sure?"}));
        TearDown();
        owner = nullptr;
        events.clear();
    }
}

TEST_F(CefClientPageTest, a_window_the_page_opens_shows_in_the_same_view)
{
    open("/opens");
    // This owner belongs to the view that opened the first page, so the second page's title
    // arriving here shows that it was loaded in that same view.
    ASSERT_TRUE(wait_for("title two"));
    EXPECT_EQ(zov_cef_browsercount(), 1);
}

TEST_F(CefClientPageTest, the_pages_console_lines_reach_our_console_as_its_owners)
{
    // Capturing starts before the page is opened, so that a line logged early in the load is not
    // lost.
    console_capture console;
    open("/logs");
    // WebKit names the line's source only now and then: the text is what counts.
    const std::string expected = "console: hello from the page";
    const auto posted = [&] {
        // The row must belong to this test's owner and begin with the expected text; a source and
        // line number may follow.
        for (const console_row &row : console.rows())
            if (row.object == owner && row.text.rfind(expected, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(pump_until(posted, 60000)) << ::testing::PrintToString(console.texts());
}

}
