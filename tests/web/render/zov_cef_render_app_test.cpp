// The web process's side of the application object: internal browsers, the
// per-frame handlers of the page objects and the dispatch of process
// messages to all of them, with frames of our own and a standalone
// JavaScriptCore context.
#include "web/render/zov_cef_render_app.h"

#include "web/render/cef_v8_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how the application object of the web process keeps handlers for each frame and passes
// process messages to them. Two maker functions, installed in SetUp, note what they are asked for
// and return handlers that note what they receive; frames note what is sent through them. These
// notes go to file-level variables, since makers are plain functions with no fixture to refer to,
// and SetUp empties them before each fixture test. A test creates and releases contexts, sends a
// message and compares the notes with the expected order.
struct sent_message {
    std::string frame;
    int target;
    std::string name;
    bool operator==(const sent_message &o) const { return frame == o.frame && target == o.target && name == o.name; }
};

// Filled by every TestFrame. The test outside the fixture shares it and so has to clear it itself.
std::vector<sent_message> s_sent;

class TestFrame : public CefFrame {
public:
    TestFrame(std::string id, bool main) : m_id(std::move(id)), m_main(main) {}
    CefString GetIdentifier() const override { return m_id; }
    bool IsMain() const override { return m_main; }
    void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) override
    {
        s_sent.push_back({m_id, target, message->GetName()});
    }

private:
    std::string m_id;
    bool m_main;
};

// What each handler saw: "kind frame message".
std::vector<std::string> s_seen;
// Handlers made: "kind frame internal".
std::vector<std::string> s_made;
// The message name a handler claims; a handler of frame s_dropper releases
// its frame from inside its call.
std::string s_claimed;
// Not owned. It is set just for the test in which a handler releases its frame, and TearDown sets
// it back to null before the fixture lets go of the app.
ZovCefRenderApp *s_app = nullptr;
std::string s_dropper;

class RecordingHandler : public ZovCefRenderHandler {
public:
    RecordingHandler(std::string kind, CefRefPtr<CefFrame> frame) : m_kind(std::move(kind)), m_frame(std::move(frame)) {}
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, cef_process_id_t,
                                  CefRefPtr<CefProcessMessage> message) override
    {
        // Noted before a possible release, so the call that drops the frame is itself part of the
        // record.
        s_seen.push_back(m_kind + " " + m_frame->GetIdentifier() + " " + message->GetName());
        if (s_app && m_frame->GetIdentifier() == s_dropper)
            s_app->OnContextReleased(browser, m_frame, nullptr);
        // Handlers of the api kind never claim a message. The api handlers are called first, so a
        // claim by the first extension handler still has another handler after it, which shows
        // whether the round goes on.
        return message->GetName() == s_claimed && m_kind == "extension";
    }

private:
    std::string m_kind;
    CefRefPtr<CefFrame> m_frame;
};

CefRefPtr<ZovCefRenderHandler> make_api(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context>)
{
    s_made.push_back("api " + frame->GetIdentifier());
    return new RecordingHandler("api", frame);
}

CefRefPtr<ZovCefRenderHandler> make_extension(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                              CefRefPtr<CefV8Context>, bool internal)
{
    // The maker is told whether the browser is internal; noting it is how a test sees which value
    // the app passed on.
    s_made.push_back("extension " + frame->GetIdentifier() + (internal ? " internal" : " external"));
    return new RecordingHandler("extension", frame);
}

class RenderAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const zov_render_handler_makers makers{make_api, make_extension};
        zov_render_sethandlermakers(&makers);
        s_seen.clear();
        s_made.clear();
        s_sent.clear();
        s_claimed.clear();
        s_dropper.clear();
        JSCContext *js = jsc_context_new();
        context = new CefV8Context(js);
        g_object_unref(js);
        app = new ZovCefRenderApp();
        main = new TestFrame("10", true);
        inner = new TestFrame("11", false);
        browser = new CefBrowser(7, main);
    }
    void TearDown() override
    {
        s_app = nullptr;
        zov_render_sethandlermakers(nullptr);
    }

    // The message names the main frame, yet handlers of the inner frame receive it too: the frame
    // given here does not narrow down who is called.
    bool send(const char *name)
    {
        return app->OnProcessMessageReceived(browser, main, PID_BROWSER, CefProcessMessage::Create(name));
    }

    CefRefPtr<CefV8Context> context;
    CefRefPtr<ZovCefRenderApp> app;
    CefRefPtr<CefFrame> main;
    CefRefPtr<CefFrame> inner;
    CefRefPtr<CefBrowser> browser;
};

