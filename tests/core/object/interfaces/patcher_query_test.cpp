/*
 * Checks the patcher queries against small classes that the tests register under the names and
 * with the methods the queries look for. A test makes its classes with class_new, allocates
 * objects from them, asks the query and frees the objects before their class. The methods are
 * called by the kernel and cannot see a test's locals, so s_understood and s_children carry the
 * prepared answers to them and must be set before the query runs. Class names such as "jpatcher"
 * come back with different layouts from test to test.
 */
#include "core/object/interfaces/patcher_query.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/hashtab.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using zov_test::console_capture;

namespace {

// Turns a function of any signature into the kernel's generic method pointer. The step through
// void (*)() is the form compilers accept without a warning about mismatched function types. The
// type is lost here, so the flags given to class_addmethod must fit the real signature.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

class PatcherQueries : public testing::Test {
protected:
    // Runs once before the first test: the kernel first, then the dictionary class, which
    // dictionary_new needs in the loading test.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        dictionary_initclass();
    }
};

// Makes a class for this one object, with no methods of its own. Pair it with discard(), which
// frees both.
t_object *make(const char *classname)
{
    t_class *c = class_new(classname, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    return static_cast<t_object *>(object_alloc(c));
}

void discard(t_object *x)
{
    // The class has to be read while the object still exists, and it can be freed only after its
    // object.
    t_class *c = object_class(x);
    object_free(x);
    class_free(c);
}

TEST_F(PatcherQueries, tell_patchers_and_object_boxes_by_class_name)
{
    struct row {
        const char *classname;
        long patcher, bpatcher, newex;
    };
    // The last row has "jpatcher" as a mere prefix: the whole name must match.
    const row rows[] = {
        {"jpatcher", 1, 0, 0},
        {"bpatcher", 0, 1, 0},
        {"newobj", 0, 0, 1},
        {"jpatcherx", 0, 0, 0},
    };
    for (const row &r : rows) {
        t_object *x = make(r.classname);
        EXPECT_EQ(ispatcher(x), r.patcher) << r.classname;
        EXPECT_EQ(isbpatcher(x), r.bpatcher) << r.classname;
        EXPECT_EQ(isnewex(x), r.newex) << r.classname;
        discard(x);
    }
    EXPECT_EQ(ispatcher(nullptr), 0);
    EXPECT_EQ(isnewex(nullptr), 0);
}

// A box whose object answers "understands" with a prepared result.
t_atom s_understood;

// Takes exactly one symbol, the name of the message asked about, and fails otherwise. A query that
// passed its question in another form would therefore not get the prepared answer.
t_zov_err box_understands(t_object *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac != 1 || av[0].a_type != ATOM_SYMBOL)
        return ERR_FAILED;
    *rv = s_understood;
    return ERR_NONE;
}

