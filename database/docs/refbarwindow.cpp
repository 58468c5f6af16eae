// The reference side bar: a locked patcher of ordinary boxes (a heading, the
// reference list, a framed details area) that follows its owner window's
// current tab, its selection and its class name space. Without class
// information what it shows is the operator list of a name space bound to a
// dictionary; a selected object only sets the name its commands act on.
#include "database/docs/refbarwindow.h"
#include "database/docs/refbarwindow_record.h"
#include "ui/sidebars/sidebar_patcher.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/refpage.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"

#include <cstddef>
#include <cstring>

namespace {

using namespace refbarwindow;

// Null until refbarwindow_initclass has run. That function tests it to register the class only
// once, and refbarwindow_new allocates from it.
t_class *s_class = nullptr;

// Copied into x->rect, where it is read as left, top, width and height: until the view reports a
// usable size, width() gives 250 and height() 600.
constexpr double k_rect[4] = {600, 100, 250, 600};
constexpr double k_heading = 33;
constexpr double k_details = 120;

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool empty(t_symbol *s)
{
    return !s || !*s->s_name;
}

// A null object is ignored, so callers pass fields such as x->current unchecked. The list box is
// attached under "box", the other objects under the default name space.
void attach(t_refbarwindow *x, t_object *o, t_symbol *name_space = _sym_nobox)
{
    if (o)
        object_attach_byptr_register(x, o, name_space);
}

void detach(t_refbarwindow *x, t_object *o)
{
    if (o)
        object_detach_byptr(x, o);
}

t_object *patcher_of(t_object *view)
{
    return view ? object_attr_getobj(view, S("patcher")) : nullptr;
}

// The thing bound to a symbol can be an object of another class, so the class name is compared
// before the cast. A non-null result is what marks a name space as one with an operator list.
t_dictionary *bound_dictionary(t_symbol *s)
{
    auto *o = static_cast<t_object *>(s ? s->s_thing : nullptr);
    return o && object_classname(o) == S("dictionary") ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

void send_symbol(t_object *o, const char *message, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    object_method_typed(o, S(message), 1, &a, nullptr);
}

double width(t_refbarwindow *x)
{
    return x->rect[2];
}

double height(t_refbarwindow *x)
{
    return x->rect[3];
}

void set_rect(t_object *box, double left, double top, double w, double h)
{
    if (!box)
        return;
    const t_rect r{left, top, w, h};
    jbox_set_patching_rect(box, &r);
}

// The details area and the panel framing it, sent behind everything so
// that the details lie over its face and its frame shows round them.
void make_details(t_refbarwindow *x)
{
    // clear_details calls this on every display, so an existing details area ends it here and the
    // boxes are made only once.
    if (x->details || !x->patcher)
        return;
    // These are only starting places: at a height of 600 the panel starts at 482 and the details
    // at 480. layout() later moves them to 480 and 481.
    const double W = width(x), H = height(x);
    x->panel = newobject_sprintf(x->patcher, "@zovclass panel @border 1 @rounded 0 @patching_rect %.2f %.2f %.2f %.2f",
                                 0.0, H - 118, W + 1, k_details);
    if (x->panel)
        jcolor_linkcolor(x->panel, S("toolbar_disabled_active"), S("bordercolor"));
    x->details = newobject_sprintf(x->patcher,
                                   "@zovclass markup @fontsize 12 @border 11 @fontname %s "
                                   "@patching_rect %.2f %.2f %.2f %.2f",
                                   systemfontname(), 0.0, H - k_details, W, k_details);
    t_object *d = x->details;
    if (!d)
        return;
    jcolor_linkcolor(d, S("refbar_details_background"), S("bgcolor"));
    jcolor_linkcolor(d, S("zovwindow_posttext"), S("textcolor"));
    jcolor_linkcolor(d, S("refbar_details_linkcolor"), S("linkcolor"));
    // Makes this object the receiver of the details area's links, under the message name that
    // add_commands registers for refbarwindow_linkaction. The two names must stay the same.
    object_attr_setobj(d, S("listener"), &x->ob);
    object_attr_setsym(d, S("listenermessage"), S("linkaction"));
    for (const char *definition :
         {"o \"object %s\" 1 0 0 1", "m \"message %s\" 0 0 1 0", "at \"attribute %s\" 0 0 1 0"})
        object_method_parse(d, S("define_element"), definition, nullptr);
    // The panel may have failed to be made, in which case the details are still used, just without
    // a frame.
    if (x->panel) {
        t_atom a;
        atom_setobj(&a, x->panel);
        object_method_typed(x->patcher, _sym_sendtoback, 1, &a, nullptr);
    }
}

void set_heading(t_refbarwindow *x, const char *text)
{
    // The comment box is made at the first heading and kept; later calls only replace its text.
    // The text travels as one symbol, so a heading with spaces such as "operator list" stays a
    // single atom.
    if (!x->heading && x->patcher) {
        x->heading = newobject_sprintf(x->patcher,
                                       "@zovclass comment @fontsize 11 @fontname %s @patching_rect %.2f %.2f %.2f %.2f",
                                       systemfontname(), 10.0, 0.0, width(x), k_heading);
        if (x->heading)
            jcolor_linkcolor(x->heading, S("zovwindow_posttext"), S("textcolor"));
    }
    if (x->heading)
        send_symbol(x->heading, "set", S(text));
}

// What is left under the heading and, when shown, above the details: at a height of 600 that is
// 600 - 153 = 447 with details and 600 - 33 = 567 without.
double list_height(t_refbarwindow *x)
{
    return height(x) - (x->showdetails ? k_heading + k_details : k_heading);
}

// By dictionary: an empty object name would vanish from an attribute text.
void rebuild_list(t_refbarwindow *x, t_symbol *name, t_dictionary *categories)
{
    if (!x->patcher)
        return;
    // The field is cleared and the attachment dropped before the box is deleted, so nothing that
    // runs during the deletion can reach the old list through x or report its end to forget().
    if (t_object *old = x->listbox) {
        x->listbox = nullptr;
        detach(x, old);
        object_method(x->patcher, S("deleteobj"), old);
    }
    t_symbol *name_space = namespace_or_box(x->classnamespace);
    // An operator list carries no object name, whatever the caller passed. In "pexo" the short
    // name replaces the full one, but only when the lookup succeeds and yields one.
    t_symbol *shortname = nullptr;
    if (categories || !name)
        name = S("");
    else if (name_space == S("pexo") && object_classname_ispexo(name_space, name, &shortname) && shortname)
        name = shortname;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, S("zovclass"), S("refbar"));
    dictionary_appendsym(d, S("objectname"), name);
    dictionary_appendsym(d, S("classnamespace"), name_space);
    t_atom rect[4];
    // The same rectangle layout() gives the list, so a rebuilt list is in place even when no
    // layout follows.
    atom_setfloat(rect, 0);
    atom_setfloat(rect + 1, k_heading);
    atom_setfloat(rect + 2, width(x));
    atom_setfloat(rect + 3, list_height(x));
    dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
    x->listbox = newobject_fromdictionary(x->patcher, d);
    // The dictionary only describes the box and is released here whether or not the box was made.
    object_free(d);
    if (!x->listbox)
        return;
    // Needed so that forget() hears when the box is freed by someone else and clears x->listbox.
    attach(x, x->listbox, _sym_box);
    // The categories are not part of the box's description: they are handed over by message once
    // the box exists.
    if (categories)
        object_method(x->listbox, S("dictionary_categories"), categories);
}

void clear_details(t_refbarwindow *x)
{
    make_details(x);
    if (x->details) {
        object_method_typed(x->details, _sym_set, 0, nullptr, nullptr);
        object_method(x->details, S("prepend2"), "");
    }
}

// The list is rebuilt before the filter is reset, because the reset must reach the new list box
// and not the one just deleted. The details are emptied since no single object is shown.
void show_operator_list(t_refbarwindow *x, t_dictionary *operators, bool reset)
{
    set_heading(x, "operator list");
    rebuild_list(x, nullptr, operators);
    clear_details(x);
    if (reset && x->listbox)
        send_symbol(x->listbox, "perform_filter_contains", S(""));
    if (x->patcher)
        object_attr_setsym(x->patcher, _sym_title, S("Operators"));
}

// Reads the name space from the current tab's patcher and stores it even when nothing is drawn.
// The screen changes only if that name space is bound to a dictionary; for "box", an empty name or
// an unbound one, the old contents stay.
void operator_step(t_refbarwindow *x, bool reset)
{
    if (!x->current)
        return;
    t_symbol *ns = object_attr_getsym(patcher_of(x->current), S("classnamespace"));
    if (empty(ns)) {
        x->classnamespace = _sym_box;
        return;
    }
    x->classnamespace = ns;
    if (ns == _sym_box)
        return;
    if (t_dictionary *operators = bound_dictionary(ns))
        show_operator_list(x, operators, reset);
}

// Must run before the caller changes the name space or the page name, since it stores the old
// ones. While going back the entry goes to the forward list; otherwise it goes to the back list,
// and only an ordinary step, with neither flag set, empties the forward list. Nothing is recorded
// while the name space is "box".
void record_step(t_refbarwindow *x)
{
    if (x->classnamespace == _sym_box)
        return;
    const history_entry e{S("operators"), x->refpagename};
    std::vector<history_entry> &back = x->steps->back, &forward = x->steps->forward;
    if (x->goingback) {
        forward.insert(forward.begin(), e);
        return;
    }
    back.insert(back.begin(), e);
    if (!x->goingforward)
        forward.clear();
}

// The name a selected box stands for: a subpatcher's help name, else the
// box's description, else its object's class name.
t_symbol *selected_name(t_object *box, t_object *o)
{
    t_symbol *name = nullptr;
    // The method is looked up first, so a patcher without "helpname" takes the description
    // instead. If the buffer comes back empty, the test further down falls back to the class name,
    // here "jpatcher".
    if (o && object_classname(o) == S("jpatcher") && zgetfn(o, S("helpname"))) {
        char help[512] = "";
        object_method(o, S("helpname"), help);
        help[sizeof help - 1] = 0;
        name = S(help);
    } else {
        name = object_attr_getsym(box, S("description"));
    }
    if (empty(name) && o)
        name = object_classname(o);
    return name;
}

// Follows the selection only while the view exists and is visible. During construction the view is
// still null, so the call made through active_window_step does nothing and refbarwindow_new picks
// the first contents itself.
void selection_step(t_refbarwindow *x)
{
    if (!x->view || !object_attr_getchar(x->view, _sym_visible))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (x->current)
        object_attr_getvalueof(x->current, S("selectedboxes"), &ac, &av);
    // Nothing selected returns to the operators, except in "box" and "pexo", where the last object
    // stays shown. Exactly one box shows that box; with two or more the bar is left as it is.
    if (ac == 0) {
        if (x->classnamespace != _sym_box && x->classnamespace != S("pexo"))
            leave_for_operators(x);
    } else if (ac == 1) {
        auto *box = static_cast<t_object *>(atom_getobj(av));
        t_object *o = box ? jbox_get_object(box) : nullptr;
        if (t_symbol *name = box ? selected_name(box, o) : nullptr) {
            // An empty buffer means no page name was found and is passed on as null.
            char page[512] = "";
            if (o)
                object_getrefpagefilename_ext(o, x->classnamespace, page, sizeof page);
            show_object(x, name, *page ? S(page) : nullptr);
            // New boxes do not yet have the geometry or the hidden state that layout() applies, so
            // it has to follow the display.
            layout(x);
        }
    }
    // The attribute call hands back an atom array that belongs to the caller, so every path
    // through the selection cases must reach this line.
    sysmem_freeptr(av);
}

// Switches to the owner's current tab. Nothing happens when the window belongs to the side bar's
// own view, so clicking in the bar does not disturb it, when the tab is already current, or when
// the window is not the owner's holder.
void active_window_step(t_refbarwindow *x, t_object *window)
{
    auto *assoc = window ? static_cast<t_object *>(object_method(window, S("getassoc"))) : nullptr;
    if ((assoc && assoc == x->view) || !x->owner)
        return;
    if ((assoc && assoc == x->current) || window != x->holder)
        return;
    // The owner may itself be the current view. It is attached once, in refbarwindow_new, so it is
    // left out of both the detach and the attach here; otherwise a tab change would end the
    // owner's own notifications.
    if (x->current != x->owner)
        detach(x, x->current);
    // Starts null so that an owner which sets no tab leaves x->current null, which attach() and
    // the other steps accept.
    void *tab = nullptr;
    object_method(x->owner, S("currenttabpatcherview"), &tab);
    x->current = static_cast<t_object *>(tab);
    if (x->current != x->owner)
        attach(x, x->current);
    selection_step(x);
}

void make_patcher(t_refbarwindow *x)
{
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title Documentation @presentation 0 @noedit 1 "
                                         "@toolbarid refbar",
                                         k_rect[0], k_rect[1], k_rect[2], k_rect[3]);
    x->patcher = sidebar_patcher_new(x, d);
    object_free(d);
}

