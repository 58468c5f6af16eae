// The patcher view's commands: the table of how each command is routed,
// commands added at run time, the update of toolbars and menus, and the
// enablers of the view's menu items.
#include "ui/patcherview/patcherview_internal.h"

#include "browsers/window/patcherbrowsercontroller.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/db.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"
#include "zov/sysmenu.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

// The browser windows live in the toolkit library; programs without it show none.
#pragma weak patcherbrowser_show
#pragma weak zovdb_getstate

namespace patcherview_detail {

namespace {

// Created by command_flags on first use. Go through that function rather than this pointer, which
// stays null until then.
t_hashtab *s_commandflags = nullptr;
long s_selinfofills = 0;

t_hashtab *command_flags()
{
    if (!s_commandflags)
        s_commandflags = hashtab_new(0);
    return s_commandflags;
}

// The file database lives in the application library; without it the
// database reads as off.
long zovdb_state()
{
    // The weak symbol's address is null when nothing defines it, so it must be tested before the
    // call. The -1 given instead is the value patcherview_browser_enable takes as off.
    return zovdb_getstate ? zovdb_getstate() : -1;
}

// The summary of the selection, made at most once per event.
const t_pvselinfo &selection_info(view *x)
{
    t_eventcontext *ec = eventcontext_get();
    void *id = ec ? reinterpret_cast<void *>(static_cast<intptr_t>(ec->ec_id)) : nullptr;
    // The event's id is kept as a pointer-sized stamp that is only compared, never followed. Two
    // calls during an event with id 7 fill the summary once, and event 8 fills it again. Without
    // an event context each call refills it. A selection changed after the first call in an event
    // therefore doesn't show in the summary until the next one.
    if (!ec || id != x->selinfostamp) {
        // Cleared first, so that a view without a patcher component reports an empty selection
        // rather than the old counts.
        x->selinfo = {};
        if (PatcherComponent *c = component(x))
            c->menu_selectioninfo(&x->selinfo);
        x->selinfostamp = id;
        ++s_selinfofills;
    }
    return x->selinfo;
}

// The outermost patcher component around the view's.
PatcherComponent *outermost(view *x)
{
    PatcherComponent *found = component(x);
    // The climb doesn't stop at the first match: with one patcher nested in another, the last
    // PatcherComponent met on the way up wins. The result is null only when the view has no
    // component.
    for (juce::Component *c = found; c; c = c->getParentComponent())
        if (auto *p = dynamic_cast<PatcherComponent *>(c))
            found = p;
    return found;
}

void set_text(t_symbol *cmd, const char *text)
{
    jmenu_command_settext(cmd, gensym(text));
}

}

long patcherview_selinfo_fills()
{
    return s_selinfofills;
}

// Gives 0 for a null or unknown command, so a stored 0 and an absent entry look the same to
// callers.
long patcherview_commandflags(t_symbol *cmd)
{
    t_atom_long v = 0;
    if (cmd && hashtab_lookuplong(command_flags(), cmd, &v) == ERR_NONE)
        return static_cast<long>(v);
    return 0;
}

void patcherview_setcommandflags(t_symbol *cmd, long flags)
{
    if (cmd)
        hashtab_storelong(command_flags(), cmd, flags);
}

void patcherview_addcommand_dynamic(method handler, method enabler, t_symbol *name)
{
    // Nothing is stored before the view class exists, so a command added too early leaves no flags
    // behind.
    if (!name || !view_class())
        return;
    patcherview_setcommandflags(name, 4);
    class_addcommand_flags(view_class(), handler, enabler, nullptr, name->s_name, 1);
}

void patcherview_docommandupdate(view *x)
{
    // A frame may lack some of the four toolbars, hence the null test. The menus are updated even
    // when the view has no frame.
    if (PatcherFrameComponent *f = any_frame(x))
        for (auto p : {PatcherToolbarComponent::top, PatcherToolbarComponent::left, PatcherToolbarComponent::right,
                       PatcherToolbarComponent::bottom})
            if (PatcherToolbarComponent *t = f->getToolbar(p))
                t->updateItemStates();
    sysmenu_update();
}

// Finds the box that holds the keyboard focus by climbing from the focused component to the
// nearest BoxComponent, then lets that box's object decide about the command. handled may be null;
// otherwise it is set on each path.
long patcherview_focusedbox_menu_enable(view *x, t_symbol *cmd, long *handled)
{
    long dummy = 0;
    long &h = handled ? *handled : dummy;
    BoxComponent *box = nullptr;
    for (juce::Component *c = juce::Component::getCurrentlyFocusedComponent(); c && !box; c = c->getParentComponent())
        box = dynamic_cast<BoxComponent *>(c);
    PatcherComponent *pc = component(x);
    t_object *b = box ? box->box : nullptr;
    t_object *o = b ? jbox_get_object(b) : nullptr;
    // Comparing with this view's own component for the box rules out a box focused in another view
    // of the same patcher. An unlocked view also needs the object to answer nonzero to
    // unlockedinteraction_continuousfocus.
    if (o && pc && pc->getBoxComponent(b) == box &&
        (x->locked || (zgetfn(o, S("unlockedinteraction_continuousfocus")) &&
                       object_method(o, S("unlockedinteraction_continuousfocus"))))) {
        h = 1;
        if (!cmd)
            return 0;
        // The object's own menuitem_enable has the first say. Without it, the command is enabled
        // exactly when the object has a method of the command's name.
        if (method m = zgetfn(o, S("menuitem_enable")))
            return fn_cast<long (*)(t_object *, t_symbol *)>(m)(o, cmd);
        return zgetfn(o, cmd) ? 1 : 0;
    }
    // With no such box, a locked view reports the command as handled and disabled, while an
    // unlocked one reports it as unhandled.
    h = x->locked ? 1 : 0;
    return 0;
}

long patcherview_browsercmdvisible(view *x, t_symbol *cmd)
{
    PatcherFrameComponent *f = x ? frame(root_view(x)) : nullptr;
    t_object *controller = f ? f->browserController() : nullptr;
    if (!controller || !cmd)
        return 0;
    // object_method passes pointer-sized arguments, so the visibility of the bar goes in as 1 or 0
    // cast to a pointer, and the symbol comes back the same way.
    auto *active = static_cast<t_symbol *>(
        object_method(controller, S("getactivecommand"), reinterpret_cast<void *>(f->isBrowserBarVisible() ? 1L : 0L)));
    return active == cmd ? 1 : 0;
}

long patcherview_browser_enable(view *x, t_symbol *cmd)
{
    // The command is ticked while its browser is open in this window.
    PatcherFrameComponent *f = x ? frame(root_view(x)) : nullptr;
    if (f && f->browserController() && cmd)
        jmenu_command_setstate(cmd, patcherview_browsercmdvisible(x, cmd));
    return zovdb_state() != -1;
}

long patcherview_browser_unlocked_enable(view *x, t_symbol *cmd)
{
    if (x->locked && !x->overridelockedcommandenable)
        return 0;
    return patcherview_browser_enable(x, cmd);
}

long patcherview_referenceitem_enable(view *x, t_symbol *cmd, t_symbol *label)
{
    const char *l = label ? label->s_name : "";
    PatcherComponent *c = component(x);
    if (!c) {
        set_text(cmd, l);
        return 1;
    }
    selection_info(x);
    if (c->getSelectedBoxObjects().size() == 1) {
        t_object *box = c->getSelectedBoxObjects().front();
        t_symbol *ns = object_attr_getsym(x->patcher, S("classnamespace"));
        if (!ns || !*ns->s_name)
            ns = _sym_box;
        char name[512] = "", display[512] = "";
        jbox_get_helpname_for_namespace(box, ns, name, display, sizeof name);
        const char *shown = *display ? display : name;
        // In the box name space, the name "cycle~" and the label "Help" give "Open cycle~ Help"
        // before translation; with no name the text is "Help for Selected Object". In other name
        // spaces only the reference command gets such a text, and the rest keep the one they have.
        if (ns == _sym_box || cmd == S("reference")) {
            char text[1600];
            if (*shown) {
                std::snprintf(text, sizeof text, "%s %s %s", str_tr("Open"), shown, l);
            } else {
                std::snprintf(text, sizeof text, str_tr("%s for Selected Object"), l);
            }
            set_text(cmd, text);
        }
        return 1;
    }
    PatcherComponent *top = outermost(x);
    if (top && top->getEditBox())
        set_text(cmd, l);
    return 1;
}

// Answers whether the menu item for a side-bar tab is enabled and, with setcheck, also ticks or
// unticks it. The window must have a nonzero hasgrow attribute. opentab is written only when the
// tab is open, so the caller must set it to 0 beforehand.
long patcherview_sidebartab_enable(view *x, t_symbol *cmd, t_symbol *tab, long needsselection, long *opentab,
                                   long setcheck, long needseditable)
{
    PatcherFrameComponent *f = frame(root_view(x));
    if (!f)
        return 0;
    t_object *wind = nullptr;
    object_method(&x->ob, S("getwind"), &wind);
    if (!wind || !object_attr_getlong(wind, S("hasgrow")))
        return 0;
    t_symbol *open = f->isDrawerOpen() && x->drawercontroller
                         ? object_attr_getsym(root_view(x)->drawercontroller, S("activeviewname"))
                         : nullptr;
    // The two requirements are independent, and failing either one turns the answer to 0.
    // needseditable also demands that the view's holder be a jwind.
    long answer = 1;
    if (needsselection) {
        PatcherComponent *c = component(x);
        answer = c && !c->getSelectedBoxObjects().empty() ? 1 : 0;
    }
    if (needseditable &&
        (jpatcher_get_noedit(x->patcher) || !x->holder || object_classname(x->holder) != S("jwind")))
        answer = 0;
    if (!open || open != tab) {
        if (setcheck)
            jmenu_command_setstate(cmd, 0);
        return answer;
    }
    // An open tab stays enabled whatever the requirements say, while its tick follows them: with a
    // selection needed and none made, the tick is 0 but the return value is 1.
    if (setcheck)
        jmenu_command_setstate(cmd, answer);
    if (opentab)
        *opentab = 1;
    return 1;
}

long patcherview_extensionsidebar_enable(view *x, t_symbol *cmd)
{
    return patcherview_sidebartab_enable(x, cmd, cmd, 0, nullptr, 1, 0);
}

void patcherview_closepatcherdrawer(view *x, t_symbol *name)
{
    PatcherFrameComponent *f = x ? frame(root_view(x)) : nullptr;
    view *root = root_view(x);
    if (!f || !root->drawercontroller)
        return;
    // A null name closes the drawer whichever view it shows; a given name closes it only while
    // that view is the active one.
    if (name && name != object_attr_getsym(root->drawercontroller, S("activeviewname")))
        return;
    if (!f->isDrawerOpen())
        return;
    f->closeDrawer();
    t_object *active = object_attr_getobj(root->drawercontroller, S("activeview"));
    // The root view can itself be the active view. Without this test it would be made invisible
    // along with the drawer.
    if (active && active != &root->ob) {
        object_method(active, S("activate"), reinterpret_cast<void *>(0));
        object_method(active, S("invis"));
    }
    object_method(&root->ob, S("activate"), reinterpret_cast<void *>(1));
    object_attr_touch(&root->ob, S("patcherdraweropen"));
}

void patcherview_extensionsidebar(view *x, t_symbol *cmd)
{
    view *root = root_view(x);
    PatcherFrameComponent *f = frame(root);
    if (!f || !root->drawercontroller)
        return;
    // Choosing the tab that is already open closes the drawer. Another tab, or a closed drawer,
    // goes to the controller as a click on cmd.
    if (f->isDrawerOpen() && object_attr_getsym(root->drawercontroller, S("activeviewname")) == cmd)
        patcherview_closepatcherdrawer(root, nullptr);
    else
        object_method(root->drawercontroller, S("clicked"), cmd);
}

void patcherview_transportbar(view *x)
{
    if (PatcherFrameComponent *f = frame(x))
        f->setTransportBarVisible(!f->isTransportBarVisible());
}

long patcherview_transportbar_enable(view *x, t_symbol *cmd)
{
    if (PatcherFrameComponent *f = frame(x))
        jmenu_command_setstate(cmd, f->isTransportBarVisible() ? 1 : 0);
    return 1;
}

// The window's browser controller shows the browser for this view, its
// patcher's class name space and the command.
void patcherview_browser(view *x, t_symbol *cmd)
{
    PatcherFrameComponent *f = x ? frame(root_view(x)) : nullptr;
    t_object *controller = f ? f->browserController() : nullptr;
    // patcherbrowser_show is weak, so its address is null in programs without the browser library
    // and calling it there would crash.
    if (!controller || !patcherbrowser_show || !x->patcher)
        return;
    t_symbol *ns = object_attr_getsym(x->patcher, S("classnamespace"));
    patcherbrowser_show(controller, &x->ob, ns, cmd);
}


void patcherview_enablemapping_impl(view *x, t_symbol *kind, t_object *box, long enable)
{
    // A box that could become a parameter counts: making it one is the point.
    t_object *o = box ? jbox_get_object(box) : nullptr;
    if (!x || !x->patcher || !o || !parameter_api_objectismappable(x->patcher, box, 1))
        return;
    // Both sides are brought to 0 or 1 before comparing, so an enable of 5 on an object already at
    // 1 writes nothing and opens no event context.
    enable = enable ? 1 : 0;
    if ((object_attr_getlong(o, _sym_parameter_enable) ? 1 : 0) != enable) {
        t_object *controller = jpatcher_get_controller(x->patcher);
        bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_MAPPING, 4096, 0, x->patcher) != nullptr;
        t_atom target, value;
        atom_setobj(&target, box);
        atom_setlong(&value, enable);
        // The controller is given the box as its target, whereas the direct path sets the
        // attribute on the object inside the box.
        if (controller)
            jpatchercontroller_setattr(controller, 1, &target, _sym_parameter_enable, 0, 1, &value);
        else
            object_attr_setvalueof(o, _sym_parameter_enable, 1, &value);
        // Ended only if the begin above gave a context, which keeps the calls paired.
        if (begun)
            eventcontext_end();
    }
    PatcherComponent *c = component(x);
    const bool shown = c && x->mappingstate != 0;
    // This part runs even when the attribute was already right, so enabling a second time still
    // notifies the parameter map and moves the learning focus to the box.
    if (enable) {
        parameter_map_mappingenabled(x->patcher, kind, 1);
        if (shown && c->getBoxComponent(box))
            c->setLearningFocusBox(box, true);
    } else if (shown) {
        c->setLearningFocusBox(nullptr, false);
    }
}

void patcherview_enablemapping(view *x, t_symbol *kind)
{
    PatcherComponent *c = component(x);
    // The summary may date from earlier in the same event, so the live list is counted again below
    // before its front is used.
    if (!c || selection_info(x).counts[0] != 1)
        return;
    std::vector<t_object *> boxes = c->getSelectedBoxObjects();
    if (boxes.size() == 1)
        patcherview_enablemapping_impl(x, kind, boxes.front(), 1);
}

void patcherview_addmappingmessages(t_class *c)
{
    struct {
        const char *name;
        // Lambdas without captures convert to plain function pointers, which is what allows them
        // in this table and in class_addmethod.
        void (*fn)(view *);
    } messages[] = {
        {"enablemidimapping", [](view *x) { patcherview_enablemapping(x, S("midi")); }},
        {"enablekeymapping", [](view *x) { patcherview_enablemapping(x, S("key")); }},
    };
    for (const auto &m : messages)
        class_addmethod(c, fn_cast<method>(m.fn), m.name, 0);
}

}
