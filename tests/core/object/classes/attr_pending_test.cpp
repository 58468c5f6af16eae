/*
 * Checks that the attributes of an attribute can wait as plain declarations until something needs
 * them as objects, and that reads answer the same either way. Many tests build two classes from
 * one table, one with its attributes made at once and one that holds declarations, and compare the
 * same reads as text. Some reads turn declarations into made attributes, so the order of reads
 * within a test matters, and holds_declarations is asked in between to see which state applies.
 * Declarations can also come as a shared description given to a class in one piece. The last tests
 * cover extension accessors and the process-wide note that a default name was seen.
 */
#include "core/object/classes/attr_pending.h"

#include "core/object/classes/attr.h"
#include "core/object/classes/attr_declare.h"
#include "core/object/classes/object_attr.h"
#include "core/object/instances/object.h"
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::atoms_text_of;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The object header must come first, so that a pointer to the struct is also a pointer to the
// object; the "width" attribute reaches its field by offset.
struct owner_ob {
    t_object ob;
    t_atom_long width;
};

// What a class attribute's attributes are declared with, in order: a name
// declared twice keeps its last value; some values read back converted, or
// under a flag, and only the made attribute can answer those.
struct declared {
    const char *name;
    t_symbol *type;
    long flags;
    // Parsed into atoms, so one text can hold several values: "0. 0. 1. 2" gives four, and quotes
    // keep two words together as one symbol.
    const char *text;
};

// Built on the first call, which comes from inside a test and so after kernel_init, not during
// static initialisation.
const std::vector<declared> &declarations()
{
    // Other tests cut this table by row index, so adding or moving rows shifts what their runs
    // contain. label is both the first and the last row, so whenever the table is split in two,
    // its two declarations land in different runs.
    static const std::vector<declared> rows = {
        {"label", _sym_symbol, 0, "Width"},
        {"style", _sym_symbol, 0, "onoff"},
        {"default", _sym_atom, 0, "0. 0. 1. 2"},
        {"save", _sym_long, 0, "1"},
        {"enumvals", _sym_atom, 0, "left \"far right\" 3"},
        {"paint", _sym_char, 0, "1"},
        {"wrapped", _sym_char, 0, "300"},
        {"min", _sym_float32, 0, "0.1"},
        {"units", _sym_symbol, 0, "12"},
        {"truncated", _sym_long, 0, "3.7"},
        {"flagged", _sym_long, 0x10000000, "1"},
        {"empty", _sym_symbol, 0, ""},
        {"label", _sym_symbol, 0, "\"Cell Width\""},
    };
    return rows;
}

// Names whose values the declarations answer, one not declared among them.
const char *const k_declared_reads[] = {"label", "style", "default", "save", "enumvals", "paint", "nosuch"};
// Names only the made attributes answer: values that read back converted,
// one under a flag, an empty one.
const char *const k_made_reads[] = {"wrapped", "min", "units", "truncated", "flagged", "empty"};

// Counts up for every class built by the fixture, so that each gets a name of its own.
int g_serial = 0;

