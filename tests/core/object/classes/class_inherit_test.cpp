/*
 * Tests how one class derives from another: what class_subclass hands down, how constructors build
 * on the superclass's constructor, and how a method calls the superclass's version of itself.
 * set_up_classes() builds a chain of four classes once per process, and their functions write to
 * g_log, so the order of calls can be compared. Super calls depend on a running class kept per
 * object and per thread, which the tests read and set through object_class_stack_get and
 * object_class_stack_set. A test that sets it by hand clears it again before freeing the object.
 */
#include "core/object/classes/class_inherit.h"

#include "core/object/instances/object.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

using zov_test::console_capture;

namespace {

// A chain of three classes: grand (top), parent (derived from grand) and
// child (derived from parent). Each "who" logs its class and calls up the
// chain; "only_top" exists in grand alone; "hello" is replaced in child.
struct grand_ob {
    t_object ob;
    long top_field;
};
// Each struct holds its superclass's struct as the first member, so one pointer serves as a
// pointer to any level of the chain. Putting a field in front of base would break the casts in the
// constructors.
struct parent_ob {
    grand_ob base;
    long parent_field;
};
struct child_ob {
    parent_ob base;
    // The constructor writes index 7, the last one, which lies well past the end of a parent_ob.
    // An instance allocated at the superclass's size would be too small for that write.
    long child_field[8];
};
struct baby_ob {
    child_ob base;
    long baby_field[8];
};

std::vector<std::string> g_log;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Set once by set_up_classes() and never freed. The constructors read them at run time to name
// their own class.
t_class *g_grand = nullptr;
t_class *g_parent = nullptr;
t_class *g_child = nullptr;
t_class *g_baby = nullptr; // derived from child, for chains of four

// The top of the chain, so it makes no super call. Its 1 is what the whole climb returns, since
// the lower versions pass their super call's result on. The argument is a small integer carried in
// a pointer.
void *grand_who(t_object *, void *arg)
{
    g_log.push_back("grand " + std::to_string(reinterpret_cast<intptr_t>(arg)));
    return reinterpret_cast<void *>(1);
}

void *parent_who(t_object *x, void *arg)
{
    g_log.push_back("parent " + std::to_string(reinterpret_cast<intptr_t>(arg)));
    // Adding 1 at each level makes the log show the depth of the climb: a null argument to a child
    // gives "child 0", "parent 1", "grand 2".
    return object_super_method(x, gensym("who"), reinterpret_cast<void *>(reinterpret_cast<intptr_t>(arg) + 1));
}

void *child_who(t_object *x, void *arg)
{
    g_log.push_back("child " + std::to_string(reinterpret_cast<intptr_t>(arg)));
    return object_super_method(x, gensym("who"), reinterpret_cast<void *>(reinterpret_cast<intptr_t>(arg) + 1));
}

void *grand_only_top(t_object *)
{
    g_log.push_back("only_top");
    return reinterpret_cast<void *>(7);
}

// This version returns 100 and the child's returns 300, so the result alone tells which one ran.
void *grand_hello(t_object *)
{
    return reinterpret_cast<void *>(100);
}

void *child_hello(t_object *)
{
    return reinterpret_cast<void *>(300);
}

void *grand_new(long tag)
{
    // It asks for a g_grand object, but when reached through class_super_construct the tests
    // expect an instance of the subclass whose construction began the chain. Here the log line
    // follows the allocation, while the constructors below log before they call up.
    auto *x = static_cast<grand_ob *>(object_alloc(g_grand));
    if (x)
        x->top_field = tag;
    g_log.push_back("grand_new");
    return x;
}

void *parent_new(long tag)
{
    g_log.push_back("parent_new");
    // The argument is the constructor's own class, from which the superclass is found. Passing the
    // class of the instance being built would be wrong: for a child, that class's superclass is
    // g_parent, so parent_new would call itself again and again.
    auto *x = static_cast<parent_ob *>(class_super_construct(g_parent, reinterpret_cast<void *>(tag)));
    // Each level stores its own multiple of the tag: 1 here in grand_new's field, 2 for the
    // parent, 3 for the child and 4 for the baby. A wrong or overwritten field therefore shows up
    // as a wrong number.
    if (x)
        x->parent_field = tag * 2;
    return x;
}

void *child_new(long tag)
{
    g_log.push_back("child_new");
    auto *x = static_cast<child_ob *>(class_super_construct(g_child, reinterpret_cast<void *>(tag)));
    if (x)
        x->child_field[7] = tag * 3;
    return x;
}

void *baby_new(long tag)
{
    g_log.push_back("baby_new");
    auto *x = static_cast<baby_ob *>(class_super_construct(g_baby, reinterpret_cast<void *>(tag)));
    if (x)
        x->baby_field[7] = tag * 4;
    return x;
}

// The only destructor in the chain. The three subclasses are created with a null one and take this
// over.
void grand_free(grand_ob *)
{
    g_log.push_back("grand_free");
}

void set_up_classes()
{
    // A set g_grand marks the whole chain as built. The fixture calls this before every test, and
    // the classes must be registered only once.
    if (g_grand)
        return;
    g_grand = class_new("zovtest_grand", as_method(grand_new), as_method(grand_free), sizeof(grand_ob), nullptr,
                        ATOM_DEFAULT_LONG, 0);
    class_addmethod(g_grand, as_method(grand_who), "who", ATOM_PRIVATE, 0);
    class_addmethod(g_grand, as_method(grand_only_top), "only_top", ATOM_PRIVATE, 0);
    // Two argument types here and one in the child's version, so a test can see that the parent
    // received the full type list along with the function.
    class_addmethod(g_grand, as_method(grand_hello), "hello", ATOM_LONG, ATOM_FLOAT, 0);
    class_addattr(g_grand, attr_offset_new("top", gensym("long"), 0, nullptr, nullptr, offsetof(grand_ob, top_field)));
    // Both attributes point at the same field and differ only in name and in the dontinherit mark
    // set on the next line, so that mark alone explains why subclasses lack this one.
    class_addattr(g_grand, attr_offset_new("private", gensym("long"), 0, nullptr, nullptr, offsetof(grand_ob, top_field)));
    class_attr_addattr_parse(g_grand, gensym("private"), "dontinherit", gensym("long"), 0, "1");
    class_register(gensym("nobox"), g_grand);

    g_parent = class_new("zovtest_parent", as_method(parent_new), nullptr, sizeof(parent_ob), nullptr, ATOM_DEFAULT_LONG, 0);
    // Comes after grand has its methods and attributes and before parent adds its own. The
    // parent's "who" then replaces the inherited entry and is marked as overridden.
    class_subclass(g_grand, g_parent);
    class_addmethod(g_parent, as_method(parent_who), "who", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), g_parent);

