// The command line box's record and the operations its parts share: the
// messages (repler.cpp), the pointer (repler_mouse.cpp) and the target
// tables (repler_targets.cpp). Only those files include it.
#pragma once

#include "ui/console/repler_shortcuts.h"

#include "zov/jbox.h"
#include "zov/jgraphics.h"

#include <string>

struct hashtab;

struct t_repler {
    t_jbox box;
    std::string *text;
    repler_shortcuts *shortcuts;
    t_jrgba textcolor, bgcolor, hilitecolor, buttoncolor, framecolor;
    t_symbol *emptytext;
    t_symbol *prompt;
    t_object *controllee;
    long historypos;
    struct hashtab *targets;
    struct hashtab *patchertargets; // the controllee's own table, while attached to it
};

namespace zov_repler {

struct hashtab *global_targets();
t_object *lookup(struct hashtab *table, t_symbol *name);

// The line as the text field holds it; setting it also repaints.
std::string field_text(t_repler *x);
void set_line(t_repler *x, const std::string &line);
void insert_prefix(t_repler *x, const std::string &prefix);
void remove_prefix(t_repler *x, const std::string &prefix);

repler_shortcut *highlighted(t_repler *x);
long add_shortcut(t_repler *x, const std::string &name, const std::string &text, const std::string &icon,
                  const std::string &label, bool fixed, bool saved);
void delete_shortcut(t_repler *x, const std::string &name);
// The button a target describes through "getshortcutinfo"; none without it.
void target_button(t_repler *x, t_symbol *key, t_object *target);
// Makes the box's own table when it has none.
void make_targets(t_repler *x);

// Mouse methods, registered with the class.
void mouse_hint(t_repler *x, t_object *view, t_pt pt, long modifiers);
void mousedown(t_repler *x, t_object *view, t_pt pt, long modifiers);

// The "controllee" setter and the table notices.
t_zov_err controllee_set(t_repler *x, void *attr, long ac, t_atom *av);
void notify(t_repler *x, t_symbol *sender_name, t_symbol *msg, void *sender, void *data);
// Leaves the controllee before the box goes.
void controllee_leave(t_repler *x);

}