t_object *refbarwindow_makepatcherview(t_refbarwindow *x, long flag)
{
    return sidebar_view_replace(&x->ob, x->view, x->patcher, flag != 0);
}

void *refbarwindow_new(t_symbol *name, t_symbol *refpage, void *, t_object *owner)
{
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    t_object *window = app ? object_attr_getobj(app, S("activewindow")) : nullptr;
    auto *x = static_cast<t_refbarwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // The fields are set before make_patcher and the display steps, which test them to decide what
    // has to be created.
    x->patcher = x->view = x->listbox = x->app = x->current = x->holder = nullptr;
    x->heading = x->panel = x->details = x->owner = nullptr;
    x->dragging = x->goingback = x->goingforward = 0;
    x->showdetails = 1;
    x->objectname = nullptr;
    x->refpagename = S("");
    x->classnamespace = _sym_box;
    std::memcpy(x->rect, k_rect, sizeof x->rect);
    // Has to exist before show_object below, because record_step writes into it.
    x->steps = new history;
    make_patcher(x);
    x->owner = owner;
    if (owner) {
        attach(x, owner);
        x->holder = static_cast<t_object *>(object_method(owner, S("getholder")));
        // The holder must already be stored, since the step compares the active window with it.
        active_window_step(x, window);
        x->classnamespace = current_namespace(x);
    }
    // A given name wins; without one an owned bar starts with the operators of its name space.
    // With neither a name nor an owner the bar stays without contents.
    if (name && name != S(""))
        show_object(x, name, refpage);
    else if (owner)
        operator_step(x, false);
    // With an owner the view is handed over for its side bar; without one the patcher is made
    // visible on its own.
    t_object *view = refbarwindow_makepatcherview(x, owner ? 0 : 1);
    if (owner)
        object_method(owner, S("setdocwindowview"), view);
    else if (x->patcher)
        object_method(x->patcher, _sym_vis);
    // Attached last, so changes of the active window are followed only once the bar is fully
    // built.
    attach(x, app);
    x->app = app;
    return x;
}

