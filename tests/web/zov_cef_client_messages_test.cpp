// The browser client's page traffic against an engine of the test's own (no
// display): the wire form of page calls, malformed messages from a page,
// dialogs, popups, searches, edit commands and captured page audio.
#include "web/zov_cef_client.h"

#include "app/dialogs/alerts.h"
#include "core/object/interfaces/logging_support.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "web/cef_library.h"
#include "web/engine/cef_value_variant.h"
#include "web/view/cef_render_handler.h"
#include "web/zov_cef_quit.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// ---- The engine ----

struct fake_engine {
    // The callbacks the client handed over with its browser. Tests play the engine by calling them
    // with events.user and the browser number 9.
    cef_browser_events events{};
    // Work the client posted, held as function and argument until run_tasks is called, so a test
    // decides when the engine's later turn comes.
    std::deque<std::pair<void (*)(void *), void *>> tasks;
    // One line of text per recorded call, in order. Creating, closing and posting leave no line
    // here; loads, messages, searches, edits and mutes do.
    std::vector<std::string> calls;
    // The last message sent to a page. The struct owns one reference, which fake_send replaces and
    // TearDown gives back.
    GVariant *sent = nullptr;
} s_engine;

// Queues the task and returns, so nothing posted runs inside the call that posted it.
void fake_post(void (*fn)(void *), void *data) { s_engine.tasks.emplace_back(fn, data); }
// Copies the callback table by value, so that tests can go on reporting through it after this call
// has returned. The 9 it answers is the browser number used throughout the tests.
int fake_create(const cef_browser_create *, const cef_browser_events *events)
{
    s_engine.events = *events;
    return 9;
}
// Whether the engine still has a page for the browser.
bool s_has_page = true;
int fake_load(int browser, const char *url)
{
    s_engine.calls.push_back("load " + std::to_string(browser) + " " + url);
    return s_has_page ? 1 : 0;
}
void fake_close(int) {}
void fake_send(int browser, const char *name, const void *data, size_t size)
{
    s_engine.calls.push_back("send " + std::to_string(browser) + " " + name);
    // The message before this one is released first, since just the latest is kept.
    if (s_engine.sent)
        g_variant_unref(s_engine.sent);
    // g_bytes_new copies the data, so the client's buffer need not outlive the call.
    GBytes *bytes = g_bytes_new(data, size);
    // The new variant is floating, and sinking it makes the reference held in s_engine a full one.
    // FALSE marks the bytes as not known to be well formed, so GLib checks them. The variant keeps
    // its own reference to the bytes, which is why they can be released right after.
    s_engine.sent = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE("(sav)"), bytes, FALSE));
    g_bytes_unref(bytes);
}
void fake_find(int browser, const char *text, int forward, int match_case, int find_next)
{
    // The three flags are written as digits without spaces: forward, match case, find next. A
    // forward search for "apple" with the other two off gives "find 9 [apple] 100". The text is
    // joined to a std::string and so must not be null; a null given to Find has to arrive as an
    // empty text.
    s_engine.calls.push_back("find " + std::to_string(browser) + " [" + text + "] " + std::to_string(forward)
                             + std::to_string(match_case) + std::to_string(find_next));
}
void fake_stop(int browser) { s_engine.calls.push_back("stop " + std::to_string(browser)); }
void fake_edit(int browser, const char *command) { s_engine.calls.push_back("edit " + std::to_string(browser) + " " + command); }
void fake_mute(int browser, int muted) { s_engine.calls.push_back("mute " + std::to_string(browser) + " " + std::to_string(muted)); }

// The table is zeroed first, so entries without a fake stay null. It has static storage because
// the library is given its address in SetUp and uses it until TearDown.
const cef_library_calls s_host = [] {
    cef_library_calls c{};
    c.post_task = fake_post;
    c.create_browser = fake_create;
    c.load_url = fake_load;
    c.close_browser = fake_close;
    c.send_message = fake_send;
    c.find = fake_find;
    c.stop_finding = fake_stop;
    c.execute_edit_command = fake_edit;
    c.set_audio_muted = fake_mute;
    return c;
}();

