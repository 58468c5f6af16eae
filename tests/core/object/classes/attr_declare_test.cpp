/*
 * Checks how attributes are declared on classes and on single objects: adding, replacing,
 * deleting, handing back, copying and attaching attributes to attributes. Each test builds a
 * throwaway class and objects through the fixture, calls the attribute functions, then compares
 * looked-up pointers, atom values rendered as text, and console posts. Two globals carry the side
 * effects: g_freed counts frees of attributes made by counted(), and g_heard records the
 * notifications that owners send themselves. SetUp clears both, so a test that causes such effects
 * while preparing has to reset them again before it measures.
 */
#include "core/object/classes/attr_declare.h"

#include "core/object/classes/attr.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/scheduler.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using zov_test::atoms_text_of;
using zov_test::console_capture;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_attr *head(t_object *x)
{
    return reinterpret_cast<t_attr *>(x);
}

// The value an attribute object holds, read without an owner.
std::string value_of(t_object *attr)
{
    // A failed lookup can be passed straight in: the null turns into text that differs from any
    // expected value, so the comparison fails readably instead of crashing.
    if (!attr)
        return "(none)";
    // A zero count with a null pointer asks the getter for a new block, which the caller then
    // owns; the text is built before that block is freed.
    long ac = 0;
    t_atom *av = nullptr;
    object_method(attr, _sym_get, nullptr, &ac, &av);
    std::string text = atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return text;
}

// Reads through the owning object, so the value comes from the owner's state, unlike value_of,
// which asks the attribute alone. A failed read gives "(none)".
std::string attr_value(void *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, sym(name), &ac, &av) != ERR_NONE)
        return "(none)";
    std::string text = atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return text;
}

// Copies the parsed atoms into a vector so the sysmem block can be freed here and callers have no
// cleanup. "3 4" gives two long atoms.
std::vector<t_atom> parse(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    std::vector<t_atom> out(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// Attribute objects of a class of their own that count their frees.
int g_freed = 0;

// The t_attr must stay the first member: the same address is used as the attribute, as its
// t_object and as the counted record.
struct counted_attr {
    t_attr a;
};

// Lets the attribute code release its own parts first, then counts, so g_freed rises once for each
// counted attribute that is really destroyed.
void counted_free(counted_attr *x)
{
    attr_object_delete(&x->a);
    ++g_freed;
}

// Reuses the caller's block only when both the count and the pointer are set; otherwise it
// allocates one atom that the caller must free. The answer is 99 whatever the owner holds.
t_zov_err counted_get(void *, t_attr *, long *ac, t_atom **av)
{
    if (!*ac || !*av)
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    *ac = 1;
    atom_setlong(*av, 99);
    return ERR_NONE;
}

// Accepts any write and stores nothing; the tests using this class look at identity and lifetime,
// not at values.
t_zov_err counted_set(void *, t_attr *, long, t_atom *)
{
    return ERR_NONE;
}

// Makes an attribute whose destruction can be observed. The class is built on the first call and
// kept in a static, since registering the same name again for each attribute would clash. The
// caller owns the result until a class or object accepts it.
t_object *counted(const char *name)
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("l1_counted_attr", nullptr, fn_cast<method>(counted_free), sizeof(counted_attr), nullptr, 0);
        // The attribute methods have to be on the class before it is registered and before the
        // first instance is allocated from it.
        attr_setup_class(c);
        class_register(sym("nobox"), c);
    }
    auto *x = static_cast<counted_attr *>(object_alloc(c));
    attr_object_setup(&x->a, name, _sym_long, 0, fn_cast<method>(counted_get), fn_cast<method>(counted_set));
    return &x->a.ob;
}

// Owners that hear their own notifications.
struct heard {
    // Compared by address only, so a record stays usable even after the object is gone.
    void *x;
    std::string msg;
    std::string name; // the attribute's name, read while the notification runs
    bool operator==(const heard &) const = default;
};

// GoogleTest finds this by argument lookup and uses it to print a record when a comparison of
// g_heard fails; without it the output would be raw bytes.
void PrintTo(const heard &h, std::ostream *os)
{
    *os << "{" << h.x << " " << h.msg << " " << h.name << "}";
}

std::vector<heard> g_heard;

// Serves as the "notify" method of the owner classes. Elsewhere it is also just a convenient
// function to register under other method names, where it is not called.
void *owner_notify(void *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    // The name is copied now because a deleted attribute is freed around its notification, so
    // reading it later from the saved pointer would touch freed memory. Data that is not a valid
    // object gives an empty name.
    std::string name = object_valid(data) ? attr_getname(head(static_cast<t_object *>(data)))->s_name : "";
    g_heard.push_back({x, msg->s_name, name});
    return nullptr;
}

