// The web-view box in its patcher views: a component per view, shown or
// hidden by the render mode and the view's lock, the info panel, focus,
// cursor and the native window.
#include "web/box/cweb.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "web/box/veza_paths.h"
#include "web/cef_library.h"
#include "web/view/cef_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/logging.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <algorithm>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The component this view holds for the box, or null. The void pointer must be read back as the
// juce::Component it was stored as in cweb_newpatcherview; going straight to CefComponent could
// give a wrong address if its bases are laid out differently.
CefComponent *contained(t_cweb *x, t_object *view)
{
    void *c = nullptr;
    if (view)
        object_method(view, _sym_getcontainedcomponent, x, &c);
    return dynamic_cast<CefComponent *>(static_cast<juce::Component *>(c));
}

// The lock is that of the outermost view, so a box in a nested view follows the window around it.
// In mode 1 an unlocked view hides the page; in modes 0 and 2 it shows whatever the lock. Without
// a top view the box counts as unlocked.
bool visible_in(t_cweb *x, t_object *view)
{
    t_object *top = view ? patcherview_get_topview(view) : nullptr;
    return (top && patcherview_get_locked(top)) || x->s_rendermode != 1;
}

void cweb_newpatcherview(t_cweb *x, t_object *view)
{
    cweb_parts *p = x->s_parts;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "cweb_newpatcherview: x=%p patcherview=%p x->s_client=%p\n",
                  static_cast<void *>(x), static_cast<void *>(view), static_cast<void *>(p->client.get()));
    if (!view)
        return;
    // Renderer and client are made with the first view and shared by all later ones. The renderer
    // comes first because the client is built with it.
    if (!p->renderer)
        p->renderer = new CefJuceImageRenderer();
    if (!p->client)
        p->client = new ZovCefClient(CefRefPtr<CefBaseRefCounted>(p->renderer.get()), &x->s_box.b_ob,
                                     x->s_internalcontext != 0);
    auto *c = new CefComponent(p->client, p->renderer);
    // The page's background starts as white, then takes the first view's colour, or the patcher's
    // locked colour when it has no view yet.
    t_jrgba colour = {1, 1, 1, 1};
    if (t_object *patcher = jbox_get_patcher(&x->s_box.b_ob)) {
        if (t_object *first = jpatcher_get_firstview(patcher))
            object_attr_getcolor(first, S("bgcolor"), &colour);
        else
            object_attr_getcolor(patcher, S("locked_bgcolor"), &colour);
    }
    // A transparent page background is given only to a new component.
    if (x->s_rendermode == 2)
        colour.alpha = 0;
    c->m_backgroundColour = juce_color_from_jrgba(&colour);
    c->setRenderOffscreen(x->s_rendermode != 1);
    // The view must hold the component before cweb_applyvisibility runs, since that looks it up
    // through the view. The cast fixes the pointer type that contained reads back.
    object_method(view, _sym_setcontainedcomponent, x, static_cast<juce::Component *>(c));
    p->components.emplace_back(view, c);
    cweb_applyvisibility(x, view);
    // A URL set before any view existed is loaded here.
    if (x->s_url && *x->s_url->s_name)
        cweb_loadurl(x, c, x->s_url);
    object_attach_byptr_register(x, view, _sym_nobox);
}

// The first view to appear becomes the find view and keeps that place until cweb_freepatcherview
// releases it; views that appear later only get their visibility updated.
void cweb_patcherview_vis(t_cweb *x, t_object *view)
{
    cweb_applyvisibility(x, view);
    if (!x->s_findview && view) {
        x->s_findview = view;
        if (!x->s_disablefind)
            object_attr_setobj(view, S("findmaster"), &x->s_box.b_ob);
    }
}

void cweb_patcherview_invis(t_cweb *x, t_object *view)
{
    if (CefComponent *c = contained(x, view)) {
        // The true counts focus held by a child of the component, such as the browser's own. Focus
        // is given up while the component is still showing, so that a hidden page does not keep
        // the keyboard.
        if (c->hasKeyboardFocus(true))
            c->giveAwayKeyboardFocus();
        c->setVisible(false);
    }
}

