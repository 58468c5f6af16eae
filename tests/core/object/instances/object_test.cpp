/*
 * Exercises the whole life of an object through its public calls: allocation, creation by class
 * name, freeing, reference counting, cloning and identity. Tests build classes under fresh names
 * and often set class fields directly before making an instance. The constructors and destructors
 * they install record what they saw in file-level globals such as g_events, g_made, g_seen and
 * g_during, which a test resets before the call and reads after it. That makes the tests
 * order-dependent inside a row but independent of each other. Symbols are shared by the whole
 * process, so a test that binds "#P", "#B" or "#D" must put null back before the bound object goes
 * away.
 */
#include "core/object/instances/object.h"

#include "core/object/instances/obex.h"
#include "core/sched/timing/scheduler.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/inherit.h"
#include "zov/obex.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;

namespace {

// Goes through void (*)() because compilers accept that type as a neutral step between unrelated
// function types, where a direct cast draws a warning. The result carries no signature, so the
// argument types declared with the class must match the real function.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Destructor trace in call order. SetUp empties it for each test, and tests that loop over rows
// clear it again where an earlier row would leave entries behind.
std::vector<std::string> g_events;

// Instance layout used by default in make_class. The header must stay first, because the same
// pointer is used as t_object and as test_object throughout.
struct test_object {
    t_object ob;
    hashtab *obex; // the extension slot of classes with an offset
    t_atom_long a;
    double b;
    t_symbol *c;
    char body[40];
};

int s_class_serial = 0;

// The counter is shared by all base names and raised before use, so two calls with "base" give for
// example base_4 and base_5. A name can then be registered without meeting a class from an earlier
// test or row.
std::string unique_name(const char *base)
{
    return std::string(base) + "_" + std::to_string(++s_class_serial);
}

// Classes live as long as the program, like every class (the list is
// never destroyed, so they stay reachable to the end).
t_class *s_classes[256];
size_t s_nclasses = 0;

t_class *keep(t_class *c)
{
    // The modulo keeps the write inside the array however many classes are made.
    s_classes[s_nclasses++ % 256] = c;
    return c;
}

// The one optional argument type is followed by the closing 0 of the type list. With the default
// type 0 the list ends at once, so the constructor has no declared arguments. Classes that need
// several types call class_new themselves.
t_class *make_class(const char *base, method mnew = nullptr, method mfree = nullptr,
                    long size = sizeof(test_object), short type = 0)
{
    std::string name = unique_name(base);
    return keep(class_new(name.c_str(), mnew, mfree, size, nullptr, type, 0));
}

// Records the validity of the object at the moment of the call, not just the call. An entry such
// as "first:valid" therefore proves that the header was still intact while the destructor ran.
void log_free(const char *what, void *x)
{
    g_events.push_back(std::string(what) + (object_valid(x) ? ":valid" : ":gone"));
}

void free_first(test_object *x) { log_free("first", x); }
void free_second(test_object *x) { log_free("second", x); }

class ObjectTest : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { g_events.clear(); }
};

// Allocation

TEST_F(ObjectTest, alloc_sets_the_header_and_clears_the_body_unless_asked_not_to)
{
    struct row {
        const char *what;
        bool compact;
        bool noclear;
        // Byte offset of the table pointer inside the instance. 0 and negative values both mean
        // that no table is made at allocation.
        long offset;
        bool table_at_alloc;
    };
    const row rows[] = {
        {"ordinary", false, false, 0, false},
        {"compact", true, false, 0, false},
        {"extension at an offset", false, false, offsetof(test_object, obex), true},
        {"negative offset", false, false, -1, false},
        {"uncleared", false, true, 0, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_class *c = make_class("alloc");
        c->c_small = r.compact;
        c->c_obexoffset = r.offset;
        if (r.noclear)
            c->c_flags |= CLASS_FLAG_NOCLEAR;
        auto *x = static_cast<unsigned char *>(object_alloc(c));
        ASSERT_NE(x, nullptr);
        auto *ob = reinterpret_cast<t_object *>(x);
        // The header points one entry past the start of the class's method list, and object_class
        // has to get back to the class from the header alone.
        EXPECT_EQ(ob->o_messlist, c->c_messlist + 1);
        EXPECT_EQ(ob->o_magic, OB_MAGIC);
        EXPECT_EQ(object_class(ob), c);
        // A compact header ends where o_inlet would start, so its body begins there and the two
        // port lists do not exist. This is why they are tested for ordinary objects only.
        size_t header = r.compact ? offsetof(t_object, o_inlet) : sizeof(t_object);
        if (!r.compact) {
            EXPECT_EQ(ob->o_inlet, nullptr);
            EXPECT_EQ(ob->o_outlet, nullptr);
        }
        // With an offset the obex field already holds the new table and cannot be zero, so the
        // scan starts at the field after it.
        size_t from = r.table_at_alloc ? offsetof(test_object, a) : header;
        bool all_zero = true, all_fill = true;
        for (size_t i = from; i < sizeof(test_object); ++i) {
            all_zero = all_zero && x[i] == 0;
            // Compared only in builds with the address sanitizer, since an ordinary allocator
            // promises nothing about the contents of a fresh block.
            all_fill = all_fill && x[i] == 0xbe;
        }
        if (!r.noclear) {
            EXPECT_TRUE(all_zero);
        }
#ifdef __SANITIZE_ADDRESS__
        else {
            EXPECT_TRUE(all_fill) << "the allocator's fill bytes stay in place";
        }
#endif
        hashtab *t = object_obex_get(ob);
        EXPECT_EQ(t != nullptr, r.table_at_alloc);
        if (r.table_at_alloc) {
            EXPECT_EQ(reinterpret_cast<test_object *>(x)->obex, t);
            auto *rec = static_cast<t_obex_record *>(t->h_obex);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rec->flags, 0u);
            EXPECT_EQ(rec->notify, OBEX_NOTIFY_UNRESOLVED);
            // The count starts at one for the maker of the object, so an object that was never
            // retained goes with a single free.
            EXPECT_EQ(rec->refcount, 1);
            EXPECT_EQ(t->h_slotcount, 7);
        }
        EXPECT_EQ(object_free(ob), ERR_NONE);
    }
}

