// window.zov in a standalone script context: its functions and what each
// sends, page callbacks kept by id and called by the application's answers,
// and the application's calls of the page's global functions.
#include "web/render/zov_extension_v8_handler.h"

#include "tests/web/render/page_fixture.h"

namespace {

using page_fixture::eval;

// Drives a ZovExtensionV8Handler from both of its sides and compares what comes out. Script goes
// in through run and eval, and the messages it causes pile up in sent, where a test reads their
// text. The application's side is played by callback and page_call, which build an argument list
// and hand it to OnProcessMessageReceived. A callback id joins the two: the page's call sends it,
// last_id picks it up, and callback returns it with values. Page functions report through the
// script array log, so tests empty log or sent between steps that count entries.
class ZovExtensionTest : public page_fixture::Page {
protected:
    void SetUp() override
    {
        Page::SetUp();
        // The last argument decides whether zov has onCodeChange; false, as here, leaves it out.
        // The base SetUp has to run first, since the browser, frame and context come from it.
        handler = new ZovExtensionV8Handler(browser, main, context, false);
        // One call of record adds one array to log, so the log shows the number of calls as well
        // as their arguments.
        run("var log = []; var record = function () { log.push(Array.prototype.slice.call(arguments)); };");
    }

    // The application's answer for callback id with the values given.
    bool callback(int id, bool remove, std::vector<CefRefPtr<CefValue>> values = {},
                  ZovExtensionV8Handler *to = nullptr)
    {
        // Slot 0 holds the id, slot 1 the remove flag, and the values follow from slot 2: two
        // values land in slots 2 and 3.
        CefRefPtr<CefListValue> args = CefListValue::Create();
        args->SetInt(0, id);
        args->SetBool(1, remove);
        for (size_t i = 0; i < values.size(); ++i)
            args->SetValue(i + 2, values[i]);
        return (to ? to : handler.get())->OnProcessMessageReceived(browser, main, PID_BROWSER,
                                                                  message("zov_v8_callback", args));
    }
    // True means that a function of that name was found and called, even if it threw; false means
    // that nothing was called.
    bool page_call(CefRefPtr<CefListValue> args, ZovExtensionV8Handler *to = nullptr)
    {
        return (to ? to : handler.get())->OnProcessMessageReceived(browser, main, PID_BROWSER,
                                                                  message("zov_v8_message", args));
    }
    // Needs a sent message that begins with a callback id. The messages of setDict, outlet and
    // send carry none.
    int last_id() const { return sent.back().args->GetInt(0); }

