// The record shared by the dict box and the dictwrap class, and what their
// files split between them.
#pragma once

#include "zov/dataobj.h"

#include <cstdint>

namespace dataobj {

struct t_dictobj {
    t_object ob;
    void *outlets[5]; // dictionary, value, keys, names, notifications
    void *proxy;
    t_symbol *name;
    t_dictionary *dictref;
    t_object *editor;
    char embed;
    char quiet;
    t_string *textcache;
    t_symbol *filepath;
    short pathid;
    t_symbol *filename;
    t_object *watcher;
    char legacy;
    char legacy_by_args;
    char embed_by_args;
    char in_args;
};

enum dict_outlet { kOutDict, kOutValue, kOutKeys, kOutNames, kOutNotify };

bool is_dictwrap(const t_dictobj *x);
void dictobj_setname(t_dictobj *x, t_symbol *name);
void dictobj_notify(t_dictobj *x, t_dictionary *changed);

// The messages the wrapper shares with the box.
void dictobj_clear(t_dictobj *x);
void dictobj_clone(t_dictobj *x, t_symbol *name);
void dictobj_set(t_dictobj *x, t_symbol *s, long ac, t_atom *av);
void dictobj_append(t_dictobj *x, t_symbol *s, long ac, t_atom *av);
t_zov_err dictobj_parse(t_dictobj *x, t_symbol *s, long ac, t_atom *av);
void dictobj_setparse(t_dictobj *x, t_symbol *s, long ac, t_atom *av);
void dictobj_remove(t_dictobj *x, t_symbol *s, long ac, t_atom *av);
long dictobj_contains(t_dictobj *x, const t_atom *key);
long dictobj_getsize(t_dictobj *x, const t_atom *key, bool send);
t_symbol *dictobj_gettype(t_dictobj *x, const t_atom *key, bool send);
// A new atom array of the keys, or of the registered names; null when none.
t_atomarray *dictobj_keys(t_dictobj *x, bool sorted);
t_atomarray *dictobj_names(bool all);

// Files and coll exchange, on the main thread.
void dictobj_doimport(t_dictobj *x, t_symbol *s, long ac, t_atom *av);
void dictobj_doexport(t_dictobj *x, t_symbol *s, long ac, t_atom *av);
void dictobj_readagain(t_dictobj *x);
void dictobj_writeagain(t_dictobj *x);
void dictobj_filechanged(t_dictobj *x, const char *filename, short path);
void dictobj_dopullcoll(t_dictobj *x, t_symbol *name);
void dictobj_dopushcoll(t_dictobj *x, t_symbol *name);
void dictobj_forget_file(t_dictobj *x);
// The suffix rule: name is a 2,048-byte buffer; type 0 is decided by it.
void dictobj_enforce_filesuffix(char *name, uint32_t *type);
// Runs fn now on the main thread, else deferred there with copied atoms.
void on_main_thread(t_dictobj *x, void (*fn)(t_dictobj *, t_symbol *, long, t_atom *), t_symbol *s, long ac,
                    t_atom *av);

// The wrapper class.
void dictwrap_initclass();
// The text of the dictionary as JSON in the record's text cache.
t_string *dictwrap_stringify(t_dictobj *x, long flags);

}