class declared_attributes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // A class with one attribute "width", its attributes declared as the
    // table says. Made at once: the first is added as a made object, after
    // which the attribute has a table and every declaration is made.
    t_class *new_class(bool made_at_once)
    {
        std::string name = "l1_declared_" + std::to_string(++g_serial);
        t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(owner_ob), nullptr, 0);
        // "width" has to be in the class before the loop, since each declaration finds it there by
        // name.
        class_addattr(c, attr_offset_new("width", _sym_long, 0, nullptr, nullptr, offsetof(owner_ob, width)));
        bool first = true;
        for (const declared &d : declarations()) {
            if (first && made_at_once) {
                long ac = 0;
                t_atom *av = nullptr;
                atom_setparse(&ac, &av, d.text);
                EXPECT_EQ(class_attr_addattr(c, sym("width"), attribute_new_atoms(d.name, d.type, d.flags, ac, av)),
                          ERR_NONE);
                sysmem_freeptr(av);
            } else {
                EXPECT_EQ(class_attr_addattr_parse(c, sym("width"), d.name, d.type, d.flags, d.text), ERR_NONE);
            }
            first = false;
        }
        return c;
    }

    // A class whose "width" declares the table's rows in runs: a run of its
    // own declarations or a run given as one shared description.
    struct run {
        bool shared;
        // A half-open range of rows in declarations(): begin is included, end is not.
        size_t begin, end;
    };

    static const attr_pending_shared *description_of(size_t begin, size_t end)
    {
        std::vector<std::vector<t_atom>> values; // copied by the description
        std::vector<attr_pending_item> items;
        for (size_t i = begin; i < end; ++i) {
            const declared &d = declarations()[i];
            long ac = 0;
            t_atom *av = nullptr;
            atom_setparse(&ac, &av, d.text);
            values.emplace_back(av, av + ac);
            sysmem_freeptr(av);
            // The atom pointer stays valid while values grows: a reallocation moves the inner
            // vectors, and a moved vector keeps its heap buffer. The pointers have to last until
            // the description is made below.
            items.push_back({sym(d.name), d.type, d.flags, ac, values.back().data()});
        }
        return kept(attr_pending_shared_new(items.data(), static_cast<long>(items.size())));
    }

    // Descriptions are kept for good by whoever makes them.
    static const attr_pending_shared *kept(const attr_pending_shared *d)
    {
        // Allocated and not deleted, so the list outlives the tests and still refers to each
        // description when the process ends.
        static auto *const all = new std::vector<const attr_pending_shared *>;
        all->push_back(d);
        return d;
    }

    // Applies the runs in the order given, so a name in a later run is declared after the same
    // name in an earlier one. An empty list gives a class whose "width" has no declarations at
    // all, which some tests use as a starting point.
    t_class *new_class_of_runs(const std::vector<run> &runs)
    {
        std::string name = "l1_shared_" + std::to_string(++g_serial);
        t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(owner_ob), nullptr, 0);
        class_addattr(c, attr_offset_new("width", _sym_long, 0, nullptr, nullptr, offsetof(owner_ob, width)));
        for (const run &r : runs) {
            if (r.shared) {
                const attr_pending_shared *d = description_of(r.begin, r.end);
                // Reported but not fatal; the null would then go on to the call below.
                EXPECT_NE(d, nullptr);
                EXPECT_EQ(class_attr_addattr_shared(c, sym("width"), d), ERR_NONE);
                continue;
            }
            for (size_t i = r.begin; i < r.end; ++i) {
                const declared &d = declarations()[i];
                EXPECT_EQ(class_attr_addattr_parse(c, sym("width"), d.name, d.type, d.flags, d.text), ERR_NONE);
            }
        }
        return c;
    }

    static t_object *width(t_class *c) { return class_attr_get(c, sym("width")); }

    // Asking must not make the attributes, since the tests call this between reads to see whether
    // a read did.
    static bool holds_declarations(t_class *c) { return attr_pending_holds(width(c), object_class_of(width(c))); }
};

// Every read that answers from the declarations, as text.
std::string value_reads(t_class *c, const char *name)
{
    t_object *attr = class_attr_get(c, sym("width"));
    std::string out;
    long ac = 0;
    t_atom *av = nullptr;
    // With no buffer supplied, the getter provides the memory. The error code goes into the text
    // as well, so two classes have to agree on failures and not just on values.
    t_zov_err err = object_attr_getvalueof(attr, sym(name), &ac, &av);
    out += std::to_string(err) + ":" + atoms_text_of(ac, av);
    sysmem_freeptr(av);
    // Into a buffer of one, as the one-value reads use.
    t_atom one;
    // Preset, so that a read which leaves the buffer alone shows as -1 on both sides instead of as
    // an uninitialised atom.
    atom_setlong(&one, -1);
    ac = 1;
    av = &one;
    err = object_attr_getvalueof(attr, sym(name), &ac, &av);
    out += " | " + std::to_string(err) + ":" + atoms_text_of(ac, av);
    // The getter may point av at memory of its own, for instance when the value has more atoms
    // than the buffer. That memory is freed here; the atom on the stack must not be.
    if (av != &one)
        sysmem_freeptr(av);
    ac = 0;
    av = nullptr;
    err = class_attr_attr_getvalueof(c, sym("width"), sym(name), &ac, &av);
    out += " | " + std::to_string(err) + ":" + atoms_text_of(ac, av);
    sysmem_freeptr(av);
    // Null when there is no symbol to give, as after a deletion, so it is replaced by a fixed text
    // before a string is built from it.
    t_symbol *s = object_attr_getsym(attr, sym(name));
    out += " | " + std::string(s ? s->s_name : "(null)");
    out += " | " + std::to_string(object_attr_getlong(attr, sym(name)));
    out += " | " + std::string(attr_attr_present(attr, sym(name)) ? "present" : "absent");
    return out;
}