// The object header comes first so that a t_object pointer can be cast to this type. The offset
// attributes reach width and color by their byte offsets, so their types must agree with the
// declared attribute types.
struct owner_ob {
    t_object ob;
    t_atom_long width;
    t_symbol *color;
};

// Not reset between tests: registered classes outlive the test that made them, so a reused number
// would produce a name already taken.
int g_class_serial = 0;

class attribute_declaration : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since symbols, classes and objects all need
    // the kernel to be up.
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    void SetUp() override
    {
        // Clearing at the start rather than the end also drops whatever the previous test's
        // TearDown added while freeing its objects.
        g_heard.clear();
        g_freed = 0;
    }

    // GoogleTest calls this even when an ASSERT ends a test early, so objects listed in owned are
    // still freed. The latest made goes first, in case it depends on an earlier one.
    void TearDown() override
    {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            object_free(*it);
    }

    // A fresh class with the class attributes "width" (long) and "color"
    // (symbol) at its fields, unless bare; registered unless asked not to
    // (name spaces keep registered classes for good).
    t_class *new_class(bool bare = false, bool registered = true)
    {
        // The number is raised before use, so the first class of a run is "l1_owner_1".
        std::string name = "l1_owner_" + std::to_string(++g_class_serial);
        t_class *k = class_new(name.c_str(), nullptr, nullptr, sizeof(owner_ob), nullptr, 0);
        // With this method in place, and autostimulate switched on in make(), a change to an
        // object's attributes shows up in g_heard.
        class_addmethod(k, fn_cast<method>(owner_notify), "notify", ATOM_PRIVATE, 0);
        if (!bare) {
            class_addattr(k, attr_offset_new("width", _sym_long, 0, nullptr, nullptr, offsetof(owner_ob, width)));
            class_addattr(k, attr_offset_new("color", _sym_symbol, 0, nullptr, nullptr, offsetof(owner_ob, color)));
        }
        // A caller that passes false can still add methods or sticky attributes, and then has to
        // register the class itself before making objects.
        if (registered)
            class_register(sym("nobox"), k);
        return k;
    }

    // Hands the object to the fixture, which frees it, so tests must not free it themselves.
    // Autostimulate makes the object receive its own notifications; a test that needs an object
    // without that step allocates it directly.
    t_object *make(t_class *k)
    {
        auto *x = static_cast<t_object *>(object_alloc(k));
        owned.push_back(x);
        object_obex_autostimulate_set(x, 1);
        return x;
    }

    std::vector<t_object *> owned;
};

TEST_F(attribute_declaration, class_table_is_made_by_the_first_attribute)
{
    t_class *c = new_class(true);
    ASSERT_NE(c, nullptr);
    // The table does not exist until an attribute needs it; the first class_addattr creates it
    // with 101 slots and marks it read-only.
    EXPECT_EQ(c->c_attributes, nullptr);
    ASSERT_EQ(class_addattr(c, attribute_new("a", _sym_long, 0, nullptr, nullptr)), ERR_NONE);
    ASSERT_NE(c->c_attributes, nullptr);
    EXPECT_EQ(c->c_attributes->h_slotcount, 101);
    EXPECT_EQ(c->c_attributes->h_readonly, 1);

    // An ordinary object, not an attribute: it is valid but has no attribute name to be entered
    // under, which is the third refused case.
    t_object *plain = make(c);
    struct row {
        const char *what;
        t_class *c;
        t_object *attr;
    };
    const row refused[] = {
        {"no class", nullptr, nullptr},
        {"no attribute", c, nullptr},
        {"no name", c, plain},
    };
    for (const row &r : refused)
        EXPECT_EQ(class_addattr(r.c, r.attr), ERR_BAD_POINTER) << r.what;
    EXPECT_EQ(class_addattr_parse(nullptr, "x", _sym_long, 0, "1"), ERR_BAD_POINTER);
}

TEST_F(attribute_declaration, a_second_attribute_of_a_name_replaces_the_first)
{
    t_class *c = new_class(true);
    // Both carry the same name but are separate objects, so the lookup can tell which one the
    // class holds.
    t_object *first = counted("color");
    t_object *second = counted("color");
    ASSERT_EQ(class_addattr(c, first), ERR_NONE);
    EXPECT_EQ(g_freed, 0);
    ASSERT_EQ(class_addattr(c, second), ERR_NONE);
    // The class owns what it stores: entering the second frees the first at once, and the caller's
    // pointer to it is dead from here on.
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(class_attr_get(c, sym("color")), second);
    // Storing the same attribute again keeps it.
    ASSERT_EQ(class_addattr(c, second), ERR_NONE);
    // If replacement freed the old entry without comparing pointers, this count would be 2 and the
    // table would hold a freed attribute.
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(class_attr_get(c, sym("color")), second);
}

