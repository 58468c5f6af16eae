// The project record, its items and its search-path entries, shared by the
// files of the project module and no one else: other code uses the
// functions of project.h and the class's messages.
#pragma once

#include "projects/project/project.h"

#include "core/path/paths/pathcache.h"
#include "core/path/paths/pathobject.h"
#include "zov/qelem.h"
#include "zov/systime.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

constexpr short k_project_nofolder = 0x7fff;
constexpr int k_project_categories = 6;

// One project file entry; plain memory owned by the project.
struct t_dataspec {
    t_symbol *name;
    t_symbol *kind;
    long toplevel;
    long explicit_;
    long local;
    long missing;
    long localchanged;
    std::set<t_symbol *> *dependents; // null when empty
    t_object *openobject;
    char reopen;
    char mark;
    t_object *watcher;
    short path; // 0: searched; 0x7fff: an in-memory patcher
    t_object *patcher;
    char lowername[512];
};

struct t_searchpath_entry {
    t_project *owner;
    t_symbol *path; // "<none>" for an empty entry
    short vol;      // 0 while unresolved
    char recursive;
    char enabled;
    char isprojectfolder;
    char includeincollective;
    t_symbol *label;
    t_dictionary *properties; // kept while unresolved
    char valid;
    char projectrelative;
};

// Names missed during one item opening: the types searched for in vain and
// whether a search without types failed.
struct t_locate_miss {
    std::set<uint32_t> types;
    bool untyped = false;
};

struct t_project {
    t_object ob;
    t_symbol *name;
    short projectpath;
    t_datetime creationdate;
    t_datetime modificationdate;
    std::vector<t_searchpath_entry *> *searchpath;
    t_pathcache_fast *pathcache;
    char searchpathdirty;
    t_object *view;
    // The six categories in table order, each its items in insertion order.
    std::array<std::vector<t_dataspec *>, k_project_categories> *contents;
    t_object *window;
    char autoorganize;
    char savedautoorganize;
    char hideprojectwindow;
    char showdependencies;
    char autolocalize;
    long openitemcount;
    t_object *categoryfolderwatchers[k_project_categories];
    t_object *searchpathwindow;
    double viewrect[4];
    char detailsvisible;
    t_qelem *updateqelem;
    t_object *devicepatcher;
    t_atom_long zdevtype;
    t_symbol *browsertext;
    short pluginvol;
    char readonly;
    char freeing;
    t_atom_long devpathtype;
    t_symbol *devpath;
    short devpathcache;
    t_atom_long sortmode;
    char viewmode;
    t_object *watchedobject;
    std::map<std::string, t_locate_miss> *locatemisses;
    std::map<short, char> *testeddefaults;
    std::string *openactions;
    char includepackages;
    char unfreezing;
    char noautoopen;
    char nodatabase;
    char nocreatefolder;
    // The project file is written once per turn of the main loop after
    // changes, never while it is read.
    t_qelem *saveqelem;
    char reading;
    // Set while organising or consolidating moves files: the folder
    // watchers stay stopped, so the moves never come back as changes.
    char holdwatchers;
    // Closed documents that consolidating reopens from the low-priority
    // queue; while any waits, the project is not freed for lack of one,
    // and a free asked for meanwhile is asked again once they are open.
    long reopening;
    char freeafterreopen;
    // The item remembered while the view rebuilds its tree.
    t_dataspec *selectioncache;
    // The project window's details box and its divider, when a window
    // holds them.
    t_object *detailsbox;
    t_object *divider;
    // The owner of the project window's view, which hands it the project's
    // commands; kept for the project's life, as the view may outlive the
    // window's notice that it goes.
    t_object *windowowner;
};

// An implicit item handed to the view: its category and name; the
// receiver frees the record.
struct t_project_itemref {
    t_symbol *category;
    t_symbol *name;
};

// The category table.
t_symbol *project_category_name(int index);
// The index of the kind's category (-1 for none), or of the exact name.
int project_category_of_kind(t_symbol *kind);
int project_category_named(t_symbol *name);
// The kinds the category lists; empty for the last, which takes the rest.
std::vector<t_symbol *> project_category_kinds(int category);
std::vector<t_dataspec *> &project_category_items(t_project *x, int category);

// A name that stays inside the folder it is used in: no separator, not
// "." or "..".
bool project_plain_name(const char *name);
// A message called with native arguments, left out of the documentation.
void project_class_addmessage(t_class *c, method m, const char *name);

bool project_name_valid(t_project *x);
bool project_has_folder(t_project *x);
// The path cache rebuilt or the project file to be written later.
void project_changed(t_project *x);
// Freed from the low-priority queue when it then has no window, no open
// document and none waiting to be reopened.
void project_free_when_unused(t_project *x);
// The name in precomposed Unicode form.
t_symbol *project_precomposed(t_symbol *s);
// While a device file loads on this thread, every project is a device's.
bool project_in_device_load();
// The plug-in library: every project is a device project there.
bool project_in_plugin();
// The error texts of invalid names, naming the operation.
void project_warn_invalidname(t_project *x, const char *operation);

// The list of projects opened from files, bound to its symbol.
struct linklist;
linklist *project_open_list(bool make);

// Search path (project_searchpath.cpp).
void project_searchpath_free(t_project *x);
void project_searchpath_install_messages(t_class *c);
long project_folder_filtered_impl(t_project *x, short parent, const char *name, long packagecheck);

// Items (project_items.cpp): observers hear the message with a record of
// the name and the folder where it was found (0 when it was not).
void project_item_notify(t_project *x, const char *what, const char *name, short path);
// The item out of every dependents table, then implicit items left
// without dependents dropped.
void project_item_update_dependencies(t_project *x, t_dataspec *item);

// Organising (project_organize.cpp): the first item of the name in any
// category, ignoring case; names organising and consolidating leave alone.
t_dataspec *project_item_named(t_project *x, t_symbol *name);
// A folder's entries (name and type) in the order the folder gives them.
std::vector<std::pair<std::string, uint32_t>> project_folder_entries(short folder);
bool project_is_folder_type(uint32_t type);
bool project_name_never_moved(const char *name);

// Commands (project_commands.cpp): the command table and its messages,
// and the setters of the attributes whose change has effects.
void project_commands_install(t_class *c);
// The names of those commands, as the project window's view asks for them.
const std::vector<t_symbol *> &project_command_names();
// The view's questions (project_viewmodel.cpp).
void project_viewmodel_install(t_class *c);
method project_attr_setter(const char *name);

// The device kind is not chosen inside the host program (project_new.cpp).
void project_disable_zdevtype_in_host(t_project *x);

// The project's own window (project_window.cpp): its parts laid out from
// the rectangle of its first view, which is kept as the window rectangle.
void project_resized(t_project *x);
void project_window_remember_rect(t_project *x);
void project_setwindow(t_project *x, t_object *window, t_object *view, t_object *divider, t_object *details);

// Device projects (project_folders.cpp).
long project_is_frozen(t_project *x);
short project_getdefaultpath_kind(long device);
