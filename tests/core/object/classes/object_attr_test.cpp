/*
 * Exercises the attribute layer of objects through a small struct whose fields back class
 * attributes: lookup, class hooks, writes with notification, typed accessors, messages, locking
 * and reads into the caller's memory. The fixture builds a freshly named class for every test,
 * hands out instances through make() and frees them afterwards. Objects report back through
 * thing_notify and thing_dumpout, which append to the global lists g_heard and g_dumped, and tests
 * compare those lists with an expected sequence. Traffic caused while setting up must therefore be
 * cleared before the step being checked. Two tests near the end replace methods on the attribute
 * class shared by all offset attributes and have to put the kernel's methods back before they
 * finish.
 */
#include "core/object/classes/object_attr.h"

#include "core/object/classes/attr.h"
#include "support/dispatch_recorder.h"
#include "support/forwarding_core_interface.h"
#include "zov/binbuf.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

// The object header has to come first, because the tests pass the same address as a thing, as a
// t_object and as an untyped pointer. The other fields are reached by byte offset, so a field's C
// type must agree with the type name given to offset_attr in new_thing_class. Several tests also
// count on a new instance starting with these fields at zero.
struct thing {
    t_object ob;
    t_atom_long size;
    double gain;
    t_symbol *color;
    t_atom_long getter;
    t_atom_long locked;
};

// What the objects under test heard, in order.
struct heard {
    void *receiver;
    std::string msg;
    // For "attr_modified" this is the attribute object. It is compared by address, so an
    // expectation names one particular attribute and not merely one with the right name.
    void *data;
    bool operator==(const heard &) const = default;
};

void PrintTo(const heard &h, std::ostream *os)
{
    *os << "{" << h.receiver << ", " << h.msg << ", " << h.data << "}";
}

std::vector<heard> g_heard;

// One function serves every class built by new_thing_class. Recording the receiver is what lets a
// test tell which of several objects was notified, and in what order. The sender and the first
// symbol are dropped because no expectation depends on them.
void *thing_notify(void *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    g_heard.push_back({x, msg->s_name, data});
    return nullptr;
}

struct dumped {
    void *x;
    std::string name;
    // The full count as received, even when the text beside it covers fewer atoms.
    long ac;
    std::string atoms;
    bool operator==(const dumped &) const = default;
};

void PrintTo(const dumped &d, std::ostream *os)
{
    *os << "{" << d.x << ", " << d.name << ", " << d.ac << ", \"" << d.atoms << "\"}";
}

std::vector<dumped> g_dumped;

void *thing_dumpout(void *x, t_symbol *s, long ac, t_atom *av)
{
    // At most four atoms are rendered, while the count is kept whole. A dump of 32767 ones is thus
    // still compared as the count 32767 and the text "i1 i1 i1 i1".
    g_dumped.push_back({x, s->s_name, ac, describe_atoms(ac < 4 ? ac : 4, av)});
    return nullptr;
}

// Refuses without storing anything, so the attribute keeps its former value and a test can
// separate the result of a write from its side effects.
t_zov_err failing_set(void *, t_attr *, long, t_atom *)
{
    return ERR_NO_MEMORY;
}

// Extended accessors: the extended write leaves its trace in the value.
t_zov_err ext_set(void *owner, t_attr *, long, t_atom *)
{
    // A plain write in these tests stores 5 in the attribute or the field, so finding -1 in size
    // proves that this function ran and not the ordinary setter.
    static_cast<thing *>(owner)->size = -1;
    return ERR_NONE;
}

t_zov_err ext_get(void *, t_attr *, long *ac, t_atom **av)
{
    // Follows the getter convention used throughout: a non-zero count together with a non-null
    // pointer means the caller brought room, and anything else means the getter allocates and the
    // caller frees. Both have to be tested, since either one alone does not describe usable room.
    if (!*ac || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    }
    *ac = 1;
    atom_setsym(*av, gensym("from_get_ext"));
    return ERR_NONE;
}

// Never reset between tests, so class names stay distinct for the whole run of the program. The
// first call with "thing" gives "object_attr_test_thing_1", and the next call gets the suffix 2
// whatever its stem.
int g_serial = 0;

std::string unique(const char *stem)
{
    return std::string("object_attr_test_") + stem + "_" + std::to_string(++g_serial);
}

// Passing null for both accessors leaves the attribute with the standard offset pair,
// attr_offset_get and attr_offset_set, which the method lookup test checks by address.
t_object *offset_attr(const char *name, const char *type, size_t offset, long flags = 0)
{
    return attr_offset_new(name, gensym(type), flags, nullptr, nullptr, static_cast<long>(offset));
}

std::string value_text(void *x, const char *name)
{
    // Count zero and a null pointer ask the getter to allocate its own block, which is released
    // below once the atoms have been turned into text. A failed read comes back as text too, for
    // example "error -1", so a mismatch shows the code in the test output.
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = object_attr_getvalueof(x, gensym(name), &ac, &av);
    std::string out = err == ERR_NONE ? describe_atoms(ac, av) : "error " + std::to_string(err);
    sysmem_freeptr(av);
    return out;
}

t_atom_long flags_of(t_object *attr)
{
    return reinterpret_cast<t_attr *>(attr)->flags;
}

class object_attr : public ::testing::Test {
protected:
    // The kernel is set up once for the suite, before the first SetUp creates a class. State kept
    // by the kernel, such as the methods of its own attribute classes, therefore carries over from
    // one test to the next.
    static void SetUpTestSuite() { kernel_init(); }

    void SetUp() override
    {
        c = new_thing_class("thing");
        ASSERT_EQ(class_register(_sym_nobox, c), ERR_NONE);
        // Both lists are globals and outlive the fixture, so entries from the previous test would
        // otherwise show up in this one's comparisons.
        g_heard.clear();
        g_dumped.clear();
    }

    void TearDown() override
    {
        // Last made, first freed. The whole list belongs to the fixture, so a test must not free
        // an object it got from make().
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            object_free(*it);
        // Whatever is still listed refers to objects that have just been freed.
        g_heard.clear();
    }

    // Attributes "size" (long), "gain" (float64), "color" (symbol) and
    // "getter" at the instance, "locked" not settable by users, and "big" of
    // its own storage.
    t_class *new_thing_class(const char *stem, bool with_attributes = true)
    {
        // There is no constructor and no free function, so instances come from object_alloc with
        // the size given here. The class is returned unregistered, which lets a test add hooks or
        // set class flags before it calls class_register itself.
        t_class *k = class_new(unique(stem).c_str(), nullptr, nullptr, sizeof(thing), nullptr, 0);
        class_addmethod(k, fn_cast<method>(thing_notify), "notify", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(thing_dumpout), "dumpout", ATOM_PRIVATE, 0);
        if (with_attributes) {
            class_addattr(k, offset_attr("size", "long", offsetof(thing, size)));
            class_addattr(k, offset_attr("gain", "float64", offsetof(thing, gain)));
            class_addattr(k, offset_attr("color", "symbol", offsetof(thing, color)));
            class_addattr(k, offset_attr("getter", "long", offsetof(thing, getter)));
            class_addattr(k, offset_attr("locked", "long", offsetof(thing, locked), ATTR_FLAG_NO_USER_SET));
            class_addattr(k, attribute_new("big", gensym("long"), 0, nullptr, nullptr));
        }
        return k;
    }

    thing *make(t_class *k = nullptr)
    {
        // The size comes from the class and not from the struct named in the cast, so a class with
        // a larger instance can be made here as well and cast by the caller, as the vector_thing
        // test does. Only the header, which both structs begin with, is touched.
        auto *x = static_cast<thing *>(object_alloc(k ? k : c));
        owned.push_back(&x->ob);
        // Besides setting the option, this leaves the object with an extension: after a bare
        // object_alloc, object_obex_get still answers null. The lookup order test needs both kinds
        // of object and skips make() for the bare one.
        object_obex_autostimulate_set(x, 1);
        return x;
    }

    // An instance attribute holding any atoms.
    t_object *add_atoms_attr(void *x, const char *name)
    {
        // The type "atom" keeps integers, floats, symbols and objects as they are given, so what
        // is read back shows the conversion done by the accessor under test and not one done by
        // the storage. The tests do not free an attribute once object_addattr has taken it.
        t_object *a = attribute_new(name, gensym("atom"), 0, nullptr, nullptr);
        EXPECT_EQ(object_addattr(x, a), ERR_NONE);
        return a;
    }

    // The vector is taken by value because the setter wants a pointer to non-const atoms. A
    // failing ASSERT leaves only this helper, not the calling test, which would carry on with the
    // old value. An empty vector passes count zero and empties the attribute.
    void set_atoms(void *x, const char *name, std::vector<t_atom> atoms)
    {
        ASSERT_EQ(object_attr_setvalueof(x, gensym(name), static_cast<long>(atoms.size()), atoms.data()), ERR_NONE);
    }