TEST_F(PatcherQueries, a_box_knows_what_its_object_understands)
{
    t_class *c = class_new("newobj", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // With this flag the method receives a symbol, a count, the arguments and an atom for the
    // result, as box_understands declares them.
    class_addmethod(c, as_method(box_understands), "understands", ATOM_VARARGS_RESULT, 0);
    auto *box = static_cast<t_object *>(object_alloc(c));

    struct row {
        t_atom answer;
        long expected;
        const char *warning; // null: none
    };
    auto l = [](t_atom_long v) { t_atom a; atom_setlong(&a, v); return a; };
    auto f = [](double v) { t_atom a; atom_setfloat(&a, v); return a; };
    auto y = [](const char *v) { t_atom a; atom_setsym(&a, gensym(v)); return a; };
    t_atom none;
    // An object atom is neither a number nor a text. The query must answer 0 for it without a
    // warning.
    none.a_type = ATOM_OBJECT;
    none.a_w.w_obj = box;
    // Yes is -1, not 1. Floats lose their fraction, so 2.5 counts as 2 and gives yes, while 0.75
    // counts as 0 and gives no. A symbol is read as a number: "3" is yes, and "yes" cannot be
    // read, which gives no and a warning.
    const row rows[] = {
        {l(1), -1, nullptr},   {l(0), 0, nullptr},    {f(2.5), -1, nullptr},
        {f(0.75), 0, nullptr}, {y("3"), -1, nullptr}, {y("0"), 0, nullptr},
        {y("yes"), 0, "yes: bad number"},             {none, 0, nullptr},
    };
    for (const row &r : rows) {
        // A new capture for each row keeps one row's warning out of the next row's list.
        console_capture console;
        s_understood = r.answer;
        EXPECT_EQ(newex_knows(box, gensym("bang")), r.expected);
        std::vector<std::string> expected_rows;
        if (r.warning)
            expected_rows.push_back(r.warning);
        EXPECT_EQ(console.texts(), expected_rows);
    }
    object_free(box);
    class_free(c);

    t_object *other = make("jpatcher");
    s_understood = l(1);
    EXPECT_EQ(newex_knows(other, gensym("bang")), 0) << "only object boxes are asked";
    discard(other);
}

// Subpatchers answered by a plain method or through a result atom.
t_object *s_children[3];

// The null returned past the last child is what ends the caller's walk.
void *plain_subpatcher(t_object *, long index, void *)
{
    return index >= 0 && index < 3 ? s_children[index] : nullptr;
}

// Index 1 is answered with a number instead of an object, which puts a gap in the middle of the
// children. From index 3 on the result atom is left as it came.
t_zov_err typed_subpatcher(t_object *, t_symbol *, long, t_atom *av, t_atom *rv)
{
    t_atom_long index = atom_getlong(av);
    if (index == 1)
        atom_setlong(rv, 5);
    else if (index < 3)
        atom_setobj(rv, s_children[index]);
    return ERR_NONE;
}

TEST_F(PatcherQueries, subpatchers_are_asked_for_one_index_after_another)
{
    for (t_object *&child : s_children)
        child = make("jpatcher");
    t_class *plain = class_new("zovtest_plain_owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(plain, as_method(plain_subpatcher), "subpatcher", ATOM_PRIVATE, 0);
    t_class *typed = class_new("zovtest_typed_owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(typed, as_method(typed_subpatcher), "subpatcher", ATOM_VARARGS_RESULT, 0);
    auto *a = static_cast<t_object *>(object_alloc(plain));
    auto *b = static_cast<t_object *>(object_alloc(typed));

    // The query asks for the current index and then moves it on. Three calls return children; the
    // fourth asks for index 3, gets null and still counts, which leaves 4.
    long index = 0;
    std::vector<void *> got;
    while (void *sub = object_subpatcher(a, &index, nullptr))
        got.push_back(sub);
    EXPECT_EQ(got, (std::vector<void *>{s_children[0], s_children[1], s_children[2]}));
    EXPECT_EQ(index, 4);

    // Here a null does not mean the end: index 1 holds no object, but the index has moved on to 2
    // and the next call finds the last child.
    index = 0;
    EXPECT_EQ(object_subpatcher(b, &index, nullptr), s_children[0]);
    EXPECT_EQ(object_subpatcher(b, &index, nullptr), nullptr) << "not an object atom";
    EXPECT_EQ(index, 2);
    EXPECT_EQ(object_subpatcher(b, &index, nullptr), s_children[2]);

    t_object *none = make("zovtest_no_subpatchers");
    // An object without the method is not asked, and the index must keep its value.
    index = 7;
    EXPECT_EQ(object_subpatcher(none, &index, nullptr), nullptr);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(object_subpatcher(nullptr, &index, nullptr), nullptr);
    discard(none);

    // `a` and `b` go before the classes they were made from. The children have a class each, which
    // discard() frees with them.
    object_free(a);
    object_free(b);
    class_free(plain);
    class_free(typed);
    for (t_object *child : s_children)
        discard(child);
}

// Patchers as the patcher model answers the walk: each patcher is its own
// only subpatcher, and "traverseunique" visits it and the patchers inside.
struct model_patcher {
    // Has to stay the first member, because a pointer to it is cast back to model_patcher. The
    // entries of `inside` that a test does not set count as null, so the walk relies on
    // object_alloc clearing the memory.
    t_object ob;
    model_patcher *inside[2];
    const char *name;
};

using visit_fn = long (*)(t_object *, void *);

void *model_subpatcher(model_patcher *x, long index, void *)
{
    return index == 0 ? x : nullptr;
}

void model_getnull(model_patcher *, t_object **out)
{
    *out = nullptr;
}

// Visits the patcher first, then those inside it, depth first. For a patcher already in `visited`
// it returns without touching `result`, so the last visitor's answer stands.
void model_traverseunique(model_patcher *x, visit_fn fn, void *arg, hashtab *visited, long *result)
{
    char key[32];
    // The table is keyed by symbols, so the address written as text serves as the patcher's
    // identity.
    std::snprintf(key, sizeof key, "%p", static_cast<void *>(x));
    if (hashtab_hasentry(visited, gensym(key)))
        return;
    *result = fn(&x->ob, arg);
    // Stored before going inside, so a patcher that contains itself further down would not be
    // entered twice. The table merely refers to the patcher, which the test frees itself.
    hashtab_storeflags(visited, gensym(key), x, CONTAINER_FLAG_REF);
    for (model_patcher *in : x->inside)
        if (in && !*result)
            model_traverseunique(in, fn, arg, visited, result);
}

// `stop_at` names the patcher whose visit answers non-zero; with null the walk runs to its end.
struct visit_log {
    std::vector<std::string> names;
    const char *stop_at;
};

long record_visit(t_object *p, void *arg)
{
    auto *log = static_cast<visit_log *>(arg);
    const char *name = reinterpret_cast<model_patcher *>(p)->name;
    // Recorded before the answer is worked out, so the patcher that stops the walk is in the list
    // too.
    log->names.push_back(name);
    return log->stop_at && std::string(name) == log->stop_at;
}

TEST_F(PatcherQueries, every_patcher_is_visited_once)
{
    t_class *c = class_new("jpatcher", nullptr, nullptr, sizeof(model_patcher), nullptr, 0);
    class_addmethod(c, as_method(model_subpatcher), "subpatcher", ATOM_PRIVATE, 0);
    // Both methods answer null, so these patchers have neither a box nor a parent around them.
    class_addmethod(c, as_method(model_getnull), "getvnewobj", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(model_getnull), "getparent", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(model_traverseunique), "traverseunique", ATOM_PRIVATE, 0);
    auto make_patcher = [c](const char *name) {
        auto *p = static_cast<model_patcher *>(object_alloc(c));
        p->name = name;
        return p;
    };
    model_patcher *top1 = make_patcher("top1"), *top2 = make_patcher("top2");
    model_patcher *sub = make_patcher("sub"), *shared = make_patcher("shared");
    // `shared` sits in both top-level patchers. The full walk meets it under top1 and must skip it
    // under top2.
    top1->inside[0] = sub;
    top1->inside[1] = shared;
    top2->inside[0] = shared;
    patcherutils_addtoplevelpatcher(&top1->ob);
    patcherutils_addtoplevelpatcher(&top2->ob);

    visit_log all{{}, nullptr};
    patcher_eachdo(record_visit, &all);
    EXPECT_EQ(all.names, (std::vector<std::string>{"top1", "sub", "shared", "top2"}));

    // Stopping at "sub" leaves `shared` unvisited under top1, so the walk of top2, which still
    // takes place, reaches it there.
    visit_log stopped{{}, "sub"};
    patcher_eachdo(record_visit, &stopped);
    EXPECT_EQ(stopped.names, (std::vector<std::string>{"top1", "sub", "top2", "shared"}))
        << "a non-zero answer ends the walk of that top-level patcher only";

    patcherutils_removetoplevelpatcher(&top1->ob);
    visit_log rest{{}, nullptr};
    patcher_eachdo(record_visit, &rest);
    EXPECT_EQ(rest.names, (std::vector<std::string>{"top2", "shared"}));
    EXPECT_EQ(patcher_eachdo(nullptr, nullptr), 0);

    // Taken off the list of top-level patchers before it is freed, so that the list keeps no
    // pointer to it.
    patcherutils_removetoplevelpatcher(&top2->ob);
    for (model_patcher *p : {top1, top2, sub, shared})
        object_free(p);
    class_free(c);
}

// A patcher whose top-level patcher and first view are attributes.
struct viewed_patcher {
    t_object ob;
    t_object *toppatcher;
    t_object *firstview;
};

TEST_F(PatcherQueries, loading_is_known_from_the_dictionary_being_loaded)
{
    // Made on the first run and kept for the life of the process. The attributes read the two
    // pointers straight from their offsets, so a plain assignment to the field changes what the
    // query sees.
    static t_class *c = [] {
        t_class *made = class_new("jpatcher", nullptr, nullptr, sizeof(viewed_patcher), nullptr, 0);
        class_addattr(made, attr_offset_new("toppatcher", gensym("object"), 0, nullptr, nullptr,
                                            offsetof(viewed_patcher, toppatcher)));
        class_addattr(made, attr_offset_new("firstview", gensym("object"), 0, nullptr, nullptr,
                                            offsetof(viewed_patcher, firstview)));
        return made;
    }();
    t_symbol *loading = gensym("#D");
    EXPECT_EQ(is_loading_patcher_or_in_ui_command(), 0) << "nothing is being loaded";
    t_dictionary *d = dictionary_new();
    // The dictionary being loaded is found through the "#D" symbol, and the patcher through its
    // "#P" entry.
    loading->s_thing = d;
    EXPECT_EQ(is_loading_patcher_or_in_ui_command(), 0) << "no patcher in it yet";

    auto *patcher = static_cast<viewed_patcher *>(object_alloc(c));
    auto *top = static_cast<viewed_patcher *>(object_alloc(c));
    t_object *view = make("zovtest_view");
    dictionary_appendobject(d, gensym("#P"), &patcher->ob);
    EXPECT_EQ(is_loading_patcher_or_in_ui_command(), 1) << "no top-level patcher yet";
    patcher->toppatcher = &top->ob;
    EXPECT_EQ(is_loading_patcher_or_in_ui_command(), 1) << "a top-level patcher without a view";
    // From here on the patcher counts as loaded, so in the rows below the answer depends on the
    // event contexts alone.
    top->firstview = view;

    struct row {
        t_atom_long evclass;
        t_atom_long variant;
        long expected;
    };
    // An evclass of -1 opens no outer context. A UI context counts for the command variant but not
    // for the mouse, and a scheduler context does not count.
    const row rows[] = {
        {-1, 0, 0},
        {EVENTCONTEXT_CLASS_LOADING, 0, 1},
        {EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_COMMAND, 1},
        {EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, 0},
        {EVENTCONTEXT_CLASS_SCHEDULER, 0, 0},
    };
    for (const row &r : rows) {
        if (r.evclass >= 0)
            eventcontext_begin(r.evclass, r.variant, 0, nullptr);
        // An outer command counts from inside a later context too.
        eventcontext_begin(EVENTCONTEXT_CLASS_QUEUE, 0, 0, nullptr);
        EXPECT_EQ(is_loading_patcher_or_in_ui_command(), r.expected) << r.evclass << " " << r.variant;
        // Contexts nest, so this ends the queue context and the next call ends the outer one, if
        // the row opened it.
        eventcontext_end();
        if (r.evclass >= 0)
            eventcontext_end();
    }

    // The entry is taken out first, so freeing the dictionary does not take the patcher with it.
    // The symbol outlives the test and must not keep pointing to the freed dictionary.
    dictionary_chuckentry(d, gensym("#P"));
    loading->s_thing = nullptr;
    object_free(d);
    object_free(patcher);
    object_free(top);
    discard(view);
}

}
