/*
 * Follows parameter records from their names to their place in the hub. A record that gets a long
 * name enters a name table and a reverse table; a gather lists the records by order and name and
 * gives host indexes to the automated ones; a deletion leaves the record listed until a gather or
 * a prune drops it. The fixture's add() makes a box with its record, send() passes a message to
 * the hub, and gathered_names() and indexed_names() read back the list and the host indexes, which
 * need not hold the same records.
 */
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "support/console_capture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct hub_test : ::testing::Test {
    struct made {
        t_jbox *box;
        param_test_box *owner;
        t_param_object *record;
    };
    // The order is set before the long name, because setting the name is what loads the record,
    // and the load should find its order in place.
    made add(const char *name, t_atom_long order = 0)
    {
        made m{};
        m.owner = param_owner(p.patcher(), &m.box);
        m.record = param_record(m.owner);
        object_attr_setlong(m.record, sym("parameter_order"), order);
        object_attr_setsym(m.record, sym("parameter_longname"), sym(name));
        return m;
    }
    // Into the name table under a name, as the loader's search never would.
    // The hub is told what the table held, as a loader entering there would.
    void enter_directly(t_param_object *r, const char *name)
    {
        t_hashtab *names = param_hub_name_table_for(r->table_name);
        // The reverse table goes from record to name and uses the record's address, cast to a
        // symbol, as its key. The name table's old entry has to go before parameter_longname
        // changes, since that field is the key to it.
        hashtab_chuckkey(param_hub_reverse_table_for(r->table_name), reinterpret_cast<t_symbol *>(r));
        hashtab_chuckkey(names, r->parameter_longname);
        r->parameter_longname = sym(name);
        void *held = nullptr;
        hashtab_lookup(names, r->parameter_longname, &held);
        // Null when the name was free. The field is set just around the store, so that a holder
        // met there does not linger for a later entry.
        hub()->replacing = static_cast<t_param_object *>(held);
        hashtab_storeflags(names, r->parameter_longname, r, CONTAINER_FLAG_REF);
        hub()->replacing = nullptr;
    }
    t_param_hub *hub() { return reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p.patcher(), 1)); }
    void send(const char *message) { object_method(hub(), sym(message)); }
    std::vector<std::string> gathered_names()
    {
        // Empty as long as the hub has no current data, that is, before anything was gathered.
        std::vector<std::string> out;
        t_linklist *l = hub()->current ? hub()->current->records : nullptr;
        for (t_atom_long i = 0, n = l ? linklist_getsize(l) : 0; i < n; ++i)
            out.push_back(static_cast<t_param_object *>(linklist_getindex(l, i))->parameter_longname->s_name);
        return out;
    }
    std::vector<std::string> indexed_names()
    {
        std::vector<std::string> out;
        // Runs over the host indexes, not over the list: a record without an index is missing
        // here, and an index whose record was pruned shows as "-".
        for (t_atom_long i = 0; hub()->current && i < hub()->current->count; ++i) {
            t_param_object *r = hub()->current->index_table[i];
            out.push_back(r ? r->parameter_longname->s_name : "-");
        }
        return out;
    }
    // Freed after the patcher, which may still ask its device.
    struct host_holder {
        param_host host{};
        ~host_holder() { param_host_free(host); }
    } device;
    patcher_fixture p;
};