// What only the made attributes answer: their names in table order, and
// each one's class and flags.
std::string table_reads(t_class *c)
{
    t_object *attr = class_attr_get(c, sym("width"));
    std::string out;
    long n = 0;
    t_symbol **names = nullptr;
    // Listing the names needs the table, so on a class that still holds declarations this call
    // makes them.
    EXPECT_EQ(object_attr_getnames(attr, &n, &names), ERR_NONE);
    for (long i = 0; i < n; ++i) {
        t_object *a = class_attr_attr_get(c, sym("width"), names[i]);
        // A name that is listed but cannot be fetched shows as "(none)" with flags -1, so the
        // mismatch appears in the comparison instead of crashing the test.
        out += std::string(names[i]->s_name) + "/" + (a ? object_classname(a)->s_name : "(none)") + "/" +
               std::to_string(a ? attr_getflags(reinterpret_cast<t_attr *>(a)) : -1) + " ";
    }
    // Frees the array alone; the symbols it points to are interned and belong to the kernel.
    sysmem_freeptr(names);
    return out;
}

TEST_F(declared_attributes, answer_as_made_ones_before_and_after_the_first_look)
{
    t_class *made = new_class(true);
    t_class *lazy = new_class(false);
    // Both states are asserted first: if the two classes started out alike, the comparisons below
    // would prove nothing.
    ASSERT_FALSE(holds_declarations(made));
    ASSERT_TRUE(holds_declarations(lazy));

    // Reads of declared values and of names not declared make nothing.
    for (const char *name : k_declared_reads)
        EXPECT_EQ(value_reads(lazy, name), value_reads(made, name)) << name;
    EXPECT_TRUE(holds_declarations(lazy));

    // A value only the made attribute answers makes them all.
    EXPECT_EQ(value_reads(lazy, "wrapped"), value_reads(made, "wrapped"));
    EXPECT_FALSE(holds_declarations(lazy));
    EXPECT_EQ(table_reads(lazy), table_reads(made));
    // The same names again, this time answered by made attributes on both sides; the switch must
    // not change any answer.
    for (const char *name : k_declared_reads)
        EXPECT_EQ(value_reads(lazy, name), value_reads(made, name)) << name;
    for (const char *name : k_made_reads)
        EXPECT_EQ(value_reads(lazy, name), value_reads(made, name)) << name;
}

TEST_F(declared_attributes, the_table_lists_them_in_declaration_order)
{
    t_class *made = new_class(true);
    t_class *lazy = new_class(false);
    // The listing is the first look at the lazy class here, so it has to make the attributes
    // itself and get their order right, with label declared twice.
    EXPECT_EQ(table_reads(lazy), table_reads(made));
    EXPECT_FALSE(holds_declarations(lazy));
    for (const char *name : k_made_reads)
        EXPECT_EQ(value_reads(lazy, name), value_reads(made, name)) << name;
}