// Ignores the attribute it is asked about, so the recorded name and the answered name are sure to
// differ.
t_symbol *renamed_getname(t_attr *)
{
    return gensym("renamed");
}

// The name is read from the record only while "getname" is the attribute
// classes' own: a method of the attribute's own answers instead.
TEST_F(attribute_declaration, an_attribute_is_entered_under_the_name_it_answers)
{
    t_class *c = new_class(true);
    t_object *plain = attribute_new("plain", _sym_long, 0, nullptr, nullptr);
    ASSERT_EQ(class_addattr(c, plain), ERR_NONE);
    EXPECT_EQ(class_attr_get(c, sym("plain")), plain);

    // A "getname" of the attribute class's own, then the first one back.
    ASSERT_EQ(class_addmethod(_attribute_class, fn_cast<method>(renamed_getname), "getname", ATOM_PRIVATE, 0),
              ERR_NONE);
    // Recorded as "recorded" but answering "renamed", so the table key shows which of the two
    // names was used.
    t_object *replaced = attribute_new("recorded", _sym_long, 0, nullptr, nullptr);
    ASSERT_EQ(class_addattr(c, replaced), ERR_NONE);
    EXPECT_EQ(class_attr_get(c, sym("renamed")), replaced);
    EXPECT_EQ(class_attr_get(c, sym("recorded")), nullptr);
    // The attribute class is shared by the whole process; left replaced, later attributes of that
    // class would be entered as "renamed" in this test and those after it.
    ASSERT_EQ(class_addmethod(_attribute_class, fn_cast<method>(attr_getname), "getname", ATOM_PRIVATE, 0), ERR_NONE);
    t_object *again = attribute_new("plain_again", _sym_long, 0, nullptr, nullptr);
    ASSERT_EQ(class_addattr(c, again), ERR_NONE);
    EXPECT_EQ(class_attr_get(c, sym("plain_again")), again);

    // A "getname" of one attribute's own (the class keeps the mark of
    // instance methods from now on).
    t_object *own = attribute_new("recorded_too", _sym_long, 0, nullptr, nullptr);
    ASSERT_EQ(object_addmethod(own, fn_cast<method>(renamed_getname), "getname", ATOM_PRIVATE, 0), ERR_NONE);
    t_object *target = make(c);
    ASSERT_EQ(object_addattr(target, own), ERR_NONE);
    // The class already holds an attribute under "renamed" from the earlier step, so getting back
    // own also shows that an instance attribute is found before the class's.
    EXPECT_EQ(object_attr_get(target, sym("renamed")), own);
    EXPECT_EQ(object_attr_get(target, sym("recorded_too")), nullptr);
}

TEST_F(attribute_declaration, attributes_made_with_a_value)
{
    t_class *c = new_class(true);
    // Built from another class, so the attributes added to c cannot answer for a missing one on x.
    t_object *x = make(new_class(true));
    std::vector<t_atom> two = parse("3 4");
    struct row {
        const char *what;
        t_zov_err result;
        bool on_class;
        const char *name;
        std::string value;
    };
    // The calls run while this table is being initialised, in row order, so everything has been
    // added before the loop looks. In the expected text "i" marks a long, "d" a float and "s:" a
    // symbol: the atoms 3 and 4 read back as "i3 i4" from a long attribute but "d3 d4" from a
    // float64 one.
    const row rows[] = {
        {"class atoms", class_addattr_atoms(c, "ca", _sym_long, 0, 2, two.data()), true, "ca", "i3 i4"},
        {"class parse", class_addattr_parse(c, "cp", _sym_atom, 0, "a 2.5"), true, "cp", "s:a d2.5"},
        {"class format", class_addattr_format(c, "cf", _sym_atom, 0, "sx", sym("b"), 7LL), true, "cf", "s:b i7"},
        {"class empty symbol", class_addattr_atoms(c, "cs", _sym_symbol, 0, 0, nullptr), true, "cs", "s:"},
        {"object atoms", object_addattr_atoms(x, "oa", _sym_float64, 0, 2, two.data()), false, "oa", "d3 d4"},
        {"object parse", object_addattr_parse(x, "op", _sym_symbol, 0, "red"), false, "op", "s:red"},
        {"object format", object_addattr_format(x, "of", _sym_long, 0, "x", 12LL), false, "of", "i12"},
    };
    for (const row &r : rows) {
        EXPECT_EQ(r.result, ERR_NONE) << r.what;
        t_object *a = r.on_class ? class_attr_get(c, sym(r.name)) : object_attr_get(x, sym(r.name));
        EXPECT_EQ(value_of(a), r.value) << r.what;
    }
}

