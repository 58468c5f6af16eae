// The hub answers lookups by long name from its index: after every add,
// rename, reorder, deletion and prune the answers must be the ones a walk
// of the current list gives (the first record of the name, or the first
// that is not bogus).
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "support/console_capture.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

enum class op {
    add,      // a record named text, of order number
    rename,   // record number takes the long name text (the loader may choose another)
    varname,  // record number's box takes the scripting name text, names linked
    shortname,
    order,    // record number takes order value
    off,      // record number's box leaves parameter mode (bogus, still listed)
    erase,    // record number's box is deleted (bogus, listed until pruned)
    prune,    // the name text is pruned
    raw,      // record number's long name is written as a loader does, no search
    enter,    // record number enters the table under text, whoever holds it
    float_to_blob, // record number becomes a blob (not numeric)
    gather,   // gather and swap
    pupdate,  // a structural update
};

// One operation with its operands. number counts records from 0 in the order they were added; add
// ignores it and appends. Operands that an operation does not read are 0 or nullptr.
struct step {
    op what;
    int number;
    const char *text;
    long value;
};

struct scenario {
    const char *title;
    std::vector<step> steps;
};

// What a walk finds for one name: the first record of any kind, the first that is not bogus, and
// whether at least one record is both not bogus and numeric. These can concern three different
// records when a name is shared.
struct walk_answers {
    t_param_object *any = nullptr;
    t_param_object *unbogus = nullptr;
    bool value_parameter = false;
};

// The reference: the current list walked in order.
walk_answers walk(t_param_hub *x, t_symbol *name)
{
    walk_answers a;
    // Before the first gather there may be no current data; the walk then finds nothing and the
    // lookups have to agree.
    t_linklist *l = x->current ? x->current->records : nullptr;
    for (t_atom_long i = 0, n = l ? linklist_getsize(l) : 0; i < n; ++i) {
        auto *r = static_cast<t_param_object *>(linklist_getindex(l, i));
        // Symbols are unique for their text, so comparing pointers compares names.
        if (r->parameter_longname != name)
            continue;
        if (!a.any)
            a.any = r;
        if (!a.unbogus && !r->parameter_bogus)
            a.unbogus = r;
        // Asks about each record of the name, not just the first: a blob in front of a numeric
        // record does not hide it.
        if (!r->parameter_bogus && param_object_is_numeric(r))
            a.value_parameter = true;
    }
    return a;
}

// Plays the steps of one scenario on a patcher of its own. names only grows, so a name that was
// given up by a rename or removed by a prune is still looked up after later steps, and a stale
// index entry would show.
struct run {
    patcher_fixture p;
    struct made {
        t_jbox *box;
        param_test_box *owner;
        t_param_object *record;
    };
    std::vector<made> records;
    std::set<std::string> names{"missing", ""};

    t_param_hub *hub() { return reinterpret_cast<t_param_hub *>(parameter_get_hub_for_patcher(p.patcher(), 1)); }
    // at() throws when a scenario names a record it did not add.
    t_param_object *record(int i) { return records.at(static_cast<size_t>(i)).record; }

