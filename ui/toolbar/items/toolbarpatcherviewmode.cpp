/*
 * Switches the active patcher view between patching, presentation and its named layouts. A press
 * asks the view for its layout names: if there are some, a menu is built from them and
 * itemSelected applies the choice; if there are none, the press toggles presentation directly and
 * no menu opens. Nothing about the current mode is cached for drawing, as paint asks the view each
 * time. The object watches the view for its release, after which the component does nothing but
 * draw the "off" icon.
 */
#include "ui/toolbar/items/toolbarpatcherviewmode.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_icon.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

t_class *s_class = nullptr;

// Returns _sym_nothing and not null when there is no view or no name, so callers can compare
// symbols directly.
t_symbol *layout_of(t_object *view)
{
    t_symbol *s = view ? object_attr_getsym(view, gensym("layoutname")) : nullptr;
    return s ? s : _sym_nothing;
}

void *viewmode_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbarpatcherviewmode *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->view = owner ? owner->getActivePatcherview() : nullptr;
    if (x->view)
        object_attach_byptr_register(x, x->view, _sym_nobox);
    return x;
}

// The holder deletes the component before freeing the object.
void viewmode_free(t_toolbarpatcherviewmode *x)
{
    // viewmode_notify clears the pointer when the view goes first, so this never detaches from a
    // freed view.
    if (x->view)
        object_detach_byptr(x, x->view);
}

void viewmode_createcomponent(t_toolbarpatcherviewmode *x, juce::Component **out)
{
    x->component = new ToolbarPatcherviewModeMenuComponent(x->owner, x, x->control);
    *out = x->component;
}

void viewmode_notify(t_toolbarpatcherviewmode *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // A freed view is forgotten so that nothing reaches it later.
    if (msg == _sym_free && sender == x->view && x->view)
        x->view = nullptr;
}


}

ToolbarPatcherviewModeMenuComponent::ToolbarPatcherviewModeMenuComponent(PatcherToolbarItemComponent *item,
                                                                         t_toolbarpatcherviewmode *object,
                                                                         t_jcontrol *control)
    : ToolbarMenuComponent(item, &object->ob, control), owner(object)
{
    view = object->view;
    arrowStyle = 1;
    jsvg_load_drawable(gensym("layout.svg"), &layoutIcon);
    jsvg_load_drawable(gensym("presentation.svg"), &presentationIcon);
}

// Layouts come first, so a layout's menu index is also its index in layouts. With two of them: 0
// and 1 are layouts, 2 the separator, 3 Patching and 4 Presentation. itemSelected relies on this
// order.
void ToolbarPatcherviewModeMenuComponent::buildMenu(const std::vector<t_symbol *> &names)
{
    // Kept because the caller's list is gone by the time itemSelected needs the symbols.
    layouts = names;
    layoutCount = static_cast<int>(names.size());
    items.clear();
    for (t_symbol *name : names)
        items.emplace_back(name->s_name, 0.0);
    MenuItem separator("", 0.0);
    separator.separator = true;
    items.push_back(separator);
    items.emplace_back("Patching", 0.0);
    items.emplace_back("Presentation", 0.0);
    t_symbol *current = layout_of(owner->view);
    selected = -1;
    // Symbols are compared by address. Should a name occur twice, the later entry is marked.
    for (int i = 0; i < layoutCount; ++i)
        if (names[static_cast<size_t>(i)] == current)
            selected = i;
    // No layout matches, so the mark goes to one of the two fixed entries behind the separator.
    // Without a view that is Patching.
    if (selected < 0)
        selected = layoutCount + (owner->view && patcherview_get_presentation(owner->view) ? 2 : 1);
    repaint();
}

void ToolbarPatcherviewModeMenuComponent::mouseDown(const juce::MouseEvent &e)
{
    mouseExit(e); // hides the caption
    t_object *v = owner->view;
    if (!v)
        return;
    long count = 0;
    t_symbol **names = nullptr;
    object_method(v, gensym("getlayoutlist"), &count, &names);
    // The view hands over an array that has to be released on both paths. The vector copies the
    // symbol pointers before the array goes; the symbols themselves are not freed.
    if (count > 0 && names) {
        buildMenu(std::vector<t_symbol *>(names, names + count));
        sysmem_freeptr(names);
        mouseDownMenu(e, true);
        return;
    }
    if (names)
        sysmem_freeptr(names);
    layoutCount = 0;
    // With no layouts there are just two states, so one press flips between them.
    patcherview_set_presentation(v, patcherview_get_presentation(v) ? 0 : 1);
    repaint();
}

void ToolbarPatcherviewModeMenuComponent::itemSelected()
{
    t_object *v = owner->view;
    if (!v || selected < 0)
        return;
    // Above layoutCount lie Patching (+1) and Presentation (+2). The separator, equal to
    // layoutCount, passes neither test, so choosing it changes nothing.
    if (selected > layoutCount) {
        patcherview_set_presentation(v, selected == layoutCount + 2 ? 1 : 0);
    } else if (selected < static_cast<long>(layouts.size())) {
        object_attr_setsym(v, gensym("layoutname"), layouts[static_cast<size_t>(selected)]);
    }
}

void ToolbarPatcherviewModeMenuComponent::paint(juce::Graphics &g)
{
    juce::Colour on, off;
    getEnabledColors(on, off);
    const bool active = isToolbarWindowActive();
    const auto area = item ? item->getContentCenterArea(getWidth(), getHeight())
                           : getLocalBounds().toFloat().withSizeKeepingCentre(16, 16);
    t_object *v = owner->view;
    // Without a layout, the presentation icon is lit or unlit to show the mode. A named layout has
    // its own icon, which is always drawn lit.
    if (layout_of(v) == _sym_nothing) {
        const bool presenting = v && patcherview_get_presentation(v);
        toolbar_paint_icon(g, presentationIcon, presenting ? on : off, active, area);
    } else {
        toolbar_paint_icon(g, layoutIcon, on, active, area);
    }
}

extern "C" void toolbarpatcherviewmode_initclass(void)
{
    // Registers once; viewmode_new needs s_class to be set before it can allocate.
    if (s_class)
        return;
    t_class *c = class_new("toolbarpatcherviewmode", fn_cast<method>(viewmode_new), fn_cast<method>(viewmode_free),
                           sizeof(t_toolbarpatcherviewmode), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(viewmode_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(viewmode_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
