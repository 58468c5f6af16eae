/*
 * Exercises the extension that an object carries: a table of keyed values, with a record beside it
 * for a few quick keys. The tests make throwaway classes with make_class and store values from
 * logged_value, whose free method writes to g_events. Reading g_events after a call shows which
 * values were freed, and so who owned them. Later tests cover features that keep their data in the
 * same table, such as instance methods, sticky tables and the dumpout outlet, followed by dll
 * nodes and the read-only marking of tables.
 */
#include "core/object/instances/obex.h"

#include "core/object/instances/object.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;

namespace {

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Filled by free_logged and emptied before each test, so the order of entries is the order of
// freeing.
std::vector<std::string> g_events;

// The header must be first. The obex field gives classes a place to point c_obexoffset at, and n
// carries a number that identifies the instance.
struct test_object {
    t_object ob;
    hashtab *obex;
    t_atom_long n;
};

// Classes live as long as the program, like every class.
t_class *s_classes[128];
// Taken modulo 128 on use, so the 129th class goes into slot 0. Just the stored pointer is
// overwritten; the class itself lives on.
size_t s_nclasses = 0;
int s_serial = 0;

// The serial number keeps class names apart when several tests pass the same base, as in "owner_4"
// and "owner_5".
t_class *make_class(const char *base, method mfree = nullptr)
{
    std::string name = std::string(base) + "_" + std::to_string(++s_serial);
    t_class *c = class_new(name.c_str(), nullptr, mfree, sizeof(test_object), nullptr, 0);
    s_classes[s_nclasses++ % 128] = c;
    return c;
}

// Runs as the class's free method, while the instance's memory can still be read.
void free_logged(test_object *x)
{
    g_events.push_back("freed " + std::to_string(x->n));
}

t_object *logged_value(t_atom_long n)
{
    // Made at the first call and not at static initialisation, because class_new needs the kernel
    // that the fixture starts.
    static t_class *c = make_class("logged", as_method(free_logged));
    auto *x = static_cast<test_object *>(object_alloc(c));
    x->n = n;
    return &x->ob;
}

t_object *new_object(t_class *c)
{
    return static_cast<t_object *>(object_alloc(c));
}

class ObexTest : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { g_events.clear(); }
};

