/*
 * Drives the class record and the class registry through their public calls and checks the fields
 * and tables they leave behind. A test usually makes a class, adds methods, registers it in a name
 * space and then looks it up, aliases it or sends messages to its instances. The fixture owns a
 * class until the test hands it to keep, which has to follow a successful registration. The
 * registry lasts as long as the process, so a name registered in one test stays taken for the
 * later ones.
 */
#include "core/object/classes/class.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;

namespace {

// Instance layout of the test classes. The object header comes first so that one pointer serves
// both as t_object and as probe; the handlers below leave what they received in the other fields.
// Classes whose handlers write here need sizeof(probe) as their size.
struct probe {
    t_object ob;
    t_atom_long got;
    t_symbol *sel;
    long argc;
};

// Used for its address, which ends up in c_newmess. The tests get their instances from
// object_alloc, so the null result does no harm.
void *probe_new()
{
    return nullptr;
}

// probe_a and probe_b do the same thing and are told apart by address, which shows whether an
// entry holds the first or the second method added.
void *probe_a(probe *)
{
    return nullptr;
}

void *probe_b(probe *)
{
    return nullptr;
}

void *probe_long(probe *x, t_atom_long n)
{
    x->got = n;
    return nullptr;
}

// Keeps the selector, the count and the first argument. With no arguments got becomes -1 and argv
// is not read, so a null argv is fine when argc is 0.
void *probe_varargs(probe *x, t_symbol *s, long argc, t_atom *argv)
{
    x->sel = s;
    x->argc = argc;
    x->got = argc > 0 ? atom_getlong(argv) : -1;
    return nullptr;
}

// Accepts handlers that take just the instance. probe_long and probe_varargs have other
// signatures, so tests pass them through fn_cast directly.
method m(void *(*f)(probe *))
{
    return fn_cast<method>(f);
}

class class_registry : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // Unregistered classes made here are freed at the end of each test.
    t_class *make(const std::string &name, long size = sizeof(probe))
    {
        // The final 0 is the first type code and ends the list at once, so the constructor of
        // these classes has no argument types.
        t_class *c = class_new(name.c_str(), fn_cast<method>(probe_new), nullptr, size, nullptr, 0);
        made_.push_back(c);
        return c;
    }
    // Registration keeps the class for the life of the process.
    void keep(t_class *c) { made_.erase(std::remove(made_.begin(), made_.end(), c), made_.end()); }

    // Runs even when an ASSERT has ended the test early, so classes made before the failure are
    // still freed.
    void TearDown() override
    {
        for (t_class *c : made_)
            class_free(c);
    }

    // Entry 0 is a header whose m_sym holds the class pointer, not a symbol, so the walk starts at
    // entry 1. It ends at the closing entry, whose m_sym is null.
    static std::vector<std::string> list_selectors(t_class *c)
    {
        std::vector<std::string> out;
        for (messlist *e = c->c_messlist + 1; e->m_sym; ++e)
            out.push_back(e->m_sym->s_name);
        return out;
    }

    // Finds an entry by symbol pointer, which works because gensym gives the same symbol for the
    // same name. The result points into the current list, and adding methods can replace that
    // list, so look an entry up again after additions.
    static messlist *list_entry(t_class *c, const char *name)
    {
        for (messlist *e = c->c_messlist + 1; e->m_sym; ++e)
            if (e->m_sym == gensym(name))
                return e;
        return nullptr;
    }

    // Classes the running test still has to free, in the order they were made.
    std::vector<t_class *> made_;
};

TEST_F(class_registry, new_class_has_header_classname_and_closing_entries)
{
    t_class *c = make("d2_layout");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_sym, gensym("d2_layout"));
    EXPECT_EQ(c->c_filename, c->c_sym);
    EXPECT_EQ(c->c_size, static_cast<t_ptr_int>(sizeof(probe)));
    EXPECT_EQ(c->c_flags, 0u);
    // Three entries exist before any method is added: header, "classname" and the closing entry.
    // Later counts in these tests build on that, so two added methods give 5.
    EXPECT_EQ(c->c_messcount, 3);
    // The header's symbol field is reused for a pointer back to the class, which is why it must be
    // cast before comparing.
    EXPECT_EQ(reinterpret_cast<t_class *>(c->c_messlist[0].m_sym), c);
    EXPECT_EQ(c->c_messlist[0].m_fun, nullptr);
    // The type bytes of the header hold one number instead of type codes. memcpy reads it without
    // assuming that the byte array is aligned for a t_atom_long.
    t_atom_long tag = 0;
    std::memcpy(&tag, c->c_messlist[0].m_type, sizeof tag);
    EXPECT_EQ(tag, 0x6f626578);
    EXPECT_EQ(c->c_messlist[1].m_sym, gensym("classname"));
    EXPECT_EQ(c->c_messlist[1].m_fun, fn_cast<method>(object_classname));
    EXPECT_EQ(c->c_messlist[1].m_type[0], ATOM_PRIVATE);
    EXPECT_EQ(c->c_messlist[2].m_sym, nullptr);
    // The constructor has an entry of its own outside the method list, named after the class.
    ASSERT_NE(c->c_newmess, nullptr);
    EXPECT_EQ(c->c_newmess->m_sym, c->c_sym);
    EXPECT_EQ(c->c_newmess->m_fun, fn_cast<method>(probe_new));
    // A class with no methods or extras yet has no tables at all; they are made when first needed.
    EXPECT_EQ(c->c_attributes, nullptr);
    EXPECT_EQ(c->c_extra, nullptr);
    EXPECT_EQ(c->c_methods, nullptr);
}

