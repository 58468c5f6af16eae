#include "zov/parameter.h"

#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "parameters/object/param_api.h"
#include "parameters/object/param_box.h"
#include "core/object/messages/dispatch.h"
#include "support/builtin_tables.h"
#include "support/console_capture.h"
#include "support/host_box.h"
#include "support/message_receiver.h"
#include "support/param_fakes.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

std::string names_of(long ac, t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i)
        out += std::string(i ? " " : "") + atom_getsym(av + i)->s_name;
    sysmem_freeptr(av);
    return out;
}

struct ApiTest : ::testing::Test {
    param_test_box *add(const char *name)
    {
        param_test_box *x = param_owner(p.patcher());
        object_attr_setsym(param_record(x), sym("parameter_longname"), sym(name));
        return x;
    }

    patcher_fixture p;
};

TEST_F(ApiTest, a_value_by_name_is_taken_whole_when_it_nearly_is)
{
    param_test_box *x = add("gain");
    struct row {
        double given;
        double set;
    };
    for (const row &r : {row{2.9999999, 3}, row{2.99, 2.99}, row{64, 64}}) {
        t_atom a;
        atom_setfloat(&a, r.given);
        ASSERT_EQ(parameter_api_dosetvalue(p.patcher(), sym("gain"), 1, &a, 0), ERR_NONE);
        EXPECT_DOUBLE_EQ(x->value, r.set) << r.given;
    }
    t_atom a;
    atom_setfloat(&a, 1);
    EXPECT_EQ(parameter_api_dosetvalue(p.patcher(), sym("none"), 1, &a, 0), ERR_FAILED);
    EXPECT_EQ(parameter_api_verify_paramname(p.patcher(), sym("gain")), 1);
    EXPECT_EQ(parameter_api_verify_paramname(p.patcher(), sym("none")), 0);
}

TEST_F(ApiTest, changes_start_with_every_name_sorted)
{
    add("zeta");
    add("alpha");
    param_test_box *m = add("mid");
    auto *provider = static_cast<t_object *>(object_new(sym("nobox"), sym("paraminfoprovider"), p.patcher()));
    ASSERT_NE(provider, nullptr);
    long addc = 0, remc = 0;
    t_atom *addv = nullptr, *remv = nullptr;
    ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(provider, sym("getchanges"), &addc, &addv, &remc, &remv)), 0);
    EXPECT_EQ(names_of(addc, addv), "alpha mid zeta");
    EXPECT_EQ(remc, 0);

    object_method(provider, sym("getchanges"), &addc, &addv, &remc, &remv);
    EXPECT_EQ(addc, 0);
    EXPECT_EQ(remc, 0);

    object_attr_setsym(param_record(m), sym("parameter_longname"), sym("beta"));
    object_method(provider, sym("getchanges"), &addc, &addv, &remc, &remv);
    EXPECT_EQ(names_of(addc, addv), "beta");
    EXPECT_EQ(names_of(remc, remv), "mid");

    long n = 0;
    t_atom *names = nullptr;
    object_method(provider, sym("getnames"), &n, &names);
    EXPECT_EQ(names_of(n, names), "alpha beta zeta");
    object_free(provider);
}

TEST_F(ApiTest, a_listener_reads_and_sets_its_parameter)
{
    param_test_box *x = add("cutoff");
    EXPECT_EQ(object_new(sym("nobox"), sym("paramlistener"), p.patcher(), nullptr), nullptr);
    auto *listener = static_cast<t_object *>(object_new(sym("nobox"), sym("paramlistener"), p.patcher(), sym("cutoff")));
    ASSERT_NE(listener, nullptr);
    t_atom a;
    atom_setfloat(&a, 42);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(listener, sym("setvalue_silent"), 1L, &a)), 0);
    EXPECT_DOUBLE_EQ(x->value, 42);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(listener, sym("getvalue"), &ac, &av)), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getfloat(av), 42);
    sysmem_freeptr(av);
    EXPECT_NE(object_method(listener, sym("getbox")), nullptr);
    object_free(listener);

    auto *stranger = static_cast<t_object *>(object_new(sym("nobox"), sym("paramlistener"), p.patcher(), sym("none")));
    ac = 0;
    av = nullptr;
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(stranger, sym("getvalue"), &ac, &av)), -1);
    object_free(stranger);
}