// Every attachment is dropped before the patcher is freed, so its end is not reported back to an
// object already being destroyed. When forget() started the destruction, x->patcher is already
// null and the patcher is not freed a second time.
void refbarwindow_free(t_refbarwindow *x)
{
    detach(x, x->owner);
    detach(x, x->app);
    if (x->current != x->owner)
        detach(x, x->current);
    detach(x, x->listbox);
    detach(x, x->view);
    x->owner = x->app = x->current = x->listbox = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = x->view = nullptr;
        detach(x, p);
        object_free(p);
    }
    delete x->steps;
    x->steps = nullptr;
}

// A missing attribute gives null, which matches none of the names the notification handler
// compares with.
t_symbol *attr_name(void *data)
{
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

void forget(t_refbarwindow *x, void *sender)
{
    // The bar cannot outlive its patcher. All pointers to the patcher and its boxes are cleared
    // first, then the object frees itself; x must not be used afterwards, which is why
    // refbarwindow_notify returns straight after forget().
    if (sender == x->patcher) {
        detach(x, x->view);
        detach(x, x->patcher);
        x->patcher = x->view = x->listbox = x->heading = x->panel = x->details = nullptr;
        object_free(x);
        return;
    }
    // The drawer may close the view: not freed again here.
    for (t_object **o : {&x->view, &x->current, &x->owner, &x->app, &x->listbox})
        if (*o == sender)
            *o = nullptr;
}

void refresh_namespace(t_refbarwindow *x)
{
    x->classnamespace = current_namespace(x);
}

void refbarwindow_notify(t_refbarwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!sender)
        return;
    // Handled before everything else, as the sender is going away and must not be used as an
    // ordinary source of changes.
    if (msg == _sym_free) {
        forget(x, sender);
        return;
    }
    if (msg == _sym_attr_modified) {
        t_symbol *name = attr_name(data);
        if (sender == x->app && name == S("activewindow")) {
            active_window_step(x, object_attr_getobj(x->app, S("activewindow")));
            // Done even if the step above returned early, so the name space follows the tab's
            // patcher in either case.
            refresh_namespace(x);
        } else if (sender == x->current && name == S("selectedboxes") && !x->dragging) {
            selection_step(x);
        } else if (sender == x->view && name == _sym_rect) {
            layout(x);
        }
        return;
    }
    if (sender == x->owner && msg == S("activetabviewchanged")) {
        active_window_step(x, x->holder);
        refresh_namespace(x);
    } else if (sender == x->current && msg == S("startdrag")) {
        // Selection changes are ignored until "enddrag", which then runs selection_step once for
        // the final selection.
        x->dragging = 1;
    } else if (sender == x->current && msg == S("enddrag")) {
        x->dragging = 0;
        selection_step(x);
    }
}