    t_class *c = nullptr;
    std::vector<t_object *> owned;
};

/* Lookup. */

TEST_F(object_attr, instance_attribute_hides_the_class_one_for_that_object_only)
{
    thing *a = make();
    thing *b = make();
    // The expectations compare addresses: object a has to find its own attribute, while object b
    // and the class still find this one.
    t_object *cls = class_attr_get(c, gensym("color"));
    ASSERT_NE(cls, nullptr);
    t_object *inst = attribute_new_sym("color", gensym("symbol"), 0, gensym("green"));
    ASSERT_EQ(object_addattr(a, inst), ERR_NONE);

    EXPECT_EQ(object_attr_get(a, gensym("color")), inst);
    EXPECT_EQ(object_attr_get(b, gensym("color")), cls);
    EXPECT_EQ(class_attr_get(c, gensym("color")), cls);
    EXPECT_EQ(object_attr_get(a, gensym("nothing")), nullptr);
    EXPECT_EQ(class_attr_get(nullptr, gensym("color")), nullptr);
    EXPECT_EQ(object_attr_get(nullptr, gensym("color")), nullptr);
    EXPECT_EQ(object_attr_get(a, nullptr), nullptr);

    long n = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(a, &n, &names), ERR_NONE);
    std::vector<std::string> listed;
    for (long i = 0; i < n; ++i)
        listed.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    // Six class attributes plus one of the instance would make seven names if the lists were
    // simply joined. The shadowed "color" may appear once only, which leaves six.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "color"), 1);
    EXPECT_EQ(listed.size(), 6u);
}

// Lookups are remembered per thread: an attribute added or replaced after a
// lookup is what the next one finds, for every class sharing the name.
TEST_F(object_attr, lookups_find_class_attributes_added_or_replaced_since)
{
    t_class *other = new_thing_class("other");
    thing *a = make();
    thing *b = make(other);
    t_symbol *late = gensym("late");
    // The first round can leave a remembered miss and the second one is answered while it is in
    // place. The class then gains the name, so a stale miss would show up as a null answer in the
    // checks that follow.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(object_attr_get(a, late), nullptr);
        EXPECT_EQ(object_attr_get(b, late), nullptr);
        EXPECT_EQ(class_attr_get(c, late), nullptr);
    }
    t_object *first = offset_attr("late", "long", offsetof(thing, size));
    ASSERT_EQ(class_addattr(c, first), ERR_NONE);
    EXPECT_EQ(object_attr_get(a, late), first);
    EXPECT_EQ(class_attr_get(c, late), first);
    EXPECT_EQ(object_attr_get(b, late), nullptr);

    t_object *second = offset_attr("late", "float64", offsetof(thing, gain));
    // The second attribute has the same name but another type and offset, so an address remembered
    // for the first one would be noticed. The other class must go on finding nothing, which shows
    // that an answer is tied to the class as well as to the name.
    ASSERT_EQ(class_addattr(c, second), ERR_NONE);
    EXPECT_EQ(object_attr_get(a, late), second);
    EXPECT_EQ(class_attr_get(c, late), second);
    EXPECT_EQ(object_attr_get(b, late), nullptr);
}

TEST_F(object_attr, method_lookup_asks_the_class_first_and_reads_by_the_get_prefix)
{
    thing *a = make();
    t_object *cls_color = class_attr_get(c, gensym("color"));
    t_object *cls_getter = class_attr_get(c, gensym("getter"));
    t_object *inst_color = attribute_new_sym("color", gensym("symbol"), 0, gensym("green"));
    // Hides the class's "color" from object_attr_get, but the rows below still expect the class
    // attribute: the search for a message accessor asks the class first and reaches the instance
    // only for names the class lacks, here "extra".
    ASSERT_EQ(object_addattr(a, inst_color), ERR_NONE);
    t_object *extra = add_atoms_attr(a, "extra");
    const method offset_get = fn_cast<method>(attr_offset_get);
    const method offset_set = fn_cast<method>(attr_offset_set);
    const method plain_get = fn_cast<method>(attribute_method_get);
    const method plain_set = fn_cast<method>(attribute_method_set);

    struct row {
        const char *selector;
        t_object *attr;
        long get;
        method accessor;
    };
    const std::vector<row> rows = {
        {"color", cls_color, 0, offset_set},
        {"getcolor", cls_color, 1, offset_get},
        {"extra", extra, 0, plain_set},
        {"getextra", extra, 1, plain_get},
        // Read of "ter": an attribute named "getter" is never written by a message.
        {"getter", nullptr, 1, nullptr},
        {"getgetter", cls_getter, 1, offset_get},
        {"get", nullptr, 1, nullptr},
        {"nothing", nullptr, 0, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.selector);
        // Both outputs start with values no lookup gives, so the comparisons also prove that they
        // are written when nothing is found: the attribute becomes null and the flag tells whether
        // the selector began with "get".
        t_object *attr = reinterpret_cast<t_object *>(1);
        long get = -1;
        EXPECT_EQ(object_attr_method(a, gensym(r.selector), &attr, &get), r.accessor);
        EXPECT_EQ(attr, r.attr);
        EXPECT_EQ(get, r.get);

        t_object *cattr = reinterpret_cast<t_object *>(1);
        long cget = -1;
        // The class cannot know "extra", which was added to one instance. It must then give
        // neither accessor nor attribute, yet still report the prefix: "getextra" gives 1 and
        // "extra" gives 0.
        bool class_has = r.attr && r.attr != extra;
        EXPECT_EQ(class_attr_method(c, r.selector, &cattr, &cget), class_has ? r.accessor : nullptr);
        EXPECT_EQ(cattr, class_has ? r.attr : nullptr);
        EXPECT_EQ(cget, r.get);
    }
}

TEST_F(object_attr, shadowed_name_is_written_by_messages_to_the_instance_and_by_direct_calls_to_the_class)
{
    thing *a = make();
    t_object *inst = attribute_new_sym("color", gensym("symbol"), 0, gensym("green"));
    ASSERT_EQ(object_addattr(a, inst), ERR_NONE);

    // The message has to end up in the instance attribute, so the struct field behind the class
    // attribute stays null.
    t_atom red = asym("red");
    typedmess(a, gensym("color"), 1, &red);
    EXPECT_EQ(object_attr_getsym(a, gensym("color")), gensym("red"));
    EXPECT_EQ(a->color, nullptr);

    t_atom blue = asym("blue");
    // A direct call hands over the atom count as a pointer-sized argument, hence the cast of 1. It
    // takes the class accessor and writes the struct field, and the instance attribute keeps
    // "red". Changing either route would break one of the two halves of this test.
    direct(a, gensym("color"), reinterpret_cast<void *>(1), &blue);
    EXPECT_EQ(a->color, gensym("blue"));
    EXPECT_EQ(object_attr_getsym(a, gensym("color")), gensym("red"));
}

TEST_F(object_attr, bad_objects_are_reported_and_find_nothing)
{
    console_capture cap;
    broken_object bad;
    EXPECT_EQ(object_attr_get(bad.ptr(), gensym("size")), nullptr);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_ERROR, nullptr, "object_class_internal: bad object " + hex32(bad.ptr())}}));

    // From here on silence is expected. The accessor search on the same broken object and every
    // call on a null object fail without a console message, unlike object_attr_get above, which
    // posts an error.
    cap.clear();
    t_object *attr = reinterpret_cast<t_object *>(1);
    long get = 1;
    EXPECT_EQ(object_attr_method(bad.ptr(), gensym("size"), &attr, &get), nullptr);
    EXPECT_EQ(attr, nullptr);
    EXPECT_EQ(get, 0);
    EXPECT_EQ(object_attr_method(nullptr, gensym("size"), nullptr, nullptr), nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_getvalueof(nullptr, gensym("size"), &ac, &av), -1);
    t_atom one = along(1);
    EXPECT_EQ(object_attr_setvalueof(nullptr, gensym("size"), 1, &one), -1);
    EXPECT_EQ(cap.size(), 0u);
}

TEST_F(object_attr, class_without_attribute_messages_offers_no_accessor_and_no_names)
{
    t_class *k = new_thing_class("noattr");
    // Set before registration and before an instance exists, so everything done with the class
    // already sees the flag.
    k->c_flags |= CLASS_FLAG_NOATTRIBUTES;
    ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
    thing *x = make(k);

    t_object *attr = nullptr;
    long get = 0;
    EXPECT_EQ(object_attr_method(x, gensym("size"), &attr, &get), nullptr);
    EXPECT_EQ(attr, nullptr);
    long n = 99;
    // The address of n merely serves as a recognisable pointer and is not read through. For such a
    // class both name functions report success without touching their outputs, so a caller that
    // did not initialise the count and the list would go on to use leftovers.
    auto **untouched = reinterpret_cast<t_symbol **>(&n);
    t_symbol **names = untouched;
    EXPECT_EQ(object_attr_getnames(x, &n, &names), ERR_NONE);
    EXPECT_EQ(n, 99);
    EXPECT_EQ(names, untouched);
    EXPECT_EQ(class_attr_getnames(k, &n, &names), ERR_NONE);
    EXPECT_EQ(n, 99);
    // Values are still read and written by name.
    EXPECT_EQ(object_attr_setlong(x, gensym("size"), 4), ERR_NONE);
    EXPECT_EQ(x->size, 4);
}