    g_child = class_new("zovtest_child", as_method(child_new), nullptr, sizeof(child_ob), nullptr, ATOM_DEFAULT_LONG, 0);
    class_subclass(g_parent, g_child);
    class_addmethod(g_child, as_method(child_who), "who", ATOM_PRIVATE, 0);
    class_addmethod(g_child, as_method(child_hello), "hello", ATOM_LONG, 0);
    class_register(gensym("nobox"), g_child);

    // Adds no methods, only a fourth constructor and a larger struct, which makes the longest
    // construction chain.
    g_baby = class_new("zovtest_baby", as_method(baby_new), nullptr, sizeof(baby_ob), nullptr, ATOM_DEFAULT_LONG, 0);
    class_subclass(g_child, g_baby);
    class_register(gensym("nobox"), g_baby);
}

class ClassInheritTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        set_up_classes();
        g_log.clear();
    }
};

// Counts the entries for one selector, starting at the second entry and stopping at the first
// without a symbol. A count of 2 would mean that an inherited entry was left beside its
// replacement.
long method_entries(t_class *c, t_symbol *s)
{
    long n = 0;
    for (messlist *m = c->c_messlist + 1; m->m_sym; ++m)
        n += m->m_sym == s;
    return n;
}

TEST_F(ClassInheritTest, subclass_takes_over_the_superclass_settings)
{
    static t_class *base = [] {
        t_class *k = class_new("zovtest_settingsbase", as_method(grand_new), as_method(grand_free), sizeof(grand_ob),
                               nullptr, 0);
        // The settings are changed before the subclass is made from this class, so that there is
        // something to hand down.
        k->c_noinlet = 1;
        k->c_flags |= CLASS_FLAG_UIOBJECT | CLASS_FLAG_NOCLEAR;
        // The field's offset merely serves as a recognisable value to compare later. No object of
        // this class is allocated in the test.
        class_obexoffset_set(k, offsetof(grand_ob, top_field));
        // The value is a function's address passed as an object pointer, not a real object. The
        // check below only compares the address after casting it back.
        class_extra_storeflags(k, gensym("originalfreefun"), reinterpret_cast<t_object *>(as_method(grand_free)),
                               CONTAINER_FLAG_DATA);
        return k;
    }();
    static t_class *sub = [] {
        // Given neither constructor nor destructor, so both have to come from base.
        t_class *k = class_new("zovtest_settingssub", nullptr, nullptr, sizeof(parent_ob), nullptr, 0);
        EXPECT_EQ(class_subclass(base, k), 0);
        return k;
    }();
    EXPECT_EQ(sub->c_superclass, base);
    EXPECT_EQ(sub->c_newmess->m_fun, as_method(grand_new)) << "it had no constructor";
    EXPECT_EQ(sub->c_freefun, as_method(grand_free)) << "nor a destructor";
    EXPECT_EQ(sub->c_noinlet, 1);
    EXPECT_EQ(sub->c_obexoffset, static_cast<t_ptr_int>(offsetof(grand_ob, top_field)));
    EXPECT_EQ(sub->c_flags, base->c_flags);
    EXPECT_EQ(class_extra_lookup(sub, gensym("originalfreefun")), reinterpret_cast<void *>(as_method(grand_free)));
    EXPECT_EQ(sub->c_size, static_cast<t_ptr_int>(sizeof(parent_ob))) << "the size stays its own";
    EXPECT_EQ(g_parent->c_newmess->m_fun, as_method(parent_new)) << "a constructor of its own stays";
}

