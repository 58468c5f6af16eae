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
#include "app/object/zov_handlers.h"
#include "app/prefs/simple_prefs.h"
#include "support/patcher_fixture.h"
#include "support/shipped_icons.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "zov/jcolor.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

// The shipped icons beside the test program, before the kernel starts.
inline void colorpopup_copy_icons() { copy_icons_beside_program(); }

// The program learns the icons' file type from its start-up files.
inline void colorpopup_icons() { register_svg_format(); }

// A suite that shows popups and wells through the least patcher view: one
// home folder for the program, the toolkit's services and every class.
inline void colorpopup_view_suite()
{
    static temp_home *home = new temp_home;
    (void)home;
    colorpopup_copy_icons();
    ui_services_init();
    ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
    simpleprefs_init();
    zov_patcher_init();
    jcolor_initclass();
    patcherview_initclass();
    jpopupholder_initclass();
    colorpopup_classes();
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