TEST_F(declared_attributes, every_way_to_the_table_makes_them_first)
{
    // One way of reaching the table and the code that takes it. The lambdas capture nothing, so
    // they convert to plain function pointers.
    struct look {
        const char *what;
        void (*run)(t_class *c);
    };
    const look looks[] = {
        {"an attribute of it by pointer",
         [](t_class *c) { EXPECT_NE(class_attr_attr_get(c, sym("width"), sym("style")), nullptr); }},
        {"a value only the made one answers",
         [](t_class *c) { EXPECT_EQ(object_attr_getlong(width(c), sym("truncated")), 3); }},
        {"its extension table", [](t_class *c) { EXPECT_NE(object_obex_get(width(c)), nullptr); }},
        {"a write", [](t_class *c) {
             // The new value must win over the declared "onoff", also when it is read back
             // afterwards.
             EXPECT_EQ(object_attr_setsym(width(c), sym("style"), sym("text")), ERR_NONE);
             EXPECT_EQ(object_attr_getsym(width(c), sym("style")), sym("text"));
         }},
        {"an attribute added as an object", [](t_class *c) {
             // Adding an object gives the attribute a table. The declared label must still be
             // there afterwards, with its last value.
             EXPECT_EQ(class_attr_addattr(c, sym("width"), attribute_new_sym("hint", _sym_symbol, 0, sym("h"))),
                       ERR_NONE);
             EXPECT_EQ(object_attr_getsym(width(c), sym("label")), sym("Cell Width"));
         }},
        {"a deletion", [](t_class *c) {
             // The declaration must not bring the deleted name back: label reads as null, while
             // its neighbour style keeps its value.
             EXPECT_EQ(object_deleteattr(width(c), sym("label")), ERR_NONE);
             EXPECT_EQ(object_attr_getsym(width(c), sym("label")), nullptr);
             EXPECT_EQ(object_attr_getsym(width(c), sym("style")), sym("onoff"));
         }},
        {"a clone", [](t_class *c) {
             t_object *copy = object_clone(width(c));
             ASSERT_NE(copy, nullptr);
             EXPECT_EQ(object_attr_getsym(copy, sym("label")), sym("Cell Width"));
             EXPECT_EQ(object_attr_getsym(copy, sym("style")), sym("onoff"));
             // The copy has made attributes of its own and takes over no waiting declarations.
             EXPECT_FALSE(attr_pending_holds(copy, object_class_of(copy)));
             object_free(copy);
             // Read after the copy is freed, so attributes shared between the two would show up
             // here.
             EXPECT_EQ(object_attr_getsym(width(c), sym("label")), sym("Cell Width"));
         }},
    };
    for (const look &l : looks) {
        // A new class for each way, because once the attributes are made there is no first look
        // left to test.
        t_class *c = new_class(false);
        ASSERT_TRUE(holds_declarations(c)) << l.what;
        l.run(c);
        EXPECT_FALSE(holds_declarations(c)) << l.what;
    }
}

TEST_F(declared_attributes, registration_freezes_them_as_it_freezes_made_ones)
{
    t_class *made = new_class(true);
    t_class *lazy = new_class(false);
    ASSERT_EQ(class_register(sym("nobox"), made), ERR_NONE);
    ASSERT_EQ(class_register(sym("nobox"), lazy), ERR_NONE);
    // Registering alone does not make the declarations, so the freeze has to be applied later,
    // when they are made.
    EXPECT_TRUE(holds_declarations(lazy));
    // Fetches the table of attributes kept under _sym_attributes inside the extension table. For
    // the lazy class this lookup is the first look and makes the attributes.
    auto attributes_of = [](t_class *c) {
        t_object *table = nullptr;
        EXPECT_EQ(object_obex_lookup(width(c), _sym_attributes, &table), ERR_NONE);
        return reinterpret_cast<hashtab *>(table);
    };
    hashtab *lazy_table = attributes_of(lazy);
    hashtab *made_table = attributes_of(made);
    ASSERT_NE(lazy_table, nullptr);
    ASSERT_NE(made_table, nullptr);
    // Two tables are compared: the one that lists the attributes and, on the next line, the
    // extension table that contains it. Both must be as read-only as if they had existed at
    // registration.
    EXPECT_EQ(lazy_table->h_readonly, made_table->h_readonly);
    EXPECT_EQ(object_obex_get(width(lazy))->h_readonly, object_obex_get(width(made))->h_readonly);
    EXPECT_EQ(table_reads(lazy), table_reads(made));
}

