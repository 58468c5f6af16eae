// The browser's category owners as the window and the query model see
// them: the statements they answer, the registry through which they are
// made by command, and the services several owners share (collection
// member tests, module prefixes, recent drags, tab labels).
#pragma once

#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"

#include <string>
#include <vector>

// A statement an owner answers to "basequery" or "query": SQL text with
// markers and the values they take, in order. The owner fills the record
// the model hands it and answers non-zero; zero means none.
struct categoryowner_statement {
    std::string sql;
    std::vector<std::string> values;
};

// Fields of a row handed to an owner: at most this many.
constexpr long k_categoryowner_maxfields = 100;
// The display name an owner's "filter" writes (with its terminating zero).
constexpr long k_categoryowner_displayname_max = 2048;

// A constructor of the creator table: (command, class name space).
typedef t_object *(*categoryowner_constructor)(t_symbol *command, t_symbol *classnamespace);

// The record handed to the member test, fields in this order.
struct _membertest {
    linklist *keys;   // receives each key found (symbols)
    t_symbol *name;   // the row's file name
    linklist *labels; // receives the label of each new key, or none
    t_symbol *package;
    hashtab *seen;    // keys gathered so far
};

extern "C" {

void browsercategories_initclass(void);
void browsercategories_startup(void);
// Enters the browser command as a patcher view command and an interface command.
void categoryowner_addbrowsercommand(t_symbol *command, t_symbol *label);
hashtab *categoryowner_getcreatortab(void);
// Enters a constructor under the command (an owner class as it registers).
void categoryowner_addcreator(t_symbol *command, categoryowner_constructor fn);
// The owner of the command, made by its constructor; none without one.
t_object *categoryowner_create(t_symbol *command, t_symbol *classnamespace);
t_symbol *categoryowner_hash(t_symbol *command, t_symbol *classnamespace);

void categoryowner_setupcollections(void);
// Drops the table, to be built again on the next set-up.
void categoryowner_discardcollections(void);
long categoryowner_membertest_cb(hashtab_entry *entry, _membertest *record);
// The walk of the collection table alone: with no collection no key.
void categoryowner_membertest_walk(_membertest *record);
// Every collection of the table, then the row's package once.
void categoryowner_membertest(_membertest *record);

// Whether the collection tester of that name holds the file.
bool categoryowner_collectionholds(t_symbol *collection, t_symbol *filename);

void categoryowner_getouclabel(t_dictionary *filter, t_symbol **label);

// "definemodule" of the application object (zov_definemodule).
void categoryowner_definemodule(long argc, t_atom *argv);
// The module package's file-name prefix; found false for an unknown package.
t_symbol *categoryowner_moduleprefix(t_symbol *package, bool *found);

// The details text "<b>title</b><br/>second<br/>third", every text escaped
// for the markup, in one buffer of 2,000 bytes that all owners share (cut
// to fit). A missing line is empty.
const char *categoryowner_makedetails(const char *title, const char *second, const char *third);
// "<b>name</b> - digest", or "<b>name</b>" without a digest; same buffer.
const char *categoryowner_makemoduledetails(const char *name, const char *digest);
// Tabs "All", "Recent", then one per label; "defaultvalue" 0. The caller owns it.
void categoryowner_filtertab_list(t_object *unused, linklist *labels, t_dictionary **out);
// The text between the first "##" and the next " ##" (or "##"), at most
// 510 characters, appended as "description"; nothing without both markers.
void categoryowner_append_description(const char *text, t_dictionary *d);

// The option rows: each makes its controls when its first slot is empty
// (the owner attached to the check boxes and the slider), else only moves them.
// The built-in row takes 28; the duration row doubles the height; the
// auto-preview row adds 28.
void categoryowner_layout_builtin_checkbox(t_object *owner, t_object *patcher, t_rect *r, t_object **check,
                                           t_object **label);
void categoryowner_layout_duration_control(t_object *owner, t_object *patcher, t_rect *r, t_object **slider,
                                           t_object **check, t_object **label, t_object **rangelabel);
void categoryowner_layout_autopreview_checkbox(t_object *owner, t_object *patcher, t_rect *r, t_object **check,
                                               t_object **label);
// The thumbnail-size row below the first: a slider between "-" and "+",
// clickable only when active (the grid view); doubles the height.
void categoryowner_layout_size_slider(t_object *owner, t_object *patcher, t_rect *r, bool active, t_object **slider,
                                      t_object **smaller, t_object **larger);

void categoryowner_addrecentdrag(t_symbol *command, t_symbol *classnamespace, t_symbol *itemkey, t_symbol *dragname);
t_dictionary *categoryowner_getrecentdrags(t_symbol *command, t_symbol *classnamespace);

}
