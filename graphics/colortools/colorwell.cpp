/*
 * Implements the "colorwell" box, which holds a plain colour or gradient in x->fill and shows it
 * through a component owned by a patcher view. Colours come in from the colour panel, through a
 * proxy and change_callback, and from messages and attributes; changes are announced with
 * object_notify to whoever is attached to the well. The component draws its own copy of the fill,
 * so code that changes x->fill has to pass it on with show_fill. Popup, view and component can
 * disappear before the well does, and the handlers for their closing clear the pointers. Closing
 * the popup also gives up the panel proxy, which is made again on demand.
 */
#include "graphics/colortools/colorwell.h"
#include "graphics/colortools/colorwell_component.h"

#include "app/platform/cocoa_utils_panels.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <juce_core/juce_core.h>

#include <cstddef>

namespace {

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void notify(t_colorwell *x, const char *what, void *data = nullptr)
{
    object_notify(x, sym(what), data);
}

void redraw(t_colorwell *x)
{
    jbox_redraw(&x->box);
}

// Null while no view has made a component, so callers test it. The cast relies on
// colorwell_newpatcherview being the place that stores a ColorWellComponent here.
ColorWellComponent *component_of(t_colorwell *x)
{
    return static_cast<ColorWellComponent *>(x->component);
}

// Does nothing without a component. Pass repaint as false when the change comes from an object
// being freed, as colorwell_notify does.
void set_active(t_colorwell *x, bool on, bool repaint = true)
{
    if (ColorWellComponent *c = component_of(x))
        c->setActive(on, repaint);
}

// What the component draws follows the box's value.
void show_fill(t_colorwell *x, const t_fillspec &fill)
{
    if (ColorWellComponent *c = component_of(x)) {
        c->fill = fill;
        c->repaint();
    }
}

// Called by the proxy with the owner given in proxy_of; casting it back to the well requires the
// box to be the first member. Kind 1 begins a transaction, 3 ends one, 4 stops, and other kinds
// just carry a colour. The notice goes out before the colour of the same call is stored, and kind
// 4 stores none.
void change_callback(t_object *owner, t_atom_long kind, t_jrgba *color)
{
    auto *x = reinterpret_cast<t_colorwell *>(owner);
    switch (kind) {
    case 1:
        notify(x, "colorwell_begintransaction");
        break;
    case 4:
        // The panel let go. The well keeps its proxy (freed with the well),
        // so a later attach reuses it instead of leaking it.
        notify(x, "colorwell_stop");
        if (ColorWellComponent *c = component_of(x); c && c->active)
            c->setActive(false);
        return;
    case 3:
        notify(x, "colorwell_endtransaction");
        break;
    default:
        break;
    }
    // The picked colour goes to the "pickercolor" attribute, where watchers of the well can see
    // it. x->fill is not touched here; "updatecolor" is one message that changes it.
    if (color) {
        t_atom av[4];
        jrgba_to_atoms(color, av);
        object_attr_setvalueof(x, sym("pickercolor"), 4, av);
    }
}

// Makes the proxy on first use and keeps it until release_panel, so repeated picks share one.
t_colorproxy *proxy_of(t_colorwell *x)
{
    if (!x->panelproxy)
        x->panelproxy = colorproxy_new(change_callback, &x->box.b_ob);
    return x->panelproxy;
}

// Safe to repeat: the proxy is cleared at the end, so a second call returns at once. This matters
// because both popup_closed and colorwell_free come here.
void release_panel(t_colorwell *x)
{
    t_colorproxy *proxy = x->panelproxy;
    if (!proxy)
        return;
    if (!g_zov_testing_dialogsuppress) {
        colorpanel_stoptracking();
        t_colorpanel *panel = colorpanel_get();
        // The panel may meanwhile serve another well's proxy; detaching just our own leaves that
        // connection alone.
        if (panel && panel->proxy == proxy)
            colorpanel_detach(proxy);
    }
    object_free(proxy);
    x->panelproxy = nullptr;
}

// Forgets the popup without freeing it, as it runs while the popup is hiding or already being
// freed. The time is in milliseconds and can be read as the "popupclosetime" attribute.
void popup_closed(t_colorwell *x)
{
    x->popup = nullptr;
    x->popupclosetime = static_cast<double>(juce::Time::currentTimeMillis());
    release_panel(x);
}

// The well's rectangle in its view with its top-left moved to the screen.
t_rect on_screen(t_colorwell *x, t_rect r)
{
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(x->view, r.x, r.y, &sx, &sy);
    r.x = static_cast<double>(sx);
    r.y = static_cast<double>(sy);
    return r;
}

// The open popup stays beside the well when the view moves the well.
void follow_view(t_colorwell *x)
{
    // Needs both a popup and a view; colorwell_notify checks x->popup and that the sender is
    // x->view before calling.
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, x->view, &r);
    if (r.x == x->lastviewrect.x)
        return;
    x->lastviewrect = r;
    t_rect at = on_screen(x, r);
    object_method(x->popup, sym("updateviewrect"), &at);
}

