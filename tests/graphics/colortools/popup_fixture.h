// The colour popup's tests: the classes a popup is made of, and an object
// that hears what a well (or any object it is attached to) notifies,
// attribute changes left out.
#pragma once

#include "graphics/colortools/clickscreen.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colorpopup.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "graphics/colortools/filldemo.h"
#include "platform/uiboxes/uiboxes.h"
#include "ui/toolbar/svgcolor.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zov_test {

// The well, the panel, the popup and every box class its patcher is made of.
inline void colorpopup_classes()
{
    colorpanel_initclass();
    colorwell_initclass();
    uiboxes_initclasses();
    svgcolor_initclass();
    clickscreen_initclass();
    filldemo_initclass();
    dynamicpalette_initclass();
    colorpopup_initclass();
}

struct popup_observer {
    t_object ob;
    std::vector<std::string> *heard;

    bool has(const char *what) const { return std::find(heard->begin(), heard->end(), what) != heard->end(); }
};

inline void popup_observer_notify(popup_observer *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg != _sym_attr_modified)
        x->heard->push_back(msg->s_name);
}

inline popup_observer *popup_observer_new()
{
    static t_class *c = [] {
        t_class *k = class_new("popup_observer", nullptr, nullptr, sizeof(popup_observer), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(popup_observer_notify), "notify", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<popup_observer *>(object_alloc(c));
    x->heard = new std::vector<std::string>;
    return x;
}

inline void popup_observer_free(popup_observer *x)
{
    delete x->heard;
    object_free(x);
}

}
