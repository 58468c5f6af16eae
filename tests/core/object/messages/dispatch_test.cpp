/*
 * Exercises message dispatch end to end: converting atoms to declared argument types, finding a
 * method by selector, calling it, and posting or recording what went wrong. Most tests build a
 * small class, allocate objects from it, send messages and then compare the return value, the
 * recorded call (g_calls, g_got, g_self) and the posts held by a console_capture. These globals
 * are shared, so a test that depends on a count or on fresh text calls reset() before the message.
 * A capture must be open before the call whose posts it checks. Symbols, classes and the
 * new-object receiver can outlive a single check, so tests undo the bindings and entries they put
 * there.
 */
#include "support/dispatch_recorder.h"

#include "core/object/instances/obex.h"
#include "zov/legacy.h"
#include "zov/obex.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

class dispatch : public dispatch_fixture {
};

/* Argument checking and conversion. */

TEST_F(dispatch, conversion_accepts_converts_and_refuses_by_declared_type)
{
    // The object rows need three kinds of name: one bound to a live object, one bound to memory
    // that is not a valid object, and one that is bound to nothing. The first two are set up here
    // through s_thing; the third is simply a name this test leaves unbound.
    t_class *target_class = registered(make_class("target"));
    t_object *target = static_cast<t_object *>(object_alloc(target_class));
    t_symbol *bound = gensym("dispatch_test_bound_name");
    bound->s_thing = target;
    broken_object garbage;
    t_symbol *garbage_name = gensym("dispatch_test_garbage_name");
    garbage_name->s_thing = garbage.ptr();

    // Result codes as the rows use them: 0 is accepted, -2 is accepted with surplus atoms dropped,
    // -1 is an atom that cannot become the declared type, and -3 is a required argument with no
    // atom. For -1 and -3 the outcount and out columns are fillers that are not compared.
    struct row {
        const char *what;
        std::vector<char> types;
        std::vector<t_atom> in;
        long result;
        long outcount;
        std::string out;
        std::vector<posted> posted_rows;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A default type differs from its plain type when atoms run out: {2.7} against long, default
    // float, default long, default symbol gives 2, 0.0, 0 and the empty symbol, while two plain
    // longs with no atoms give -3. In the last row the second atom names no object and would post
    // an error if it were reached; the expected empty posts show that conversion stopped at the
    // first bad atom.
    const std::vector<row> rows = {
        {"long as is", {ATOM_LONG}, {along(-7)}, 0, 1, "i-7", {}},
        {"float truncated toward zero", {ATOM_LONG}, {afloat(2.7)}, 0, 1, "i2", {}},
        {"negative float truncated toward zero", {ATOM_LONG}, {afloat(-2.7)}, 0, 1, "i-2", {}},
        {"nan float as 0", {ATOM_LONG}, {afloat(nan)}, 0, 1, "i0", {}},
        {"huge float saturates", {ATOM_LONG}, {afloat(1e300)}, 0, 1, "i9223372036854775807", {}},
        {"hash symbol as 0", {ATOM_DEFAULT_LONG}, {asym("#1")}, 0, 1, "i0", {}},
        {"plain symbol for long", {ATOM_LONG}, {asym("12")}, -1, -1, "", {}},
        {"object for long", {ATOM_LONG}, {aobj(target)}, -1, -1, "", {}},
        {"float as is", {ATOM_FLOAT}, {afloat(0.5)}, 0, 1, "d0.5", {}},
        {"long converted", {ATOM_DEFAULT_FLOAT}, {along(3)}, 0, 1, "d3", {}},
        {"hash symbol as 0.0", {ATOM_FLOAT}, {asym("#x")}, 0, 1, "d0", {}},
        {"plain symbol for float", {ATOM_FLOAT}, {asym("x")}, -1, -1, "", {}},
        {"symbol as is", {ATOM_SYMBOL}, {asym("foo")}, 0, 1, "s:foo", {}},
        {"long for symbol", {ATOM_SYMBOL}, {along(1)}, -1, -1, "", {}},
        {"float for default symbol", {ATOM_DEFAULT_SYMBOL}, {afloat(1)}, -1, -1, "", {}},
        {"object as is", {ATOM_OBJECT}, {aobj(target)}, 0, 1, "o", {}},
        {"symbol bound to an object", {ATOM_OBJECT}, {asym("dispatch_test_bound_name")}, 0, 1, "o", {}},
        {"unbound symbol for object",
         {ATOM_OBJECT},
         {asym("dispatch_test_unbound_name")},
         -1,
         -1,
         "",
         {{POST_KIND_ERROR, nullptr, "dispatch_test_unbound_name: no such object"}}},
        {"symbol bound to garbage",
         {ATOM_OBJECT},
         {asym("dispatch_test_garbage_name")},
         -1,
         -1,
         "",
         {{POST_KIND_BUG, nullptr, "dispatch_test_garbage_name: garbage object"}}},
        {"long for object", {ATOM_OBJECT}, {along(1)}, -1, -1, "", {}},
        {"extra atoms dropped", {ATOM_LONG}, {along(1), along(2)}, -2, 1, "i1", {}},
        {"atoms for no arguments", {}, {along(1)}, -2, 0, "", {}},
        {"defaults fill the rest",
         {ATOM_LONG, ATOM_DEFAULT_FLOAT, ATOM_DEFAULT_LONG, ATOM_DEFAULT_SYMBOL},
         {afloat(2.7)},
         0,
         4,
         "i2 d0 i0 s:",
         {}},
        {"missing arguments", {ATOM_LONG, ATOM_LONG}, {}, -3, -1, "", {}},
        {"missing after a default", {ATOM_DEFAULT_LONG, ATOM_SYMBOL}, {}, -3, -1, "", {}},
        {"nothing declared, nothing given", {}, {}, 0, 0, "", {}},
        {"private with atoms",
         {ATOM_PRIVATE},
         {along(1)},
         -1,
         -1,
         "",
         {{POST_KIND_BUG, nullptr, "unknown message argument type"}}},
        {"private without atoms", {ATOM_PRIVATE}, {}, -3, -1, "", {}},
        {"variable with result, without atoms", {ATOM_VARARGS_RESULT}, {}, -3, -1, "", {}},
        {"code 65 with atoms",
         {65},
         {along(1)},
         -1,
         -1,
         "",
         {{POST_KIND_BUG, nullptr, "unknown message argument type"}}},
        {"bad atom stops before later ones", {ATOM_SYMBOL, ATOM_OBJECT}, {along(1), asym("dispatch_test_unbound_name")}, -1,
         -1, "", {}},
    };
    for (const auto &r : rows) {
        // Value initialization zeroes the type bytes, so the bytes after those copied below act as
        // the end of the declared list. A row with no types therefore declares a method without
        // arguments.
        messlist m{};
        m.m_sym = gensym("conv");
        for (size_t i = 0; i < r.types.size(); ++i)
            m.m_type[i] = r.types[i];
        // Eight slots match the eight type bytes of an entry, which bounds how many atoms a
        // conversion can write.
        t_atom out[8];
        long outcount = -1;
        console_capture cap;
        // The rows are const but the converter takes a mutable atom pointer, so each row works on
        // a copy. The same copy is passed to both calls below.
        auto in = r.in;
        EXPECT_EQ(typedmess_checkandconverttypes(&m, static_cast<long>(in.size()), in.data(), &outcount, out), r.result)
            << r.what;
        // Surplus atoms still count as success: {1, 2} for one long returns -2 with a count of 1
        // and "i1" in the list. After other codes the count and the list have no checked meaning.
        const bool accepted = r.result == 0 || r.result == -2;
        if (accepted) {
            EXPECT_EQ(outcount, r.outcount) << r.what;
            EXPECT_EQ(describe_atoms(outcount, out), r.out) << r.what;
        }
        EXPECT_EQ(posts(cap), r.posted_rows) << r.what;

        // Without an out list only the checks and the count.
        long count_only = -1;
        cap.clear();
        EXPECT_EQ(typedmess_checkandconverttypes(&m, static_cast<long>(in.size()), in.data(), &count_only, nullptr),
                  r.result)
            << r.what;
        if (accepted) {
            EXPECT_EQ(count_only, r.outcount) << r.what;
        }
    }
    // Interned symbols live on after this test. Their bindings are cleared before the target is
    // freed and before garbage leaves scope, or a later lookup of these names would follow a
    // dangling pointer.
    bound->s_thing = nullptr;
    garbage_name->s_thing = nullptr;
    object_free(target);
}

TEST_F(dispatch, conversion_of_eight_declared_types_stops_at_the_entry)
{
    // External code can fill all eight type bytes; nothing is read beyond.
    messlist m{};
    // With all eight bytes filled there is no zero byte to end the list, so the converter has to
    // stop by count. Ten atoms against eight types then give -2 and a count of 8, and reading a
    // ninth type would run past the array.
    m.m_sym = gensym("full");
    for (char &t : m.m_type)
        t = ATOM_LONG;
    std::vector<t_atom> in(10, along(4));
    t_atom out[8];
    long outcount = 0;
    EXPECT_EQ(typedmess_checkandconverttypes(&m, 10, in.data(), &outcount, out), -2);
    EXPECT_EQ(outcount, 8);
    // A null entry is answered with the bad-argument code instead of being read.
    EXPECT_EQ(typedmess_checkandconverttypes(nullptr, 0, nullptr, &outcount, out), -1);
}

/* Messages and their reports. */

TEST_F(dispatch, argument_faults_are_reported_on_the_object)
{
    // The C++ parameter types of each method have to agree with the atom types declared beside it,
    // because the call passes converted values according to the declaration. The trailing 0 ends
    // each variadic type list.
    t_class *c = make_class("faults");
    class_addmethod(c, fn_cast<method>(&typed_method<t_atom_long>), "one", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(&typed_method<t_atom_long, t_atom_long>), "two", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(&sym_method), "name", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(&typed_method<t_atom_long, double>), "pair", ATOM_LONG, ATOM_DEFAULT_FLOAT, 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));

    struct row {
        const char *selector;
        std::vector<t_atom> atoms;
        int calls;
        std::string got;
        std::vector<posted> posted_rows;
    };
    // Surplus atoms warn and the method still runs, while missing or bad arguments are errors and
    // the call count stays 0. "pair" with 2.7 receives 2 for its long and the default 0.0 for the
    // float it was not given, without any post.
    const std::vector<row> rows = {
        {"one", {along(1), along(2)}, 1, "i1", {{POST_KIND_WARNING, x, "extra arguments for message \"one\""}}},
        {"two", {}, 0, "", {{POST_KIND_ERROR, x, "missing arguments for message \"two\""}}},
        {"name", {along(3)}, 0, "", {{POST_KIND_ERROR, x, "bad arguments for message \"name\""}}},
        {"pair", {afloat(2.7)}, 1, "i2 d0", {}},
        {"one", {afloat(-3.9)}, 1, "i-3", {}},
    };
    for (const auto &r : rows) {
        // Each row expects exactly 0 or 1 calls and, for refused messages, empty text, so traces
        // of the previous row must be gone.
        reset();
        console_capture cap;
        auto atoms = r.atoms;
        typedmess(x, gensym(r.selector), static_cast<short>(atoms.size()), atoms.data());
        EXPECT_EQ(g_calls, r.calls) << r.selector;
        EXPECT_EQ(g_got, r.got) << r.selector;
        EXPECT_EQ(posts(cap), r.posted_rows) << r.selector;
    }
    object_free(x);
}

