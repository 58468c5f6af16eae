// The application side of the page objects against a browser of the test's
// own whose main frame records every message sent to the page: the page's
// queries and requests, their error answers, dictionaries the test
// registers, the box's messages handed to the page, the colour theme, the
// version, dragged and dropped files and the open dialog (answered here).
#include "web/zov_cef_bindings_browser.h"

#include "app/platform/file_panels.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "web/cef_conversions.h"
#include "web/zov_cef_client.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jdialog.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// ---- What the dialog and the theme answer ----

struct chosen_item {
    std::string folder;
    // An empty name also makes the stub below mark the item as a folder, so `{"/tmp/x/sub", ""}`
    // stands for the folder `sub` and `{"/tmp/x", "a.txt"}` for a file in `x`.
    std::string file; // empty for a folder
    // When set, the item's path is never filled in and stays zero, which is how a test gets an
    // item whose folder cannot be resolved.
    bool absent_folder = false;
};
// Returned as it stands by the dialog below. Only 0 makes it build a list from `s_chosen`; with
// any other value the caller gets a null list.
long s_dialog_answer = 1; // cancelled
std::vector<chosen_item> s_chosen;
bool s_theme_made = true;
// Holds the flags of the last theme request. SetUp puts back -1, so a test can tell "never asked"
// from a real value.
long s_theme_flags = -1;

}

// Stands in for the file dialog, so no window opens and the answer is set by the test. The list it
// returns is new on each call and nothing here keeps a pointer to it, so it belongs to the caller.
extern "C" long jdialog_choosefilesandfolders(t_object **list, short)
{
    *list = nullptr;
    if (s_dialog_answer != 0)
        return s_dialog_answer;
    linklist *chosen = linklist_new();
    // The items are plain `sysmem` blocks and not objects. The flag tells the list so; without it,
    // freeing the list would treat each block as an object.
    linklist_flags(chosen, CONTAINER_FLAG_MEMORY);
    for (const chosen_item &c : s_chosen) {
        // The cleared block matters: an item with `absent_folder` keeps path 0 because nothing
        // writes to it afterwards.
        auto *item = static_cast<t_panel_item *>(sysmem_newptrclear(sizeof(t_panel_item)));
        char ignored[MAX_PATH_CHARS];
        if (!c.absent_folder)
            path_frompathname(c.folder.c_str(), &item->path, ignored);
        // A name longer than the field is cut and still terminated, so the item never overruns.
        std::snprintf(item->name, sizeof item->name, "%s", c.file.c_str());
        item->type = c.file.empty() ? 0x666f6c64 : 0;
        linklist_append(chosen, item);
    }
    *list = reinterpret_cast<t_object *>(chosen);
    return 0;
}

extern "C" t_dictionary *jcolor_create_current_theme_dictionary(long flags)
{
    // Recorded before the early return, so the flags can be checked even when the theme is set to
    // fail.
    s_theme_flags = flags;
    if (!s_theme_made)
        return nullptr;
    // A fresh dictionary for each request, with no pointer kept here: whoever asked for the theme
    // has to free it.
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym("dusk"));
    return d;
}

namespace {

// ---- The page's side: a main frame that records what is sent ----

class RecordingFrame : public CefFrame {
public:
    CefString GetIdentifier() const override { return "main"; }
    bool IsMain() const override { return true; }
    // Turns each message into one line of text, the name followed by its argument list, for
    // example `zov_v8_callback [5, true, {}]`. Tests compare these lines whole. A message aimed at
    // any process but the renderer gets a prefix, so it can't match an expected line by accident.
    void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) override
    {
        sent.push_back((target == PID_RENDERER ? "" : "(to the browser) ") + message->GetName() + " "
                       + CefListValueToString(message->GetArgumentList()));
    }
    std::vector<std::string> sent;
};

// ---- The view's owner: its outlet and its owner's "send" and "retval" ----

