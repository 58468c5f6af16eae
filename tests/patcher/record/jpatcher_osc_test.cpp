#include "patcher/record/jpatcher_osc.h"

#include "core/object/messages/dispatch.h"
#include "zov/paraminfo.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher.h"
#include "support/atom_builders.h"
#include "support/host_box.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace zov_test;

// The application's OSC preferences, as the application object holds them.
struct app_prefs {
    // Must stay first, because one pointer serves as both t_object and app_prefs through plain
    // casts. The order of the later fields matters too, since app_stand_in fills them by position.
    t_object ob;
    t_atom_long sendmode;
    t_symbol *sendudpaddr;
    t_atom_long sendudpport;
    t_atom_long receivemode;
    t_atom_long receiveudpport;
    t_atom_long queryenable;
    t_atom_long prefixmode;
    t_symbol *prefix;
    t_atom_long valuemode;
    t_atom_long useparamprefix;
    t_atom_long paramenableddefault;
};

// The static initialiser makes the class and the object on the first call only; each call then
// puts that same object back to known preferences, so one test's settings do not reach the next.
t_object *app_stand_in()
{
    static t_object *app = [] {
        t_class *c = class_new("jpatcherosctestapp", nullptr, nullptr, sizeof(app_prefs), nullptr, 0);
        struct row {
            const char *name;
            bool symbol;
            size_t offset;
        };
        const row rows[] = {
            {"oscsendmode", false, offsetof(app_prefs, sendmode)},
            {"oscsendudpaddr", true, offsetof(app_prefs, sendudpaddr)},
            {"oscsendudpport", false, offsetof(app_prefs, sendudpport)},
            {"oscreceivemode", false, offsetof(app_prefs, receivemode)},
            {"oscreceiveudpport", false, offsetof(app_prefs, receiveudpport)},
            {"oscqueryenable", false, offsetof(app_prefs, queryenable)},
            {"oscprefixmode", false, offsetof(app_prefs, prefixmode)},
            {"oscprefix", true, offsetof(app_prefs, prefix)},
            {"oscvaluemode", false, offsetof(app_prefs, valuemode)},
            {"oscuseparamprefix", false, offsetof(app_prefs, useparamprefix)},
            {"oscparamenableddefault", false, offsetof(app_prefs, paramenableddefault)},
        };
        for (const row &r : rows)
            class_addattr(c, attr_offset_new(r.name, r.symbol ? _sym_symbol : _sym_long, 0, nullptr, nullptr,
                                             static_cast<long>(r.offset)));
        class_register(_sym_nobox, c);
        auto *x = static_cast<app_prefs *>(object_alloc(c));
        object_register(_sym_nobox, symbol_unique(), x);
        gensym("zov")->s_thing = x;
        return &x->ob;
    }();
    // The reset writes the struct itself, so no attribute setter runs. By position it gives modes
    // 0 for send and receive, ports 30337 and 30338, prefix mode 1 with an empty prefix, and 1 for
    // both useparamprefix and paramenableddefault.
    auto *x = reinterpret_cast<app_prefs *>(app);
    *x = app_prefs{x->ob, 0, gensym("127.0.0.1"), 30337, 0, 30338, 0, 1, gensym(""), 0, 1, 1};
    return app;
}

app_prefs *app_prefs_of(t_object *app)
{
    return reinterpret_cast<app_prefs *>(app);
}

// Takes the atom by value so that a temporary has an address to pass on. The result is dropped, so
// a refused value shows only when the attribute is read back.
void set(t_object *x, const char *name, t_atom a)
{
    object_attr_setvalueof(x, gensym(name), 1, &a);
}

