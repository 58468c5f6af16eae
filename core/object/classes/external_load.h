// Loading classes from external-object bundles: whether to look for a file,
// the search, the checks a bundle must pass, the entry point, the known
// failures, bundle properties, the legacy box lookups and the loader that
// fetches reference pages of new box classes. Main thread only.
#pragma once

#include "zov/external.h"
#include "zov/hashtab.h"

extern "C" {

// The preference "prioritizeexterns", on at start: off, a patcher file found
// first on the search path wins over an external of the same name.
extern ZOV_API long g_zov_externalpriority;

// 1 when a missing class of this name may be looked for as a file, else 0.
long class_should_check_externals(t_symbol *name_space, t_symbol *classname);
// 0 when an external was loaded for the name; -1 otherwise (also when the
// file found first is a patcher: the caller then makes an abstraction).
long class_load(t_symbol *classname);
// class_load; *located is 1 when its search found a file, else 0 (the
// loader's next search for the same name and types would find none either).
long class_load_located(t_symbol *classname, long *located);
// 1 when the code is among the first count codes, or the count is 0 or less.
long typelist_included(uint32_t type, const uint32_t *types, short numtypes);

// 0 when the external was loaded from an open collective or a bundle.
short external_load(const char *filename, short path, t_symbol *classname);
// 0 when the bundle's executable loaded and its entry point ran, else -1.
// A memory image cannot be loaded: it must be null.
long external_bundleload(void *image, const char *filename, t_symbol *classname, short path);
// The checks before loading: url receives the bundle's path name (2,048
// bytes). -1 for a file that failed before (silently), a missing file, or a
// wrong architecture (*archfail set); else 0.
long external_bundleload_preload(const char *filename, short path, char *url, long *archfail);
// 1 unless the executable is readable and not an x86-64 object.
long external_bundleload_contains_valid_architecture(const char *url);
// 1 when the platform's policy allows loading; *quarantined says why not.
long external_bundleload_isvalid(const char *url, long *quarantined);

// Records the failure in the log of the current top-level patcher (the one
// of the innermost user-interface, loading or patcher event context) under
// the key; *first is 1 when the class was not yet recorded there, and stays
// 0 when there is no such patcher.
void external_log_loadfail_to_toplevel_patcher(t_symbol *key, t_symbol *classname, t_symbol *reason,
                                               long *first);
// Adds the file to the known failures and schedules their emptying on the
// low-priority queue.
void external_loadfailset(short path, const char *filename);
void external_loadfailclear(void);

// Box objects of a class known without regard to case. auxtable_search
// never loads: *found is 1 when the class exists (or memory is low: then no
// object is made). auxtable_checkname loads the class first when needed.
void *auxtable_search(long *found, t_symbol *classname, long argc, t_atom *argv);
void *auxtable_checkname(const char *classname, long argc, t_atom *argv);

// 1 when a loaded box class of the name came from a file.
long classname_isexternal(t_symbol *classname);

// Properties of a bundle: its dictionary "ORVObjectProperties", read once
// per file name. A path of 0 locates the file as an external.
t_symbol *class_getproperty(t_class *c, t_symbol *key);
t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *key);
t_symbol *classfilename_getproperty_forfile(t_symbol *filename, short path, t_symbol *key);
// Fills the table (key symbol -> value symbol); -1 when the bundle cannot be
// opened.
long classfilename_doreadproperties(const char *filename, short path, hashtab *table);
// 0 when the bundle may be used, -1 when refused or older than the
// application, 1 when newer; with post set a difference is posted.
long classfilename_verify_version(const char *filename, short path, t_symbol *classname, long post);

// The reference-page loader (class "class_ref_loader" in "nobox").
void *class_ref_loader_new(void);
void class_ref_loader_free(t_object *x);
void class_ref_loader_qfn(t_object *x);
// For each newly registered box class: queues its name in an editor with
// its database. Makes the loader on first need.
void class_ref_loader_enqueue(t_class *c);
// The same by name: for a class whose set-up waits.
void class_ref_loader_enqueue_name(t_symbol *name);
// Frees the loader at shut-down; 1 when there was one.
long class_ref_loader_shutdown(void);

}