TEST_F(ClassInheritTest, super_calls_climb_for_objects_without_attributes)
{
    // Static for the same reason as the shared chain: the classes are registered on the first run
    // and reused if the test is repeated.
    static t_class *chain[3] = {};
    if (!chain[0]) {
        method whos[3] = {as_method(grand_who), as_method(parent_who), as_method(child_who)};
        const char *names[3] = {"zovtest_compacttop", "zovtest_compactmid", "zovtest_compactlow"};
        for (int i = 0; i < 3; ++i) {
            chain[i] = class_new(names[i], nullptr, nullptr, sizeof(child_ob), nullptr, 0);
            // Only the top class is made compact by hand. The lower two take it over, as the check
            // for a missing extension table on an object of the lowest class confirms.
            if (i == 0)
                chain[i]->c_small = 1; // a short header and no extension table
            else
                class_subclass(chain[i - 1], chain[i]);
            class_addmethod(chain[i], whos[i], "who", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), chain[i]);
        }
    }
    auto *x = static_cast<t_object *>(object_alloc(chain[2]));
    // The rest of the test is only meaningful if this holds: without the table there is no place
    // for a class_stack attribute, yet the climb must log the same steps as for a full object.
    ASSERT_EQ(object_obex_get(x), nullptr);
    object_method(x, gensym("who"), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child 0", "parent 1", "grand 2"}));
    EXPECT_EQ(object_class_stack_get(x), nullptr);
    object_free(x);
}

