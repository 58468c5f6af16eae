// The records behind undo and redo, shared by the files of the editor.
#pragma once

#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct _invocation {
    t_object ob;
    t_object *target;
    t_symbol *message;
    long count;
    t_atom *atoms;
    // The box a recorder named by its moniker (none for one read back): the
    // drag's lookups need not resolve the moniker again.
    t_object *box;
};

struct _invocation_list {
    std::deque<t_invocation *> items;
    // Key to invocation while the command is open; holds no ownership.
    std::unordered_map<t_ptr_uint, t_invocation *> *index = nullptr;
};

struct _undoable_command {
    t_object ob;
    std::string *name;
    t_atom_long serial;
    t_invocation_list *dolist;
    t_invocation_list *undolist;
    t_symbol *category;
};

struct _undomanager {
    t_object ob;
    t_object *owner;
    std::deque<t_undoable_command *> *undostack; // top at the front
    std::deque<t_undoable_command *> *redostack;
    t_atom_long lastserial;
    t_atom_long baseserial;
    t_undoable_command *current;
    unsigned char undoing;
    unsigned char redoing;
    unsigned char replaying;
    void *logwriter; // qelem
};

namespace zov_editing {

// Frees the list's invocations and the list.
void list_clear(t_invocation_list *list);
// Frees the command's lookup indexes (at its commit).
void command_free_indexes(t_undoable_command *x);
// Runs every invocation of the list, front to back.
void list_invoke(t_invocation_list *list);
// Asks for a log rewrite (the writer runs once however often asked).
void undomanager_requestlogupdate(t_undomanager *x);
t_atom_long undomanager_topserial(t_undomanager *x);
// The controller's patcher, for the manager's owner.
t_object *owner_patcher(t_undomanager *x);

// The steady clock in milliseconds (tests replace it, controller_testing.h).
double controller_now();

}

struct t_jpatchercontroller {
    t_object ob;
    void *obex;
    t_object *patcher;
    t_undomanager *manager;
    t_undoable_command *open;
    long nesting;
    char coalesce;
    double lastcommit;
    t_undoable_command *boxsnapshot;
    t_undoable_command *textsnapshot;
    long savedboxcount;
    t_atom *savedboxes;
    long savedlinecount;
    t_atom *savedlines;
    t_object *view;
    double pasteoffset_x;
    double pasteoffset_y;
    long offsetdisabled;
    long autoeditnextbox;
    long keepnewobjects;
    std::vector<t_object *> *pendingloadbang; // null: none
    std::string *logname;                     // empty: no log recorded
    // Set while the controller runs; cleared when it is freed, so that a
    // loadbang that frees the patcher stops the walk.
    std::shared_ptr<bool> *alive;
};

namespace zov_editing {
inline t_jpatchercontroller *controller_cast(t_object *x)
{
    static t_symbol *const name = gensym("jpatchercontroller");
    return x && object_classname(x) == name ? reinterpret_cast<t_jpatchercontroller *>(x) : nullptr;
}
}
