// The search side bar against test "veza" and "nodejs.script" classes that
// log what they are sent (the web view and the script host are not part of
// this program): the page and handler it makes, the one server's start and
// database swap, the port passed to the page, the page's requests.
#include "ui/sidebars/gui/searchhandler.h"
#include "ui/sidebars/gui/sidebarsearch.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "ui/newobj/jnewobj.h"
#include "tests/ui/ui_services_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens search side bars on fake page, script and application classes and checks what reaches them
// as lines of text in one shared log. The fakes are registered under the class names the side bar
// asks for, so its calls land in them by ordinary name lookup, and the application is found
// through the symbol "zov". The fixture frees views and patchers after a test, but the server
// lives on from one test to the next. So the first test has to run first, because it registers the
// script class the others rely on, and a test that changes the port sets it back to 8088.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Shared by the page, the script and the application, so a comparison of the whole log also checks
// the order between them and that nothing else was sent.
std::vector<std::string> g_log;

// Puts a space before every atom, so an empty symbol still shows as a lone space; the expected
// strings must keep such double or trailing spaces. A symbol "port" and the number 9000 give "
// port 9000".
std::string text_of(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        out += " ";
        out += atom_gettype(av + i) == ATOM_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                   : std::to_string(atom_getlong(av + i));
    }
    return out;
}

// The web view: a box that logs its messages.
struct test_veza {
    // Has to stay the first member: the pointer from object_alloc is used as the box and as a
    // plain object alike.
    t_jbox box;
    void *out;
};
t_class *s_veza = nullptr;

void *veza_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<test_veza *>(object_alloc(s_veza));
    if (jbox_new(&x->box, 0, ac, av) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    // The box itself receives what arrives at its inlet, as it has no separate inner object.
    x->box.b_firstin = &x->box.b_ob;
    x->out = outlet_new(x, nullptr);
    // Comes last, when the inlet target and the outlet are in place, because it announces the box
    // as finished.
    jbox_ready(&x->box);
    return x;
}

void veza_free(test_veza *x)
{
    jbox_free(&x->box);
}

// Serves both "readfile" and "port": a method registered with ATOM_VARARGS is handed its selector,
// which tells the two apart in the log.
void veza_logged(test_veza *, t_symbol *s, long ac, t_atom *av)
{
    g_log.push_back("veza " + std::string(s->s_name) + text_of(ac, av));
}

void veza_grabfocus(test_veza *)
{
    g_log.push_back("veza grabfocus");
}

// The script host: "running" once started, its messages logged.
struct test_script {
    t_object ob;
    void *out0, *out1;
    t_atom_long running, autostart;
    long nargs;
    t_atom args[8];
};
t_class *s_script = nullptr;
// Lets a test send from the script's outlets, which no attribute exposes.
test_script *g_script = nullptr; // the last made

void *script_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<test_script *>(object_alloc(s_script));
    g_script = x;
    // Outlets are made from right to left, so out1 has to be made before out0 for out0 to be the
    // leftmost.
    x->out1 = outlet_new(x, nullptr);
    x->out0 = outlet_new(x, nullptr);
    x->running = x->autostart = 0;
    x->nargs = 0;
    return x;
}

// Whatever the arguments, one "script" message turns the "running" attribute to 1; script_new
// starts it at 0.
void script_script(test_script *x, t_symbol *, long ac, t_atom *av)
{
    g_log.push_back("script" + text_of(ac, av));
    x->running = 1;
}

void script_change(test_script *, t_symbol *, long ac, t_atom *av)
{
    g_log.push_back("change_zovdb_path" + text_of(ac, av));
}

t_zov_err script_args_get(test_script *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    // Asks for at least one atom so that an empty list still gets storage; the count handed back
    // is set afterwards from nargs and can be 0.
    atom_alloc_array(x->nargs ? x->nargs : 1, ac, av, &alloc);
    for (long i = 0; i < x->nargs; ++i)
        (*av)[i] = x->args[i];
    *ac = x->nargs;
    return ERR_NONE;
}

t_zov_err script_args_set(test_script *x, t_object *, long ac, t_atom *av)
{
    // Longer lists are cut to the eight atoms that args can hold: of ten, the first eight are
    // kept.
    x->nargs = ac < 8 ? ac : 8;
    for (long i = 0; i < x->nargs; ++i)
        x->args[i] = av[i];
    return ERR_NONE;
}

// The views the side bar makes.
struct test_view {
    t_object ob;
    t_object *patcher;
    t_object *owner;
};
t_class *s_view = nullptr;

// Typed arguments, as the view class takes them.
void *view_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<test_view *>(object_alloc(s_view));
    x->patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    // The view's maker fills this in later through the "owner" attribute, where the updatecommand
    // test finds the side bar.
    x->owner = nullptr;
    return x;
}

// The application: documents and links asked for.
struct test_app {
    t_object ob;
};
t_class *s_app = nullptr;