void *colorwell_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_colorwell *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 67, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    // Symbol fields start as the empty symbol, not null. These defaults must precede
    // attr_dictionary_process, which replaces them with the saved values.
    t_symbol *empty = sym("");
    x->colorattrname = sym("color");
    x->popupoffset = 4;
    x->preview = empty;
    x->dragrole = empty;
    x->captiontext = empty;
    x->dynamiccolor = empty;
    x->enable = 1;
    x->caption = static_cast<t_object *>(object_new(sym("nobox"), sym("caption")));
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

// The proxy goes first, because it holds a pointer to this well for change_callback. Should
// freeing the popup send a notice back, popup_closed then finds no proxy left to release. The
// component is not deleted here, since the view owns it.
void colorwell_free(t_colorwell *x)
{
    release_panel(x);
    if (x->view)
        object_detach_byptr(x, x->view);
    if (x->popup)
        object_free(x->popup);
    if (x->caption)
        object_free(x->caption);
    jbox_free(&x->box);
}

// Handles the popup's closing, a freed object, a moved view and changed fill attributes, then
// passes on what it has not consumed. A change of the well's own "color" with the popup open goes
// through both attribute blocks below: it is announced as "colorchanged" and also redrawn.
void *colorwell_notify(t_colorwell *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (msg == sym("popuphiding")) {
        popup_closed(x);
        redraw(x);
        return nullptr;
    }
    if (msg == _sym_free) {
        // When something else attached to the well is freed, the active mark is dropped without a
        // repaint.
        if (sender != x)
            set_active(x, false, false);
        if (sender && sender == x->popup) {
            popup_closed(x);
            return nullptr;
        }
    } else if (msg == _sym_attr_modified && x->popup && data) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (sender && sender == x->view && (name == sym("rect") || name == sym("visiblecanvasrect")))
            follow_view(x);
        else if (name == sym("color"))
            notify(x, "colorchanged");
    }
    if (msg == _sym_attr_modified && sender == x && data && x->component) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        // The attribute setters write straight into x->fill through their offsets, so the
        // component's copy has to be refreshed here. "filltype" is the attribute name of
        // fill.gradient.
        for (const char *member : {"color", "color1", "color2", "filltype", "angle", "proportion"})
            if (name == sym(member))
                show_fill(x, x->fill);
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void colorwell_vis(t_colorwell *x, t_object *view)
{
    if (!view)
        return;
    // Attaching makes the view's notices arrive in colorwell_notify, which follow_view depends on.
    object_attach_byptr_register(x, view, sym("nobox"));
    x->view = view;
}

void colorwell_invis(t_colorwell *x, t_object *view)
{
    if (view)
        object_detach_byptr(x, view);
    // Another view going invisible must not clear the one in use.
    if (x->view == view)
        x->view = nullptr;
}