TEST_F(ObjectTest, alloc_refuses_classes_it_cannot_make_an_instance_of)
{
    EXPECT_EQ(object_alloc(nullptr), nullptr);
    // An uncleared class skips the clearing, never the size tests.
    for (long flags : {0L, static_cast<long>(CLASS_FLAG_NOCLEAR)}) {
        SCOPED_TRACE(flags);
        t_class *empty = make_class("empty");
        // The size is changed after class_new has accepted the class, so the refusal tested below
        // comes from object_alloc itself.
        empty->c_size = 0;
        t_class *tiny = make_class("tiny");
        tiny->c_size = 8; // smaller than the header it would write
        t_class *tiny_compact = make_class("tiny_compact");
        tiny_compact->c_small = 1;
        tiny_compact->c_size = 8;
        t_class *compact = make_class("compact");
        compact->c_small = 1;
        // The exact lower limit for a compact class: the header with no body at all. It must be
        // accepted where the 8 bytes above are refused.
        compact->c_size = offsetof(t_object, o_inlet);
        for (t_class *c : {empty, tiny, tiny_compact, compact})
            c->c_flags |= flags;
        EXPECT_EQ(object_alloc(empty), nullptr);
        EXPECT_EQ(object_alloc(tiny), nullptr);
        EXPECT_EQ(object_alloc(tiny_compact), nullptr);
        void *x = object_alloc(compact);
        EXPECT_NE(x, nullptr) << "a compact header alone is a whole instance";
        object_free(x);
    }
}

TEST_F(ObjectTest, uncleared_instances_of_any_size_get_empty_port_lists)
{
    // Sizes must be at least sizeof(t_object), because the body length computed below is an
    // unsigned subtraction that would wrap for anything smaller.
    for (long size : {48L, 120L, 496L, 4096L}) {
        SCOPED_TRACE(size);
        t_class *c = make_class("uncleared", nullptr, nullptr, size);
        c->c_flags |= CLASS_FLAG_NOCLEAR;
        // Twice: the second instance may come from the block the first left.
        for (int round = 0; round < 2; ++round) {
            auto *x = static_cast<t_object *>(object_alloc(c));
            ASSERT_NE(x, nullptr);
            EXPECT_EQ(x->o_magic, OB_MAGIC);
            EXPECT_EQ(object_class(x), c);
            EXPECT_EQ(x->o_inlet, nullptr);
            EXPECT_EQ(x->o_outlet, nullptr);
            EXPECT_EQ(object_obex_get(x), nullptr);
            // Dirties the body but starts after the header, so the port lists are still null when
            // the object is freed. A later instance in the same block then has non-zero memory
            // under it.
            std::memset(x + 1, 0x5a, static_cast<size_t>(size) - sizeof(t_object));
            EXPECT_EQ(object_free(x), ERR_NONE);
        }
    }
}

