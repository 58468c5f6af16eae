/*
 * Writes settings through the object that a test box returns as its "valueof" attribute and checks
 * what arrives in the box's record, in its scripting name and at attached listeners. The record
 * can also be written directly, so a test can prepare a state without passing through the rule it
 * examines. Two helper classes are registered once for the suite: one counts notifications in the
 * shared map s_heard, which a test clears before it counts, the other owns an inner patcher when
 * paths are built.
 */
#include "parameters/attributes/param_settings.h"

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_object.h"
#include "support/console_capture.h"
#include "support/host_box.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Counts the "attr_modified" notifications of a record by attribute name.
struct listener {
    t_object ob;
};
std::map<std::string, int> s_heard;
t_class *s_listener = nullptr;

// The data pointer is read as an attribute just for "attr_modified"; with another message it may
// be something else. The map creates a missing name on first use, so asking for a name that was
// not heard reads 0.
void listener_notify(listener *, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == _sym_attr_modified && data)
        ++s_heard[reinterpret_cast<t_attr *>(data)->name->s_name];
}

// An object that holds patchers: "getindex" answers 2.
struct holder {
    t_object ob;
    void *obex;
};
t_class *s_holder = nullptr;

// The index travels as a pointer-sized return value, not as an address. It ends up as the ".2" of
// "S.2::D" in the path test.
void *holder_getindex(holder *, t_object *)
{
    return reinterpret_cast<void *>(2);
}

struct SettingsTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        param_test_box_init();
        s_listener = class_new("settingslistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(s_listener, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, s_listener);
        s_holder = class_new("settingsholder", nullptr, nullptr, sizeof(holder), nullptr, 0);
        class_obexoffset_set(s_holder, offsetof(holder, obex));
        class_addmethod(s_holder, fn_cast<method>(holder_getindex), "getindex", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, s_holder);
    }

    param_test_box *add(t_object *patcher, const char *name, t_jbox **box = nullptr)
    {
        param_test_box *x = param_owner(patcher, box);
        object_attr_setsym(param_record(x), sym("parameter_longname"), sym(name));
        return x;
    }

    static t_object *valueof(param_test_box *x) { return object_attr_get(&x->ob, sym("valueof")); }

    // A null symbol becomes "<null>", since a std::string must not be built from a null pointer;
    // the text then shows up in the failed comparison.
    static std::string path(param_test_box *x)
    {
        t_symbol *s = object_attr_getsym(valueof(x), sym("parameter_path"));
        return s ? s->s_name : "<null>";
    }

    patcher_fixture p;
};

TEST_F(SettingsTest, the_type_menu_gates_type_changes)
{
    param_test_box *x = add(p.patcher(), "gain");
    t_param_object *r = param_record(x);
    struct row {
        long enable;
        long requested;
        long result;
    };
    // A menu value of 1 admits type 1 and refuses 3, while 2 admits both 2 and 3. Under 0 and 3
    // the requests tried here are refused.
    const row rows[] = {{1, 1, 1}, {1, 3, 0}, {2, 3, 3}, {2, 2, 2}, {0, 1, 0}, {3, 1, 0}, {3, 3, 0}};
    for (const row &rw : rows) {
        // Back to 0 on the record before each request, so that a refusal is visible as 0. Without
        // it the second row would still read the 1 that the first row stored.
        object_attr_setlong(r, sym("parameter_type"), 0);
        object_attr_setlong(valueof(x), sym("parameter_type_enable"), rw.enable);
        object_attr_setlong(valueof(x), sym("parameter_type"), rw.requested);
        EXPECT_EQ(r->parameter_type, rw.result) << rw.enable << " " << rw.requested;
    }
}

TEST_F(SettingsTest, the_type_menu_value_clamps_and_reads_two_without_a_record)
{
    param_test_box *x = add(p.patcher(), "gain");
    for (auto [given, stored] : {std::pair{-5L, 0L}, std::pair{9L, 3L}, std::pair{2L, 2L}}) {
        object_attr_setlong(valueof(x), sym("parameter_type_enable"), given);
        EXPECT_EQ(object_attr_getlong(valueof(x), sym("parameter_type_enable")), stored) << given;
    }
    t_object *orphan = attr_param_new(nullptr, sym("valueof"), sym("float64"), 0, nullptr, nullptr);
    EXPECT_EQ(object_attr_getlong(orphan, sym("parameter_type_enable")), 2);
    // Without a record: direct readers give a long 0, forwarding ones nothing.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(orphan, sym("parameter_info"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_gettype(av), ATOM_LONG);
    sysmem_freeptr(av);
    // The old pointer has just been freed. Both are cleared so that the reader is not offered it
    // as storage, and a count of 0 afterwards means that nothing was delivered.
    ac = 0;
    av = nullptr;
    object_attr_getvalueof(orphan, sym("parameter_longname"), &ac, &av);
    EXPECT_EQ(ac, 0);
    object_free(orphan);
}