// The view's component for the box shows the well; the view owns it.
void colorwell_newpatcherview(t_colorwell *x, t_object *view)
{
    if (!view)
        return;
    // The view fills this in when it has a component for the box; if it stays null, nothing is
    // created.
    void *holder = nullptr;
    object_method(view, sym("boxcomponent"), x, &holder);
    if (!holder)
        return; // nothing would own the component
    auto *c = new ColorWellComponent(x);
    x->component = c;
    object_method(view, sym("setcontainedcomponent"), x, c);
}

// The view deletes the component. Clearing the pointer keeps show_fill and set_active from
// touching it afterwards.
void colorwell_freepatcherview(t_colorwell *x, t_object *)
{
    x->component = nullptr;
}

void colorwell_showcaption(t_colorwell *x)
{
    if (!x->caption || !x->captiontext || x->captiontext == sym(""))
        return;
    t_rect r{};
    jbox_get_patching_rect(&x->box.b_ob, &r);
    t_rect v{};
    // The caption's own view is preferred over the well's.
    if (t_object *view = x->captionview ? x->captionview : x->view)
        object_attr_get_rect(view, sym("rect"), &v);
    // Moves the well's rectangle by the view's origin and uses the view height left below the
    // well's top. A well at 10, 20, 50 wide, in a view at 100, 200, 400 high, gives 110, 220, 50,
    // 380.
    const t_rect at{r.x + v.x, r.y + v.y, r.width, v.height - r.y};
    t_jrgba bg{};
    jcolor_getcolor(sym("formatpalette_background"), &bg, nullptr);
    object_method(x->caption, sym("show"), x->captionview, &at, x->captiontext->s_name, nullptr, &bg, 1L, 1L);
}

void colorwell_hidecaption(t_colorwell *x)
{
    if (x->caption)
        object_method(x->caption, sym("hide"));
}

// Works as a toggle: with a popup open it closes that one and returns, otherwise it makes a new
// one. Without a view the popup is created but not sent "show".
void colorwell_showpopup(t_colorwell *x)
{
    if (x->popup) {
        object_free(x->popup);
        x->popup = nullptr;
        return;
    }
    // The popup's arguments by position: the well, the offset, and the option bits from
    // colorwell_popupflags.
    t_atom av[3];
    atom_setobj(av, x);
    atom_setlong(av + 1, x->popupoffset);
    atom_setlong(av + 2, colorwell_popupflags(x));
    auto *popup = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("colorpopup"), 3, av));
    if (!popup)
        return;
    if (x->view) {
        // Kept for follow_view, which compares later positions with it.
        jbox_get_rect_for_view(&x->box.b_ob, x->view, &x->lastviewrect);
        t_rect r = on_screen(x, x->lastviewrect);
        object_method(popup, sym("show"), x->view, x->captionview, &r);
    }
    notify(x, "popupshowing");
    set_active(x, true);
    // Set after "show" and "popupshowing", so notices arriving during those calls are handled as
    // if no popup were open.
    x->popup = popup;
    redraw(x);
}

void colorwell_picker(t_colorwell *x, long show, t_jrgba *color)
{
    t_colorproxy *proxy = proxy_of(x);
    // A null colour means the well's current plain colour.
    t_jrgba c = color ? *color : x->fill.color;
    if (!g_zov_testing_dialogsuppress)
        colorpanel_enable(proxy, &c, show);
    set_active(x, true);
    redraw(x);
}

// Takes a new plain colour, shows it, announces it, then brings the colour panel into line.
// x->fill is written directly, not through the attribute, so the redraw and the "colorchange"
// notice are done by hand; the notice carries the whole fill.
void colorwell_updatecolor(t_colorwell *x, t_jrgba *color)
{
    if (!color)
        return;
    x->fill.color = *color;
    // A plain colour ends the use of the theme colour; its name is kept.
    x->dynamiccolor_on = 0;
    show_fill(x, x->fill);
    redraw(x);
    notify(x, "colorchange", &x->fill);
    t_colorproxy *proxy = proxy_of(x);
    if (!g_zov_testing_dialogsuppress) {
        // Attached first, so that the panel belongs to this well's proxy before its colour is
        // changed.
        colorpanel_attach(proxy);
        if (t_colorpanel *panel = colorpanel_get())
            panel->color = *color;
        cocoa_utils_colorpanel_setcolor(color);
    }
    set_active(x, true);
}