void app_heard(test_app *, t_symbol *s, long ac, t_atom *av)
{
    g_log.push_back("app " + std::string(s->s_name) + text_of(ac, av));
}

void register_page_classes()
{
    s_veza = class_new("veza", fn_cast<method>(veza_new), fn_cast<method>(veza_free), sizeof(test_veza), nullptr,
                       ATOM_VARARGS, 0);
    s_veza->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_veza, 0);
    class_addmethod(s_veza, fn_cast<method>(veza_logged), "readfile", ATOM_VARARGS, 0);
    class_addmethod(s_veza, fn_cast<method>(veza_logged), "port", ATOM_VARARGS, 0);
    class_addmethod(s_veza, fn_cast<method>(veza_grabfocus), "grabfocus", 0);
    class_register(_sym_box, s_veza);
    s_view = class_new("patcherview", fn_cast<method>(view_new), nullptr, sizeof(test_view), nullptr, ATOM_VARARGS, 0);
    // The attributes read and write the struct fields by offset, so the fixture can fetch the
    // patcher without a getter here.
    class_addattr(s_view, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, patcher))));
    class_addattr(s_view, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                          static_cast<long>(offsetof(test_view, owner))));
    class_register(_sym_nobox, s_view);
    // Not registered by name like the others: SetUp allocates it from this pointer, and it is
    // reached through the symbol "zov".
    s_app = class_new("sstest_app", nullptr, nullptr, sizeof(test_app), nullptr, 0, 0);
    for (const char *m : {"showdoc", "launchbrowser"})
        class_addmethod(s_app, fn_cast<method>(app_heard), m, ATOM_VARARGS, 0);
}

// Kept apart from the page classes so that the first test can open a side bar while
// "nodejs.script" is still unknown. That test calls it once, and the class stays registered for
// the tests after it.
void register_script_class()
{
    s_script = class_new("nodejs.script", fn_cast<method>(script_new), nullptr, sizeof(test_script), nullptr,
                         ATOM_VARARGS, 0);
    class_addmethod(s_script, fn_cast<method>(script_script), "script", ATOM_VARARGS, 0);
    class_addmethod(s_script, fn_cast<method>(script_change), "change_zovdb_path", ATOM_VARARGS, 0);
    class_addattr(s_script, attr_offset_new("running", _sym_long, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(test_script, running))));
    class_addattr(s_script, attr_offset_new("autostart", _sym_long, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(test_script, autostart))));
    // Needs its own getter and setter, since the value is an array with a separate count and not a
    // single field at an offset.
    class_addattr(s_script, attribute_new("args", _sym_atom, 0, fn_cast<method>(script_args_get),
                                          fn_cast<method>(script_args_set)));
    class_register(_sym_box, s_script);
}

// The side bars of a test, freed with their patchers.
class sidebarsearch_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_patcher_init();
        jnewobj_initclass();
        // The class pointers last as long as the process, so a repeated suite set-up must not
        // register the names again.
        if (!s_veza)
            register_page_classes();
    }
    void SetUp() override
    {
        g_log.clear();
        app = static_cast<test_app *>(object_alloc(s_app));
        // Saved before it is replaced, so that TearDown can put back whatever the symbol held.
        saved_app = S("zov")->s_thing;
        S("zov")->s_thing = &app->ob;
    }
    void TearDown() override
    {
        for (t_object *v : views)
            if (t_object *p = object_attr_getobj(v, S("patcher"))) {
                object_free(v);
                object_free(p);
            }
        // Restored before the application is freed, so the symbol does not point at freed memory.
        S("zov")->s_thing = saved_app;
        object_free(app);
    }
    t_object *open()
    {
        // A failed open returns null and is not recorded, so TearDown meets real views only.
        t_object *v = sidebarsearch_create_and_make_view();
        if (v)
            views.push_back(v);
        return v;
    }
    static t_object *named(t_object *view, const char *name)
    {
        return jpatcher_getnamedbox(object_attr_getobj(view, S("patcher")), S(name));
    }
    static t_object *handler_of(t_object *view)
    {
        t_object *p = object_attr_getobj(view, S("patcher"));
        // Walks the boxes and looks at the object inside each one. Comparing the class name by
        // pointer is enough, because gensym returns one symbol per spelling. Null means the
        // patcher holds no handler.
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
            if (object_classname(jbox_get_object(b)) == S("searchhandler"))
                return jbox_get_object(b);
        return nullptr;
    }
    std::vector<t_object *> views;
    test_app *app = nullptr;
    void *saved_app = nullptr;
};