bool posted(const console_capture &c, const std::string &text)
{
    for (const std::string &t : c.texts())
        if (t.find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(hub_test, records_are_held_in_the_name_table_and_the_reverse_table)
{
    made a = add("gain");
    char name[64];
    std::snprintf(name, sizeof name, "__parameter_%p", static_cast<void *>(p.patcher()));
    EXPECT_EQ(a.record->table_name, sym(name));
    // The quote marks belong to the name of the namespace under which the table is registered.
    auto *names = static_cast<t_hashtab *>(object_findregistered(sym("\"parameter\""), sym(name)));
    ASSERT_NE(names, nullptr);
    void *held = nullptr;
    EXPECT_EQ(hashtab_lookup(names, sym("gain"), &held), ERR_NONE);
    EXPECT_EQ(held, a.record);
    // One symbol leads to both tables: the name table is registered under it, and its s_thing
    // holds the reverse table.
    auto *reverse = reinterpret_cast<t_hashtab *>(sym(name)->s_thing);
    ASSERT_NE(reverse, nullptr);
    t_symbol *back = nullptr;
    EXPECT_EQ(hashtab_lookupsym(reverse, reinterpret_cast<t_symbol *>(a.record), &back), ERR_NONE);
    EXPECT_EQ(back, sym("gain"));
}

TEST_F(hub_test, an_empty_tree_gathers_nothing_and_has_gathered)
{
    EXPECT_EQ(object_method(hub(), sym("has_gathered")), nullptr);
    send("gatherandswap");
    // A gather that finds no records still makes current data, with all three counts at zero;
    // has_gathered tells this from a hub that did not gather yet.
    EXPECT_EQ(hub()->current->count, 0);
    EXPECT_EQ(hub()->current->remote_count, 0);
    EXPECT_EQ(hub()->current->modulator_count, 0);
    EXPECT_NE(object_method(hub(), sym("has_gathered")), nullptr);
    EXPECT_EQ(object_method(hub(), sym("hasparameters")), nullptr);
}

TEST_F(hub_test, records_are_ordered_by_order_then_by_name)
{
    add("b", 1);
    add("a", 1);
    add("c", 0);
    send("gatherandswap");
    // c has order 0 and comes first; a and b share order 1, so their names decide.
    EXPECT_EQ(gathered_names(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(indexed_names(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(param_hub_get_param_index(&hub()->ob, sym("b")), 2);
    EXPECT_NE(object_method(hub(), sym("hasparameters")), nullptr);
    // A record entering after the gather goes before the first of its order
    // or more.
    made d = add("d", 1);
    // add() has already loaded d. To watch it enter again, it is taken out of the hub and the name
    // table and its loaded mark is cleared before the load function is called.
    param_hub_forget_record(&hub()->ob, d.record);
    hashtab_chuckkey(param_hub_name_table_for(d.record->table_name), sym("d"));
    d.record->loaded = 0;
    param_object_loadfn(d.record);
    // c has order 0, so d stops in front of a, the first record of order 1. Sorted by name it
    // would have come after b.
    EXPECT_EQ(gathered_names(), (std::vector<std::string>{"c", "d", "a", "b"}));
    object_attr_setlong(d.record, sym("parameter_order"), 5);
    EXPECT_EQ(gathered_names(), (std::vector<std::string>{"c", "a", "b", "d"}));
}

TEST_F(hub_test, only_automated_records_get_a_host_index)
{
    add("shown");
    made stored = add("stored");
    made hidden = add("hidden");
    made blob = add("blob");
    object_attr_setlong(stored.record, sym("parameter_invisible"), PARAM_VISIBILITY_STORED);
    object_attr_setlong(hidden.record, sym("parameter_invisible"), PARAM_VISIBILITY_HIDDEN);
    object_attr_setlong(blob.record, sym("parameter_type"), PARAM_TYPE_BLOB);
    send("gatherandswap");
    // Of four gathered records one is numbered. The stored, the hidden and the blob record keep
    // -1, the mark of a record without a host index.
    EXPECT_EQ(indexed_names(), std::vector<std::string>{"shown"});
    for (const made &m : {stored, hidden, blob})
        EXPECT_EQ(m.record->parameter_index, -1) << m.record->parameter_longname->s_name;
}

TEST_F(hub_test, a_gather_prunes_the_records_of_deleted_boxes_only)
{
    made off = add("off");
    made deleted = add("deleted");
    made replaced = add("replaced");
    add("kept");
    send("gatherandswap");
    // The box leaves parameter mode but still exists, so its record is marked bogus with 1 and a
    // gather does not prune it.
    object_attr_setlong(off.owner, sym("parameter_enable"), 0);
    EXPECT_EQ(off.record->parameter_bogus, 1);
    object_free(deleted.box);
    t_object *controller = jpatcher_get_controller(p.patcher());
    t_atom a;
    // This box is deleted inside a transaction that is then cancelled. Its record has to be pruned
    // like that of the plainly deleted box.
    atom_setsym(&a, sym("Encapsulate"));
    object_method_typed(controller, sym("begintransaction"), 1, &a, nullptr);
    object_free(replaced.box);
    object_method_typed(controller, sym("canceltransaction"), 0, nullptr, nullptr);
    // A deletion by itself does not shorten the list. After the next gather off is still listed
    // but has no host index, so the two lists below differ.
    EXPECT_EQ(gathered_names(), (std::vector<std::string>{"deleted", "kept", "off", "replaced"}));
    send("gatherandswap");
    EXPECT_EQ(gathered_names(), (std::vector<std::string>{"kept", "off"}));
    EXPECT_EQ(indexed_names(), std::vector<std::string>{"kept"});
}

TEST_F(hub_test, a_deletion_log_prunes_the_names_it_heard)
{
    made a = add("a");
    add("b");
    send("gatherandswap");
    // The deletion has to fall between the two messages: prunedeletions works from what was logged
    // since logdeletions, without another gather.
    send("logdeletions");
    object_free(a.box);
    send("prunedeletions");
    EXPECT_EQ(gathered_names(), std::vector<std::string>{"b"});
    // Its host index is free until the next gather.
    EXPECT_EQ(indexed_names(), (std::vector<std::string>{"-", "b"}));
}

TEST_F(hub_test, a_name_taken_from_a_live_record_is_an_error_from_a_deleted_one_is_not)
{
    made live = add("x");
    made taker = add("y");
    // Made before the entry, so that the error posted during it is caught.
    console_capture console;
    // A load chooses a free name; only a direct entry meets a live record.
    enter_directly(taker.record, "x");
    EXPECT_TRUE(posted(console, "attempting to replace a non-bogus object in param_hub_add_parameter!"));
    (void)live;

    made gone = add("z");
    object_free(gone.box);
    console_capture quiet;
    made heir = add("w");
    object_attr_setsym(heir.record, sym("parameter_longname"), sym("z"));
    EXPECT_FALSE(posted(quiet, "attempting to replace"));
    // Four records were made but two names are listed: a record entering under a held name takes
    // the place of the holder.
    EXPECT_EQ(gathered_names(), (std::vector<std::string>{"x", "z"}));
}

TEST_F(hub_test, a_record_replacing_a_deleted_one_takes_its_tick_slot)
{
    add("a");
    made b = add("b");
    send("gatherandswap");
    // Kept in a local because the record it is read from is about to lose its box. a comes first,
    // so b has slot 1.
    const t_atom_long slot = b.record->tick_slot;
    ASSERT_EQ(slot, 1);
    object_free(b.box);
    made heir = add("c");
    object_attr_setsym(heir.record, sym("parameter_longname"), sym("b"));
    // No gather lies between the deletion and these checks: slot 1 and host index 1 pass to the
    // heir as it takes the name, and a keeps index 0.
    EXPECT_EQ(heir.record->tick_slot, slot);
    EXPECT_EQ(heir.record->parameter_index, 1);
    EXPECT_EQ(indexed_names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(hub_test, a_structural_update_with_a_device_waits_for_the_swap)
{
    // The device is what makes the update wait, so it has to exist before the hub gathers.
    device.host = param_host_new(p.patcher());
    add("a");
    send("gatherandswap");
    t_param_hub_data *before = hub()->current;
    add("b");
    object_notify(p.patcher(), sym("pupdate"), nullptr);
    // The update gathers into other data and leaves the current data alone, so the pointer and the
    // names stay as they were until swap.
    EXPECT_EQ(hub()->current, before);
    EXPECT_EQ(indexed_names(), std::vector<std::string>{"a"});
    send("swap");
    EXPECT_NE(hub()->current, before);
}

TEST_F(hub_test, a_structural_update_indexes_only_what_it_counted)
{
    add("a", 1);
    add("b", 2);
    send("gatherandswap");
    ASSERT_EQ(indexed_names(), (std::vector<std::string>{"a", "b"}));
    // Placed directly in the holder, sorted before both: it waits for the
    // next full gather, and no two records share an index.
    made fresh = add("first", 0);
    object_notify(p.patcher(), sym("pupdate"), nullptr);
    // Index 0 still belongs to a, so the new record gets -1 although it sorts first. The full
    // gather then gives it 0 and moves a and b to 1 and 2.
    EXPECT_EQ(fresh.record->parameter_index, -1);
    EXPECT_EQ(indexed_names(), (std::vector<std::string>{"a", "b"}));
    send("gatherandswap");
    EXPECT_EQ(indexed_names(), (std::vector<std::string>{"first", "a", "b"}));
}

TEST_F(hub_test, a_pruned_record_leaves_the_tick_sets_and_the_gathered_data)
{
    device.host = param_host_new(p.patcher());
    made a = add("a");
    add("b");
    send("gatherandswap");
    // Before its box goes, the record is in the current data, in the tick queue and, after the
    // update, in the data waiting for the swap. The swap and the tick after the prune would meet
    // it again if it were left in one of them.
    param_hub_queue(hub(), a.record);
    // Gathered, not yet swapped in: the host decides when.
    object_notify(p.patcher(), sym("pupdate"), nullptr);
    send("logdeletions");
    object_free(a.box);
    send("prunedeletions");
    send("swap");
    send("tick");
    EXPECT_EQ(indexed_names(), std::vector<std::string>{"b"});
}

TEST_F(hub_test, a_freed_record_takes_its_name_only_from_itself)
{
    made first = add("x");
    made second = add("y");
    {
        console_capture console;
        enter_directly(second.record, "x");
    }
    object_free(first.box);
    // first still carries the long name x, but the name table now maps x to second. Freeing first
    // must leave that entry alone, or the gather below would not find second.
    object_free(first.record);
    send("gatherandswap");
    EXPECT_EQ(gathered_names(), std::vector<std::string>{"x"});
    EXPECT_EQ(indexed_names(), std::vector<std::string>{"x"});
    EXPECT_EQ(hub()->current->index_table[0], second.record);
}

}