// class_new reads type codes until a 0, until a code that ends the list by itself, or until six
// are stored. The last two bytes stay 0 in each row.
TEST_F(class_registry, constructor_types_stop_after_terminal_codes_or_six)
{
    struct row {
        const char *what;
        std::vector<int> codes; // passed after the first, ending with 0
        int first;
        std::vector<int> expected; // all eight bytes
    };
    const row rows[] = {
        {"none", {}, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"two", {ATOM_FLOAT, 0}, ATOM_LONG, {1, 2, 0, 0, 0, 0, 0, 0}},
        {"varargs ends", {ATOM_LONG, 0}, ATOM_VARARGS, {8, 0, 0, 0, 0, 0, 0, 0}},
        {"private ends", {ATOM_LONG, 0}, ATOM_PRIVATE, {9, 0, 0, 0, 0, 0, 0, 0}},
        {"varargs result ends", {ATOM_LONG, 0}, ATOM_VARARGS_RESULT, {14, 0, 0, 0, 0, 0, 0, 0}},
        {"seven keep six", {1, 1, 1, 1, 1, 1, 0}, ATOM_LONG, {1, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const row &r : rows) {
        // Padding to eight gives the call below a fixed number of arguments, with zeros after the
        // codes of the row. For "seven keep six" the seven values become eight, and with the first
        // code that makes seven ones, of which six are stored.
        std::vector<int> a = r.codes;
        a.resize(8, 0);
        t_class *c = class_new("d2_ctor", nullptr, nullptr, sizeof(probe), nullptr, static_cast<short>(r.first),
                               a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        // The class is not made with make, which passes no type codes, so it is added to the list
        // here to be freed with the rest.
        made_.push_back(c);
        // Copied into ints so that the bytes compare with the expected row and print as numbers on
        // a mismatch.
        std::vector<int> got(c->c_newmess->m_type, c->c_newmess->m_type + 8);
        EXPECT_EQ(got, r.expected) << r.what;
    }
}

TEST_F(class_registry, methods_append_in_order_and_a_second_add_replaces_in_place)
{
    t_class *c = make("d2_append");
    ASSERT_EQ(class_addmethod(c, m(probe_a), "alpha", ATOM_LONG, 0), ERR_NONE);
    ASSERT_EQ(class_addmethod(c, m(probe_a), "beta", 0), ERR_NONE);
    EXPECT_EQ(c->c_messcount, 5);
    // A second method of the same name takes over the existing entry, function and types alike.
    // The count stays 5 and "alpha" keeps its place before "beta".
    ASSERT_EQ(class_addmethod(c, m(probe_b), "alpha", ATOM_FLOAT, ATOM_SYMBOL, 0), ERR_NONE);
    EXPECT_EQ(c->c_messcount, 5);
    EXPECT_EQ(list_selectors(c), (std::vector<std::string>{"classname", "alpha", "beta"}));
    messlist *e = list_entry(c, "alpha");
    EXPECT_EQ(e->m_fun, m(probe_b));
    EXPECT_EQ(e->m_type[0], ATOM_FLOAT);
    EXPECT_EQ(e->m_type[1], ATOM_SYMBOL);
    EXPECT_EQ(e->m_type[2], ATOM_NONE);

    // The hash table holds a method object with its own copy of the entry, so replacing a method
    // has to update this copy as well as the list.
    auto *mo = reinterpret_cast<t_method_object *>(class_getmethod_object(c, gensym("alpha")));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(mo->messlist_entry.m_fun, m(probe_b));
    // Both lookups must lead to the same entry: this one returns the address of the one inside the
    // method object.
    EXPECT_EQ(class_methodtable_lookup(c, gensym("alpha")), &mo->messlist_entry);
    EXPECT_EQ(class_getmethod_object(c, gensym("gamma")), nullptr);
    EXPECT_EQ(class_getmethod_object(nullptr, gensym("alpha")), nullptr);
    EXPECT_EQ(class_getmethod_object(c, nullptr), nullptr);
}

// An instance points into the method list it was made with; methods added
// to its class afterwards, registered or not, must leave that list alive.
TEST_F(class_registry, instances_outlive_methods_added_after_them)
{
    t_class *c = make("d2_late_methods");
    ASSERT_EQ(class_addmethod(c, fn_cast<method>(probe_long), "int", ATOM_LONG, 0), ERR_NONE);
    // Allocated while the class has a single method, so the instance starts out on the short list.
    auto *early = static_cast<probe *>(object_alloc(c));
    ASSERT_NE(early, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back("late" + std::to_string(i));
        ASSERT_EQ(class_addmethod(c, m(probe_a), names.back().c_str(), 0), ERR_NONE);
    }
    // Three fixed entries, "int" and the 40 late methods make 44.
    EXPECT_EQ(c->c_messcount, 3 + 1 + 40);
    EXPECT_EQ(object_class(early), c);
    t_atom a;
    atom_setlong(&a, 7);
    // The instance must still reach its class and the handler after the list has grown; the
    // handler stores the argument in got.
    EXPECT_EQ(object_method_typed(early, gensym("int"), 1, &a, nullptr), ERR_NONE);
    EXPECT_EQ(early->got, 7);
    EXPECT_NE(list_entry(c, "late39"), nullptr);
    std::vector<std::string> expected = {"classname", "int"};
    expected.insert(expected.end(), names.begin(), names.end());
    EXPECT_EQ(list_selectors(c), expected);
    // Freed before TearDown frees the class, which the instance still needs while it is being
    // freed.
    object_free(early);
}

// Unlike class_new, which drops a seventh type, class_addmethod stores it in the seventh byte and
// posts a row. The call still returns ERR_NONE, so the row is the one sign of it.
TEST_F(class_registry, seventh_type_is_kept_and_reported)
{
    t_class *c = make("d2_seven");
    console_capture cap;
    // Six codes are the limit that passes silently; the 0 that ends them is not counted.
    ASSERT_EQ(class_addmethod(c, m(probe_a), "six", 1, 1, 1, 1, 1, 2, 0), ERR_NONE);
    EXPECT_EQ(cap.size(), 0u);
    ASSERT_EQ(class_addmethod(c, m(probe_a), "seven", 1, 1, 1, 1, 1, 1, 2, 0), ERR_NONE);
    ASSERT_EQ(cap.rows().size(), 1u);
    EXPECT_EQ(cap.rows()[0].kind, POST_KIND_BUG);
    EXPECT_EQ(cap.rows()[0].text, "class_addmethod: too many args!");
    messlist *e = list_entry(c, "seven");
    EXPECT_EQ(std::vector<int>(e->m_type, e->m_type + 8), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 0}));
}

// A null class, name or symbol is refused before anything changes, as the unchanged count of 3
// shows. class_new has no error code to return and answers null.
TEST_F(class_registry, bad_arguments_are_refused)
{
    EXPECT_EQ(class_addmethod(nullptr, m(probe_a), "x", 0), ERR_BAD_POINTER);
    EXPECT_EQ(class_replacemethod(nullptr, m(probe_a), "x", 0), ERR_BAD_POINTER);
    t_class *c = make("d2_badargs");
    EXPECT_EQ(class_addmethod(c, m(probe_a), nullptr, 0), ERR_BAD_POINTER);
    EXPECT_EQ(c->c_messcount, 3);
    EXPECT_EQ(class_new(nullptr, nullptr, nullptr, 16, nullptr, 0), nullptr);
    EXPECT_EQ(class_register(gensym("box"), nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(class_free(nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(class_alias(nullptr, gensym("x")), ERR_BAD_POINTER);
}

TEST_F(class_registry, flag_8_keeps_new_methods_in_the_table_only_and_replacemethod_overrides_it)
{
    t_class *c = make("d2_tableonly");
    // With the flag set, class_addmethod leaves the list alone, so the count stays 3 and the
    // method is reached through the table.
    c->c_flags |= CLASS_FLAG_METHODTABLE_ONLY;
    ASSERT_EQ(class_addmethod(c, m(probe_a), "hidden", 0), ERR_NONE);
    EXPECT_EQ(c->c_messcount, 3);
    EXPECT_EQ(list_entry(c, "hidden"), nullptr);
    messlist *t = class_methodtable_lookup(c, gensym("hidden"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_fun, m(probe_a));

    // class_replacemethod writes to the list and the table even so, and the flag must still be set
    // afterwards, or later additions would start to show up in the list.
    ASSERT_EQ(class_replacemethod(c, m(probe_b), "shown", 0), ERR_NONE);
    EXPECT_EQ(c->c_flags & CLASS_FLAG_METHODTABLE_ONLY, static_cast<t_ptr_uint>(CLASS_FLAG_METHODTABLE_ONLY));
    EXPECT_EQ(c->c_messcount, 4);
    ASSERT_NE(list_entry(c, "shown"), nullptr);
    EXPECT_NE(class_methodtable_lookup(c, gensym("shown")), nullptr);
}

TEST_F(class_registry, large_classes_keep_every_method_in_a_101_slot_table)
{
    t_class *c = make("d2_large");
    for (int i = 0; i < 30; ++i)
        class_addmethod(c, m(probe_a), ("m" + std::to_string(i)).c_str(), ATOM_LONG, 0);
    EXPECT_EQ(c->c_messcount, 33);
    // The table sits among the class's extras under "methods". It holds the 30 added methods but
    // not "classname", which class_new puts in the list alone.
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, gensym("methods")));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->h_slotcount, 101);
    EXPECT_EQ(hashtab_getsize(table), 30);
    for (int i = 0; i < 30; ++i) {
        messlist *e = class_methodtable_lookup(c, gensym(("m" + std::to_string(i)).c_str()));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->m_type[0], ATOM_LONG);
    }
}

TEST_F(class_registry, registration_rules_by_name_space)
{
    // Making two classes of one name is allowed; the clash appears at registration. The refused
    // second class never goes through keep, so TearDown frees it.
    t_class *first = make("d2_dup");
    t_class *second = make("d2_dup");
    ASSERT_EQ(class_register(gensym("box"), first), ERR_NONE);
    keep(first);
    EXPECT_EQ(class_register(gensym("box"), second), ERR_DUPLICATE);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_dup")), first);
    EXPECT_EQ(first->c_flags & CLASS_FLAG_BOX, static_cast<t_ptr_uint>(CLASS_FLAG_BOX));
    EXPECT_EQ(class_namespace(first), gensym("box"));
    // Registering in "box" adds "sendbox" to the class, taking any arguments.
    messlist *sendbox = list_entry(first, "sendbox");
    ASSERT_NE(sendbox, nullptr);
    EXPECT_EQ(sendbox->m_fun, fn_cast<method>(object_sendbox));
    EXPECT_EQ(sendbox->m_type[0], ATOM_VARARGS);

    t_class *plain = make("d2_nullns");
    // The box flag is set by hand to show that the name space decides: with none given the class
    // goes to "nobox", and no "sendbox" is added despite the flag.
    plain->c_flags |= CLASS_FLAG_BOX;
    ASSERT_EQ(class_register(nullptr, plain), ERR_NONE);
    keep(plain);
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("d2_nullns")), plain);
    EXPECT_EQ(class_findbyname(gensym("box"), gensym("d2_nullns")), nullptr);
    EXPECT_EQ(class_namespace(plain), gensym("nobox"));
    EXPECT_EQ(list_entry(plain, "sendbox"), nullptr);

    // An unknown name and a null name both answer null, so callers need no check beforehand.
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("d2_never_made")), nullptr);
    EXPECT_EQ(class_findbyname(gensym("box"), nullptr), nullptr);
}

