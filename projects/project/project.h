// Projects: the documents of one piece of work filed in six categories
// under a project folder, with a project file, a search path of their own
// and the project-first file location. The class "project" (name space
// "nobox") answers the messages; these are its native operations.
#pragma once

#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/types.h"

#include <cstdint>

struct t_project;
struct t_dataspec;
struct t_searchpath_entry;
struct t_locate_miss;

// Creation flags.
enum e_project_flags {
    PROJECT_FLAG_NOAUTOOPEN = 1,
    PROJECT_FLAG_NODATABASE = 2,
    PROJECT_FLAG_NOCREATEFOLDER = 4
};

// An item function's answer: go on, remove and free the item, or stop.
typedef long (*project_itemfn)(t_project *x, t_dataspec *item, t_symbol *category, void *data);

extern "C" {

// The class (once, at start-up).
ZOV_API void project_init(void);
ZOV_API t_project *project_new(t_symbol *name, short path, long flags);
ZOV_API void project_free(t_project *x);

// Items.
ZOV_API t_dataspec *project_init_dataspec(void *ignored, t_symbol *name, t_symbol *kind, long isexplicit, long local,
                                          long toplevel, short path);
ZOV_API t_dataspec *project_create_dataspec(t_project *x, t_symbol *name, t_symbol *kind, long isexplicit,
                                            long local, long toplevel, short path);
ZOV_API t_dataspec *project_create_dataspec_forjpatcher(t_project *x, t_object *patcher);
ZOV_API long project_add_dataspec(t_project *x, t_dataspec *item);
ZOV_API long project_locate_dataspec(t_project *x, t_dataspec *item, char *name, short *path, long *local);
ZOV_API long project_watch_dataspec_forfile(t_project *x, t_dataspec *item, short path);
ZOV_API void project_delete_dataspec(t_project *x, t_dataspec *item, long force);
ZOV_API void project_free_dataspec(t_project *x, t_dataspec *item);
ZOV_API t_dataspec *project_spec_from_cat_item_impl(t_project *x, t_symbol *category, t_symbol *name,
                                                    long caseinsensitive);
ZOV_API long project_iterate_specs(t_project *x, project_itemfn fn, void *data);
ZOV_API long project_open_dataspec_vis(t_project *x, t_dataspec *item, long show);
ZOV_API void project_open_dataspec(t_project *x, t_dataspec *item);
ZOV_API t_object *project_open_patcher(t_project *x, t_symbol *name, long show);
ZOV_API t_object *project_spec_getfilepatcher(t_project *x, t_dataspec *item);
ZOV_API long project_itfn_update_deps1(t_project *x, t_dataspec *item, t_symbol *category, void *data);
ZOV_API long project_itfn_update_deps2(t_project *x, t_dataspec *item, t_symbol *category, void *data);
ZOV_API long project_itfn_delete_dataspec(t_project *x, t_dataspec *item, t_symbol *category, void *data);
ZOV_API long project_getsearchpath(t_project *x, long *count, short **paths);
ZOV_API void project_setup_itemdict(t_project *x);
ZOV_API long project_has_path(t_project *x);
// The item's fields as the view reads them: 1 top-level, 2 explicit, 4
// local, 8 missing, 16 found with the other local value, 32 marked.
ZOV_API long project_dataspec_flags(const t_dataspec *item);
ZOV_API t_symbol *project_dataspec_name(const t_dataspec *item);
ZOV_API t_symbol *project_dataspec_kind(const t_dataspec *item);
ZOV_API t_object *project_dataspec_openobject(const t_dataspec *item);

// The project file.
ZOV_API t_dictionary *project_serialize(t_project *x);
ZOV_API void project_deserialize(t_project *x, t_dictionary *d);
ZOV_API t_dictionary *project_serialize_contents(t_project *x, long leavetoplevel);
ZOV_API void project_deserialize_contents(t_project *x, t_dictionary *d);
ZOV_API t_dictionary *project_serialize_searchpath(t_project *x);
ZOV_API void project_deserialize_searchpath(t_project *x, t_dictionary *d);
ZOV_API void project_searchpath_getproperties(t_project *x, t_dictionary *d, t_searchpath_entry *e);
ZOV_API char *project_dictionary_getconformedstring(t_dictionary *d, t_symbol *key);
// Writes "NAME.zovproj" in the project folder now: 0, or -1.
ZOV_API long project_write(t_project *x);

// The search path and the path cache.
ZOV_API void project_searchpath_addself(t_project *x);
ZOV_API long project_searchpath_doadd(t_project *x, t_symbol *path, long recursive, long index, long enabled,
                                      long includeincollective, long projectrelative, t_symbol *label,
                                      t_dictionary *properties);
ZOV_API void project_pathcache_rebuild(t_project *x);
ZOV_API void project_pathcache_addfolder(t_project *x, short folder, long recursive);
ZOV_API void project_pathcache_free(t_project *x);
ZOV_API long project_path_contains_project(short folder);
ZOV_API short project_path_resolvefile_recursive(const char *name, short folder, short *outpath);

// Location.
ZOV_API long project_object_locatefile(t_project *x, char *name, short *path, uint32_t *type,
                                       const uint32_t *types, short count, long flags);
ZOV_API long project_locatefile_flags(t_project *x, char *name, short *path, uint32_t *type, const uint32_t *types,
                                      short count, long *local, long flags);
ZOV_API long project_locatefile_flags_nocollectives(t_project *x, char *name, short *path, uint32_t *type,
                                                    const uint32_t *types, short count, long *local, long flags);
ZOV_API long project_docontainsfile(t_project *x, char *name, short *path, const uint32_t *types, short count,
                                    t_dataspec **item, long collectives);
ZOV_API long project_doresolvefile(t_project *x, const char *name, short *path, long collectives);
ZOV_API long project_resolvefile_extended(t_project *x, char *name, short *path, const uint32_t *types,
                                          short count);
ZOV_API long project_locatefile_defaultsearchpath(t_project *x, char *name, short *path, uint32_t *type,
                                                  const uint32_t *types, short count);
ZOV_API void project_object_locatefile_missed_register(t_project *x, const char *name, const uint32_t *types,
                                                       short count, t_locate_miss *record);
ZOV_API t_object *event_getproject(t_object **toppatcher);
ZOV_API short project_getpackagepath(const char *name);

// Loading, folders and device projects.
ZOV_API t_project *project_load(const char *name, short path);
// The project's window, made when the user opens the project.
ZOV_API void project_openwindow(t_project *x);
ZOV_API void project_initload(t_project *x);
ZOV_API void project_openactions_read(t_project *x);
ZOV_API short project_getprojectfolder_impl(t_project *x, long usedevpath);
ZOV_API short project_getprojectpath(t_project *x);
ZOV_API short project_getprojectpath_default(t_project *x);
ZOV_API void project_getprojectfoldername(t_project *x, char *name);
ZOV_API t_symbol *project_filepath(t_project *x);
ZOV_API short project_get_defaultpath(t_project *x);
ZOV_API short project_setdefaultpath(short folder, long device);
ZOV_API void project_setdefaultpotentialpath(char *path, long device);
ZOV_API void project_getdefaultpotentialpath(char *path, long device);
ZOV_API short project_getdefaultpotentialvol(long device);
ZOV_API t_project *project_clone(t_project *x, t_symbol *name, short destination);
ZOV_API long project_is_device(t_project *x);
ZOV_API t_object *project_get_device(t_project *x, long *flag);
ZOV_API long project_is_frozendevice(t_project *x, t_object **collective);
ZOV_API long project_is_in_Dova(t_project *x);
ZOV_API short project_get_devpath(t_project *x);
ZOV_API void project_set_devpathtype(t_project *x, long type);
ZOV_API void project_set_devpath(t_project *x, t_symbol *text, long update);
ZOV_API short project_ensure_devpath_idfile(t_project *x);
ZOV_API void project_unfreezing(t_project *x, long flag);
ZOV_API short project_getpotentialprojectpathname(t_project *x, char *text);
ZOV_API void project_organize_setup(t_project *x, long all);

// Organising, consolidating and archiving the project folder.
ZOV_API long project_organize(t_project *x, long all);
ZOV_API long project_do_organize(t_project *x, short folder, const char *foldername, long *moved,
                                 const char *dated, long all);
ZOV_API short project_getpathforcategory(t_project *x, t_symbol *category);
ZOV_API void project_copylocalfile(t_project *x, t_symbol *category, const char *name, short from, short *out);
ZOV_API void project_filewatchers_start(t_project *x);
ZOV_API void project_filewatchers_stop(t_project *x);
ZOV_API void project_filewatchers_free(t_project *x);
// Adding a file by name and folder (0 or a folder id): 1 when an item was
// added, inserted before the item named `before` when it is in the category.
ZOV_API long project_add_file(t_project *x, t_symbol *name, short folder, t_symbol *before, t_dataspec **item);
// The new-file dialog (a category or none, a patcher to save or none), and
// the commands "addnewfile", "addexistingfile" and "addtemplatepatcher".
ZOV_API void project_do_add_newfile(t_project *x, t_symbol *category, t_object *patcher);
ZOV_API long project_add_newfile(t_project *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API long project_add_existingfile(t_project *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API long project_add_newpatcher_fromtemplate(t_project *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
// Moves the item to before the entry at the index: 0, or -1.
ZOV_API long project_reorderitem(t_project *x, t_symbol *category, t_symbol *name, long index);
// Closes the item documents as the user would, then frees the project and
// loads it again from its file; a refused close stops it untouched.
ZOV_API void project_do_reload(t_project *x);
// Shutting the project manager down; deleting an empty default folder.
ZOV_API void project_shutdown(void);
ZOV_API void project_clean_defaultpath(long device);

// New projects. The name buffer holds 2,048 bytes and gets the name used.
ZOV_API t_project *project_newatpath(char *name, short parent, long flags, long replace);
ZOV_API t_object *project_newfrommenu(void);
// The project unpacked and opened (a t_project), or null.
ZOV_API t_object *project_unpack(const char *archive, short folder);
ZOV_API t_project *project_newfrompatcherdictionary(t_object *patcher, t_dictionary *d);
ZOV_API t_project *project_newfromdevicepatcher(t_symbol *name, t_object *patcher);
ZOV_API long project_embed_in_existing_patcher(t_project *x, t_object *patcher);
// Exporting as a device file (0, or -1 without exactly one top-level item),
// the command and its enabler, and the item step counting top-level items.
ZOV_API long project_do_exportzdev(t_project *x);
ZOV_API long project_exportzdev(t_project *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API long project_exportzdev_enable(t_project *x, t_symbol *s);
ZOV_API long project_itfn_counttoplevel(t_project *x, t_dataspec *item, t_symbol *category, void *data);
ZOV_API long project_load_find(t_project *x, const char *file, short folder);
// consolidate (1, 0), archive (1, 1) or deconsolidate (0, 0).
ZOV_API long project_consolidate(t_project *x, long consolidate, long archive);
// The device file frozen under the inner name and zipped into the folder
// under the zip name: 0, or -1.
ZOV_API long project_freezedevice_and_ziptofile(t_project *x, const char *inner, short folder, const char *zipname);
ZOV_API long project_toolbar_consolidate(t_project *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API long project_toolbar_archive(t_project *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZOV_API long project_toolbar_deconsolidate(t_project *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);

}

// The full searches for objects and the default folders tested so far
// (for benchmarks).
void project_locate_counts(long *searches, long *defaulttests);
// Forgets the default folders found so far (for tests, whose home changes).
void project_defaults_forget();