    void apply(const step &s)
    {
        // Collected even if the loader gives the record another name, so that the refused name is
        // looked up as well.
        if (s.text)
            names.insert(s.text);
        switch (s.what) {
        case op::add: {
            made m{};
            m.owner = param_owner(p.patcher(), &m.box);
            m.record = param_record(m.owner);
            object_attr_setlong(m.record, sym("parameter_order"), s.value);
            object_attr_setsym(m.record, sym("parameter_longname"), sym(s.text));
            records.push_back(m);
            break;
        }
        case op::rename:
            object_attr_setsym(record(s.number), sym("parameter_longname"), sym(s.text));
            break;
        case op::varname:
            // The link has to be on before the scripting name is set, for that name to become the
            // long name.
            object_attr_setlong(record(s.number), sym("parameter_linknames"), 1);
            jbox_set_varname(reinterpret_cast<t_object *>(records.at(static_cast<size_t>(s.number)).box), sym(s.text));
            break;
        case op::shortname:
            object_attr_setsym(record(s.number), sym("parameter_shortname"), sym(s.text));
            break;
        case op::order:
            object_attr_setlong(record(s.number), sym("parameter_order"), s.value);
            break;
        case op::off:
            // Parameter mode is an attribute of the owner, not of the record.
            object_attr_setlong(records.at(static_cast<size_t>(s.number)).owner, sym("parameter_enable"), 0);
            break;
        case op::erase:
            object_free(records.at(static_cast<size_t>(s.number)).box);
            // Cleared so that the loop at the end passes over this record: after a prune or a
            // gather it may be gone, and its name must not be read.
            records.at(static_cast<size_t>(s.number)).box = nullptr;
            break;
        case op::prune:
            param_hub_prunename(hub(), sym(s.text));
            break;
        case op::raw:
            // Written to the field itself, which avoids the search for a free name; this is how
            // two records come to share one. The hub does not see such a write and has to be told,
            // or its index would keep the old name.
            record(s.number)->parameter_longname = sym(s.text);
            param_hub_renamed(record(s.number));
            break;
        case op::enter: {
            t_param_object *r = record(s.number);
            t_hashtab *table = param_hub_name_table_for(r->table_name);
            // Both old entries are removed while the record still carries its old name, since the
            // name table is keyed by it.
            hashtab_chuckkey(param_hub_reverse_table_for(r->table_name), reinterpret_cast<t_symbol *>(r));
            hashtab_chuckkey(table, r->parameter_longname);
            r->parameter_longname = sym(s.text);
            param_hub_renamed(r);
            void *held = nullptr;
            hashtab_lookup(table, r->parameter_longname, &held);
            // The holder is known to the hub just while the store runs, and is null when the name
            // was free.
            hub()->replacing = static_cast<t_param_object *>(held);
            hashtab_storeflags(table, r->parameter_longname, r, CONTAINER_FLAG_REF);
            hub()->replacing = nullptr;
            break;
        }
        case op::float_to_blob:
            object_attr_setlong(record(s.number), sym("parameter_type"), PARAM_TYPE_BLOB);
            break;
        case op::gather:
            object_method(hub(), sym("gatherandswap"));
            break;
        case op::pupdate:
            object_notify(p.patcher(), sym("pupdate"), nullptr);
            break;
        }
        // Adds the names the records really have, including those the loader chose, such as a
        // numbered one.
        for (const made &m : records)
            if (m.box)
                names.insert(m.record->parameter_longname->s_name);
    }

    void expect_walk_answers()
    {
        t_param_hub *x = hub();
        for (const std::string &text : names) {
            SCOPED_TRACE("name \"" + text + "\"");
            t_symbol *name = sym(text.c_str());
            walk_answers w = walk(x, name);
            t_object *named = nullptr;
            // This lookup and the next count bogus records; the one for first_named with true and
            // api_getinfo skip them. A name held by bogus records alone therefore succeeds here
            // and fails there.
            EXPECT_EQ(param_hub_getnamedparameter(&x->ob, name, &named), w.any ? ERR_NONE : ERR_FAILED);
            EXPECT_EQ(named, reinterpret_cast<t_object *>(w.any));
            EXPECT_EQ(object_method(x, sym("api_param_object_fromparamname"), name), w.any);
            EXPECT_EQ(param_hub_first_named(x, name, true), w.unbogus);
            // Zeroed, so that owner is null when the call fails and fills in nothing.
            t_parameter_info info{};
            // The method's result arrives as a pointer and goes through an integer of the same
            // size before it is narrowed to an error code.
            t_zov_err err = static_cast<t_zov_err>(
                reinterpret_cast<t_ptr_int>(object_method(x, sym("api_getinfo"), name, &info)));
            EXPECT_EQ(err, w.unbogus ? ERR_NONE : ERR_FAILED);
            EXPECT_EQ(info.owner, w.unbogus ? w.unbogus->owner : nullptr);
            EXPECT_EQ(object_method(x, sym("api_verify_paramname"), name) != nullptr, w.value_parameter);
            // The index is that of the first record of the name, bogus or not. If that one is not
            // numeric or has no index the answer is -1, even when a later record of the same name
            // has an index.
            long index = w.any && param_object_is_numeric(w.any) && w.any->parameter_index >= 0
                             ? static_cast<long>(w.any->parameter_index)
                             : -1;
            EXPECT_EQ(param_hub_get_param_index(&x->ob, name), index);
        }
    }
};