void run_tasks()
{
    // The task is copied and taken off the queue before it runs, so it may post more work itself.
    // The loop ends when the queue is empty, so work posted by a task also runs in this same call.
    while (!s_engine.tasks.empty()) {
        auto task = s_engine.tasks.front();
        s_engine.tasks.pop_front();
        task.first(task.second);
    }
}

// ---- The owner ----

struct audio_target {
    // The header comes first, so one address serves both as the t_object the client is given and
    // as the audio_target the method reads.
    t_object ob;
    // Points to the fixture's list and is not owned. The page owner writes to the same list, so
    // the order between owner and target can be checked.
    std::vector<std::string> *events;
};

// Stands in for the object that owns the web view. It answers the client's calls from its own
// fields and writes what it was told to the fixture's list.
struct page_owner {
    t_jbox box;
    // Read through the "owner" attribute. SetUp points it at the object itself, so results meant
    // for the owner's owner are recorded here as well.
    t_object *owner;
    std::vector<std::string> *events;
    // What "getaudioparameters" answers.
    char capture;
    // Given back as the sample rate in owner_getaudio. The audio test sets it to a value other
    // than the proposed one to see which of the two ends up in the parameters.
    int sample_rate;
    // The channel count the client proposed, saved before the method overwrites that argument with
    // its own answer.
    t_atom_long channels_seen;
    // Handed out when a stream starts, so that packets go to it and not to the owner. The fixture
    // allocates and frees it.
    audio_target *target;
};

std::vector<std::string> &events_of(void *x)
{
    return *static_cast<page_owner *>(x)->events;
}

// Symbols are written as text and other atoms as integers, after the request number: 5 with the
// symbol "done" becomes "retval 5 done".
void owner_retval(void *x, long id, long argc, t_atom *argv)
{
    std::string text = "retval " + std::to_string(id);
    for (long i = 0; i < argc; ++i)
        text += atom_gettype(argv + i) == ATOM_SYMBOL ? std::string(" ") + atom_getsym(argv + i)->s_name
                                                      : " " + std::to_string(atom_getlong(argv + i));
    events_of(x).push_back(text);
}
void owner_findresult(void *x, long id, long count, long active, long final_update)
{
    events_of(x).push_back("find " + std::to_string(id) + " " + std::to_string(count) + " " + std::to_string(active) + " "
                           + std::to_string(final_update));
}
void owner_getaudio(void *x, char *capture, t_atom_long *channels, int *sampleRate, int *frames)
{
    // The pointers carry values both ways: the proposed channel count is read first, then the
    // answers are written over what they point to.
    auto *o = static_cast<page_owner *>(x);
    o->channels_seen = *channels;
    *capture = o->capture;
    *sampleRate = o->sample_rate;
    *frames = 256;
    *channels = 7; // ignored: the layout stays as proposed
}
void owner_streamstarted(void *x, long channels, long frames, long rate, t_object **target)
{
    // Besides recording the format, this passes the audio target back through the last argument;
    // the client sends the stream's packets there.
    auto *o = static_cast<page_owner *>(x);
    events_of(x).push_back("started " + std::to_string(channels) + " " + std::to_string(frames) + " " + std::to_string(rate));
    *target = reinterpret_cast<t_object *>(o->target);
}
void owner_streamstopped(void *x, t_object *target)
{
    // Records whether a target came along, not which one, so the expected text holds no address.
    events_of(x).push_back(std::string("stopped ") + (target ? "target" : "none"));
}
void owner_gotfocus(void *x)
{
    events_of(x).push_back("gotfocus");
}
void target_writepacket(void *x, const float **data, long frames)
{
    auto *t = static_cast<audio_target *>(x);
    // Takes the first sample of the second channel, so the data must have at least two channels. A
    // right channel starting with 0.5 and two frames gives "packet 2 0.500000".
    t->events->push_back("packet " + std::to_string(frames) + " " + std::to_string(data[1][0]));
}

