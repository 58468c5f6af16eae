/*
 * Connects a toolbar menu to the export patcher that owns the active patcher view. The object
 * watches the view, that patcher and the application, while the component holds the visible
 * entries and reaches the object by messages to its target. The remote list is fetched from the
 * patcher on first request, cached in the object, and dropped when the patcher reports a new one.
 * A choice goes from the component to setitem, is translated from entry position to list index,
 * and leaves as a pexoremote message.
 */
#include "ui/toolbar/menus/pexotargetmenu.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

// Null until the class is registered; pexotargetmenu_new allocates from it, so registration has to
// come first.
t_class *s_class = nullptr;

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// Asks the attribute object that came with a notification for its name; null data gives null,
// which matches none of the names notify compares.
t_symbol *attr_name(void *data)
{
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

void set_export_patcher(t_pexotargetmenu *x, t_object *patcher)
{
    // The old patcher is detached while its pointer is still held. Passing a null patcher just
    // detaches, which is how the free method uses this.
    if (x->exportPatcher)
        object_detach_byptr(x, x->exportPatcher);
    x->exportPatcher = patcher;
    if (patcher)
        object_attach_byptr_register(x, patcher, _sym_nobox);
}

// Adopts the view's owner when it is an export patcher.
void follow_owner(t_pexotargetmenu *x)
{
    t_object *owner = x->view ? object_attr_getobj(x->view, gensym("owner")) : nullptr;
    // Also covers null against null, so a view without an owner causes no detach or attach.
    if (owner == x->exportPatcher)
        return;
    // An owner of another class counts as none, and a patcher adopted earlier is let go.
    const bool exporting = owner && object_classname(owner) == gensym("pexopatcher");
    set_export_patcher(x, exporting ? owner : nullptr);
}

void watch_view(t_pexotargetmenu *x, t_object *view)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    x->view = view;
    if (view)
        object_attach_byptr_register(x, view, _sym_nobox);
}

void free_list(t_pexotargetmenu *x)
{
    if (x->menuList)
        object_free(x->menuList);
    x->menuList = nullptr;
}

long synced_index(t_pexotargetmenu *x)
{
    // Starting from -1 makes the answer "not synchronised" when there is no patcher to ask.
    t_atom index;
    atom_setlong(&index, -1);
    if (x->exportPatcher)
        object_method(x->exportPatcher, gensym("synced_remote_index"), &index);
    return static_cast<long>(atom_getlong(&index));
}

void *pexotargetmenu_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_pexotargetmenu *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    // Cleared before watch_view and follow_owner run, since these detach whatever a non-null field
    // points to.
    x->component = nullptr;
    x->view = nullptr;
    x->exportPatcher = nullptr;
    x->menuList = nullptr;
    watch_view(x, owner ? owner->getActivePatcherview() : nullptr);
    // Reads x->view, so it has to come after watch_view.
    follow_owner(x);
    if (t_object *app = application())
        object_attach_byptr(x, app);
    return x;
}

// The holder deletes the component before freeing the object.
void pexotargetmenu_free(t_pexotargetmenu *x)
{
    set_export_patcher(x, nullptr);
    watch_view(x, nullptr);
    if (t_object *app = application())
        object_detach_byptr(x, app);
    free_list(x);
}

void pexotargetmenu_createcomponent(t_pexotargetmenu *x, juce::Component **out)
{
    x->component = new ToolbarPexoTargetMenuComponent(x->owner, x, x->control);
    *out = x->component;
}

// The list is requested once and reused until free_list clears the pointer. With neither a cached
// list nor a patcher the caller gets null. This object frees the list, so callers must not.
void pexotargetmenu_menulist(t_pexotargetmenu *x, t_linklist **out)
{
    if (!x->menuList && x->exportPatcher)
        object_method(x->exportPatcher, gensym("remotemenu"), &x->menuList);
    *out = x->menuList;
}

void pexotargetmenu_synced_remote_index(t_pexotargetmenu *x, t_atom *index)
{
    atom_setlong(index, -1);
    if (x->exportPatcher)
        object_method(x->exportPatcher, gensym("synced_remote_index"), index);
}

void pexotargetmenu_setitem(t_pexotargetmenu *x, long item)
{
    // The component maps the entry to a list index, the list supplies the id and the patcher
    // receives both, so the choice is dropped when one of them is absent.
    if (!x->component || !x->menuList || !x->exportPatcher)
        return;
    const long index = x->component->remoteForItem(item);
    if (index < 0)
        return;
    auto *entry = static_cast<t_dictionary *>(linklist_getindex(x->menuList, index));
    t_symbol *id = nullptr;
    if (!entry || dictionary_getsym(entry, gensym("id"), &id) != 0 || !id)
        return;
    t_atom av[2];
    atom_setlong(av, index);
    atom_setsym(av + 1, id);
    object_method_typed(x->exportPatcher, gensym("pexoremote"), 2, av, nullptr);
}