TEST_F(dispatch, inlet_faults_are_reported_on_its_owner)
{
    t_class *owner_class = registered(make_class("owner"));
    t_object *owner = static_cast<t_object *>(object_alloc(owner_class));
    // This class is made directly with class_new and not passed through registered(), so the test
    // frees it itself, after its last instance.
    t_class *ic = class_new("inlet", nullptr, nullptr, sizeof(obex_inlet), nullptr, 0);
    ic->c_small = 1;
    class_addmethod(ic, fn_cast<method>(&typed_method<t_atom_long>), "int", ATOM_LONG, 0);
    auto *in = static_cast<obex_inlet *>(object_alloc(ic));
    ASSERT_NE(in, nullptr);
    // The owner decides where the fault is reported: the message is sent to the inlet, yet the
    // expected post carries the owner as its object.
    in->i_owner = owner;
    t_atom atoms[] = {asym("x")};
    console_capture cap;
    typedmess(in, gensym("int"), 1, atoms);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_ERROR, owner, "bad arguments for message \"int\""}}));
    in->i_owner = nullptr;
    object_free(in);
    object_free(owner);
    class_free(ic);
}

TEST_F(dispatch, unknown_selectors_go_to_anything_or_are_not_understood_once)
{
    t_class *with = make_class("with_anything");
    // Both entries share one function, so the lookups further down tell them apart by entry and
    // not by function.
    class_addmethod(with, fn_cast<method>(&varargs_method), "anything", ATOM_VARARGS, 0);
    class_addmethod(with, fn_cast<method>(&varargs_method), "known", ATOM_VARARGS, 0);
    registered(with);
    t_class *without = registered(make_class("without_anything"));
    t_object *a = static_cast<t_object *>(object_alloc(with));
    t_object *b = static_cast<t_object *>(object_alloc(without));
    t_atom atoms[] = {along(1), asym("z")};

    console_capture cap;
    // The catch-all receives the selector that was actually sent, not "anything", as the recorded
    // "unknown:i1 s:z" shows.
    EXPECT_EQ(typedmess(a, gensym("unknown"), 2, atoms), kResult);
    EXPECT_EQ(g_got, "unknown:i1 s:z");
    // A selector containing colons takes the same route and arrives unsplit; with no atoms the
    // text ends right after the added colon.
    EXPECT_EQ(typedmess(a, gensym("obj:nowhere:nothing"), 0, nullptr), kResult);
    EXPECT_EQ(g_got, "obj:nowhere:nothing:");
    EXPECT_TRUE(posts(cap).empty());

    EXPECT_EQ(typedmess(b, gensym("unknown"), 2, atoms), nullptr);
    // One send must produce exactly one post; comparing the whole list would also expose a
    // duplicate report.
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_ERROR, b, "doesn't understand \"unknown\""}}));

    // Exact lookups never give the catch-all.
    EXPECT_EQ(typedmess_lookup_quiet(a, gensym("unknown"), 1), nullptr);
    // The last argument selects between exact lookup (1) and lookup that may fall back to
    // "anything" (0). The fallback yields the very entry stored in the class, so the pointers can
    // be compared.
    EXPECT_EQ(typedmess_lookup_quiet(a, gensym("unknown"), 0), class_fastmess(with, _sym_anything));
    EXPECT_NE(typedmess_lookup_quiet(a, gensym("known"), 1), nullptr);
    object_free(a);
    object_free(b);
}