TEST_F(declared_attributes, an_attribute_freed_with_declarations_makes_none)
{
    t_object *attr = attribute_new("loose", _sym_long, 0, nullptr, nullptr);
    ASSERT_NE(attr, nullptr);
    // The count covers the whole process, and classes from other tests may still hold
    // declarations, so the checks are relative to this value.
    long before = attr_pending_count();
    t_atom one;
    atom_setlong(&one, 1);
    ASSERT_TRUE(attr_pending_declare(attr, sym("save"), _sym_long, 0, 1, &one));
    EXPECT_EQ(attr_pending_count(), before + 1);
    // Freed while its declaration still waits; the record must go with the attribute, or the count
    // would stay one higher.
    object_free(attr);
    EXPECT_EQ(attr_pending_count(), before);

    // Nothing but a kernel attribute without a table takes declarations.
    hashtab *table = hashtab_new(0);
    ASSERT_NE(table, nullptr);
    // A hash table serves as an object that is not an attribute. It is freed through this same
    // header pointer.
    t_object *plain = &table->h_ob;
    EXPECT_FALSE(attr_pending_declare(plain, sym("save"), _sym_long, 0, 1, &one));
    object_free(plain);
    // Adding a made attribute first gives this one a table, after which a declaration must be
    // refused, not kept beside it.
    t_object *with_table = attribute_new("tabled", _sym_long, 0, nullptr, nullptr);
    ASSERT_EQ(object_addattr(with_table, attribute_new_long("save", _sym_long, 0, 1)), ERR_NONE);
    EXPECT_FALSE(attr_pending_declare(with_table, sym("paint"), _sym_long, 0, 1, &one));
    object_free(with_table);
}

TEST_F(declared_attributes, two_threads_looking_first_at_once_see_one_table)
{
    // A read from the declarations races the making too.
    const std::vector<run> ways[] = {{{false, 0, declarations().size()}}, {{true, 0, declarations().size()}}};
    for (const std::vector<run> &way : ways)
        for (int round = 0; round < 20; ++round) {
            // Each class has a single first look, so every round needs a new one; repeating gives
            // the two threads a chance to meet at different points.
            t_class *c = new_class_of_runs(way);
            // Each thread writes to its own slot and the results are read after both joins, so the
            // test itself needs no lock.
            hashtab *seen[2] = {nullptr, nullptr};
            std::string names[2];
            auto look = [c, &seen, &names](int i) {
                // Reads a declared value while the other thread may be making the attributes;
                // either state must give the same text.
                names[i] = value_reads(c, "label");
                seen[i] = object_obex_get(width(c));
                names[i] += table_reads(c);
            };
            std::thread a(look, 0), b(look, 1);
            a.join();
            b.join();
            ASSERT_NE(seen[0], nullptr);
            // Equal pointers mean that one table was made and both threads got it. Two tables
            // would leave one thread looking at attributes the class does not use.
            EXPECT_EQ(seen[0], seen[1]);
            EXPECT_EQ(names[0], names[1]);
            EXPECT_FALSE(holds_declarations(c));
        }
}

// Declarations given as shared descriptions, alone or between declarations
// of the attribute's own, answer as the same declarations made one by one.
TEST_F(declared_attributes, shared_descriptions_answer_as_declarations_one_by_one)
{
    const size_t all = declarations().size();
    struct layout {
        const char *what;
        std::vector<run> runs;
    };
    // The runs of each layout cover the whole table in order, so the outcome must match the class
    // made at once. In the split layouts the first label and the last come from different runs,
    // and the later one must still win, giving "Cell Width".
    const layout layouts[] = {
        {"one description", {{true, 0, all}}},
        {"own declarations first", {{false, 0, 4}, {true, 4, all}}},
        {"own declarations after", {{true, 0, 7}, {false, 7, all}}},
        {"two descriptions", {{true, 0, 5}, {true, 5, all}}},
        {"a description between", {{false, 0, 2}, {true, 2, 9}, {false, 9, all}}},
    };
    // One made class serves all layouts, since it is read and not changed.
    t_class *made = new_class(true);
    for (const layout &l : layouts) {
        t_class *lazy = new_class_of_runs(l.runs);
        ASSERT_TRUE(holds_declarations(lazy)) << l.what;
        for (const char *name : k_declared_reads)
            EXPECT_EQ(value_reads(lazy, name), value_reads(made, name)) << l.what << " " << name;
        EXPECT_TRUE(holds_declarations(lazy)) << l.what;
        // The reads above leave the declarations waiting; this value has to come from a made
        // attribute, so it triggers the making.
        EXPECT_EQ(value_reads(lazy, "wrapped"), value_reads(made, "wrapped")) << l.what;
        EXPECT_FALSE(holds_declarations(lazy)) << l.what;
        EXPECT_EQ(table_reads(lazy), table_reads(made)) << l.what;
        for (const char *name : k_made_reads)
            EXPECT_EQ(value_reads(lazy, name), value_reads(made, name)) << l.what << " " << name;
    }
}

