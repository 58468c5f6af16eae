/*
 * Draws the compile status of the patcher that owns the toolbar's view, with an icon that turns
 * while the status is 1. The object watches the view for a new owner and the owner for changed
 * attributes. A changed status starts or stops the clock; its tick sets the qelem, whose function
 * hands the angle to the component and repaints. The component keeps no status of its own: paint
 * asks the object through getstatus and getdesc, and a click returns to the patcher through
 * onclick.
 */
#include "ui/toolbar/items/toolbarpexostatus.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/drawable_remapper.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_icon.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

t_class *s_class = nullptr;
// Four steps make a turn, so the icon goes round once in two seconds.
constexpr long k_spin_ms = 500;

bool is_pexopatcher(t_object *o)
{
    return o && object_classname(o) == gensym("pexopatcher");
}

// Without a patcher the status is 0, for which paint draws no icon.
long status_of(t_toolbarpexostatus *x)
{
    return x->pexoPatcher ? static_cast<long>(object_attr_getlong(x->pexoPatcher, gensym("compilestatus"))) : 0;
}

// Lets go of the old patcher before taking the new one, so that notifications come from one
// patcher at a time. A null patcher just ends the watch, as pexostatus_free needs.
void watch_pexo(t_toolbarpexostatus *x, t_object *patcher)
{
    if (x->pexoPatcher)
        object_detach_byptr(x, x->pexoPatcher);
    x->pexoPatcher = patcher;
    if (patcher)
        object_attach_byptr_register(x, patcher, _sym_nobox);
}

// Does not touch the component: drawing is left to the qelem's function. The clock is set again
// just while the status is 1, so the chain of ticks ends by itself once compiling is over.
void pexostatus_tick(t_toolbarpexostatus *x)
{
    qelem_set(x->qelem);
    if (status_of(x) == 1) {
        clock_delay(x->clock, k_spin_ms);
        x->spin = (x->spin + 1) % 4;
    }
}

// The qelem may be set before createcomponent has run; there is nothing to turn then.
void pexostatus_qfn(t_toolbarpexostatus *x)
{
    if (!x->component)
        return;
    // Quarter turns in radians: spin 3 gives 3 * pi / 2, or 270 degrees.
    x->component->angle = x->spin * M_PI / 2;
    x->component->repaint();
}

void *pexostatus_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbarpexostatus *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->pexoPatcher = nullptr;
    x->spin = 0;
    // Both exist before the patcher is watched, since pexostatus_notify sets the qelem and the
    // clock.
    x->qelem = qelem_new(x, fn_cast<method>(pexostatus_qfn));
    x->clock = clock_new(x, fn_cast<method>(pexostatus_tick));
    x->view = owner ? owner->getActivePatcherview() : nullptr;
    if (x->view) {
        object_attach_byptr_register(x, x->view, _sym_nobox);
        // An owner of another class is not watched; a later change of the view's owner reaches
        // pexostatus_notify.
        if (t_object *o = object_attr_getobj(x->view, _sym_owner); is_pexopatcher(o))
            watch_pexo(x, o);
    }
    return x;
}

// The holder deletes the component before freeing the object.
void pexostatus_free(t_toolbarpexostatus *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    watch_pexo(x, nullptr);
    qelem_free(x->qelem);
    object_free(x->clock);
}

void pexostatus_createcomponent(t_toolbarpexostatus *x, juce::Component **out)
{
    x->component = new ToolbarPexoStatusComponent(x->owner, &x->ob, x->control);
    *out = x->component;
}

void pexostatus_notify(t_toolbarpexostatus *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // A sender being freed is forgotten without a detach, so that neither status_of nor
    // pexostatus_free uses a dead pointer.
    if (msg == _sym_free) {
        if (sender == x->view && x->view)
            x->view = nullptr;
        if (sender == x->pexoPatcher && x->pexoPatcher)
            x->pexoPatcher = nullptr;
        return;
    }
    if (msg != _sym_attr_modified)
        return;
    // For a changed attribute, data is the attribute object, and its name tells which one changed.
    t_symbol *attr = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
    if (sender == x->view && x->view && attr == _sym_owner) {
        if (t_object *o = object_attr_getobj(x->view, _sym_owner); is_pexopatcher(o) && o != x->pexoPatcher)
            watch_pexo(x, o);
    } else if (sender == x->pexoPatcher && x->pexoPatcher) {
        // Either attribute calls for a repaint, but the clock follows compilestatus alone.
        if (attr == gensym("compilestatus") || attr == gensym("error"))
            qelem_set(x->qelem);
        if (attr == gensym("compilestatus")) {
            if (status_of(x) == 1) {
                x->spin = 0;
                // No delay: the first tick comes at once and not after a pause of 500 ms.
                clock_delay(x->clock, 0);
            } else {
                clock_unset(x->clock);
            }
        }
    }
}