    CefRefPtr<ZovExtensionV8Handler> handler;
};

// Wrapped in a CefValue because callback takes values of mixed kinds, a dictionary as well as
// text.
CefRefPtr<CefValue> string_value(const char *s)
{
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetString(s);
    return v;
}

// A page call has its id in slot 0, the function's name in slot 1 and the function's own arguments
// from slot 2, which tests may also fill in afterwards.
CefRefPtr<CefListValue> list_of(int id, const char *name, std::vector<int> values = {})
{
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetInt(0, id);
    args->SetString(1, name);
    for (size_t i = 0; i < values.size(); ++i)
        args->SetInt(i + 2, values[i]);
    return args;
}

// Byte order puts capitals before small letters and compares letter by letter: getTheme comes
// before getZovVersion, and outlet after openFolderDialog because u follows p.
TEST_F(ZovExtensionTest, the_object_lists_its_functions_in_byte_order_with_code_changes_only_inside)
{
    EXPECT_EQ(run("Object.keys(zov)"),
              R"(["bindInlet","getDict","getDraggedFiles","getDroppedFiles","getTheme","getZovVersion",)"
              R"("onThemeChange","openFileDialog","openFolderDialog","outlet","send","setDict"])");
    // Results come back as JSON text, so a string has its quotes around it.
    EXPECT_EQ(run("typeof zov.onCodeChange"), "\"undefined\"");
    // The placeholder takes an object and a key, so one script checks both zov on the global
    // object and a function on zov.
    const char *descriptor = "var d = Object.getOwnPropertyDescriptor(%s); [d.writable, d.enumerable, d.configurable]";
    for (const char *where : {"this, 'zov'", "zov, 'outlet'"}) {
        char code[200];
        std::snprintf(code, sizeof code, descriptor, where);
        EXPECT_EQ(run(code), "[true,true,true]") << where;
    }

    // An internal view's context.
    CefRefPtr<ZovExtensionV8Handler> inside = new ZovExtensionV8Handler(browser, inner, innerContext, true);
    // Six names sort before onCodeChange, from bindInlet to getZovVersion at indexes 0 to 5, and
    // it precedes onThemeChange because C sorts before T.
    EXPECT_EQ(eval(innerContext, "Object.keys(zov).indexOf('onCodeChange')"), "6");
    eval(innerContext, "zov.onCodeChange('code', 1); zov.onCodeChange(1);");
    // Two calls but one message: onCodeChange(1) lacks its second argument and is dropped without
    // an error.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), R"(zov_onCodeChange_call ["code", 1])");
}

TEST_F(ZovExtensionTest, each_function_sends_only_when_its_arguments_pass)
{
    // Surplus arguments split into two kinds. After a callback they stay out of the message, as
    // the 7 in getDict('d', record, 7), while outlet sends its whole argument list.
    const struct {
        const char *call;
        const char *sent; // "" for nothing; ID stands for the callback id
    } cases[] = {
        {"zov.getDict('', record)", ""},
        {"zov.getDict('d')", ""},
        {"zov.getDict('d', 5)", ""},
        {"zov.getDict(5, record)", ""},
        {"zov.getDict('d', record, 7)", R"(zov_getDict_call [ID, "d"])"},
        {"zov.bindInlet('', record)", ""},
        {"zov.bindInlet('in', record)", R"(zov_bindInlet_call [ID, "in"])"},
        {"zov.setDict('d')", ""},
        {"zov.setDict('', {})", ""},
        {"zov.setDict('d', 5)", ""},
        {"zov.setDict('d', {b: 2.5, a: 'x'})", R"(zov_setDict_call ["d", {"a" : "x", "b" : 2.500000}])"},
        {"zov.outlet()", ""},
        {"zov.outlet(1, 'x')", R"(zov_outlet_call [1, "x"])"},
        {"zov.outlet(undefined)", R"(zov_outlet_call [null])"},
        {"zov.send()", ""},
        {"zov.send(1, 'x')", ""},
        {"zov.send('')", R"(zov_send_call [""])"},
        {"zov.send('to', [1, true])", R"(zov_send_call ["to", [1, true]])"},
        {"zov.getZovVersion()", ""},
        {"zov.getZovVersion('f')", ""},
        {"zov.getZovVersion(record)", "zov_getZovVersion_call [ID]"},
        {"zov.getDraggedFiles(record)", "zov_getDraggedFiles_call [ID]"},
        {"zov.getDroppedFiles(record)", "zov_getDroppedFiles_call [ID]"},
        {"zov.openFileDialog(record)", "zov_openFileDialog_call [ID]"},
        {"zov.openFolderDialog(record, 1)", "zov_openFolderDialog_call [ID]"},
        {"zov.getTheme(record)", "zov_getTheme_call [ID]"},
        {"zov.onThemeChange(record)", "zov_onThemeChange_call [ID]"},
        {"zov.onThemeChange(null)", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        // Without this a row that should send nothing would see the message of the row before.
        sent.clear();
        // Every call returns undefined, and none throws.
        EXPECT_EQ(run(std::string("typeof ") + c.call), "\"undefined\"");
        if (!*c.sent) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        std::string expected = c.sent;
        // Ids run on from one handler to the next, so a row can't name a number. The placeholder
        // is replaced by the id really sent: with id 12, [ID, "d"] becomes [12, "d"].
        if (const size_t at = expected.find("ID"); at != std::string::npos) {
            // The type is checked apart from the text, because the answer brings this id back as
            // an integer.
            EXPECT_EQ(sent[0].args->GetType(0), VTYPE_INT);
            expected.replace(at, 2, std::to_string(sent[0].args->GetInt(0)));
        }
        EXPECT_EQ(sent[0].text(), expected);
    }
}

TEST_F(ZovExtensionTest, an_unknown_name_throws)
{
    // Execute is called directly, since script has no function on zov that would pass this name.
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    // True means that the call was handled. The failure travels in the exception text, which the
    // engine throws into the page, and retval stays null.
    EXPECT_TRUE(handler->Execute("nothing", nullptr, {}, retval, exception));
    EXPECT_EQ(exception, "Invalid method arguments");
    EXPECT_FALSE(retval);
    EXPECT_TRUE(sent.empty());
}

// The counter is shared by the handlers, so an id belongs to one callback even when several frames
// have a handler.
TEST_F(ZovExtensionTest, callback_ids_follow_one_another_across_contexts)
{
    CefRefPtr<ZovExtensionV8Handler> other = new ZovExtensionV8Handler(browser, inner, innerContext, false);
    run("zov.getTheme(record)");
    eval(innerContext, "zov.getTheme(function () {})");
    run("zov.getDict('d', record)");
    ASSERT_EQ(sent.size(), 3u);
    // Compared with the first id and not with fixed numbers, as earlier tests may have used some
    // up: n, then n+1 from the inner frame, then n+2.
    EXPECT_EQ(sent[1].args->GetInt(0), sent[0].args->GetInt(0) + 1);
    EXPECT_EQ(sent[2].args->GetInt(0), sent[0].args->GetInt(0) + 2);
    // Each handler calls only its own.
    EXPECT_FALSE(callback(sent[1].args->GetInt(0), true, {string_value("x")}));
    // The middle id belongs to the inner frame's handler, so this one finds nothing and calls
    // neither of its own two callbacks.
    EXPECT_EQ(run("log"), "[]");
}

TEST_F(ZovExtensionTest, answers_call_the_callback_with_their_values_then_the_extras)
{
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    d->SetInt("a", 1);
    CefRefPtr<CefValue> dict = CefValue::Create();
    dict->SetDictionary(d);

    // What follows the callback, here 7 and 'x', is kept with it in the page's process and added
    // behind the values of each answer.
    run("zov.getDict('d', record, 7, 'x')");
    const int once = last_id();
    callback(once, true, {dict});
    // splice(0) returns the log and empties it, so the next check sees just the calls made since.
    EXPECT_EQ(run("log.splice(0)"), R"([[{"a":1},7,"x"]])");
    // Removed after the call: a second answer finds nothing.
    EXPECT_FALSE(callback(once, true, {dict}));
    EXPECT_EQ(run("log.splice(0)"), "[]");

    run("zov.bindInlet('in', record, 'extra')");
    const int bound = last_id();
    // With remove false the callback survives its answer. The number of values may differ between
    // answers; the extras come after the last one.
    callback(bound, false, {string_value("a")});
    callback(bound, false, {string_value("b"), string_value("c")});
    EXPECT_EQ(run("log.splice(0)"), R"([["a","extra"],["b","c","extra"]])");

    // The application drops a callback it replaced.
    EXPECT_FALSE(handler->OnProcessMessageReceived(browser, main, PID_BROWSER,
                                                   message("zov_remove_v8_callback", list_of(bound, ""))));
    EXPECT_FALSE(callback(bound, false, {string_value("d")}));
    // Still empty, so the removal message took the callback away although it returned false.
    EXPECT_EQ(run("log"), "[]");
}

// The result has to be the boolean true. A truthy 1 counts as not handled, and so do no result and
// an exception.
TEST_F(ZovExtensionTest, the_answer_is_the_callbacks_boolean_result)
{
    const struct {
        const char *body;
        bool handled;
    } cases[] = {
        {"return true;", true},
        {"return false;", false},
        {"return 1;", false},
        {"", false},
        {"throw new Error('no');", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // The push comes before the body, so the log proves that the function ran even where the
        // body throws.
        run(std::string("zov.getTheme(function () { log.push(1); ") + c.body + " })");
        const int id = last_id();
        EXPECT_EQ(callback(id, true), c.handled);
        // Erased as asked, also after a throw.
        EXPECT_FALSE(callback(id, true));
        // A single 1 for two answers: the first ran the function, the second found no callback.
        EXPECT_EQ(run("log.splice(0)"), "[1]");
    }
    // Ids that name nothing, or are no integer.
    EXPECT_FALSE(callback(1 << 30, true));
    // The id is a double far beyond the range of an int, and must be turned down instead of
    // converted.
    CefRefPtr<CefListValue> args = CefListValue::Create();
    args->SetDouble(0, 1e300);
    EXPECT_FALSE(handler->OnProcessMessageReceived(browser, main, PID_BROWSER, message("zov_v8_callback", args)));
    // A message without arguments has no id to read and is refused in the same way, as is an
    // unknown message name.
    EXPECT_FALSE(handler->OnProcessMessageReceived(browser, main, PID_BROWSER, message("zov_v8_callback")));
    EXPECT_FALSE(handler->OnProcessMessageReceived(browser, main, PID_BROWSER, message("OnAnything")));
}

TEST_F(ZovExtensionTest, the_application_calls_the_main_frames_global_functions)
{
    // answer notes its this value and two arguments, then returns the entry that kind names. Kinds
    // u, zero, no and empty are all falsy, which separates undefined from a real but empty result.
    run("var seen = []; function answer(kind, a, b) { seen.push([this === globalThis, a, b]);"
        " return {u: undefined, zero: 0, no: false, empty: '', list: [a, b]}[kind]; }"
        "function thrower() { throw new Error('no'); } var notAFunction = 5;");
    const struct {
        const char *kind;
        const char *answered; // "" for no answer
    } cases[] = {
        {"u", ""},
        {"zero", "zov_v8_message_return_value [9, 0]"},
        {"no", "zov_v8_message_return_value [9, false]"},
        {"empty", R"(zov_v8_message_return_value [9, ""])"},
        {"list", "zov_v8_message_return_value [9, [1, 2]]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        sent.clear();
        // Slots 2 to 4 become kind, a and b. The 9 is not passed to the function; it returns at
        // the head of the answer, so the application can match the two.
        CefRefPtr<CefListValue> args = list_of(9, "answer");
        args->SetString(2, c.kind);
        args->SetInt(3, 1);
        args->SetInt(4, 2);
        EXPECT_TRUE(page_call(args));
        // One entry proves one call, with the global object as this.
        EXPECT_EQ(run("seen.splice(0)"), "[[true,1,2]]");
        if (!*c.answered) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text(), c.answered);
    }
    sent.clear();
    // A function that throws counts as called, yet sends no return value. A global that is no
    // function, or is missing, gives false.
    EXPECT_TRUE(page_call(list_of(1, "thrower")));
    EXPECT_FALSE(page_call(list_of(1, "notAFunction")));
    EXPECT_FALSE(page_call(list_of(1, "missing")));
    // An id given as text is refused before the call; the count of seen at the end would otherwise
    // be one higher.
    CefRefPtr<CefListValue> bad = CefListValue::Create();
    bad->SetString(0, "1");
    bad->SetString(1, "answer");
    EXPECT_FALSE(page_call(bad));
    EXPECT_TRUE(sent.empty());

    // A handler of an inner frame calls the main frame's function too.
    CefRefPtr<ZovExtensionV8Handler> other = new ZovExtensionV8Handler(browser, inner, innerContext, false);
    // Both frames now have an answer function. This one returns 'inner', so a 0 coming back can
    // only be the main frame's.
    eval(innerContext, "function answer() { return 'inner'; }");
    CefRefPtr<CefListValue> zero = list_of(2, "answer");
    zero->SetString(2, "zero");
    // Sent to the inner frame's handler, which looks the name up in the browser's main frame.
    EXPECT_TRUE(page_call(zero, other.get()));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text(), "zov_v8_message_return_value [2, 0]");
    EXPECT_EQ(run("seen.length"), "1");

    // A browser without a main frame context calls nothing.
    CefRefPtr<CefBrowser> elsewhere = new CefBrowser(5);
    EXPECT_FALSE(handler->OnProcessMessageReceived(elsewhere, nullptr, PID_BROWSER,
                                                   message("zov_v8_message", list_of(3, "answer"))));
}

TEST_F(ZovExtensionTest, functions_outliving_their_handler_do_nothing)
{
    // Script may hold a function in a variable of its own, so it can outlive both the zov property
    // and the handler.
    run("var keep = zov.getTheme;");
    handler = nullptr;
    // One call goes through the kept function and one through zov itself. The closing string shows
    // that neither threw.
    EXPECT_EQ(run("keep(record); zov.outlet(1); 'still here'"), "\"still here\"");
    EXPECT_TRUE(sent.empty());
}

}