// Without the script host the server is made but nothing starts, and
// nothing is taken as started: once the script can be made, it starts.
// (This suite's first test: the server is the process's.)
TEST_F(sidebarsearch_test, a_server_without_its_script_starts_once_it_can)
{
    t_object *v = open();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(sidebarsearchserver_get(), nullptr);
    // The log holds the page's file and no "script start" line, though the server itself exists.
    EXPECT_EQ(g_log, std::vector<std::string>{"veza readfile ORV:/docs/unibrowser/search/orvsearch.client.html"});
    object_free(sidebarsearchserver_get()); // as the quit task would
    EXPECT_EQ(sidebarsearchserver_get(), nullptr);
    register_script_class();
    g_log.clear();
    // The server was freed above, so this open has to make a new one, and now it can make its
    // script too.
    open();
    EXPECT_EQ(g_log, (std::vector<std::string>{"veza readfile ORV:/docs/unibrowser/search/orvsearch.client.html",
                                               "script start  8088 --from-zov "}));
}

TEST_F(sidebarsearch_test, a_second_side_bar_shares_the_started_server)
{
    t_object *first = open();
    t_object *server = sidebarsearchserver_get();
    // Cleared after the first open, so that what follows belongs to the second side bar alone: a
    // page load and no further start.
    g_log.clear();
    t_object *second = open();
    EXPECT_EQ(sidebarsearchserver_get(), server);
    EXPECT_EQ(g_log, std::vector<std::string>{"veza readfile ORV:/docs/unibrowser/search/orvsearch.client.html"});
    // A new port reaches both pages.
    g_log.clear();
    object_attr_setlong(server, S("port"), 9000);
    EXPECT_EQ(g_log, (std::vector<std::string>{"veza port 9000", "veza port 9000"}));
    // The server outlives this test, and later ones expect to find 8088.
    object_attr_setlong(server, S("port"), 8088);
    EXPECT_NE(first, second);
}

TEST_F(sidebarsearch_test, the_loaded_page_gets_the_port_and_shows)
{
    t_object *v = open();
    g_log.clear();
    // Sent out in the handler's own name to whatever is attached to it, as if its page had just
    // finished loading.
    object_notify(handler_of(v), S("onloadend"), nullptr);
    // The reaction may be deferred, so the scheduler, the queue and the message loop are all run
    // before the log is read.
    sched_dequeue();
    sysqelem_dequeue();
    zov_test::pump_for(20);
    EXPECT_EQ(g_log, std::vector<std::string>{"veza port 8088"});
    EXPECT_EQ(object_attr_getlong(named(v, "veza_search_client"), S("hidden")), 0);
    g_log.clear();
    sidebarsearch_focussearchbox(v);
    EXPECT_EQ(g_log, std::vector<std::string>{"veza grabfocus"});
}

TEST_F(sidebarsearch_test, the_page_requests_become_application_actions)
{
    t_object *v = open();
    t_object *handler = handler_of(v);
    ASSERT_NE(handler, nullptr);
    // An unknown request and an empty list are both expected to pass without any application
    // message.
    struct {
        std::vector<const char *> list;
        std::vector<std::string> heard;
    } cases[] = {
        {{"opendoc", "patching"}, {"app showdoc patching"}},
        {{"openuserguide", "guide"}, {"app showdoc guide"}},
        {{"openurl", "https://example.org/"}, {"app launchbrowser https://example.org/"}},
        {{"unknown", "x"}, {}},
        {{}, {}},
    };
    for (const auto &k : cases) {
        g_log.clear();
        std::vector<t_atom> av(k.list.size());
        for (size_t i = 0; i < k.list.size(); ++i)
            atom_setsym(&av[i], S(k.list[i]));
        object_method_typed(handler, S("list"), static_cast<long>(av.size()), av.data(), nullptr);
        EXPECT_EQ(g_log, k.heard) << (k.list.empty() ? "" : k.list[0]);
    }
}

// The script reports its port on outlet 0; its dump (outlet 1) is ignored.
TEST_F(sidebarsearch_test, the_server_takes_its_port_from_the_script)
{
    open();
    t_object *server = sidebarsearchserver_get();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(g_script, nullptr);
    t_atom a;
    atom_setlong(&a, 9100);
    // The ignored outlet goes first, while the port is still 8088; had 9100 been taken from here,
    // the next check would show it.
    outlet_anything(g_script->out1, S("port"), 1, &a);
    EXPECT_EQ(object_attr_getlong(server, S("port")), 8088);
    outlet_anything(g_script->out0, S("port"), 1, &a);
    EXPECT_EQ(object_attr_getlong(server, S("port")), 9100);
    object_attr_setlong(server, S("port"), 8088);
}

TEST_F(sidebarsearch_test, updatecommand_leaves_the_editing_commands_alone)
{
    t_object *v = open();
    t_object *sidebar = object_attr_getobj(v, S("owner"));
    struct {
        const char *command;
        long flag;
    } cases[] = {{"copy", 0}, {"paste", 0}, {"undo", 0}, {"save", 1}, {"closesidebar", 1}};
    for (const auto &k : cases) {
        // Starts at 0, so a 1 afterwards was written by the side bar, while the editing commands
        // must leave the 0 as it was.
        long flag = 0;
        object_method(sidebar, S("updatecommand"), S(k.command), &flag);
        EXPECT_EQ(flag, k.flag) << k.command;
    }
}

}