TEST_F(class_registry, registration_freezes_the_tables)
{
    t_class *c = make("d2_frozen");
    class_addmethod(c, m(probe_a), "a", 0);
    // The value 7 is a plain number and no object, so it is stored with the data flag. It goes in
    // before registration, which makes the extras table read-only.
    class_extra_storeflags(c, gensym("d2_key"), reinterpret_cast<t_object *>(7), CONTAINER_FLAG_DATA);
    ASSERT_EQ(class_register(gensym("d2_space"), c), ERR_NONE);
    keep(c);
    ASSERT_NE(c->c_extra, nullptr);
    EXPECT_EQ(c->c_extra->h_readonly, 1);
    auto *methods = static_cast<hashtab *>(class_extra_lookup(c, gensym("methods")));
    // Registration must leave c_methods pointing at the very table in the extras, not at a copy.
    EXPECT_EQ(c->c_methods, methods);
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->h_readonly, 1);
    EXPECT_EQ(class_findbyname(gensym("d2_space"), gensym("d2_frozen")), c);

    // A box class's "sendbox" may make the first tables; they are frozen too.
    t_class *bare = make("d2_frozen_bare");
    ASSERT_EQ(class_register(gensym("box"), bare), ERR_NONE);
    keep(bare);
    // The class had no tables before, so "sendbox" has to be added before the freeze; the lookup
    // at the end shows that it got in.
    ASSERT_NE(bare->c_extra, nullptr);
    EXPECT_EQ(bare->c_extra->h_readonly, 1);
    ASSERT_NE(bare->c_methods, nullptr);
    EXPECT_EQ(bare->c_methods->h_readonly, 1);
    EXPECT_NE(class_methodtable_lookup(bare, gensym("sendbox")), nullptr);
}

