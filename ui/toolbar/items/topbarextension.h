// A box with which a patcher adds a bar of its own above its view
// ("topbarextension"), filled by another patcher file, with a toolbar
// button that shows and hides it.
#pragma once

#include "zov/object.h"

typedef struct _topbarextension {
    t_object ob;
    t_symbol *name;
    t_symbol *label;
    t_symbol *toolbaricon;
    t_symbol *cmd;
    t_symbol *before;
    char spaceafter;
    char scrollbars;
    double height;
    t_object *patcher;
    char madeItem;
    char stored;
    t_object *barPatcher;
    t_object *barView;
    t_object *retainedView;
    t_object *frameView;
    t_object *framePatcher;
} t_topbarextension;

// A bar 0 pixels high is this high.
constexpr double k_topbar_defaultheight = 26.0;

extern "C" {

ZOV_API void topbarextension_initclass(void);
// The view to show in the frame's top bar for view's patcher, or null.
ZOV_API t_object *topbarextension_createview(t_object *view);

}