TEST_F(ObexTest, the_table_is_placed_where_the_class_says)
{
    // A positive offset is a byte position in the instance, zero means the first inlet and a
    // negative one means no table. A compact class has none, even with offset zero.
    struct row {
        const char *what;
        bool compact;
        long offset;
        bool has_table;
        bool on_inlet;
    };
    const row rows[] = {
        {"offset inside the instance", false, offsetof(test_object, obex), true, false},
        {"first inlet of an ordinary class", false, 0, true, true},
        {"negative offset", false, -1, false, false},
        {"compact class", true, 0, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_class *c = make_class("placed");
        // Both fields are set before the first instance is made, so that the object is handled by
        // these settings from the start.
        c->c_small = r.compact;
        c->c_obexoffset = r.offset;
        auto *x = reinterpret_cast<test_object *>(new_object(c));
        hashtab *t = object_obex_enforce(x);
        EXPECT_EQ(t != nullptr, r.has_table);
        EXPECT_EQ(object_obex_get(x), t);
        t_object *v = logged_value(1);
        // A successful store passes the value to the object; after a failed one it still belongs
        // to the test.
        EXPECT_EQ(object_obex_store(x, gensym("k"), v), r.has_table ? ERR_NONE : ERR_FAILED);
        if (r.offset > 0) {
            EXPECT_EQ(x->obex, t);
        }
        // Here the table hangs on a placeholder that heads the inlet list, with a link back to its
        // owner.
        if (r.on_inlet) {
            auto *head = static_cast<obex_inlet *>(x->ob.o_inlet);
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(object_class(head), obex_container_class());
            EXPECT_EQ(object_classname(head), gensym("obex_container"));
            EXPECT_EQ(head->i_owner, &x->ob);
            EXPECT_EQ(head->i_next, nullptr);
            EXPECT_EQ(head->i_obex, t);
        } else if (!r.compact) {
            EXPECT_EQ(x->ob.o_inlet, nullptr);
        }
        // With this, the value is freed once in each row, either here or along with the object.
        if (!r.has_table)
            object_free(v);
        object_free(x);
        EXPECT_EQ(g_events, (std::vector<std::string>{"freed 1"})) << "owned values go with the object";
        g_events.clear();
    }
}

TEST_F(ObexTest, quick_keys_live_in_the_record_and_other_keys_in_the_table)
{
    t_object *x = new_object(make_class("keys"));
    t_object *v = logged_value(7);
    // Three keys live in the record alone, "attributes" and "time" in both places, and an ordinary
    // key in the table alone.
    struct row {
        const char *key;
        bool in_table;
        bool in_record;
    };
    const row rows[] = {
        {"#P", false, true}, {"#B", false, true}, {"#S", false, true},
        {"attributes", true, true}, {"time", true, true}, {"other", true, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.key);
        t_symbol *key = gensym(r.key);
        // Stored as a reference, so chucking does not free it and one value can serve all the
        // rows.
        EXPECT_EQ(object_obex_storeflags(x, key, v, CONTAINER_FLAG_REF), ERR_NONE);
        t_object *found = nullptr;
        EXPECT_EQ(object_obex_lookup(x, key, &found), ERR_NONE);
        EXPECT_EQ(found, v);
        void *raw = nullptr;
        // Asks the table directly, as object_obex_lookup would also find what is held in the
        // record.
        EXPECT_EQ(hashtab_lookup(object_obex_get(x), key, &raw), r.in_table ? ERR_NONE : ERR_FAILED);
        t_obex_record *rec = object_obex_record(x);
        t_object *words[] = {rec->patcher, rec->box, rec->scheduler, reinterpret_cast<t_object *>(rec->attributes),
                             static_cast<t_object *>(rec->time)};
        // At most one slot may hold the value. Since the rows share it, a slot that an earlier
        // chuck failed to clear would push the count to 2.
        int hits = 0;
        for (t_object *w : words)
            hits += w == v;
        EXPECT_EQ(hits, r.in_record ? 1 : 0);
        EXPECT_EQ(object_obex_chuck(x, key), ERR_NONE);
        // A record slot always exists, so its key is still found with a null value; a key with no
        // slot is reported as missing.
        EXPECT_EQ(object_obex_lookup(x, key, &found), r.in_record ? ERR_NONE : ERR_FAILED);
        EXPECT_EQ(found, nullptr) << "a chucked value is not found again";
    }
    object_free(x);
    EXPECT_TRUE(g_events.empty()) << "values stored as references stay";
    object_free(v);
}

TEST_F(ObexTest, lookups_without_a_value_or_a_table)
{
    t_class *c = make_class("lookups");
    t_object *bare = new_object(c);
    t_object *with = new_object(c);
    object_obex_enforce(with);
    struct row {
        const char *what;
        t_object *x;
        const char *key;
        t_zov_err expected;
    };
    // The first row succeeds although nothing was stored, so callers have to test the value and
    // not just the result code.
    const row rows[] = {
        {"quick key never stored", with, "#B", ERR_NONE},
        {"missing key", with, "nothing", ERR_FAILED},
        {"object without a table", bare, "#B", ERR_FAILED},
        {"null object", nullptr, "#B", ERR_FAILED},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // A non-null start shows that the lookup writes null even when it fails.
        t_object *found = reinterpret_cast<t_object *>(1);
        EXPECT_EQ(object_obex_lookup(r.x, gensym(r.key), &found), r.expected);
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(object_obex_get(bare), nullptr) << "lookups make no table";
    object_free(bare);
    object_free(with);
}

TEST_F(ObexTest, numbers_and_symbols_are_plain_values)
{
    t_object *x = new_object(make_class("plain"));
    EXPECT_EQ(object_obex_storelong(x, gensym("n"), -5), ERR_NONE);
    EXPECT_EQ(object_obex_storesym(x, gensym("s"), gensym("value")), ERR_NONE);
    t_atom_long n = 0;
    t_symbol *s = nullptr;
    EXPECT_EQ(object_obex_lookuplong(x, gensym("n"), &n), ERR_NONE);
    EXPECT_EQ(object_obex_lookupsym(x, gensym("s"), &s), ERR_NONE);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(s, gensym("value"));
    // The flag marks the entry as data, which keeps the table from treating -5 as an object
    // pointer when it is freed.
    EXPECT_EQ(hashtab_getkeyflags(object_obex_get(x), gensym("n")), CONTAINER_FLAG_DATA);
    object_free(x); // freeing a plain value would crash here
}

TEST_F(ObexTest, storing_on_a_bad_object_reports_and_stores_nothing)
{
    t_object *x = new_object(make_class("bad"));
    // Any value other than OB_MAGIC makes the header invalid. It is put back below, because
    // object_obex_get and object_free need a valid object.
    x->o_magic = 3;
    char text[64];
    // %x takes an unsigned int, so just the low 32 bits of the address appear: 0x7f0012345678 is
    // printed as 12345678.
    std::snprintf(text, sizeof text, "object_class_internal: bad object %x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(x)));
    console_capture cap;
    EXPECT_EQ(object_obex_store(x, gensym("k"), nullptr), ERR_FAILED);
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{POST_KIND_ERROR, 7, nullptr, "", text}}));
    EXPECT_EQ(x->o_inlet, nullptr);
    x->o_magic = OB_MAGIC;
    EXPECT_EQ(object_obex_get(x), nullptr);
    object_free(x);
}

