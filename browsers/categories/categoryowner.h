// The browser's category owners as the window and the query model see
// them: the statements they answer, the registry through which they are
// made by command, and the services several owners share (collection
// member tests, module prefixes, recent drags, tab labels).
#pragma once

#include "zov/dictionary.h"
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

void categoryowner_addrecentdrag(t_symbol *command, t_symbol *classnamespace, t_symbol *itemkey, t_symbol *dragname);
t_dictionary *categoryowner_getrecentdrags(t_symbol *command, t_symbol *classnamespace);

}
