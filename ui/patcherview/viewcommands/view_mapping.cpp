// The MIDI and key mapping modes of a patcher view and its side-bar tabs:
// the mapping commands and when they are enabled, the view following the
// patcher's mapping mode, the box it learns for, and the Mappings and
// Search tabs.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "core/object/messages/dispatch.h"
#include "parameters/parameter_hub.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "ui/patcherview/component/patcher_viewport.h"
#include "ui/sidebars/drawercontroller.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"
#include "zov/utils.h"

namespace patcherview_detail {

namespace {

// Runs the mapping modes and the side-bar tabs from commands, their enablers and messages. The
// view's mappingstate is 0 for off, 1 for MIDI and 2 for keys; the commands read it, while
// mappingenabled sets it. Toggling a mode therefore goes to the patcher's parameter map, and the
// view follows through the mappingenabled message, or through patcherview_followmapping when its
// patcher is mapping already. The learning box is kept by the component and let go when the mode
// ends. Tabs are known by their translated names, so opening and comparing must both use the
// symbol made here.
t_symbol *tab_name(const char *name)
{
    return gensym(str_tr(name));
}

// Closes the tab when it is the open one, else opens it.
void toggle_tab(view *x, t_symbol *tab, void (*open)(t_object *))
{
    // Frame and drawer controller are taken from the root view, so a command given in a nested
    // view acts on the drawer of the whole window.
    view *root = root_view(x);
    PatcherFrameComponent *f = frame(root);
    if (!f || !root->drawercontroller)
        return;
    // Symbols are unique for their text, so comparing pointers compares names. An open drawer
    // showing another tab is not closed but sent to the wanted one.
    if (f->isDrawerOpen() && object_attr_getsym(root->drawercontroller, S("activeviewname")) == tab)
        patcherview_closepatcherdrawer(root, nullptr);
    else
        open(root->drawercontroller);
}

long showmappings(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    toggle_tab(x, tab_name("Mappings"), drawercontroller_mappings);
    return 0;
}

long showmappings_enable(view *x, t_symbol *cmd)
{
    // The Mappings tab is offered only if the patcher has a hub holder and that holder has a
    // parameter hub; the general tab test comes after that.
    t_object *holder = x->patcher ? jpatcher_get_hubholder_ext(x->patcher, 0) : nullptr;
    if (!holder || !parameter_get_hub_for_patcher(holder, 0))
        return 0;
    return patcherview_sidebartab_enable(x, cmd, tab_name("Mappings"), 0, nullptr, 1, 0);
}

long showsidebarsearch(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    toggle_tab(x, tab_name("Search"), drawercontroller_search);
    return 0;
}

long showsidebarsearch_enable(view *x, t_symbol *cmd)
{
    return patcherview_sidebartab_enable(x, cmd, tab_name("Search"), 0, nullptr, 1, 0);
}

// The one selected box, when exactly one is selected.
t_object *only_selected(view *x)
{
    PatcherComponent *c = component(x);
    // A view without a component counts as having nothing selected.
    const std::vector<t_object *> boxes = c ? c->getSelectedBoxObjects() : std::vector<t_object *>{};
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

// Serves both enable commands and tells them apart by the symbol: enablemidimapping means MIDI,
// the other means keys.
long enablemapping(view *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    patcherview_enablemapping(x, cmd == S("enablemidimapping") ? S("midi") : S("key"));
    return 0;
}

long enablemapping_enable(view *x, t_symbol *)
{
    // No box or several selected boxes disable the command, as does a box the patcher cannot map.
    t_object *box = only_selected(x);
    return box && x->patcher && parameter_api_objectismappable(x->patcher, box, 1) ? 1 : 0;
}

// Bit 0 of the mapping state is MIDI, bit 1 keys.
long mapping_bit(t_symbol *cmd)
{
    return cmd == S("midimap") ? 1 : 2;
}

long togglemap(view *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    // Asks for the opposite of the command's own bit and leaves mappingstate alone. With state 1,
    // midimap sends 0 to switch MIDI off, while keymap finds its bit clear and sends 1.
    if (x->patcher)
        parameter_map_mappingenabled(x->patcher, cmd == S("midimap") ? S("midi") : S("key"),
                                     (x->mappingstate & mapping_bit(cmd)) ? 0 : 1);
    return 0;
}

long togglemap_enable(view *x, t_symbol *cmd)
{
    // The enabler also refreshes the menu's check mark; the command itself is available at all
    // times.
    jmenu_command_setstate(cmd, (x->mappingstate & mapping_bit(cmd)) ? 1 : 0);
    return 1;
}

// The box of the context menu, when the patcher maps and it can be mapped.
t_object *context_box(view *x, t_symbol **kind)
{
    // Tested anew on every call, by the commands as well as by their enablers, since the mode may
    // have ended after the menu's box was noted. The kind is written only on success, so callers
    // start theirs at null.
    t_symbol *on = nullptr;
    t_object *box = x->mapping_ctx_box;
    if (!box || !x->patcher || !parameter_map_ismapping(x->patcher, &on))
        return nullptr;
    if (!parameter_api_objectismappable(x->patcher, box, 1))
        return nullptr;
    if (kind)
        *kind = on;
    return box;
}

long enableformapping(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (t_object *box = context_box(x, nullptr)) {
        t_symbol *kind = x->mappingstate == 1 ? S("midi") : S("key");
        // State 3 is the one that gets switched off, matching the Disable caption the enabler
        // gives it; any other state asks for enabling.
        patcherview_enablemapping_impl(x, kind, box, parameter_api_getparameterenablestate(x->patcher, box) != 3);
    }
    return 0;
}

long enableformapping_enable(view *x, t_symbol *cmd)
{
    t_object *box = context_box(x, nullptr);
    if (!box)
        return 0;
    const long state = parameter_api_getparameterenablestate(x->patcher, box);
    // The caption is set even if the command then turns out disabled. State 2 gives an available
    // Enable, state 3 an available Disable, and the rest show Enable but cannot be chosen.
    jmenu_command_settext(cmd, gensym(str_tr(state == 3 ? "Disable for Mapping" : "Enable for Mapping")));
    return state == 2 || state == 3 ? 1 : 0;
}

long deletemapping(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_symbol *kind = nullptr;
    // The map entry is found by kind and parameter name, so a box without a parameter name leaves
    // the map unchanged.
    if (t_object *box = context_box(x, &kind))
        if (t_symbol *name = parameter_api_getparamname(x->patcher, box))
            parameter_map_deletemap_forsource(x->patcher, kind, name);
    return 0;
}

long deletemapping_enable(view *x, t_symbol *)
{
    t_symbol *kind = nullptr;
    t_object *box = context_box(x, &kind);
    t_symbol *name = box ? parameter_api_getparamname(x->patcher, box) : nullptr;
    // The name is tested first, so the map is only asked once box, patcher and kind are known to
    // be there.
    return name && parameter_map_ismapped(x->patcher, kind, name) ? 1 : 0;
}

void mappingenabled(view *x, long on, t_symbol *kind, t_jrgba *colour)
{
    // Cleared before the component is looked up, so a view without one ends with mapping off
    // whatever was asked.
    x->mappingstate = 0;
    if (PatcherComponent *c = component(x)) {
        c->patcherviewnotify_mappingenabled(on != 0, kind, colour);
        // Both the switch and a known kind are needed: on with key gives 2, while off, or on with
        // some other kind, gives 0 and drops the learning box below.
        x->mappingstate = on && kind == S("midi") ? 1 : on && kind == S("key") ? 2 : 0;
        if (!x->mappingstate)
            c->setLearningFocusBox(nullptr, false);
    }
    jmenu_command_setstate(S("midimap"), x->mappingstate & 1);
    // Bit 1 has the value 2, so it is turned into 1 for the menu; bit 0 can be passed as it is.
    jmenu_command_setstate(S("keymap"), (x->mappingstate & 2) ? 1 : 0);
    patcherview_commandupdate(x);
}

// Answers null outside a mapping mode.
t_object *getlearningfocusbox(view *x)
{
    PatcherComponent *c = component(x);
    return c && x->mappingstate ? c->getLearningFocusBox() : nullptr;
}

// Ignored while no mapping mode is on. Null clears the focus, and a box is only taken if this
// view's component has a component for it, so a box of another patcher changes nothing.
void setlearningfocusbox(view *x, t_object *box)
{
    PatcherComponent *c = component(x);
    if (!c || !x->mappingstate)
        return;
    if (!box)
        c->setLearningFocusBox(nullptr, false);
    else if (c->getBoxComponent(box))
        c->setLearningFocusBox(box, true);
}

// Either clears the focus, when its box no longer has a component, or repaints the viewport's
// overlay. The repaint also happens when no box has the focus.
void repaintlearningfocusbox(view *x)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    // A box gone since reads as none.
    if (t_object *box = c->getLearningFocusBox(); box && !c->getBoxComponent(box))
        c->setLearningFocusBox(nullptr, false);
    else if (PatcherViewport *vp = c->getViewport())
        vp->getMappingOverlay().repaint();
}

// Reports 0 for a closed drawer or a view without a frame, so the result can be used as the space
// taken up.
void getdrawerwidth(view *x, long *out)
{
    if (!out)
        return;
    PatcherFrameComponent *f = frame(x);
    *out = f && f->isDrawerOpen() ? f->getDrawerWidth() : 0;
}

}

namespace {

// Each name is an array with static storage because a string literal cannot be a template
// argument; patcherview_named_command takes one of these for each command.
constexpr char k_showmappings[] = "showmappings";
constexpr char k_showsidebarsearch[] = "showsidebarsearch";
constexpr char k_midimap[] = "midimap";
constexpr char k_keymap[] = "keymap";
constexpr char k_enableformapping[] = "enableformapping";
constexpr char k_deletemapping[] = "deletemapping";
constexpr char k_enablemidimapping[] = "enablemidimapping";
constexpr char k_enablekeymapping[] = "enablekeymapping";

}

// Brings a view into line with a patcher that is mapping already, by calling the same function the
// message runs. Nothing happens when the patcher is not mapping or gives no type.
void patcherview_followmapping(view *x)
{
    t_symbol *type = nullptr;
    if (!x->patcher || !parameter_map_ismapping(x->patcher, &type) || !type)
        return;
    // Opaque red is used if the lookup writes no colour for this type.
    double rgba[4] = {1, 0, 0, 1};
    parameter_map_global_getsourcecolor(type, rgba);
    t_jrgba colour{rgba[0], rgba[1], rgba[2], rgba[3]};
    mappingenabled(x, 1, type, &colour);
}

// Registers two groups: commands, each with an enabler and a handler made for its name, and plain
// messages without either. Functions shared by two commands, such as togglemap, rely on receiving
// the command symbol, so a new name added to them needs its case in their tests.
void patcherview_addmappingcommands(t_class *c)
{
    struct {
        const char *name;
        method fn, enabler;
        long flags;
        method handler;
    } commands[] = {
        {"showmappings", fn_cast<method>(showmappings), fn_cast<method>(showmappings_enable), 0, fn_cast<method>(patcherview_named_command<k_showmappings>)},
        {"showsidebarsearch", fn_cast<method>(showsidebarsearch), fn_cast<method>(showsidebarsearch_enable), 0, fn_cast<method>(patcherview_named_command<k_showsidebarsearch>)},
        {"midimap", fn_cast<method>(togglemap), fn_cast<method>(togglemap_enable), 0, fn_cast<method>(patcherview_named_command<k_midimap>)},
        {"keymap", fn_cast<method>(togglemap), fn_cast<method>(togglemap_enable), 0, fn_cast<method>(patcherview_named_command<k_keymap>)},
        {"enableformapping", fn_cast<method>(enableformapping), fn_cast<method>(enableformapping_enable), 0, fn_cast<method>(patcherview_named_command<k_enableformapping>)},
        {"deletemapping", fn_cast<method>(deletemapping), fn_cast<method>(deletemapping_enable), 0, fn_cast<method>(patcherview_named_command<k_deletemapping>)},
        // Their messages are the view's own already.
        {"enablemidimapping", fn_cast<method>(enablemapping), fn_cast<method>(enablemapping_enable), 1, fn_cast<method>(patcherview_named_command<k_enablemidimapping>)},
        {"enablekeymapping", fn_cast<method>(enablemapping), fn_cast<method>(enablemapping_enable), 1, fn_cast<method>(patcherview_named_command<k_enablekeymapping>)},
    };
    for (const auto &cmd : commands)
        class_addcommand_flags(c, cmd.fn, cmd.enabler, cmd.handler, cmd.name, cmd.flags);
    patcherview_setcommandflags(S("showmappings"), 1);
    patcherview_setcommandflags(S("showsidebarsearch"), 1);
    struct {
        const char *name;
        method fn;
    } messages[] = {
        {"mappingenabled", fn_cast<method>(mappingenabled)},
        {"getlearningfocusbox", fn_cast<method>(getlearningfocusbox)},
        {"setlearningfocusbox", fn_cast<method>(setlearningfocusbox)},
        {"repaintlearningfocusbox", fn_cast<method>(repaintlearningfocusbox)},
        {"getdrawerwidth", fn_cast<method>(getdrawerwidth)},
    };
    for (const auto &m : messages)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

}