// Only the record's entry goes; the view owns the component. Dropping it keeps later loops over
// components from reaching one whose view is gone.
void cweb_freepatcherview(t_cweb *x, t_object *view)
{
    auto &all = x->s_parts->components;
    all.erase(std::remove_if(all.begin(), all.end(), [view](const auto &e) { return e.first == view; }), all.end());
    if (view && view == x->s_findview) {
        // Another box may have become find master in the meantime, so the attribute is cleared
        // only if it still names this one.
        if (object_attr_getobj(view, S("findmaster")) == &x->s_box.b_ob)
            object_attr_setobj(view, S("findmaster"), nullptr);
        x->s_findview = nullptr;
    }
    object_detach_byptr(x, view);
}

void cweb_dosetrendermode(t_cweb *x, t_symbol *, long ac, t_atom *av)
{
    t_atom_long mode = ac > 0 && av ? atom_getlong(av) : 0;
    // A preference can override the box's own mode: 1 forces mode 0 and 2 forces mode 1, so a box
    // set to 2 under preference 2 runs in mode 1. Other values leave the mode as asked.
    const t_atom_long forced = preferences_getlong("forcejwebrendermode");
    if (forced == 1)
        mode = 0;
    else if (forced == 2)
        mode = 1;
    x->s_rendermode = mode;
    for (const auto &[view, c] : x->s_parts->components) {
        // Each component switches its way of rendering before its visibility is worked out, and
        // s_rendermode is already the new mode, which visible_in reads.
        c->setRenderOffscreen(mode != 1);
        cweb_applyvisibility(x, view);
    }
}

// Nothing is shown in native mode while the view is unlocked: the panel
// says what the box would show.
void cweb_paintinfo(t_cweb *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r = {0, 0, 0, 0};
    if (!g || jbox_get_rect_for_view(&x->s_box.b_ob, view, &r) != 0)
        return;
    const t_jrgba grey = {0.8666667, 0.8666667, 0.8666667, 1};
    // Leaves a one-unit margin: a box 100 wide is filled from 1 to 99.
    jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_set_source_jrgba(g, &grey);
    jgraphics_fill(g);
    t_jfont *font = jfont_create(systemfontsym()->s_name, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 10);
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &grey);
    // The first line is the URL, or the class name when there is none; the second, ten units
    // lower, is the page's title.
    const char *first = x->s_url && *x->s_url->s_name ? x->s_url->s_name : object_classname(x)->s_name;
    const t_jrgba black = {0, 0, 0, 1};
    jtextlayout_settextcolor(layout, &black);
    jtextlayout_set(layout, first, font, 0, 10, r.width, 20, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                    JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
    jtextlayout_draw(layout, g);
    jtextlayout_set(layout, x->s_title ? x->s_title->s_name : "", font, 0, 20, r.width, 30,
                    JGRAPHICS_TEXT_JUSTIFICATION_CENTERED, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

// The panel is also drawn when there is no URL, in every mode and whether locked or not. With a
// URL it appears only in mode 1 while unlocked, just when cweb_applyvisibility hides the
// component.
void cweb_paint(t_cweb *x, t_object *view)
{
    t_object *top = view ? patcherview_get_topview(view) : nullptr;
    const bool locked = top && patcherview_get_locked(top);
    if ((locked || x->s_rendermode != 1) && x->s_url && *x->s_url->s_name)
        return;
    cweb_paintinfo(x, view);
}

// In mode 1 the page has a window of its own, so the answer is the handle the first view's
// component sits in; in other modes the view answers for itself. The result stays null when there
// is no view or component.
void cweb_nativewindow(t_cweb *x, void **out)
{
    if (!out)
        return;
    *out = nullptr;
    t_object *patcher = jbox_get_patcher(&x->s_box.b_ob);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view)
        return;
    if (x->s_rendermode == 1) {
        if (CefComponent *c = contained(x, view))
            *out = reinterpret_cast<void *>(c->getParentWindowHandle());
    } else {
        object_method(view, S("nativewindow"), out);
    }
}

// Returns 0 in mode 1, where the cursor is left to the native window, and 1 once it is set here.
// Cursors other than hand and I-beam show as the normal one.
long cweb_oncursorchange(t_cweb *x, long cursor)
{
    if (x->s_rendermode == 1)
        return 0;
    const juce::MouseCursor shown(cursor == CEF_CURSOR_HAND    ? juce::MouseCursor::PointingHandCursor
                                  : cursor == CEF_CURSOR_IBEAM ? juce::MouseCursor::IBeamCursor
                                                               : juce::MouseCursor::NormalCursor);
    for (const auto &entry : x->s_parts->components)
        if (juce::Component *child = entry.second->getCefComponent())
            child->setMouseCursor(shown);
    return 1;
}

CefComponent *first_component(t_cweb *x)
{
    const auto &all = x->s_parts->components;
    return all.empty() ? nullptr : all.front().second;
}

void cweb_grabfocus(t_cweb *x)
{
    CefComponent *c = first_component(x);
    // Only a component that is on screen takes the keyboard; a hidden one would swallow the keys.
    if (c && c->isShowing())
        c->grabKeyboardFocus();
}

// In mode 1 a click in the page's native window does not pass through the patcher view, so the
// view is activated here unless it already is.
void cweb_ongotfocus(t_cweb *x)
{
    if (x->s_rendermode != 1)
        return;
    t_object *patcher = nullptr;
    object_obex_lookup(x, S("#P"), &patcher);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (view && object_attr_getlong(view, S("active")) == 0)
        object_method(view, S("activate"), reinterpret_cast<void *>(1));
}

// Gives mousedown and onloadingstatechange a method of their own that does nothing.
void cweb_nothing(t_cweb *) {}

}