TEST_F(declared_attributes, a_change_on_one_class_is_not_seen_by_another_sharing_the_description)
{
    // Both classes get this same description. One changes style and gains basic, the other changes
    // label; each change must show on its own class while the other still reads what the
    // description says.
    const attr_pending_shared *d = description_of(0, declarations().size());
    // Starts from a "width" without declarations, so everything the class answers comes from the
    // shared description.
    auto shared_class = [this, d] {
        t_class *c = new_class_of_runs({});
        EXPECT_EQ(class_attr_addattr_shared(c, sym("width"), d), ERR_NONE);
        return c;
    };
    t_class *a = shared_class();
    t_class *b = shared_class();
    EXPECT_EQ(object_attr_setsym(width(a), sym("style"), sym("text")), ERR_NONE);
    t_atom label;
    atom_setsym(&label, sym("Other"));
    // Goes through the class and the attribute's name, while the change on the other class goes
    // through the attribute object, so both write paths are covered.
    EXPECT_EQ(class_attr_attr_setvalueof(b, sym("width"), sym("label"), 1, &label), ERR_NONE);
    t_atom one;
    atom_setlong(&one, 1);
    EXPECT_EQ(class_attr_addattr_atoms(a, sym("width"), "basic", _sym_long, 0, 1, &one), ERR_NONE);

    EXPECT_EQ(object_attr_getsym(width(a), sym("style")), sym("text"));
    EXPECT_EQ(object_attr_getsym(width(a), sym("label")), sym("Cell Width"));
    EXPECT_EQ(object_attr_getlong(width(a), sym("basic")), 1);
    EXPECT_EQ(object_attr_getsym(width(b), sym("style")), sym("onoff"));
    EXPECT_EQ(object_attr_getsym(width(b), sym("label")), sym("Other"));
    EXPECT_FALSE(attr_attr_present(width(b), sym("basic")));
    // One made later reads the description as it was given.
    t_class *c = shared_class();
    EXPECT_TRUE(holds_declarations(c));
    t_class *made = new_class(true);
    for (const char *name : k_declared_reads)
        EXPECT_EQ(value_reads(c, name), value_reads(made, name)) << name;
    EXPECT_EQ(table_reads(c), table_reads(made));
}

TEST_F(declared_attributes, registration_freezes_shared_ones_as_it_freezes_made_ones)
{
    t_class *made = new_class(true);
    t_class *lazy = new_class_of_runs({{true, 0, declarations().size()}});
    ASSERT_EQ(class_register(sym("nobox"), made), ERR_NONE);
    ASSERT_EQ(class_register(sym("nobox"), lazy), ERR_NONE);
    EXPECT_TRUE(holds_declarations(lazy));
    // These reads come after registration and before any table is requested, so they cover frozen
    // descriptions that are still waiting.
    for (const char *name : k_declared_reads)
        EXPECT_EQ(value_reads(lazy, name), value_reads(made, name)) << name;
    // This is the request that makes the attributes, and it must come before the read-only flags
    // can be compared.
    ASSERT_NE(object_obex_get(width(lazy)), nullptr);
    EXPECT_EQ(object_obex_get(width(lazy))->h_readonly, object_obex_get(width(made))->h_readonly);
    EXPECT_EQ(table_reads(lazy), table_reads(made));
}