t_class *owner_class()
{
    // Built on the first call and kept for the whole run, since a class is registered once while
    // each test makes new objects of it. The first call must come after kernel_init, as SetUp
    // arranges.
    static t_class *c = [] {
        t_class *made = class_new("webmessagetestowner", nullptr, nullptr, sizeof(page_owner), nullptr, 0);
        // The client finds these functions by name, so each string must match the message it
        // sends, and each signature the arguments it passes.
        class_addmethod(made, fn_cast<method>(owner_retval), "retval", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_findresult), "onfindresult", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_getaudio), "getaudioparameters", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_streamstarted), "onaudiostreamstarted", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_streamstopped), "onaudiostreamstopped", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_gotfocus), "ongotfocus", ATOM_PRIVATE, 0);
        // The attribute reads the field directly at its offset, so setting page_owner::owner is
        // enough for the client to see it.
        class_addattr(made, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr, offsetof(page_owner, owner)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

t_class *target_class()
{
    static t_class *c = [] {
        t_class *made = class_new("webmessagetesttarget", nullptr, nullptr, sizeof(audio_target), nullptr, 0);
        class_addmethod(made, fn_cast<method>(target_writepacket), "writepacket", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// SetUp does not empty this list, so a test that checks it clears it first.
std::vector<std::string> s_alerts;
// The button the next alert is answered with: for a confirm, 0 stands for "OK" and 1 for "Cancel".
int s_button = 0;
int record_alert(const alert_request &request)
{
    s_alerts.push_back(request.message);
    return s_button;
}

// Holds a client with a recording owner and the fake engine below it. No browser exists after
// SetUp: a test calls make_browser when it needs one, and the tests of what happens before that
// rely on it.
class CefClientMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel_init();
        // The fake engine has to be in place before the client exists, so that its calls go to the
        // fakes from the start.
        cef_library_sethost(&s_host);
        s_engine.calls.clear();
        s_engine.tasks.clear();
        owner = static_cast<page_owner *>(object_alloc(owner_class()));
        // The object is its own owner, so one list receives both the view owner's reports and the
        // page calls' results.
        owner->owner = reinterpret_cast<t_object *>(owner);
        owner->events = &events;
        owner->target = static_cast<audio_target *>(object_alloc(target_class()));
        owner->target->events = &events;
        client = new ZovCefClient(nullptr, reinterpret_cast<t_object *>(owner), false);
        alerts_setpresenters(record_alert, nullptr);
    }
    void TearDown() override
    {
        alerts_setpresenters(nullptr, nullptr);
        // A browser still open is reported closed, as the engine would do. The callback is tested
        // too, because the table stays empty until fake_create has run.
        if (client->GetBrowser() && s_engine.events.closed)
            s_engine.events.closed(s_engine.events.user, 9);
        // Work posted by the closing runs while the client and its owner are still alive.
        run_tasks();
        // The client lets go of its owner before that object is freed, so nothing it still does
        // can reach freed memory.
        client->ClearClientDelegate();
        client = nullptr;
        // The target goes first, because its pointer is read from the owner.
        object_free(owner->target);
        object_free(owner);
        if (s_engine.sent)
            g_variant_unref(s_engine.sent);
        // The engine outlives the test, so the pointer is reset; otherwise the next fake_send
        // would release the same message again.
        s_engine.sent = nullptr;
        cef_library_sethost(nullptr);
    }

    // The browser made and reported, as the engine does in a later turn.
    void make_browser()
    {
        // With no browser yet, the load makes one: fake_create runs inside this call and fills the
        // event table that the next line uses.
        client->DoLoadUrl("http://page/");
        s_engine.events.created(s_engine.events.user, 9);
        run_tasks();
        // Drops the calls made while the browser was set up, so a test sees just its own.
        s_engine.calls.clear();
    }
    void page_sends(const char *name, GVariant *wire)
    {
        // A null wire stands for a message without data: the client gets a null pointer and size
        // zero.
        if (!wire) {
            s_engine.events.message(s_engine.events.user, 9, name, nullptr, 0);
            return;
        }
        // Takes over the floating reference, so callers can pass a freshly made variant and forget
        // it. The bytes stay valid for the length of the report and may be freed right after it.
        g_variant_ref_sink(wire);
        s_engine.events.message(s_engine.events.user, 9, name, g_variant_get_data(wire), g_variant_get_size(wire));
        g_variant_unref(wire);
    }

    std::vector<std::string> events;
    page_owner *owner = nullptr;
    CefRefPtr<ZovCefClient> client;
};

TEST_F(CefClientMessagesTest, a_page_call_carries_the_request_the_name_and_the_atoms)
{
    // Logging is ended first, so that the session can open a log of its own at trace level.
    logging_shutdown();
    log_session log({"--log", "trace"});
    t_atom args[3];
    atom_setlong(args, 1);
    atom_setsym(args + 1, gensym("two"));
    atom_setfloat(args + 2, 3.5);
    // There is no browser yet: the call must not reach the engine, and it leaves the one error
    // checked at the end.
    client->SendMessage(41, gensym("pagefunction"), 3, args);
    EXPECT_TRUE(s_engine.calls.empty());
    make_browser();
    client->SendMessage(41, gensym("pagefunction"), 3, args);
    EXPECT_EQ(s_engine.calls, (std::vector<std::string>{"send 9 zov_v8_message"}));
    CefString name;
    CefRefPtr<CefListValue> list;
    // Decodes the bytes with the function that belongs to the wire form, so the test does not
    // depend on how each value is packed.
    ASSERT_TRUE(cef_message_from_variant(s_engine.sent, name, list));
    EXPECT_EQ(name, "zov_v8_message");
    // The list begins with the request number and the function name, and the atoms follow with
    // their types kept: a whole number, a quoted string and a float with six decimals.
    EXPECT_EQ(CefListValueToString(list), "[41, \"pagefunction\", 1, \"two\", 3.500000]");

    std::vector<log_line> errors;
    for (const log_line &line : log.finish())
        if (line.level == "error")
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u);
    // Compares just the start of the line, since it ends with the client's address, which differs
    // from run to run.
    EXPECT_EQ(errors[0].text.rfind("ZovCefClient::SendMessage: m_browser is nullptr, this=", 0), 0u);
}

TEST_F(CefClientMessagesTest, malformed_messages_from_a_page_are_dropped_with_a_trace)
{
    make_browser();
    logging_shutdown();
    log_session log({"--log", "trace"});
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("av"));
    // An entry pairs a type byte with a boxed value. The outer shape is right here, but the value
    // is not of the type its byte announces, so the mistake shows only when the entry itself is
    // decoded.
    g_variant_builder_add(&list, "v", g_variant_new("(yv)", guchar(3), g_variant_new_string("not an int")));
    struct {
        const char *name;
        GVariant *wire;
    } cases[] = {
        {"nothing", nullptr},
        {"another shape", g_variant_new("(s)", "zov_v8_message_return_value")},
        {"mistyped value", g_variant_new("(s@av)", "zov_v8_message_return_value", g_variant_builder_end(&list))},
    };
    // The event's name is the case's own text, while two of the wires carry another name inside.
    // The trace lines expected below quote the event's name, which tells the cases apart.
    for (const auto &c : cases)
        page_sends(c.name, c.wire);
    // Well formed, it reaches the owner's owner.
    CefRefPtr<CefListValue> answer = CefListValue::Create();
    // The first entry is the request number and the rest is the result, which the owner receives
    // as separate arguments.
    answer->SetInt(0, 5);
    answer->SetString(1, "done");
    page_sends("zov_v8_message_return_value", cef_message_to_variant("zov_v8_message_return_value", answer));
    // A single entry also shows that none of the three malformed messages got as far as the owner.
    EXPECT_EQ(events, (std::vector<std::string>{"retval 5 done"}));

    std::vector<log_line> dropped;
    for (const log_line &line : log.finish())
        if (line.text.find("malformed") != std::string::npos)
            dropped.push_back(line);
    EXPECT_EQ(dropped, (std::vector<log_line>{
                           {"trace", "ZovCefClient::OnProcessMessageReceived: malformed message \"nothing\" dropped"},
                           {"trace", "ZovCefClient::OnProcessMessageReceived: malformed message \"another shape\" dropped"},
                           {"trace", "ZovCefClient::OnProcessMessageReceived: malformed message \"mistyped value\" dropped"},
                       }));
}