// Holds a new patcher for each test. p_, x_ and the boxes in owners_ are plain pointers that the
// fixture does not free itself. patcher_ is declared after driver_, so it is destroyed while the
// driver still exists.
class JpatcherOscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel comes before the first class, and the preferences are reset before the
        // patcher exists, so that it starts from known defaults.
        kernel_init();
        app_ = app_stand_in();
        patcher_ = std::make_unique<patcher_fixture>();
        p_ = patcher_->patcher();
        x_ = patcher_->record();
    }

    // A parameter change: its bundle leaves when the patcher is sending.
    // The parameter is made on first use and the patcher load-banged, so
    // that it is known.
    void change(const char *name, double v)
    {
        param_test_box *b = owner(name);
        // The value is stored before the change is announced, and the hub gets its tick at once,
        // so a test need not wait for a timer.
        b->value = v;
        object_parameter_value_changed(&b->ob, 1);
        object_method(parameter_get_hub_for_patcher(p_, 0), gensym("tick"));
    }

    param_test_box *owner(const char *name)
    {
        auto found = owners_.find(name);
        if (found != owners_.end())
            return found->second;
        param_test_box *b = param_owner(p_);
        // Order matters: the flag and the long name are set before the hub gathers the parameter,
        // and the parameter object is asked for, and made if need be, before loadbang_start goes
        // out.
        object_attr_setlong(param_record(b), gensym("parameter_osc_enabled"), 1);
        object_attr_setsym(param_record(b), gensym("parameter_longname"), gensym(name));
        object_method(parameter_get_hub_for_patcher(p_, 0), gensym("gatherandswap"));
        jpatcher_getparaminfo(p_);
        object_notify(p_, gensym("loadbang_start"), nullptr);
        owners_[name] = b;
        return b;
    }

    std::map<std::string, param_test_box *> owners_;
    sched_driver driver_;
    t_object *app_ = nullptr;
    std::unique_ptr<patcher_fixture> patcher_;
    t_object *p_ = nullptr;
    t_jpatcher *x_ = nullptr;
};

// Reads an untouched patcher. The address, ports and prefix are disabled because they only become
// editable in a custom mode; positions count from 1 to 11.
TEST_F(JpatcherOscTest, eleven_attributes_in_order_with_defaults_and_labels)
{
    struct row {
        const char *name;
        const char *value;
        const char *label;
        long disabled;
    };
    const row rows[] = {
        {"oscsendmode", "0", "Send OSC", 0},
        {"oscsendudpaddr", "127.0.0.1", "Remote UDP Address", 1},
        {"oscsendudpport", "30337", "Remote UDP Port", 1},
        {"oscreceivemode", "0", "Receive OSC", 0},
        {"oscreceiveudpport", "30338", "Remote UDP Port", 1},
        {"oscqueryenable", "0", "Enable OSCQuery Server For This Patcher", 0},
        {"oscprefixmode", "0", "OSC Address Prefix Type", 0},
        {"oscprefix", "", "OSC Address Prefix", 1},
        {"oscvaluemode", "0", "OSC Value To Send", 0},
        {"oscuseparamprefix", "0", "Use /param Prefix For Parameters", 0},
        {"oscparamenableddefault", "0", "OSC Enabled Default", 0},
    };
    long order = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        ++order;
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(object_attr_getvalueof(p_, gensym(r.name), &ac, &av), 0);
        ASSERT_EQ(ac, 1);
        const std::string got = atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name
                                                                 : std::to_string(atom_getlong(av));
        sysmem_freeptr(av);
        EXPECT_EQ(got, r.value);
        // Cleared after each free, because the getter takes av as input too and would otherwise be
        // handed a stale pointer.
        av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(p_, gensym(r.name), gensym("label"), &ac, &av), 0);
        EXPECT_STREQ(atom_getsym(av)->s_name, r.label);
        sysmem_freeptr(av);
        av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(p_, gensym(r.name), gensym("order"), &ac, &av), 0);
        EXPECT_EQ(atom_getlong(av), order);
        sysmem_freeptr(av);
        EXPECT_EQ(object_attr_getdisabled(p_, gensym(r.name)), r.disabled);
    }
}

// Takes one patcher through application default, custom and off. The two objects number their
// modes differently: 1 on the application makes a patcher in mode 0 send, while 1 on the patcher
// removes its sender.
TEST_F(JpatcherOscTest, app_default_sends_to_the_applications_destination)
{
    udp_peer global;
    udp_peer own;
    set(app_, "oscsendudpport", L(global.port()));
    set(app_, "oscsendmode", L(1));
    ASSERT_NE(x_->p_oscsender, nullptr);
    EXPECT_EQ(object_attr_getlong(p_, gensym("oscsendudpport")), global.port());
    set(p_, "oscprefixmode", L(3));
    set(p_, "oscprefix", S("synth"));
    change("cutoff", 0.5);
    // The parameter's arrival under its first name leaves too.
    std::optional<std::string> got;
    // Passes over earlier datagrams until the wanted address turns up. An empty result also ends
    // the loop, so a silent sender fails the check below instead of hanging the test.
    do
        got = global.receive();
    while (got && got->find("/synth/param/cutoff") == std::string::npos);
    ASSERT_TRUE(got.has_value());
    // An OSC bundle opens with #bundle and a zero byte; the explicit length 8 keeps that zero in
    // the string.
    EXPECT_EQ(got->compare(0, 8, std::string("#bundle\0", 8)), 0);

    // A custom destination is the patcher's own, editable.
    set(p_, "oscsendudpport", L(own.port()));
    set(p_, "oscsendmode", L(3));
    EXPECT_EQ(object_attr_getlong(p_, gensym("oscsendudpport")), own.port());
    EXPECT_EQ(object_attr_getdisabled(p_, gensym("oscsendudpport")), 0);
    change("cutoff", 0.75);
    EXPECT_TRUE(own.receive().has_value());

    // Off: no sender, so no datagram.
    set(p_, "oscsendmode", L(1));
    // The application is still in mode 1, so the patcher's own off must override it.
    EXPECT_EQ(x_->p_oscsender, nullptr);
    EXPECT_EQ(object_attr_getdisabled(p_, gensym("oscsendudpport")), 1);
}

