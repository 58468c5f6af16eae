/*
 * Keeps a toolbar menu in step with the zoom factor of the active patcher view. The object watches
 * the view and the application, caches the zoom and pushes it into the component, which shows it
 * as a ticked step or as a plain percentage. A choice goes the other way, from the component
 * through the active view's window to the object whose zoom is set.
 */
#include "ui/toolbar/menus/viewzoommenu.h"

#include "core/object/messages/dispatch.h"
#include "ui/patcherview/patcherview_internal.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/menus/pexotargetmenu.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

t_class *s_class = nullptr;

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

t_symbol *attr_name(void *data)
{
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

// Adding 0.5 before the cast rounds a positive factor to the nearest whole percent: 1.256 becomes
// 126.1 and prints as "126%".
std::string percent(double z)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(100.0 * z + 0.5));
    return text;
}

// Without a view the last known zoom stays on display.
void show_zoom(t_viewzoommenu *x)
{
    if (!x->view)
        return;
    x->zoom = patcherview_get_zoomfactor(x->view);
    if (x->component)
        x->component->setZoomFactor(x->zoom);
}

void watch_view(t_viewzoommenu *x, t_object *view)
{
    // Detaches the old view before its pointer is replaced; a null view just ends the watch.
    if (x->view)
        object_detach_byptr(x, x->view);
    x->view = view;
    if (view)
        object_attach_byptr_register(x, view, _sym_nobox);
}

void *viewzoommenu_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_viewzoommenu *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->view = nullptr;
    x->zoom = 1.0;
    watch_view(x, owner ? owner->getActivePatcherview() : nullptr);
    // No component exists yet, so the zoom is cached here and createcomponent hands it over.
    if (x->view)
        x->zoom = patcherview_get_zoomfactor(x->view);
    if (t_object *app = application())
        object_attach_byptr(x, app);
    return x;
}

// The holder deletes the component before freeing the object.
void viewzoommenu_free(t_viewzoommenu *x)
{
    watch_view(x, nullptr);
    if (t_object *app = application())
        object_detach_byptr(x, app);
}

void viewzoommenu_createcomponent(t_viewzoommenu *x, juce::Component **out)
{
    x->component = new ToolbarViewZoomMenuComponent(x->owner, x, x->control);
    x->component->setZoomFactor(x->zoom);
    *out = x->component;
}

void viewzoommenu_notify(t_viewzoommenu *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // A freed view is forgotten so that nothing reaches it later.
    if (msg == _sym_free && sender == x->view && x->view) {
        x->view = nullptr;
        return;
    }
    if (msg != _sym_attr_modified)
        return;
    t_object *app = application();
    t_symbol *attr = attr_name(data);
    if (sender == x->view && attr == _sym_zoomfactor) {
        show_zoom(x);
    } else if (sender == app && app && attr == gensym("activewindow")) {
        // A window change is ignored while the menu is not showing, so the watched view can lag
        // behind the active one until a later change arrives.
        if (!object_attr_getobj(app, gensym("activewindow")) || !x->component || !x->component->isShowing() ||
            !x->owner)
            return;
        t_object *view = x->owner->getActivePatcherview();
        if (view == x->view)
            return;
        // The view may be null here: the old one is then let go and show_zoom leaves the zoom
        // untouched.
        watch_view(x, view);
        show_zoom(x);
    }
}

}

ToolbarViewZoomMenuComponent::ToolbarViewZoomMenuComponent(PatcherToolbarItemComponent *item, t_viewzoommenu *object,
                                                           t_jcontrol *control)
    : ToolbarMenuComponent(item, &object->ob, control)
{
    view = item ? item->getActivePatcherview() : nullptr;
    arrowStyle = 1;
    long count = 0;
    const long *table = nullptr;
    // The table holds whole percentages, so a step of 150 becomes the entry "150%" with the value
    // 1.5. The step equal to 1.0 is preselected until setZoomFactor is called.
    patcherview_detail::patcherview_get_zoomtable(nullptr, &count, &table);
    for (long i = 0; i < count && table; ++i) {
        items.emplace_back(percent(table[i] / 100.0), table[i] / 100.0);
        if (selected < 0 && items.back().value == 1.0)
            selected = i;
    }
}

void ToolbarViewZoomMenuComponent::setZoomFactor(double z)
{
    const std::string text = percent(z);
    selected = -1;
    // The comparison is exact, so a factor between steps ticks nothing. With no 137 step, 1.37
    // leaves selected at -1 and sets the label to "137%".
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].value == z) {
            selected = static_cast<long>(i);
            break;
        }
    if (selected < 0)
        label = juce::String::fromUTF8(text.c_str());
    repaint();
}

void ToolbarViewZoomMenuComponent::itemSelected()
{
    if (selected < 0 || selected >= static_cast<long>(items.size()) || !item)
        return;
    // The target is looked up afresh from the active view, not taken from the watched one. A
    // missing link in the chain from view to window to associated object drops the choice.
    t_object *active = item->getActivePatcherview();
    auto *window = active ? static_cast<t_object *>(object_method(active, gensym("getwind"))) : nullptr;
    auto *assoc = window ? static_cast<t_object *>(object_method(window, gensym("getassoc"))) : nullptr;
    if (assoc)
        patcherview_set_zoomfactor(assoc, items[static_cast<size_t>(selected)].value);
}

extern "C" void viewzoommenu_initclass(void)
{
    if (!s_class) {
        t_class *c = class_new("viewzoommenu", fn_cast<method>(viewzoommenu_new), fn_cast<method>(viewzoommenu_free),
                               sizeof(t_viewzoommenu), nullptr, ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(viewzoommenu_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(viewzoommenu_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        s_class = c;
    }
    // Stands outside the guard because pexotargetmenu_initclass has a guard of its own.
    pexotargetmenu_initclass();
}