struct page_box {
    // Has to stay the first member: the kernel and the client handle the box through a `t_object`
    // pointer, and the handlers below cast it back to `page_box`.
    t_object ob;
    // Read by name through the "owner" attribute registered in `box_class`. Tests change the field
    // directly, to null or back to the box itself.
    t_object *owner;
    // Points to the fixture's vector instead of holding one, because `object_alloc` hands out raw
    // memory and runs no C++ constructor.
    std::vector<std::string> *events;
};

// Puts a space before every atom, so the result can be glued straight onto a message name: the
// atoms 1 and `x` give " 1 x", and "outlet" becomes "outlet 1 x". No atoms give an empty text.
// Floats print with six decimals, and an object shows as its class name in angle brackets.
std::string atoms_text(long argc, const t_atom *argv)
{
    std::string text;
    for (long i = 0; i < argc; ++i) {
        const t_atom *a = argv + i;
        text += " ";
        if (a->a_type == ATOM_LONG)
            text += std::to_string(atom_getlong(a));
        else if (a->a_type == ATOM_FLOAT)
            text += std::to_string(atom_getfloat(a));
        else if (a->a_type == ATOM_SYMBOL)
            text += atom_getsym(a)->s_name;
        else if (a->a_type == ATOM_OBJECT)
            text += std::string("<") + object_classname(a->a_w.w_obj)->s_name + ">";
    }
    return text;
}

void box_v8_outlet(page_box *x, long argc, t_atom *argv)
{
    x->events->push_back("outlet" + atoms_text(argc, argv));
}
void box_send(page_box *x, long argc, t_atom *argv)
{
    x->events->push_back("send" + atoms_text(argc, argv));
}
// The id arrives as a parameter of its own, ahead of the atoms, so id 6 with the single value 0 is
// recorded as "retval 6 0".
void box_retval(page_box *x, long id, long argc, t_atom *argv)
{
    x->events->push_back("retval " + std::to_string(id) + atoms_text(argc, argv));
}