// Mode 2 sends to the application's destination even while the application's own mode is 0. Only
// the application's port changes between the two datagrams, so the patcher must pick it up without
// being set again.
TEST_F(JpatcherOscTest, a_new_application_port_restarts_a_global_sender)
{
    udp_peer first;
    udp_peer second;
    set(app_, "oscsendudpport", L(first.port()));
    set(p_, "oscsendmode", L(2));
    change("gain", 1);
    ASSERT_TRUE(first.receive().has_value());
    set(app_, "oscsendudpport", L(second.port()));
    change("gain", 0);
    EXPECT_TRUE(second.receive().has_value());
}

// Mode 2 on the patcher takes the title, or the name without its extension while no title is set.
// Symbols are compared by pointer, since gensym gives one symbol for each text.
TEST_F(JpatcherOscTest, the_patcher_name_prefix_follows_title_and_name)
{
    x_->p_name = gensym("synth.zovpat");
    set(p_, "oscprefixmode", L(2));
    EXPECT_EQ(jpatcher_getoscprefix(p_), gensym("synth"));
    set(p_, "title", S("Lead"));
    EXPECT_EQ(jpatcher_getoscprefix(p_), gensym("Lead"));
    // "App Default": the application's prefix mode decides.
    set(app_, "oscprefix", S("global"));
    set(app_, "oscprefixmode", L(2));
    set(p_, "oscprefixmode", L(0));
    // On the application, mode 2 selects its prefix text and not a name, so the number means
    // different things on the two objects.
    EXPECT_EQ(jpatcher_getoscprefix(p_), gensym("global"));
    set(p_, "oscprefixmode", L(1));
    EXPECT_EQ(jpatcher_getoscprefix(p_), gensym(""));
}

TEST_F(JpatcherOscTest, received_datagrams_reach_the_parameters)
{
    // The parameter is gathered before the receiver's thread starts: a
    // gather while it runs is sometimes reported by the leak checker as
    // one lost 4 KB block run of the kernel's allocator.
    param_test_box *cutoff = owner("cutoff");
    udp_peer peer;
    const int port = free_udp_port();
    set(p_, "oscreceiveudpport", L(port));
    set(p_, "oscreceivemode", L(3));
    ASSERT_NE(x_->p_oscreceiver, nullptr);
    // "/cutoff" padded, ",f", then 0.25 big-endian.
    const std::string datagram("/param/cutoff\0\0\0,f\0\0\x3e\x80\0\0", 24);
    // The 24 bytes are 13 for the address, 3 zeros of padding, 4 for the type tag and 4 for the
    // float. The datagram is sent again on each try, since UDP may lose one, and the driver is
    // advanced to let scheduled work run. 0.25 is exact in binary, so == holds.
    ASSERT_TRUE(wait_until([&] {
        peer.send_to(port, datagram);
        driver_.advance(1);
        return cutoff->value == 0.25;
    }));
    set(p_, "oscreceivemode", L(1));
    EXPECT_EQ(x_->p_oscreceiver, nullptr);
}

// Mode 3 comes first so that the getters answer from the patcher's own values. A refused mode must
// leave the running sender in place as well as the number.
TEST_F(JpatcherOscTest, arguments_of_the_wrong_type_keep_the_stored_value)
{
    set(p_, "oscsendmode", L(3));
    set(p_, "oscsendudpport", S("many"));
    set(p_, "oscsendudpaddr", L(4));
    EXPECT_EQ(object_attr_getlong(p_, gensym("oscsendudpport")), 30337);
    EXPECT_EQ(object_attr_getsym(p_, gensym("oscsendudpaddr")), gensym("127.0.0.1"));
    set(p_, "oscsendmode", S("on"));
    EXPECT_EQ(object_attr_getlong(p_, gensym("oscsendmode")), 3);
    EXPECT_NE(x_->p_oscsender, nullptr);
}