TEST_F(object_attr, name_lists_give_class_names_then_the_instance_ones)
{
    thing *x = make();
    long n = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(class_attr_getnames(c, &n, &names), ERR_NONE);
    std::vector<std::string> class_names;
    for (long i = 0; i < n; ++i)
        class_names.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    // The order of the class names is not fixed by the test, so a sorted copy is compared with the
    // literal list. The unsorted one is kept, because the object's list has to repeat exactly that
    // order and then add "extra".
    std::vector<std::string> sorted = class_names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"big", "color", "gain", "getter", "locked", "size"}));

    add_atoms_attr(x, "extra");
    names = nullptr;
    ASSERT_EQ(object_attr_getnames(x, &n, &names), ERR_NONE);
    std::vector<std::string> all;
    for (long i = 0; i < n; ++i)
        all.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    class_names.push_back("extra");
    EXPECT_EQ(all, class_names);

    t_class *empty = new_thing_class("empty", false);
    ASSERT_EQ(class_register(_sym_nobox, empty), ERR_NONE);
    thing *bare = make(empty);
    // Starts with a wrong count and a bogus pointer. A class that merely has no attributes must
    // overwrite both with zero and null, in contrast to one flagged as having no attribute
    // messages.
    n = 5;
    names = reinterpret_cast<t_symbol **>(&n);
    ASSERT_EQ(object_attr_getnames(bare, &n, &names), ERR_NONE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(object_attr_getnames(nullptr, &n, &names), -1);
}

TEST_F(object_attr, entries_are_the_table_names_in_key_order_with_their_attributes)
{
    // Registration reads every attribute through one walk: it must give the
    // names hashtab_getkeys gives, in that order, each with what
    // class_attr_get answers, before and after the tables are frozen, and for
    // tables past the room first reserved.
    auto expected = [](t_class *k) {
        // Rebuilds the answer the slow way, with one class_attr_get for each key, so that the
        // single walk is checked against two independent functions for order and for content.
        std::vector<std::pair<t_symbol *, t_object *>> out;
        long n = 0;
        t_symbol **keys = nullptr;
        if (k->c_attributes && hashtab_getkeys(k->c_attributes, &n, &keys) == ERR_NONE)
            for (long i = 0; i < n; ++i)
                out.emplace_back(keys[i], class_attr_get(k, keys[i]));
        sysmem_freeptr(keys);
        return out;
    };
    // Covers an empty class, small ones, the steps on either side of 64 and one well beyond it.
    for (int count : {0, 1, 6, 63, 64, 65, 200}) {
        t_class *k = class_new(unique("entries").c_str(), nullptr, nullptr, sizeof(thing), nullptr, 0);
        // Multiplying by 7919 scatters the insertion order: i = 0, 1, 2, 3 give a0, a919, a838 and
        // a757. As 7919 shares no factor with 1000, names do not repeat below i = 1000, so a class
        // gets exactly count attributes. That i = 0 always gives "a0" is used by the replacement
        // below.
        for (int i = 0; i < count; ++i)
            class_addattr(k, attribute_new(("a" + std::to_string(i * 7919 % 1000)).c_str(), gensym("long"), 0,
                                           nullptr, nullptr));
        if (count > 1) // a name given again keeps its place, with the new attribute
            class_addattr(k, attribute_new("a0", gensym("symbol"), 0, nullptr, nullptr));
        EXPECT_EQ(class_attr_entries(k), expected(k)) << count;
        EXPECT_EQ(class_attr_entries(k).size(), static_cast<size_t>(count)) << count;
        // The same comparison is repeated after registration, when the tables are frozen.
        ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
        EXPECT_EQ(class_attr_entries(k), expected(k)) << count << " registered";
    }
    EXPECT_TRUE(class_attr_entries(nullptr).empty());
}

/* Class hooks. */

t_object *g_made_up = nullptr;
// Hooks receive just an object and a name, so a test passes them their answers through this
// variable and g_made_up. Each test that uses them has to assign them itself.
void *g_target = nullptr;

t_object *hook_attr_get(void *, t_symbol *s)
{
    return s == gensym("made_up") ? g_made_up : nullptr;
}

// Redirects "size" alone. For other names it returns the object itself, which means no
// redirection, while a null g_target means there is no object to work on.
void *hook_attr_gettarget(void *x, t_symbol *s)
{
    return s == gensym("size") ? g_target : x;
}

// Allocates the list without looking at what the caller passed in. Ownership goes to the caller,
// who releases it with sysmem_freeptr.
void *hook_attr_getnames(void *, long *ac, t_symbol ***av)
{
    *ac = 2;
    *av = static_cast<t_symbol **>(sysmem_newptr(2 * sizeof(t_symbol *)));
    (*av)[0] = gensym("one");
    (*av)[1] = gensym("two");
    return nullptr;
}

TEST_F(object_attr, class_hooks_are_looked_up_once_and_cached_or_marked_missing)
{
    t_class *k = new_thing_class("hooks");
    class_addmethod(k, fn_cast<method>(hook_attr_get), "attr_get", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(hook_attr_gettarget), "attr_gettarget", ATOM_PRIVATE, 0);
    class_addmethod(k, fn_cast<method>(hook_attr_getnames), "attr_getnames", ATOM_PRIVATE, 0);
    ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
    thing *x = make(k);
    thing *plain = make();
    g_made_up = attribute_new_long("made_up", gensym("long"), 0, 42);
    g_target = make();

    // The hook slot of a class starts out null, meaning not searched yet. The first lookup that
    // gets as far as the hook fills the slot with the method found, which the check after the
    // lookup confirms.
    EXPECT_EQ(k->c_attr_gethook, nullptr);
    EXPECT_EQ(object_attr_get(x, gensym("made_up")), g_made_up);
    EXPECT_EQ(k->c_attr_gethook, fn_cast<method>(hook_attr_get));
    EXPECT_EQ(object_attr_getlong(x, gensym("made_up")), 42);
    EXPECT_EQ(object_attr_gettarget(x, gensym("size")), g_target);
    EXPECT_EQ(object_attr_gettarget(x, gensym("gain")), x);
    EXPECT_EQ(k->c_attr_gettargethook, fn_cast<method>(hook_attr_gettarget));

    long n = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(x, &n, &names), ERR_NONE);
    // Just the hook's two names are expected. The six attributes of the class are not merged in,
    // so a hook that wants them listed has to supply them.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(names[0], gensym("one"));
    EXPECT_EQ(names[1], gensym("two"));
    sysmem_freeptr(names);

    // The value -1 in a slot means the class was searched and has no such hook. It is distinct
    // from null, which would call for a new search, and it must never be called as a method.
    const method missing = reinterpret_cast<method>(static_cast<t_ptr_int>(-1));
    EXPECT_EQ(object_attr_get(plain, gensym("made_up")), nullptr);
    EXPECT_EQ(c->c_attr_gethook, missing);
    EXPECT_EQ(object_attr_gettarget(plain, gensym("size")), plain);
    EXPECT_EQ(c->c_attr_gettargethook, missing);

    // method_false marks a method as absent.
    t_class *off = new_thing_class("hook_off");
    // Although a method is present under the hook's name, method_false makes it count as missing:
    // the write lands on the object itself and the slot gets the same mark as for a class without
    // the hook.
    class_addmethod(off, fn_cast<method>(method_false), "attr_gettarget", ATOM_PRIVATE, 0);
    ASSERT_EQ(class_register(_sym_nobox, off), ERR_NONE);
    thing *y = make(off);
    EXPECT_EQ(object_attr_setlong(y, gensym("size"), 2), ERR_NONE);
    EXPECT_EQ(y->size, 2);
    EXPECT_EQ(off->c_attr_gettargethook, missing);
    // The made-up attribute was handed out by the hook but never added to an object, so it still
    // belongs to the test. The pointer is cleared so that a hook called later cannot return freed
    // memory.
    object_free(g_made_up);
    g_made_up = nullptr;
}