// A box class counts as a parameter when it has both a real "getvalueof" and a real "setvalueof".
TEST_F(class_registry, box_registration_marks_parameter_classes)
{
    struct row {
        const char *name;
        method get;
        method set;
        bool expected;
    };
    const method real = m(probe_a);
    // method_false is a method that stands for having none, so adding it must give the same answer
    // as adding nothing.
    const method absent = fn_cast<method>(method_false);
    const row rows[] = {
        {"d2_param_both", real, real, true},
        {"d2_param_false_set", real, absent, false},
        {"d2_param_no_set", real, nullptr, false},
    };
    for (const row &r : rows) {
        t_class *c = make(r.name);
        class_addmethod(c, r.get, "getvalueof", ATOM_PRIVATE, 0);
        // A null setter means that the method is not added at all, which is a different case from
        // adding method_false.
        if (r.set)
            class_addmethod(c, r.set, "setvalueof", ATOM_PRIVATE, 0);
        ASSERT_EQ(class_register(gensym("box"), c), ERR_NONE) << r.name;
        keep(c);
        EXPECT_EQ((c->c_flags & CLASS_FLAG_PARAMETER) != 0, r.expected) << r.name;
    }
    // Only box registration looks for parameters.
    t_class *c = make("d2_param_nobox");
    class_addmethod(c, real, "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, real, "setvalueof", ATOM_PRIVATE, 0);
    ASSERT_EQ(class_register(gensym("nobox"), c), ERR_NONE);
    keep(c);
    EXPECT_EQ(c->c_flags & CLASS_FLAG_PARAMETER, 0u);
}

TEST_F(class_registry, box_registration_takes_constructor_types_from_the_new_object_receiver)
{
    ASSERT_NE(g_zov_qnewobj, nullptr);
    // The receiver's class lists constructors by box name. An entry with the name of the new class
    // supplies the types, so it must be added before the class is registered.
    t_class *qnew = object_class(g_zov_qnewobj);
    ASSERT_EQ(class_addmethod(qnew, m(probe_a), "d2_qtyped", ATOM_SYMBOL, ATOM_FLOAT, 0), ERR_NONE);
    // The ATOM_LONG given here is replaced on registration by symbol and float. The class is made
    // outside the fixture's list and stays registered, so it needs no keep.
    t_class *c = class_new("d2_qtyped", fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, ATOM_LONG, 0);
    ASSERT_EQ(class_register(gensym("box"), c), ERR_NONE);
    EXPECT_EQ(std::vector<int>(c->c_newmess->m_type, c->c_newmess->m_type + 4),
              (std::vector<int>{ATOM_SYMBOL, ATOM_FLOAT, 0, 0}));
}

TEST_F(class_registry, reregistering_a_record_elsewhere_warns_and_keeps_the_newest_name_space)
{
    t_class *c = make("d2_twice");
    ASSERT_EQ(class_register(gensym("d2_first"), c), ERR_NONE);
    keep(c);
    console_capture cap;
    // The same record, not another of its name, goes into a second name space. That succeeds with
    // a warning, and both name spaces go on finding it.
    ASSERT_EQ(class_register(gensym("d2_second"), c), ERR_NONE);
    EXPECT_EQ(cap.texts(),
              (std::vector<std::string>{"warning duplicate class registration for d2_twice (was d2_first, registering d2_second)"}));
    EXPECT_EQ(class_namespace(c), gensym("d2_second"));
    EXPECT_EQ(class_findbyname(gensym("d2_first"), gensym("d2_twice")), c);
    EXPECT_EQ(class_findbyname(gensym("d2_second"), gensym("d2_twice")), c);
}

TEST_F(class_registry, aliases_survive_methods_added_to_their_source)
{
    t_class *src = make("d2_alias_src");
    class_addmethod(src, m(probe_a), "a", 0);
    ASSERT_EQ(class_register(gensym("box"), src), ERR_NONE);
    keep(src);
    ASSERT_EQ(class_alias(src, gensym("d2_alias")), ERR_NONE);
    t_class *alias = class_findbyname(gensym("box"), gensym("d2_alias"));
    // An alias is a record of its own with its own flags, but it shares the extras and the
    // constructor entry with its source.
    ASSERT_NE(alias, nullptr);
    ASSERT_NE(alias, src);
    EXPECT_EQ(alias->c_flags & CLASS_FLAG_ALIAS, static_cast<t_ptr_uint>(CLASS_FLAG_ALIAS));
    EXPECT_EQ(alias->c_extra, src->c_extra);
    EXPECT_EQ(alias->c_newmess, src->c_newmess);
    // Aliases record no name space of their own.
    EXPECT_EQ(class_namespace(alias), gensym("box"));

    auto *x = static_cast<probe *>(object_alloc(alias));
    auto *y = static_cast<probe *>(object_alloc(src));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    // An instance made through the alias belongs to the source class and reports the source's name
    // too.
    EXPECT_EQ(object_class(x), src);
    // Growing the source's list must leave the alias's list and instance readable.
    for (int i = 0; i < 8; ++i)
        class_addmethod(src, m(probe_b), ("late" + std::to_string(i)).c_str(), 0);
    // The alias keeps the list it had when it was made, with the "sendbox" that box registration
    // added. Methods added to the source later do not appear in it.
    EXPECT_EQ(list_selectors(alias), (std::vector<std::string>{"classname", "a", "sendbox"}));
    EXPECT_EQ(object_classname(x), gensym("d2_alias_src"));
    EXPECT_EQ(object_class(y), src); // its instance points into an outgrown list
    EXPECT_NE(list_entry(src, "late7"), nullptr);
    // The method table is in the shared extras, so the late methods are found through the alias by
    // table lookup, although its list lacks them.
    EXPECT_NE(class_methodtable_lookup(alias, gensym("late7")), nullptr);
    object_free(x);
    object_free(y);

    EXPECT_EQ(class_alias(src, gensym("d2_alias")), ERR_DUPLICATE);
}

TEST_F(class_registry, copies_go_to_their_destination_by_name)
{
    EXPECT_EQ(class_copy(gensym("box"), gensym("d2_copy_missing"), nullptr, nullptr), ERR_FAILED);

    t_class *src = make("d2_copy_src");
    class_addmethod(src, m(probe_a), "a", 0);
    ASSERT_EQ(class_register(gensym("box"), src), ERR_NONE);
    keep(src);

    ASSERT_EQ(class_copy(gensym("box"), gensym("d2_copy_src"), gensym("d2_copyspace"), gensym("d2_copy")),
              ERR_NONE);
    t_class *copy = class_findbyname(gensym("d2_copyspace"), gensym("d2_copy"));
    ASSERT_NE(copy, nullptr);
    // The copy carries the box flag although its own name space is not "box".
    EXPECT_EQ(copy->c_flags & (CLASS_FLAG_ALIAS | CLASS_FLAG_BOX),
              static_cast<t_ptr_uint>(CLASS_FLAG_ALIAS | CLASS_FLAG_BOX));
    EXPECT_EQ(class_copy(gensym("box"), gensym("d2_copy_src"), gensym("d2_copyspace"), gensym("d2_copy")),
              ERR_DUPLICATE);

    // Without a destination the source's name space and name are used: taken.
    EXPECT_EQ(class_copy(gensym("box"), gensym("d2_copy_src"), nullptr, nullptr), ERR_DUPLICATE);
}

TEST_F(class_registry, name_spaces_are_made_on_demand_and_list_their_classes)
{
    // Asking for a name space makes an empty table the first time and returns that same table
    // afterwards.
    hashtab *space = class_namespace_fromsym(gensym("d2_fresh_space"));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(hashtab_getsize(space), 0);
    EXPECT_EQ(class_namespace_fromsym(gensym("d2_fresh_space")), space);

    t_class *a = make("d2_list_a");
    t_class *b = make("d2_list_b");
    class_register(gensym("d2_fresh_space"), a);
    class_register(gensym("d2_fresh_space"), b);
    keep(a);
    keep(b);
    long n = 0;
    t_symbol **names = nullptr;
    // The array of names is allocated for the caller, who frees it with sysmem_freeptr; the
    // symbols in it are not freed.
    ASSERT_EQ(class_namespace_getclassnames(gensym("d2_fresh_space"), &n, &names), ERR_NONE);
    std::vector<std::string> got;
    for (long i = 0; i < n; ++i)
        got.push_back(names[i]->s_name);
    // Sorted because a hash table promises no useful order for its keys.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"d2_list_a", "d2_list_b"}));
    sysmem_freeptr(names);
    EXPECT_EQ(class_namespace_getclassnames(nullptr, nullptr, &names), ERR_BAD_POINTER);
}

// Takes the address of a class pointer. The whole name must match apart from case, so "d2_mixe"
// gives 0, and so does a null text, class or address.
TEST_F(class_registry, case_free_name_comparison)
{
    t_class *c = make("D2_Mixed");
    struct row {
        const char *text;
        long expected;
    };
    const row rows[] = {{"d2_mixed", 1}, {"D2_MIXED", 1}, {"D2_Mixed", 1}, {"d2_mixe", 0}, {"", 0}, {nullptr, 0}};
    for (const row &r : rows)
        EXPECT_EQ(class_symcompare_casefree(&c, r.text), r.expected) << (r.text ? r.text : "null");
    t_class *none = nullptr;
    EXPECT_EQ(class_symcompare_casefree(&none, "x"), 0);
    EXPECT_EQ(class_symcompare_casefree(nullptr, "x"), 0);
}

TEST_F(class_registry, flag_accessors)
{
    struct row {
        const char *what;
        long (*is)(t_class *);
        void (*set)(t_class *);
        t_ptr_uint bit;
    };
    const row rows[] = {
        {"box", class_is_box, nullptr, CLASS_FLAG_BOX},
        {"ui", class_is_ui, class_set_ui, CLASS_FLAG_UIOBJECT},
        {"multitouch", class_is_multitouch, class_set_multitouch, CLASS_FLAG_MULTITOUCH},
    };
    for (const row &r : rows) {
        t_class *c = make("d2_flags");
        EXPECT_EQ(r.is(c), 0) << r.what;
        // The box flag has no setter, so the test sets the bit itself.
        if (r.set)
            r.set(c);
        else
            c->c_flags |= r.bit;
        // Compares all the flags, so a setter that touched another bit would fail here. The getter
        // has to answer exactly 1, not the value of the bit.
        EXPECT_EQ(c->c_flags, r.bit) << r.what;
        EXPECT_EQ(r.is(c), 1) << r.what;
        EXPECT_EQ(r.is(nullptr), 0) << r.what;
        // Setting on a null class has no result to compare; the call just has to return.
        if (r.set)
            r.set(nullptr);
    }
    t_class *c = make("d2_offset");
    EXPECT_EQ(class_obexoffset_get(c), 0);
    class_obexoffset_set(c, 48);
    EXPECT_EQ(class_obexoffset_get(c), 48);
    EXPECT_EQ(class_obexoffset_get(nullptr), 0);
    class_obexoffset_set(nullptr, 8);
    EXPECT_EQ(class_nameget(c), gensym("d2_offset"));
    EXPECT_EQ(class_nameget(nullptr), nullptr);
    // A class that is not registered has the symbol ps_ as its name space, not null, and so does a
    // null class.
    EXPECT_EQ(class_namespace(c), ps_);
    EXPECT_EQ(class_namespace(nullptr), ps_);
}

TEST_F(class_registry, extras_store_and_lookup)
{
    t_class *c = make("d2_extras");
    // Looking up a key before anything is stored answers null; the table of 59 slots is there once
    // the first value has been stored.
    EXPECT_EQ(class_extra_lookup(c, gensym("k")), nullptr);
    ASSERT_EQ(class_extra_storeflags(c, gensym("k"), reinterpret_cast<t_object *>(42), CONTAINER_FLAG_DATA),
              ERR_NONE);
    EXPECT_EQ(class_extra_lookup(c, gensym("k")), reinterpret_cast<void *>(42));
    EXPECT_EQ(c->c_extra->h_slotcount, 59);
    // A real object goes in without the data flag. The test hands it to the class and does not
    // free it itself.
    t_object *owned = reinterpret_cast<t_object *>(hashtab_new(7));
    ASSERT_EQ(class_extra_store(c, gensym("owned"), owned), ERR_NONE);
    EXPECT_EQ(class_extra_lookup(c, gensym("owned")), owned);
    EXPECT_EQ(class_extra_store(nullptr, gensym("k"), nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(class_extra_lookup(nullptr, gensym("k")), nullptr);
}

TEST_F(class_registry, clonable_needs_a_real_object_clone)
{
    struct row {
        const char *what;
        method fn;
        long expected;
    };
    const row rows[] = {
        {"real", m(probe_a), 1},
        {"method_false", fn_cast<method>(method_false), 0},
        {"absent", nullptr, 0},
    };
    for (const row &r : rows) {
        // The three rows can share a name because none of these classes is registered.
        t_class *c = make("d2_clonable");
        if (r.fn)
            class_addmethod(c, r.fn, "object_clone", ATOM_PRIVATE, 0);
        EXPECT_EQ(class_clonable(c), r.expected) << r.what;
    }
    EXPECT_EQ(class_clonable(nullptr), 0);
    EXPECT_EQ(method_true(nullptr), 1);
    EXPECT_EQ(method_false(nullptr), 0);
}

TEST_F(class_registry, sticky_tables_are_kept_by_kind_and_cleared_by_name_or_all)
{
    t_class *c = make("d2_sticky");
    t_symbol *kind = gensym("sticky_attr");
    t_object *a = reinterpret_cast<t_object *>(hashtab_new(3));
    t_object *b = reinterpret_cast<t_object *>(hashtab_new(3));
    EXPECT_EQ(class_sticky(nullptr, kind, gensym("a"), a), ERR_BAD_POINTER);
    EXPECT_EQ(class_sticky(c, nullptr, gensym("a"), a), ERR_BAD_POINTER);
    EXPECT_EQ(class_sticky(c, kind, nullptr, a), ERR_BAD_POINTER);
    EXPECT_EQ(class_sticky(c, kind, gensym("a"), nullptr), ERR_BAD_POINTER);
    // There is no table to clear yet, which is reported as a failure.
    EXPECT_EQ(class_sticky_clear(c, kind, gensym("a")), ERR_FAILED); // no extras yet

    ASSERT_EQ(class_sticky(c, kind, gensym("a"), a), ERR_NONE);
    // The table is read-only between calls, so class_sticky must lift that to add the second entry
    // and then put it back.
    ASSERT_EQ(class_sticky(c, kind, gensym("b"), b), ERR_NONE);
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, kind));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->h_readonly, 1);
    EXPECT_EQ(table->h_slotcount, 59);
    EXPECT_EQ(hashtab_getsize(table), 2);

    EXPECT_EQ(class_sticky_clear(c, kind, gensym("a")), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(table), 1);
    // Clearing a name that is already gone fails, as does clearing a kind that has no table.
    EXPECT_EQ(class_sticky_clear(c, kind, gensym("a")), ERR_FAILED);
    EXPECT_EQ(class_sticky_clear(c, gensym("sticky_method"), nullptr), ERR_FAILED);
    // The name "all" removes the whole table from the extras, so the table pointer must not be
    // used from here on.
    EXPECT_EQ(class_sticky_clear(c, kind, gensym("all")), ERR_NONE);
    EXPECT_EQ(class_extra_lookup(c, kind), nullptr);
    EXPECT_EQ(class_sticky_clear(nullptr, kind, nullptr), ERR_FAILED);
}

