// The popup of the boxes bound to one name: every send, receive and value
// of the name in every patcher, subpatchers included; the chosen one is
// shown in its patcher's window.
#include "objects/control/routing/through_ui.h"

#include "objects/control/routing/send_receive.h"
#include "objects/control/routing/through.h"
#include "objects/control/routing/value.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/console.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/jpopupmenu.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstdio>

// The popup, the mouse and the window that shows a box come with the
// toolkit and the application, which some programs leave out.
#pragma weak jpopupmenu_create
#pragma weak jpopupmenu_destroy
#pragma weak jpopupmenu_setstandardstyle
#pragma weak jpopupmenu_additem
#pragma weak jpopupmenu_popup
#pragma weak jmouse_getposition_global
#pragma weak object_show

namespace {

constexpr size_t kMaxListed = 256;

struct collection {
    t_symbol *name;
    std::vector<through_bound_box> boxes;
};

t_symbol *bound_name(t_object *o)
{
    if (t_symbol *name = sendreceive_boundname(o))
        return name;
    return value_boundname(o);
}

std::string item_text(t_object *o, t_symbol *name, t_object *patcher)
{
    t_symbol *title = object_attr_getsym(patcher, gensym("fulltitle"));
    const char *parts[] = {object_classname(o)->s_name, name->s_name, title ? title->s_name : ""};
    const int n = std::snprintf(nullptr, 0, "%s %s (%s)", parts[0], parts[1], parts[2]);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, "%s %s (%s)", parts[0], parts[1], parts[2]);
    return text;
}

long collect(t_object *patcher, void *arg)
{
    auto *c = static_cast<collection *>(arg);
    for (t_object *box = jpatcher_get_firstobject(patcher); box && c->boxes.size() < kMaxListed;
         box = jbox_get_nextobject(box)) {
        t_object *o = jbox_get_object(box);
        if (o && bound_name(o) == c->name)
            c->boxes.push_back({box, item_text(o, c->name, patcher)});
    }
    return 0;
}

void through_dblclick(t_through *x)
{
    if (!x || !x->name || !jpopupmenu_create)
        return;
    const std::vector<through_bound_box> boxes = through_boundboxes(x->name);
    if (boxes.empty())
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    for (size_t i = 0; i < boxes.size(); ++i)
        jpopupmenu_additem(menu, static_cast<int>(i + 1), boxes[i].text.c_str(), nullptr, 0, 0, nullptr);
    int mx = 0, my = 0;
    if (jmouse_getposition_global)
        jmouse_getposition_global(&mx, &my);
    const int chosen = jpopupmenu_popup(menu, t_pt{double(mx), double(my)}, 0);
    jpopupmenu_destroy(menu);
    if (chosen < 1 || static_cast<size_t>(chosen) > boxes.size() || !object_show)
        return;
    // The menu ran the event loop: the box is shown only if it is still bound.
    t_object *box = boxes[static_cast<size_t>(chosen - 1)].box;
    const std::vector<through_bound_box> now = through_boundboxes(x->name);
    if (std::any_of(now.begin(), now.end(), [box](const through_bound_box &b) { return b.box == box; }))
        object_show(1, &box, nullptr);
}

}

std::vector<through_bound_box> through_boundboxes(t_symbol *name)
{
    collection c{name, {}};
    if (name)
        patcher_eachdo(collect, &c);
    return std::move(c.boxes);
}

extern "C" {

void through_ui_initclass(void)
{
    if (t_class *c = class_findbyname(gensym("nobox"), gensym("through")))
        class_addmethod(c, fn_cast<method>(through_dblclick), "dblclick", ATOM_PRIVATE, 0);
}

}