TEST_F(ObexTest, a_first_inlet_keeps_its_table)
{
    t_class *c = make_class("sneaky");
    t_object *x = new_object(c);
    hashtab *first = hashtab_new(7);
    hashtab *second = hashtab_new(7);
    EXPECT_EQ(object_obex_set_sneaky(x, nullptr, nullptr), ERR_NONE);
    EXPECT_EQ(x->o_inlet, nullptr) << "no placeholder for no table";
    EXPECT_EQ(object_obex_set(x, first), ERR_NONE);
    EXPECT_EQ(object_obex_get(x), first);
    // Setting the table that is already there is no conflict; a different one is refused below and
    // the first stays.
    EXPECT_EQ(object_obex_set(x, first), ERR_NONE);
    std::string text = std::string("object_obex_set_sneaky: already existing outlet object hashtab for ") + c->c_sym->s_name;
    console_capture cap;
    EXPECT_EQ(object_obex_set(x, second), ERR_FAILED);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{text}));
    EXPECT_EQ(object_obex_get(x), first);

    t_class *compact = make_class("compact_set");
    compact->c_small = 1;
    t_object *y = new_object(compact);
    EXPECT_EQ(object_obex_set(y, second), ERR_FAILED);
    EXPECT_EQ(object_obex_set(nullptr, second), ERR_FAILED);
    object_free(y);
    // Each attempt to set this table was refused, so it never changed hands and is freed here. The
    // first one belongs to x.
    object_free(second);
    object_free(x); // a table set from outside has no record: freed as a table
}

TEST_F(ObexTest, freeing_the_extension_keeps_the_dumpout_patcher_and_box)
{
    t_object *x = new_object(make_class("owner"));
    object_obex_store(x, gensym("dumpout"), logged_value(1));
    object_obex_store(x, gensym("#P"), logged_value(2));
    object_obex_store(x, gensym("#B"), logged_value(3));
    object_obex_store(x, gensym("owned"), logged_value(4));
    // The pointers are fetched before the extension goes, since afterwards there is no table to
    // find them in and the test still has to free them.
    t_object *dumpout = nullptr, *patcher = nullptr, *box = nullptr;
    object_obex_lookup(x, gensym("dumpout"), &dumpout);
    object_obex_lookup(x, gensym("#P"), &patcher);
    object_obex_lookup(x, gensym("#B"), &box);

    // Of the four values just "owned" goes. The other three are left to whoever holds them, here
    // the test.
    object_obex_free_internal(x);
    EXPECT_EQ(g_events, (std::vector<std::string>{"freed 4"}));
    EXPECT_EQ(object_obex_get(x), nullptr);
    EXPECT_TRUE(object_valid(dumpout));
    object_free(x);
    for (t_object *v : {dumpout, patcher, box})
        object_free(v);
}