const std::vector<scenario> &scenarios()
{
    // Each scenario brings the list into a state where the first record of a name changes. In the
    // reordering one, orders 2, 1 and 0 list records 2, 1, 0, and the raw writes name them all
    // "a". The later orders 0, -1 and 3 for records 0, 1 and 2 end with record 1 in front. It is
    // bogus by then, so the plain lookup gives record 1 and the unbogus one record 0.
    static const std::vector<scenario> all = {
        {"adds before and after the first gather",
         {{op::add, 0, "a", 0}, {op::add, 0, "b", 1}, {op::gather, 0, nullptr, 0}, {op::add, 0, "c", 0},
          {op::add, 0, "d", 5}, {op::pupdate, 0, nullptr, 0}, {op::gather, 0, nullptr, 0}}},
        {"renames by long name, by linked scripting name and by short name",
         {{op::add, 0, "a", 0}, {op::add, 0, "b", 0}, {op::gather, 0, nullptr, 0}, {op::rename, 0, "z", 0},
          {op::rename, 1, "z", 0}, {op::varname, 0, "v", 0}, {op::shortname, 1, "a", 0},
          {op::rename, 1, "a", 0}, {op::gather, 0, nullptr, 0}, {op::rename, 0, "b", 0}}},
        {"reordering keeps records of one name in list order",
         {{op::add, 0, "a", 2}, {op::add, 0, "b", 1}, {op::add, 0, "c", 0}, {op::gather, 0, nullptr, 0},
          {op::raw, 1, "a", 0}, {op::raw, 2, "a", 0}, {op::order, 0, nullptr, 0}, {op::order, 2, nullptr, 3},
          {op::off, 1, nullptr, 0}, {op::order, 1, nullptr, -1}}},
        {"bogus records are skipped by the unbogus lookup until pruned",
         {{op::add, 0, "a", 0}, {op::add, 0, "b", 0}, {op::add, 0, "c", 0}, {op::gather, 0, nullptr, 0},
          {op::off, 0, nullptr, 0}, {op::erase, 1, nullptr, 0}, {op::raw, 2, "b", 0}, {op::prune, 0, "b", 0},
          {op::gather, 0, nullptr, 0}, {op::erase, 2, nullptr, 0}, {op::gather, 0, nullptr, 0}}},
        {"a deleted record's name taken by a new one, and a live one's taken directly",
         {{op::add, 0, "a", 0}, {op::add, 0, "b", 0}, {op::gather, 0, nullptr, 0}, {op::erase, 0, nullptr, 0},
          {op::add, 0, "n", 0}, {op::rename, 2, "a", 0}, {op::enter, 1, "a", 0}, {op::add, 0, "b", 0},
          {op::gather, 0, nullptr, 0}}},
        {"a record that stops being a value parameter",
         {{op::add, 0, "a", 0}, {op::add, 0, "b", 0}, {op::gather, 0, nullptr, 0}, {op::float_to_blob, 0, nullptr, 0},
          {op::raw, 1, "a", 0}, {op::gather, 0, nullptr, 0}, {op::rename, 1, "c", 0}}},
    };
    return all;
}

TEST(param_hub_listing, lookups_by_name_answer_as_a_walk_of_the_list)
{
    for (const scenario &s : scenarios()) {
        SCOPED_TRACE(s.title);
        console_capture quiet; // a direct entry over a live record is reported
        run r;
        // Compared once before any step, when nothing was added or gathered.
        r.expect_walk_answers();
        for (size_t i = 0; i < s.steps.size(); ++i) {
            SCOPED_TRACE("after step " + std::to_string(i));
            // The comparison follows each single step, so a failure names the step that broke the
            // index rather than the end of the scenario.
            r.apply(s.steps[i]);
            r.expect_walk_answers();
        }
    }
}

// Two records of one name: the first in the list answers, also after the
// list is sorted so that they change places.
TEST(param_hub_listing, the_first_of_a_shared_name_follows_the_list_order)
{
    run r;
    r.apply({op::add, 0, "a", 0});
    r.apply({op::add, 0, "b", 1});
    r.apply({op::gather, 0, nullptr, 0});
    // A rename through the attribute would have given record 1 a numbered name, as record 0 holds
    // "a".
    r.apply({op::raw, 1, "a", 0});
    EXPECT_EQ(param_hub_first_named(r.hub(), sym("a"), false), r.record(0));
    // Order 2 moves record 0 behind record 1, which has order 1. No name changed, so the index has
    // to follow the sort by itself.
    r.apply({op::order, 0, nullptr, 2});
    EXPECT_EQ(param_hub_first_named(r.hub(), sym("a"), false), r.record(1));
    r.apply({op::off, 1, nullptr, 0});
    // A bogus record still answers when the last argument is false; with true the lookup goes on
    // to record 0.
    EXPECT_EQ(param_hub_first_named(r.hub(), sym("a"), false), r.record(1));
    EXPECT_EQ(param_hub_first_named(r.hub(), sym("a"), true), r.record(0));
}

} // namespace
