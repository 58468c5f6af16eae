// The long name a loading record takes (main thread).
#pragma once

#include "zov/hashtab.h"
#include "zov/types.h"

struct t_param_object;

struct param_name_choice {
    bool stop;                     // the record holds the name already: the load ends
    t_symbol *name;                // the name to take
    t_param_object *replaced;      // a deleted box's record whose name (and place) it takes
    bool renamed;                  // the record left a name it held before
};

// Looks the candidate up in the name table: free, this record's, a deleted
// box's record (adopted) or another's (then the lowest "%s[%ld]" the
// search finds).
param_name_choice param_object_choose_longname(t_param_object *x, t_symbol *candidate, t_hashtab *names,
                                               t_hashtab *reverse);
// The record's previous name leaves both tables when it still maps to it.
void param_object_drop_old_name(t_param_object *x, t_hashtab *names, t_hashtab *reverse);