TEST_F(dispatch, corrupt_objects_are_reported_and_never_called)
{
    broken_object bad;
    console_capture cap;
    // A null object and a broken one lead to the same post, and the post names no object because
    // there is none that could be used as a source.
    EXPECT_EQ(typedmess(bad.ptr(), gensym("bang"), 0, nullptr), nullptr);
    EXPECT_EQ(typedmess_lookup(nullptr, gensym("bang"), 0), nullptr);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_BUG, nullptr, "typedmess: bang: corrupt object"},
                                               {POST_KIND_BUG, nullptr, "typedmess: bang: corrupt object"}}));
    // Calling through the non-method entry gives null even when the object is broken, so a caller
    // can pass on what a failed lookup returned.
    EXPECT_EQ(typedmess_fun(bad.ptr(), &_mess_nonmethod, gensym("bang"), 0, nullptr), nullptr);
}

TEST_F(dispatch, lists_longer_than_a_short_count_reach_varargs_methods_whole)
{
    t_class *c = make_class("long_lists");
    class_addmethod(c, fn_cast<method>(&varargs_result_method), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(&typed_method<t_atom_long>), "one", ATOM_LONG, 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    // 40000 exceeds 32767, the largest value of a 16-bit signed count, so any narrowing on the way
    // to the method would lose atoms or turn the count negative.
    std::vector<t_atom> atoms(40000, along(1));
    t_atom rv;
    EXPECT_EQ(object_method_typed(x, gensym("list"), 40000, atoms.data(), &rv), ERR_NONE);
    // Each atom is written as "i1" plus a separator, three characters, and the last has no
    // separator: 5 for "list:" plus 120000 minus 1 makes 120004.
    EXPECT_EQ(g_got.size(), std::string("list:").size() + 40000 * 3 - 1);
    // A typed method sees them as extra arguments, not as a wrapped count.
    console_capture cap;
    // 65537 cut to 16 bits would be 1, exactly what "one" expects, and the call would pass without
    // a warning. The warning checked below is therefore what proves that the full count was kept.
    // The temporary vector lives until the end of the whole call expression.
    EXPECT_EQ(object_method_typed(x, gensym("one"), 65537, std::vector<t_atom>(65537, along(6)).data(), nullptr),
              ERR_NONE);
    EXPECT_EQ(g_got, "i6");
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_WARNING, x, "extra arguments for message \"one\""}}));
    object_free(x);
}