TEST_F(declared_attributes, what_a_shared_description_is_made_of_and_given_to)
{
    t_atom one;
    atom_setlong(&one, 1);
    // Each entry has one fault and is otherwise valid, so a refusal points to that fault.
    struct bad {
        const char *what;
        attr_pending_item item;
    } bads[] = {
        {"no name", {nullptr, _sym_long, 0, 1, &one}},
        {"a negative count", {sym("save"), _sym_long, 0, -1, &one}},
        {"a count without atoms", {sym("save"), _sym_long, 0, 1, nullptr}},
    };
    for (const bad &b : bads) {
        // The valid item comes first: one bad item must refuse the whole description and not just
        // be skipped.
        attr_pending_item items[] = {{sym("paint"), _sym_long, 0, 1, &one}, b.item};
        EXPECT_EQ(attr_pending_shared_new(items, 2), nullptr) << b.what;
    }

    // An empty description declares nothing.
    const attr_pending_shared *none = kept(attr_pending_shared_new(nullptr, 0));
    ASSERT_NE(none, nullptr);
    t_class *empty = new_class_of_runs({});
    // Accepted without an error, yet "width" is left with nothing waiting, as the next check
    // shows.
    EXPECT_EQ(class_attr_addattr_shared(empty, sym("width"), none), ERR_NONE);
    EXPECT_FALSE(holds_declarations(empty));

    // An attribute with a table of its own has the description made at
    // once; a class without the attribute refuses it.
    const attr_pending_shared *d = description_of(1, declarations().size());
    t_class *tabled = new_class_of_runs({{false, 0, 1}});
    // This call matters for its effect as well: it makes the waiting row 0, so "width" already has
    // a table when the description arrives.
    ASSERT_NE(object_obex_get(width(tabled)), nullptr);
    EXPECT_EQ(class_attr_addattr_shared(tabled, sym("width"), d), ERR_NONE);
    EXPECT_FALSE(holds_declarations(tabled));
    EXPECT_EQ(table_reads(tabled), table_reads(new_class(true)));
    // The class is the same and the description is valid, so the error can come only from the
    // unknown attribute name.
    EXPECT_NE(class_attr_addattr_shared(tabled, sym("nosuch"), d), ERR_NONE);
}

} // namespace

namespace {

// The three accessors do nothing. The tests store them and compare their addresses, which is how
// the first and second getter are told apart.
t_zov_err ext_first(t_object *, t_object *, long *, t_atom **)
{
    return ERR_NONE;
}

t_zov_err ext_second(t_object *, t_object *, long *, t_atom **)
{
    return ERR_NONE;
}

t_zov_err ext_set(t_object *, t_object *, long, t_atom *)
{
    return ERR_NONE;
}

// The extension table's keys and the accessors it answers.
std::string extension_reads(t_object *attr)
{
    std::string out;
    // Asking for the extension table makes any waiting declarations, so calling this on a lazy
    // attribute ends the waiting.
    hashtab *t = object_obex_get(attr);
    long n = 0;
    t_symbol **keys = nullptr;
    if (t && hashtab_getkeys(t, &n, &keys) == ERR_NONE)
        for (long i = 0; i < n; ++i)
            out += std::string(keys[i]->s_name) + " ";
    sysmem_freeptr(keys);
    auto *a = reinterpret_cast<t_attr *>(attr);
    // Says "second" only if the later store replaced the earlier one; a first getter left in place
    // reads as "other".
    out += attr_getmethod(a, ps_get_ext) == fn_cast<method>(ext_second) ? "get:second " : "get:other ";
    out += attr_getmethod(a, ps_set_ext) == fn_cast<method>(ext_set) ? "set:set" : "set:other";
    return out;
}

} // namespace