TEST_F(ObjectTest, box_objects_take_the_patcher_and_box_being_made)
{
    // One plain class serves for both the patcher and the box, since the test compares pointers
    // and never uses them as real ones.
    t_class *holder = make_class("holder");
    t_object *patcher = static_cast<t_object *>(object_alloc(holder));
    t_object *box = static_cast<t_object *>(object_alloc(holder));
    t_symbol *pound_p = gensym("#P"), *pound_b = gensym("#B"), *fresh = gensym("##fresh_#B##");
    struct row {
        const char *what;
        bool box_class;
        bool ui;
        // Whether the fresh-box symbol is bound. "#B" itself is bound in every row, so the second
        // row shows that "#B" alone is not enough for an object to take the box.
        bool fresh_set;
        bool expect_patcher;
        bool expect_box;
    };
    const row rows[] = {
        {"box class with a fresh box", true, false, true, true, true},
        {"box class without a fresh box", true, false, false, true, false},
        {"ui class with a fresh box", true, true, true, true, false},
        {"not a box class", false, false, true, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_class *c = make_class("boxed");
        if (r.box_class)
            c->c_flags |= CLASS_FLAG_BOX;
        if (r.ui)
            c->c_flags |= CLASS_FLAG_UIOBJECT;
        // Bound again for each row, because allocating an instance of a box class clears the
        // fresh-box symbol.
        pound_p->s_thing = patcher;
        pound_b->s_thing = box;
        fresh->s_thing = r.fresh_set ? box : nullptr;
        t_object *x = static_cast<t_object *>(object_alloc(c));
        t_object *found = nullptr;
        EXPECT_EQ(object_obex_lookup(x, pound_p, &found), r.box_class ? ERR_NONE : ERR_FAILED);
        EXPECT_EQ(found, r.expect_patcher ? patcher : nullptr);
        // found still holds the patcher from the lookup above. In the row without a fresh box this
        // second lookup fails and must write null over it, or the next check would see the
        // patcher.
        object_obex_lookup(x, pound_b, &found);
        EXPECT_EQ(found, r.expect_box ? box : nullptr);
        EXPECT_EQ(fresh->s_thing, r.box_class ? nullptr : box) << "box classes always clear the fresh box";
        object_free(x);
    }
    // Unbound before the two objects are freed, so that no later allocation of a box class picks
    // up a dangling pointer.
    pound_p->s_thing = nullptr;
    pound_b->s_thing = nullptr;
    fresh->s_thing = nullptr;
    object_free(patcher);
    object_free(box);
}

TEST_F(ObjectTest, superclass_constructor_allocates_an_instance_of_the_subclass)
{
    // Given a smaller size than the subclass, so the block size checked below tells which of the
    // two classes was really allocated.
    t_class *base = make_class("base", nullptr, nullptr, sizeof(t_object) + 8);
    t_class *sub = make_class("sub", nullptr, nullptr, sizeof(test_object));
    sub->c_superclass = base;
    t_class *other = make_class("other");

    // Leaves a request that the next allocation of a superclass of sub takes and clears.
    // Allocating an unrelated class in between must neither use it nor remove it.
    object_inheritance_class_set(sub);
    t_object *unrelated = static_cast<t_object *>(object_alloc(other));
    EXPECT_EQ(object_class(unrelated), other);
    EXPECT_EQ(object_inheritance_class_get(), sub) << "only a superclass allocation takes it";

    t_object *x = static_cast<t_object *>(object_alloc(base));
    EXPECT_EQ(object_class(x), sub);
    EXPECT_EQ(sysmem_ptrsize(x), static_cast<t_ptr_size>(sizeof(test_object)));
    EXPECT_EQ(object_inheritance_class_get(), nullptr);
    object_free(x);
    object_free(unrelated);
}

// Creation by name

struct made_args {
    // Raised by each constructor below, so a test can tell one run from none and from two.
    int calls = 0;
    void *p[8] = {};
    t_atom_long l = 0;
    double f = 0;
    t_symbol *s = nullptr;
    // Starts at -1 so that a recorded count of 0, meaning the constructor got an empty list,
    // differs from a count that was never written.
    long ac = -1;
    t_atom av[4] = {};
    void *dict = nullptr;
    void *pound_d = nullptr;
} g_made;

// Class the constructors below really allocate, which is not the class they are registered under.
// An object of this class coming back proves that the creation call returned the constructor's own
// result. It must be set before any of them runs.
t_class *s_made_class = nullptr;

// Takes the full eight pointers so that padding shows up: arguments the caller left out have to
// arrive here as null, not as garbage.
void *new_pointers(void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7, void *p8)
{
    g_made.calls++;
    void *p[8] = {p1, p2, p3, p4, p5, p6, p7, p8};
    std::memcpy(g_made.p, p, sizeof p);
    return object_alloc(s_made_class);
}

// The parameter order has to follow the type list given to class_new: long, then float, then
// symbol. The long_only class declares just the long, and its constructor is expected never to
// run.
void *new_typed(t_atom_long l, double f, t_symbol *s)
{
    g_made.calls++;
    g_made.l = l;
    g_made.f = f;
    g_made.s = s;
    return object_alloc(s_made_class);
}

// Stores the full count but copies at most four atoms, the size of g_made.av. A test that passes
// more can check the count only.
void *new_varargs(t_symbol *, long ac, t_atom *av)
{
    g_made.calls++;
    g_made.ac = ac;
    for (long i = 0; i < ac && i < 4; ++i)
        g_made.av[i] = av[i];
    return object_alloc(s_made_class);
}

// Reads "#D" while the constructor runs, because the creation call puts the earlier binding back
// before it returns and a later look would miss it.
void *new_from_dictionary(void *d)
{
    g_made.calls++;
    g_made.dict = d;
    g_made.pound_d = gensym("#D")->s_thing;
    return object_alloc(s_made_class);
}

// Writes the same dict field as new_from_dictionary, so a test sees the dictionary passed to
// whichever of the two ran last. The count stays at -1 unless this method was called.
void stdargs_record(void *d, t_symbol *, long ac, t_atom *av)
{
    g_made.dict = d;
    g_made.ac = ac;
    for (long i = 0; i < ac && i < 4; ++i)
        g_made.av[i] = av[i];
}

// Answers with a list of two atoms, 5 and the symbol "five", in a newly allocated block. The
// method keeps no pointer to the block, so it belongs to the caller from here on.
t_zov_err getvalueof_two(void *, long *ac, t_atom **av)
{
    *ac = 2;
    *av = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    atom_setlong(*av, 5);
    atom_setsym(*av + 1, gensym("five"));
    return ERR_NONE;
}

// Puts the class in the "nobox" namespace and returns the symbol it is then created by. The check
// is not fatal, so the symbol comes back even when registration failed.
t_symbol *registered(t_class *c)
{
    EXPECT_EQ(class_register(gensym("nobox"), c), ERR_NONE);
    return c->c_sym;
}

TEST_F(ObjectTest, new_by_name_in_each_argument_form)
{
    s_made_class = make_class("made");
    t_symbol *nobox = gensym("nobox");
    t_symbol *pointers = registered(make_class("ptrs", as_method(new_pointers)));
    std::string typed_name = unique_name("typed");
    // The long has no default while the float and the symbol do, which lets a row leave out the
    // last two.
    t_symbol *typed = registered(keep(class_new(typed_name.c_str(), as_method(new_typed), nullptr, sizeof(test_object),
                                           nullptr, ATOM_LONG, ATOM_DEFAULT_FLOAT, ATOM_DEFAULT_SYMBOL, 0)));
    t_symbol *varargs = registered(make_class("va", as_method(new_varargs), nullptr, sizeof(test_object), ATOM_VARARGS));
    t_class *valued = make_class("valued");
    class_addmethod(valued, as_method(getvalueof_two), "getvalueof", ATOM_PRIVATE, 0);
    t_object *source = static_cast<t_object *>(object_alloc(valued));

    // Only the addresses are used, as eight distinct pointers. The values are never set or read.
    int tag[8];
    t_atom three_and_pi[2];
    atom_setlong(three_and_pi, 3);
    // 3.25 and the other fractions used in the rows are exact in binary, so plain equality works
    // after any conversion between float sizes.
    atom_setfloat(three_and_pi + 1, 3.25);

    struct row {
        const char *what;
        // The two functions capture locals of this test by reference, so they may run only while
        // the test body is active, as the loop below does.
        std::function<void *()> make;
        std::function<void()> check;
    };
    const row rows[] = {
        {"object_new passes eight pointers as they are",
         [&] { return object_new(nobox, pointers, &tag[0], &tag[1], &tag[2], &tag[3], &tag[4], &tag[5], &tag[6], &tag[7]); },
         [&] {
             for (int i = 0; i < 8; ++i)
                 EXPECT_EQ(g_made.p[i], &tag[i]);
         }},
        {"object_new pads fewer arguments with null pointers",
         [&] { return object_new(nobox, pointers, &tag[3]); },
         [&] {
             // One argument was passed: slot 0 holds it and slots 1 to 7 must be null.
             EXPECT_EQ(g_made.p[0], &tag[3]);
             for (int i = 1; i < 8; ++i)
                 EXPECT_EQ(g_made.p[i], nullptr);
         }},
        {"object_new_imp",
         [&] { return object_new_imp(nobox, pointers, &tag[7], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &tag[0]); },
         [&] {
             EXPECT_EQ(g_made.p[0], &tag[7]);
             EXPECT_EQ(g_made.p[7], &tag[0]);
         }},
        {"object_new_typed converts and fills defaults",
         [&] { return object_new_typed(nobox, typed, 1, three_and_pi + 1); },
         [&] {
             // The single argument is the float 3.25 offered to the long parameter, which cuts it
             // to 3. The float and symbol that were left out take their defaults, 0.0 and the
             // empty symbol.
             EXPECT_EQ(g_made.l, 3);
             EXPECT_EQ(g_made.f, 0.0);
             EXPECT_EQ(g_made.s, ps_);
         }},
        {"object_new_typed_flags",
         [&] { return object_new_typed_flags(nobox, typed, 2, three_and_pi, 1); },
         [&] {
             EXPECT_EQ(g_made.l, 3);
             EXPECT_EQ(g_made.f, 3.25);
         }},
        {"variable arguments", [&] { return object_new_typed(nobox, varargs, 2, three_and_pi); },
         [&] {
             ASSERT_EQ(g_made.ac, 2);
             EXPECT_EQ(atom_getlong(g_made.av), 3);
             EXPECT_EQ(atom_getfloat(g_made.av + 1), 3.25);
         }},
        {"object_new_objval takes the object's value",
         [&] { return object_new_objval(nobox, varargs, source); },
         [&] {
             // The two atoms come from getvalueof_two, reached through the source object and not
             // through any argument of the call.
             ASSERT_EQ(g_made.ac, 2);
             EXPECT_EQ(atom_getlong(g_made.av), 5);
             EXPECT_EQ(atom_getsym(g_made.av + 1), gensym("five"));
         }},
        {"object_new_attrval of a missing attribute gives no arguments",
         [&] { return object_new_attrval(nobox, varargs, gensym("nosuchattr"), source); },
         [&] { EXPECT_EQ(g_made.ac, 0); }},
        {"object_new_format builds the arguments from its values",
         [&] { return object_new_format(nobox, varargs, "lds", 4, 0.5, gensym("q")); },
         [&] {
             // Each format letter uses up one value: l takes 4, d takes 0.5 and s takes a symbol,
             // giving three atoms in that order.
             ASSERT_EQ(g_made.ac, 3);
             EXPECT_EQ(atom_getlong(g_made.av), 4);
             EXPECT_EQ(atom_getfloat(g_made.av + 1), 0.5);
             EXPECT_EQ(atom_getsym(g_made.av + 2), gensym("q"));
         }},
        {"object_new_format arguments are converted by the constructor's types",
         [&] { return object_new_format(nobox, typed, "xfz", static_cast<t_atom_long>(7), 1.5, "word"); },
         [&] {
             // The value for x is cast to t_atom_long, since a variadic call does not widen it by
             // itself. The C string given for z reaches the constructor as a symbol.
             EXPECT_EQ(g_made.l, 7);
             EXPECT_EQ(g_made.f, 1.5);
             EXPECT_EQ(g_made.s, gensym("word"));
         }},
        {"object_new_format with an empty format gives no arguments",
         [&] { return object_new_format(nobox, varargs, ""); }, [&] { EXPECT_EQ(g_made.ac, 0); }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Reset here so that the count of 1 below belongs to this row alone and no argument of an
        // earlier row can satisfy the check.
        g_made = made_args{};
        g_zov_newest = nullptr;
        void *x = r.make();
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_class(x), s_made_class);
        EXPECT_EQ(g_made.calls, 1);
        r.check();
        object_free(x);
    }
    object_free(source);
}

TEST_F(ObjectTest, new_by_name_gives_null_without_a_class_or_constructor)
{
    t_symbol *nobox = gensym("nobox");
    t_symbol *no_constructor = registered(make_class("noctor"));
    std::string name = unique_name("long_only");
    // Declares one long and nothing else, so a symbol argument cannot be converted and the
    // creation has to fail before the constructor runs.
    t_symbol *long_only = registered(
        keep(class_new(name.c_str(), as_method(new_typed), nullptr, sizeof(test_object), nullptr, ATOM_LONG, 0)));
    t_atom word;
    atom_setsym(&word, gensym("word"));
    struct row {
        const char *what;
        t_symbol *name;
        long ac;
        t_atom *av;
    };
    const row rows[] = {
        {"unknown class", gensym("no such class anywhere"), 0, nullptr},
        {"class without constructor", no_constructor, 0, nullptr},
        {"null name", nullptr, 0, nullptr},
        {"argument the constructor refuses", long_only, 1, &word},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        console_capture cap;
        g_made = made_args{};
        EXPECT_EQ(object_new_typed(nobox, r.name, r.ac, r.av), nullptr);
        // The same refusal through the format path, where A takes a count and an array of atoms.
        // The count is cast to int because a variadic argument must have exactly the type that is
        // read.
        EXPECT_EQ(object_new_format(nobox, r.name, "A", static_cast<int>(r.ac), r.av), nullptr);
        // object_new_imp hands over raw pointers and has no atoms to refuse, so the row about a
        // refused argument does not apply to it.
        if (r.name != long_only) {
            EXPECT_EQ(object_new_imp(nobox, r.name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr),
                      nullptr);
        }
        EXPECT_EQ(g_made.calls, 0);
        EXPECT_EQ(cap.size(), 0u) << "creation failures are not posted";
    }
    // The receiver keeps the refused class for the box code to report.
    t_symbol *bad = nullptr;
    // long_only is the class refused in the last row, so moving that row or adding another refusal
    // after it can change what is found here.
    EXPECT_EQ(object_obex_lookupsym(g_zov_qnewobj, gensym("badarguments"), &bad), ERR_NONE);
    EXPECT_EQ(bad, long_only);
}

TEST_F(ObjectTest, dictionary_constructor_receives_the_dictionary_and_stdargs_the_rest)
{
    s_made_class = make_class("made");
    t_symbol *nobox = gensym("nobox");
    std::string name = unique_name("dictctor");
    t_class *c = keep(class_new(name.c_str(), as_method(new_from_dictionary), nullptr, sizeof(test_object),
                                nullptr, ATOM_OBJECT, 0));
    // The constructor is declared with one object argument, and this flag marks it as taking a
    // dictionary. It is set before the class is registered or used.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    class_addmethod(c, as_method(stdargs_record), "stdargs", ATOM_PRIVATE, 0);
    registered(c);
    // A stand-in of the dictionary class: only its name is looked at here.
    t_class *dictionary_class = keep(class_new("dictionary", nullptr, nullptr, sizeof(t_object), nullptr, 0));
    t_object *d = static_cast<t_object *>(object_alloc(dictionary_class));

    t_atom args[3];
    // The dictionary comes first and two ordinary arguments follow. The constructor gets the
    // first, and "stdargs" gets the rest, so the count expected below is 3 - 1 = 2.
    atom_setobj(args, d);
    atom_setlong(args + 1, 7);
    atom_setsym(args + 2, gensym("seven"));
    t_symbol *pound_d = gensym("#D");
    // Stands for a binding of "#D" made before the call. Its address has to be back under the
    // symbol afterwards, whether or not the call replaced it meanwhile.
    int earlier = 0;
    for (bool ui : {false, true}) {
        SCOPED_TRACE(ui ? "ui class" : "plain class");
        // The flag is added and never taken away, so the plain pass must come first. The creation
        // without a dictionary after the loop also runs with the flag set.
        if (ui)
            c->c_flags |= CLASS_FLAG_UIOBJECT;
        pound_d->s_thing = &earlier;
        g_made = made_args{};
        void *x = object_new_typed(nobox, c->c_sym, 3, args);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(g_made.dict, d);
        EXPECT_EQ(g_made.pound_d, ui ? static_cast<void *>(d) : &earlier) << "ui classes see it under \"#D\"";
        EXPECT_EQ(pound_d->s_thing, &earlier);
        ASSERT_EQ(g_made.ac, 2);
        EXPECT_EQ(atom_getlong(g_made.av), 7);
        EXPECT_EQ(atom_getsym(g_made.av + 1), gensym("seven"));
        EXPECT_TRUE(object_valid(d)) << "a dictionary handed in stays the caller's";
        object_free(x);
    }
    // Removes the address of a local variable from a symbol that outlives this test.
    pound_d->s_thing = nullptr;

    // Without one the class's prototype clone (empty without the application)
    // receives the arguments; it is freed once the constructor has run.
    g_made = made_args{};
    void *made = object_new_typed(nobox, c->c_sym, 1, args + 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_made.calls, 1);
    // Compared as a pointer only. The dictionary behind it no longer exists at this point.
    EXPECT_NE(g_made.dict, nullptr);
    EXPECT_NE(g_made.dict, d);
    ASSERT_EQ(g_made.ac, 1);
    EXPECT_EQ(atom_getlong(g_made.av), 7);
    object_free(made);

    // A dictionary is found only as the first argument within the count. Starting at the 7 gives
    // null, and so does a count of 0 although the array begins with a dictionary.
    EXPECT_EQ(object_dictionaryarg(3, args), reinterpret_cast<dictionary *>(d));
    EXPECT_EQ(object_dictionaryarg(2, args + 1), nullptr);
    EXPECT_EQ(object_dictionaryarg(0, args), nullptr);
    object_free(d);
}

// What a dictionary constructor finds in the dictionary it is given.
struct seen_dictionary {
    // Filled in by the constructor while it runs, because a dictionary made for the call cannot be
    // examined after the call has returned.
    bool patcher_entry = false;
    t_object *patcher = nullptr;
    bool override_entry = false;
} g_seen;

// Looks up "#P" only when the entry exists, so patcher stays null in the rows where nothing was
// added.
void *new_seeing_dictionary(void *arg)
{
    auto *d = static_cast<t_dictionary *>(arg);
    g_seen.patcher_entry = dictionary_hasentry(d, gensym("#P")) != 0;
    if (g_seen.patcher_entry)
        dictionary_getobject(d, gensym("#P"), &g_seen.patcher);
    g_seen.override_entry = dictionary_hasentry(d, gensym("fromoverride")) != 0;
    return object_alloc(s_made_class);
}

// Owned by the test that sets it and set back to null there once freed, since answer_override
// returns it as it is.
t_dictionary *g_override = nullptr;

// Returns the test's own dictionary and not a copy. The caller may read it but must neither change
// nor free it, which the check and the free at the end of the test depend on.
void *answer_override(t_object *, t_class *)
{
    return g_override;
}

// Made from text while a patcher is bound to "#P" (a file loading), a box
// class's dictionary names that patcher, held by reference; a dictionary the
// caller hands in is the caller's and gets nothing.
TEST_F(ObjectTest, a_dictionary_made_for_a_constructor_names_the_bound_patcher)
{
    s_made_class = make_class("made");
    t_class *c = keep(class_new(unique_name("seesdict").c_str(), as_method(new_seeing_dictionary), nullptr,
                                sizeof(test_object), nullptr, ATOM_OBJECT, 0));
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    registered(c);
    t_object *plain = static_cast<t_object *>(object_alloc(make_class("patcher")));
    t_class *overriding = make_class("overriding");
    class_addmethod(overriding, as_method(answer_override), "getoverriddenprototype", ATOM_PRIVATE, 0);
    t_object *with_override = static_cast<t_object *>(object_alloc(overriding));
    g_override = dictionary_new();
    dictionary_appendlong(g_override, gensym("fromoverride"), 1);
    t_dictionary *given = dictionary_new();

    struct row {
        const char *name;
        t_object *bound;
        t_dictionary *handed; // or null: made for the constructor
        bool patcher_entry;
        bool override_entry;
    };
    const row rows[] = {
        {"a bound patcher", plain, nullptr, true, false},
        {"a bound patcher's own prototype", with_override, nullptr, true, true},
        {"nothing bound", nullptr, nullptr, false, false},
        {"the caller's dictionary", plain, given, false, false},
    };
    t_symbol *pound_p = gensym("#P");
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        pound_p->s_thing = r.bound;
        g_seen = seen_dictionary{};
        t_atom arg;
        atom_setobj(&arg, r.handed);
        // The atom is passed only when the row has a dictionary to hand in. Otherwise the count is
        // 0 with a null list, and the call has to make a dictionary itself.
        void *x = object_new_typed(gensym("nobox"), c->c_sym, r.handed ? 1 : 0, r.handed ? &arg : nullptr);
        // Unbound before the fatal check below, which would leave the test at once and keep the
        // patcher bound for the tests after it.
        pound_p->s_thing = nullptr;
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(g_seen.patcher_entry, r.patcher_entry);
        EXPECT_EQ(g_seen.patcher, r.patcher_entry ? r.bound : nullptr);
        EXPECT_EQ(g_seen.override_entry, r.override_entry);
        if (r.bound) {
            EXPECT_TRUE(object_valid(r.bound)) << "the patcher is not the dictionary's to free";
        }
        object_free(x);
    }
    // The bound patcher's prototype supplied its entries to the constructor's dictionary, so this
    // shows that "#P" was added to a separate dictionary.
    EXPECT_FALSE(dictionary_hasentry(g_override, pound_p)) << "the patcher's prototype itself is left alone";
    EXPECT_FALSE(dictionary_hasentry(given, pound_p));
    object_free(given);
    object_free(g_override);
    g_override = nullptr;
    object_free(with_override);
    object_free(plain);
}

