// The web-view box in a patcher shown by a patcher view, over the real
// engine and pages from loopback: what it sends out of its outlet as pages
// load, the address and title it keeps, its history list, links to the
// application's schemes clicked by a script, page values, the find bar, its
// record and texts, and what it hands the page's objects (the test's
// web-process extension echoes that to the owner).
#include "web/box/cweb.h"
#include "web/cweb.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/audio/zovaudio_offline.h"
#include "support/atom_builders.h"
#include "support/http_test_server.h"
#include "support/message_loop_wait.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "support/refpage_lookup.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/patcherview.h"
#include "web/cef_library.h"
#include "web/view/cef_component.h"
#include "web/zov_cef_bindings_browser.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/audio.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

std::string page(const std::string &title, const std::string &body = "")
{
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// Stands in for the application object (bound to "zov"): records the typed
// messages it gets, and for a patcher view's find bar: its text, result and
// enablement.
struct stand_in {
    t_object ob;
    t_object *findmaster;
    std::vector<std::string> *heard;
};

std::string atoms_text(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += " ";
        switch (atom_gettype(av + i)) {
        case ATOM_LONG: out += std::to_string(atom_getlong(av + i)); break;
        case ATOM_FLOAT: out += "f" + std::to_string(atom_getfloat(av + i)); break;
        case ATOM_SYMBOL: out += "'" + std::string(atom_getsym(av + i)->s_name) + "'"; break;
        default: out += "?";
        }
    }
    return out;
}

void stand_in_anything(stand_in *x, t_symbol *s, long ac, t_atom *av)
{
    x->heard->push_back(std::string(s->s_name) + (ac ? " " + atoms_text(ac, av) : ""));
}
std::string s_findtext;
void stand_in_getfindtext(stand_in *, char **text)
{
    *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(s_findtext.size() + 1)));
    std::copy(s_findtext.c_str(), s_findtext.c_str() + s_findtext.size() + 1, *text);
}
void stand_in_result(stand_in *x, const char *text) { x->heard->push_back(std::string("result ") + text); }
void stand_in_enable(stand_in *x, long on) { x->heard->push_back("enable " + std::to_string(on)); }
void stand_in_done(stand_in *x) { x->heard->push_back("done"); }
// The box's owner gets the page's answers; the stand-in also names the
// attribute an application notice is about.
void stand_in_retval(stand_in *x, long id, long ac, t_atom *av)
{
    x->heard->push_back("retval " + std::to_string(id) + " " + atoms_text(ac, av));
}
void *stand_in_getname(stand_in *) { return gensym("colortheme"); }
// What came back from the page, among the owner's other messages.
std::vector<std::string> answers(const std::vector<std::string> &heard)
{
    std::vector<std::string> out;
    for (const std::string &h : heard)
        if (h.rfind("retval ", 0) == 0)
            out.push_back(h);
    return out;
}

t_class *stand_in_class()
{
    static t_class *c = [] {
        t_class *made = class_new("cwebteststandin", nullptr, nullptr, sizeof(stand_in), nullptr, 0);
        class_addmethod(made, fn_cast<method>(stand_in_anything), "anything", ATOM_VARARGS, 0);
        class_addmethod(made, fn_cast<method>(stand_in_getfindtext), "getfindtext", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(stand_in_result), "setfindresult1text", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(stand_in_enable), "setfindenablement", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(stand_in_done), "finddoneclicked", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(stand_in_retval), "retval", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(stand_in_getname), "getname", ATOM_PRIVATE, 0);
        class_addattr(made, attr_offset_new("findmaster", _sym_object, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(stand_in, findmaster))));
        class_register(_sym_nobox, made);
        return made;
    }();
    return c;
}

// A box recording every message that reaches its inlet, typed or not.
void recorder_anything(test_box *x, t_symbol *s, long ac, t_atom *av)
{
    x->received->push_back(std::string(s->s_name) + (ac ? " " + atoms_text_of(ac, av) : ""));
}

