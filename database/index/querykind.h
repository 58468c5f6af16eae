// A named query that a browser category runs for two parallel lists of
// symbols: the callback answers a database result whose first two columns
// become the lists.
#pragma once

#include "zov/db.h"
#include "zov/object.h"
#include "zov/types.h"

extern "C" {

struct t_querykind;

/** The query: (querykind object, out result, the two out arrays and the two
    further values given to "execute"); 0 with a result on success. */
typedef t_zov_err (*t_querykind_fn)(t_object *x, t_db_result **result, t_symbol ***first, t_symbol ***second,
                                    void *arg1, void *arg2);

/** The record, which callbacks read their context from. */
struct t_querykind {
    t_object ob;
    t_symbol *name;
    t_symbol *label;
    void *context; // free for the callback
    t_querykind_fn query;
};

/** Registers "querykind" in "nobox" once; made with (name, label, callback,
    context), answering "execute" (out count, out first array, out second
    array or null, two further values) and "getlabel" (out label). */
ZOV_API void querykind_initclass(void);

}