// Freeing

struct port_events {
    // Destructor of a port: records its name, then takes the port off its owner's list. The order
    // of the names in g_events is thus the order in which the owner freed its ports.
    static void free_port(obex_inlet *x)
    {
        g_events.push_back(x->i_sym->s_name);
        t_object *owner = x->i_owner;
        // A non-zero position means an outlet, the same rule add_port uses when it links the port
        // in.
        void **head = x->i_position ? &owner->o_outlet : &owner->o_inlet;
        // Walks the address of each link and not the nodes, so removing the head needs no special
        // case: the first link is the owner's own field. A port that is not on the list leaves it
        // unchanged.
        for (auto **link = reinterpret_cast<obex_inlet **>(head); *link; link = &(*link)->i_next)
            if (*link == x) {
                *link = x->i_next;
                return;
            }
    }
};

// Built on the first call and shared afterwards. The class is made compact inside the initializer,
// before any port can be allocated with the longer header.
t_class *port_class()
{
    static t_class *c = [] {
        t_class *k = make_class("port", nullptr, as_method(port_events::free_port), sizeof(obex_inlet));
        k->c_small = 1;
        return k;
    }();
    return c;
}

// Ports made right to left, as their owners make them; a new first inlet
// takes the extension over from the head, and the placeholder goes.
void add_port(t_object *owner, const char *name, bool outlet)
{
    // Puts the new port at the head, so adding "inlet 2" and then "inlet 1" leaves a list that
    // reads inlet 1, inlet 2.
    auto *p = static_cast<obex_inlet *>(object_alloc(port_class()));
    p->i_owner = owner;
    p->i_sym = gensym(name);
    p->i_position = outlet ? 1 : 0;
    void **head = outlet ? &owner->o_outlet : &owner->o_inlet;
    if (auto *old = static_cast<obex_inlet *>(*head); old && !outlet) {
        p->i_obex = old->i_obex;
        // Cleared before the old head may be freed, so that its free cannot take along the table
        // that now belongs to the new port.
        old->i_obex = nullptr;
        if (object_class(old) == obex_container_class())
            object_free(old);
    }
    // Reads the head again and does not use old, which may have been freed just above.
    p->i_next = static_cast<obex_inlet *>(*head);
    *head = p;
}