long pexostatus_getstatus(t_toolbarpexostatus *x)
{
    return status_of(x);
}

// Gives the empty symbol where there is no patcher or no description, never null.
t_symbol *pexostatus_getdesc(t_toolbarpexostatus *x)
{
    t_symbol *s = x->pexoPatcher ? object_attr_getsym(x->pexoPatcher, gensym("statusdesc")) : nullptr;
    return s ? s : _sym_nothing;
}

void pexostatus_onclick(t_toolbarpexostatus *x)
{
    if (x->pexoPatcher)
        object_method(x->pexoPatcher, gensym("pexostatus"));
}

}

ToolbarPexoStatusComponent::ToolbarPexoStatusComponent(PatcherToolbarItemComponent *item, t_object *object,
                                                       t_jcontrol *control)
    : ToolbarControlComponent(item, object, control)
{
    jsvg_load_drawable(gensym("pexo_status_working.svg"), &workingIcon);
    jsvg_load_drawable(gensym("pexo_status_warning.svg"), &warningIcon);
    jsvg_load_drawable(gensym("pexo_status_error.svg"), &errorIcon);
}

// Both sizes share the centre, so the icon does not shift when the status changes. At height 26
// the centre is (9.5, 13): status 1 gives a box at (3.5, 7) of size 12, the others one at (2, 5.5)
// of size 15.
juce::Rectangle<float> ToolbarPexoStatusComponent::iconBox(long status, int height)
{
    const float size = status == 1 ? 12.0f : 15.0f;
    return {9.5f - size / 2, height / 2.0f - size / 2, size, size};
}

void ToolbarPexoStatusComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isAltDown())
        return;
    object_method(object, gensym("onclick"));
    repaint();
}

void ToolbarPexoStatusComponent::paint(juce::Graphics &g)
{
    juce::Colour disabled, on, off;
    jcolor_getjucecolor(gensym(isToolbarWindowActive() ? "toolbar_disabled_active" : "toolbar_disabled_inactive"),
                        disabled);
    getEnabledColors(on, off);
    // object_method returns a pointer-sized value, so the number is taken back through t_ptr_int.
    const long status = static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(object, gensym("getstatus"))));
    auto *desc = static_cast<t_symbol *>(object_method(object, gensym("getdesc")));
    const juce::Drawable *icon = status == 1 ? workingIcon : status == 2 ? warningIcon : status == 3 ? errorIcon
                                                                                                 : nullptr;
    std::unique_ptr<juce::Drawable> greyed;
    // An inactive window shows the icon in one flat colour. The remapping makes a copy, as the
    // drawing itself belongs to the cache, and greyed keeps that copy alive until it is drawn.
    if (icon && !isToolbarWindowActive()) {
        DrawableRemapper remapper(icon);
        remapper.setSingleMapColor(disabled);
        greyed = remapper.createRemappedCopy();
        icon = greyed.get();
    }
    const auto box = iconBox(status, getHeight());
    if (icon) {
        if (status == 1) {
            const auto placed = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                                    .getTransformToFit(icon->getDrawableBounds(), box);
            // The turn comes after the fit and about the box's centre, so the icon spins in place.
            icon->draw(g, 1.0f, placed.rotated(static_cast<float>(angle), box.getCentreX(), box.getCentreY()));
        } else {
            icon->drawWithin(g, box, juce::RectanglePlacement::centred, 1.0f);
        }
    }
    if (desc && desc->s_name[0]) {
        g.setColour(off);
        g.setFont(juce::Font("Lato", 11.0f, juce::Font::plain));
        // The text starts at 25, clear of the larger icon box, which ends at 17.
        g.drawText(juce::String::fromUTF8(desc->s_name), getLocalBounds().withTrimmedLeft(25),
                   juce::Justification::left, true);
    }
}

extern "C" void toolbarpexostatus_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbarpexostatus", fn_cast<method>(pexostatus_new), fn_cast<method>(pexostatus_free),
                           sizeof(t_toolbarpexostatus), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexostatus_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexostatus_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexostatus_getstatus), "getstatus", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexostatus_getdesc), "getdesc", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pexostatus_onclick), "onclick", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
