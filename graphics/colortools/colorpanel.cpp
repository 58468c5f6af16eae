/*
 * Joins the desktop's colour window to one client proxy at a time through a single shared panel
 * object. Colours from the window enter at colorpanel_colorchanged; with a proxy attached they go
 * out as notifications that proxy_notify turns into numbered callbacks, otherwise they recolour
 * the selection of the front patcher. The end of a drag is found by a timer that polls the mouse
 * button and then notifies the proxy. colorpanel_initclass has to run before the panel can be
 * used, and colorproxy_new runs it itself.
 */
#include "graphics/colortools/colorpanel.h"

#include "graphics/colortools/colorselector_box.h"

#include "app/platform/cocoa_utils_panels.h"
#include "core/object/messages/dispatch.h"
#include "patcher/styles/style_hooks.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/registration.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Set during automated runs: the colour tools leave the desktop's colour
// window alone. Weak: the dialog layer's own definition wins when it has one.
__attribute__((weak)) long g_zov_testing_dialogsuppress = 0;

class ColorPanelMouseTrackTimer : public juce::Timer {
public:
    void timerCallback() override { colorpanel_mousetrack_tick(); }
    // True from the first colour of a drag until the mouse-up is reported. The timer itself keeps
    // running after that, so this flag is what limits a drag to one "colormouseup".
    bool armed = false;
};

namespace {

t_class *s_panel_class = nullptr;
t_class *s_proxy_class = nullptr;
t_colorpanel *s_panel = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_colorpanel *panel_alloc()
{
    auto *x = static_cast<t_colorpanel *>(object_alloc(s_panel_class));
    if (!x)
        return nullptr;
    x->proxy = nullptr;
    x->color = {0, 0, 0, 1};
    x->showing = 0;
    x->tracking = 0;
    x->timer = nullptr;
    object_register(sym("nobox"), symbol_unique(), x);
    return x;
}

void *colorpanel_new()
{
    return panel_alloc();
}

void colorpanel_free(t_colorpanel *) {}

void panel_notify(t_colorpanel *x, t_symbol *, t_symbol *msg, void *, void *)
{
    // A "free" message counts as the window closing, so the client is detached and showing cleared
    // just as for "panelclosing".
    if (msg == sym("free"))
        colorpanel_panelclosing(x);
}

void start_tracking(t_colorpanel *p)
{
    // The timer is made once and used again for later drags. Armed is set anew here because the
    // last mouse-up cleared it, and without it the ticks would return early.
    if (!p->timer)
        p->timer = new ColorPanelMouseTrackTimer;
    p->timer->armed = true;
    p->timer->startTimer(100);
    p->tracking = 1;
}

void proxy_call(t_colorproxy *x, t_atom_long kind, t_jrgba *color)
{
    if (x->callback)
        x->callback(x->owner, kind, color);
}

// Turns panel notifications into callbacks of kind 1 (first colour), 2 (further colours), 3 (drag
// ended) and 4 (panel taken away). Two colours and a release give kinds 1, 2 and 3, and leave
// state at 3; the next colour sets state back to 1, so a new drag starts with kind 1 again. Kinds
// 3 and 4 carry a null colour, which the callback must expect.
void proxy_notify(t_colorproxy *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == sym("panelattaching")) {
        x->state = 1;
    } else if (msg == sym("colorchanged")) {
        if (x->state > 2)
            x->state = 1;
        proxy_call(x, x->state, static_cast<t_jrgba *>(data));
        if (x->state == 1) {
            if (s_panel)
                start_tracking(s_panel);
            x->state = 2;
        }
    } else if (msg == sym("colormouseup")) {
        if (x->state <= 2) {
            proxy_call(x, 3, nullptr);
            x->state = 3;
        }
    } else if (msg == sym("paneldetaching")) {
        // A client that loses the panel in the middle of a drag first gets the closing kind 3, so
        // whatever it began on kind 1 can be ended before kind 4.
        if (x->state == 2) {
            proxy_call(x, 3, nullptr);
            x->state = 3;
        }
        proxy_call(x, 4, nullptr);
    }
}

void proxy_enable(t_colorproxy *x, t_jrgba *color, long show)
{
    if (!g_zov_testing_dialogsuppress)
        colorpanel_enable(x, color, show);
}

void *proxy_new_method(t_colorproxy_callback callback, t_object *owner)
{
    return colorproxy_new(callback, owner);
}

