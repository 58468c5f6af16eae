// The package manager: the package roots, the registry of the packages found
// there (one record per name, the winning copy by domain), their enable
// state and chosen domain kept in "zovpackages.json", the folders they own
// and the lists of their well-known sub-folders. Main thread only.
#pragma once

#include "zov/dictionary.h"
#include "zov/packages.h"
#include "zov/types.h"

struct linklist;

extern "C" {

// Domains of a package copy: a smaller one wins.
enum {
    PACKAGE_DOMAIN_CORE = 1, // an application root, a core package name
    PACKAGE_DOMAIN_OTHER = 2, // another root, or a translation's record
    PACKAGE_DOMAIN_USER = 4, // the user package folder
    PACKAGE_DOMAIN_SYSTEM = 16,
    PACKAGE_DOMAIN_APP = 32 // an application root, any other name
};

// The no-folder path id: every path service refuses it.
constexpr short PACKAGE_NOFOLDER = 0x7fff;

// Start-up: roots and the instance, once; nothing in safe mode, while
// start-up is delayed or with target flag 0x20.
ZOV_API void packages_startup(void);
// No package server is asked here: checking for updates finds none.
ZOV_API void packages_checkforupdates(void);
// 0 and start-up waits for the resume; -1 when it already ran.
ZOV_API long packages_suspend_startup(void);
ZOV_API void packages_resume_startup(void);
ZOV_API void packages_initpaths(void);
// The roots, ended by 0.
ZOV_API const short *packages_roots(void);
// The application's own root ("ORV:/packages/"), or the no-folder value.
ZOV_API short packages_orvroot(void);
// The user package folder ("packages" in the user's folder, never made
// here), or the no-folder value.
ZOV_API short packages_userfolder(void);
// The name of the user package folder in the user's folder.
ZOV_API const char *packages_userfoldername(void);
// The shared package folder of all users, made on first use (plug-in library only).
ZOV_API short packages_sharedfolder(void);

// Admission of a record the caller hands over (the registry owns it).
ZOV_API void packages_append_packageinfo(t_symbol *name, t_dictionary *record, short root);
ZOV_API long packages_pathtodomain(t_symbol *name, short root);
ZOV_API long packages_getenable(t_symbol *name);
ZOV_API long packages_getactivedomain(t_symbol *name);
ZOV_API long packages_setactivedomain(t_symbol *name, long domain);
ZOV_API void packages_enablepackage(t_symbol *name, long flag);
ZOV_API void packages_enablepackage_internal(t_symbol *name, long state, long notify);
ZOV_API void packages_rebuild(long notify);
// The "extras" folders of the enabled packages as of the last rebuild (made
// on first need); the package manager owns the list.
ZOV_API linklist *packages_getextraspaths(void);

// The registry (null before the first build) and its record of a name.
ZOV_API t_dictionary *packages_registry(void);
ZOV_API t_dictionary *packages_getpackageinfo(t_symbol *name);
// Puts a new registry in place and answers the old one (the caller frees it).
t_dictionary *packages_registry_swap(t_dictionary *registry);
// Orders the registry's keys by "name", case-insensitively, nameless first.
ZOV_API void packages_sort_infodict(t_dictionary *registry);
// The preferences (read from "zovpackages.json" on first need; never null
// unless no dictionary can be made).
ZOV_API t_dictionary *packages_prefs(void);
ZOV_API void packages_prefs_write(void);
// Forgets the registry, the preferences read, the roots and the start-up
// state (tests).
ZOV_API void packages_reset(void);

ZOV_API const char **packages_getsearchpaths(void);
// The "packages" and "packagewatcher" classes and the one "packages"
// instance; the watcher of the roots, made once.
void packages_initclass(void);
void packages_startwatching(void);
t_object *packages_globalobj(void);
// The files with that extension (from the last "." on, exactly) in the
// folders of a sub-folder name, keyed by base name (the first one wins, a
// warning names the rest): a dictionary of sub-path contents entries and
// the folder list, each handed out when asked for. Answers 0.
ZOV_API long packages_getsubpathcontents(const char *name, const char *extension, short base,
                                         struct linklist **list_out, t_dictionary **dict_out);
ZOV_API void packages_cachepathsforpackage(short path, t_symbol *name, long recursive);
ZOV_API void packages_uncachepathsforpackage(t_symbol *name);
// The package a recorded folder belongs to (its registry key), or null.
// Any thread.
ZOV_API t_symbol *packages_packageofpath(short path);
// The same package's record name, or null. Any thread.
ZOV_API t_symbol *packages_packagenameofpath(short path);
// Notes the registry's names for packages_isknown (after each build).
void packages_noteknown(void);
// Non-zero when a registered name equals it ignoring case. Any thread.
long packages_isknown(const char *name);
// Non-zero once a build has filled the registry. Any thread.
long packages_registry_built(void);
// Replaces the path maps by empty ones.
void packages_resetpathmaps(void);

ZOV_API t_symbol *packages_getlogicalname(t_symbol *name);
void packages_clearlogicalnames(void);
ZOV_API t_symbol *packages_checkduplicatepackagename(t_symbol *name);
ZOV_API t_symbol *packages_verifypackagename(t_symbol *name);
ZOV_API short packages_getpackagepath_caseinsensitive(const char *name);
// Names removed during this run stay out of the registry.
ZOV_API void packages_markremoved(t_symbol *name);
// Deletes the removed names from the registry.
void packages_dropremoved(void);
// A name installed again is no longer removed.
void packages_unmarkremoved(t_symbol *name);
// A root made after the roots were resolved (the user package folder of
// the first install): it joins the roots and the watcher.
void packages_addroot(short folder);
// The watcher's file watchers, stopped while an install changes files.
void packages_stopwatchers(void);
void packages_startwatchers(void);
void packages_watchroot(short folder);

// Package information files. A record's text value (symbol or string), or null.
const char *packages_record_text(t_dictionary *d, const char *key);
// A record's integer value, or the default; and its replacement.
t_atom_long packages_record_long(t_dictionary *d, const char *key, t_atom_long def);
void packages_record_setlong(t_dictionary *d, const char *key, t_atom_long v);
ZOV_API long packages_verifyversions(t_symbol *name, t_dictionary *record);
ZOV_API long packages_is_domain_newer_than_info(t_symbol *name, long domain, t_dictionary *record,
                                                t_dictionary **rootcopy);
ZOV_API t_dictionary *packages_getinfo_fordomain(t_symbol *name, long domain);
ZOV_API t_dictionary *packages_cloneinfo(long flag);

// The build pass: walks the roots into a new registry, puts the enabled
// packages' sub-folders on the search path, then configures the database.
ZOV_API void packages_path_build(void);
// Start-up is running (from program start to the end of packages_startup).
long packages_instartup(void);
long packages_startup_delayed(void);

}
