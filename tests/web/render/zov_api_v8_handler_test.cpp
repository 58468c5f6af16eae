// window.ZovAPI in a standalone script context: the object and its
// attributes, the page script, queries and their answers, handlers called
// by name.
#include "web/render/zov_api_v8_handler.h"

#include "tests/web/render/page_fixture.h"
#include "web/render/zov_cef_render_app.h"
#include "web/render/zov_page_objects.h"

namespace {

using page_fixture::eval;

// Drives the page's ZovAPI object from both ends: script snippets call it as a page would, and
// hand-built process messages play the application. A call such as ZovAPI.getDict() leaves a
// message in the fixture's sent list; the test reads the query id from it and passes that to
// answer(), which settles the page's promise or runs its callback. Messages made by anything()
// take another path and reach the functions that the page registered by name. Script results are
// read back as JSON text, often through the page's log array. The last test goes through the
// application object instead of a handler of its own.
class ZovAPITest : public page_fixture::Page {
protected:
    void SetUp() override
    {
        // The base class must run first, since the handler is built from the browser, frame and
        // context it creates. Each test gets a new context, so log starts empty.
        Page::SetUp();
        handler = new ZovAPIV8Handler(browser, main, context);
        run("var log = [];");
    }

    // The application's answer to query id.
    bool answer(int id, bool success, CefRefPtr<CefValue> result, ZovAPIV8Handler *to = nullptr)
    {
        // The answer is laid out as id, success flag, result. It goes to the fixture's handler
        // unless another is named, which lets a test offer the same answer to two handlers.
        CefRefPtr<CefListValue> args = CefListValue::Create();
        args->SetInt(0, id);
        args->SetBool(1, success);
        args->SetValue(2, result);
        return (to ? to : handler.get())->OnProcessMessageReceived(browser, main, PID_BROWSER,
                                                                  message("sendQueryToRenderer", args));
    }
    bool anything(const char *name, std::vector<int> values)
    {
        // The name takes argument 0 and the numbers follow, so values[i] lands at i + 1:
        // anything("foo", {1, 2}) carries ["foo", 1, 2], and foo's handlers are called with 1 and
        // 2.
        CefRefPtr<CefListValue> args = CefListValue::Create();
        args->SetString(0, name);
        for (size_t i = 0; i < values.size(); ++i)
            args->SetInt(i + 1, values[i]);
        return handler->OnProcessMessageReceived(browser, main, PID_BROWSER, message("OnAnything", args));
    }
    // The query id is argument 0 of the newest message. Something must have been sent before,
    // because back() on an empty vector is undefined. Messages from the inner frame count too, as
    // both frames record into one list.
    int last_id() const { return sent.back().args->GetInt(0); }