void free_value(test_object *x) { log_free("extension value", x); }

// What a destructor saw of its own object and of the kernel. The -1 values mean not observed; for
// trylock, 0 means the mutex was free and any other result that it was held.
struct during_free {
    long entercount = -1;
    t_ptr_uint flags = 0;
    bool extension_there = false;
    int trylock = -1;
} g_during;

// Looks at the state in the middle of a free: the nesting count, the flags of the extension
// record, whether a stored value can still be found, and whether another thread could take the
// scheduler's mutex.
void free_observing(test_object *x)
{
    log_free("destructor", x);
    g_during.entercount = object_freeobject_entercount();
    if (t_obex_record *rec = object_obex_record(x))
        g_during.flags = rec->flags;
    t_object *v = nullptr;
    // The extension must outlive the destructors, since they may still need what is stored in it.
    g_during.extension_there = object_obex_lookup(x, gensym("value"), &v) == ERR_NONE && v;
    // The thread that took the (recursive) mutex gives it back: no other
    // thread can.
    std::thread other([] {
        t_systhread_mutex m = scheduler_get_timer_critical(nullptr);
        g_during.trylock = static_cast<int>(systhread_mutex_trylock(m));
        if (g_during.trylock == 0)
            systhread_mutex_unlock(m);
    });
    // The freeing thread waits here while it may hold the mutex itself. The other thread must
    // therefore only try the lock, as a blocking call would never return.
    other.join();
    object_free(x); // a free from inside the destructor is not a second free
}

