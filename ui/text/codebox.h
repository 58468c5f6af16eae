// The code box ("codebox", "codebox~"): a box that keeps a piece of code,
// compiles it on request and shows its errors. Code boxes of other bundles
// derive from "codebox" by name and extend this record, reading "wrapped"
// and setting "updating" directly: its layout is fixed.
#pragma once

#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/linklist.h"

#include <cstddef>
#include <cstdint>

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

// Bundled subclasses rely on these places: the pointer after the five flags,
// the updating flag right behind it.
static_assert(offsetof(t_codebox, syntax) == sizeof(t_jbox), "the code box fields follow the box");
static_assert(offsetof(t_codebox, wrapped) == (offsetof(t_codebox, embed) + 1 + alignof(t_object *) - 1) /
                                                  alignof(t_object *) * alignof(t_object *),
              "the wrapped object follows the flags");
static_assert(offsetof(t_codebox, updating) == offsetof(t_codebox, wrapped) + sizeof(t_object *),
              "the updating flag follows the wrapped object");