// An object's own attributes come first, then its class's, then the class's
// hook, whether it has no extension, one without attributes of its own, or
// attributes of its own.
TEST_F(object_attr, lookups_ask_the_object_then_its_class_then_the_hook)
{
    t_class *k = new_thing_class("hook_order");
    class_addmethod(k, fn_cast<method>(hook_attr_get), "attr_get", ATOM_PRIVATE, 0);
    ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
    g_made_up = attribute_new_long("made_up", gensym("long"), 0, 42);
    t_object *class_color = class_attr_get(k, gensym("color"));
    ASSERT_NE(class_color, nullptr);

    // Allocated directly and not through make(), which would give it an extension. It still goes
    // into the owned list so that TearDown frees it.
    auto *bare = static_cast<thing *>(object_alloc(k));
    owned.push_back(&bare->ob);
    ASSERT_EQ(object_obex_get(bare), nullptr);
    thing *extended = make(k);
    ASSERT_NE(object_obex_get(extended), nullptr);
    thing *own = make(k);
    t_object *own_color = attribute_new_sym("color", gensym("symbol"), 0, gensym("green"));
    // Carries the name the hook also answers to. Being the object's own attribute it has to win,
    // and the differing values 7 and 42 belong to two separate attributes compared by address.
    t_object *own_made_up = attribute_new_long("made_up", gensym("long"), 0, 7);
    ASSERT_EQ(object_addattr(own, own_color), ERR_NONE);
    ASSERT_EQ(object_addattr(own, own_made_up), ERR_NONE);

    struct {
        const char *what;
        thing *x;
        t_object *color, *made_up;
    } cases[] = {
        {"no extension", bare, class_color, g_made_up},
        {"extension without own attributes", extended, class_color, g_made_up},
        {"own attributes", own, own_color, own_made_up},
    };
    // The second round repeats each lookup after the other kinds of object have asked for the same
    // names, so an answer remembered for one of them must not leak into another.
    for (int round = 0; round < 2; ++round)
        for (const auto &k_case : cases) {
            SCOPED_TRACE(k_case.what);
            EXPECT_EQ(object_attr_get(k_case.x, gensym("color")), k_case.color);
            EXPECT_EQ(object_attr_get(k_case.x, gensym("made_up")), k_case.made_up);
            EXPECT_EQ(object_attr_get(k_case.x, gensym("nothing")), nullptr);
        }
    object_free(g_made_up);
    g_made_up = nullptr;
}

TEST_F(object_attr, redirected_write_runs_on_the_target_and_notifies_the_object_then_the_target)
{
    t_class *k = new_thing_class("target");
    class_addmethod(k, fn_cast<method>(hook_attr_gettarget), "attr_gettarget", ATOM_PRIVATE, 0);
    ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
    thing *x = make(k);
    thing *target = make();
    g_target = target;
    // Both objects' classes have a "size" of their own. The one of the class that was asked is
    // expected in both notifications, even though the value is stored in the target.
    t_object *attr = class_attr_get(k, gensym("size"));
    g_heard.clear();

    EXPECT_EQ(object_attr_setlong(x, gensym("size"), 9), ERR_NONE);
    EXPECT_EQ(target->size, 9);
    EXPECT_EQ(x->size, 0);
    EXPECT_EQ(g_heard, (std::vector<heard>{{x, "attr_modified", attr}, {target, "attr_modified", attr}}));
    // Reads follow the same redirection: the object's own field is still 0, and the 9 comes from
    // the target.
    EXPECT_EQ(object_attr_getlong(x, gensym("size")), 9);

    // A hook that names no object leaves nothing to write.
    g_target = nullptr;
    g_heard.clear();
    EXPECT_EQ(object_attr_setlong(x, gensym("size"), 3), -1);
    EXPECT_EQ(object_attr_getlong(x, gensym("size")), 0);
    EXPECT_TRUE(g_heard.empty());
}

/* Writing: touched flag and notification. */

TEST_F(object_attr, writes_touch_and_notify_except_the_extended_one)
{
    thing *x = make();
    t_object *size = class_attr_get(c, gensym("size"));
    // Its setter reports an error and stores nothing, which lets a row check that touching and
    // notifying do not depend on the setter's success.
    t_object *failing = attribute_new("failing", gensym("long"), 0, nullptr, fn_cast<method>(failing_set));
    ASSERT_EQ(object_addattr(x, failing), ERR_NONE);
    t_object *ext = attribute_new("ext", gensym("long"), 0, nullptr, nullptr);
    ASSERT_EQ(object_addattr(x, ext), ERR_NONE);
    // Extended accessors are installed by sending "setmethod" to the attribute itself, with the
    // accessor's name and the function. The attribute keeps its ordinary getter and setter beside
    // them.
    direct(ext, gensym("setmethod"), gensym("set_ext"), reinterpret_cast<void *>(fn_cast<method>(ext_set)));
    direct(ext, gensym("setmethod"), gensym("get_ext"), reinterpret_cast<void *>(fn_cast<method>(ext_get)));

    struct row {
        const char *what;
        std::function<t_zov_err()> write;
        t_object *attr;
        t_zov_err result;
        bool notified;
        std::string value;
        t_atom_long size_field;
    };
    t_atom five = along(5);
    const std::vector<row> rows = {
        {"plain write", [&] { return object_attr_setvalueof(x, gensym("size"), 1, &five); }, size, 0, true, "i5", 5},
        {"failing setter still touches and notifies",
         [&] { return object_attr_setvalueof(x, gensym("failing"), 1, &five); }, failing, ERR_NO_MEMORY, true, "i0",
         0},
        {"extended write through set_ext is silent",
         [&] { return object_attr_setvalueof_ext(x, gensym("ext"), 1, &five); }, ext, 0, false, "i0", -1},
        {"plain write ignores set_ext", [&] { return object_attr_setvalueof(x, gensym("ext"), 1, &five); }, ext, 0,
         true, "i5", 0},
        {"extended write without set_ext is a plain one",
         [&] { return object_attr_setvalueof_ext(x, gensym("size"), 1, &five); }, size, 0, true, "i5", 5},
        {"user flags are not consulted", [&] { return object_attr_setvalueof(x, gensym("locked"), 1, &five); },
         class_attr_get(c, gensym("locked")), 0, true, "i5", 0},
    };
    // The rows run in order and share attributes. The silent write expects "i0" from "ext" and so
    // has to precede the plain write that stores 5 there.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // The flag would still be set from an earlier row using the same attribute, and the check
        // after the write would then prove nothing. The size field is reset for the same reason.
        reinterpret_cast<t_attr *>(r.attr)->flags &= ~ATTR_FLAG_TOUCHED;
        x->size = 0;
        g_heard.clear();
        EXPECT_EQ(r.write(), r.result);
        // Checked for every row, including the extended write: that one leaves out the
        // notification but still marks the attribute as touched.
        EXPECT_TRUE(flags_of(r.attr) & ATTR_FLAG_TOUCHED);
        const std::vector<heard> expected = r.notified ? std::vector<heard>{{x, "attr_modified", r.attr}} : std::vector<heard>{};
        EXPECT_EQ(g_heard, expected);
        EXPECT_EQ(value_text(x, reinterpret_cast<t_attr *>(r.attr)->name->s_name), r.value);
        EXPECT_EQ(x->size, r.size_field);
    }

    g_heard.clear();
    // Writing to an unknown name must have no side effect, so the flags of an attribute the object
    // does have are compared before and after.
    t_atom_long before = flags_of(size);
    EXPECT_EQ(object_attr_setvalueof(x, gensym("nothing"), 1, &five), -1);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(flags_of(size), before);
}

TEST_F(object_attr, extended_read_prefers_get_ext)
{
    thing *x = make();
    t_object *ext = attribute_new_long("ext", gensym("long"), 0, 7);
    ASSERT_EQ(object_addattr(x, ext), ERR_NONE);
    direct(ext, gensym("setmethod"), gensym("get_ext"), reinterpret_cast<void *>(fn_cast<method>(ext_get)));

    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof_ext(x, gensym("ext"), &ac, &av), ERR_NONE);
    EXPECT_EQ(describe_atoms(ac, av), "s:from_get_ext");
    sysmem_freeptr(av);
    // The plain read still gives the stored 7, so an installed "get_ext" changes extended reads
    // and nothing else. For "size", which has none, the extended read further down falls back to
    // the ordinary getter.
    EXPECT_EQ(value_text(x, "ext"), "i7");
    // The block was freed above. Leaving the old count and pointer in place would tell the next
    // getter that the caller offers room there.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(object_attr_getvalueof_ext(x, gensym("size"), &ac, &av), ERR_NONE);
    EXPECT_EQ(describe_atoms(ac, av), "i0");
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getvalueof_ext(x, gensym("nothing"), &ac, &av), -1);
}

long g_set_count = 0;
t_atom *g_set_atoms = nullptr;

t_zov_err recording_set(void *, t_attr *, long ac, t_atom *av)
{
    g_set_count = ac;
    g_set_atoms = av;
    return ERR_NONE;
}