TEST_F(ObjectTest, free_runs_its_steps_in_order_and_clears_the_magic_last)
{
    t_class *value_class = make_class("value", nullptr, as_method(free_value));
    struct row {
        const char *what;
        bool box_class;
        bool scheduler_held;
    };
    const row rows[] = {
        {"box class holds the scheduler's mutex", true, true},
        {"internal class does not", false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        g_events.clear();
        g_during = during_free{};
        t_class *base = make_class("base", nullptr, as_method(free_second));
        t_class *c = make_class("observed", nullptr, as_method(free_observing));
        // The class has its own destructor and the superclass another. The subclass one is
        // expected first, while the part it inherits is still whole.
        c->c_superclass = base;
        if (r.box_class)
            c->c_flags |= CLASS_FLAG_BOX;
        t_object *x = static_cast<t_object *>(object_alloc(c));
        object_obex_store(x, gensym("value"), static_cast<t_object *>(object_alloc(value_class)));
        // Added right to left, so the lists end up as inlet 1, inlet 2 and outlet 0, outlet 1, the
        // order in which the ports are expected to be freed.
        add_port(x, "inlet 2", false);
        add_port(x, "inlet 1", false);
        add_port(x, "outlet 1", true);
        add_port(x, "outlet 0", true);
        t_symbol *pound_x = gensym("#X");
        // "#X" is bound to the object about to go. The free has to clear the symbol, or it would
        // go on pointing at released memory.
        pound_x->s_thing = x;

        EXPECT_EQ(object_free(x), ERR_NONE);
        // The order guards what each step may still use: destructors from subclass to superclass,
        // then the values in the extension, then outlets, then inlets.
        const std::vector<std::string> expected = {
            "destructor:valid", "second:valid", "extension value:valid", "outlet 0", "outlet 1", "inlet 1", "inlet 2",
        };
        EXPECT_EQ(g_events, expected);
        // Still 1 in the middle of the destructor and 0 once the outer call has returned, so the
        // free nested in the destructor must leave the count balanced.
        EXPECT_EQ(g_during.entercount, 1);
        EXPECT_TRUE(g_during.flags & OBEX_FLAG_FREEING);
        EXPECT_TRUE(g_during.extension_there);
        // Non-zero means the other thread failed to get the mutex, so the freeing thread was
        // holding it. That is expected of box classes only.
        EXPECT_EQ(g_during.trylock != 0, r.scheduler_held);
        EXPECT_EQ(object_freeobject_entercount(), 0);
        EXPECT_EQ(pound_x->s_thing, nullptr);
    }
}

TEST_F(ObjectTest, free_of_a_compact_object_runs_its_destructors_and_unbinds_it)
{
    t_class *base = make_class("cbase", nullptr, as_method(free_second));
    t_class *c = make_class("compact", nullptr, as_method(free_first));
    c->c_small = 1;
    c->c_superclass = base;
    t_object *x = static_cast<t_object *>(object_alloc(c));
    t_symbol *pound_x = gensym("#X");
    pound_x->s_thing = x;
    EXPECT_EQ(object_retain(x), ERR_FAILED) << "compact objects carry no count";
    EXPECT_EQ(object_free(x), ERR_NONE);
    EXPECT_EQ(g_events, (std::vector<std::string>{"first:valid", "second:valid"}));
    EXPECT_EQ(pound_x->s_thing, nullptr);
}

TEST_F(ObjectTest, a_destructor_taken_over_from_the_superclass_runs_once)
{
    t_class *base = make_class("base", nullptr, as_method(free_first));
    // Both classes name the same function, as when a subclass inherits its destructor. Running it
    // once per level would log two entries and free the same resources twice.
    t_class *sub = make_class("sub", nullptr, as_method(free_first));
    sub->c_superclass = base;
    object_free(object_alloc(sub));
    EXPECT_EQ(g_events, (std::vector<std::string>{"first:valid"}));
}

// If the inner call were not ignored, it would start this destructor again and never end.
void free_itself(test_object *x)
{
    log_free("destructor", x);
    object_free(x);
}

TEST_F(ObjectTest, a_free_from_inside_the_objects_own_destructor_is_ignored)
{
    struct row {
        const char *what;
        bool compact;
        bool extension;
    };
    const row rows[] = {
        {"plain object", false, false},
        {"compact object", true, false},
        {"object with an extension", false, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        g_events.clear();
        t_class *c = make_class("selffree", nullptr, as_method(free_itself));
        c->c_small = r.compact ? 1 : 0;
        auto *x = static_cast<t_object *>(object_alloc(c));
        // Gives the object its extension record before the free. The other two rows start without
        // one, so the nested call has to be recognised without help from a record.
        if (r.extension) {
            ASSERT_NE(object_obex_enforce(x), nullptr);
        }
        EXPECT_EQ(object_free(x), ERR_NONE);
        EXPECT_EQ(g_events, (std::vector<std::string>{"destructor:valid"}));
    }
}

// Class of the value that free_growing stores. It must be set before any object with that
// destructor is freed.
t_class *g_value_class = nullptr;

// A destructor that leaves its object more to free than it was made with.
void free_growing(test_object *x)
{
    log_free("destructor", x);
    object_obex_store(&x->ob, gensym("value"), static_cast<t_object *>(object_alloc(g_value_class)));
    // The value stored above made the object an extension, kept on the first inlet for a class
    // without an offset. This port becomes the first inlet and takes the extension over, so both
    // the value and the port must still be found by the rest of the free.
    add_port(&x->ob, "late inlet", false);
    add_port(&x->ob, "late outlet", true);
}

TEST_F(ObjectTest, what_a_destructor_adds_is_freed_with_the_object)
{
    g_value_class = make_class("value", nullptr, as_method(free_value));
    t_class *c = make_class("growing", nullptr, as_method(free_growing));
    // The second instance is made and freed on the short paths the first
    // one's made the class eligible for.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        g_events.clear();
        EXPECT_EQ(object_free(object_alloc(c)), ERR_NONE);
        // The value and both ports did not exist when the free began, so the later steps have to
        // look at the object as the destructor left it.
        const std::vector<std::string> expected = {"destructor:valid", "extension value:valid", "late outlet",
                                                   "late inlet"};
        EXPECT_EQ(g_events, expected);
        EXPECT_EQ(object_freeobject_entercount(), 0);
    }
}

TEST_F(ObjectTest, a_class_changed_after_its_first_instance_makes_and_frees_the_next_as_it_now_is)
{
    struct row {
        const char *what;
        bool compact;
        // Applied between the first and the second instance. Anything remembered about the class
        // from the first one is out of date after it.
        std::function<void(t_class *)> change;
        std::vector<std::string> freed;
        bool table_at_alloc;
    };
    t_class *base = make_class("later_base", nullptr, as_method(free_second));
    const row rows[] = {
        {"an extension offset", false,
         [](t_class *c) { class_obexoffset_set(c, offsetof(test_object, obex)); }, {"first:valid"}, true},
        {"a superclass", false, [base](t_class *c) { class_subclass(base, c); }, {"first:valid", "second:valid"},
         false},
        {"a compact superclass", true, [base](t_class *c) { class_subclass(base, c); c->c_small = 1; },
         {"first:valid", "second:valid"}, false},
        {"a box class", false, [](t_class *c) { c->c_flags |= CLASS_FLAG_BOX; }, {"first:valid"}, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_class *c = make_class("later", nullptr, as_method(free_first));
        c->c_small = r.compact ? 1 : 0;
        // Makes and frees one instance with the class as it was. Without this round the change
        // would only be part of an ordinary setup.
        object_free(object_alloc(c));
        r.change(c);
        // Drops the events of the first instance, so the expected list covers only the one made
        // after the change.
        g_events.clear();
        auto *x = static_cast<t_object *>(object_alloc(c));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_obex_get(x) != nullptr, r.table_at_alloc);
        EXPECT_EQ(object_free(x), ERR_NONE);
        EXPECT_EQ(g_events, r.freed);
    }
}

TEST_F(ObjectTest, free_of_a_bad_object_reports_and_touches_nothing)
{
    t_class *c = make_class("victim", nullptr, as_method(free_first));
    auto *x = static_cast<test_object *>(object_alloc(c));
    // Gives the body a known content, so that the comparison of bytes below covers more than
    // zeros.
    x->a = 42;
    // An all-zero header: not null, but with no method list from which a class could be found.
    t_object blank{};
    char text[64];
    std::snprintf(text, sizeof text, "freeobject: %lx: bad object",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x)));
    struct row {
        const char *what;
        void *target;
        // Written into x in every row, though only one row frees x. In the others x merely has to
        // stay as it was.
        t_ptr_uint magic;
        std::vector<std::string> posts;
    };
    const row rows[] = {
        {"null", nullptr, OB_MAGIC, {}},
        {"no method list", &blank, OB_MAGIC, {}},
        {"broken magic", x, 0x12345678, {text}},
        {"class-less global scheduler", g_global_scheduler, OB_MAGIC, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        x->ob.o_magic = r.magic;
        unsigned char before[sizeof(test_object)];
        // Copies the whole instance with the row's magic already in place, so the later comparison
        // catches any write, including one that repairs or clears the magic.
        std::memcpy(before, x, sizeof before);
        console_capture cap;
        EXPECT_EQ(object_free(r.target), ERR_BAD_POINTER);
        EXPECT_EQ(cap.texts(), r.posts);
        EXPECT_EQ(std::memcmp(before, x, sizeof before), 0);
        EXPECT_TRUE(g_events.empty());
    }
    EXPECT_TRUE(object_valid(g_global_scheduler));
    // The magic has to be right again for the real free that follows, which would otherwise be
    // refused like the row above.
    x->ob.o_magic = OB_MAGIC;
    object_free(x);
}