void colorwell_updatecolor_dynamic(t_colorwell *x, t_symbol *name)
{
    // Symbols are unique, so comparing pointers compares names. Choosing the active name again
    // sends no second notice; the same name is accepted when the theme colour was off.
    if (!name || (name == x->dynamiccolor && x->dynamiccolor_on))
        return;
    x->dynamiccolor = name;
    x->dynamiccolor_on = 1;
    notify(x, "colorchange_dynamic", name);
}

// With store 0 the fill is merely previewed: the component shows it while x->fill keeps the old
// value, so a later show_fill with x->fill brings that back. A null fill still turns the theme
// colour off, redraws and, if asked, notifies.
void colorwell_set(t_colorwell *x, t_fillspec *fill, long store, long notify_flag)
{
    x->dynamiccolor_on = 0;
    if (fill) {
        show_fill(x, *fill);
        if (store)
            x->fill = *fill;
    }
    redraw(x);
    if (notify_flag)
        notify(x, "colorchanged");
}

void colorwell_get(t_colorwell *x, t_fillspec *fill)
{
    if (fill)
        *fill = x->fill;
}

void colorwell_colornotify(t_colorwell *x, t_symbol *what)
{
    if (what)
        object_notify(x, what, nullptr);
}

// Takes six atoms: four colour components, the theme colour's name and its on flag, as in 1 0 0 1
// name 1. Shorter lists are ignored.
void colorwell_dynamiccolor(t_colorwell *x, long ac, t_atom *av)
{
    if (ac < 6 || !av)
        return;
    object_attr_setvalueof(x, sym("color"), 4, av);
    x->dynamiccolor = atom_getsym(av + 4);
    x->dynamiccolor_on = static_cast<char>(atom_getlong(av + 5) != 0);
    // Told last, so the popup finds the new colour, name and flag already in the well.
    if (x->popup)
        object_method(x->popup, sym("update_dynamic"));
    redraw(x);
}

// Any call turns theme colour support on, even with on = 0, which just leaves the named colour
// inactive. Name and state are set as attributes, so their watchers hear of it.
void colorwell_enabledynamiccolor(t_colorwell *x, t_symbol *name, long on)
{
    x->dynamiccolor_enable = 1;
    object_attr_setsym(x, sym("dynamiccolor"), name ? name : sym(""));
    object_attr_setchar(x, sym("dynamiccolor_on"), static_cast<char>(on != 0));
}

// Without accessors the value is read and written directly at the offset, so the type symbol must
// match the field: _sym_char for a one-byte field, for instance.
void add_offset(t_class *c, const char *name, t_symbol *type, size_t offset)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, nullptr, static_cast<long>(offset)));
}

// The offset must be that of a t_jrgba, four doubles in a row. The "paint" attribute has the box
// redrawn on a change.
void add_rgba(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, fn_cast<method>(jgraphics_attr_setrgba),
                                           0, static_cast<long>(offset)));
    class_attr_addattr_parse(c, sym(name), "paint", _sym_long, 0, "1");
}

}