void recorder_class()
{
    // Box flag 1: the recorder has its first inlet.
    t_class *c = test_box_class("cwebtestrecorder", 1);
    class_addmethod(c, fn_cast<method>(recorder_anything), "anything", ATOM_VARARGS, 0);
}

temp_home *s_home = nullptr;

class CwebBox : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        // The home's data folders hide the system's GSettings schemas, which
        // the engine's processes read.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        ui_services_init();
        ignore_x_errors();
        patcherview_initclass();
        recorder_class();
        // The audio bridge is a delivered bundle found by name; the box class
        // becomes a signal one through it.
        z_sysinit(0);
        jnewobj_initclass();
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        search_path_set({std::string(build ? build : ".") + "/app/bin/externals"});
        cweb_initclass();
        const cef_library_calls *engine = cef_library_open();
        ASSERT_TRUE(engine && engine->set_extensions_folder);
        engine->set_extensions_folder(ZOV_TEST_WEBEXT_FOLDER);
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    static void TearDownTestSuite()
    {
        zov_cef_shutdown();
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        remove_web_cache_lock();
        delete s_home;
    }

    void SetUp() override
    {
        for (const char *name : {"one", "two", "three", "four", "five"})
            server.set(std::string("/") + name, {200, page(name), {{"Content-Type", "text/html"}}});
        // The links open in a hidden frame: a scheme's empty answer would
        // replace the page they are on.
        server.set("/links", {200, page("links", "<iframe name=f style='display:none'></iframe>"
                                                 "<a id=m target=f href='zovmessage:hello/world%201/2.5'>m</a>"
                                                 "<a id=e target=f href='zovmessage:a\\/b/-12/1.2.3/7./'>e</a>"
                                                 "<a id=s target=f href='zovmessage:/a'>s</a>"
                                                 "<a id=d target=f href='zovmessage:a//b'>d</a>"
                                                 "<a id=z target=f href='zov:hello/1'>z</a>"),
                              {{"Content-Type", "text/html"}}});
        // The same links in the page itself, and a script that moves to one.
        server.set("/mainlinks", {200, page("mainlinks", "<a id=m href='zovmessage:kept/1'>m</a>"
                                                         "<a id=z href='zov:hello/2'>z</a>"
                                                         "<a id=j href='javascript:location.href=\"zovmessage:moved\"'>j</a>"),
                                  {{"Content-Type", "text/html"}}});
        server.set("/slash/", {200, page("slash"), {{"Content-Type", "text/html"}}});
        server.set("/words", {200, page("words", "abc one abc two abc three"), {{"Content-Type", "text/html"}}});
    }
    void TearDown() override
    {
        if (view)
            object_free(view);
        view = nullptr;
        patcher.reset();
        // The box goes with its patcher; its browser closes after it.
        EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
    }

    // A box of the class with the attributes ("@name value ..."), its
    // message outlet corded into a recorder, shown by a view.
    t_cweb *show(const char *classname, const std::string &attrs = "")
    {
        t_object *p = patcher->patcher();
        auto *box = reinterpret_cast<t_jbox *>(
            newobject_sprintf(p, "@zovclass %s @patching_rect 10 10 320 240 %s", classname, attrs.c_str()));
        if (!box)
            return nullptr;
        recorder = reinterpret_cast<test_box *>(
            newobject_sprintf(p, "@zovclass cwebtestrecorder @patching_rect 400 10 50 20"));
        // The message outlet stands right of a "veza~"'s two signal outlets.
        if (!patcher->cord(box, &recorder->box, outlet_count(box) - 1, 0))
            return nullptr;
        t_atom v[2];
        atom_setobj(v, p);
        atom_setsym(v + 1, gensym(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, v));
        patcherview_set_visible(view, 1);
        return reinterpret_cast<t_cweb *>(box);
    }
    static long outlet_count(t_jbox *box)
    {
        return static_cast<long>(object_attr_getlong(box, gensym("numoutlets")));
    }

    void send(t_cweb *x, const char *message, const std::string &arg)
    {
        t_atom a;
        atom_setsym(&a, gensym(arg.c_str()));
        object_method_typed(x, gensym(message), 1, &a, nullptr);
    }

    // Waits until the box's title is the given one and its page has loaded.
    ::testing::AssertionResult wait_for_page(t_cweb *x, const std::string &title)
    {
        if (pump_until([&] { pump_low_priority_queue(); return x->s_title == gensym(title.c_str()) ; }, 60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "title \"" << x->s_title->s_name << "\", not \"" << title << "\"";
    }

    bool heard(const std::string &message) const
    {
        const auto &got = *recorder->received;
        return std::find(got.begin(), got.end(), message) != got.end();
    }
    // Waits until the recorder has the message; the box's deferred work
    // runs from the main thread's queues.
    ::testing::AssertionResult wait_for(const std::string &message)
    {
        if (pump_until([&] { pump_low_priority_queue(); return heard(message); }, 60000))
            return ::testing::AssertionSuccess();
        std::string seen;
        for (const std::string &e : *recorder->received)
            seen += "\n  " + e;
        return ::testing::AssertionFailure() << "no \"" << message << "\" among:" << seen;
    }

    http_test_server server;
    std::unique_ptr<patcher_fixture> patcher = std::make_unique<patcher_fixture>();
    t_object *view = nullptr;
    test_box *recorder = nullptr;
};

TEST_F(CwebBox, a_new_box_has_its_record_size_and_texts)
{
    t_cweb *x = show("veza");
    ASSERT_NE(x, nullptr);
    t_rect r = {};
    jbox_get_patching_rect(&x->s_box.b_ob, &r);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 240);
    EXPECT_EQ(x->s_url, gensym(""));
    EXPECT_EQ(x->s_newsearch, 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("historysize")), 25);
    // One component in the one view, shown: the render mode is off-screen.
    ASSERT_EQ(x->s_parts->components.size(), 1u);
    EXPECT_TRUE(x->s_parts->components.front().second->isVisible());

    const struct {
        long io, index;
        const char *text;
    } rows[] = {{1, 0, "Control Input"}, {2, 0, "Status and Javascript Output"}};
    for (const auto &row : rows) {
        char text[512] = {};
        object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(row.io), reinterpret_cast<void *>(row.index),
                      text);
        EXPECT_STREQ(text, row.text) << row.io << " " << row.index;
    }
}

