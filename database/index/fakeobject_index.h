// Pseudo-objects in the file index: each registered name becomes a row of
// kind "fakeobject" with its search entry, so that the browsers and the
// completion list show it like an object.
#pragma once

#include "zov/types.h"

// One pseudo-object as the index enters it.
struct t_fakeobject {
    char name[512];
    char package[512];
    char tags[512];
};

extern "C" {

// Revives the name's row or inserts it; only where the index may be written.
void fakeobject_query(const t_fakeobject *record);
// Enters every registered pseudo-object in one transaction (the
// configuration pass).
void fakeobject_zovdb_add(void);
// A registration: entered at once when the index is ready, else by the
// next configuration pass.
void fakeobject_index_enter(t_symbol *name, const char *package, const char *tags);

}