TEST_F(ObjectTest, each_retain_needs_one_more_free)
{
    t_class *c = make_class("counted", nullptr, as_method(free_first));
    struct row {
        const char *what;
        int retains;
    };
    const row rows[] = {{"never retained", 0}, {"retained once", 1}, {"retained twice", 2}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        g_events.clear();
        t_object *x = static_cast<t_object *>(object_alloc(c));
        // The count lives in the extension record, so the record is created first to make it
        // readable before any retain.
        ASSERT_NE(object_obex_enforce(x), nullptr);
        for (int i = 0; i < r.retains; ++i)
            EXPECT_EQ(object_retain(x), ERR_NONE);
        // Traced for two retains: the count goes 1, 2, 3, the two releases bring it back to 2 and
        // 1, and the free after them destroys the object.
        EXPECT_EQ(object_obex_record(x)->refcount, 1 + r.retains);
        for (int i = 0; i < r.retains; ++i) {
            // Returns null although the object lives on, so the result cannot be used to tell
            // whether the object is gone.
            EXPECT_EQ(object_release(x), nullptr);
            EXPECT_TRUE(object_valid(x));
            EXPECT_TRUE(g_events.empty());
        }
        EXPECT_EQ(object_free(x), ERR_NONE);
        EXPECT_EQ(g_events, (std::vector<std::string>{"first:valid"}));
    }
    EXPECT_EQ(object_retain(nullptr), ERR_FAILED);
}

// Cloning

void *clone_method(test_object *x)
{
    // Changes the sign of one field in the generic copy, so a clone with -4 from an original with
    // 4 can only have come through this method.
    auto *y = reinterpret_cast<test_object *>(object_clone_generic(&x->ob));
    y->a = -x->a;
    return y;
}