TEST_F(CwebBox, an_audio_box_puts_two_signal_outlets_left_of_its_message_outlet)
{
    t_cweb *x = show("veza~");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(outlet_count(&x->s_box), 3);
    const struct {
        long index;
        const char *text;
    } rows[] = {{0, "(signal) Audio Output"}, {1, "(signal) Audio Output"}, {2, "Status and Javascript Output"}};
    for (const auto &row : rows) {
        char text[512] = {};
        object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(row.index), text);
        EXPECT_STREQ(text, row.text) << row.index;
    }
    EXPECT_EQ(zov_test::refpage_through_lookup(&x->s_box.b_ob), "veza~");
}

TEST_F(CwebBox, a_loaded_page_is_reported_out_of_the_outlet)
{
    for (const char *classname : {"veza", "veza~"}) {
        SCOPED_TRACE(classname);
        t_cweb *x = show(classname);
        ASSERT_NE(x, nullptr);
        send(x, "read", server.url("/slash/"));
        ASSERT_TRUE(wait_for("onloadend i200"));
        ASSERT_TRUE(wait_for("title s:slash"));
        EXPECT_TRUE(heard("onloadstart"));
        // One trailing slash goes from the address.
        EXPECT_TRUE(heard("url s:" + server.url("/slash")));
        EXPECT_EQ(x->s_url, gensym(server.url("/slash/").c_str()));
        EXPECT_EQ(x->s_address, gensym(server.url("/slash").c_str()));

        // "read" with no argument empties the URL.
        object_method_typed(x, gensym("read"), 0, nullptr, nullptr);
        EXPECT_EQ(x->s_url, gensym(""));
        TearDown();
        patcher = std::make_unique<patcher_fixture>();
    }
}

