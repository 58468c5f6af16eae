/*
 * Keeps one record per controller in a table keyed by its pointer. Begin and end move a depth
 * counter, and the name and the merge flag are settled only when that counter leaves zero. A
 * record stays until transaction_forget erases it, so the last name and the count of closed
 * transactions can still be read between transactions.
 */
#include "ui/patcheredit/jpatchercontroller_transactions.h"

#include "zov/symbol.h"
#include "zov/utils.h"

#include <unordered_map>

namespace {

struct controller_record {
    zov_patcheredit::transaction_state state;
    bool coalesce_next = false;
};

// Main thread only, like every editing operation.
std::unordered_map<t_object *, controller_record> &records()
{
    static std::unordered_map<t_object *, controller_record> table;
    return table;
}

}

extern "C" {

void jpatchercontroller_begintransaction_localized(t_object *controller, t_symbol *name)
{
    if (!controller)
        return;
    controller_record &r = records()[controller];
    if (r.state.depth++ == 0) {
        r.state.name = gensym(str_tr(name && *name->s_name ? name->s_name : ""));
        r.state.coalesced = r.coalesce_next;
        // The request is used up by the outermost begin; one made while a transaction is open
        // waits for the next outermost begin.
        r.coalesce_next = false;
    }
}

long jpatchercontroller_endtransaction(t_object *controller)
{
    auto it = records().find(controller);
    if (!controller || it == records().end() || it->second.state.depth == 0)
        return -1;
    // From depth 2 the first end leaves closed alone; the second reaches 0 and counts one.
    if (--it->second.state.depth == 0)
        ++it->second.state.closed;
    return 0;
}

void jpatchercontroller_coalesce_next_transaction(t_object *controller)
{
    if (controller)
        records()[controller].coalesce_next = true;
}

}

namespace zov_patcheredit {

transaction_state transaction_state_of(t_object *controller)
{
    auto it = records().find(controller);
    return it == records().end() ? transaction_state{} : it->second.state;
}

void transaction_forget(t_object *controller)
{
    records().erase(controller);
}

}