t_class *box_class()
{
    // Built on the first call and kept for the whole process, so the class is registered once
    // however many tests allocate a box.
    static t_class *c = [] {
        // The class has neither a constructor nor a free function. SetUp therefore allocates the
        // box directly and must fill in `owner` and `events` itself before any message can arrive.
        t_class *made = class_new("pagebindingstestbox", nullptr, nullptr, sizeof(page_box), nullptr, 0);
        class_addmethod(made, fn_cast<method>(box_v8_outlet), "v8_outlet", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(box_send), "send", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(box_retval), "retval", ATOM_PRIVATE, 0);
        class_addattr(made, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr, offsetof(page_box, owner)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// ---- Values ----

CefRefPtr<CefValue> list_of(std::initializer_list<CefRefPtr<CefValue>> items)
{
    // With no items this still gives a value that holds an empty list. That differs from a value
    // that is no list at all, and the query cases below test both.
    CefRefPtr<CefListValue> list = CefListValue::Create();
    size_t i = 0;
    for (const auto &item : items)
        list->SetValue(i++, item);
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetList(list);
    return v;
}
CefRefPtr<CefValue> int_value(int n)
{
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetInt(n);
    return v;
}
CefRefPtr<CefValue> string_value(const std::string &s)
{
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetString(s);
    return v;
}
CefRefPtr<CefValue> dict_value(const std::string &key, const std::string &text)
{
    CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
    d->SetString(key, text);
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetDictionary(d);
    return v;
}

// Joins a real client to a box and a recording frame. Tests push messages in through `page_sends`,
// then read what went back to the page from `frame->sent` and what reached the box from `events`.
// Everything is built anew for each test.
class PageBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the class, the symbols and the dictionary made below all need a
        // running kernel.
        kernel_init();
        box = static_cast<page_box *>(object_alloc(box_class()));
        // The box is its own owner, so "send" and "retval", which go to the owner, end up in the
        // same `events` list as "outlet" and their order can be compared.
        box->owner = &box->ob;
        box->events = &events;
        // The client is given the bare address of the box. TearDown has to cut that link before it
        // frees the box.
        client = new ZovCefClient(nullptr, &box->ob, false);
        frame = new RecordingFrame();
        browser = new CefBrowser(7, frame);
        client->OnAfterCreated(browser);
        // A registered dictionary the page can read and replace.
        named = dictionary_new();
        dictionary_appendlong(named, gensym("k"), 1);
        dictionary_appendsym(named, gensym("old"), gensym("value"));
        t_symbol *name = gensym("pagebindingsdict");
        dictobj_register(named, &name);
        // These are globals shared by all tests in the process, so what one test sets would
        // otherwise leak into the next.
        s_dialog_answer = 1;
        s_chosen.clear();
        s_theme_made = true;
        s_theme_flags = -1;
    }
    void TearDown() override
    {
        // Undoes SetUp from the outside in: the browser goes first, then the link to the box, then
        // the client. Only then are the dictionary and the box freed, so the client can't reach
        // either of them after that.
        client->OnBeforeClose(browser);
        client->ClearClientDelegate();
        client = nullptr;
        object_free(named);
        object_free(box);
    }

    // The page sends a message; what the bindings said of it.
    bool page_sends(const std::string &name, std::initializer_list<CefRefPtr<CefValue>> args)
    {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
        size_t i = 0;
        for (const auto &a : args)
            message->GetArgumentList()->SetValue(i++, a);
        return client->OnProcessMessageReceived(browser, frame, PID_RENDERER, message);
    }
    // Empties the record as it returns it, so each expectation covers just the messages since the
    // previous call. An unexpected extra message shows up in the next comparison.
    std::vector<std::string> sent_and_clear()
    {
        std::vector<std::string> s = frame->sent;
        frame->sent.clear();
        return s;
    }
    // Converts with the bindings' own function and prints in the recorder's format, so a stored
    // dictionary and one sent to the page can be compared with the same text.
    std::string dict_text(t_dictionary *d)
    {
        CefRefPtr<CefDictionaryValue> v = CefDictionaryValue::Create();
        SetDictionaryFromZovDictionary(d, v);
        return CefDictionaryValueToString(v);
    }

    page_box *box = nullptr;
    std::vector<std::string> events;
    CefRefPtr<ZovCefClient> client;
    CefRefPtr<RecordingFrame> frame;
    CefRefPtr<CefBrowser> browser;
    t_dictionary *named = nullptr;
};

using strings = std::vector<std::string>;

// ---- Queries of window.ZovAPI ----

TEST_F(PageBindingsTest, every_query_is_answered_once_with_its_success_and_result)
{
    // Each query carries an id, a request name and its arguments; the answer is `[id, success,
    // result]`. In the first case id 3 with "outlet" and `[1, "x"]` gives the answer `[3, true,
    // null]` and the box event "outlet 1 x". A failure has false in the middle, with either null
    // or a text saying why.
    const struct {
        const char *what;
        const char *request;
        CefRefPtr<CefValue> args;
        std::string answer;
        strings box_events;
        strings console;
    } cases[] = {
        {"values out of the box", "outlet", list_of({int_value(1), string_value("x")}), "[3, true, null]",
         {"outlet 1 x"}, {}},
        {"an outlet without values", "outlet", list_of({}), "[3, false, null]", {}, {}},
        {"an outlet with a value that is no list", "outlet", int_value(1), "[3, false, null]", {}, {}},
        {"a post is never a format", "post", list_of({string_value("50%d done")}), "[3, true, null]", {},
         {"\"50%d done\""}},
        {"several values are posted as their list", "error", list_of({int_value(1), int_value(2)}),
         "[3, true, null]", {}, {"[1, 2]"}},
        {"one value that is no list is posted as it stands", "warn", string_value("alone"), "[3, true, null]", {},
         {"\"alone\""}},
        {"a registered dictionary", "getDict", list_of({string_value("pagebindingsdict")}),
         "[3, true, {\"k\" : 1, \"old\" : \"value\"}]", {}, {}},
        {"an unknown dictionary", "getDict", list_of({string_value("nosuchdict")}),
         "[3, false, \"unknown dictionary nosuchdict\"]", {}, {}},
        {"a dictionary without its name", "getDict", list_of({}), "[3, false, \"getDict: bad argument\"]", {}, {}},
        {"a dictionary named by a number", "getDict", list_of({int_value(4)}), "[3, false, \"getDict: bad argument\"]",
         {}, {}},
        {"a content that is no dictionary", "setDict", list_of({string_value("pagebindingsdict"), int_value(5)}),
         "[3, false, \"setDict: bad arguments, needs name and dictionary value\"]", {}, {}},
        {"a new content for an unknown name", "setDict", list_of({string_value("nosuchdict"), dict_value("a", "b")}),
         "[3, false, \"unknown dictionary nosuchdict\"]", {}, {}},
        {"a request the application does not serve", "updateDict", list_of({}), "[3, false, null]", {}, {}},
    };
    for (const auto &c : cases) {
        // A new capture for each case, so only that case's console lines are compared.
        console_capture console;
        events.clear();
        // The message counts as taken even when the request fails or is not served. The failure is
        // told to the page in the answer, not by this result.
        EXPECT_TRUE(page_sends("sendQueryToBrowser", {int_value(3), string_value(c.request), c.args})) << c.what;
        // Compares with a list of exactly one line, so a second answer to the same query fails the
        // test just as a missing one does.
        EXPECT_EQ(sent_and_clear(), strings{"sendQueryToRenderer " + c.answer}) << c.what;
        EXPECT_EQ(events, c.box_events) << c.what;
        EXPECT_EQ(console.texts(), c.console) << c.what;
    }
    EXPECT_EQ(dict_text(named), "{\"k\" : 1, \"old\" : \"value\"}") << "nothing replaced it";
}

TEST_F(PageBindingsTest, console_queries_post_at_their_levels)
{
    console_capture console;
    for (const char *request : {"post", "error", "warn"})
        page_sends("sendQueryToBrowser", {int_value(0), string_value(request), list_of({string_value(request)})});
    const std::vector<console_row> rows = console.rows();
    // Stops the test on a wrong count, since the checks below index the rows directly.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, 0);
    EXPECT_EQ(rows[1].kind, 1);
    EXPECT_EQ(rows[2].kind, 2);
    for (const console_row &row : rows)
        EXPECT_EQ(row.object, nullptr);
}

TEST_F(PageBindingsTest, a_replaced_dictionary_holds_exactly_the_new_content)
{
    page_sends("sendQueryToBrowser", {int_value(8), string_value("setDict"),
                                      list_of({string_value("pagebindingsdict"), dict_value("a", "b")})});
    EXPECT_EQ(sent_and_clear(), strings{"sendQueryToRenderer [8, true, {\"a\" : \"b\"}]"});
    // `named` is still the pointer made in SetUp, so the content was exchanged inside the
    // registered dictionary. Both "k" and "old" are gone: this is a replacement, not a merge.
    EXPECT_EQ(dict_text(named), "{\"a\" : \"b\"}");
}

TEST_F(PageBindingsTest, a_query_without_a_view_owner_succeeds_and_nothing_leaves)
{
    client->ClearClientDelegate();
    page_sends("sendQueryToBrowser", {int_value(2), string_value("outlet"), list_of({int_value(1)})});
    // The query still reports success although no box was there to receive the value.
    EXPECT_EQ(sent_and_clear(), strings{"sendQueryToRenderer [2, true, null]"});
    EXPECT_TRUE(events.empty());
}

TEST_F(PageBindingsTest, a_dictionary_sent_out_of_the_box_leaves_by_name)
{
    page_sends("sendQueryToBrowser", {int_value(2), string_value("outlet"), list_of({dict_value("a", "b")})});
    ASSERT_EQ(events.size(), 1u);
    // The box gets two atoms, the word "dictionary" and a name. The test doesn't fix the name, so
    // any text without spaces is accepted.
    EXPECT_TRUE(std::regex_match(events[0], std::regex("outlet dictionary \\S+"))) << events[0];
}

// ---- Requests of window.zov ----

TEST_F(PageBindingsTest, only_the_four_page_requests_are_taken_whatever_their_arguments)
{
    // `taken` is only the value returned to the browser, not a sign that the message has an
    // effect. "zov_getTheme_call" returns false here, yet the theme test below gets an answer to
    // it.
    const struct {
        const char *name;
        bool taken;
    } cases[] = {
        {"zov_getDict_call", true},          {"zov_setDict_call", true},       {"zov_outlet_call", true},
        {"zov_bindInlet_call", true},        {"sendQueryToBrowser", true},     {"zov_getZovVersion_call", false},
        {"zov_getTheme_call", false},        {"zov_onThemeChange_call", false}, {"zov_send_call", false},
        {"zov_v8_message_return_value", false}, {"zov_unknown_call", false},  {"", false},
    };
    for (const auto &c : cases) {
        // Sent without arguments, so what is returned can depend on the name alone.
        EXPECT_EQ(page_sends(c.name, {}), c.taken) << c.name;
        sent_and_clear();
    }
}

TEST_F(PageBindingsTest, dictionary_requests_answer_by_callback_and_change_only_registered_ones)
{
    EXPECT_TRUE(page_sends("zov_getDict_call", {int_value(4), string_value("pagebindingsdict")}));
    // An unknown name gets an empty dictionary with true here, unlike the "getDict" query, which
    // answers false with an error text.
    EXPECT_TRUE(page_sends("zov_getDict_call", {int_value(5), string_value("nosuchdict")}));
    EXPECT_EQ(sent_and_clear(), (strings{"zov_v8_callback [4, true, {\"k\" : 1, \"old\" : \"value\"}]",
                                         "zov_v8_callback [5, true, {}]"}));
    // Requests that fail their tests are never answered.
    page_sends("zov_getDict_call", {string_value("4"), string_value("pagebindingsdict")});
    // Of these three requests, one has a text as its id, one has no name and one has a number for
    // a name.
    page_sends("zov_getDict_call", {int_value(4)});
    page_sends("zov_getDict_call", {int_value(4), int_value(9)});
    EXPECT_TRUE(sent_and_clear().empty());

    page_sends("zov_setDict_call", {string_value("pagebindingsdict"), string_value("not a dictionary")});
    page_sends("zov_setDict_call", {string_value("newdict"), dict_value("a", "b")});
    EXPECT_EQ(dict_text(named), "{\"k\" : 1, \"old\" : \"value\"}");
    // The lookup would take a reference if it found something. It is expected to return null, so
    // there is nothing to release.
    EXPECT_EQ(dictobj_findregistered_retain(gensym("newdict")), nullptr) << "no dictionary for a new name";
    page_sends("zov_setDict_call", {string_value("pagebindingsdict"), dict_value("a", "b")});
    EXPECT_EQ(dict_text(named), "{\"a\" : \"b\"}");
    EXPECT_TRUE(sent_and_clear().empty()) << "a replacement is not answered";
}

TEST_F(PageBindingsTest, page_values_leave_the_box_and_go_to_its_owner)
{
    page_sends("zov_outlet_call", {int_value(1), string_value("x")});
    page_sends("zov_outlet_call", {});
    page_sends("zov_send_call", {string_value("hello"), int_value(2)});
    page_sends("zov_send_call", {});
    page_sends("zov_onCodeChange_call", {string_value("code"), string_value("text")});
    page_sends("zov_v8_message_return_value", {int_value(6), int_value(0)});
    page_sends("zov_v8_message_return_value", {string_value("6"), int_value(0)});
    page_sends("zov_v8_message_return_value", {int_value(6)});
    // Eight messages leave four events. The outlet and send calls without values add nothing, and
    // neither do the return value with a text as its id and the one with no value after the id.
    EXPECT_EQ(events, (strings{"outlet 1 x", "send hello 2", "send code text", "retval 6 0"}));
    EXPECT_TRUE(sent_and_clear().empty());

    // Without an owner the owner's messages go nowhere; without the view's
    // owner nothing does.
    events.clear();
    // "outlet" is sent to the box itself and still arrives; "send" and "retval" look up the owner
    // and find none.
    box->owner = nullptr;
    page_sends("zov_send_call", {string_value("hello")});
    page_sends("zov_v8_message_return_value", {int_value(6), int_value(0)});
    page_sends("zov_outlet_call", {int_value(1)});
    EXPECT_EQ(events, strings{"outlet 1"});
    events.clear();
    // Put back so that the missing link to the box is the only reason the next messages are lost.
    box->owner = &box->ob;
    client->ClearClientDelegate();
    page_sends("zov_outlet_call", {int_value(1)});
    page_sends("zov_send_call", {string_value("hello")});
    EXPECT_TRUE(events.empty());
}

TEST_F(PageBindingsTest, the_version_text_names_this_build_and_platform)
{
    page_sends("zov_getZovVersion_call", {int_value(11)});
    // Without a callback id there is nothing to answer to, hence the single message expected
    // below.
    page_sends("zov_getZovVersion_call", {});
    const strings sent = sent_and_clear();
    ASSERT_EQ(sent.size(), 1u);
    const std::string start = std::string("zov_v8_callback [11, true, \"Version ") + zov_core_version_text() + " (";
    // `rfind` from position 0 can match only at the very start, which makes this a prefix test.
    // The text between the version and the platform is left open.
    EXPECT_EQ(sent[0].rfind(start, 0), 0u) << sent[0];
    EXPECT_TRUE(std::regex_match(sent[0], std::regex(".*\\) \\(x64 linux\\)\"\\]"))) << sent[0];
}

TEST_F(PageBindingsTest, dropped_files_are_read_once_and_dragged_files_stay)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pagebindings_drag";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.txt") << "a";
    CefRefPtr<CefDragData> drag = CefDragData::Create();
    drag->AddFile((dir / "a.txt").string());
    client->OnDragEnter(drag, 0);
    // The list is sent as one text and not as a list value. The recorder doesn't escape the quotes
    // inside it, so they appear here as they are.
    const std::string list = "[ { \"kind\" : \"file\", \"path\" : \"" + (dir / "a.txt").string() + "\" } ]";

    page_sends("zov_getDraggedFiles_call", {int_value(1)});
    page_sends("zov_getDraggedFiles_call", {int_value(2)});
    // An extra argument makes the request invalid and it gets no answer, so id 2 appears only once
    // below. Asking for the dragged files twice gives the same list; asking for the dropped files
    // empties it, and id 4 gets an empty text.
    page_sends("zov_getDraggedFiles_call", {int_value(2), int_value(3)});
    page_sends("zov_getDroppedFiles_call", {int_value(3)});
    page_sends("zov_getDroppedFiles_call", {int_value(4)});
    EXPECT_EQ(sent_and_clear(), (strings{"zov_v8_callback [1, true, \"" + list + "\"]",
                                         "zov_v8_callback [2, true, \"" + list + "\"]",
                                         "zov_v8_callback [3, true, \"" + list + "\"]",
                                         "zov_v8_callback [4, true, \"\"]"}));
    std::filesystem::remove_all(dir);
}