TEST_F(ClassInheritTest, inherited_methods_answer_and_say_where_they_came_from)
{
    // The derived name is that of the direct superclass, not of the class that first defined the
    // method. The child's "only_top" therefore says zovtest_parent, although the function is
    // grand's.
    struct row {
        t_class *c;
        const char *selector;
        method expected;
        const char *derived; // "" when the class's own
        t_atom_long overridden;
    } rows[] = {
        {g_parent, "only_top", as_method(grand_only_top), "zovtest_grand", 0},
        {g_parent, "hello", as_method(grand_hello), "zovtest_grand", 0},
        {g_parent, "who", as_method(parent_who), "zovtest_grand", 1},
        {g_child, "only_top", as_method(grand_only_top), "zovtest_parent", 0},
        {g_child, "who", as_method(child_who), "zovtest_parent", 1},
        {g_child, "hello", as_method(child_hello), "zovtest_parent", 1},
    };
    for (auto &r : rows) {
        t_symbol *s = gensym(r.selector);
        messlist *m = class_fastmess(r.c, s);
        ASSERT_NE(m, nullptr) << r.selector;
        EXPECT_EQ(m->m_fun, r.expected) << r.c->c_sym->s_name << " " << r.selector;
        EXPECT_EQ(method_entries(r.c, s), 1) << "one entry for " << r.selector;
        t_object *mo = class_getmethod_object(r.c, s);
        ASSERT_NE(mo, nullptr);
        EXPECT_EQ(object_attr_getsym(mo, gensym("derived")), gensym(r.derived)) << r.c->c_sym->s_name << " " << r.selector;
        EXPECT_EQ(object_attr_getlong(mo, gensym("overridden")), r.overridden) << r.c->c_sym->s_name << " " << r.selector;
    }
    // The inherited entry carries the type list too, closed by ATOM_NONE after the two types.
    messlist *hello = class_fastmess(g_parent, gensym("hello"));
    EXPECT_EQ(hello->m_type[0], ATOM_LONG);
    EXPECT_EQ(hello->m_type[1], ATOM_FLOAT);
    EXPECT_EQ(hello->m_type[2], ATOM_NONE);
}

TEST_F(ClassInheritTest, inherited_attributes_are_copies_unless_marked_dontinherit)
{
    t_object *top = class_attr_get(g_grand, gensym("top"));
    t_object *copy = class_attr_get(g_parent, gensym("top"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, top) << "a separate copy";
    // The child's attribute differs from the parent's as well, so a copy is made at each step down
    // and not shared among the subclasses.
    EXPECT_NE(class_attr_get(g_child, gensym("top")), copy);
    EXPECT_NE(class_attr_get(g_grand, gensym("private")), nullptr);
    EXPECT_EQ(class_attr_get(g_parent, gensym("private")), nullptr);
    // The parent never received it, so it has nothing to hand on to the child.
    EXPECT_EQ(class_attr_get(g_child, gensym("private")), nullptr);
}

TEST_F(ClassInheritTest, super_construction_makes_an_instance_of_the_subclass)
{
    struct row {
        t_class *c;
        std::vector<std::string> log;
    } rows[] = {
        {g_parent, {"parent_new", "grand_new"}},
        {g_child, {"child_new", "parent_new", "grand_new"}}, // two levels up, still a child
        {g_baby, {"baby_new", "child_new", "parent_new", "grand_new"}},
    };
    for (auto &r : rows) {
        g_log.clear();
        // No atoms are passed, so ATOM_DEFAULT_LONG gives the constructors a tag of 0. The child
        // then stores 0 * 3 = 0 in its last element, which is the value checked below.
        auto *x = static_cast<grand_ob *>(object_new_typed(gensym("nobox"), r.c->c_sym, 0, nullptr));
        ASSERT_NE(x, nullptr) << r.c->c_sym->s_name;
        EXPECT_EQ(g_log, r.log);
        EXPECT_EQ(object_class(x), r.c);
        // The class being constructed is remembered only during the construction; nothing may stay
        // set afterwards.
        EXPECT_EQ(object_inheritance_class_get(), nullptr);
        if (r.c == g_child) {
            EXPECT_EQ(reinterpret_cast<child_ob *>(x)->child_field[7], 0) << "the child's own part is there";
        }
        g_log.clear();
        object_free(x);
        // A single entry is expected even for the baby, three classes below grand: an inherited
        // destructor must not run once per class.
        EXPECT_EQ(g_log, std::vector<std::string>{"grand_free"}) << "destructors up the chain";
    }
}

TEST_F(ClassInheritTest, super_construction_keeps_sizes_and_fields_of_the_subclass)
{
    // Calls the constructor directly instead of going through object_new_typed, so the super calls
    // alone must yield a baby. With the tag 5, the four levels store 5, 10, 15 and 20.
    auto *x = static_cast<baby_ob *>(baby_new(5));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_class(x), g_baby);
    EXPECT_EQ(x->base.base.base.top_field, 5);
    EXPECT_EQ(x->base.base.parent_field, 10);
    EXPECT_EQ(x->base.child_field[7], 15);
    EXPECT_EQ(x->baby_field[7], 20) << "every constructor of the chain wrote into one instance of the full size";
    object_free(x);
}

