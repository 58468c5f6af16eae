// A box ("sidebarextension") with which a patcher adds a tab of its own to
// its window's drawer, filled by another patcher file, and a button on the
// right toolbar that opens and closes it.
#pragma once

#include "zov/object.h"

typedef struct _sidebarextension {
    t_object ob;
    t_symbol *name;
    t_symbol *label;
    t_symbol *toolbaricon;
    t_symbol *cmd;
    t_symbol *before;
    t_object *patcher; // the containing patcher
    char spaceafter;
    char buttonmade;
    char scrollbars;
    long spacermade;
    long attrcount;
    t_symbol **attrs;
    double width;
    t_object *content;      // made on first opening
    t_object *view;         // the drawer view of the content
    t_object *ownerview;    // the window's root view that opened the tab
    t_object *hostpatcher;  // the owner view's patcher
    t_object *retainedview; // keeps the content while the drawer view comes and goes
} t_sidebarextension;

extern "C" {

ZOV_API void sidebarextension_initclass(void);

}