TEST_F(JpatcherOscTest, the_setters_and_getters_are_reachable_by_their_own_names)
{
    t_atom custom = L(3), port = L(4000), prefix = S("synth"), address = S("10.0.0.2");
    EXPECT_EQ(jpatcher_attrsetoscsendmode(p_, nullptr, 1, &custom), 0);
    EXPECT_EQ(jpatcher_attrsetoscsendudpport(p_, nullptr, 1, &port), 0);
    EXPECT_EQ(jpatcher_attrsetoscsendudpaddr(p_, nullptr, 1, &address), 0);
    EXPECT_NE(x_->p_oscsender, nullptr);
    EXPECT_EQ(jpatcher_attrsetoscprefixmode(p_, nullptr, 1, &custom), 0);
    EXPECT_EQ(jpatcher_attrsetoscprefix(p_, nullptr, 1, &prefix), 0);

    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(jpatcher_attrgetoscsendudpport(p_, nullptr, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 4000);
    ASSERT_EQ(jpatcher_attrgetoscsendudpaddr(p_, nullptr, &ac, &av), 0);
    EXPECT_EQ(atom_getsym(av), gensym("10.0.0.2"));
    ASSERT_EQ(jpatcher_attrgetoscprefix(p_, nullptr, &ac, &av), 0);
    EXPECT_EQ(atom_getsym(av), gensym("synth"));
    sysmem_freeptr(av);

    // Anything but a patcher is refused.
    t_object *other = app_;
    // The application is a valid object of another class, so this exercises the class check and
    // not a null check.
    EXPECT_EQ(jpatcher_attrsetoscsendmode(other, nullptr, 1, &custom), -1);
    EXPECT_EQ(jpatcher_attrgetoscprefix(other, nullptr, &ac, &av), -1);
}

TEST_F(JpatcherOscTest, application_values_become_the_inspectors_defaults)
{
    set(app_, "oscsendudpport", L(4321));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(p_, gensym("oscsendudpport"), gensym("default"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 4321);
    sysmem_freeptr(av);
}

// The table is found through a symbol's s_thing, so the test supplies its own. The parameter
// object's address is the key, cast to the type the table functions take.
TEST_F(JpatcherOscTest, the_oscquery_table_holds_the_parameter_object_while_enabled)
{
    hashtab *sources = hashtab_new(1049);
    gensym("###OSCQuery_sources###")->s_thing = sources;
    t_object *info = jpatcher_getparaminfo(p_);
    auto *key = reinterpret_cast<t_symbol *>(info);
    struct row {
        long app;
        long own;
        bool listed;
    };
    // Each row starts from the state the last one left. Own 0 follows the application, listing the
    // object at 1 and dropping it at 0; own 1 drops it although the application has 1.
    const row rows[] = {{1, 0, true}, {1, 1, false}, {1, 0, true}, {0, 0, false}};
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.app) + " " + std::to_string(r.own));
        // Written directly, so the patcher learns of it only through the set below. In the first
        // and last rows that set repeats the 0 already held and must still update the table.
        app_prefs_of(app_)->queryenable = r.app;
        set(p_, "oscqueryenable", L(r.own));
        EXPECT_EQ(hashtab_hasentry(sources, key) != 0, r.listed);
    }
    // A patcher whose parameter-OSC object is not made yet is listed too.
    patcher_fixture other;
    app_prefs_of(app_)->queryenable = 1;
    set(other.patcher(), "oscqueryenable", L(0));
    t_object *made = other.record()->p_paraminfo;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(hashtab_hasentry(sources, reinterpret_cast<t_symbol *>(made)), 0);
    set(other.patcher(), "oscqueryenable", L(1));
    EXPECT_EQ(hashtab_hasentry(sources, reinterpret_cast<t_symbol *>(made)), 0);
    // The symbol is cleared before the table goes, because the patchers are destroyed later and
    // must not find a stale pointer.
    gensym("###OSCQuery_sources###")->s_thing = nullptr;
    hashtab_chuck(sources);
}

// The request from low passes up two levels, makes the object in the top patcher and returns it;
// later requests at any of the three levels give the same one.
TEST_F(JpatcherOscTest, subpatchers_share_the_holders_parameter_object)
{
    t_object *mid = zov_test::host_box_subpatcher(zov_test::host_box(p_, "p"));
    t_object *low = zov_test::host_box_subpatcher(zov_test::host_box(mid, "p"));
    // Asked first from below, the object is the holder's, made once.
    t_object *info = jpatcher_getparaminfo(low);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(x_->p_paraminfo, info);
    EXPECT_EQ(jpatcher_getparaminfo(mid), info);
    EXPECT_EQ(jpatcher_getparaminfo(p_), info);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(low)->p_paraminfo, nullptr); // not owned below
}

