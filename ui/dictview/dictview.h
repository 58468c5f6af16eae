// The "dict.view" box: a named dictionary shown as a tree in every patcher
// view of the box, rebuilt whenever the dictionary changes; and "dvwindow",
// which opens a window holding such a box.
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/qelem.h"
#include "zov/systhread.h"
#include "zov/dictionary.h"
#include "zov/types.h"

// Each patcher view's component (dictview_component.h).
struct dictview_views;

struct t_dictview {
    t_jbox box;
    dictview_views *views;
    t_dictionary *dictionary; // retained
    t_symbol *name;
    t_jrgba bgcolor;
    t_jrgba stripecolor;
    t_jrgba textcolor;
    t_qelem *refresh;
    t_systhread_mutex mutex;
};

struct t_dvwindow {
    t_object ob;
    t_dictionary *dictionary; // owned
    t_object *patcher;        // the open window's, or null
    t_object *view;
    t_object *box;
};

// The registered name the box shows, read under its mutex.
t_symbol *dictview_name(t_dictview *x);
// Registers "dvwindow"; dictview_initclass does.
void dvwindow_initclass(void);

extern "C" {

// "dict.view" (also "dictionaryview") and "dvwindow".
ZOV_API void dictview_initclass(void);

}
