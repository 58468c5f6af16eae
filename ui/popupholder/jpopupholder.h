// The popup holder object ("jpopupholder" in "nobox"): shows a popup's
// patcher view in a window of its own next to its owner.
#pragma once

#include "zov/types.h"

class JPopupHolderComponent;

struct t_jpopupholder {
    t_object ob;
    t_object *patcherview;
    JPopupHolderComponent *component;
    char autodismiss;
};

extern "C" {

ZOV_API void jpopupholder_initclass(void);
// The popup's patcher view as an object atom, then optionally a dictionary
// of attribute values; null without the view.
ZOV_API void *jpopupholder_new(t_symbol *s, long argc, t_atom *argv);

}