TEST_F(attribute_declaration, sticky_attributes_reach_only_later_class_attributes)
{
    t_class *c = new_class(true);
    ASSERT_EQ(class_addattr(c, attribute_new("before", _sym_long, 0, nullptr, nullptr)), ERR_NONE);
    // Order matters: a sticky attribute is given to class attributes added from now on, and
    // "before" is already in the table, so it stays without a category.
    ASSERT_EQ(class_sticky(c, _sym_sticky_attr, sym("category"),
                           attribute_new_sym("category", _sym_symbol, 0, sym("Color"))),
              ERR_NONE);
    ASSERT_EQ(class_sticky(c, _sym_sticky_attr, sym("order"), attribute_new_long("order", _sym_long, 0, 3)),
              ERR_NONE);
    ASSERT_EQ(class_addattr(c, attribute_new("after", _sym_long, 0, nullptr, nullptr)), ERR_NONE);
    ASSERT_EQ(class_addattr(c, attribute_new("later", _sym_long, 0, nullptr, nullptr)), ERR_NONE);

    // The sticky attributes sit in a hash table kept with the class; the original is fetched from
    // it to compare with what the attributes received.
    t_object *sticky = static_cast<t_object *>(class_extra_lookup(c, _sym_sticky_attr));
    ASSERT_NE(sticky, nullptr);
    t_object *original = nullptr;
    hashtab_lookup(reinterpret_cast<hashtab *>(sticky), sym("category"), reinterpret_cast<void **>(&original));
    EXPECT_EQ(class_attr_attr_get(c, sym("before"), sym("category")), nullptr);
    t_object *after = class_attr_attr_get(c, sym("after"), sym("category"));
    t_object *later = class_attr_attr_get(c, sym("later"), sym("category"));
    ASSERT_NE(after, nullptr);
    ASSERT_NE(later, nullptr);
    // Three different pointers show that each attribute gets its own copy, so changing or freeing
    // one cannot affect another.
    EXPECT_NE(after, later);
    EXPECT_NE(after, original);
    EXPECT_EQ(value_of(after), "s:Color");
    EXPECT_EQ(value_of(class_attr_attr_get(c, sym("later"), sym("order"))), "i3");
}

TEST_F(attribute_declaration, instance_attributes_are_announced_and_replaced)
{
    t_object *x = make(new_class());
    EXPECT_EQ(object_addattr(x, nullptr), ERR_BAD_POINTER);
    t_object *w = counted("w");
    // A refused call does not take ownership: w is still alive afterwards and the test has to free
    // it.
    EXPECT_EQ(object_addattr(nullptr, w), ERR_BAD_POINTER);
    EXPECT_EQ(g_freed, 0);
    object_free(w);
    // The free by hand was counted too, so the counter starts again before the replacement is
    // measured.
    g_freed = 0;
    EXPECT_EQ(object_addattr(x, x), ERR_BAD_POINTER);

    t_object *first = counted("speed");
    ASSERT_EQ(object_addattr(x, first), ERR_NONE);
    hashtab *t = attr_instance_table(x);
    ASSERT_NE(t, nullptr);
    // An instance table is small and writable, in contrast to the 101 read-only slots of a class
    // table, since attributes can come and go on a living object.
    EXPECT_EQ(t->h_slotcount, 7);
    EXPECT_EQ(t->h_readonly, 0);
    t_object *second = counted("speed");
    ASSERT_EQ(object_addattr(x, second), ERR_NONE);
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(object_attr_get(x, sym("speed")), second);
    // A replacement is announced as another "attr_added"; the first attribute is freed with no
    // "attr_deleted".
    EXPECT_EQ(g_heard, (std::vector<heard>{{x, "attr_added", "speed"}, {x, "attr_added", "speed"}}));
}