void pexotargetmenu_notify(t_pexotargetmenu *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Freed peers are forgotten so that nothing reaches them later.
    if (msg == _sym_free) {
        if (sender == x->exportPatcher && x->exportPatcher)
            x->exportPatcher = nullptr;
        if (sender == x->view && x->view)
            x->view = nullptr;
        return;
    }
    t_object *app = application();
    // The second test keeps a null sender from matching a null pointer.
    if (sender == x->exportPatcher && x->exportPatcher) {
        if (msg == gensym("remotelist")) {
            // The cached list has to go before initialize, which asks for it through menulist and
            // would otherwise get the old one back.
            free_list(x);
            if (x->component) {
                x->component->clear();
                x->component->initialize();
            }
        } else if (msg == _sym_attr_modified && attr_name(data) == gensym("remotetarget") && x->component) {
            const long item = x->component->itemForRemote(synced_index(x));
            // A remote that has no entry leaves the selection as it was.
            if (item >= 0) {
                x->component->selected = item;
                x->component->repaint();
            }
        }
        return;
    }
    if (msg != _sym_attr_modified)
        return;
    t_symbol *attr = attr_name(data);
    if (sender == x->view && x->view && attr == gensym("owner")) {
        follow_owner(x);
    } else if (sender == app && app && attr == gensym("activewindow")) {
        if (!object_attr_getobj(app, gensym("activewindow")) || !x->owner)
            return;
        t_object *view = x->owner->getActivePatcherview();
        // With no active view, or the same one as before, the current view and patcher are kept.
        if (!view || view == x->view)
            return;
        watch_view(x, view);
        follow_owner(x);
    }
}

}

ToolbarPexoTargetMenuComponent::ToolbarPexoTargetMenuComponent(PatcherToolbarItemComponent *item,
                                                               t_pexotargetmenu *object, t_jcontrol *control)
    : ToolbarMenuComponent(item, &object->ob, control)
{
    view = item ? item->getActivePatcherview() : nullptr;
    arrowStyle = 1;
}

void ToolbarPexoTargetMenuComponent::clear()
{
    items.clear();
    listIndex.clear();
    selected = -1;
}

void ToolbarPexoTargetMenuComponent::initialize()
{
    t_linklist *list = nullptr;
    object_method(target, gensym("menulist"), &list);
    // Without a list the entries stay as they are; if they are empty, the next paint tries again.
    if (!list)
        return;
    clear();
    const std::string noRemotes = String_tr("No Remotes to Sync").toStdString();
    // An empty list still shows one entry. With firstRemote at 1, remoteForItem(0) gives -1, so
    // choosing it sends nothing.
    if (linklist_getsize(list) == 0) {
        items.emplace_back(noRemotes, 1.0);
        listIndex.push_back(-1);
        selected = 0;
        firstRemote = 1;
        repaint();
        return;
    }
    t_atom synced;
    object_method(target, gensym("synced_remote_index"), &synced);
    const long index = static_cast<long>(atom_getlong(&synced));
    firstRemote = 0;
    // When nothing is synchronised, a heading takes entry 0 and moves the rest down by one. A list
    // of remote, separator, remote then gives listIndex -1, 0, -1, 2, so entry 3 stands for list
    // index 2; when synchronised it is 0, -1, 2.
    if (index < 0) {
        items.emplace_back(String_tr("Sync to Remote").toStdString(), 1.0);
        listIndex.push_back(-1);
        firstRemote = 1;
    }
    const t_atom_long count = linklist_getsize(list);
    for (t_atom_long i = 0; i < count; ++i) {
        auto *entry = static_cast<t_dictionary *>(linklist_getindex(list, i));
        t_symbol *id = nullptr;
        if (!entry || dictionary_getsym(entry, gensym("id"), &id) != 0 || !id)
            continue;
        if (id == gensym("###separator###")) {
            MenuItem separator("", 0.0);
            separator.separator = true;
            items.push_back(separator);
            listIndex.push_back(-1);
            continue;
        }
        t_symbol *text = nullptr;
        if (dictionary_getsym(entry, gensym("label"), &text) != 0 || !text)
            continue;
        items.emplace_back(text->s_name, static_cast<double>(i + firstRemote));
        listIndex.push_back(static_cast<long>(i));
    }
    const long shown = index < 0 ? 0 : itemForRemote(index);
    selected = shown;
    repaint();
}

long ToolbarPexoTargetMenuComponent::itemForRemote(long index) const
{
    // Headings and separators are stored as -1 too, so searching for a negative index would find
    // one of them.
    if (index < 0)
        return -1;
    for (size_t i = 0; i < listIndex.size(); ++i)
        if (listIndex[i] == index)
            return static_cast<long>(i);
    return -1;
}

long ToolbarPexoTargetMenuComponent::remoteForItem(long entry) const
{
    if (entry < firstRemote || entry >= static_cast<long>(listIndex.size()))
        return -1;
    return listIndex[static_cast<size_t>(entry)];
}

void ToolbarPexoTargetMenuComponent::paint(juce::Graphics &g)
{
    if (items.empty())
        initialize();
    juce::Colour on, off;
    getEnabledColors(on, off);
    paintMenu(g, off);
}

void ToolbarPexoTargetMenuComponent::itemSelected()
{
    // Sends the entry's position, not a list index; setitem does the translation.
    object_method_long(target, gensym("setitem"), selected, nullptr);
}

extern "C" void pexotargetmenu_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("pexotargetmenu", fn_cast<method>(pexotargetmenu_new),
                           fn_cast<method>(pexotargetmenu_free), sizeof(t_pexotargetmenu), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexotargetmenu_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexotargetmenu_menulist), "menulist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexotargetmenu_synced_remote_index), "synced_remote_index", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexotargetmenu_setitem), "setitem", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(pexotargetmenu_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    // Set last, so the guard above lets the class be registered once.
    s_class = c;
}