TEST_F(ApiTest, a_client_finds_the_hub_of_the_tree_its_patcher_lies_in)
{
    t_object *sub = host_box_subpatcher(host_box(p.patcher(), "p"));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(parameter_get_hub_for_patcher(p.patcher(), 0), nullptr);
    auto *client = reinterpret_cast<t_object *>(dictionary_new());
    t_object *patcher = sub;
    t_object *hub = nullptr;
    t_hashtab *table = nullptr;
    EXPECT_EQ(param_verifyhub_forpatcher(client, &patcher, &hub, &table), 0);
    EXPECT_EQ(patcher, sub);
    EXPECT_EQ(hub, nullptr);
    EXPECT_EQ(table, nullptr);

    param_test_box *x = add("gain");
    ASSERT_EQ(param_verifyhub_forpatcher(client, &patcher, &hub, &table), 1);
    EXPECT_EQ(patcher, p.patcher());
    EXPECT_EQ(hub, parameter_get_hub_for_patcher(p.patcher(), 0));
    ASSERT_NE(table, nullptr);
    void *found = nullptr;
    ASSERT_EQ(hashtab_lookup(table, sym("gain"), &found), ERR_NONE);
    EXPECT_EQ(found, param_record(x));
    object_free(client);
}

TEST_F(ApiTest, the_host_context_menu_is_for_automated_parameters)
{
    param_host host = param_host_new(p.patcher());
    param_test_box *x = add("gain");
    t_param_object *r = param_record(x);
    object_method(parameter_get_hub_for_patcher(p.patcher(), 1), sym("gatherandswap"));
    ASSERT_EQ(r->parameter_index, 0);
    long count = 9;
    EXPECT_EQ(object_parameter_getcontextmenuitems(&x->ob, &count, nullptr, nullptr, 1), ERR_NONE);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(object_parameter_contextaction(&x->ob, 1), ERR_NONE);
    EXPECT_EQ(host.device->log->back(), "contextmenu_action 0 1");
    EXPECT_EQ(host.device->log->at(host.device->log->size() - 2), "contextmenu_items 0 1");

    object_parameter_set_active_state(&x->ob, 0x101);
    EXPECT_EQ(host.device->log->back(), "setparamactive 0 1 0"); // the state as a byte
    EXPECT_EQ(object_parameter_is_in_zovtilde(&x->ob), 0);

    object_attr_setlong(r, sym("parameter_invisible"), PARAM_VISIBILITY_STORED);
    count = 9;
    object_parameter_getcontextmenuitems(&x->ob, &count, nullptr, nullptr, 1);
    EXPECT_EQ(count, 0);
    param_host_free(host);
}

TEST_F(ApiTest, the_api_box_describes_a_parameter_in_a_dictionary)
{
    add("gain");
    param_api_box_init();
    console_capture console;
    t_object *box = host_box_object(host_box(p.patcher(), "param.api gain"));
    host_box(p.patcher(), "param.api");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"the param.api object is unsupported and subject to change."});
    ASSERT_NE(box, nullptr);
    named_receiver out("param_api_out");
    g_received.clear();
    outlet_add(outlet_nth(box, 0), out.ptr());
    object_method_typed(box, sym("getinfo"), 0, nullptr, nullptr);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].rfind("param_api_out dictionary s:", 0), 0u) << g_received[0];
    t_atom none;
    atom_setsym(&none, sym("none"));
    object_method_typed(box, sym("getinfo"), 1, &none, nullptr);
    EXPECT_EQ(g_received.size(), 1u);
}