TEST_F(attribute_declaration, deleting_an_instance_attribute)
{
    t_class *c = new_class();
    // Allocated without make() so that autostimulate is not set on it; it is listed in owned by
    // hand to be freed all the same.
    auto *bare = static_cast<t_object *>(object_alloc(c));
    owned.push_back(bare);
    t_object *no_table = make(c);
    t_object *with_table = make(c);
    ASSERT_EQ(object_addattr(with_table, counted("speed")), ERR_NONE);
    // Adding "speed" has already sent an "attr_added", which must not be taken for a result of the
    // deletions.
    g_heard.clear();
    t_object *bad = make(c);
    struct row {
        const char *what;
        void *x;
        t_symbol *name;
        t_zov_err result;
        int freed;
        std::vector<heard> notes;
    };
    // Row order matters, as "gone already" relies on the row before it. Once an instance table
    // exists, a name absent from it still gives ERR_NONE, but nothing is freed or announced;
    // without a table the result is ERR_FAILED.
    const row rows[] = {
        {"null object", nullptr, sym("speed"), ERR_BAD_POINTER, 0, {}},
        {"null name", with_table, nullptr, ERR_BAD_POINTER, 0, {}},
        {"no extension", bare, sym("width"), ERR_FAILED, 0, {}},
        {"no instance table", no_table, sym("width"), ERR_FAILED, 0, {}},
        {"only a class attribute", with_table, sym("width"), ERR_NONE, 0, {}},
        {"instance attribute", with_table, sym("speed"), ERR_NONE, 1, {{with_table, "attr_deleted", "speed"}}},
        {"gone already", with_table, sym("speed"), ERR_NONE, 0, {}},
    };
    for (const row &r : rows) {
        // Both records are cleared for each row so that they show the effect of that one call.
        g_heard.clear();
        g_freed = 0;
        EXPECT_EQ(object_deleteattr(r.x, r.name), r.result) << r.what;
        EXPECT_EQ(g_freed, r.freed) << r.what;
        EXPECT_EQ(g_heard, r.notes) << r.what;
    }
    // Deleting by instance looks only at the object's own table, so the class's "width" survives
    // the row that named it.
    EXPECT_NE(class_attr_get(c, sym("width")), nullptr);
    // Spoils the mark that identifies a valid object, so the calls must refuse it even though the
    // pointer is not null.
    bad->o_magic = 1;
    EXPECT_EQ(object_deleteattr(bad, sym("width")), ERR_FAILED);
    EXPECT_EQ(object_chuckattr(bad, sym("width")), ERR_FAILED);
    // Put back because TearDown still has to free this object as a valid one.
    bad->o_magic = OB_MAGIC;
}