// The same keys put straight into the table (beside the record) are kept
// too, whichever slot they share with a value that goes.
TEST_F(ObexTest, freeing_the_extension_keeps_those_keys_stored_straight_in_its_table)
{
    t_object *x = new_object(make_class("owner"));
    object_obex_store(x, gensym("owned"), logged_value(1));
    hashtab *t = object_obex_get(x);
    ASSERT_NE(t, nullptr);
    std::vector<t_object *> kept;
    for (const char *key : {"dumpout", "#P", "#B"}) {
        // The size is read before the push, so the values are numbered 2, 3 and 4, and 1 is left
        // for the "owned" one.
        kept.push_back(logged_value(static_cast<int>(kept.size()) + 2));
        // Storing through the table leaves the record's slots untouched, so these keys must be
        // recognised in the table itself.
        ASSERT_EQ(hashtab_store(t, gensym(key), kept.back()), ERR_NONE) << key;
    }

    object_obex_free_internal(x);
    EXPECT_EQ(g_events, (std::vector<std::string>{"freed 1"}));
    for (t_object *v : kept) {
        EXPECT_TRUE(object_valid(v));
        object_free(v);
    }
    object_free(x);
}

TEST_F(ObexTest, needs_clock_purge_flag)
{
    t_class *compact = make_class("noobex");
    compact->c_small = 1;
    t_object *x = new_object(make_class("purge"));
    t_object *y = new_object(compact);
    // The object has no extension yet, so setting the flag has to create one. The compact object
    // can't have one, which is why the same call fails for it.
    EXPECT_EQ(object_obex_needsschedpurge_set(x, 1), ERR_NONE);
    EXPECT_EQ(object_obex_record(x)->flags, static_cast<t_ptr_uint>(OBEX_FLAG_PURGECLOCKS));
    EXPECT_EQ(object_obex_needsschedpurge_set(x, 0), ERR_NONE);
    EXPECT_EQ(object_obex_record(x)->flags, 0u);
    EXPECT_EQ(object_obex_needsschedpurge_set(y, 1), ERR_FAILED);
    object_free(x);
    object_free(y);
}

t_atom_long g_called = 0;
void instance_int(t_object *, t_atom_long n) { g_called = n; }
// Doubling tells the replacement from the first method: 21 arrives as 42 instead of 21.
void instance_int_doubled(t_object *, t_atom_long n) { g_called = 2 * n; }