TEST_F(ApiTest, the_provider_describes_one_parameter)
{
    param_test_box *f = add("cutoff");
    t_param_object *fr = param_record(f);
    object_attr_setsym(fr, sym("parameter_shortname"), sym("Cut"));
    object_attr_setfloat(fr, sym("parameter_mmax"), 100);
    object_attr_setfloat(fr, sym("parameter_exponent"), 2);
    object_attr_setlong(fr, sym("parameter_initial_enable"), 1);
    object_attr_setfloat(fr, sym("parameter_initial"), 10);
    param_test_box *e = add("shape");
    t_param_object *er = param_record(e);
    object_attr_setlong(er, sym("parameter_type"), PARAM_TYPE_ENUM);
    t_atom items[3];
    atom_setsym(items, sym("saw"));
    atom_setsym(items + 1, sym("sine"));
    atom_setsym(items + 2, sym("square"));
    object_attr_setvalueof(er, sym("parameter_enum"), 3, items);
    object_attr_setlong(er, sym("parameter_invisible"), PARAM_VISIBILITY_HIDDEN);
    object_attr_setsym(er, sym("parameter_shortname"), sym("Wave"));
    param_test_box *b = add("table");
    object_attr_setlong(param_record(b), sym("parameter_type"), PARAM_TYPE_BLOB);
    object_attr_setsym(param_record(b), sym("parameter_shortname"), sym("Tab"));

    auto *provider = static_cast<t_object *>(object_new(sym("nobox"), sym("paraminfoprovider"), p.patcher()));
    ASSERT_NE(provider, nullptr);
    struct row {
        const char *name;
        param_test_box *owner;
        std::string described;
    };
    const row rows[] = {
        {"cutoff", f, R"({
	"longname" : "cutoff",
	"shortname" : "Cut",
	"scriptname" : "testhostbox",
	"type" : "float",
	"visibility" : "automated",
	"initial" : [ 10.0 ],
	"min" : 0.0,
	"zez" : 100.0,
	"exponent" : 2.0
}
)"},
        {"shape", e, R"({
	"longname" : "shape",
	"shortname" : "Wave",
	"scriptname" : "testhostbox[1]",
	"type" : "enum",
	"visibility" : "hidden",
	"enumvals" : [ "saw", "sine", "square" ],
	"min" : 0.0,
	"zez" : 2.0,
	"exponent" : 1.0
}
)"},
        {"table", b, R"({
	"longname" : "table",
	"shortname" : "Tab",
	"scriptname" : "testhostbox[2]",
	"type" : "blob",
	"visibility" : "storedonly"
}
)"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_dictionary *d = nullptr;
        t_object *box = nullptr;
        ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(provider, sym("getinfo"), sym(r.name), &d, &box)), 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dictionary_json(d), r.described);
        t_object *owner_box = nullptr;
        object_obex_lookup(r.owner, sym("#B"), &owner_box);
        EXPECT_EQ(box, owner_box);
        object_free(d);
    }
    t_dictionary *d = reinterpret_cast<t_dictionary *>(1);
    t_object *box = nullptr;
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(provider, sym("getinfo"), sym("none"), &d, &box)), -1);
    EXPECT_EQ(d, nullptr);
    object_free(provider);
}

// Answers the object under the mouse; every other slot as the kernel does.
class mouse_table final : public zov_test::zovpatcher_table {
public:
    t_object *under = nullptr;
    t_object *jmouse_getobject() override { return under; }
};

// The host program's kernel: keeps what "clearhelptext" was given.
struct fake_kernel {
    t_object ob;
    long calls;
    t_object *device;
};

void fake_kernel_clear(fake_kernel *x, t_object *device)
{
    ++x->calls;
    x->device = device;
}