TEST_F(SettingsTest, the_initial_flag_follows_the_initial_value_and_notifies_when_it_flips)
{
    param_test_box *x = add(p.patcher(), "gain");
    t_param_object *r = param_record(x);
    auto *l = static_cast<t_object *>(object_alloc(s_listener));
    object_attach_byptr(l, r);
    // Cleared after the attach, so the counts below start with the writes that follow and not with
    // naming the box or an earlier test.
    s_heard.clear();
    t_atom one;
    atom_setfloat(&one, 3);
    object_attr_setvalueof(valueof(x), sym("parameter_initial"), 1, &one);
    EXPECT_EQ(r->parameter_initial_enable, 1);
    EXPECT_EQ(s_heard["parameter_initial_enable"], 1);
    object_attr_setvalueof(valueof(x), sym("parameter_initial"), 1, &one);
    EXPECT_EQ(s_heard["parameter_initial_enable"], 1); // already on: no news
    object_attr_setvalueof(valueof(x), sym("parameter_initial"), 0, nullptr);
    EXPECT_EQ(r->parameter_initial_enable, 0);
    EXPECT_EQ(s_heard["parameter_initial_enable"], 2);
    object_detach_byptr(l, r);
    object_free(l);
}

TEST_F(SettingsTest, the_host_value_notifies_itself_and_the_owners_value)
{
    param_test_box *x = add(p.patcher(), "gain");
    t_param_object *r = param_record(x);
    auto *l = static_cast<t_object *>(object_alloc(s_listener));
    object_attach_byptr(l, r);
    s_heard.clear();
    object_attr_setfloat(valueof(x), sym("parameter_dovaval"), 0.5);
    EXPECT_EQ(s_heard["parameter_dovaval"], 1);
    EXPECT_EQ(s_heard["parameter_zovval"], 1);
    object_detach_byptr(l, r);
    object_free(l);
}

TEST_F(SettingsTest, linked_names_follow_the_scripting_name)
{
    t_jbox *box = nullptr;
    param_test_box *x = add(p.patcher(), "volume", &box);
    jbox_set_varname(&box->b_ob, sym("")); // parameter mode gave it one
    // With the scripting name empty, the long name is the one copied: "volume" goes to the box.
    object_attr_setlong(valueof(x), sym("parameter_linknames"), 1);
    EXPECT_EQ(jbox_get_varname(&box->b_ob), sym("volume"));

    t_jbox *named = nullptr;
    param_test_box *y = add(p.patcher(), "other", &named);
    jbox_set_varname(&named->b_ob, sym("knob"));
    // Here the box has a name of its own and that one wins, so "other" is replaced by "knob" in
    // the record. The 7 is stored as 1.
    object_attr_setlong(valueof(y), sym("parameter_linknames"), 7);
    EXPECT_EQ(param_record(y)->parameter_linknames, 1);
    EXPECT_EQ(param_record(y)->parameter_longname, sym("knob"));
    EXPECT_EQ(object_attr_getsym(valueof(y), sym("parameter_scriptname")), sym("knob"));
}

TEST_F(SettingsTest, an_empty_scripting_name_is_derived_unique_and_relinked)
{
    t_jbox *a = nullptr, *b = nullptr;
    param_test_box *x = add(p.patcher(), "one", &a);
    param_test_box *y = add(p.patcher(), "two", &b);
    jbox_set_varname(&a->b_ob, sym(""));
    jbox_set_varname(&b->b_ob, sym(""));
    // y is linked and x is not, so y's long name has to take over the scripting name derived
    // below.
    object_attr_setlong(param_record(y), sym("parameter_linknames"), 1);
    object_attr_setvalueof(valueof(x), sym("parameter_scriptname"), 0, nullptr);
    object_attr_setvalueof(valueof(y), sym("parameter_scriptname"), 0, nullptr);
    t_symbol *first = jbox_get_varname(&a->b_ob), *second = jbox_get_varname(&b->b_ob);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->s_name[0], 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(param_record(y)->parameter_longname, second);
    // A box that has one keeps it.
    object_attr_setvalueof(valueof(x), sym("parameter_scriptname"), 0, nullptr);
    EXPECT_EQ(jbox_get_varname(&a->b_ob), first);
}

TEST_F(SettingsTest, a_path_names_every_level_box_by_id)
{
    t_jbox *sub = host_box(p.patcher(), "p");
    sub->b_id = sym("S");
    t_jbox *dial = nullptr;
    param_test_box *x = add(host_box_subpatcher(sub), "dial", &dial);
    dial->b_id = sym("D");
    EXPECT_EQ(path(x), "S::D");

    t_jbox *top = nullptr;
    param_test_box *t = add(p.patcher(), "top", &top);
    top->b_id = sym("T");
    EXPECT_EQ(path(t), "T");

    // A patcher that one of an object's patchers is: level "S.2".
    patcher_fixture inner;
    auto *h = static_cast<t_object *>(object_alloc(s_holder));
    t_jbox *held = host_box(p.patcher(), "p");
    held->b_id = sym("S");
    // The way up from the inner patcher runs through the holder: setassoc ties the patcher to h,
    // and "#B" gives h's own box in the outer patcher. That box supplies the "S", getindex the 2.
    object_obex_store(h, sym("#B"), &held->b_ob);
    object_method(inner.patcher(), sym("setassoc"), h);
    t_jbox *d = nullptr;
    param_test_box *y = add(inner.patcher(), "inner", &d);
    d->b_id = sym("D");
    EXPECT_EQ(path(y), "S.2::D");

    console_capture console;
    // A level without an id cannot be named: the path keeps just the box's own "D" and one error
    // is posted. The capture is opened beforehand to catch it.
    held->b_id = sym("");
    EXPECT_EQ(path(y), "D");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"error constructing path for parameter object"});
    // inner outlives h in this test, so the tie is cut before h is freed.
    object_method(inner.patcher(), sym("setassoc"), nullptr);
    object_free(h);
}

}