TEST_F(declared_attributes, extension_accessors_wait_with_the_declarations)
{
    struct shape {
        const char *what;
        // Registers both classes before the accessors are stored, so the stores must also succeed
        // on a frozen class.
        bool frozen;
        bool shared;
    };
    const shape shapes[] = {
        {"its own declarations", false, false},
        {"a shared description", false, true},
        {"registered first", true, false},
    };
    for (const shape &s : shapes) {
        t_class *made = new_class(true);
        t_class *lazy = s.shared ? new_class_of_runs({{true, 0, declarations().size()}}) : new_class(false);
        // Runs the same stores on both classes. Each has to report success, whether it meets a
        // made attribute or one that still holds declarations.
        auto set_all = [](t_class *c) {
            auto *a = reinterpret_cast<t_attr *>(width(c));
            EXPECT_EQ(attr_setmethod(a, ps_get_ext, fn_cast<method>(ext_first)), ERR_NONE);
            EXPECT_EQ(attr_setmethod(a, ps_set_ext, fn_cast<method>(ext_set)), ERR_NONE);
            // A second store of a key replaces the first.
            EXPECT_EQ(attr_setmethod(a, ps_get_ext, fn_cast<method>(ext_second)), ERR_NONE);
        };
        if (s.frozen) {
            ASSERT_EQ(class_register(sym("nobox"), made), ERR_NONE) << s.what;
            ASSERT_EQ(class_register(sym("nobox"), lazy), ERR_NONE) << s.what;
        }
        set_all(made);
        set_all(lazy);
        // Storing accessors must not make the attributes; the read on the next line does that, and
        // must then find the accessors in the table.
        EXPECT_TRUE(holds_declarations(lazy)) << s.what;
        EXPECT_EQ(extension_reads(width(lazy)), extension_reads(width(made))) << s.what;
        EXPECT_FALSE(holds_declarations(lazy)) << s.what;
        EXPECT_EQ(object_obex_get(width(lazy))->h_readonly, object_obex_get(width(made))->h_readonly) << s.what;
        EXPECT_EQ(table_reads(lazy), table_reads(made)) << s.what;
    }
    // Another class sharing the description keeps no accessor.
    t_class *other = new_class_of_runs({{true, 0, declarations().size()}});
    // This class was given no accessor, so asking for one yields null: accessors belong to the
    // attribute they were set on, and the declared rows bring none along.
    EXPECT_EQ(attr_getmethod(reinterpret_cast<t_attr *>(width(other)), ps_get_ext), nullptr);
}

namespace {

// Each way an attribute of attributes "defaultname" can come to be, tried
// in a process of its own so that none sees what another noted: 0 when
// the way is noted, 1 when it is not, 2 when one was noted already.
int default_name_noted_in_fresh_process(int way)
{
    // The note covers the whole process and would hide the result of the way under test, so the
    // function stops here if it is already set.
    if (attr_default_names_seen())
        return 2;
    t_class *c = class_new("l1_default_name_way", nullptr, nullptr, sizeof(owner_ob), nullptr, 0);
    class_addattr(c, attr_offset_new("width", _sym_long, 0, nullptr, nullptr, offsetof(owner_ob, width)));
    t_object *width = class_attr_get(c, sym("width"));
    t_atom one;
    atom_setlong(&one, 1);
    switch (way) {
    case 0:
        class_attr_addattr_parse(c, sym("width"), "defaultname", _sym_symbol, 0, "width_default");
        break;
    // The description is made but given to no class, so making it must be enough to be noted.
    case 1: {
        attr_pending_item item{sym("defaultname"), _sym_long, 0, 1, &one};
        // Held, as descriptions are, for the life of the process.
        static const attr_pending_shared *const held = attr_pending_shared_new(&item, 1);
        (void)held;
        break;
    }
    case 2:
        object_addattr(width, attribute_new_atoms("defaultname", _sym_long, 0, 1, &one));
        break;
    case 3:
        // Added to the class of attributes itself and not to one attribute, so this way does not
        // involve "width".
        class_addattr(_attribute_class, attribute_new_atoms("defaultname", _sym_long, 0, 1, &one));
        break;
    }
    return attr_default_names_seen() ? 0 : 1;
}

TEST_F(declared_attributes, every_way_a_default_name_comes_to_be_is_noted)
{
    // Each child starts the kernel afresh: no thread is held up by a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the order of the switch cases above, since way selects the case and also picks the text
    // for a failure.
    const char *ways[] = {"declared", "in a shared description", "added to an attribute",
                          "added to an attribute class"};
    // The function runs in the child and its result becomes the exit code, so a failure shows 1 or
    // 2 as the code. The empty pattern accepts whatever the child prints.
    for (int way = 0; way < 4; ++way)
        EXPECT_EXIT(std::exit(default_name_noted_in_fresh_process(way)), testing::ExitedWithCode(0), "") << ways[way];
}

} // namespace