/* Constructors through the new-object receiver. */

TEST_F(dispatch, constructor_calls_record_their_faults_on_the_receiver)
{
    ASSERT_NE(g_zov_qnewobj, nullptr);
    t_class *made_class = registered(make_class("made"));
    // The member functions of the local struct cannot use automatic variables of the test, so the
    // object they return has to be static. It is assigned separately so that a repeated run of the
    // test gets a new object.
    static t_object *s_made;
    s_made = static_cast<t_object *>(object_alloc(made_class));
    struct ctor {
        static void *typed(t_atom_long v)
        {
            record(nullptr, describe(v));
            return s_made;
        }
        static void *failing(t_atom_long) { return nullptr; }
        static void *varargs(t_symbol *s, long ac, t_atom *av)
        {
            record(nullptr, std::string(s->s_name) + ":" + describe_atoms(ac, av));
            return s_made;
        }
    };
    // These entries are built by hand and belong to no class. The type bytes after the one given
    // are zero, which ends the list after a single argument.
    messlist typed{gensym("dispatch_test_typed_ctor"), fn_cast<method>(&ctor::typed), {ATOM_LONG}};
    messlist failing{gensym("dispatch_test_failing_ctor"), fn_cast<method>(&ctor::failing), {ATOM_LONG}};
    messlist varargs{gensym("dispatch_test_varargs_ctor"), fn_cast<method>(&ctor::varargs), {ATOM_VARARGS}};
    t_symbol *missing_key = gensym("missingarguments");
    t_symbol *bad_key = gensym("badarguments");
    // The receiver is shared, so entries left under these keys by earlier work are removed first.
    // Otherwise the lookups below could succeed on an old record.
    object_obex_chuck(g_zov_qnewobj, missing_key);
    object_obex_chuck(g_zov_qnewobj, bad_key);

    t_atom five = along(5);
    t_atom two[] = {along(1), along(2)};
    t_atom word = asym("w");
    t_object *value = nullptr;
    {
        console_capture cap;
        // Cleared so that the check after the call proves that this construction set it.
        g_zov_newest = nullptr;
        EXPECT_EQ(typedmess_fun(g_zov_qnewobj, &typed, typed.m_sym, 1, &five), s_made);
        EXPECT_EQ(g_got, "i5");
        EXPECT_EQ(g_zov_newest, s_made);
        EXPECT_EQ(typedmess_fun(g_zov_qnewobj, &varargs, varargs.m_sym, 1, &word), s_made);
        EXPECT_EQ(g_got, "dispatch_test_varargs_ctor:s:w");
        EXPECT_TRUE(posts(cap).empty());
    }
    {
        console_capture cap;
        // Faults that prevent construction are not posted here. They are stored on the receiver
        // under a key for the kind of fault, with the constructor's name as the value, and the
        // call returns null.
        EXPECT_EQ(typedmess_fun(g_zov_qnewobj, &typed, typed.m_sym, 0, nullptr), nullptr);
        EXPECT_EQ(object_obex_lookup(g_zov_qnewobj, missing_key, &value), ERR_NONE);
        // The entry holds a symbol in a slot typed as an object pointer, so it may be cast back
        // and compared but must not be used as an object.
        EXPECT_EQ(reinterpret_cast<t_symbol *>(value), typed.m_sym);
        EXPECT_EQ(typedmess_fun(g_zov_qnewobj, &typed, typed.m_sym, 1, &word), nullptr);
        EXPECT_EQ(object_obex_lookup(g_zov_qnewobj, bad_key, &value), ERR_NONE);
        EXPECT_EQ(reinterpret_cast<t_symbol *>(value), typed.m_sym);
        EXPECT_TRUE(posts(cap).empty());
    }
    {
        console_capture cap;
        // The target of the surplus warning depends on the outcome: a made object gets it itself,
        // while a constructor that returns null leaves the receiver as the source, with the
        // constructor's name in the text.
        EXPECT_EQ(typedmess_fun(g_zov_qnewobj, &typed, typed.m_sym, 2, two), s_made);
        // This call comes last in the block, so the null newest object checked next belongs to the
        // failed construction.
        EXPECT_EQ(typedmess_fun(g_zov_qnewobj, &failing, failing.m_sym, 2, two), nullptr);
        EXPECT_EQ(g_zov_newest, nullptr);
        EXPECT_EQ(posts(cap),
                  (std::vector<posted>{{POST_KIND_WARNING, s_made, "extra arguments creating object"},
                                       {POST_KIND_WARNING, g_zov_qnewobj,
                                        "extra arguments for message \"dispatch_test_failing_ctor\""}}));
    }
    // Both records are taken off the shared receiver again so that later code does not mistake
    // them for its own faults.
    object_obex_chuck(g_zov_qnewobj, missing_key);
    object_obex_chuck(g_zov_qnewobj, bad_key);
    object_free(s_made);
}

