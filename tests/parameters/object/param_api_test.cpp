#include "zov/parameter.h"

#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "parameters/object/param_box.h"
#include "support/console_capture.h"
#include "support/host_box.h"
#include "support/message_receiver.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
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

}