TEST_F(class_registry, adornments_are_found_by_their_class_name)
{
    t_class *c = make("d2_adorned");
    // A hash table serves as the adornment because its class name, "hashtab", is known; the class
    // name is the key it is found under.
    auto *ad = reinterpret_cast<t_object *>(hashtab_new(3));
    EXPECT_EQ(class_addadornment(nullptr, ad), ERR_BAD_POINTER);
    EXPECT_EQ(class_addadornment(c, nullptr), ERR_BAD_POINTER);
    ASSERT_EQ(class_addadornment(c, ad), ERR_NONE);
    EXPECT_EQ(class_adornment_get(c, gensym("hashtab")), ad);
    EXPECT_EQ(class_adornment_get(c, gensym("linklist")), nullptr);
    EXPECT_EQ(class_adornment_get(nullptr, gensym("hashtab")), nullptr);
}

TEST_F(class_registry, transforms_add_a_private_method)
{
    t_class *c = make("d2_transform");
    // The method lands in both the list and the table, with the private type, whatever label and
    // arguments are given for the transform.
    class_addtransform(c, m(probe_a), "flip", nullptr, "Flip It", "x y");
    messlist *e = list_entry(c, "flip");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_fun, m(probe_a));
    EXPECT_EQ(e->m_type[0], ATOM_PRIVATE);
    EXPECT_NE(class_getmethod_object(c, gensym("flip")), nullptr);
}