TEST_F(PageBindingsTest, the_open_dialogs_answer_the_chosen_items_in_order)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pagebindings_dialog";
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "a.txt") << "a";
    // Paths in the file database's form: the volume, then the folders.
    const struct {
        const char *what;
        long answer;
        std::vector<chosen_item> chosen;
        std::string text;
    } cases[] = {
        {"cancelled", 1, {}, "[  ]"},
        {"a file then a folder", 0, {{dir.string(), "a.txt"}, {(dir / "sub").string(), ""}},
         "[ { \"kind\" : \"file\", \"path\" : \"Disk:" + (dir / "a.txt").string()
             + "\" }, { \"kind\" : \"folder\", \"path\" : \"Disk:" + (dir / "sub").string() + "\" } ]"},
        {"an item without a folder is left out", 0, {{"", "lost.txt", true}, {dir.string(), "a.txt"}},
         "[ { \"kind\" : \"file\", \"path\" : \"Disk:" + (dir / "a.txt").string() + "\" } ]"},
    };
    for (const auto &c : cases) {
        s_dialog_answer = c.answer;
        s_chosen = c.chosen;
        // Both requests end in the same stubbed dialog, so one expected text serves for the two.
        for (const char *request : {"zov_openFileDialog_call", "zov_openFolderDialog_call"}) {
            page_sends(request, {int_value(9)});
            EXPECT_EQ(sent_and_clear(), strings{"zov_v8_callback [9, true, \"" + c.text + "\"]"}) << c.what << " " << request;
        }
    }
    std::filesystem::remove_all(dir);
}