TEST_F(CwebBox, the_history_keeps_the_newest_titled_pages_first_each_address_once)
{
    t_cweb *x = show("veza", "@history cwebtesthistory @historysize 3");
    ASSERT_NE(x, nullptr);
    for (const char *name : {"one", "two", "three", "four", "five", "three"}) {
        send(x, "read", server.url(std::string("/") + name));
        ASSERT_TRUE(wait_for_page(x, name));
        ASSERT_TRUE(pump_until([&] { return x->s_address == gensym(server.url(std::string("/") + name).c_str()); }, 60000));
    }
    t_dictionary *d = x->s_parts->history.dict;
    ASSERT_NE(d, nullptr);
    t_atomarray *list = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, gensym("history"), reinterpret_cast<t_object **>(&list)), 0);
    long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(list, &n, &av);
    std::vector<std::string> got;
    for (long i = 0; i < n; ++i) {
        auto *entry = static_cast<t_dictionary *>(atom_getobj(av + i));
        t_symbol *url = nullptr;
        t_symbol *title = nullptr;
        dictionary_getsym(entry, gensym("url"), &url);
        dictionary_getsym(entry, gensym("title"), &title);
        got.push_back(std::string(title ? title->s_name : "?") + " " + (url ? url->s_name : "?"));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"three " + server.url("/three"), "five " + server.url("/five"),
                                             "four " + server.url("/four")}));

    // Indexes outside the list do nothing; one inside loads its address.
    for (long i : {-1L, 3L, 1L}) {
        t_atom a;
        atom_setlong(&a, i);
        object_method_typed(x, gensym("gotohistory"), 1, &a, nullptr);
    }
    EXPECT_EQ(x->s_url, gensym(server.url("/five").c_str()));
    // Sizes outside 1..999 are ignored.
    for (long size : {0L, 1000L}) {
        object_attr_setlong(x, gensym("historysize"), size);
        EXPECT_EQ(object_attr_getlong(x, gensym("historysize")), 3) << size;
    }
}

TEST_F(CwebBox, links_to_the_application_schemes_become_messages)
{
    t_cweb *x = show("veza");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> app_heard;
    auto *app = static_cast<stand_in *>(object_alloc(stand_in_class()));
    app->heard = &app_heard;
    void *kept = gensym("zov")->s_thing;
    gensym("zov")->s_thing = &app->ob;

    const struct {
        const char *link;
        const char *message; // out of the outlet, or null: to the application
    } rows[] = {
        {"m", "zovmessage s:hello s:world 1 d2.5"},
        {"e", "zovmessage s:a\\/b i-12 s:1.2.3 d7"},
        {"s", "zovmessage s:/a"},
        {"d", "zovmessage s:a s: s:b"},
        {"z", nullptr},
    };
    send(x, "read", server.url("/links"));
    ASSERT_TRUE(wait_for("onloadend i200"));
    for (const auto &row : rows) {
        recorder->received->clear();
        send(x, "executejavascript", std::string("document.getElementById('") + row.link + "').click()");
        if (row.message) {
            EXPECT_TRUE(wait_for(row.message)) << row.link;
            continue;
        }
        EXPECT_TRUE(pump_until([&] { pump_low_priority_queue(); return !app_heard.empty(); }, 60000));
        EXPECT_EQ(app_heard, std::vector<std::string>{"hello 1"});
    }
    gensym("zov")->s_thing = kept;
    object_free(app);
}

