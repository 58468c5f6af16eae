// The nodejs.script box's record, shared by its messages and its output
// step.
#pragma once

#include "zov/object.h"
#include "zov/types.h"

struct node_child_process_interface;

struct t_nodejs_script {
    t_object ob;
    void *obex;
    t_object *textfile;
    node_child_process_interface *iface;
    void *outlets[2];
    t_symbol *node_bin_path;
    t_symbol *npm_bin_path;
    t_atom_long watch;
    t_atom_long autostart;
    t_atom_long running; // written by the read threads
    t_atom_long argc;
    t_atom args[16];
    t_atom_long optc;
    t_atom options[16];
    t_atom_long defer_output;
    t_atom_long blocking;
    t_atom_long restart;
    t_symbol *callback_method;
    t_symbol *callback_object_namespace;
    t_symbol *callback_object_name;
    t_object *callback_object; // read by the read threads
    // A start asked before the manager connection was up (main thread).
    bool pending;
    long pending_count;
    t_atom *pending_atoms;
    bool text_changed;
};