/* Method lookup. */

TEST_F(dispatch, large_classes_and_table_only_methods_are_found)
{
    // Thirty methods put this class above a method count of 20, while the next class stays at or
    // below it. The two assertions guard that split; without it the rows would no longer cover
    // both sizes.
    t_class *large = make_class("large");
    for (int i = 0; i < 30; ++i)
        class_addmethod(large, fn_cast<method>(&typed_method<t_atom_long>), ("m" + std::to_string(i)).c_str(),
                        ATOM_LONG, 0);
    registered(large);
    ASSERT_GT(large->c_messcount, 20);

    t_class *small = make_class("table_only");
    class_addmethod(small, fn_cast<method>(&no_arg_method), "listed", 0);
    // The flag is on just while "hidden" is added, so "listed" remains an ordinary method and the
    // finished class is not marked. Clearing it later than that would also affect methods added
    // afterwards.
    small->c_flags |= CLASS_FLAG_METHODTABLE_ONLY;
    class_addmethod(small, fn_cast<method>(&typed_method<t_atom_long>), "hidden", ATOM_LONG, 0);
    small->c_flags &= ~static_cast<t_ptr_uint>(CLASS_FLAG_METHODTABLE_ONLY);
    registered(small);
    ASSERT_LE(small->c_messcount, 20);

    t_object *a = static_cast<t_object *>(object_alloc(large));
    t_object *b = static_cast<t_object *>(object_alloc(small));
    t_atom v = along(3);
    struct row {
        t_object *x;
        const char *selector;
        std::string got;
    };
    // The first and last of the thirty methods are tried to catch a search that misses an end.
    // Each row sends one atom, so "listed", which declares none, runs and records "none" but also
    // leaves the warning checked after the loop.
    const row rows[] = {{a, "m0", "i3"}, {a, "m29", "i3"}, {b, "hidden", "i3"}, {b, "listed", "none"}};
    console_capture cap;
    for (const auto &r : rows) {
        reset();
        EXPECT_EQ(typedmess(r.x, gensym(r.selector), 1, &v), kResult) << r.selector;
        EXPECT_EQ(g_got, r.got) << r.selector;
        // Lookup through the object and lookup through its class must agree on the function.
        EXPECT_EQ(zgetfn(r.x, gensym(r.selector)), class_method(object_class(r.x), gensym(r.selector))) << r.selector;
    }
    // "classname" stays in the list only.
    EXPECT_EQ(direct(a, _sym_classname), object_classname(a));
    EXPECT_EQ(direct(b, _sym_classname), object_classname(b));
    // "listed" takes no argument.
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_WARNING, b, "extra arguments for message \"listed\""}}));
    object_free(a);
    object_free(b);
}

