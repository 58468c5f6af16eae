/*
 * Shows the transport as a ring of beats and turns clicks and drags into transport commands. The
 * component asks its object by message for state, beat and tempo, and the object asks the
 * transport, with fallbacks when there is none. While the transport runs, a clock re-arms itself
 * once per beat and leaves the repaint to a qelem. That chain begins with a "start" notification,
 * or with the component's creation if the transport already runs, and ends by itself at the first
 * tick that finds it stopped.
 */
#include "ui/toolbar/items/toolbartransport.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

t_class *s_class = nullptr;

// The called method writes its answer through the pointer; if it writes nothing, the result is 0.
long answer_long(t_object *x, const char *message)
{
    long v = 0;
    object_method(x, gensym(message), &v);
    return v;
}

// The repaint is requested before the state is checked, so the tick that ends the chain still
// redraws the ring as stopped.
void transport_tick(t_toolbartransport *x)
{
    qelem_set(x->qelem);
    if (x->transport && itm_getstate(x->transport))
        clock_delay(x->clock, toolbartransport_beatms(x->transport));
}

void transport_qfn(t_toolbartransport *x)
{
    if (x->component)
        x->component->repaint();
}

void *transport_new(PatcherToolbarItemComponent *owner, t_jcontrol *control)
{
    auto *x = static_cast<t_toolbartransport *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->control = control;
    x->component = nullptr;
    x->transport = nullptr;
    x->dragging = 0;
    x->caption[0] = 0;
    x->clock = clock_new(x, fn_cast<method>(transport_tick));
    x->qelem = qelem_new(x, fn_cast<method>(transport_qfn));
    // A transport is taken only if the active view has a patcher. Otherwise the pointer stays
    // null, which the methods below all allow for.
    t_object *view = owner ? owner->getActivePatcherview() : nullptr;
    if (view && patcherview_get_patcher(view)) {
        x->transport = itm_getfromarg(nullptr, _sym_nothing);
        if (x->transport) {
            // This reference is given back by itm_dereference in transport_free.
            itm_reference(x->transport);
            object_attach_byptr_register(x, x->transport, _sym_nobox);
        }
    }
    return x;
}

// The holder deletes the component before freeing the object.
void transport_free(t_toolbartransport *x)
{
    // Detaching comes first, while the object's own reference still holds the transport.
    if (x->transport) {
        object_detach_byptr(x, x->transport);
        itm_dereference(x->transport);
    }
    object_free(x->clock);
    qelem_free(x->qelem);
}

void transport_createcomponent(t_toolbartransport *x, juce::Component **out)
{
    x->component = new ToolbarTransportComponent(x->owner, &x->ob, x->control);
    // A transport that is already running sends no new "start", so the first tick is scheduled
    // here.
    if (x->transport && itm_getstate(x->transport))
        clock_delay(x->clock, 0);
    *out = x->component;
}

// Only "start" needs handling, since the tick notices a stop by itself.
void transport_notify(t_toolbartransport *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (sender == x->transport && x->transport && msg == gensym("start"))
        clock_delay(x->clock, 0);
}

long transport_getstate(t_toolbartransport *x, long *out)
{
    const long state = x->transport ? itm_getstate(x->transport) : 0;
    if (out)
        *out = state;
    return state;
}

void transport_getnum(t_toolbartransport *x, long *out)
{
    long beats = 4, unit = 4;
    if (x->transport)
        itm_gettimesignature(x->transport, &beats, &unit);
    *out = beats;
}

// Beats count from 1, and paint relies on that when it subtracts 1 for the start of the arc.
void transport_getbeat(t_toolbartransport *x, long *out)
{
    long bars = 1, beats = 1;
    double units = 0;
    if (x->transport)
        itm_tickstobarbeatunits(x->transport, itm_getticks(x->transport), &bars, &beats, &units, 1);
    *out = beats;
}

// The text lives in the object's own buffer: the next call overwrites it, and longer text is cut
// at 63 characters. The tempo is shown with one decimal during a drag.
void transport_getcaptioninfo(t_toolbartransport *x, char **out)
{
    if (x->dragging && x->transport)
        std::snprintf(x->caption, sizeof x->caption, "Tempo %.1f", itm_gettempo(x->transport));
    else
        std::snprintf(x->caption, sizeof x->caption, "%s", str_tr("Global Transport"));
    *out = x->caption;
}

void transport_setstate(t_toolbartransport *x, long on)
{
    if (!x->transport)
        return;
    if (on)
        itm_resume(x->transport);
    else
        itm_pause(x->transport);
}

void transport_setdragging(t_toolbartransport *x, long on)
{
    x->dragging = on;
}

void transport_settempo(t_toolbartransport *x, double tempo)
{
    if (x->transport)
        object_attr_setfloat(x->transport, gensym("tempo"), tempo);
}

void transport_gettempo(t_toolbartransport *x, double *out)
{
    *out = x->transport ? itm_gettempo(x->transport) : 0;
}

}

// Converts a span of no bars, one beat and no units into ticks and then into milliseconds. The
// fraction is dropped, so 333.3 becomes 333.
long toolbartransport_beatms(t_itm *transport)
{
    double ticks = 0;
    itm_barbeatunitstoticks(transport, 0, 1, 0, &ticks, 0);
    // A beat under a millisecond (a huge tempo) must not re-arm at once.
    return std::max(1L, static_cast<long>(itm_tickstoms(transport, ticks)));
}