// A setter may rely on a count of zero or more, and on atoms being there when the count is
// positive. Bad pairs are turned into an empty write and not refused, so the call succeeds and the
// setter still runs, seeing 0 for -3 atoms and for 2 atoms at a null pointer.
TEST_F(object_attr, setters_never_see_a_negative_count_or_a_count_without_atoms)
{
    thing *x = make();
    ASSERT_EQ(object_addattr(x, attribute_new("rec", gensym("long"), 0, nullptr, fn_cast<method>(recording_set))),
              ERR_NONE);
    t_atom two[2] = {along(1), along(2)};

    struct row {
        const char *what;
        long ac;
        t_atom *av;
        long seen;
    };
    const std::vector<row> rows = {
        {"negative count", -3, two, 0},
        {"count without atoms", 2, nullptr, 0},
        {"count and atoms", 2, two, 2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // No row expects this count, so a setter that was not called at all would be noticed.
        g_set_count = -99;
        EXPECT_EQ(object_attr_setvalueof(x, gensym("rec"), r.ac, r.av), ERR_NONE);
        EXPECT_EQ(g_set_count, r.seen);
    }
}

/* Generic object boxes. */

class box_table final : public forwarding_core_interface {
public:
    t_object *box = nullptr;
    t_object *inner = nullptr;
    // The null check matters while box is still null, when a null argument would otherwise count
    // as a box.
    long isnewex(t_object *x) override { return x && x == box; }
    t_object *jbox_get_object(t_object *x) override { return x == box ? inner : nullptr; }
};

// The box's class has no attributes, so reading and writing "size" goes on to the inner object.
// The change is announced by the box alone, with the inner class's attribute as data. A plain
// object_attr_get does not follow that path and finds nothing, and a name that neither object
// knows fails as usual.
TEST_F(object_attr, box_passes_attributes_it_lacks_to_its_object_and_hears_the_change_itself)
{
    t_class *bare = new_thing_class("box", false);
    ASSERT_EQ(class_register(_sym_nobox, bare), ERR_NONE);
    thing *box = make(bare);
    thing *inner = make();
    box_table table;
    table.box = &box->ob;
    table.inner = &inner->ob;
    t_object *size = class_attr_get(c, gensym("size"));

    EXPECT_EQ(object_attr_setlong(box, gensym("size"), 12), ERR_NONE);
    EXPECT_EQ(inner->size, 12);
    EXPECT_EQ(g_heard, (std::vector<heard>{{box, "attr_modified", size}}));
    EXPECT_EQ(object_attr_getlong(box, gensym("size")), 12);
    EXPECT_EQ(object_attr_get(box, gensym("size")), nullptr);
    EXPECT_EQ(object_attr_setlong(box, gensym("nothing"), 1), -1);
}

/* Typed accessors. */

TEST_F(object_attr, one_value_getters_convert_the_first_value)
{
    thing *x = make();
    thing *other = make();
    add_atoms_attr(x, "v");

    struct row {
        const char *what;
        std::vector<t_atom> value;
        t_atom_long l;
        // The low eight bits of the integer taken as signed: 300 - 256 gives 44, and 200 - 256
        // gives -56.
        signed char ch;
        double f;
        // An atom that is not a symbol reads as the empty symbol, whereas an attribute holding no
        // atoms reads as null, so callers can tell the two apart.
        t_symbol *s;
        void *o;
        // A symbol that is no number gives three messages for the five reads, one from each of the
        // long, char and float getters. The symbol and object getters do not try to parse it.
        std::vector<std::string> warnings;
    };
    const std::vector<row> rows = {
        {"integer", {along(12), along(3)}, 12, 12, 12.0, gensym(""), nullptr, {}},
        {"float truncated toward zero", {afloat(2.7)}, 2, 2, 2.7, gensym(""), nullptr, {}},
        {"negative float", {afloat(-2.7)}, -2, -2, -2.7, gensym(""), nullptr, {}},
        {"numeric symbol", {asym("12")}, 12, 12, 12.0, gensym("12"), nullptr, {}},
        {"float symbol in single precision", {asym("0.1")}, 0, 0, static_cast<double>(0.1f), gensym("0.1"), nullptr,
         {}},
        {"symbol that is no number",
         {asym("abc")},
         0,
         0,
         0.0,
         gensym("abc"),
         nullptr,
         {"abc: bad number", "abc: bad number", "abc: bad number"}},
        {"300 as char", {along(300)}, 300, 44, 300.0, gensym(""), nullptr, {}},
        {"200 as char", {along(200)}, 200, -56, 200.0, gensym(""), nullptr, {}},
        {"object", {aobj(other)}, 0, 0, 0.0, gensym(""), other, {}},
        {"no value", {}, 0, 0, 0.0, nullptr, nullptr, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        set_atoms(x, "v", r.value);
        console_capture cap;
        EXPECT_EQ(object_attr_getlong(x, gensym("v")), r.l);
        EXPECT_EQ(object_attr_getchar(x, gensym("v")), r.ch);
        EXPECT_EQ(object_attr_getfloat(x, gensym("v")), r.f);
        EXPECT_EQ(object_attr_getsym(x, gensym("v")), r.s);
        EXPECT_EQ(object_attr_getobj(x, gensym("v")), r.o);
        EXPECT_EQ(cap.texts(), r.warnings);
    }

    EXPECT_EQ(object_attr_getlong(x, gensym("nothing")), 0);
    EXPECT_EQ(object_attr_getfloat(nullptr, gensym("v")), 0.0);
    EXPECT_EQ(object_attr_getsym(x, nullptr), nullptr);
    EXPECT_EQ(object_attr_getobj(x, gensym("nothing")), nullptr);
}

TEST_F(object_attr, one_value_setters_write_one_atom)
{
    thing *x = make();
    thing *other = make();
    add_atoms_attr(x, "v");
    t_symbol *v = gensym("v");

    struct row {
        const char *what;
        std::function<t_zov_err()> set;
        t_zov_err result;
        std::string value;
    };
    const std::vector<row> rows = {
        {"long", [&] { return object_attr_setlong(x, v, -7); }, 0, "i-7"},
        {"char", [&] { return object_attr_setchar(x, v, static_cast<signed char>(-56)); }, 0, "i-56"},
        {"float", [&] { return object_attr_setfloat(x, v, 2.5); }, 0, "d2.5"},
        {"symbol", [&] { return object_attr_setsym(x, v, gensym("red")); }, 0, "s:red"},
        {"object", [&] { return object_attr_setobj(x, v, &other->ob); }, 0, "o"},
        // The failures leave the last value in place.
        {"null object", [&] { return object_attr_setlong(nullptr, v, 1); }, -1, "o"},
        {"null name", [&] { return object_attr_setsym(x, nullptr, gensym("a")); }, -1, "o"},
        {"missing attribute", [&] { return object_attr_setfloat(x, gensym("nothing"), 1); }, -1, "o"},
    };
    // Rows build on each other. The object row is the last to succeed, so every failing row after
    // it must still read back "o", the text for an object atom.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.set(), r.result);
        EXPECT_EQ(value_text(x, "v"), r.value);
    }
    EXPECT_EQ(object_attr_getobj(x, v), &other->ob);
}

TEST_F(object_attr, array_getters_copy_what_fits_and_count_everything)
{
    thing *x = make();
    add_atoms_attr(x, "v");
    t_symbol *v = gensym("v");
    // A mix chosen for conversion: an integer too large for a byte, a negative fraction, a numeric
    // symbol, a symbol that is no number and an integer too large for a signed byte.
    set_atoms(x, "v", {along(300), afloat(-2.7), asym("0.1"), asym("a"), along(200)});

    console_capture cap;
    t_atom_long longs[2] = {};
    // The return value is the number of atoms the attribute holds, not the number copied: with
    // room for two, two are written and 5 comes back. A caller has to take the smaller of the two
    // before walking its array.
    EXPECT_EQ(object_attr_getlong_array(x, v, 2, longs), 5);
    EXPECT_EQ(longs[0], 300);
    EXPECT_EQ(longs[1], -2);

    unsigned char bytes[8] = {};
    EXPECT_EQ(object_attr_getchar_array(x, v, 8, bytes), 5);
    // Bytes come out unsigned here: 300 keeps its low eight bits, 44, and -2.7 is cut to -2, which
    // is 254 as a byte. The sixth element was never written, showing that the copy stops after
    // five values.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 6), (std::vector<int>{44, 254, 0, 0, 200, 0}));

    float floats[5] = {};
    EXPECT_EQ(object_attr_getfloat_array(x, v, 5, floats), 5);
    EXPECT_EQ(std::vector<float>(floats, floats + 5), (std::vector<float>{300.f, -2.7f, 0.1f, 0.f, 200.f}));

    double doubles[5] = {};
    EXPECT_EQ(object_attr_getdouble_array(x, v, 5, doubles), 5);
    EXPECT_EQ(std::vector<double>(doubles, doubles + 5),
              (std::vector<double>{300.0, -2.7, static_cast<double>(0.1f), 0.0, 200.0}));

    t_symbol *syms[5] = {};
    EXPECT_EQ(object_attr_getsym_array(x, v, 5, syms), 5);
    EXPECT_EQ(std::vector<t_symbol *>(syms, syms + 5),
              (std::vector<t_symbol *>{gensym(""), gensym(""), gensym("0.1"), gensym("a"), gensym("")}));
    // The char, float and double reads each complain once about "a". The long read had room for
    // two values and never got to it, and the symbol read does not parse numbers.
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"a: bad number", "a: bad number", "a: bad number"}));

    EXPECT_EQ(object_attr_getlong_array(x, gensym("nothing"), 2, longs), 0);
    EXPECT_EQ(object_attr_getlong_array(nullptr, v, 2, longs), 0);
    // Without a destination the answer is 0, but with a destination and no room the full count
    // still comes back, so a caller passing a capacity of zero can learn the size first.
    EXPECT_EQ(object_attr_getdouble_array(x, v, 2, nullptr), 0);
    EXPECT_EQ(object_attr_getsym_array(x, v, 0, syms), 5);
}