extern "C" {

// Each term is a separate bit, so the sum works as a mask; 1 and 2 are always set. A well with
// isfillattr and dynamiccolor_enable gives 3 + 8 + 16 = 27, and all three options give 59.
long colorwell_popupflags(const t_colorwell *x)
{
    return 3 + (x->isfillattr ? 8 : 0) + (x->dynamiccolor_enable ? 16 : 0) + (x->dynamiccolor_fillgradient ? 32 : 0);
}

void colorwell_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("colorwell", fn_cast<method>(colorwell_new), fn_cast<method>(colorwell_free),
                           sizeof(t_colorwell), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"notify", fn_cast<method>(colorwell_notify)},
        {"patcherview_vis", fn_cast<method>(colorwell_vis)},
        {"patcherview_invis", fn_cast<method>(colorwell_invis)},
        {"showpopup", fn_cast<method>(colorwell_showpopup)},
        {"newpatcherview", fn_cast<method>(colorwell_newpatcherview)},
        {"freepatcherview", fn_cast<method>(colorwell_freepatcherview)},
        {"showcaption", fn_cast<method>(colorwell_showcaption)},
        {"hidecaption", fn_cast<method>(colorwell_hidecaption)},
        {"picker", fn_cast<method>(colorwell_picker)},
        {"updatecolor", fn_cast<method>(colorwell_updatecolor)},
        {"updatecolor_dynamic", fn_cast<method>(colorwell_updatecolor_dynamic)},
        {"set", fn_cast<method>(colorwell_set)},
        {"get", fn_cast<method>(colorwell_get)},
        {"colornotify", fn_cast<method>(colorwell_colornotify)},
        {"dynamiccolor", fn_cast<method>(colorwell_dynamiccolor)},
        {"enabledynamiccolor", fn_cast<method>(colorwell_enabledynamiccolor)},
    };
    // ATOM_PRIVATE methods get their C arguments as passed, without type checks, so a changed
    // signature means changing every object_method call that uses the name.
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);

    add_offset(c, "colorattrname", _sym_symbol, offsetof(t_colorwell, colorattrname));
    add_offset(c, "label", _sym_symbol, offsetof(t_colorwell, colorattrname)); // the same field
    add_offset(c, "popupoffset", _sym_long, offsetof(t_colorwell, popupoffset));
    add_offset(c, "preview", _sym_symbol, offsetof(t_colorwell, preview));
    add_rgba(c, "bgcolor", offsetof(t_colorwell, bgcolor));
    add_rgba(c, "pickercolor", offsetof(t_colorwell, pickercolor));
    add_offset(c, "filltype", _sym_char, offsetof(t_colorwell, fill.gradient));
    add_offset(c, "angle", _sym_float64, offsetof(t_colorwell, fill.angle));
    add_offset(c, "proportion", _sym_float64, offsetof(t_colorwell, fill.proportion));
    add_rgba(c, "color1", offsetof(t_colorwell, fill.color1));
    add_rgba(c, "color2", offsetof(t_colorwell, fill.color2));
    add_rgba(c, "color", offsetof(t_colorwell, fill.color));
    add_offset(c, "dragrole", _sym_symbol, offsetof(t_colorwell, dragrole));
    add_offset(c, "draggable", _sym_char, offsetof(t_colorwell, draggable));
    add_offset(c, "isfillattr", _sym_char, offsetof(t_colorwell, isfillattr));
    add_offset(c, "captiontext", _sym_symbol, offsetof(t_colorwell, captiontext));
    add_offset(c, "captionview", _sym_object, offsetof(t_colorwell, captionview));
    add_offset(c, "popup", _sym_object, offsetof(t_colorwell, popup));
    add_offset(c, "stylemapname", _sym_symbol, offsetof(t_colorwell, stylemapname));
    add_offset(c, "popupclosetime", _sym_float64, offsetof(t_colorwell, popupclosetime));
    add_offset(c, "enable", _sym_char, offsetof(t_colorwell, enable));
    add_offset(c, "dynamiccolor_enable", _sym_char, offsetof(t_colorwell, dynamiccolor_enable));
    add_offset(c, "dynamiccolor", _sym_symbol, offsetof(t_colorwell, dynamiccolor));
    add_offset(c, "dynamiccolor_on", _sym_char, offsetof(t_colorwell, dynamiccolor_on));
    add_offset(c, "dynamiccolor_fillgradient", _sym_char, offsetof(t_colorwell, dynamiccolor_fillgradient));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    // Set once registration is complete; colorwell_new allocates from it, and the test at the top
    // turns repeated calls into no-ops.
    s_class = c;
}

}