TEST_F(ObexTest, instance_methods)
{
    t_class *c = make_class("instance");
    t_object *x = new_object(c);
    t_object *other = new_object(c);
    t_symbol *in1 = gensym("in1");
    t_atom one;
    atom_setlong(&one, 21);

    EXPECT_EQ(object_addmethod(x, as_method(instance_int), "in1", ATOM_LONG, 0), ERR_NONE);
    // The flag is set on the class and so seen by its other instances, while the method itself
    // stays with x.
    EXPECT_TRUE(c->c_flags & CLASS_FLAG_INSTANCE_METHODS);
    // Instance methods are kept in a table of their own, stored in the extension under "methods".
    t_object *methods = nullptr;
    ASSERT_EQ(object_obex_lookup(x, gensym("methods"), &methods), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(reinterpret_cast<hashtab *>(methods)), 1);
    g_called = 0;
    typedmess(x, in1, 1, &one);
    EXPECT_EQ(g_called, 21);

    EXPECT_EQ(object_addmethod(x, as_method(instance_int_doubled), "in1", ATOM_LONG, 0), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(reinterpret_cast<hashtab *>(methods)), 1) << "the earlier one is replaced";
    typedmess(x, in1, 1, &one);
    EXPECT_EQ(g_called, 42);
    EXPECT_EQ(object_getmethod_object(other, in1), nullptr) << "other instances keep the class's methods";

    // Fetched before chucking, which drops the method from the table without freeing it; from then
    // on the test owns it. Deleting, used on "in2" below, leaves nothing to free.
    t_object *kept = object_getmethod_object(x, in1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(object_chuckmethod(x, in1), ERR_NONE);
    EXPECT_EQ(object_getmethod_object(x, in1), nullptr);
    EXPECT_TRUE(object_valid(kept)) << "chucking does not free";
    object_free(kept);

    object_addmethod(x, as_method(instance_int), "in2", ATOM_LONG, 0);
    EXPECT_EQ(object_deletemethod(x, gensym("in2")), ERR_NONE);
    EXPECT_EQ(object_getmethod_object(x, gensym("in2")), nullptr);

    // An object with no such method gives ERR_FAILED, while a null object or name gives
    // ERR_BAD_POINTER.
    EXPECT_EQ(object_deletemethod(other, in1), ERR_FAILED);
    EXPECT_EQ(object_chuckmethod(other, in1), ERR_FAILED);
    EXPECT_EQ(object_deletemethod(nullptr, in1), ERR_BAD_POINTER);
    EXPECT_EQ(object_deletemethod(x, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(object_addmethod(nullptr, as_method(instance_int), "in1", ATOM_LONG, 0), ERR_BAD_POINTER);
    object_free(x);
    object_free(other);
}

TEST_F(ObexTest, sticky_tables)
{
    t_object *x = new_object(make_class("sticky"));
    t_symbol *kind = gensym("sticky_attr");
    // The first call makes a table under the kind and the second adds to it. The table owns the
    // values, as the freed entries below show.
    EXPECT_EQ(object_sticky(x, kind, gensym("a"), logged_value(1)), ERR_NONE);
    EXPECT_EQ(object_sticky(x, kind, gensym("b"), logged_value(2)), ERR_NONE);
    t_object *table = nullptr;
    ASSERT_EQ(object_obex_lookup(x, kind, &table), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(reinterpret_cast<hashtab *>(table)), 2);

    EXPECT_EQ(object_sticky_clear(x, kind, gensym("a")), ERR_NONE);
    EXPECT_EQ(g_events, (std::vector<std::string>{"freed 1"}));
    // "all" is not looked up as a name: it clears what is left and removes the table itself, so
    // the kind is no longer found.
    EXPECT_EQ(object_sticky_clear(x, kind, gensym("all")), ERR_NONE);
    EXPECT_EQ(g_events, (std::vector<std::string>{"freed 1", "freed 2"}));
    EXPECT_EQ(object_obex_lookup(x, kind, &table), ERR_FAILED);

    EXPECT_EQ(object_sticky_clear(x, kind, nullptr), ERR_FAILED);
    EXPECT_EQ(object_sticky(x, kind, nullptr, x), ERR_BAD_POINTER);
    EXPECT_EQ(object_sticky(nullptr, kind, gensym("a"), x), ERR_BAD_POINTER);
    object_free(x);
}

std::vector<std::string> g_sent;

// Joins the message name and its arguments as numbers, so "size" with 1 and 2 is recorded as "size
// 1 2".
void *record_anything(t_object *, t_symbol *s, long ac, t_atom *av)
{
    std::string text = s->s_name;
    for (long i = 0; i < ac; ++i)
        text += " " + std::to_string(atom_getlong(av + i));
    g_sent.push_back(text);
    return nullptr;
}

TEST_F(ObexTest, dumpout_sends_through_the_stored_outlet)
{
    t_class *outlet_like = make_class("outlet_like");
    class_addmethod(outlet_like, as_method(record_anything), "anything", ATOM_VARARGS, 0);
    t_object *out = new_object(outlet_like);
    t_object *x = new_object(make_class("dumper"));
    t_atom av[2];
    atom_setlong(av, 1);
    atom_setlong(av + 1, 2);
    // Fails because no outlet has been stored under "dumpout" yet.
    EXPECT_EQ(object_obex_dumpout(x, gensym("size"), 2, av), ERR_FAILED);
    // Held as a reference, so freeing x leaves the outlet for the test to free.
    object_obex_storeflags(x, gensym("dumpout"), out, CONTAINER_FLAG_REF);
    g_sent.clear();
    EXPECT_EQ(object_obex_dumpout(x, gensym("size"), 2, av), ERR_NONE);
    EXPECT_EQ(g_sent, (std::vector<std::string>{"size 1 2"}));
    object_free(x);
    object_free(out);
}

// The sum shows that all three arguments arrived, 1 + 2 + 3 = 6, and returning x lets the test
// check that the result is passed back.
void *notify_three(test_object *x, void *a, void *b, void *c)
{
    x->n = reinterpret_cast<t_ptr_int>(a) + reinterpret_cast<t_ptr_int>(b) + reinterpret_cast<t_ptr_int>(c);
    return x;
}

TEST_F(ObexTest, dll_nodes_link_and_unlink)
{
    t_dll *a = dll_new(nullptr);
    // A new node goes right behind the one given, ahead of its old successor. That is why c is
    // made before b to get the order a, b, c.
    t_dll *c = dll_new(a);
    t_dll *b = dll_new(a); // between a and c
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(object_classname(a), gensym("dll"));
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("dll")), nullptr) << "the class is not registered";
    EXPECT_EQ(a->d_prev, nullptr);
    EXPECT_EQ(a->d_next, b);
    EXPECT_EQ(b->d_prev, a);
    EXPECT_EQ(b->d_next, c);
    EXPECT_EQ(c->d_prev, b);
    EXPECT_EQ(c->d_next, nullptr);
    EXPECT_EQ(b->d_x1, nullptr);
    EXPECT_EQ(b->d_flags, 0);

    // Freeing a node joins its neighbours. Freeing the head then leaves c with no previous node,
    // not with a pointer to freed memory.
    object_free(b);
    EXPECT_EQ(a->d_next, c);
    EXPECT_EQ(c->d_prev, a);
    object_free(a);
    EXPECT_EQ(c->d_prev, nullptr);

    t_class *listener = make_class("listener");
    class_addmethod(listener, as_method(notify_three), "changed", ATOM_PRIVATE, 0);
    auto *target = reinterpret_cast<test_object *>(new_object(listener));
    // The message name does two jobs: it is the key under which the node keeps its listener and
    // the method that is called on it.
    object_obex_storeflags(c, gensym("changed"), &target->ob, CONTAINER_FLAG_REF);
    EXPECT_EQ(dll_notify(&c->d_ob, gensym("changed"), reinterpret_cast<void *>(1), reinterpret_cast<void *>(2),
                         reinterpret_cast<void *>(3)),
              target);
    EXPECT_EQ(target->n, 6);
    // With no listener under the name the result is -1 cast to a pointer, so a test for null would
    // not catch it.
    EXPECT_EQ(dll_notify(&c->d_ob, gensym("missing"), nullptr, nullptr, nullptr), reinterpret_cast<void *>(-1));
    object_free(c);
    object_free(target);
}

TEST_F(ObexTest, readonly_marks_the_tables_under_an_object)
{
    t_object *x = new_object(make_class("frozen"));
    // The chain is x's own table, then inner, then deeper, so the last check passes just if the
    // marking goes on below the first level.
    hashtab *inner = hashtab_new(3);
    hashtab *deeper = hashtab_new(3);
    hashtab_store(inner, gensym("deeper"), deeper);
    hashtab_storelong(inner, gensym("number"), 0x1234); // never read as an object
    object_obex_store(x, gensym("inner"), reinterpret_cast<t_object *>(inner));

    obex_recursive_readonly_cb(x);
    EXPECT_EQ(object_obex_get(x)->h_readonly, 1);
    EXPECT_EQ(inner->h_readonly, 1);
    EXPECT_EQ(deeper->h_readonly, 1);

    hashtab *alone = hashtab_new(3);
    // A table may also be passed directly, and is then marked itself.
    obex_recursive_readonly_cb(reinterpret_cast<t_object *>(alone));
    EXPECT_EQ(alone->h_readonly, 1);
    object_free(alone);
    object_free(x);
}

}