TEST_F(ClassInheritTest, super_construction_without_a_superclass_makes_nothing)
{
    // The top class has nothing to climb to, so the result is null, and grand_new is not called as
    // a fallback.
    EXPECT_EQ(class_super_construct(g_grand, reinterpret_cast<void *>(1)), nullptr);
    EXPECT_EQ(class_super_construct(nullptr), nullptr);
    EXPECT_TRUE(g_log.empty()) << "no constructor ran";
    EXPECT_EQ(object_inheritance_class_get(), nullptr);
}

TEST_F(ClassInheritTest, super_calls_climb_one_class_at_a_time)
{
    struct row {
        t_class *c;
        std::vector<std::string> log;
    } rows[] = {
        {g_child, {"child 0", "parent 1", "grand 2"}},
        {g_parent, {"parent 0", "grand 1"}},
        {g_grand, {"grand 0"}},
    };
    for (auto &r : rows) {
        auto *x = static_cast<t_object *>(object_alloc(r.c));
        g_log.clear();
        // The 1 comes from grand_who and passes through every version on the way back, so it is
        // the same wherever the climb starts.
        EXPECT_EQ(object_method(x, gensym("who"), nullptr), reinterpret_cast<void *>(1));
        EXPECT_EQ(g_log, r.log) << r.c->c_sym->s_name;
        EXPECT_EQ(object_class_stack_get(x), nullptr) << "back to none afterwards";
        EXPECT_EQ(object_attr_getlong(x, gensym("class_stack")), 0);
        object_free(x);
    }
}

TEST_F(ClassInheritTest, class_stack_is_an_invisible_thread_specific_attribute)
{
    auto *x = static_cast<t_object *>(object_alloc(g_child));
    // Sets the running class by hand, as if a parent method were executing on this child.
    ASSERT_EQ(object_class_stack_set(x, g_parent), 0);
    auto *attr = reinterpret_cast<t_attr *>(object_attr_get(x, gensym("class_stack")));
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(object_classname(attr), gensym("attribute_threadspecific"));
    EXPECT_EQ(attr->type, gensym("long"));
    EXPECT_EQ(attr->flags, ATTR_FLAG_NO_USER_SET);
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("class_stack"), gensym("invisible")), 1);
    EXPECT_EQ(object_class_stack_get(x), g_parent);

    // Starts as a real class, so a null afterwards must come from the other thread. That thread is
    // joined before the value is read.
    t_class *seen = g_child;
    std::thread([&] { seen = object_class_stack_get(x); }).join();
    EXPECT_EQ(seen, nullptr) << "another thread has its own value";

    g_log.clear();
    // An ordinary call goes by the object's own class, so child_who runs first. Its super call
    // then starts from the running class set above, g_parent, and lands in grand, skipping the
    // parent's version.
    object_method(x, gensym("who"), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child 0", "grand 1"})) << "the running class decides where super goes";
    EXPECT_EQ(object_class_stack_get(x), g_parent) << "and is put back";
    object_class_stack_set(x, nullptr);
    object_free(x);
}