TEST_F(CefClientMessagesTest, script_dialogs_are_answered_through_the_alerts)
{
    make_browser();
    // The answers are 1 to accept, 0 to refuse and -1 to leave the dialog to the engine. The first
    // row uses the button that refuses a confirm and still expects 1. The percent signs in the
    // text show that it is never taken as a format.
    struct {
        int type;
        int button;
        int answer;
        std::vector<std::string> alerts;
    } cases[] = {
        {0, 1, 1, {"look %s %d"}},  // an alert always continues
        {1, 0, 1, {"look %s %d"}},  // confirm: "OK"
        {1, 1, 0, {"look %s %d"}},  // confirm: "Cancel"
        {2, 0, -1, {}},             // a prompt is the engine's
        {3, 0, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        s_alerts.clear();
        s_button = c.button;
        EXPECT_EQ(s_engine.events.dialog(s_engine.events.user, 9, c.type, "look %s %d"), c.answer);
        EXPECT_EQ(s_alerts, c.alerts);
    }
    // An alert shows at most its first 255 bytes.
    s_alerts.clear();
    // Of the 300 characters the first 255 must arrive, and the dialog is still answered with 1.
    const std::string longText(300, 'a');
    EXPECT_EQ(s_engine.events.dialog(s_engine.events.user, 9, 0, longText.c_str()), 1);
    EXPECT_EQ(s_alerts, (std::vector<std::string>{longText.substr(0, 255)}));
}

TEST_F(CefClientMessagesTest, a_popup_is_loaded_in_the_same_view)
{
    make_browser();
    logging_shutdown();
    log_session log({"--log", "trace"});
    s_engine.events.popup(s_engine.events.user, 9, "http://page/popup");
    // Never inside the engine's report.
    EXPECT_TRUE(s_engine.calls.empty());
    // The load was posted from the report, so it appears once the queue runs, and it names browser
    // 9, the view that was already open.
    run_tasks();
    EXPECT_EQ(s_engine.calls, (std::vector<std::string>{"load 9 http://page/popup"}));
    EXPECT_EQ(zov_cef_browsercount(), 1);
    std::vector<log_line> warned;
    for (const log_line &line : log.finish())
        if (line.level == "warning")
            warned.push_back(line);
    EXPECT_EQ(warned, (std::vector<log_line>{{"warning", "ZovCefClient::OnBeforePopup: Navigation to popups disabled for now. "
                                                         "URL attempted was http://page/popup"}}));
}

TEST_F(CefClientMessagesTest, a_load_into_a_browser_without_its_page_is_dropped_with_an_error)
{
    make_browser();
    logging_shutdown();
    log_session log({"--log", "trace"});
    // This load finds its page and must log nothing, which the single error expected below
    // confirms.
    client->DoLoadUrl("http://page/two");
    s_has_page = false;
    client->DoLoadUrl("http://page/three");
    // The flag is shared by the whole file, so it is put back at once for the tests that follow.
    s_has_page = true;
    // Both loads reach the engine: the client learns that the page is gone from the 0 that the
    // second one returns.
    EXPECT_EQ(s_engine.calls, (std::vector<std::string>{"load 9 http://page/two", "load 9 http://page/three"}));
    // No second browser is made for it.
    EXPECT_EQ(zov_cef_browsercount(), 1);
    std::vector<log_line> errors;
    for (const log_line &line : log.finish())
        if (line.level == "error")
            errors.push_back(line);
    EXPECT_EQ(errors, (std::vector<log_line>{{"error", "ZovCefClient::DoLoadUrl: browser with id 9 returned NULL frame!"}}));
}

TEST_F(CefClientMessagesTest, the_page_taking_the_focus_is_told_to_the_owner_while_there_is_one)
{
    make_browser();
    ASSERT_TRUE(s_engine.events.got_focus);
    s_engine.events.got_focus(s_engine.events.user, 9);
    EXPECT_EQ(events, (std::vector<std::string>{"gotfocus"}));
    // The browser stays open without an owner, so the engine may still report. The next report
    // must be taken quietly and add nothing to the list.
    client->ClearClientDelegate();
    s_engine.events.got_focus(s_engine.events.user, 9);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(CefClientMessagesTest, searches_and_edit_commands_go_to_the_browser_once_there_is_one)
{
    client->Find("x", true, false, false);
    client->SelectAll();
    EXPECT_TRUE(s_engine.calls.empty());
    make_browser();
    client->Find("apple", true, false, false);
    // A null text becomes an empty one, and the flags false, true, true are recorded as 011.
    client->Find(nullptr, false, true, true);
    // The argument does not travel further: the engine's call takes just the browser number.
    client->StopFinding(true);
    // The order of this table is the order of the "edit" lines expected below.
    void (ZovCefClient::*commands[])() = {&ZovCefClient::Cut, &ZovCefClient::Copy, &ZovCefClient::Paste,
                                          &ZovCefClient::Delete, &ZovCefClient::Undo, &ZovCefClient::Redo,
                                          &ZovCefClient::SelectAll};
    for (auto command : commands)
        (client.get()->*command)();
    EXPECT_EQ(s_engine.calls, (std::vector<std::string>{"find 9 [apple] 100", "find 9 [] 011", "stop 9", "edit 9 Cut",
                                                        "edit 9 Copy", "edit 9 Paste", "edit 9 Delete", "edit 9 Undo",
                                                        "edit 9 Redo", "edit 9 SelectAll"}));
    // The request 4, the count 3, the active match 2 and the final flag 1 must reach the owner in
    // that order; four different numbers would reveal a swap.
    s_engine.events.find_result(s_engine.events.user, 9, 4, 3, 2, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"find 4 3 2 1"}));
}