    CefRefPtr<ZovAPIV8Handler> handler;
};

CefRefPtr<CefValue> string_value(const char *s)
{
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetString(s);
    return v;
}

CefRefPtr<CefValue> dict_value()
{
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    d->SetInt("a", 1);
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetDictionary(d);
    return v;
}

CefRefPtr<CefValue> null_value()
{
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetNull();
    return v;
}

TEST_F(ZovAPITest, the_object_and_its_constants_are_read_only_and_its_functions_are_not)
{
    const struct {
        const char *owner;
        const char *key;
        const char *descriptor; // writable, enumerable, configurable
    } cases[] = {
        {"this", "ZovAPI", "[false,true,true]"},
        {"ZovAPI", "MESSAGE_TYPES", "[false,true,true]"},
        {"ZovAPI", "POST_LEVELS", "[false,true,true]"},
        {"ZovAPI.MESSAGE_TYPES", "BANG", "[false,true,true]"},
        {"ZovAPI.POST_LEVELS", "WARN", "[false,true,true]"},
        {"ZovAPI", "sendQuery", "[true,true,true]"},
        {"ZovAPI", "removeHandlers", "[true,true,true]"},
        // Added by the page script as plain properties.
        {"ZovAPI", "outlet", "[true,true,true]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.owner) + "." + c.key);
        // Reads the three attributes as one array, in the order of the table's last column. The
        // owner "this" is the global object, as the snippet runs at the top level of a script
        // outside strict mode.
        EXPECT_EQ(run(std::string("var d = Object.getOwnPropertyDescriptor(") + c.owner + ", '" + c.key
                      + "'); [d.writable, d.enumerable, d.configurable]"),
                  c.descriptor);
    }
    EXPECT_EQ(run("Object.entries(ZovAPI.MESSAGE_TYPES)"),
              R"([["ALL","all"],["BANG","bang"],["DICT","dict"],["NUMBER","number"],["LIST","list"]])");
    EXPECT_EQ(run("Object.entries(ZovAPI.POST_LEVELS)"), R"([["ERROR","error"],["INFO","info"],["WARN","warn"]])");
    // Native functions in byte order, then what the page script adds.
    EXPECT_EQ(run("Object.keys(ZovAPI)"),
              R"(["MESSAGE_TYPES","POST_LEVELS","addHandler","addHandlers","removeHandler","removeHandlers",)"
              R"("sendQuery","outlet","outletBang","post","error","warn","getDict","setDict","updateDict"])");
    // Assignments fail silently outside strict mode.
    EXPECT_EQ(run("ZovAPI = 5; ZovAPI.MESSAGE_TYPES = 6; ZovAPI.MESSAGE_TYPES.BANG = 7; "
                  "[typeof ZovAPI, typeof ZovAPI.MESSAGE_TYPES, ZovAPI.MESSAGE_TYPES.BANG]"),
              R"(["object","object","bang"])");
    // In strict mode the same assignment throws instead of being ignored. The directive is placed
    // inside a function so that it covers this assignment alone.
    EXPECT_EQ(run("(function () { 'use strict'; try { ZovAPI = 5; } catch (e) { return e.name; } })()"),
              "\"TypeError\"");
    EXPECT_EQ(run("typeof sendQuery"), "\"function\"");
}

TEST_F(ZovAPITest, the_page_script_runs_as_its_own_script)
{
    // ZovAPI.post() goes through the global sendQuery, so replacing that with null makes the call
    // throw inside the page script. The error's sourceURL then names the script it came from, and
    // nothing has been sent.
    EXPECT_EQ(run("sendQuery = null; try { ZovAPI.post(1); } catch (e) { e.sourceURL }"), "\"ZovAPI/javascript\"");
    EXPECT_TRUE(sent.empty());
}

TEST_F(ZovAPITest, page_functions_send_their_queries)
{
    const struct {
        const char *call;
        const char *sent; // request and arguments
    } cases[] = {
        {"ZovAPI.outlet(1, 'x', 2.5)", R"("outlet", [1, "x", 2.500000])"},
        {"ZovAPI.outlet()", R"("outlet", [])"},
        {"ZovAPI.outletBang()", R"("outlet", ["bang"])"},
        {"ZovAPI.post('a %d', 2)", R"("post", ["a %d", 2])"},
        {"ZovAPI.error('e')", R"("error", ["e"])"},
        {"ZovAPI.warn()", R"("warn", [])"},
        {"ZovAPI.getDict('d')", R"("getDict", ["d"])"},
        {"ZovAPI.getDict(['d'])", R"("getDict", [["d"]])"},
        {"ZovAPI.setDict('d', {b: [true], a: null})", R"("setDict", ["d", {"a" : null, "b" : [true]}])"},
        // The global function makes an array of what is not one.
        {"sendQuery('x', true, 5)", R"("x", [5])"},
        {"ZovAPI.sendQuery({request: 'y', args: 5})", R"("y", 5)"},
        {"ZovAPI.sendQuery({request: 7})", R"("", null)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        // Emptied for each case, so that exactly one message per call can be required and sent[0]
        // is the message of this call.
        sent.clear();
        run(c.call);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].name, "sendQueryToBrowser");
        // Only the type of the id is checked here, because its number depends on how many queries
        // came before. The request and its arguments, at 1 and 2, are copied to a new list and
        // compared as text.
        EXPECT_EQ(sent[0].args->GetType(0), VTYPE_INT);
        CefRefPtr<CefListValue> rest = CefListValue::Create();
        rest->SetValue(0, sent[0].args->GetValue(1));
        rest->SetValue(1, sent[0].args->GetValue(2));
        EXPECT_EQ(CefListValueToString(rest), std::string("[") + c.sent + "]");
    }
    // Ids follow one another, whichever context asks.
    CefRefPtr<ZovAPIV8Handler> other = new ZovAPIV8Handler(browser, inner, innerContext);
    sent.clear();
    // The middle query comes from the inner frame's context and handler. If the first id is n, the
    // others must be n + 1 and n + 2, so the handlers draw from one sequence and an id identifies
    // a query across frames.
    run("ZovAPI.post(1)");
    eval(innerContext, "ZovAPI.post(2)");
    run("ZovAPI.post(3)");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].args->GetInt(0), sent[0].args->GetInt(0) + 1);
    EXPECT_EQ(sent[2].args->GetInt(0), sent[0].args->GetInt(0) + 2);
}