TEST_F(ClassInheritTest, super_and_this_lookups_fail_with_the_errors)
{
    // The flags say whether the class above has the method and whether the class itself does. The
    // "who" row separates them: grand has the method but no superclass.
    struct row {
        t_class *c;
        const char *selector;
        bool super_found;
        bool this_found;
    } rows[] = {
        {g_child, "only_top", true, true},
        {g_grand, "who", false, true},   // no superclass
        {g_child, "nosuch", false, false},
    };
    for (auto &r : rows) {
        auto *x = static_cast<t_object *>(object_alloc(r.c));
        t_symbol *s = gensym(r.selector);
        console_capture console;
        // This lookup and the super call after it each report their own failure, so a miss gives
        // the same text twice. The lookup of the object's own method adds a third line if that
        // fails too.
        method fn = object_super_getmethod(x, s);
        void *result = object_super_method(x, s);
        void *own = object_this_method(x, s);
        std::vector<std::string> errors;
        if (!r.super_found) {
            // A failed lookup returns method_false and not null, so the caller still gets a
            // function it can call.
            EXPECT_EQ(fn, as_method(method_false)) << r.selector;
            EXPECT_EQ(result, nullptr);
            std::string text = std::string("object_super_method: no super class or method for ") + r.selector;
            errors = {text, text};
        } else {
            EXPECT_EQ(fn, as_method(grand_only_top));
            EXPECT_EQ(result, reinterpret_cast<void *>(7));
        }
        if (!r.this_found) {
            EXPECT_EQ(own, nullptr);
            errors.push_back(std::string("object_this_method: no method for ") + r.selector);
        }
        EXPECT_EQ(console.texts(), errors) << r.c->c_sym->s_name << " " << r.selector;
        for (auto &row : console.rows())
            EXPECT_EQ(row.kind, 1);
        object_free(x);
    }
}

TEST_F(ClassInheritTest, this_method_runs_the_running_class_implementation)
{
    auto *x = static_cast<t_object *>(object_alloc(g_child));
    // With no running class set, the object's own class decides, giving the child's 300. Once
    // g_grand is the running class, the same call gives 100.
    EXPECT_EQ(object_this_method(x, gensym("hello")), reinterpret_cast<void *>(300));
    object_class_stack_set(x, g_grand);
    EXPECT_EQ(object_this_method(x, gensym("hello")), reinterpret_cast<void *>(100));
    g_log.clear();
    object_this_method(x, gensym("who"), reinterpret_cast<void *>(4));
    EXPECT_EQ(g_log, std::vector<std::string>{"grand 4"}) << "no climbing";
    EXPECT_EQ(object_class_stack_get(x), g_grand) << "this_method leaves the running class alone";
    object_class_stack_set(x, nullptr);
    object_free(x);
}

TEST_F(ClassInheritTest, super_calls_on_null_objects_fail_quietly_but_reported)
{
    console_capture console;
    EXPECT_EQ(object_super_method(nullptr, gensym("who")), nullptr);
    EXPECT_EQ(object_this_method(nullptr, gensym("who")), nullptr);
    // Fails with -1 but writes nothing to the console: the two lines expected below come from the
    // two calls above.
    EXPECT_EQ(object_class_stack_set(nullptr, g_child), -1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"object_super_method: no super class or method for who",
                                                         "object_this_method: no method for who"}));
}

} // namespace