void proxy_free(t_colorproxy *x)
{
    // Detaching notifies this very proxy, which calls its owner with kind 4, so the owner must
    // still be valid when its proxy is freed.
    colorpanel_stoptracking();
    if (s_panel && s_panel->proxy == x)
        colorpanel_detach(x);
}

// The selected boxes and cords of the patcher view the top non-floating
// window commands, boxes first; empty when the top window is no patcher's.
std::vector<t_atom> front_selection(t_object **view_out)
{
    auto *app = static_cast<t_object *>(sym("zov")->s_thing);
    t_object *wind = app ? object_attr_getobj(app, sym("activenonfloatingwindow")) : nullptr;
    // Symbols are interned, so comparing pointers compares names. On either early return view_out
    // is left untouched, which is why the caller starts it at null.
    if (!wind || object_classname(wind) != sym("jwind"))
        return {};
    t_object *view = object_attr_getobj(wind, sym("commandtarget"));
    if (!view || object_classname(view) != sym("patcherview"))
        return {};
    std::vector<t_atom> chosen;
    for (const char *name : {"selectedboxes", "selectedlines"}) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(view, sym(name), &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i)
                if (atom_gettype(av + i) == ATOM_OBJECT && atom_getobj(av + i))
                    chosen.push_back(av[i]);
        if (av)
            sysmem_freeptr(av);
    }
    *view_out = view;
    return chosen;
}

// The attribute a picked colour goes to: the object's own colour attribute,
// else "color", else what its style map names for "color".
t_symbol *colour_attribute(t_object *o)
{
    t_symbol *name = object_attr_getsym(o, sym("colorattrname"));
    if (!name || !*name->s_name)
        name = sym("color");
    // A successful lookup is the test that the object has the attribute. The style map is asked
    // last, and a null result from it makes colour_selection pass over that object.
    if (object_attr_get(o, name))
        return name;
    return object_attr_attrname_forstylemap(o, sym("color"));
}

// A colour picked with no client colours the front patcher's selection, as
// one step of its undo history, joined to the step before it (a drag in the
// panel gives many colours).
void colour_selection(const t_jrgba *color)
{
    t_object *view = nullptr;
    std::vector<t_atom> chosen = front_selection(&view);
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    if (chosen.empty() || !controller)
        return;
    // Coalescing has to be asked for before the transaction begins, since it applies to the next
    // one. The editactive marks are set before it opens and cleared before it ends, so they
    // enclose the attribute changes.
    jpatchercontroller_coalesce_next_transaction(controller);
    for (t_atom &a : chosen)
        object_attr_setchar(atom_getobj(&a), sym("editactive"), 1);
    jpatchercontroller_begintransaction_localized(controller, sym("colorchange"));
    t_atom rgba[4];
    atom_setfloat(rgba, color->red);
    atom_setfloat(rgba + 1, color->green);
    atom_setfloat(rgba + 2, color->blue);
    atom_setfloat(rgba + 3, color->alpha);
    for (t_atom &a : chosen)
        if (t_symbol *name = colour_attribute(static_cast<t_object *>(atom_getobj(&a))))
            jpatchercontroller_setattr(controller, 1, &a, name, 0, 4, rgba);
    for (t_atom &a : chosen)
        object_attr_setchar(atom_getobj(&a), sym("editactive"), 0);
    jpatchercontroller_endtransaction(controller);
}

}