// y grows downwards, so an upward drag makes d negative and raises the tempo. As d is half the
// distance, the dead zone spans 10 pixels each way, and taking 5 off again avoids a jump at its
// edge. From 120, a drag from y 100 to 60 gives d = -20 and a tempo of 120 + 15 = 135.
double ToolbarTransportComponent::dragTempo(double startTempo, int startY, int y)
{
    const double d = (y - startY) * 0.5;
    if (std::abs(d) <= 5)
        return startTempo;
    const double tempo = d > 0 ? startTempo - (d - 5) : startTempo - (d + 5);
    return std::clamp(tempo, 1.0, 500.0);
}

void ToolbarTransportComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu() || !isEnabled())
        return;
    // An option-click returns before the toggle below, so it begins a tempo drag without starting
    // or pausing the transport.
    if (e.mods.isAltDown()) {
        object_method_long(object, gensym("setdragging"), 1, nullptr);
        dragStartY = e.getPosition().y;
        // Each drag step is worked out from this starting tempo, so rounding and clamping don't
        // build up.
        object_method(object, gensym("gettempo"), &dragStartTempo);
        if (item)
            item->hold = true;
        return;
    }
    object_method_long(object, gensym("setstate"), answer_long(object, "getstate") ? 0 : 1, nullptr);
    // A pause triggers no redraw through transport_notify, so it is asked for here.
    repaint();
}

void ToolbarTransportComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!e.mods.isAltDown())
        return;
    // The component was given the address of ob, the struct's first member, so the cast leads back
    // to the whole object.
    auto *x = reinterpret_cast<t_toolbartransport *>(object);
    transport_settempo(x, dragTempo(dragStartTempo, dragStartY, e.getPosition().y));
    if (item && item->caption)
        item->showCaption();
}

void ToolbarTransportComponent::mouseUp(const juce::MouseEvent &e)
{
    // Cleared before the caption is shown again, so text requested from now on names the transport
    // instead of the tempo.
    object_method_long(object, gensym("setdragging"), 0, nullptr);
    if (e.mods.isAltDown() && item) {
        if (item->caption)
            item->showCaption();
        item->hold = false;
    }
}

void ToolbarTransportComponent::paint(juce::Graphics &g)
{
    juce::Colour on, off, disabled, background;
    getEnabledColors(on, off);
    const bool active = isToolbarWindowActive();
    jcolor_getjucecolor(gensym(active ? "toolbar_disabled_active" : "toolbar_disabled_inactive"), disabled);
    jcolor_getjucecolor(gensym(active ? "toolbar_background_active" : "toolbar_background_inactive"), background);
    const auto c = getLocalBounds().toFloat().getCentre();
    const float x0 = c.x - 9.5f, y0 = c.y - 9.5f;
    const bool running = answer_long(object, "getstate") != 0;
    // At least 1, because the full turn is divided by it.
    const long n = std::max(1L, answer_long(object, "getnum"));
    const long beat = answer_long(object, "getbeat");
    const float step = juce::MathConstants<float>::twoPi / static_cast<float>(n);
    g.setColour(disabled);
    g.drawEllipse(c.x - 9.5f, c.y - 9.5f, 19.0f, 19.0f, 3.5f);
    if (running) {
        juce::Path arc;
        // With four beats a step is a quarter turn, so beat 3 is lit from the half turn to three
        // quarters.
        arc.addCentredArc(c.x, c.y, 9.5f, 9.5f, 0.0f, step * static_cast<float>(beat - 1),
                          step * static_cast<float>(beat), true);
        g.setColour(off);
        g.strokePath(arc, juce::PathStrokeType(3.5f));
    }
    g.setColour(background);
    // Spokes in the background colour cut the ring into beats, starting at the top and going
    // clockwise. They must follow the ring and the arc to divide them, and precede the symbol so
    // as not to cross it.
    for (long i = 0; i < n; ++i) {
        const float a = step * static_cast<float>(i);
        g.drawLine(c.x, c.y, c.x + 24.0f * std::sin(a), c.y - 24.0f * std::cos(a), 1.5f);
    }
    g.setColour(off);
    // The symbol shows what a click will do: bars to pause while running, a triangle to start
    // otherwise.
    if (running) {
        g.fillRect(x0 + 5.5f, y0 + 5.5f, 2.5f, 8.0f);
        g.fillRect(x0 + 11.0f, y0 + 5.5f, 2.5f, 8.0f);
    } else {
        juce::Path play;
        play.addTriangle(x0 + 7, y0 + 5.5f, x0 + 14, y0 + 9.5f, x0 + 7, y0 + 13.5f);
        g.fillPath(play);
    }
}

extern "C" void toolbartransport_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("toolbartransport", fn_cast<method>(transport_new), fn_cast<method>(transport_free),
                           sizeof(t_toolbartransport), nullptr, ATOM_PRIVATE, 0);
    // The getters are called with a pointer to fill in and are registered as private; the setters
    // take a typed number.
    class_addmethod(c, fn_cast<method>(transport_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(transport_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(transport_getstate), "getstate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(transport_getnum), "getnum", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(transport_getbeat), "getbeat", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(transport_getcaptioninfo), "getcaptioninfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(transport_setstate), "setstate", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(transport_setdragging), "setdragging", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(transport_settempo), "settempo", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(transport_gettempo), "gettempo", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}