// The schemes answer empty: followed in the page's own frame, or read by
// the box, they would replace the page the user was on. It stays, with its
// address and content, and nothing starts loading.
TEST_F(CwebBox, the_application_schemes_keep_the_page_they_are_used_from)
{
    t_cweb *x = show("veza");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> app_heard;
    auto *app = static_cast<stand_in *>(object_alloc(stand_in_class()));
    app->heard = &app_heard;
    void *kept = gensym("zov")->s_thing;
    gensym("zov")->s_thing = &app->ob;

    send(x, "read", server.url("/mainlinks"));
    ASSERT_TRUE(wait_for("onloadend i200"));
    ASSERT_TRUE(wait_for_page(x, "mainlinks"));
    t_symbol *const address = x->s_address;
    const struct {
        const char *what;
        std::string script; // run in the page; empty: the box reads `url`
        std::string url;
        const char *message; // out of the outlet, or null: to the application
    } rows[] = {
        {"a link", "document.getElementById('m').click()", "", "zovmessage s:kept i1"},
        {"a link to the application", "document.getElementById('z').click()", "", nullptr},
        {"a script's new address", "document.getElementById('j').click()", "", "zovmessage s:moved"},
        {"the box reading it", "", "zovmessage:read/3", "zovmessage s:read i3"},
    };
    int round = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        recorder->received->clear();
        app_heard.clear();
        if (row.script.empty())
            send(x, "read", row.url);
        else
            send(x, "executejavascript", row.script);
        if (row.message)
            ASSERT_TRUE(wait_for(row.message));
        else
            ASSERT_TRUE(pump_until([&] { pump_low_priority_queue(); return !app_heard.empty(); }, 60000));
        // The page answers from the content it had.
        const std::string title = "kept " + std::to_string(++round);
        send(x, "executejavascript",
             "document.title = document.getElementById('m') ? '" + title + "' : 'lost'");
        ASSERT_TRUE(wait_for_page(x, title));
        EXPECT_FALSE(heard("onloadstart"));
        EXPECT_EQ(x->s_address, address);
    }
    gensym("zov")->s_thing = kept;
    object_free(app);
}

TEST_F(CwebBox, page_values_leave_the_outlet_as_a_list_or_one_value)
{
    t_cweb *x = show("veza");
    ASSERT_NE(x, nullptr);
    const struct {
        const char *values;
        const char *message; // null: nothing
    } rows[] = {
        {"1 2", "list i1 i2"},
        {"7", "int i7"},
        {"2.5", "float d2.5"},
        {"hello", "hello"},
        {"", nullptr},
    };
    for (const auto &row : rows) {
        recorder->received->clear();
        std::vector<t_atom> values = atoms_from_text(row.values);
        object_method(x, gensym("v8_outlet"), reinterpret_cast<void *>(static_cast<long>(values.size())), values.data());
        pump_low_priority_queue();
        EXPECT_EQ(*recorder->received,
                  row.message ? std::vector<std::string>{row.message} : std::vector<std::string>{})
            << (row.message ? row.message : "none");
    }
}

