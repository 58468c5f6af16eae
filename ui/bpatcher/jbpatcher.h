// The embedded patcher box "bpatcher": a box that runs a patcher file (or
// one saved inside the box) as part of its own patcher and shows it through
// a contained patcher view.
#pragma once

#include "zov/atom.h"
#include "zov/jbox.h"
#include "zov/types.h"

#include <cstdint>

struct dictionary;
struct zovclass;

constexpr long kBpatcherMaxArgs = 256;

struct t_jbpatcher {
    t_jbox box;
    t_symbol *name;
    t_object *displayedPatcher;
    t_atom_long argc;
    t_atom args[kBpatcherMaxArgs];
    t_object *savedOuterBox;
    t_atom_long ready;
    double bgcolor[4];
    short fromFile;
    short path;
    char embed;
    char hasPatcher;
    char typedIn;
    uint32_t fileType;
    t_object *outerPatcher;
    char extract;
};

extern "C" {

void jbpatcher_initclass(void);
void *jbpatcher_new(t_symbol *name, long argc, t_atom *argv);
void jbpatcher_free(t_jbpatcher *x);
void jbpatcher_setpatcher(t_jbpatcher *x, t_object *p);
void jbpatcher_doreplace(t_jbpatcher *x, t_symbol *name, long recordundo);
void jbpatcher_replace(t_jbpatcher *x, t_symbol *name);
void *jbpatcher_load(t_jbpatcher *x, const char *name, short path, uint32_t type, long argc, t_atom *argv);
void jbpatcher_fromdictionary(t_jbpatcher *x, dictionary *d);
t_object *jbpatcher_extract(t_jbpatcher *x, t_object *p);
void jbpatcher_assignopenrect(t_jbpatcher *x);
long jbpatcher_stdargs(dictionary *d, t_symbol *name, long argc, t_atom *argv);
void jbpatcher_pop(t_jbpatcher *x, long ignored);
void jbpatcher_pupdate(t_jbpatcher *x, t_object *box, t_object *patcher);
void jbpatcher_replace_withfile(t_jbpatcher *x, t_symbol *name, long argc, t_atom *argv);
}

// The user's actions: context menu, drops, double click, summary, the
// moved-file check and the transform into a patcher box.
void jbpatcher_addactions(zovclass *c);

// The patcher the box holds goes: the views inside it let go first.
void jbpatcher_clear(t_jbpatcher *x);