// A client of the patcher that records the attribute names it is told of.
struct attr_listener {
    t_object ob;
    std::vector<std::string> *told;
};

attr_listener *new_attr_listener(std::vector<std::string> *told)
{
    static t_class *c = [] {
        t_class *k = class_new("oscattrlistener", nullptr, nullptr, sizeof(attr_listener), nullptr, 0);
        // Messages other than attr_modified are ignored. The unary plus turns the captureless
        // lambda into a plain function pointer, and null data is recorded as (none).
        class_addmethod(k, fn_cast<method>(+[](attr_listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
                            if (msg != _sym_attr_modified)
                                return;
                            auto *name = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
                            x->told->push_back(name ? name->s_name : "(none)");
                        }),
                        "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<attr_listener *>(object_alloc(c));
    x->told = told;
    return x;
}

// The listener is attached to the patcher, not to the application, so the name can reach it only
// if the patcher passes the change on. The preference starts at 1, so 0 is a real change.
TEST_F(JpatcherOscTest, the_enabled_default_of_the_application_reaches_the_patchers_clients)
{
    std::vector<std::string> told;
    attr_listener *l = new_attr_listener(&told);
    object_attach_byptr_register(l, p_, _sym_nobox);
    object_attr_setlong(app_, gensym("oscparamenableddefault"), 0);
    EXPECT_NE(std::find(told.begin(), told.end(), "oscparamenableddefault"), told.end());
    // Detached before it is freed, so that the patcher keeps no client that is gone.
    object_detach_byptr(l, p_);
    object_free(l);
}

// A device in a patcher keeps its own parameters: its outermost patcher
// holds them, its subpatchers share them, and the patcher above is apart.
TEST_F(JpatcherOscTest, a_devices_outermost_patcher_holds_its_parameter_object)
{
    // Both nested patchers get the device mark, so a request from inner must settle on device, the
    // outermost marked one, and not go on up to p_.
    t_object *device = zov_test::host_box_subpatcher(zov_test::host_box(p_, "p"));
    t_object *inner = zov_test::host_box_subpatcher(zov_test::host_box(device, "p"));
    t_object *plug = jpatcher_getparaminfo(p_); // any object stands for the plug-in device
    object_obex_storeflags(device, gensym("##plugdevice##"), plug, CONTAINER_FLAG_REF);
    object_obex_storeflags(inner, gensym("##plugdevice##"), plug, CONTAINER_FLAG_REF);
    t_object *info = jpatcher_getparaminfo(inner);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(device)->p_paraminfo, info);
    EXPECT_NE(info, plug);
    EXPECT_EQ(jpatcher_getparaminfo(p_), plug);
    // The marks point to an object that p_ holds, so they are removed before the patchers are
    // destroyed.
    object_obex_storeflags(device, gensym("##plugdevice##"), nullptr, CONTAINER_FLAG_REF);
    object_obex_storeflags(inner, gensym("##plugdevice##"), nullptr, CONTAINER_FLAG_REF);
}

TEST_F(JpatcherOscTest, the_dictionary_gets_the_settings_that_differ_from_their_defaults)
{
    set(app_, "oscsendudpport", L(5555));
    set(p_, "oscsendudpport", L(6666));
    set(p_, "oscsendmode", L(2));
    set(p_, "oscqueryenable", L(1));
    set(p_, "oscprefixmode", L(3));
    set(p_, "oscprefix", S("synth"));
    // Mode 2 sends to the application's 5555, yet the dictionary must carry the 6666 stored in the
    // patcher.
    t_dictionary *d = dictionary_new();
    jpatcher_osc_appendtodictionary(p_, d);
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &n, &keys);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.emplace_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"oscprefix", "oscprefixmode", "oscqueryenable", "oscsendmode",
                                               "oscsendudpport"}));
    t_atom_long port = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("oscsendudpport"), &port), 0);
    EXPECT_EQ(port, 6666);
    object_free(d);

    // A prefix that its mode does not use is not written.
    set(p_, "oscprefixmode", L(2));
    d = dictionary_new();
    jpatcher_osc_appendtodictionary(p_, d);
    EXPECT_FALSE(dictionary_hasentry(d, gensym("oscprefix")));
    object_free(d);
}

}