TEST_F(attribute_declaration, chucking_hands_the_attribute_back)
{
    t_object *x = make(new_class());
    // No attribute has been added to this object yet, so there is nothing to take out.
    EXPECT_EQ(object_chuckattr(x, sym("speed")), ERR_FAILED);
    t_object *a = counted("speed");
    ASSERT_EQ(object_addattr(x, a), ERR_NONE);
    g_heard.clear();
    EXPECT_EQ(object_chuckattr(nullptr, sym("speed")), ERR_BAD_POINTER);
    EXPECT_EQ(object_chuckattr(x, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(object_chuckattr(x, sym("speed")), ERR_NONE);
    EXPECT_EQ(object_attr_get(x, sym("speed")), nullptr);
    // Unlike deletion, chucking neither frees nor announces: the entry leaves the table and
    // ownership goes back to the caller, who frees it below.
    EXPECT_EQ(g_freed, 0);
    EXPECT_TRUE(g_heard.empty());
    object_free(a);
    EXPECT_EQ(g_freed, 1);
}

TEST_F(attribute_declaration, enforcing_local_copies)
{
    t_class *c = new_class();
    t_object *shared = class_attr_get(c, sym("width"));
    // Clips writes to the range 0 to 10. The filter is put on the class's attribute before any
    // copy exists, so the copy can be checked for inheriting it.
    ASSERT_EQ(attr_addfilter_clip(shared, 1, 1, 0, 10), ERR_NONE);
    ASSERT_EQ(class_attr_addattr_parse(c, sym("width"), "label", _sym_symbol, 0, "Width"), ERR_NONE);
    t_object *x = make(c);
    t_object *y = make(c);
    // Until a local copy is enforced, the object's lookup gives the very attribute that the class
    // holds.
    EXPECT_EQ(object_attr_get(x, sym("width")), shared);
    ASSERT_EQ(object_attr_enforcelocal(x, sym("width")), ERR_NONE);
    t_object *local = object_attr_get(x, sym("width"));
    ASSERT_NE(local, shared);
    // The copy belongs to x alone; other instances go on using the class's attribute.
    EXPECT_EQ(object_attr_get(y, sym("width")), shared);
    // The copy carries its own filter and its own attributes of attributes.
    ASSERT_NE(head(local)->filterset, nullptr);
    EXPECT_NE(head(local)->filterset, head(shared)->filterset);
    t_object *label = object_attr_get(local, sym("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label, object_attr_get(shared, sym("label")));
    EXPECT_EQ(value_of(label), "s:Width");
    // 50 lies above the copied filter's maximum, so the field receives 10. This shows that the
    // copied filter works and that the copy still writes to the same field of the object.
    object_attr_setlong(x, sym("width"), 50);
    EXPECT_EQ(reinterpret_cast<owner_ob *>(x)->width, 10);
    // Only the first record is checked, since the write to the attribute may have added others
    // after it.
    EXPECT_EQ(g_heard.front(), (heard{x, "attr_added", "width"}));
    // Already local: nothing more is made.
    g_heard.clear();
    EXPECT_EQ(object_attr_enforcelocal(x, sym("width")), ERR_NONE);
    EXPECT_EQ(object_attr_get(x, sym("width")), local);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(attribute_declaration, enforcing_what_cannot_be_had)
{
    t_class *c = new_class();
    t_object *x = make(c);
    t_object *bad = make(c);
    bad->o_magic = 1;
    char bad_text[80];
    // The expected post shows the address as hex of its low 32 bits, so the pointer is narrowed
    // the same way here.
    std::snprintf(bad_text, sizeof bad_text, "object_class_internal: bad object %x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(bad)));
    struct row {
        const char *what;
        void *x;
        t_symbol *name;
        std::vector<std::string> posts;
    };
    std::string classname = object_classname(x)->s_name;
    // A missing attribute and a null object each cause one post, the latter with an empty class
    // name. The spoiled object causes two, because looking up its class complains first.
    const row rows[] = {
        {"missing attribute", x, sym("nope"),
         {"object_attr_enforcelocal: could not enforce nope in " + classname}},
        {"null object", nullptr, sym("width"), {"object_attr_enforcelocal: could not enforce width in "}},
        {"bad object", bad, sym("width"), {bad_text, "object_attr_enforcelocal: could not enforce width in "}},
    };
    for (const row &r : rows) {
        console_capture cap;
        EXPECT_EQ(object_attr_enforcelocal(r.x, r.name), ERR_FAILED) << r.what;
        EXPECT_EQ(cap.texts(), r.posts) << r.what;
    }
    // Restored so that TearDown can free the object normally.
    bad->o_magic = OB_MAGIC;
}

TEST_F(attribute_declaration, attributes_of_attributes_on_one_object_or_the_class)
{
    t_class *c = new_class();
    t_object *x = make(c);
    t_object *y = make(c);
    t_object *shared = class_attr_get(c, sym("color"));
    ASSERT_EQ(object_attr_addattr_parse(x, sym("color"), "label", _sym_symbol, 0, "Tint"), ERR_NONE);
    // Adding through one object first gives it a local copy of the attribute; the label goes on
    // that copy, so neither y nor the class's attribute sees it.
    EXPECT_NE(object_attr_get(x, sym("color")), shared);
    EXPECT_EQ(object_attr_attr_getsym(x, sym("color"), sym("label")), sym("Tint"));
    EXPECT_EQ(object_attr_attr_get(y, sym("color"), sym("label")), nullptr);
    EXPECT_EQ(object_attr_get(shared, sym("label")), nullptr);

    // On an attribute that is still the class's, a write reaches every
    // instance that shares it.
    ASSERT_EQ(class_attr_addattr_atoms(c, sym("width"), "order", _sym_long, 0, 0, nullptr), ERR_NONE);
    t_atom five;
    atom_setlong(&five, 5);
    EXPECT_EQ(object_attr_attr_setvalueof(y, sym("width"), sym("order"), 1, &five), ERR_NONE);
    // Written through y but read through x: both still share the class's "width", so the 5 appears
    // in each.
    EXPECT_EQ(object_attr_attr_getlong(x, sym("width"), sym("order")), 5);

    struct row {
        const char *what;
        t_zov_err result;
        t_zov_err expected;
    };
    t_atom one;
    atom_setlong(&one, 1);
    // Must exist before the table below, because the calls under test run while its rows are
    // initialised.
    console_capture cap;
    const row rows[] = {
        {"object form, missing attribute", object_attr_attr_setvalueof(x, sym("nope"), sym("order"), 1, &one),
         ERR_FAILED},
        {"class form, missing attribute", class_attr_attr_setvalueof(c, sym("nope"), sym("order"), 1, &one),
         ERR_FAILED},
        {"class form, set", class_attr_attr_setvalueof(c, sym("width"), sym("order"), 1, &one), ERR_NONE},
        {"object add, missing attribute", object_attr_addattr_parse(x, sym("nope"), "a", _sym_long, 0, "1"),
         ERR_FAILED},
        {"object add, nothing made", object_attr_addattr(x, sym("width"), nullptr), ERR_BAD_POINTER},
    };
    for (const row &r : rows)
        EXPECT_EQ(r.result, r.expected) << r.what;
    // Of the five calls only one writes to the console; the other failures are reported by result
    // code alone.
    EXPECT_EQ(cap.size(), 1u);
    // Read through y, which has had no local "width", so it shows the 1 that the class form stored
    // over the earlier 5.
    EXPECT_EQ(object_attr_attr_getlong(y, sym("width"), sym("order")), 1);
    // The typed readers return no error code: a missing attribute reads as 0 for a long and as
    // null for a symbol.
    EXPECT_EQ(object_attr_attr_getlong(y, sym("width"), sym("nope")), 0);
    EXPECT_EQ(object_attr_attr_getsym(y, sym("width"), sym("nope")), nullptr);
    EXPECT_EQ(object_attr_attr_getsym(y, sym("nope"), sym("order")), nullptr);
    // Starting from zero and null makes the getter allocate; the block is freed here after its
    // text has been compared.
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(class_attr_attr_getvalueof(c, sym("width"), sym("order"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "i1");
    sysmem_freeptr(av);
    EXPECT_EQ(class_attr_attr_getvalueof(c, sym("nope"), sym("order"), &ac, &av), ERR_FAILED);
    EXPECT_EQ(class_attr_attr_get(c, sym("nope"), sym("order")), nullptr);
    EXPECT_EQ(class_attr_attr_get(nullptr, sym("width"), sym("order")), nullptr);
}

TEST_F(attribute_declaration, class_attribute_missing_from_the_class)
{
    t_class *c = new_class();
    std::string prefix = "class_attr_addattr: error, class ";
    std::string name = c->c_sym->s_name;
    struct row {
        const char *what;
        t_class *c;
        t_symbol *attrname;
        std::string post;
    };
    // Whatever is null is left blank in the post. For a null class the text is
    // "class_attr_addattr: error, class  does not have attr width", with two spaces where the name
    // would stand.
    const row rows[] = {
        {"missing", c, sym("nope"), prefix + name + " does not have attr nope"},
        {"null class", nullptr, sym("width"), prefix + " does not have attr width"},
        {"null name", c, nullptr, prefix + name + " does not have attr "},
    };
    for (const row &r : rows) {
        // A new capture for each row, so that exactly one post is expected every time.
        console_capture cap;
        EXPECT_EQ(class_attr_addattr_format(r.c, r.attrname, "label", _sym_symbol, 0, "s", sym("L")), ERR_FAILED)
            << r.what;
        EXPECT_EQ(cap.texts(), std::vector<std::string>{r.post}) << r.what;
    }
}

TEST_F(attribute_declaration, applying_a_table_of_attributes)
{
    t_object *target = attribute_new("target", _sym_long, 0, nullptr, nullptr);
    hashtab *table = hashtab_new(3);
    hashtab_store(table, sym("label"), attribute_new_sym("label", _sym_symbol, 0, sym("L")));
    hashtab_store(table, sym("order"), attribute_new_long("order", _sym_long, 0, 2));
    EXPECT_EQ(object_attrhash_apply(target, table), ERR_NONE);
    // A null target or a null table counts as nothing to do, not as an error.
    EXPECT_EQ(object_attrhash_apply(nullptr, table), ERR_NONE);
    EXPECT_EQ(object_attrhash_apply(target, nullptr), ERR_NONE);
    EXPECT_EQ(value_of(object_attr_get(target, sym("label"))), "s:L");
    EXPECT_EQ(value_of(object_attr_get(target, sym("order"))), "i2");
    void *original = nullptr;
    hashtab_lookup(table, sym("label"), &original);
    // The target receives a copy, not the table's own attribute, so the table can be freed first
    // without taking the target's label with it.
    EXPECT_NE(object_attr_get(target, sym("label")), original);
    object_free(table);
    object_free(target);
}

TEST_F(attribute_declaration, clones_of_objects_get_their_own_instance_attributes)
{
    // Left unregistered so that the "object_clone" method can be added before the class goes into
    // use.
    t_class *c = new_class(false, false);
    class_addmethod(c, fn_cast<method>(object_clone_generic), "object_clone", ATOM_PRIVATE, 0);
    class_register(sym("nobox"), c);
    t_object *x = make(c);
    ASSERT_EQ(object_addattr_parse(x, "speed", _sym_long, 0, "4"), ERR_NONE);
    t_object *y = object_clone(x);
    ASSERT_NE(y, nullptr);
    // The clone does not come from make(), so it has to be handed to the fixture separately.
    owned.push_back(y);
    t_object *mine = object_attr_get(x, sym("speed"));
    t_object *theirs = object_attr_get(y, sym("speed"));
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_NE(attr_instance_table(y), attr_instance_table(x));
    EXPECT_EQ(attr_value(y, "speed"), "i4");
    // Writing 9 to the clone must leave the original at 4; a shared attribute or table would
    // change both.
    object_attr_setlong(y, sym("speed"), 9);
    EXPECT_EQ(attr_value(x, "speed"), "i4");
}

TEST_F(attribute_declaration, method_objects_receive_sticky_attributes)
{
    // Kept unregistered until the sticky attribute, the method and the transform are all in place;
    // the sticky one comes first so that it is there when the methods are added.
    t_class *c = new_class(true, false);
    ASSERT_EQ(class_sticky(c, _sym_sticky_method, sym("undocumented"),
                           attribute_new_long("undocumented", _sym_long, 0, 1)),
              ERR_NONE);
    class_addmethod(c, fn_cast<method>(owner_notify), "poke", ATOM_PRIVATE, 0);
    class_addtransform(c, fn_cast<method>(owner_notify), "shrink", "canshrink", "Shrink", "scale 0.5");
    class_register(sym("nobox"), c);
    t_object *poke = class_getmethod_object(c, sym("poke"));
    ASSERT_NE(poke, nullptr);
    EXPECT_EQ(value_of(object_attr_get(poke, sym("undocumented"))), "i1");
    t_object *shrink = class_getmethod_object(c, sym("shrink"));
    ASSERT_NE(shrink, nullptr);
    struct row {
        const char *name;
        std::string value;
    };
    // The extra strings given to class_addtransform come back as attributes of the method object,
    // next to the sticky one that an ordinary method gets as well.
    const row rows[] = {{"transform", "s:scale 0.5"}, {"transformlabel", "s:Shrink"},
                        {"transformenabler", "s:canshrink"}, {"undocumented", "i1"}};
    for (const row &r : rows)
        EXPECT_EQ(value_of(object_attr_get(shrink, sym(r.name))), r.value) << r.name;

    t_object *x = make(c);
    // The same mechanism for a single object: the sticky attribute reaches a method added to x
    // itself. The value 7 cannot be confused with the class's 1.
    ASSERT_EQ(object_sticky(x, _sym_sticky_method, sym("hidden"), attribute_new_long("hidden", _sym_long, 0, 7)),
              ERR_NONE);
    ASSERT_EQ(object_addmethod(x, fn_cast<method>(owner_notify), "own", ATOM_PRIVATE, 0), ERR_NONE);
    t_object *own = object_getmethod_object(x, sym("own"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(value_of(object_attr_get(own, sym("hidden"))), "i7");
}

TEST_F(attribute_declaration, the_scheduler_declares_its_attributes)
{
    t_class *c = class_findbyname(sym("nobox"), sym("scheduler"));
    ASSERT_NE(c, nullptr);
    t_object *owner = class_attr_get(c, sym("owner"));
    t_object *chain = class_attr_get(c, sym("chaintoglobal"));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(object_classname(owner), sym("attr_offset"));
    EXPECT_EQ(head(owner)->type, _sym_object);
    EXPECT_EQ(head(owner)->flags, 514);
    EXPECT_EQ(head(chain)->type, _sym_long);

    t_object *s = scheduler_new();
    ASSERT_NE(s, nullptr);
    // Any object will do as owner; a bare class keeps other attributes out of the way.
    t_object *patcher = make(new_class(true));
    scheduler_setowner(s, patcher);
    EXPECT_EQ(object_attr_getobj(s, sym("owner")), patcher);
    // Cleared between the two directions, so that the second check cannot pass on the value left
    // by the first.
    scheduler_setowner(s, nullptr);
    t_atom p;
    atom_setobj(&p, patcher);
    EXPECT_EQ(object_attr_setvalueof(s, sym("owner"), 1, &p), ERR_NONE);
    EXPECT_EQ(scheduler_getowner(s), patcher);
    // The scheduler lets go of the owner here, because it is freed at the end of the test while
    // the patcher lives on until TearDown.
    scheduler_setowner(s, nullptr);
    long before = object_attr_getlong(s, sym("chaintoglobal"));
    // Writes the opposite of the current value, so the check fails if the write has no effect,
    // whatever the default is.
    EXPECT_EQ(object_attr_setlong(s, sym("chaintoglobal"), before ? 0 : 1), ERR_NONE);
    EXPECT_EQ(object_attr_getlong(s, sym("chaintoglobal")), before ? 0 : 1);
    object_attr_setlong(s, sym("chaintoglobal"), 0);
    object_free(s);
}


TEST_F(attribute_declaration, enumerated_values_come_in_a_block_of_their_own)
{
    t_class *c = new_class();
    t_object *x = make(c);
    ASSERT_EQ(class_attr_addattr_parse(c, sym("width"), "enumvals", _sym_atom, 0, "9 10 12"), ERR_NONE);
    // A caller's stale pointer is never written through.
    t_atom stale[1];
    // A count of 1 with a non-null pointer looks like a block ready for reuse. The call must
    // replace it with one of its own, since three values would not fit in one atom and stack
    // memory cannot be given to sysmem_freeptr.
    long ac = 1;
    t_atom *av = stale;
    ASSERT_EQ(object_attr_getenumvals(x, sym("width"), &ac, &av), ERR_NONE);
    EXPECT_NE(av, stale);
    EXPECT_EQ(atoms_text_of(ac, av), "i9 i10 i12");
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_getenumvals(x, sym("nope"), &ac, &av), ERR_FAILED);
    // A failed call also sets the count to zero, so a caller that loops over the result without
    // checking the error reads nothing.
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(object_attr_getenumvals(x, sym("width"), nullptr, &av), ERR_FAILED);
}

}