TEST_F(CefClientMessagesTest, captured_audio_is_offered_to_the_owner_and_its_packets_go_to_its_target)
{
    make_browser();
    // The channel count is worked out from the layout: 2 for stereo, 1 for mono, 0 for an
    // unsupported one. With capture on, the owner's rate of 48000 replaces the proposed 44100;
    // with capture off, the proposal must stay untouched.
    struct {
        cef_channel_layout_t layout;
        char capture;
        t_atom_long channels;
        bool captured;
        int rate;
    } cases[] = {
        {CEF_CHANNEL_LAYOUT_STEREO, 1, 2, true, 48000},
        {CEF_CHANNEL_LAYOUT_MONO, 1, 1, true, 48000},
        {CEF_CHANNEL_LAYOUT_UNSUPPORTED, 1, 0, true, 48000},
        {CEF_CHANNEL_LAYOUT_STEREO, 0, 2, false, 44100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        s_engine.calls.clear();
        owner->capture = c.capture;
        owner->sample_rate = 48000;
        CefAudioParameters params;
        params.channel_layout = c.layout;
        params.sample_rate = 44100;
        params.frames_per_buffer = 512;
        EXPECT_EQ(client->GetAudioParameters(params), c.captured);
        EXPECT_EQ(owner->channels_seen, c.channels);
        EXPECT_EQ(params.channel_layout, c.layout);
        EXPECT_EQ(params.sample_rate, c.rate);
        EXPECT_EQ(params.frames_per_buffer, c.captured ? 256 : 512);
        // Asking for the parameters unmutes the browser, also in the case where the owner declines
        // the capture.
        EXPECT_EQ(s_engine.calls, (std::vector<std::string>{"mute 9 0"}));
    }

    CefAudioParameters params;
    params.sample_rate = 48000;
    params.frames_per_buffer = 256;
    const float left[2] = {0.25f, 0};
    // The target records the first sample of this channel, so its 0.5 shows that the channel
    // pointers arrive in order.
    const float right[2] = {0.5f, 0};
    const float *data[2] = {left, right};
    client->OnAudioStreamPacket(data, 2, 0); // no stream yet
    client->OnAudioStreamStarted(params, 2);
    client->OnAudioStreamPacket(data, 2, 0);
    s_engine.calls.clear();
    client->OnAudioStreamStopped();
    client->OnAudioStreamPacket(data, 2, 0); // the stream is over
    // Three packets were sent and one is recorded: the one between start and stop. The owner also
    // gets its target back when the stream ends.
    EXPECT_EQ(events, (std::vector<std::string>{"started 2 256 48000", "packet 2 0.500000", "stopped target"}));
    // The end of the stream mutes the browser again.
    EXPECT_EQ(s_engine.calls, (std::vector<std::string>{"mute 9 1"}));

    // Once the owner has gone nothing is captured.
    client->ClearClientDelegate();
    EXPECT_FALSE(client->GetAudioParameters(params));
}

TEST_F(CefClientMessagesTest, dragged_files_and_folders_become_the_dragged_files_text)
{
    temp_folder where;
    const std::string file = where / "one.txt";
    // The file may be empty but has to exist, as a name in a folder that cannot be found is left
    // out of the text.
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    std::filesystem::create_directories(where / "sub");
    char conformedFile[MAX_PATH_CHARS] = "";
    char conformedFolder[MAX_PATH_CHARS] = "";
    // The expected paths go through the same conversion as the client's, so the test does not
    // depend on where the temporary folder lies.
    path_nameconform(file.c_str(), conformedFile, pathstyle_default, pathform_database);
    path_nameconform((where / "sub/").c_str(), conformedFolder, pathstyle_default, pathform_database);

    CefRefPtr<CefDragData> drag = CefDragData::Create();
    drag->AddFile(file);
    drag->AddFile(where / "sub/");
    // False leaves the drag itself to the engine; the client just takes note of the files.
    EXPECT_FALSE(client->OnDragEnter(drag, 1));
    EXPECT_EQ(client->GetDraggedFiles(), std::string("[ { \"kind\" : \"file\", \"path\" : \"") + conformedFile
                                             + "\" }, { \"kind\" : \"folder\", \"path\" : \"" + conformedFolder + "\" } ]");

    // A drag without files leaves the text; names that do not split are left out.
    const std::string before = client->GetDraggedFiles();
    EXPECT_FALSE(client->OnDragEnter(CefDragData::Create(), 1));
    EXPECT_EQ(client->GetDraggedFiles(), before);
    CefRefPtr<CefDragData> lost = CefDragData::Create();
    lost->AddFile("/no/such/folder/at/all/x.txt");
    // This drag does carry a name, so the old text is replaced, by a list with nothing in it. That
    // differs from a drag without files, which leaves the old text alone.
    client->OnDragEnter(lost, 1);
    EXPECT_EQ(client->GetDraggedFiles(), "[  ]");
}

TEST_F(CefClientMessagesTest, files_the_engine_reports_dragged_become_the_dragged_files_text)
{
    // The report comes through the engine's table here, and that is filled when a browser is made.
    // The test above calls the client directly and needs none.
    make_browser();
    temp_folder where;
    const std::string file = where / "one.txt";
    FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    char conformed[MAX_PATH_CHARS] = "";
    path_nameconform(file.c_str(), conformed, pathstyle_default, pathform_database);
    const char *files[] = {file.c_str()};
    s_engine.events.drag_enter(s_engine.events.user, 9, files, 1);
    EXPECT_EQ(client->GetDraggedFiles(), std::string("[ { \"kind\" : \"file\", \"path\" : \"") + conformed + "\" } ]");
}

TEST_F(CefClientMessagesTest, display_menu_and_key_reports_leave_the_engine_its_defaults_but_the_tooltip)
{
    make_browser();
    const cef_browser_events &e = s_engine.events;
    // The engine never shows a tooltip of its own over a view.
    EXPECT_EQ(e.tooltip(e.user, 9, "Hello tip"), 1);
    EXPECT_EQ(e.tooltip(e.user, 9, ""), 1);
    // Neither report has an answer to check; the empty lists below show that they reach neither
    // the owner nor the engine.
    e.status(e.user, 9, "http://page/next");
    e.context_menu(e.user, 9);
    // Keys go to the page, and what it leaves is nobody's shortcut here.
    const cef_key_event keys[] = {{1, 0, 38, 'a', 'a'}, {2, 4, 54, 'c', 'c'}, {1, 128, 0, 'q', 'q'}};
    // Zero from both callbacks means the key was not taken, for plain keys and for those with
    // modifiers alike.
    for (const cef_key_event &k : keys) {
        EXPECT_EQ(e.pre_key(e.user, 9, &k), 0) << k.character;
        EXPECT_EQ(e.key(e.user, 9, &k), 0) << k.character;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(s_engine.calls.empty());
    // Starts as false, so that a change made by OnPreKeyEvent would show.
    bool shortcut = false;
    CefString text = "tip";
    EXPECT_TRUE(client->OnTooltip(text));
    EXPECT_FALSE(client->OnPreKeyEvent(CefKeyEvent{}, &shortcut));
    EXPECT_FALSE(shortcut);
    EXPECT_FALSE(client->OnContextMenuCommand(1));
}

TEST_F(CefClientMessagesTest, console_lines_go_to_the_console_of_the_views_owner_by_level)
{
    make_browser();
    // Levels 1 and 2 give an ordinary row of kind 0, level 3 gives kind 2 and level 4 gives kind
    // 1. An empty source drops the whole bracket with the line number, and percent signs in a
    // message come through as they are.
    struct {
        int level;
        const char *message;
        const char *source;
        long kind;
        const char *text;
    } cases[] = {
        {1, "debugging", "http://page/", 0, "console: debugging (http://page/:3)"},
        {2, "hello 50% %s", "http://page/", 0, "console: hello 50% %s (http://page/:3)"},
        {3, "careful", "http://page/", 2, "console: careful (http://page/:3)"},
        {4, "broken", "http://page/", 1, "console: broken (http://page/:3)"},
        {2, "no source", "", 0, "console: no source"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // A new capture for each case, so that the rows counted below belong to this message
        // alone.
        console_capture console;
        EXPECT_EQ(s_engine.events.console(s_engine.events.user, 9, c.level, c.message, c.source, 3), 1);
        const std::vector<console_row> rows = console.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].kind, c.kind);
        EXPECT_EQ(rows[0].object, static_cast<void *>(owner));
        // Cuts trailing newlines before comparing. For a text of nothing but newlines the search
        // gives npos, and npos + 1 is 0, so the result is empty.
        EXPECT_EQ(rows[0].text.substr(0, rows[0].text.find_last_not_of('\n') + 1), c.text);
    }
}

}