TEST_F(object_attr, array_setters_pass_at_most_256_values)
{
    thing *x = make();
    add_atoms_attr(x, "v");
    t_symbol *v = gensym("v");
    // Each element holds its own index, so the last stored atom shows which part of the input
    // survived.
    std::vector<t_atom_long> many(300);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<t_atom_long>(i);
    const unsigned char bytes[] = {200, 7};
    const float floats[] = {0.5f, -1.25f};
    const double doubles[] = {0.1, 2};
    t_symbol *const syms[] = {gensym("a"), gensym("b")};

    struct row {
        const char *what;
        std::function<t_zov_err()> set;
        t_zov_err result;
        long count;
        std::string first;
    };
    const std::vector<row> rows = {
        {"300 longs", [&] { return object_attr_setlong_array(x, v, 300, many.data()); }, 0, 256, "i0 i1"},
        {"bytes as unsigned integers", [&] { return object_attr_setchar_array(x, v, 2, bytes); }, 0, 2, "i200 i7"},
        {"floats", [&] { return object_attr_setfloat_array(x, v, 2, floats); }, 0, 2, "d0.5 d-1.25"},
        {"doubles", [&] { return object_attr_setdouble_array(x, v, 2, doubles); }, 0, 2, "d0.1 d2"},
        {"symbols", [&] { return object_attr_setsym_array(x, v, 2, syms); }, 0, 2, "s:a s:b"},
        {"no values", [&] { return object_attr_setlong_array(x, v, 0, many.data()); }, 0, 0, ""},
        {"negative count", [&] { return object_attr_setdouble_array(x, v, -4, doubles); }, 0, 0, ""},
        {"null array", [&] { return object_attr_setsym_array(x, v, 2, nullptr); }, -1, 0, ""},
        {"null object", [&] { return object_attr_setfloat_array(nullptr, v, 2, floats); }, -1, 0, ""},
        {"missing attribute", [&] { return object_attr_setchar_array(x, gensym("nothing"), 2, bytes); }, -1, 0, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Empties the attribute before each row, so a refused write shows as count 0 and not as
        // what the previous row left behind.
        set_atoms(x, "v", {});
        EXPECT_EQ(r.set(), r.result);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(object_attr_getvalueof(x, v, &ac, &av), ERR_NONE);
        EXPECT_EQ(ac, r.count);
        EXPECT_EQ(describe_atoms(ac < 2 ? ac : 2, av), r.first);
        // An input of 300 values is cut to 256 without an error. Finding 255 in the last atom
        // proves that the front of the array was kept.
        if (r.count == 256) {
            EXPECT_EQ(av[255].a_w.w_long, 255);
        }
        sysmem_freeptr(av);
    }
}

/* Values from other sources. */

void *valued_getvalueof(void *, long *ac, t_atom **av)
{
    // Makes its own block of two atoms unless the caller brought room, the same convention that
    // ext_get follows.
    if (!*ac || !*av)
        *av = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    *ac = 2;
    atom_setsym(*av, gensym("from"));
    atom_setlong(*av + 1, 8);
    return nullptr;
}

TEST_F(object_attr, setters_from_text_buffers_other_objects_and_formats)
{
    thing *x = make();
    add_atoms_attr(x, "v");
    t_symbol *v = gensym("v");
    thing *source = make();
    add_atoms_attr(source, "w");
    set_atoms(source, "w", {along(4), asym("four")});
    // Has no attributes at all and answers through a "getvalueof" method, so the row using it can
    // only get its atoms from the object's own value.
    t_class *valued = new_thing_class("valued", false);
    class_addmethod(valued, fn_cast<method>(valued_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
    ASSERT_EQ(class_register(_sym_nobox, valued), ERR_NONE);
    thing *answers = make(valued);
    // Owned by the test and used by one of the rows, so it is freed after the loop.
    t_binbuf *b = binbuf_new();
    std::vector<t_atom> message = {along(1), afloat(2.5), asym("foo")};
    binbuf_append(b, nullptr, 3, message.data());

    struct row {
        const char *what;
        std::function<t_zov_err()> set;
        t_zov_err result;
        std::string value;
    };
    const std::vector<row> rows = {
        {"parsed text", [&] { return object_attr_setparse(x, v, "1 2.5 foo"); }, 0, "i1 d2.5 s:foo"},
        {"empty text", [&] { return object_attr_setparse(x, v, ""); }, 0, ""},
        {"message buffer", [&] { return object_attr_setbinbuf(x, v, b); }, 0, "i1 d2.5 s:foo"},
        {"another object's attribute", [&] { return object_attr_setattrval(x, v, gensym("w"), &source->ob); }, 0,
         "i4 s:four"},
        {"another object's value", [&] { return object_attr_setobjval(x, v, &answers->ob); }, 0, "s:from i8"},
        {"format letters",
         [&] { return object_attr_setformat(x, v, "lfs", 3, 0.5, gensym("bar")); }, 0, "i3 d0.5 s:bar"},
        {"missing source attribute keeps the value",
         [&] { return object_attr_setattrval(x, v, gensym("nothing"), &source->ob); }, -1, "keep"},
        {"null text", [&] { return object_attr_setparse(x, v, nullptr); }, -1, "keep"},
        {"null source object", [&] { return object_attr_setobjval(x, v, nullptr); }, -1, "keep"},
        {"missing attribute", [&] { return object_attr_setparse(x, gensym("nothing"), "1"); }, -1, "keep"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // A known value goes in before each row. Failing rows must leave it alone, while empty
        // text is a successful write that clears it, so "keep" and an empty string stand for
        // different outcomes.
        set_atoms(x, "v", {asym("keep")});
        EXPECT_EQ(r.set(), r.result);
        EXPECT_EQ(value_text(x, "v"), r.value == "keep" ? "s:keep" : r.value);
    }
    freeobject(reinterpret_cast<t_object *>(b));
}

/* Touching. */

TEST_F(object_attr, touching_marks_and_notifies_named_attributes)
{
    thing *x = make();
    t_object *size = class_attr_get(c, gensym("size"));
    t_object *color = class_attr_get(c, gensym("color"));
    t_object *gain = class_attr_get(c, gensym("gain"));

    EXPECT_EQ(object_attr_touch(x, gensym("size")), ERR_NONE);
    EXPECT_TRUE(flags_of(size) & ATTR_FLAG_TOUCHED);
    EXPECT_EQ(g_heard, (std::vector<heard>{{x, "attr_modified", size}}));
    g_heard.clear();
    EXPECT_EQ(object_attr_touch(x, gensym("nothing")), -1);
    EXPECT_TRUE(g_heard.empty());

    reinterpret_cast<t_attr *>(size)->flags &= ~ATTR_FLAG_TOUCHED;
    // A bad word does not end the walk: "color" follows the unknown "nothing" and is still marked
    // and announced, in the order of the text. The number 5 names no attribute, and the overall
    // result is -1 although two attributes were touched.
    EXPECT_EQ(object_attr_touch_parse(x, "size nothing color 5"), -1);
    EXPECT_TRUE(flags_of(size) & ATTR_FLAG_TOUCHED);
    EXPECT_TRUE(flags_of(color) & ATTR_FLAG_TOUCHED);
    EXPECT_FALSE(flags_of(gain) & ATTR_FLAG_TOUCHED);
    EXPECT_EQ(g_heard, (std::vector<heard>{{x, "attr_modified", size}, {x, "attr_modified", color}}));
    EXPECT_EQ(object_attr_touch_parse(nullptr, "size"), -1);
}

/* The per-object lock. */

TEST_F(object_attr, lock_is_recursive_per_object_and_holds_off_other_threads)
{
    thing *x = make();
    // Before the first lock there is nothing to release, so this fails. After locking, the mutex
    // is found in the object's extension under "attr_lock".
    EXPECT_EQ(object_attr_unlock(x), -1);
    ASSERT_EQ(object_attr_lock(x), 0);
    ASSERT_EQ(object_attr_lock(x), 0);
    t_object *lock = nullptr;
    ASSERT_EQ(object_obex_lookup(x, gensym("attr_lock"), &lock), ERR_NONE);
    EXPECT_EQ(object_classname(lock), gensym("mutex_object"));

    std::atomic<bool> entered{false};
    // Blocks inside object_attr_lock while the main thread holds the two levels taken above, and
    // sets the flag only once it gets through.
    std::thread other([&] {
        object_attr_lock(x);
        entered = true;
        object_attr_unlock(x);
    });
    // Gives the other thread time to reach the lock. If it is slower than that, the flag is still
    // false and the check below holds as well, so scheduling cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    // One unlock takes back one of the two levels, so the other thread has to stay outside until
    // the second unlock.
    EXPECT_EQ(object_attr_unlock(x), 0);
    EXPECT_FALSE(entered);
    EXPECT_EQ(object_attr_unlock(x), 0);
    // Joining makes the flag final before it is checked, and keeps TearDown from freeing the
    // object while the thread still uses its lock.
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(object_attr_lock(nullptr), -1);
    EXPECT_EQ(object_attr_unlock(nullptr), -1);
}

/* Queries. */

TEST_F(object_attr, user_permissions_and_defaults_are_the_attribute_answers)
{
    thing *x = make();
    object_addattr(x, attribute_new("open", gensym("long"), 0, nullptr, nullptr));
    object_addattr(x, attribute_new("unreadable", gensym("long"), ATTR_FLAG_NO_USER_GET, nullptr, nullptr));
    object_addattr(x, attribute_new("unwritable", gensym("long"), ATTR_FLAG_NO_USER_SET, nullptr, nullptr));
    t_object *with_default = attribute_new("with_default", gensym("long"), 0, nullptr, nullptr);
    // The default is itself an attribute, added to the attribute and not to the object. Either
    // "default" or "defaultname" is enough for object_attr_hasdefault to answer 1.
    object_addattr(with_default, attribute_new_long("default", gensym("long"), 0, 3));
    object_addattr(x, with_default);
    t_object *with_name = attribute_new("with_name", gensym("long"), 0, nullptr, nullptr);
    object_addattr(with_name, attribute_new_sym("defaultname", gensym("symbol"), 0, gensym("n")));
    object_addattr(x, with_name);

    struct row {
        const char *name;
        long canget;
        long canset;
        long hasdefault;
    };
    const std::vector<row> rows = {
        {"open", 1, 1, 0},         {"unreadable", 0, 1, 0},  {"unwritable", 1, 0, 0},
        {"with_default", 1, 1, 1}, {"with_name", 1, 1, 1},  {"nothing", 0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(object_attr_usercanget(x, gensym(r.name)), r.canget);
        EXPECT_EQ(object_attr_usercanset(x, gensym(r.name)), r.canset);
        EXPECT_EQ(object_attr_hasdefault(x, gensym(r.name)), r.hasdefault);
    }
}

/* Attributes as messages. */

TEST_F(object_attr, messages_read_through_dumpout_and_write_what_users_may)
{
    thing *x = make();
    x->size = 5;
    x->getter = 2;
    // More atoms than a short can count. The message carrying them out takes a count of at most
    // SHRT_MAX, 32767, so the dump is expected to stop there while the stored value keeps all
    // 40000.
    std::vector<t_atom> big(40000, along(1));
    set_atoms(x, "big", big);

    struct row {
        const char *what;
        const char *selector;
        std::vector<t_atom> args;
        std::vector<dumped> dumps;
        t_atom_long size, getter, locked;
        std::vector<std::string> posts;
    };
    const std::vector<row> rows = {
        {"get message dumps the value", "getsize", {}, {{x, "size", 1, "i5"}}, 5, 2, 0, {}},
        {"write message", "size", {along(8)}, {}, 8, 2, 0, {}},
        {"get of an attribute named getter", "getgetter", {}, {{x, "getter", 1, "i2"}}, 5, 2, 0, {}},
        {"attribute named getter is not written", "getter", {along(9)}, {}, 5, 2, 0,
         {"doesn't understand \"getter\""}},
        {"not settable by users", "locked", {along(1)}, {}, 5, 2, 0, {"doesn't understand \"locked\""}},
        {"long values go out cut to 16 bits", "getbig", {}, {{x, "big", SHRT_MAX, "i1 i1 i1 i1"}}, 5, 2, 0, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Some rows write to these fields, so both are put back to the values that the
        // expectations of every row start from.
        x->size = 5;
        x->getter = 2;
        g_dumped.clear();
        console_capture cap;
        typedmess(x, gensym(r.selector), static_cast<short>(r.args.size()), const_cast<t_atom *>(r.args.data()));
        EXPECT_EQ(g_dumped, r.dumps);
        EXPECT_EQ(x->size, r.size);
        EXPECT_EQ(x->getter, r.getter);
        EXPECT_EQ(x->locked, r.locked);
        EXPECT_EQ(cap.texts(), r.posts);
    }
}

TEST_F(object_attr, get_dump_needs_a_dumpout_method)
{
    // Built by hand, because new_thing_class would add the very "dumpout" method this test needs
    // to be absent.
    t_class *k = class_new(unique("nodump").c_str(), nullptr, nullptr, sizeof(thing), nullptr, 0);
    class_addattr(k, offset_attr("size", "long", offsetof(thing, size)));
    ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
    thing *x = make(k);
    g_dumped.clear();
    EXPECT_EQ(object_attr_getdump(x, gensym("getsize"), 0, nullptr), nullptr);
    EXPECT_TRUE(g_dumped.empty());
}

TEST_F(object_attr, dumpout_wrapper_sends_get_and_name_values)
{
    thing *x = make();
    x->size = 6;
    // Attribute names of 255 and 256 characters sit on either side of the limit: "get" followed by
    // the shorter one is answered, and with the longer one the call fails, even though an
    // attribute of that name exists.
    const std::string longest(255, 'n');
    const std::string too_long(256, 'n');
    object_addattr(x, attribute_new_long(longest.c_str(), gensym("long"), 0, 1));
    object_addattr(x, attribute_new_long(too_long.c_str(), gensym("long"), 0, 2));

    struct row {
        std::string selector;
        t_zov_err result;
        std::vector<dumped> dumps;
    };
    const std::vector<row> rows = {
        {"getsize", 0, {{x, "size", 1, "i6"}}},
        {"getgain", 0, {{x, "gain", 1, "d0"}}},
        {"get", -1, {}},
        {"size", -1, {}},
        {"getnothing", -1, {}},
        {"get" + longest, 0, {{x, longest, 1, "i1"}}},
        {"get" + too_long, -1, {}},
    };
    // A selector has to be "get" followed by a known name: the bare prefix, a name without the
    // prefix and an unknown name all return -1 and dump nothing.
    for (const row &r : rows) {
        SCOPED_TRACE(r.selector);
        g_dumped.clear();
        EXPECT_EQ(object_attr_dumpout(x, gensym(r.selector.c_str()), 0, nullptr), r.result);
        EXPECT_EQ(g_dumped, r.dumps);
    }

    t_class *k = new_thing_class("wrapped");
    // Wrapping comes after the attributes have been added and before registration. The class then
    // has a real "getsize" method whose function is object_attr_dumpout, and sending that message
    // dumps the value the usual way.
    ASSERT_EQ(class_dumpout_wrap(k), ERR_NONE);
    ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
    thing *y = make(k);
    y->size = 3;
    messlist *m = class_mess(k, gensym("getsize"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_fun, fn_cast<method>(object_attr_dumpout));
    g_dumped.clear();
    typedmess(y, gensym("getsize"), 0, nullptr);
    EXPECT_EQ(g_dumped, (std::vector<dumped>{{y, "size", 1, "i3"}}));
}

}

/* Reading into the caller's room. */

struct vector_thing {
    // Stays the first member, as in thing, because make() returns this memory as a thing and the
    // test casts it back.
    t_object ob;
    t_atom_long values[12];
    t_atom_long count;
};

TEST_F(object_attr, room_is_used_only_when_the_getter_gives_a_known_count_that_fits)
{
    // The field count plays two parts: it is the value of "size" and the current length of
    // "values", whose capacity is 12. Setting it per row therefore changes how many atoms the
    // array getter announces.
    t_class *k = class_new(unique("vector").c_str(), nullptr, nullptr, sizeof(vector_thing), nullptr, 0);
    class_addattr(k, offset_attr("size", "long", offsetof(vector_thing, count)));
    class_addattr(k, attr_offset_array_new("values", gensym("long"), 12, 0, nullptr, nullptr,
                                           static_cast<long>(offsetof(vector_thing, count)),
                                           static_cast<long>(offsetof(vector_thing, values))));
    class_addattr(k, attribute_new("stored", gensym("atom"), 0, nullptr, nullptr));
    ASSERT_EQ(class_register(_sym_nobox, k), ERR_NONE);
    auto *x = reinterpret_cast<vector_thing *>(make(k));
    for (t_atom_long i = 0; i < 12; ++i)
        x->values[i] = 10 + i;
    set_atoms(x, "stored", {along(1)});

    struct row {
        const char *name;
        t_atom_long count;
        // Whether the atoms should end up in the caller's four-atom buffer. For "values" a count
        // of 4 still fits exactly, while 5 has to move to a separate block and arrive complete.
        bool in_room;
        std::string value;
    } rows[] = {
        {"size", 3, true, "i3"},
        {"values", 3, true, "i10 i11 i12"},
        {"values", 4, true, "i10 i11 i12 i13"},
        // More than the room holds: a block of its own, never cut short.
        {"values", 5, false, "i10 i11 i12 i13 i14"},
        {"values", 0, true, ""},
        // A getter that says nothing beforehand makes its own block.
        {"stored", 0, false, "i1"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.count));
        x->count = r.count;
        // Each row runs once with only the name and once with the attribute already looked up.
        // Both ways must give the same atoms, the same choice of memory and the same attribute in
        // found.
        for (bool known : {false, true}) {
            t_atom room[4];
            long ac = 0;
            t_atom *av = nullptr;
            t_object *found = nullptr;
            t_object *attr = object_attr_get(x, gensym(r.name));
            ASSERT_EQ(object_attr_getvalueof_room(x, gensym(r.name), &ac, &av, room, 4, known ? attr : nullptr,
                                                  &found),
                      ERR_NONE);
            EXPECT_EQ(av == room, r.in_room);
            EXPECT_EQ(describe_atoms(ac, av), r.value);
            EXPECT_EQ(found, attr);
            // Only a block made by the getter may be released, since room lives on the stack.
            // Callers of this function need the same comparison before they free anything.
            if (av != room)
                sysmem_freeptr(av);
        }
    }

    long ac = 0;
    t_atom *av = nullptr;
    // Starts non-null to show that a failed search clears it. No room is offered here either, as
    // both the pointer and the capacity are zero.
    t_object *found = &x->ob;
    EXPECT_EQ(object_attr_getvalueof_room(x, gensym("missing"), &ac, &av, nullptr, 0, nullptr, &found), ERR_FAILED);
    EXPECT_EQ(found, nullptr);
}

// Answers differently for the getter alone and passes every other accessor on to the kernel's
// function, so writes and flags behave as before.
method swapped_getmethod(t_attr *x, t_symbol *which)
{
    return which == _sym_get ? fn_cast<method>(ext_get) : attr_getmethod(x, which);
}

// Reads ask the kernel's attribute classes for their accessors without a
// message; a class that has since been given another "getmethod" is asked
// the new one.
TEST_F(object_attr, replaced_getmethod_of_an_attribute_class_is_asked_at_once)
{
    thing *x = make();
    x->size = 4;
    EXPECT_EQ(value_text(x, "size"), "i4");
    // The attribute and its class existed before the swap and have already been read once, so an
    // accessor remembered from that read would show up as "i4" in the next line. The class is
    // shared by all offset attributes, which is why the original method has to be put back for
    // later tests.
    ASSERT_EQ(class_replacemethod(_attr_offset_class, fn_cast<method>(swapped_getmethod), "getmethod", ATOM_PRIVATE,
                                  0),
              ERR_NONE);
    EXPECT_EQ(value_text(x, "size"), "s:from_get_ext");
    ASSERT_EQ(class_replacemethod(_attr_offset_class, fn_cast<method>(attr_getmethod), "getmethod", ATOM_PRIVATE, 0),
              ERR_NONE);
    EXPECT_EQ(value_text(x, "size"), "i4");
}

long s_flag_writes = 0;

// Counts the call and then does the kernel's work, so the touched flag is really set and can be
// checked together with the count.
t_zov_err counted_setflags(t_attr *x, long flags)
{
    ++s_flag_writes;
    return attr_setflags(x, flags);
}

// Writes mark the attribute touched without a message while its class keeps
// the kernel's flag methods; one given its own "setflags" is sent it.
TEST_F(object_attr, touching_uses_a_replaced_setflags_of_an_attribute_class)
{
    thing *x = make();
    t_atom five;
    atom_setlong(&five, 5);
    t_object *size = object_attr_get(x, gensym("size"));
    ASSERT_NE(size, nullptr);
    s_flag_writes = 0;
    // Cleared before each of the two writes, so that each has to set the flag again, first with
    // the kernel's method and then with the replacement.
    reinterpret_cast<t_attr *>(size)->flags &= ~ATTR_FLAG_TOUCHED;
    EXPECT_EQ(object_attr_setvalueof(x, gensym("size"), 1, &five), ERR_NONE);
    EXPECT_TRUE(flags_of(size) & ATTR_FLAG_TOUCHED);
    ASSERT_EQ(class_replacemethod(_attr_offset_class, fn_cast<method>(counted_setflags), "setflags", ATOM_PRIVATE, 0),
              ERR_NONE);
    reinterpret_cast<t_attr *>(size)->flags &= ~ATTR_FLAG_TOUCHED;
    EXPECT_EQ(object_attr_setvalueof(x, gensym("size"), 1, &five), ERR_NONE);
    EXPECT_TRUE(flags_of(size) & ATTR_FLAG_TOUCHED);
    // One write has to send "setflags" exactly once. Zero would mean the replacement was bypassed.
    EXPECT_EQ(s_flag_writes, 1);
    ASSERT_EQ(class_replacemethod(_attr_offset_class, fn_cast<method>(attr_setflags), "setflags", ATOM_PRIVATE, 0),
              ERR_NONE);
}

namespace {

// Attributes of attributes read as symbols from the declarations an
// attribute holds answer what the made attributes do.
TEST_F(object_attr, an_attribute_of_an_attribute_reads_the_same_symbol_declared_or_made)
{
    t_atom sym_value, long_value;
    atom_setsym(&sym_value, gensym("rgba"));
    atom_setlong(&long_value, 3);
    struct {
        const char *what;
        const char *name;
        t_symbol *type;
        long flags;
        long ac;
        t_atom *av;
        // An empty string and null are different answers: an attribute that exists but holds a
        // number or no atoms reads as the empty symbol, and a name that was never declared gives
        // null.
        const char *expected; // null: no symbol
    } cases[] = {
        {"a symbol", "style", gensym("symbol"), 0, 1, &sym_value, "rgba"},
        {"a number", "order", gensym("long"), 0, 1, &long_value, ""},
        {"no atoms", "label", gensym("symbol"), 0, 0, nullptr, ""},
        {"a flagged one", "category", gensym("symbol"), ATTR_FLAG_NO_USER_GET, 1, &sym_value, "rgba"},
        {"none of the name", nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    for (const auto &k : cases) {
        // New classes for each case, so a declaration from an earlier case cannot answer for a
        // later one.
        t_class *declared = new_thing_class("readsym_declared");
        t_class *made = new_thing_class("readsym_made");
        t_symbol *size = gensym("size");
        // The last case declares nothing and then asks for "alias", a name neither class has been
        // given.
        t_symbol *name = gensym(k.name ? k.name : "alias");
        for (t_class *cl : {declared, made})
            if (k.name)
                class_attr_addattr_atoms(cl, size, k.name, k.type, k.flags, k.ac, k.av);
        t_object *d = class_attr_get(declared, size);
        t_object *m = class_attr_get(made, size);
        // Made by the first look at its table.
        t_object *table = nullptr;
        // Looking up the table turns the declarations of this one attribute into real attributes,
        // and the result itself is not needed. The other attribute is left alone, so
        // attr_attr_getsym has to answer from the declarations. Doing this to both would compare
        // the same path twice.
        object_obex_lookup(m, gensym("attributes"), &table);
        t_symbol *from_made = object_attr_getsym(m, name);
        t_symbol *from_declared = attr_attr_getsym(d, name);
        EXPECT_EQ(from_declared, from_made) << k.what;
        if (k.expected)
            EXPECT_EQ(from_declared, gensym(k.expected)) << k.what;
        else
            EXPECT_EQ(from_declared, nullptr) << k.what;
    }
}

} // namespace