// Each case starts a query, checks that its promise is still pending, answers it and reads how it
// settled. The same answer is then given again to show that a query is used up by its first one.
TEST_F(ZovAPITest, answers_settle_the_promise_of_their_query)
{
    const struct {
        const char *call;
        bool success;
        CefRefPtr<CefValue> result;
        const char *settled;
    } cases[] = {
        {"ZovAPI.getDict('d')", true, dict_value(), R"(["resolved",{"a":1}])"},
        {"ZovAPI.getDict('e')", false, string_value("unknown dictionary e"), R"(["rejected","unknown dictionary e"])"},
        {"ZovAPI.outlet(1)", true, null_value(), R"(["resolved",null])"},
        {"ZovAPI.outlet()", false, null_value(), R"(["rejected",null])"},
        // No result at all reaches the page as null too.
        {"ZovAPI.post(1)", true, nullptr, R"(["resolved",null])"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        // Promise reactions run as queued jobs and not inside then(), so the outcome is stored in
        // a global variable and read by a later run().
        run(std::string("var settled = 'pending'; ") + c.call
            + ".then(function (r) { settled = ['resolved', r]; }, function (r) { settled = ['rejected', r]; });");
        EXPECT_EQ(run("settled"), "\"pending\"");
        EXPECT_TRUE(answer(last_id(), c.success, c.result));
        EXPECT_EQ(run("settled"), c.settled);
        // Answered once, the query is gone.
        run("settled = 'again'");
        // No query was sent in between, so last_id() is still the answered one. The message is
        // claimed all the same, because the result follows the kind of message and not whether the
        // id is known; "again" staying in place shows that no reaction ran.
        EXPECT_TRUE(answer(last_id(), c.success, c.result));
        EXPECT_EQ(run("settled"), "\"again\"");
    }
}

TEST_F(ZovAPITest, update_dict_is_rejected_without_a_message)
{
    // The rejection reaches catch() as a queued job, so the reason is kept in a global variable
    // and read by the next run(). The empty list shows that the refusal happens within the page.
    run("var why; ZovAPI.updateDict('d', 'a', 1).catch(function (e) { why = e; });");
    EXPECT_EQ(run("why"), "\"updateDict not supported yet!\"");
    EXPECT_TRUE(sent.empty());
}

TEST_F(ZovAPITest, a_persistent_query_stays_after_its_answers)
{
    run("ZovAPI.sendQuery({request: 'r', persistent: true, onSuccess: function (r) { log.push(r); },"
        " onFailure: function (r) { log.push('failed ' + r); }});");
    // One id serves both answers. A success and then a failure each reach their own callback, so
    // neither outcome ends a persistent query.
    const int id = last_id();
    EXPECT_TRUE(answer(id, true, string_value("a")));
    EXPECT_TRUE(answer(id, false, string_value("b")));
    EXPECT_EQ(run("log"), R"(["a","failed b"])");
    // "persistent" that is not a boolean does not keep it.
    run("ZovAPI.sendQuery({request: 'r', persistent: 1, onSuccess: function (r) { log.push(r); }});");
    // With persistent set to the number 1 the query counts as an ordinary one: "c" is logged and
    // uses it up, and "d" finds nothing to call although its message is still claimed.
    EXPECT_TRUE(answer(last_id(), true, string_value("c")));
    EXPECT_TRUE(answer(last_id(), true, string_value("d")));
    EXPECT_EQ(run("log"), R"(["a","failed b","c"])");
}

TEST_F(ZovAPITest, only_the_handler_holding_an_id_acts_on_its_answer)
{
    // A second handler, bound to the inner frame and its context. The query below is made there,
    // so its id is held by this handler and not by the fixture's.
    CefRefPtr<ZovAPIV8Handler> other = new ZovAPIV8Handler(browser, inner, innerContext);
    eval(innerContext, "var got; ZovAPI.sendQuery({onSuccess: function (r) { got = r; }});");
    const int id = last_id();
    // Both claim the answer; the one without the id does nothing.
    EXPECT_TRUE(answer(id, true, string_value("x")));
    // The fixture's handler claimed the answer but did not use the query up: the same id still
    // works when it is offered to the handler that holds it.
    EXPECT_EQ(eval(innerContext, "got"), "undefined");
    EXPECT_TRUE(answer(id, true, string_value("x"), other.get()));
    EXPECT_EQ(eval(innerContext, "got"), "\"x\"");

    // Callbacks that are missing, not functions or throwing change nothing else.
    run("ZovAPI.sendQuery({onSuccess: 5});");
    EXPECT_TRUE(answer(last_id(), true, null_value()));
    // The exception thrown by the callback stays within the answer: the message is still claimed,
    // and the context goes on evaluating scripts afterwards.
    run("ZovAPI.sendQuery({onFailure: function () { throw new Error('no'); }});");
    EXPECT_TRUE(answer(last_id(), false, null_value()));
    EXPECT_EQ(run("1 + 1"), "2");

    // Ids of the wrong type, and messages that are no answer.
    CefRefPtr<CefListValue> args = CefListValue::Create();
    // A string in the id's place matches no query, even when it reads like a number. This message
    // and the next one, which has no arguments at all, are claimed by name alone; the last one has
    // another name and is left to others.
    args->SetString(0, "0");
    EXPECT_TRUE(handler->OnProcessMessageReceived(browser, main, PID_BROWSER, message("sendQueryToRenderer", args)));
    EXPECT_TRUE(handler->OnProcessMessageReceived(browser, main, PID_BROWSER, message("sendQueryToRenderer")));
    EXPECT_FALSE(handler->OnProcessMessageReceived(browser, main, PID_BROWSER, message("zov_v8_callback")));
}

TEST_F(ZovAPITest, bad_arguments_throw_and_change_nothing)
{
    const struct {
        const char *call;
        const char *thrown;
    } cases[] = {
        {"ZovAPI.sendQuery()", "sendQuery: unexpected argument"},
        {"ZovAPI.sendQuery(5)", "sendQuery: unexpected argument"},
        {"ZovAPI.sendQuery('q')", "sendQuery: unexpected argument"},
        {"ZovAPI.addHandler('foo')", "bad arguments for addHandler call"},
        {"ZovAPI.addHandler(1, function () {})", "bad arguments for addHandler call"},
        {"ZovAPI.addHandler('foo', 1)", "bad arguments for addHandler call"},
        {"ZovAPI.addHandlers()", "bad argument for addHandlers call"},
        {"ZovAPI.addHandlers('foo')", "bad argument for addHandlers call"},
        {"ZovAPI.removeHandler('foo')", "bad arguments for removeHandler call"},
        {"ZovAPI.removeHandler('foo', 'foo')", "bad arguments for removeHandler call"},
        {"ZovAPI.removeHandlers(5)", "bad argument for removeHandlers call"},
    };
    // Registered before the bad calls so that their side effects would show. A call that removed
    // handlers in spite of throwing would leave the log empty at the end, and one that added a
    // working handler could make it longer; exactly one "foo" means neither happened.
    run("ZovAPI.addHandler('foo', function () { log.push('foo'); });");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        // The last expression of the try or catch block becomes the script's result, so a call
        // that does not throw shows up as "no throw" and fails the comparison.
        EXPECT_EQ(run(std::string("try { ") + c.call + "; 'no throw' } catch (e) { e.message }"),
                  std::string("\"") + c.thrown + "\"");
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(anything("foo", {}));
    EXPECT_EQ(run("log"), R"(["foo"])");
}

// Follows one context through adding and removing handlers, sending messages after each step. The
// steps build on one another, so their order matters: each starts with the handlers the one before
// it left.
TEST_F(ZovAPITest, messages_to_the_box_call_its_handlers_by_name_in_order)
{
    run("var first = function (a, b) { log.push('first ' + a + ' ' + b); };"
        "var second = function (a, b) { log.push('second ' + a + ' ' + b); };"
        "ZovAPI.addHandler('foo', first); ZovAPI.addHandler('foo', second); ZovAPI.addHandler('bar', first);");
    // Other handlers of the process may want the message too.
    EXPECT_FALSE(anything("foo", {1, 2}));
    // splice(0) returns the entries and empties the log in one go, so each later check sees just
    // what was logged since the one before.
    EXPECT_EQ(run("log.splice(0)"), R"(["first 1 2","second 1 2"])");

    // Removal goes by name and function together: second stays under foo, and first, although it
    // is the same function, stays under bar.
    run("ZovAPI.removeHandler('foo', first);");
    anything("foo", {3, 4});
    anything("bar", {5, 6});
    EXPECT_EQ(run("log.splice(0)"), R"(["second 3 4","first 5 6"])");

    run("ZovAPI.removeHandlers('foo');");
    // With foo's handlers gone this message logs nothing, so the single entry comes from bar.
    // Removing by name leaves the other names alone.
    anything("foo", {1, 2});
    anything("bar", {1, 2});
    EXPECT_EQ(run("log.splice(0)"), R"(["first 1 2"])");

    run("ZovAPI.removeHandlers();");
    anything("bar", {1, 2});
    EXPECT_EQ(run("log.splice(0)"), "[]");

    // Only functions of the object are taken, in key order.
    EXPECT_EQ(run("ZovAPI.addHandlers({b: function (x) { log.push('b ' + x); }, a: 7,"
                  " c: function (x) { log.push('c ' + x); }})"),
              "undefined");
    // The key a held the number 7 and not a function, so it was passed over without an error and
    // this message finds no handler.
    anything("a", {1});
    anything("b", {2});
    anything("c", {3});
    EXPECT_EQ(run("log.splice(0)"), R"(["b 2","c 3"])");

    // A handler that removes the others still lets this round finish.
    run("ZovAPI.removeHandlers(); ZovAPI.addHandler('x', function () { log.push(1); ZovAPI.removeHandlers(); });"
        "ZovAPI.addHandler('x', function () { log.push(2); });");
    // In the first round the first handler logs 1 and removes both, yet the second is still called
    // and logs 2. The second round finds none left, so the log is [1,2] and not [1,2,1,2].
    anything("x", {});
    anything("x", {});
    EXPECT_EQ(run("log.splice(0)"), "[1,2]");
}

TEST_F(ZovAPITest, functions_outliving_their_handler_do_nothing)
{
    // Lets go of the fixture's handler while the page keeps its functions. sendQuery(5) would
    // throw with a live handler; now it returns undefined, and post() sends no message.
    handler = nullptr;
    EXPECT_EQ(run("ZovAPI.sendQuery(5)"), "undefined");
    EXPECT_EQ(run("ZovAPI.post(1); 'still here'"), "\"still here\"");
    EXPECT_TRUE(sent.empty());
}

// Takes the whole path through the application object: it makes the page objects when a context is
// created, passes the answer on to them and drops them on release. No handler is built by hand, so
// this does not use the fixture.
TEST(PageObjects, every_context_of_the_frame_maps_gets_both)
{
    std::vector<page_fixture::sent_message> sent;
    CefRefPtr<CefV8Context> context = page_fixture::new_context();
    CefRefPtr<CefFrame> main = new page_fixture::RecordingFrame("1", true, context, &sent);
    CefRefPtr<CefBrowser> browser = new CefBrowser(4, main);
    CefRefPtr<ZovCefRenderApp> app = new ZovCefRenderApp();
    // Must come before OnContextCreated(), since that is when handlers are made with the makers
    // set at the time.
    zov_render_installpageobjects();
    app->OnContextCreated(browser, main, context);
    EXPECT_EQ(eval(context, "[typeof ZovAPI.sendQuery, typeof zov.outlet, typeof zov.onCodeChange]"),
              R"(["function","function","undefined"])");
    eval(context, "var got; ZovAPI.getDict('d').then(function (r) { got = r; }); zov.outlet(1);");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].text(), "zov_outlet_call [1]");

    CefRefPtr<CefProcessMessage> answer = CefProcessMessage::Create("sendQueryToRenderer");
    // The id comes from sent[0], the getDict query; sent[1] is the message of zov.outlet(), which
    // has a name and layout of its own.
    answer->GetArgumentList()->SetInt(0, sent[0].args->GetInt(0));
    answer->GetArgumentList()->SetBool(1, true);
    answer->GetArgumentList()->SetString(2, "d");
    EXPECT_TRUE(app->OnProcessMessageReceived(browser, main, PID_BROWSER, answer));
    EXPECT_EQ(eval(context, "got"), "\"d\"");

    // Released, the frame's objects serve no more.
    app->OnContextReleased(browser, main, context);
    // Forgets the two earlier messages, so anything in the list below could only come from the
    // calls made after the release.
    sent.clear();
    eval(context, "zov.outlet(1); ZovAPI.post(1);");
    EXPECT_TRUE(sent.empty());
    // The makers are shared by the whole process and not held by this app, so they are taken away
    // again before other tests run.
    zov_render_sethandlermakers(nullptr);
}

}