TEST_F(CwebBox, the_find_bar_searches_the_page_and_shows_the_matches)
{
    t_cweb *x = show("veza");
    ASSERT_NE(x, nullptr);
    send(x, "read", server.url("/words"));
    ASSERT_TRUE(wait_for_page(x, "words"));
    // The first view shown serves the find bar; when it goes, the next one shown does.
    EXPECT_EQ(x->s_findview, view);
    EXPECT_EQ(object_attr_getobj(view, gensym("findmaster")), &x->s_box.b_ob);
    object_free(view);
    view = nullptr;
    EXPECT_EQ(x->s_findview, nullptr);
    std::vector<std::string> heard;
    auto *bar = static_cast<stand_in *>(object_alloc(stand_in_class()));
    bar->heard = &heard;
    object_method(x, gensym("patcherview_vis"), bar);
    EXPECT_EQ(bar->findmaster, &x->s_box.b_ob);

    s_findtext = "abc";
    object_method(x, gensym("findtextchanged"));
    ASSERT_TRUE(pump_until([&] { pump_low_priority_queue(); return !heard.empty() && heard.back() == "enable 1"; }, 60000));
    EXPECT_EQ(heard, (std::vector<std::string>{"result 1/3", "enable 1"}));
    EXPECT_EQ(x->s_newsearch, 0);
    heard.clear();
    object_method(x, gensym("findnextclicked"));
    ASSERT_TRUE(pump_until([&] { pump_low_priority_queue(); return heard.size() >= 2; }, 60000));
    EXPECT_EQ(heard.front(), "result 2/3");

    heard.clear();
    s_findtext = "nowhere";
    object_method(x, gensym("findtextchanged"));
    ASSERT_TRUE(pump_until([&] { pump_low_priority_queue(); return heard.size() >= 2; }, 60000));
    EXPECT_EQ(heard, (std::vector<std::string>{"result 0/0", "enable 0"}));

    // Closing the bar stops the search; the next Return starts a new one.
    heard.clear();
    object_method(x, gensym("finddoneclicked"));
    EXPECT_EQ(heard, (std::vector<std::string>{"done", "result "}));
    EXPECT_EQ(x->s_newsearch, 1);

    // Disabling gives the bar back; enabling takes it again.
    object_attr_setlong(x, gensym("disablefind"), 1);
    EXPECT_EQ(bar->findmaster, nullptr);
    object_attr_setlong(x, gensym("disablefind"), 0);
    EXPECT_EQ(bar->findmaster, &x->s_box.b_ob);
    object_method(x, gensym("freepatcherview"), bar);
    EXPECT_EQ(bar->findmaster, nullptr);
    EXPECT_EQ(x->s_findview, nullptr);
    object_free(bar);
}

TEST_F(CwebBox, a_message_without_a_method_of_the_box_goes_to_the_page)
{
    t_cweb *x = show("veza");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> heard;
    auto *owner = static_cast<stand_in *>(object_alloc(stand_in_class()));
    owner->heard = &heard;
    object_attr_setobj(x, gensym("owner"), &owner->ob);
    send(x, "read", server.url("/one"));
    ASSERT_TRUE(wait_for_page(x, "one"));
    ASSERT_TRUE(pump_until([&] { return x->s_parts->client->GetBrowser() != nullptr; }, 60000));
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setsym(av + 1, gensym("two"));
    object_method_typed(x, gensym("foo"), 2, av, nullptr);
    EXPECT_TRUE(pump_until([&] { return !answers(heard).empty(); }, 60000));
    EXPECT_EQ(answers(heard), std::vector<std::string>{"retval 0 'OnAnything [\"foo\", 1, \"two\"]'"});
    object_attr_setobj(x, gensym("owner"), nullptr);
    object_free(owner);
}

TEST_F(CwebBox, the_page_follows_the_colour_theme_once_it_asked_to)
{
    t_cweb *x = show("veza");
    ASSERT_NE(x, nullptr);
    std::vector<std::string> heard;
    auto *app = static_cast<stand_in *>(object_alloc(stand_in_class()));
    app->heard = &heard;
    object_attr_setobj(x, gensym("owner"), &app->ob);
    void *kept = gensym("zov")->s_thing;
    gensym("zov")->s_thing = &app->ob;
    send(x, "read", server.url("/one"));
    ASSERT_TRUE(wait_for_page(x, "one"));
    ZovCefClient *client = x->s_parts->client.get();
    ASSERT_TRUE(pump_until([&] { return client->GetBrowser() != nullptr; }, 60000));
    // A theme change before the page asked for the theme is not the page's.
    object_method(x, gensym("notify"), gensym("zov"), gensym("attr_modified"), &app->ob, &app->ob);
    // The page asks to follow the theme under its callback 5.
    CefRefPtr<CefProcessMessage> ask = CefProcessMessage::Create("zov_onThemeChange_call");
    ask->GetArgumentList()->SetInt(0, 5);
    client->OnProcessMessageReceived(client->GetBrowser(), client->GetBrowser()->GetMainFrame(), PID_RENDERER, ask);
    object_method(x, gensym("notify"), gensym("zov"), gensym("attr_modified"), &app->ob, &app->ob);
    EXPECT_TRUE(pump_until([&] { return !answers(heard).empty(); }, 60000));
    ASSERT_EQ(answers(heard).size(), 1u);
    EXPECT_EQ(answers(heard)[0].rfind("retval 0 'zov_v8_callback [5, false, {", 0), 0u) << answers(heard)[0];
    gensym("zov")->s_thing = kept;
    object_attr_setobj(x, gensym("owner"), nullptr);
    object_free(app);
}

}

