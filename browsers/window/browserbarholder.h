// The browser bar holder ("browserbarholder" in "nobox"): shows a browser
// window's patcher view inside the browser bar of its owner view's window
// frame, answering the holder messages the patcher view sends.
#pragma once

#include "zov/types.h"

class BrowserBarHolderComponent;

namespace juce {
class Component;
}

struct t_browserbarholder {
    t_object ob;
    t_object *ownerview;
    t_object *heldview;
    BrowserBarHolderComponent *holdercomponent;
    juce::Component *barcomponent;
    char busy;
    char deleted;
};

extern "C" {

ZOV_API void browserbarholder_initclass(void);
// The held patcher view as an object atom, then optionally a dictionary of
// attribute values (its "ownerview"); null without the view.
ZOV_API void *browserbarholder_new(t_symbol *s, long argc, t_atom *argv);

}