TEST_F(ObjectTest, generic_clone_copies_the_body_and_shares_no_extension_or_ports)
{
    struct row {
        const char *what;
        long offset;
    };
    const row rows[] = {{"table on the first inlet", 0}, {"table at an offset", offsetof(test_object, obex)}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_class *c = make_class("clonable");
        c->c_obexoffset = r.offset;
        auto *x = static_cast<test_object *>(object_alloc(c));
        x->a = 11;
        x->b = 2.5;
        x->c = gensym("see");
        // Storing a value gives the object an extension in the row where none is made at
        // allocation, so both rows start with a table to protect.
        object_obex_storelong(x, gensym("n"), 9);
        ASSERT_NE(object_obex_get(x), nullptr);

        auto *y = reinterpret_cast<test_object *>(object_clone_generic(&x->ob));
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(object_class(y), c);
        EXPECT_EQ(y->a, 11);
        EXPECT_EQ(y->b, 2.5);
        EXPECT_EQ(y->c, gensym("see"));
        // Holds both when the clone has a table of its own and when it has none. Sharing the
        // pointer is what must not happen, as each object frees its table.
        EXPECT_NE(object_obex_get(y), object_obex_get(x));
        if (r.offset == 0) {
            EXPECT_EQ(y->ob.o_inlet, nullptr);
        }
        t_atom_long n = 0;
        EXPECT_EQ(object_obex_lookuplong(y, gensym("n"), &n), ERR_FAILED);
        // The clone goes first on purpose: had it shared the extension, the lookup on the original
        // just below would fail.
        object_free(y);
        EXPECT_EQ(object_obex_lookuplong(x, gensym("n"), &n), ERR_NONE) << "the original keeps its extension";
        EXPECT_EQ(n, 9);
        object_free(x);
    }
}

TEST_F(ObjectTest, clone_asks_the_object_clone_method)
{
    t_class *with = make_class("with_clone");
    class_addmethod(with, as_method(clone_method), "object_clone", ATOM_PRIVATE, 0);
    t_class *without = make_class("without_clone");
    auto *x = static_cast<test_object *>(object_alloc(with));
    x->a = 4;
    t_object *plain = static_cast<t_object *>(object_alloc(without));

    auto *y = reinterpret_cast<test_object *>(object_clone(&x->ob));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->a, -4);
    EXPECT_EQ(object_clonable(&x->ob), 1);
    // An object whose class has no "object_clone" method gives null. There is no silent fall back
    // to the generic copy.
    EXPECT_EQ(object_clone(plain), nullptr);
    EXPECT_EQ(object_clonable(plain), 0);
    object_free(y);
    object_free(x);
    object_free(plain);
}

// Identity

t_symbol *g_firstname = nullptr;
// Answers with whatever the current row put in g_firstname, so one box object can play a box with
// no name, another name or the class's own name.
t_symbol *firstname(void *) { return g_firstname; }

TEST_F(ObjectTest, class_names_and_box_names)
{
    t_class *c = make_class("named");
    registered(c);
    t_class *unregistered = make_class("loose");
    t_class *box_class = make_class("jbox_like");
    class_addmethod(box_class, as_method(firstname), "firstname", ATOM_PRIVATE, 0);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    t_object *loose = static_cast<t_object *>(object_alloc(unregistered));
    t_object *box = static_cast<t_object *>(object_alloc(box_class));

    EXPECT_EQ(object_classname(x), c->c_sym);
    EXPECT_EQ(object_classname_compare(x, c->c_sym), 1);
    EXPECT_EQ(object_classname_compare(x, gensym("other")), 0);
    EXPECT_EQ(object_namespace(x), gensym("nobox"));
    // The class was never registered, so it has no namespace and the empty symbol comes back, not
    // null.
    EXPECT_EQ(object_namespace(loose), ps_);
    EXPECT_EQ(object_isnogood(x), 0);
    EXPECT_EQ(object_isnogood(nullptr), 1);
    EXPECT_EQ(object_class(nullptr), nullptr);
    EXPECT_EQ(object_classname(nullptr), ps_);

    // The decorated form is the box's name followed by the class name in brackets, for example
    // "foo [named_7]".
    std::string decorated = std::string("foo [") + c->c_sym->s_name + "]";
    struct row {
        const char *what;
        t_object *box;
        t_symbol *first;
        // Asks for the bracketed class name. It has an effect only when the box has a name that
        // differs from the class name; the other rows expect the plain class name even with 1.
        long decorate;
        t_symbol *expected;
    };
    const row rows[] = {
        {"no box", nullptr, nullptr, 1, c->c_sym},
        {"box without a name", box, nullptr, 1, c->c_sym},
        {"box with another name", box, gensym("foo"), 0, gensym("foo")},
        {"decorated", box, gensym("foo"), 1, gensym(decorated.c_str())},
        {"box naming the class", box, c->c_sym, 1, c->c_sym},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Replaces the entry for each row. The first row stores null, which has to count as having
        // no box.
        object_obex_store(x, gensym("#B"), r.box);
        g_firstname = r.first;
        EXPECT_EQ(object_boxclassname(x, r.decorate), r.expected);
    }
    object_free(box);
    object_free(loose);
    object_free(x);
}

TEST_F(ObjectTest, a_bad_object_has_the_empty_class_name_but_its_header_still_names_the_class)
{
    t_class *c = make_class("broken");
    auto *x = static_cast<t_object *>(object_alloc(c));
    x->o_magic = 1;
    char text[64];
    // Only the low 32 bits of the address are printed here, while the freeobject message prints
    // the whole pointer. An object at 7f0012345678 appears as 12345678.
    std::snprintf(text, sizeof text, "object_class_internal: bad object %x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(x)));
    console_capture cap;
    EXPECT_EQ(object_classname(x), ps_);
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{POST_KIND_ERROR, 7, nullptr, "", text}}));
    // object_class reads the header without checking the magic, while object_classname checks it
    // and posts an error. Callers that need a valid object cannot rely on a non-null class.
    EXPECT_EQ(object_class(x), c);
    EXPECT_EQ(object_isnogood(x), 1);
    x->o_magic = OB_MAGIC;
    object_free(x);
}

TEST_F(ObjectTest, retired_calls)
{
    console_capture cap;
    // This call and the next must do nothing and post nothing, so the single row expected below
    // can come only from the third.
    object_zero();
    object_obex_free();
    object_obex_quickref();
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{POST_KIND_WARNING, 7, nullptr, "", "object_obex_quickref obsolete"}}));
}

TEST_F(ObjectTest, time_of_an_object_is_its_scheduler_time)
{
    t_object *x = static_cast<t_object *>(object_alloc(make_class("timed")));
    // Two different start values, so the comparison cannot succeed when neither call has written
    // its result.
    double t = -1, global = -2;
    object_getftime(x, &t);
    scheduler_gettime_nocache(g_global_scheduler, &global);
    EXPECT_EQ(t, global);
    EXPECT_EQ(scheduler_fromobject(x), g_global_scheduler);
    object_free(x);
}

}