// ---- The colour theme ----

TEST_F(PageBindingsTest, the_theme_is_sent_on_request_and_an_unbuilt_theme_is_empty)
{
    page_sends("zov_getTheme_call", {int_value(12)});
    EXPECT_EQ(s_theme_flags, 2) << "style defaults included";
    s_theme_made = false;
    page_sends("zov_getTheme_call", {int_value(13)});
    // One argument too many: no answer, which is why two lines are expected for three requests.
    page_sends("zov_getTheme_call", {int_value(13), int_value(1)});
    EXPECT_EQ(sent_and_clear(), (strings{"zov_v8_callback [12, true, {\"name\" : \"dusk\"}]",
                                         "zov_v8_callback [13, true, {}]"}));
}

TEST_F(PageBindingsTest, a_new_theme_callback_replaces_the_old_which_the_page_drops)
{
    ZovCefJSBindingsBrowserProcess &bindings = client->GetBindings();
    EXPECT_FALSE(bindings.ThemeChangeRegistered());
    // Registering only stores the id. Nothing is sent until a theme is pushed through
    // `SendCurrentTheme`.
    page_sends("zov_onThemeChange_call", {int_value(20)});
    EXPECT_TRUE(sent_and_clear().empty()) << "the page gets the theme at the next change";
    page_sends("zov_onThemeChange_call", {int_value(21)});
    // The page is told to drop the callback that was replaced, since id 20 will not be called
    // again.
    EXPECT_EQ(sent_and_clear(), strings{"zov_remove_v8_callback [20]"});
    EXPECT_TRUE(bindings.ThemeChangeRegistered());
    EXPECT_EQ(bindings.ThemeChangeCallbackId(), 21);
    // The false comes out as the second value of the message. Callbacks that are called again and
    // again, such as this one and the bound inlets, carry false there, while single answers carry
    // true.
    bindings.SendCurrentTheme(client->GetBrowser(), bindings.ThemeChangeCallbackId(), false);
    EXPECT_EQ(sent_and_clear(), strings{"zov_v8_callback [21, false, {\"name\" : \"dusk\"}]"});
    // A request without an id removes the registration, and the page is told to drop id 21.
    page_sends("zov_onThemeChange_call", {});
    EXPECT_EQ(sent_and_clear(), strings{"zov_remove_v8_callback [21]"});
    EXPECT_FALSE(bindings.ThemeChangeRegistered());
}