TEST_F(RenderAppTest, a_browser_is_internal_only_when_its_extra_information_says_true)
{
    // value picks how much extra information the browser gets: -2 leaves the dictionary null, -1
    // gives one without the key, and 0 or 1 stores the key as false or true.
    struct {
        const char *name;
        int value; // -1: no key, -2: no dictionary
        bool internal;
    } cases[] = {
        {"no dictionary", -2, false},
        {"no key", -1, false},
        {"false", 0, false},
        {"true", 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CefRefPtr<CefDictionaryValue> extra;
        if (c.value != -2) {
            extra = CefDictionaryValue::Create();
            // An unrelated key, so that the "no key" case looks into a dictionary that does hold
            // something.
            extra->SetInt("other", 1);
            if (c.value >= 0)
                extra->SetBool("ORVInternalContext", c.value == 1);
        }
        app->OnBrowserCreated(browser, extra);
        EXPECT_EQ(app->IsInternal(browser), c.internal);
        // Drops the notes of the case before, so the list holds this context's two handlers alone:
        // for "true" that is "api 10" and "extension 10 internal".
        s_made.clear();
        app->OnContextCreated(browser, main, context);
        EXPECT_EQ(s_made, (std::vector<std::string>{"api 10", std::string("extension 10 ") + (c.internal ? "internal" : "external")}));
        app->OnContextReleased(browser, main, context);
        // The same browser object serves the next case, so what is known about it must go; the
        // check below requires an internal browser to be forgotten too.
        app->OnBrowserDestroyed(browser);
        EXPECT_FALSE(app->IsInternal(browser));
    }
}

TEST_F(RenderAppTest, every_handler_of_every_frame_sees_each_message)
{
    app->OnContextCreated(browser, main, context);
    app->OnContextCreated(browser, inner, context);
    EXPECT_FALSE(send("nobody_claims"));
    EXPECT_EQ(s_seen, (std::vector<std::string>{"api 10 nobody_claims", "api 11 nobody_claims",
                                                "extension 10 nobody_claims", "extension 11 nobody_claims"}));
    // One claim makes the answer true, and the others are still called.
    s_seen.clear();
    s_claimed = "claimed";
    EXPECT_TRUE(send("claimed"));
    EXPECT_EQ(s_seen.size(), 4u);
}

TEST_F(RenderAppTest, a_frame_keeps_its_first_handlers_until_its_context_is_released)
{
    app->OnContextCreated(browser, main, context);
    // A second context without a release: handlers are made, the first stay.
    app->OnContextCreated(browser, main, context);
    // Two contexts with two kinds of handler make four. The message below reaches just two of
    // them, so the second pair was made but did not replace the first.
    EXPECT_EQ(s_made.size(), 4u);
    send("m");
    EXPECT_EQ(s_seen, (std::vector<std::string>{"api 10 m", "extension 10 m"}));

    s_seen.clear();
    // A different frame object with the same identifier. The release takes effect all the same, so
    // frames are told apart by identifier and not by object.
    app->OnContextReleased(browser, new TestFrame("10", true), nullptr);
    send("m");
    EXPECT_TRUE(s_seen.empty());

    // Released, the frame's next context gets handlers of its own again.
    app->OnContextCreated(browser, main, context);
    send("m");
    EXPECT_EQ(s_seen, (std::vector<std::string>{"api 10 m", "extension 10 m"}));
}

TEST_F(RenderAppTest, a_handler_may_release_its_frame_while_it_is_called)
{
    app->OnContextCreated(browser, main, context);
    app->OnContextCreated(browser, inner, context);
    s_app = app.get();
    // The api handler of frame 10 is the first one called and releases its frame from inside that
    // call, while the round over the api handlers is still under way.
    s_dropper = "10";
    send("m");
    // The rest of the round still runs; the frame's extension handler, gone
    // before its map's turn, is not called.
    EXPECT_EQ(s_seen, (std::vector<std::string>{"api 10 m", "api 11 m", "extension 11 m"}));
    s_seen.clear();
    // The app pointer is still set, but no handler of frame 10 is left to use it, so the second
    // round changes nothing and reaches both handlers of frame 11.
    send("m");
    EXPECT_EQ(s_seen, (std::vector<std::string>{"api 11 m", "extension 11 m"}));
}

TEST_F(RenderAppTest, without_makers_the_maps_hold_nothing)
{
    // Undoes what SetUp installed, and has to come before the context is created. The app then has
    // no way to make handlers, and the message goes unclaimed.
    zov_render_sethandlermakers(nullptr);
    app->OnContextCreated(browser, main, context);
    EXPECT_FALSE(send("m"));
    EXPECT_TRUE(s_seen.empty());
}

TEST(DoSendProcessMessage, goes_through_the_main_frame_or_nowhere)
{
    s_sent.clear();
    DoSendProcessMessage(new CefBrowser(1, new TestFrame("5", true)), PID_BROWSER, CefProcessMessage::Create("up"));
    // This browser was made without a main frame, and the next call passes no browser at all. Both
    // messages are dropped quietly, so the record holds only "up", sent through frame 5.
    DoSendProcessMessage(new CefBrowser(2), PID_BROWSER, CefProcessMessage::Create("lost"));
    DoSendProcessMessage(nullptr, PID_BROWSER, CefProcessMessage::Create("lost"));
    EXPECT_EQ(s_sent, (std::vector<sent_message>{{"5", PID_BROWSER, "up"}}));
}

}