TEST_F(dispatch, lookup_entries_follow_their_rules)
{
    t_class *c = make_class("mess");
    class_addmethod(c, fn_cast<method>(&no_arg_method), "bang", 0);
    registered(c);
    t_class *bare = make_class("bare");
    // The list is freed and its pointer cleared to obtain a class without any method list. The
    // null also keeps class_free at the end from meeting the released memory.
    sysmem_freeptr(bare->c_messlist);
    bare->c_messlist = nullptr;
    t_object *x = static_cast<t_object *>(object_alloc(c));
    broken_object bad;
    t_symbol *bang = gensym("bang");
    t_symbol *nope = gensym("nope");

    struct row {
        const char *what;
        messlist *got;
        messlist *expected;
    };
    // The capture has to exist before the table, because the lookups run while the rows are being
    // initialized.
    console_capture cap;
    // Three answers are kept apart: a stored entry for a hit, null for a plain miss, and
    // _mess_nonmethod when there is no usable object, class or list. "free" resolves to
    // _mess_freemethod although this class does not declare it, except in class_fastmess, which
    // answers null there and for a null class.
    const row rows[] = {
        {"object_mess found", object_mess(x, bang), class_fastmess(c, bang)},
        {"object_mess free", object_mess(x, _sym_free), &_mess_freemethod},
        {"object_mess miss", object_mess(x, nope), nullptr},
        {"object_mess null", object_mess(nullptr, bang), &_mess_nonmethod},
        {"object_mess bad", object_mess(bad.ptr(), bang), &_mess_nonmethod},
        {"class_mess found", class_mess(c, bang), class_fastmess(c, bang)},
        {"class_mess free", class_mess(c, _sym_free), &_mess_freemethod},
        {"class_mess miss", class_mess(c, nope), nullptr},
        {"class_mess null class", class_mess(nullptr, bang), &_mess_nonmethod},
        {"class_mess no list", class_mess(bare, bang), &_mess_nonmethod},
        {"class_fastmess free", class_fastmess(c, _sym_free), nullptr},
        {"class_fastmess null", class_fastmess(nullptr, bang), nullptr},
    };
    for (const auto &r : rows)
        EXPECT_EQ(r.got, r.expected) << r.what;
    EXPECT_EQ(class_fastmess(c, bang)->m_fun, fn_cast<method>(&no_arg_method));
    EXPECT_EQ(_mess_freemethod.m_sym, _sym_free);
    EXPECT_EQ(_mess_freemethod.m_fun, fn_cast<method>(&object_free));
    EXPECT_EQ(_mess_nonmethod.m_sym, gensym("nonmethod"));
    // Of all the rows just the broken object posts; the null object and null class are answered
    // silently.
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_ERROR, nullptr,
                                                "object_class_internal: bad object " + hex32(bad.ptr())}}));

    // class_method returns a function in every case tested here: misses, a null class and a class
    // without a list all become method_false, so callers compare with that and not with null.
    const method mfalse = fn_cast<method>(&method_false);
    EXPECT_EQ(class_method(c, bang), fn_cast<method>(&no_arg_method));
    EXPECT_EQ(class_method(c, _sym_free), fn_cast<method>(&object_free));
    EXPECT_EQ(class_method(c, nope), mfalse);
    EXPECT_EQ(class_method(nullptr, bang), mfalse);
    EXPECT_EQ(class_method(bare, bang), mfalse);
    object_free(x);
    class_free(bare);
}

