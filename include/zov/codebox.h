/* The code box's record ("codebox", "codebox~"). Code boxes of other
   bundles derive from "codebox" by name (class_subclass) and extend this
   record, reading "wrapped" and setting "updating" directly: its layout is
   fixed. */
#pragma once

#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/linklist.h"

#include <stddef.h>
#include <stdint.h>

typedef struct _codebox {
    t_jbox box;
    t_symbol *syntax;
    int64_t loading;    // set while stored code loads into a new editor: no patcher dirtying
    int32_t margin;
    int64_t insidebar;
    t_hashtab *views;   // patcher view -> its component (not owned)
    char *code;         // owned, may be null
    t_object *compileTarget;
    t_linklist *annotations; // owned dictionaries
    char dirty;
    char drawermode;
    char wheelGuard;
    double textcolor[4];
    double bgcolor[4];
    char fontpanel_isfixedwidth;
    char drawicon;
    char editlocked;
    char linenumbers;
    char embed;
    t_object *wrapped;  // owned
    char updating;      // set while text moves between the box and the wrapped object
    int32_t linenumberwidth;
    void *textUpdateQueue;
} t_codebox;
