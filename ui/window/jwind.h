// The window object: between an owner (as a rule a patcher view) and its
// top-level window. Shared by the window object's files only.
#pragma once

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/qelem.h"
#include "zov/types.h"

class ZovTopLevelWindow;

struct _jwind {
    t_object ob;
    void *obex;
    ZovTopLevelWindow *component;
    t_object *owner;
    t_object *commandtarget;
    t_atom_long refcount;
    t_symbol *pendingflags[20];
    t_atom pendingrect[4];
    t_atom_long pendingflagcount;
    t_qelem *repaintqueue;
    char pendingrectkind; // 0 none, 1 the owner's "rect", 2 its "windowrect"
    char userwantsmenu;
    char active;
    int contentminwidth;
    int contentminheight;
    int contentmaxwidth;
    int contentmaxheight;
    char wasfloating;
    char wasnotresizable;
    char hadnotitlebar;
};
typedef struct _jwind t_jwind;

// Window style bits the top-level window adds to the toolkit's.
enum : long {
    JWIND_STYLE_TITLEBAR = 8,
    JWIND_STYLE_RESIZABLE = 16,
    JWIND_STYLE_MINIMISE = 32,
    JWIND_STYLE_ZOOM = 64,
    JWIND_STYLE_CLOSE = 128,
    JWIND_STYLE_FLOATING = 0x100000,
    JWIND_STYLE_PLAINBORDER = 0x200000,
    JWIND_STYLE_HUD = 0x400000
};

// Owner messages: absent ones answer 0 and are not called.
bool jwind_owner_has(t_object *owner, t_symbol *message);
t_symbol *jwind_owner_sym(t_object *owner, const char *attribute);
bool jwind_owner_long(t_object *owner, const char *attribute);

// The legacy sub-messages and size limits.
void jwind_legacy_addmethods(t_class *c);
void jwind_constrain_apply(t_jwind *x, long ac, t_atom *av, bool content);
// Closing, saving, order and iteration.
void jwind_close_addmethods(t_class *c);
void jwind_order_addmethods(t_class *c);
// The window object of a toolkit top-level window, or null.
t_jwind *jwind_of_component(void *component);