void cweb_applyvisibility(t_cweb *x, t_object *view)
{
    if (CefComponent *c = contained(x, view))
        c->setVisible(visible_in(x, view));
}

// Resolving happens at each load and the result is not stored, so s_url keeps its portable form.
// The component must not be null.
void cweb_loadurl(t_cweb *, CefComponent *c, t_symbol *url)
{
    const std::string resolved = cweb_fileurl_resolve(url ? url->s_name : "");
    c->loadUrl(juce::String::fromUTF8(resolved.c_str()));
}

void cweb_rendermode_set(t_cweb *x, void *, long ac, t_atom *av)
{
    const t_atom_long mode = ac > 0 && av ? atom_getlong(av) : 0;
    // Compared with the mode in force, which a preference may have changed: with mode 0 forced,
    // asking for 1 is deferred and ends as 0 again.
    if (mode == x->s_rendermode)
        return;
    t_atom a;
    atom_setlong(&a, mode);
    // Deferred because the change touches components, which belong to the main thread.
    defer(x, fn_cast<method>(cweb_dosetrendermode), nullptr, 1, &a);
}

void cweb_addviewmethods(t_class *c)
{
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"newpatcherview", fn_cast<method>(cweb_newpatcherview)},
        {"patcherview_vis", fn_cast<method>(cweb_patcherview_vis)},
        {"patcherview_invis", fn_cast<method>(cweb_patcherview_invis)},
        {"freepatcherview", fn_cast<method>(cweb_freepatcherview)},
        {"paint", fn_cast<method>(cweb_paint)},
        {"nativewindow", fn_cast<method>(cweb_nativewindow)},
        {"oncursorchange", fn_cast<method>(cweb_oncursorchange)},
        {"grabfocus", fn_cast<method>(cweb_grabfocus)},
        {"ongotfocus", fn_cast<method>(cweb_ongotfocus)},
        {"mousedown", fn_cast<method>(cweb_nothing)},
        {"onloadingstatechange", fn_cast<method>(cweb_nothing)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}
