// Undo transactions of a patcher's editing controller, as far as the
// callers need them today: nesting depth, the outermost name and the
// request to merge the next transaction with the one before.
#pragma once

#include "zov/object.h"

extern "C" {

// Opens a transaction (named through the translation table when outermost).
ZOV_API void jpatchercontroller_begintransaction_localized(t_object *controller, t_symbol *name);
// Closes one nesting level: 0, or -1 when none is open.
ZOV_API long jpatchercontroller_endtransaction(t_object *controller);
// The next outermost transaction is merged with the previous one.
ZOV_API void jpatchercontroller_coalesce_next_transaction(t_object *controller);

}

namespace zov_patcheredit {

struct transaction_state {
    long depth = 0;
    t_symbol *name = nullptr; // the open (or last) outermost transaction's name
    bool coalesced = false;   // that transaction merges with the one before
    long closed = 0;          // outermost transactions closed so far
};

// The controller's state (all zero for one never used).
transaction_state transaction_state_of(t_object *controller);
// Forgets the controller (when it is freed).
void transaction_forget(t_object *controller);

}