namespace {

// The audio box in a patcher played offline into a dac~: the page's packets
// reach it through its buffer (the engine here gives no page audio).
TEST_F(CwebBox, an_audio_box_plays_the_packets_of_its_buffer_into_a_dac)
{
    constexpr long vs = 64;
    ASSERT_EQ(zovaudio_offline_open(48000, vs, 0, 2), 0);
    t_cweb *x = show("veza~");
    ASSERT_NE(x, nullptr);
    t_object *p = patcher->patcher();
    t_object *dac = newobject_sprintf(p, "@zovclass newobj @text \"dac~ 1 2\" @patching_rect 10 300 80 20");
    ASSERT_NE(dac, nullptr);
    for (long i = 0; i < 2; ++i)
        ASSERT_NE(patcher->cord(&x->s_box, reinterpret_cast<t_jbox *>(dac), i, i), nullptr);
    auto render = [&] {
        std::vector<std::vector<double>> out(2, std::vector<double>(vs, -1.0));
        double *outs[] = {out[0].data(), out[1].data()};
        EXPECT_EQ(zovaudio_offline_render(nullptr, outs, vs), vs);
        return out;
    };
    const std::vector<std::vector<double>> silence(2, std::vector<double>(vs, 0.0));
    zovaudio_start();
    // Before any page audio: silence from a buffer the signal chain made.
    EXPECT_EQ(render(), silence);
    ASSERT_NE(x->s_parts->audio.buffer, nullptr);

    // The page's stream gets that buffer and writes three packets of a ramp
    // (left 1, 2, 3 ..., right negated) as the client does.
    constexpr long frames = 480;
    constexpr long packets = 3;
    t_object *target = nullptr;
    object_method(x, gensym("onaudiostreamstarted"), reinterpret_cast<void *>(2L), reinterpret_cast<void *>(frames),
                  reinterpret_cast<void *>(48000L), &target);
    t_cw_audiobuffer *buffer = x->s_parts->audio.buffer;
    ASSERT_EQ(target, &buffer->ob);
    std::vector<float> left(static_cast<size_t>(packets * frames)), right(left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(i + 1);
        right[i] = -left[i];
    }
    for (long k = 0; k < packets; ++k) {
        float *data[] = {left.data() + k * frames, right.data() + k * frames};
        object_method_imp(target, gensym("writepacket"), data, reinterpret_cast<void *>(frames),
                          reinterpret_cast<void *>(2L), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    const t_atom_long behind = buffer->targetframes;
    ASSERT_LE(behind, packets * frames);
    std::vector<std::vector<double>> out = render();
    for (long i = 0; i < vs; ++i) {
        const double expected = static_cast<double>(packets * frames - behind + i + 1);
        ASSERT_EQ(out[0][static_cast<size_t>(i)], expected) << i;
        ASSERT_EQ(out[1][static_cast<size_t>(i)], -expected) << i;
    }

    // "mute" silences the outlets while reading moves on.
    object_method_typed(x, gensym("mute"), 1, atoms_from_text("1").data(), nullptr);
    EXPECT_EQ(render(), silence);
    object_method_typed(x, gensym("mute"), 1, atoms_from_text("0").data(), nullptr);
    EXPECT_EQ(render()[0][0], static_cast<double>(packets * frames - behind + 2 * vs + 1));

    // A stopped stream gives silence; freeing the box while the engine runs
    // takes it out of the chain before its buffer goes.
    object_method(x, gensym("onaudiostreamstopped"), target);
    EXPECT_EQ(render(), silence);
    object_method(p, gensym("deleteobj"), &x->s_box);
    EXPECT_EQ(render(), silence);
    zovaudio_stop();
}

}
