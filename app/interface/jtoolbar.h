// Toolbars, their items, controls, toolbar groups and command groups.
#pragma once

#include "app/interface/jmenu_records.h"

struct t_jcontrol {
    t_object ob;
    t_symbol *id;
    t_symbol *label;
    t_symbol *classname;
    t_symbol *updatemessage;
    t_symbol *target;
    t_symbol *extra;
    t_atom_long length;
    t_atom_long minlength;
    double initial;
    double min;
    double max;
    t_symbol *enabler;
    t_jcommand *enablercommand; // found on first need
    t_symbol *color;
    t_atom_long flags;
    t_object *topics;
};

struct t_jtoolbaritem {
    t_object ob;
    t_symbol *name;
    t_jcommand *command;
    t_jmenu *menu;
    t_symbol *dragrole;
    t_jcontrol *control;
};

struct t_jtoolbar {
    t_object ob;
    t_symbol *id;
    std::vector<t_jtoolbaritem *> *items;
    t_atom_long flags;
};

struct t_jtoolbargroup {
    t_object ob;
    t_symbol *id;
    t_symbol *toolbar;
    t_symbol *toptoolbar;
    t_symbol *lefttoolbar;
    t_symbol *righttoolbar;
};

void jtoolbar_initclasses();
t_jtoolbar *jtoolbar_new(t_symbol *id, long count, t_atom *atoms);
void jtoolbar_free(t_jtoolbar *x);
t_zov_err jtoolbar_appendcommand(t_jtoolbar *x, t_symbol *name);
t_zov_err jtoolbar_insertcommand(t_jtoolbar *x, t_symbol *name, long index);
t_jtoolbar *jtoolbar_lookup(t_symbol *id);
void jtoolbar_funall(t_jtoolbar *x, void (*fn)(t_jtoolbaritem *item, void *arg), void *arg);
t_jtoolbargroup *jtoolbargroup_new(t_symbol *id, t_symbol *toolbar, t_symbol *top, t_symbol *left,
                                   t_symbol *right);
void jtoolbargroup_free(t_jtoolbargroup *x);
t_jtoolbargroup *jtoolbargroup_lookup(t_symbol *id);
t_jtoolbaritem *jtoolbaritem_new(t_symbol *name);
void jtoolbaritem_free(t_jtoolbaritem *x);
void jtoolbaritem_getname(t_jtoolbaritem *x, t_symbol **name);
void jtoolbaritem_getlabel(t_jtoolbaritem *x, t_symbol **label);
void jtoolbaritem_processclick(t_jtoolbaritem *x, t_object *window, t_object *owner, long popup, long h, long v);
t_zov_err jtoolbaritem_getstatus(t_jtoolbaritem *x, t_object *target, long *check, long *enabled);
t_jcontrol *jcontrol_new(t_symbol *id, t_symbol *label, t_symbol *classname, t_symbol *updatemessage,
                         t_symbol *target, t_atom_long length, double initial, double min, double max,
                         t_atom_long minlength, t_symbol *enabler, t_symbol *color, t_atom_long flags,
                         t_symbol *extra, t_object *topics);
t_jcontrol *jcontrol_lookup(t_symbol *id);
t_object *jcommandgroup_new(t_symbol *id, long count, t_atom *atoms);
long jcommandgroup_contains(t_symbol *id, t_symbol *name);
void jcommandgroup_append(t_symbol *id, t_symbol *name);