TEST_F(class_registry, dumpout_wrap_needs_an_attribute_table)
{
    t_class *c = make("d2_dumpout");
    // A fresh class has null c_attributes, so there is nothing to wrap.
    EXPECT_EQ(class_dumpout_wrap(c), ERR_FAILED);
    EXPECT_EQ(class_dumpout_wrap(nullptr), ERR_FAILED);
}

TEST_F(class_registry, sendbox_passes_the_message_on_to_the_box)
{
    t_class *boxclass = make("d2_sendbox_target");
    class_addmethod(boxclass, fn_cast<method>(probe_long), "number", ATOM_LONG, 0);
    class_addmethod(boxclass, fn_cast<method>(probe_varargs), "many", ATOM_VARARGS, 0);
    class_addmethod(boxclass, m(probe_a), "secret", ATOM_PRIVATE, 0);
    ASSERT_EQ(class_register(gensym("nobox"), boxclass), ERR_NONE);
    keep(boxclass);
    t_class *holder = make("d2_sendbox_holder");
    ASSERT_EQ(class_register(gensym("nobox"), holder), ERR_NONE);
    keep(holder);

    auto *box = static_cast<probe *>(object_alloc(boxclass));
    auto *x = static_cast<probe *>(object_alloc(holder));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(x, nullptr);
    // The first atom names the message and the rest are its arguments, so {"number", 5} calls
    // "number" with 5.
    t_atom av[3];
    atom_setsym(av, gensym("number"));
    atom_setlong(av + 1, 5);
    EXPECT_EQ(object_sendbox(&x->ob, gensym("sendbox"), 2, av), ERR_FAILED); // no box yet

    // An object's box is found in its obex under "#B". Until it is stored there, the message
    // fails.
    ASSERT_EQ(object_obex_store(x, gensym("#B"), &box->ob), ERR_NONE);
    EXPECT_EQ(object_sendbox(&x->ob, gensym("sendbox"), 2, av), ERR_NONE);
    EXPECT_EQ(box->got, 5);

    // The second atom still holds 5 from above, so the message is "many 5 9". The handler sees 2
    // arguments, one fewer than the 3 atoms, and records the first, 5.
    atom_setsym(av, gensym("many"));
    atom_setlong(av + 2, 9);
    EXPECT_EQ(object_sendbox(&x->ob, gensym("sendbox"), 3, av), ERR_NONE);
    EXPECT_EQ(box->sel, gensym("many"));
    EXPECT_EQ(box->argc, 2);
    EXPECT_EQ(box->got, 5);

    struct row {
        const char *what;
        t_atom first;
        long argc;
    };
    t_atom private_sel, empty_sel, number;
    atom_setsym(&private_sel, gensym("secret"));
    atom_setsym(&empty_sel, ps_);
    atom_setlong(&number, 3);
    // Each row must be refused although the box exists. The last one passes a valid atom with a
    // count of 0, so the count has to be checked as well.
    const row refused[] = {
        {"private method", private_sel, 1},
        {"empty selector", empty_sel, 1},
        {"not a symbol", number, 1},
        {"no atoms", private_sel, 0},
    };
    for (const row &r : refused) {
        // Copied because the row is const and the call takes a pointer to a changeable atom.
        t_atom a = r.first;
        EXPECT_EQ(object_sendbox(&x->ob, gensym("sendbox"), r.argc, &a), ERR_FAILED) << r.what;
    }
    EXPECT_EQ(object_sendbox(&x->ob, gensym("sendbox"), 1, nullptr), ERR_FAILED);

    // The box is taken out of the object first, as it is freed by its own call below and must not
    // be freed twice.
    object_obex_chuck(x, gensym("#B"));
    object_free(x);
    object_free(box);
}