extern "C" {

void colorpanel_initclass(void)
{
    if (s_panel_class)
        return;
    s_panel_class = class_new("colorpanel", fn_cast<method>(colorpanel_new), fn_cast<method>(colorpanel_free),
                              sizeof(t_colorpanel), nullptr, 0, 0);
    class_addmethod(s_panel_class, fn_cast<method>(colorpanel_colorchanged), "colorchanged", ATOM_PRIVATE, 0);
    class_addmethod(s_panel_class, fn_cast<method>(colorpanel_panelclosing), "panelclosing", ATOM_PRIVATE, 0);
    class_addmethod(s_panel_class, fn_cast<method>(panel_notify), "notify", ATOM_PRIVATE, 0);
    class_register(sym("nobox"), s_panel_class);

    s_proxy_class = class_new("colorproxy", fn_cast<method>(proxy_new_method), fn_cast<method>(proxy_free),
                              sizeof(t_colorproxy), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(s_proxy_class, fn_cast<method>(proxy_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(s_proxy_class, fn_cast<method>(proxy_enable), "enable", ATOM_PRIVATE, 0);
    class_register(sym("nobox"), s_proxy_class);

    // The panel is allocated from s_panel_class, so this has to follow the class_new above. The
    // guard at the top keeps it to a single panel however often clients call in.
    s_panel = panel_alloc();
    colorselector_initclass();
}

t_colorpanel *colorpanel_get(void)
{
    return s_panel;
}

t_colorproxy *colorproxy_new(t_colorproxy_callback callback, t_object *owner)
{
    colorpanel_initclass();
    auto *x = static_cast<t_colorproxy *>(object_alloc(s_proxy_class));
    if (!x)
        return nullptr;
    x->callback = callback;
    x->owner = owner;
    x->state = 1;
    return x;
}

// Makes proxy the client, or leaves the panel without one when proxy is null. The old client is
// notified while it is still attached, or it would never hear that it lost the panel; the new one
// is attached before "panelattaching" so that it hears it. Attaching the present client again does
// nothing and keeps its drag state.
void colorpanel_attach(t_colorproxy *proxy)
{
    t_colorpanel *p = s_panel;
    if (!p || p->proxy == proxy)
        return;
    object_notify(p, sym("paneldetaching"), nullptr);
    if (p->proxy)
        object_detach_byptr(p->proxy, p);
    p->proxy = proxy;
    if (proxy)
        object_attach_byptr(proxy, p);
    object_notify(p, sym("panelattaching"), nullptr);
}

void colorpanel_detach(t_colorproxy *proxy)
{
    t_colorpanel *p = s_panel;
    if (!p || !proxy || p->proxy != proxy)
        return;
    object_notify(p, sym("paneldetaching"), nullptr);
    object_detach_byptr(proxy, p);
    p->proxy = nullptr;
}

void colorpanel_stoptracking(void)
{
    t_colorpanel *p = s_panel;
    if (!p || !p->tracking)
        return;
    if (p->timer)
        p->timer->stopTimer();
    p->tracking = 0;
}

// A null color means that the client lets go of the panel. With a color the proxy becomes the
// client; show 0 then just sets the window's colour, while a nonzero show also opens the window
// and marks the panel as showing.
void colorpanel_enable(t_colorproxy *proxy, const t_jrgba *color, long show)
{
    t_colorpanel *p = s_panel;
    if (!p)
        return;
    if (!color) {
        colorpanel_stoptracking();
        if (proxy && p->proxy == proxy)
            colorpanel_detach(proxy);
        return;
    }
    colorpanel_attach(proxy);
    p->color = *color;
    if (!show) {
        cocoa_utils_colorpanel_setcolor(color);
        return;
    }
    cocoa_utils_colorpanel_init(&p->ob);
    cocoa_utils_colorpanel_show(color, 1);
    p->showing = 1;
}

void colorpanel_notify_selection_changed(PatcherComponent *component)
{
    // An attached client owns the displayed colour, so the selection may change it only while the
    // window is open and no proxy is set.
    t_colorpanel *p = s_panel;
    if (!p || !p->showing || p->proxy || !component)
        return;
    // An open panel with no client shows the colour of what is selected.
    t_jrgba colour = p->color;
    if (!component->getColorOfSelection(&colour))
        return;
    p->color = colour;
    cocoa_utils_colorpanel_setcolor(&colour);
}

void colorpanel_colorchanged(t_colorpanel *x, t_jrgba *color)
{
    if (!x || !color)
        return;
    if (x->proxy) {
        object_notify(x, sym("colorchanged"), color);
        return;
    }
    colour_selection(color);
}

void colorpanel_panelclosing(t_colorpanel *x)
{
    // The showing test makes a second closing message harmless. Showing is cleared last, after the
    // client has been told through the detach.
    if (!x || !x->showing)
        return;
    cocoa_utils_colorpanel_init(nullptr);
    colorpanel_stoptracking();
    if (x->proxy)
        colorpanel_detach(x->proxy);
    x->showing = 0;
}

void colorpanel_mousetrack_tick(void)
{
    t_colorpanel *p = s_panel;
    if (!p || !p->timer || !p->timer->armed)
        return;
    // The button is polled in real time because the drag happens in a desktop window whose mouse
    // events do not pass through JUCE components. At 100 ms a tick, the release is noticed about a
    // tenth of a second late at most in normal running.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown())
        return;
    p->timer->armed = false;
    object_notify(p, sym("colormouseup"), nullptr);
}

}