// ---- The box's messages to the page ----

TEST_F(PageBindingsTest, a_message_reaches_the_last_bound_callback_and_the_handlers)
{
    EXPECT_TRUE(page_sends("zov_bindInlet_call", {int_value(30), string_value("foo")}));
    // Binding the same name again replaces id 30 with 31. Unlike a theme callback, the old one is
    // dropped without a message to the page.
    EXPECT_TRUE(page_sends("zov_bindInlet_call", {int_value(31), string_value("foo")}));
    EXPECT_TRUE(page_sends("zov_bindInlet_call", {int_value(32)})) << "too few: ignored";
    t_atom av[3];
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 2.5);
    atom_setsym(av + 2, gensym("three"));
    // A bound name gives two messages, in this order: the callback with the values alone, then
    // "OnAnything" with the name put in front of them. "bar" has no callback, so only the second
    // kind is sent for it.
    client->GetBindings().OnAnything(gensym("foo"), 3, av);
    client->GetBindings().OnAnything(gensym("bar"), 0, nullptr);
    client->GetBindings().OnAnything(gensym(""), 1, av);
    EXPECT_EQ(sent_and_clear(), (strings{"zov_v8_callback [31, false, 1, 2.500000, \"three\"]",
                                         "OnAnything [\"foo\", 1, 2.500000, \"three\"]", "OnAnything [\"bar\"]",
                                         "OnAnything [\"\", 1]"}));
}