TEST_F(dispatch, function_lookups_answer_misses_and_corrupt_objects_by_kind)
{
    t_class *c = make_class("getfn");
    class_addmethod(c, fn_cast<method>(&no_arg_method), "bang", 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    broken_object bad;
    const method found = fn_cast<method>(&no_arg_method);
    // nullfn can be called and returns null, which lets code call a looked-up function without
    // testing for a miss first. zgetfn is the exception on a miss: it returns null itself.
    const method none = fn_cast<method>(&nullfn);
    using lookup = method (*)(void *, t_symbol *);
    struct row {
        const char *name;
        lookup fn;
        method miss;
        std::vector<posted> miss_posts;
    };
    const row rows[] = {
        {"zgetfn", zgetfn, nullptr, {}},
        {"getfn", getfn, none, {{POST_KIND_ERROR, x, "doesn't understand \"nope\""}}},
        {"egetfn", egetfn, none, {}},
    };
    for (const auto &r : rows) {
        console_capture cap;
        EXPECT_EQ(r.fn(x, gensym("bang")), found) << r.name;
        EXPECT_TRUE(posts(cap).empty()) << r.name;
        EXPECT_EQ(r.fn(x, gensym("nope")), r.miss) << r.name;
        EXPECT_EQ(posts(cap), r.miss_posts) << r.name;
        // The miss may have posted an error, which must not be counted with the report on the
        // broken object.
        cap.clear();
        // Here all three functions agree, zgetfn included: nullfn plus a post that carries the
        // name of the function that was called.
        EXPECT_EQ(r.fn(bad.ptr(), gensym("bang")), none) << r.name;
        EXPECT_EQ(posts(cap),
                  (std::vector<posted>{{POST_KIND_BUG, nullptr, std::string(r.name) + " (bang): corrupt object"}}))
            << r.name;
    }
    EXPECT_EQ(nullfn(), nullptr);
    object_free(x);
}

/* Decorators and the getmethod family. */

t_object *g_decorated = nullptr;

// Answers, for a selector its object does not know, which object should receive the message
// instead. Null means there is no such object. The answer comes from g_decorated, so a test can
// redirect the decorator between calls.
void *decorator_method(void *x, t_symbol *s)
{
    (void)x;
    return s == gensym("ownmethod") ? nullptr : g_decorated;
}

TEST_F(dispatch, decorators_receive_what_their_object_does_not_know)
{
    t_class *inner_class = make_class("decorated");
    class_addmethod(inner_class, fn_cast<method>(&eight_method), "deep", ATOM_PRIVATE, 0);
    registered(inner_class);
    t_class *outer_class = make_class("decorator");
    class_addmethod(outer_class, fn_cast<method>(&decorator_method), "decorator", ATOM_PRIVATE, 0);
    class_addmethod(outer_class, fn_cast<method>(&no_arg_method), "own", 0);
    registered(outer_class);
    t_object *inner = static_cast<t_object *>(object_alloc(inner_class));
    t_object *outer = static_cast<t_object *>(object_alloc(outer_class));
    g_decorated = inner;
    t_symbol *deep = gensym("deep");
    t_symbol *own = gensym("own");

    // "deep" exists on the inner class alone. The call is sent to outer, and the recorded self
    // shows that the method ran with inner as its object, not with outer.
    EXPECT_EQ(direct(outer, deep, (void *)1, (void *)2), kResult);
    EXPECT_EQ(g_self, inner);
    EXPECT_EQ(object_method_direct_getobject(outer, deep), inner);
    // A selector the object knows itself stays with it, and the decorator is not followed.
    EXPECT_EQ(object_method_direct_getobject(outer, own), outer);
    EXPECT_EQ(object_method_direct_getobject(inner, deep), inner);
    EXPECT_EQ(object_getmethod(outer, deep), fn_cast<method>(&eight_method));
    EXPECT_EQ(object_method_direct_getmethod(outer, deep), fn_cast<method>(&eight_method));
    EXPECT_EQ(object_getmethod(outer, own), fn_cast<method>(&no_arg_method));

    // A decorator without an answer ends the call.
    EXPECT_EQ(direct(outer, gensym("ownmethod")), nullptr);
    EXPECT_EQ(object_getmethod(outer, gensym("ownmethod")), fn_cast<method>(&method_false));
    // A decorator that answers with itself ends it too.
    g_decorated = outer;
    // Earlier calls in this test were counted, so the zero below needs a fresh start.
    reset();
    EXPECT_EQ(direct(outer, deep), nullptr);
    EXPECT_EQ(g_calls, 0);
    object_free(outer);
    object_free(inner);
}

TEST_F(dispatch, getmethod_family_answers_by_kind)
{
    t_class *c = make_class("getmethod");
    class_addmethod(c, fn_cast<method>(&no_arg_method), "bang", 0);
    // Storing method_false as a real method makes a hit that object_getmethod callers cannot tell
    // from a miss.
    class_addmethod(c, fn_cast<method>(&method_false), "absent", 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    broken_object bad;
    const method mfalse = fn_cast<method>(&method_false);
    const method none = fn_cast<method>(&nullfn);
    t_symbol *bang = gensym("bang");

    struct row {
        const char *what;
        method got;
        method expected;
        std::vector<posted> posted_rows;
    };
    std::vector<row> rows;
    // Takes the lookup as a callable so that the capture opens before it runs. Passing the
    // finished result would let the posts escape to the console unchecked. Posts are compared here
    // and results after all rows are collected.
    auto add = [&](const char *what, auto call, method expected, std::vector<posted> p) {
        console_capture cap;
        method got = call();
        rows.push_back({what, got, expected, p});
        EXPECT_EQ(posts(cap), p) << what;
    };
    add("getmethod found", [&] { return object_getmethod(x, bang); }, fn_cast<method>(&no_arg_method), {});
    add("getmethod free", [&] { return object_getmethod(x, _sym_free); }, fn_cast<method>(&object_free), {});
    // The same miss has three answers in this family: method_false here, null from
    // my_object_getmethod and nullfn from object_method_direct_getmethod. Swapping one for another
    // changes what callers must compare against.
    add("getmethod miss", [&] { return object_getmethod(x, gensym("nope")); }, mfalse, {});
    add("getmethod method_false", [&] { return object_getmethod(x, gensym("absent")); }, mfalse, {});
    add("getmethod bad", [&] { return object_getmethod(bad.ptr(), bang); }, none,
        {{POST_KIND_BUG, nullptr, "zgetfn (bang): corrupt object"}});
    add("my_getmethod found", [&] { return my_object_getmethod(x, bang); }, fn_cast<method>(&no_arg_method), {});
    add("my_getmethod miss", [&] { return my_object_getmethod(x, gensym("nope")); }, nullptr, {});
    add("direct found", [&] { return object_method_direct_getmethod(x, bang); }, fn_cast<method>(&no_arg_method), {});
    add("direct free", [&] { return object_method_direct_getmethod(x, _sym_free); }, fn_cast<method>(&object_free),
        {});
    add("direct miss", [&] { return object_method_direct_getmethod(x, gensym("nope")); }, none, {});
    // The direct variant refuses some requests with a warning: getvalueof by name, a null selector
    // and an invalid object. All three return nullfn, the same as a silent miss.
    add("direct getvalueof", [&] { return object_method_direct_getmethod(x, _sym_getvalueof); }, none,
        {{POST_KIND_WARNING, x, "not allowed to get getvalueof method getvalueof with object_method_get"}});
    add("direct null selector", [&] { return object_method_direct_getmethod(x, nullptr); }, none,
        {{POST_KIND_WARNING, x, "trying to call NULL method"}});
    add("direct invalid", [&] { return object_method_direct_getmethod(bad.ptr(), bang); }, none,
        {{POST_KIND_WARNING, nullptr, "method bang called on invalid object"}});
    for (const auto &r : rows)
        EXPECT_EQ(r.got, r.expected) << r.what;
    object_free(x);
}

/* Instance methods. */

TEST_F(dispatch, instance_methods_come_first_for_their_object_only)
{
    t_class *c = make_class("instance");
    class_addmethod(c, fn_cast<method>(&typed_method<t_atom_long>), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(&no_arg_method), "bang", 0);
    registered(c);
    t_object *a = static_cast<t_object *>(object_alloc(c));
    t_object *b = static_cast<t_object *>(object_alloc(c));
    ASSERT_EQ(object_addmethod(a, fn_cast<method>(&typed_method<double>), "int", ATOM_FLOAT, 0), ERR_NONE);
    // The flag sits on the class, which both objects share, so b is looked up under it as well
    // even though it has no methods of its own.
    ASSERT_TRUE(c->c_flags & CLASS_FLAG_INSTANCE_METHODS);
    t_atom v = along(4);
    struct row {
        t_object *x;
        const char *selector;
        std::string got;
    };
    // One long atom of 4 shows which entry was used: the float method of a converts it and records
    // "d4", while b still uses the class method and records "i4". "bang" was added to neither
    // object and must still be found on both.
    const row rows[] = {{a, "int", "d4"}, {b, "int", "i4"}, {a, "bang", "none"}, {b, "bang", "none"}};
    for (const auto &r : rows) {
        reset();
        // "int" starts with 'i' and gets the atom; "bang" gets a count of 0, as it would otherwise
        // warn about surplus arguments.
        typedmess(r.x, gensym(r.selector), r.selector[0] == 'i' ? 1 : 0, &v);
        EXPECT_EQ(g_got, r.got) << r.selector;
        EXPECT_EQ(g_self, r.x) << r.selector;
    }
    EXPECT_EQ(zgetfn(a, gensym("int")), fn_cast<method>(&typed_method<double>));
    EXPECT_EQ(zgetfn(b, gensym("int")), fn_cast<method>(&typed_method<t_atom_long>));
    EXPECT_NE(object_getmethod_object(a, gensym("int")), object_getmethod_object(b, gensym("int")));
    EXPECT_EQ(object_getmethod_object(a, gensym("nope")), nullptr);
    EXPECT_EQ(direct(a, _sym_classname), object_classname(a));
    object_free(a);
    object_free(b);
}

// Starts null and is handed to obj_new by address together with legacy_setup.
messlist *g_legacy_class = nullptr;

// c_new has to come first: addmess and addint name no class and apply to the one being set up.
// addint takes no selector either; its method is later reached through _sym_int.
void legacy_setup()
{
    c_new(gensym("dispatch_test_legacy"), nullptr, sizeof(t_object), 0, 0);
    addmess(fn_cast<method>(&eight_method), "eight", ATOM_PRIVATE, 0);
    addint(fn_cast<method>(&typed_method<t_atom_long>));
}

TEST_F(dispatch, legacy_classes_are_searched_by_their_list)
{
    console_capture cap;
    t_object *x = static_cast<t_object *>(obj_new(&g_legacy_class, fn_cast<method>(&legacy_setup)));
    EXPECT_EQ(posts(cap), std::vector<posted>{});
    ASSERT_NE(x, nullptr);
    // Guards the premise of the test, since an obex object would go through a different lookup and
    // the checks below would prove nothing about the list.
    ASSERT_FALSE(dispatch_is_obex_object(x));
    EXPECT_EQ(direct(x, gensym("eight"), (void *)1), kResult);
    EXPECT_EQ(g_self, x);
    t_atom v = along(8);
    EXPECT_EQ(typedmess(x, _sym_int, 1, &v), kResult);
    EXPECT_EQ(g_got, "i8");
    // For this class "free" resolves to freeobject, where the obex classes tested above give
    // object_free.
    EXPECT_EQ(object_getmethod(x, _sym_free), fn_cast<method>(&freeobject));
    EXPECT_EQ(object_method_direct_getmethod(x, _sym_int), fn_cast<method>(&typed_method<t_atom_long>));
    // An instance method of one object leaves the class's own methods reachable.
    ASSERT_EQ(object_addmethod(x, fn_cast<method>(&no_arg_method), "bang", 0), ERR_NONE);
    // The same "i8" was recorded by the earlier send, so without a reset the next check could pass
    // on old text.
    reset();
    EXPECT_EQ(typedmess(x, _sym_int, 1, &v), kResult);
    EXPECT_EQ(g_got, "i8");
    EXPECT_EQ(typedmess(x, gensym("bang"), 0, nullptr), kResult);
    EXPECT_EQ(g_got, "none");
    // "free" as a direct call frees it (the sanitizer sees a leak otherwise).
    EXPECT_EQ(direct(x, _sym_free), nullptr);
}

}