t_class *fake_kernel_class()
{
    static t_class *c = [] {
        t_class *k = class_new("param_test_kernel", nullptr, nullptr, sizeof(fake_kernel), nullptr, 0);
        class_addmethod(k, fn_cast<method>(fake_kernel_clear), "clearhelptext", ATOM_PRIVATE, 0);
        class_register(sym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(ApiTest, clearing_the_host_info_names_the_device_under_the_mouse)
{
    param_host host = param_host_new(p.patcher());
    param_test_box *x = add("gain");
    static mouse_table mouse;
    zovpatcher_set_interface(&mouse);
    auto *kernel = static_cast<fake_kernel *>(object_alloc(fake_kernel_class()));
    kernel->calls = 0;

    mouse.under = &x->ob;
    object_parameter_dovainfo_clear(); // no kernel bound: nothing to tell
    EXPECT_EQ(kernel->calls, 0);

    sym("zfd_kernel")->s_thing = &kernel->ob;
    struct row {
        const char *what;
        t_object *under;
        t_object *device;
    };
    const row rows[] = {
        {"an object", &x->ob, &host.device->ob},
        {"a patcher", p.patcher(), &host.device->ob},
        {"nothing", nullptr, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        mouse.under = r.under;
        kernel->device = reinterpret_cast<t_object *>(1);
        long before = kernel->calls;
        object_parameter_dovainfo_clear();
        EXPECT_EQ(kernel->calls, before + 1);
        EXPECT_EQ(kernel->device, r.device);
    }
    sym("zfd_kernel")->s_thing = nullptr;
    zovpatcher_set_interface(nullptr);
    object_free(kernel);
    param_host_free(host);
}

// Counts the "modified" notifications of the object it listens to.
struct modified_watcher {
    t_object ob;
    long heard;
};

void modified_watcher_notify(modified_watcher *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == sym("modified"))
        ++x->heard;
}

t_class *modified_watcher_class()
{
    static t_class *c = [] {
        t_class *k = class_new("param_test_modwatch", nullptr, nullptr, sizeof(modified_watcher), nullptr, 0);
        class_addmethod(k, fn_cast<method>(modified_watcher_notify), "notify", ATOM_PRIVATE, 0);
        class_register(sym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(ApiTest, the_provider_reports_a_deleted_boxs_record_once)
{
    sched_driver sched;
    param_test_box *x = add("gain");
    t_param_object *r = param_record(x);
    auto *provider = static_cast<t_object *>(object_new(sym("nobox"), sym("paraminfoprovider"), p.patcher()));
    ASSERT_NE(provider, nullptr);
    auto *watcher = static_cast<modified_watcher *>(object_alloc(modified_watcher_class()));
    watcher->heard = 0;
    object_attach_byptr_register(watcher, provider, sym("nobox"));
    double now = 10;
    struct row {
        const char *what;
        const char *attr;
        long value;
        long heard;
    };
    const row rows[] = {
        {"another attribute", "parameter_order", 3, 0},
        {"a record switched off", "parameter_bogus", 1, 0},
        {"a deleted box's record", "parameter_bogus", 2, 1},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        watcher->heard = 0;
        object_attr_setlong(r, sym(c.attr), c.value);
        ASSERT_TRUE(sched.advance(now += 10));
        EXPECT_EQ(watcher->heard, c.heard);
    }
    object_detach_byptr(watcher, provider);
    object_free(watcher);
    object_free(provider);
}

TEST(SaveStateTest, the_box_being_loaded_says_whether_its_mode_is_on)
{
    kernel_init();
    struct row {
        const char *box; // the box dictionary bound to "#D", or none
        long answer;
    };
    const row rows[] = {
        {nullptr, -1},
        {R"({"text": "slider"})", -1},
        {R"({"saved_object_attributes": {"size": 3}})", -1},
        {R"({"saved_object_attributes": {"parameter_enable": 0}})", 0},
        {R"({"saved_object_attributes": {"parameter_enable": 3}})", 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.box ? r.box : "none");
        t_dictionary *d = r.box ? dictionary_fromjson(r.box) : nullptr;
        ASSERT_EQ(d != nullptr, r.box != nullptr);
        sym("#D")->s_thing = reinterpret_cast<t_object *>(d);
        EXPECT_EQ(object_parameter_getenable_savestate(), r.answer);
        sym("#D")->s_thing = nullptr;
        if (d)
            object_free(d);
    }
}

}