TEST_F(PageBindingsTest, registered_dictionaries_reach_the_handlers_as_dictionaries)
{
    page_sends("zov_bindInlet_call", {int_value(40), string_value("take")});
    const struct {
        const char *what;
        const char *name;
        std::string handlers;
    } cases[] = {
        {"registered", "pagebindingsdict", "[\"take\", 7, {\"k\" : 1, \"old\" : \"value\"}, \"end\"]"},
        {"not registered", "nosuchdict", "[\"take\", 7, \"dictionary\", \"nosuchdict\", \"end\"]"},
    };
    // The callback gets the words "dictionary" and the name unchanged, while the handlers get the
    // content in their place. For a registered name the atoms 7, "dictionary", name, "end" become
    // the three values 7, `{...}`, "end"; for an unknown name all four stay.
    for (const auto &c : cases) {
        t_atom av[4];
        atom_setlong(av, 7);
        atom_setsym(av + 1, _sym_dictionary);
        atom_setsym(av + 2, gensym(c.name));
        atom_setsym(av + 3, gensym("end"));
        client->GetBindings().OnAnything(gensym("take"), 4, av);
        EXPECT_EQ(sent_and_clear(), (strings{"zov_v8_callback [40, false, 7, \"dictionary\", \"" + std::string(c.name)
                                                 + "\", \"end\"]",
                                             "OnAnything " + c.handlers}))
            << c.what;
    }
    // The reference taken for the page went back: the test's is the last.
    t_dictionary *d = dictobj_findregistered_retain(gensym("pagebindingsdict"));
    ASSERT_EQ(d, named);
    // Gives back the reference the lookup just took, so that TearDown frees the dictionary as its
    // last holder.
    dictobj_release(d);
    // A trailing "dictionary" is a plain symbol.
    t_atom tail;
    atom_setsym(&tail, _sym_dictionary);
    client->GetBindings().OnAnything(gensym("x"), 1, &tail);
    EXPECT_EQ(sent_and_clear(), strings{"OnAnything [\"x\", \"dictionary\"]"});
}

TEST_F(PageBindingsTest, an_object_that_came_with_the_message_stays_the_senders)
{
    t_dictionary *own = dictionary_new();
    dictionary_appendlong(own, gensym("n"), 3);
    t_atom a;
    atom_setobj(&a, own);
    client->GetBindings().OnAnything(gensym("obj"), 1, &a);
    EXPECT_EQ(sent_and_clear(), strings{"OnAnything [\"obj\", {\"n\" : 3}]"});
    // The content is still there after the message, so the page was given a copy and the sender
    // must free its own dictionary, as the next line does.
    EXPECT_EQ(dict_text(own), "{\"n\" : 3}");
    object_free(own);
}

TEST_F(PageBindingsTest, without_a_browser_the_box_messages_go_nowhere)
{
    page_sends("zov_bindInlet_call", {int_value(50), string_value("foo")});
    // With the browser gone, both the callback bound above and the general handlers stay silent.
    client->OnBeforeClose(browser);
    client->GetBindings().OnAnything(gensym("foo"), 0, nullptr);
    EXPECT_TRUE(sent_and_clear().empty());
    // Attaches the browser again so that the `OnBeforeClose` in TearDown has one to close.
    client->OnAfterCreated(browser);
}

}