// Collects what the hooks were called with. A hook gets just the class, so the record has to live
// outside the test, which clears it before each step.
std::vector<std::string> s_hook_calls;

void hook_first(t_class *c)
{
    s_hook_calls.push_back(std::string("first:") + c->c_sym->s_name);
}

void hook_second(t_class *c)
{
    s_hook_calls.push_back(std::string("second:") + c->c_sym->s_name);
}

TEST_F(class_registry, registration_hooks_run_in_listed_order_by_name)
{
    register_class_registration_hook("d2_hooked", hook_first);
    register_class_registration_hook("d2_hooked", hook_second);
    register_class_registration_hook("d2_other", hook_second);
    t_class *c = make("d2_hooked");
    s_hook_calls.clear();
    // Runs the hooks listed under the class's own name, in the order they were listed. The class
    // does not have to be registered for this.
    run_class_registration(c);
    EXPECT_EQ(s_hook_calls, (std::vector<std::string>{"first:d2_hooked", "second:d2_hooked"}));
    s_hook_calls.clear();
    // The given name picks the hooks while the class is passed on unchanged, so the hook for
    // "d2_other" records "d2_hooked".
    run_class_registration_with_name(c, "d2_other");
    EXPECT_EQ(s_hook_calls, (std::vector<std::string>{"second:d2_hooked"}));
    s_hook_calls.clear();
    // Names without hooks, null classes, null names and null hooks are all ignored, so the record
    // stays empty.
    run_class_registration_with_name(c, "d2_nobody");
    run_class_registration(make("d2_unhooked"));
    run_class_registration(nullptr);
    run_class_registration_with_name(c, nullptr);
    register_class_registration_hook(nullptr, hook_first);
    register_class_registration_hook("d2_hooked", nullptr);
    EXPECT_TRUE(s_hook_calls.empty());
}

}
