// A snapshot-owning test object: its state is one number, its payload
// {"value": n}; it records the payloads applied to it.
#pragma once

#include "zov/dictionary.h"
#include "zov/object.h"

#include <vector>

namespace zov_test {

struct snapshot_owner {
    t_object ob;
    long value;
    long can;                       // answer to "cansnapshot"
    std::vector<long> *applied;     // values of the applied payloads, owned
    t_object *reenter;              // restored again from inside an apply
    t_symbol *name;                 // answer to "snapshotname"
    t_object *obex;
};

// A new owner with a snapshot list (types "patcher" and "list").
snapshot_owner *snapshot_owner_new(const char *name = "Patch", t_dictionary *saved = nullptr);
void snapshot_owner_free(snapshot_owner *x);
t_object *snapshot_owner_list(snapshot_owner *x);

}