void refbarwindow_performsearch(t_refbarwindow *x, const char *text)
{
    // A null text counts as empty, the same value show_operator_list sends to reset the filter.
    if (x->listbox)
        send_symbol(x->listbox, "perform_filter_contains", S(text ? text : ""));
}

// Replaces the plain store of the attribute because the boxes must be placed again at once: the
// list grows or shrinks by 120 and the details are hidden or shown. Any non-zero number is stored
// as 1, and a call without a value changes nothing.
t_zov_err showdetails_set(t_refbarwindow *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    x->showdetails = atom_getlong(av) != 0;
    layout(x);
    return ERR_NONE;
}

}

namespace refbarwindow {

t_symbol *namespace_or_box(t_symbol *s)
{
    return empty(s) ? _sym_box : s;
}

// The current tab goes before the owner, since tabs can have different name spaces. Without a
// patcher the answer is "box", never null.
t_symbol *current_namespace(t_refbarwindow *x)
{
    t_object *p = patcher_of(x->current ? x->current : x->owner);
    return namespace_or_box(p ? object_attr_getsym(p, S("classnamespace")) : nullptr);
}

void layout(t_refbarwindow *x)
{
    if (x->view) {
        t_rect r{0, 0, 0, 0};
        // A failed query or an empty size keeps the last good rectangle, so a collapsed view does
        // not produce negative heights.
        if (object_attr_get_rect(x->view, _sym_rect, &r) == ERR_NONE && r.width > 0 && r.height > 0) {
            x->rect[0] = r.x;
            x->rect[1] = r.y;
            x->rect[2] = r.width;
            x->rect[3] = r.height;
        }
    }
    // For 250 by 600 with details, the list covers 33 to 480, the panel starts at 480 and the
    // details at 481, ending at 600. The one unit of difference leaves the panel's edge visible.
    // Boxes not made yet are skipped by set_rect.
    const double W = width(x), H = height(x);
    set_rect(x->heading, 5, 0, W, k_heading);
    set_rect(x->listbox, 0, k_heading, W, list_height(x));
    set_rect(x->panel, 0, H - k_details, W + 2, k_details);
    set_rect(x->details, 0, H - k_details + 1, W + 1, k_details - 1);
    for (t_object *box : {x->panel, x->details})
        if (box)
            jbox_set_hidden(box, x->showdetails ? 0 : 1);
}

void show_object(t_refbarwindow *x, t_symbol *name, t_symbol *refpage)
{
    if (name == x->objectname && refpage == x->refpagename)
        return;
    // Comes before the assignments below, as it stores the state being left.
    record_step(x);
    x->objectname = name ? object_refpage_objname2objname(name) : nullptr;
    x->classnamespace = current_namespace(x);
    x->refpagename = S("");
    // A name space with an operator list keeps it on screen; elsewhere the bar
    // is headed by the object's name over its reference list, which holds
    // what class information gives, and the details area. Left as it was,
    // an ordinary patcher's bar would open blank.
    if (empty(x->objectname) || bound_dictionary(x->classnamespace))
        return;
    set_heading(x, x->objectname->s_name);
    rebuild_list(x, x->objectname, nullptr);
    clear_details(x);
}

// Records the old state before clearing the name. Giving up x->app means active window changes are
// no longer matched, while tab changes still arrive through the owner.
void leave_for_operators(t_refbarwindow *x)
{
    record_step(x);
    x->objectname = nullptr;
    if (t_object *app = x->app) {
        x->app = nullptr;
        detach(x, app);
    }
    operator_step(x, true);
}

void step(t_refbarwindow *x, bool forward)
{
    std::vector<history_entry> &list = forward ? x->steps->forward : x->steps->back;
    if (list.empty() || !list.front().name)
        return;
    // Copied because the erase below destroys the element. The entry is removed first, so the
    // lists are already consistent when record_step adds the state being left.
    const history_entry e = list.front();
    list.erase(list.begin());
    char &flag = forward ? x->goingforward : x->goingback;
    // Set for the whole display, as record_step reads it to choose the list. Going forward, for
    // instance, adds to the back list and keeps the remaining forward entries. It must be cleared
    // afterwards, or later ordinary steps would be recorded as history moves.
    flag = 1;
    if (e.name == S("operators"))
        leave_for_operators(x);
    else
        show_object(x, e.name, e.refpage);
    layout(x);
    flag = 0;
}

}

extern "C" {

void refbarwindow_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("refbarwindow", fn_cast<method>(refbarwindow_new), fn_cast<method>(refbarwindow_free),
                           sizeof(t_refbarwindow), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_makepatcherview), "makepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbarwindow_performsearch), "performsearch", ATOM_PRIVATE, 0);
    add_commands(c);
    class_addattr(c, attr_offset_new("view", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_refbarwindow, view))));
    class_addattr(c, attr_offset_new("showdetails", _sym_char, 0, nullptr, fn_cast<method>(showdetails_set),
                                     static_cast<long>(offsetof(t_refbarwindow, showdetails))));
    class_addattr(c, attr_offset_new("ownerpatcherview", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_refbarwindow, owner))));
    class_register(_sym_nobox, c);
    // Stored only after the class is complete and registered, so a non-null value means it is
    // ready for use.
    s_class = c;
}

}
