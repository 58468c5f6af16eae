// Contained box views: the record of a box that shows a patcher view inside
// it, the box attributes that read and write it, and the box messages that
// make, free and drag-scroll the contained views.
#include "ui/editing/jboxview.h"

#include "core/object/messages/dispatch.h"
#include "ui/clue/jclue.h"
#include "ui/editing/editing_view_services.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Ties each outer patcher view to the contained view that a box shows inside it, using a record
// kept on the box. jboxview_can_display_containingview makes the record on demand;
// internalnewpatcherview then pairs an outer view with a contained one and attaches to the outer,
// so jboxview_notify can pass on zoom and presentation changes. Attribute setters write the record
// and push scrollbar and offset changes to the contained views, and drag-scrolling uses the same
// offset attribute. A visibility change is only stored: jboxview_viewvisibilitychanged must run
// afterwards to swap the box's shown and hidden sizes.
constexpr long k_command = 1, k_shift = 2;
constexpr long k_cursor_arrow = 1, k_cursor_draggingHand = 7;

// A size of -1 means not measured yet. Both sides must be set to count as known: {120, 0} is
// known, {120, -1} is not.
struct size2 {
    double w = -1, h = -1;
    bool known() const { return w != -1 && h != -1; }
};

// ob has to stay the first member: the record is stored on the box as a t_object and cast back to
// t_jboxview by record_of.
struct t_jboxview {
    t_object ob;
    t_object *box;
    // The box's own flags as they were when the record was made, put back when the view is hidden.
    char savedgrowboth, saveddrawinlast;
    char viewvisibility;
    // Outer view -> the contained view made for it, in the order made.
    std::vector<std::pair<t_object *, t_object *>> *views;
    double offset[2];
    char dragging;
    // Mouse position at the last drag step, meaningful while dragging is set.
    double drag[2];
    // lockeddragscroll holds 0 for unlocked only, 1 for locked and unlocked, 2 for never. bgmode
    // is likewise an index into its list of choices, 0 to 2.
    char lockeddragscroll, clickthrough, enablehscroll, enablevscroll, bgmode, border;
    // The patching and presentation rectangles each remember two sizes, one for the view shown and
    // one for it hidden.
    size2 shownpatching, shownpresentation, hiddenpatching, hiddenpresentation;
};

t_class *s_class = nullptr;

// The attribute names in their fixed order.
const char *const k_names[] = {"viewvisibility", "offset",       "lockeddragscroll", "clickthrough", "enablehscroll",
                               "enablevscroll",  "lockedsize",   "bgmode",           "border"};

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_jboxview *record_of(t_object *box)
{
    return box ? static_cast<t_jboxview *>(jbox_get_jboxview(box)) : nullptr;
}

// Falls back to the box itself, so callers can send to the result without a null check, provided
// the box is not null.
t_object *object_of(t_object *box)
{
    t_object *o = jbox_get_object(box);
    return o ? o : box;
}

t_jbox *jb(t_object *box)
{
    return reinterpret_cast<t_jbox *>(box);
}

// An object without the method answers 0, so an optional question reads as no.
long ask_long(t_object *o, const char *message)
{
    method m = o ? zgetfn(o, S(message)) : nullptr;
    return m ? fn_cast<long (*)(t_object *)>(m)(o) : 0;
}

// A private method when the object has one, else the message typed.
void send(t_object *o, const char *message)
{
    if (method m = zgetfn(o, S(message)))
        fn_cast<void (*)(t_object *)>(m)(o);
    else
        typedmess(o, S(message), 0, nullptr);
}

void update_offset(t_object *view, const double *offset)
{
    if (method m = zgetfn(view, S("updateoffset"))) {
        fn_cast<void (*)(t_object *, double, double)>(m)(view, offset[0], offset[1]);
        return;
    }
    t_atom av[2];
    atom_setfloat(av, offset[0]);
    atom_setfloat(av + 1, offset[1]);
    object_method_typed(view, S("updateoffset"), 2, av, nullptr);
}

// Unlike send, this has no typed fallback: an object without the method is simply not told.
void notify_presentation(t_jboxview *x, long presentation, t_object *contained)
{
    t_object *o = object_of(x->box);
    if (method m = zgetfn(o, S("notify_presentation")))
        fn_cast<void (*)(t_object *, long, t_object *)>(m)(o, presentation, contained);
}

// Accepts a null record, so the result of record_of can be passed straight in.
t_object *contained_for(t_jboxview *x, t_object *outer)
{
    if (!x || !x->views)
        return nullptr;
    for (const auto &[o, c] : *x->views)
        if (o == outer)
            return c;
    return nullptr;
}

// Asked afresh on each call, so the answer follows the object the box holds now, even when a
// record already exists.
bool can_show(t_object *box)
{
    return ask_long(object_of(box), "candisplayview") != 0;
}

/* The record's class. */

void jboxview_free(t_jboxview *x)
{
    if (!x->views)
        return;
    // Detached first: an outer view tells its clients of every zoom and
    // presentation change, and must not reach a freed record.
    auto views = std::move(*x->views);
    delete x->views;
    // jboxview_notify returns early on null views, so a notification that arrives while the
    // contained views are being freed finds nothing to work on.
    x->views = nullptr;
    for (const auto &[outer, contained] : views) {
        object_detach_byptr(x, outer);
        object_free(contained);
    }
}

// Called for the outer views that internalnewpatcherview attached to. Only their freeing and
// changes to zoom or presentation matter; the rest is ignored.
void *jboxview_notify(t_jboxview *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    auto *outer = static_cast<t_object *>(sender);
    // An outer view that goes first takes its contained view with it.
    if (msg == _sym_free && x->views) {
        for (auto it = x->views->begin(); it != x->views->end(); ++it)
            if (it->first == outer) {
                // Copied out first, since erase invalidates the iterator; that is also why the
                // loop has to stop here. The pair is gone before the contained view is freed.
                t_object *contained = it->second;
                x->views->erase(it);
                object_free(contained);
                break;
            }
        return nullptr;
    }
    if (msg != _sym_attr_modified || !x->views || !data)
        return nullptr;
    t_object *contained = contained_for(x, outer);
    if (!contained)
        return nullptr;
    // For a modified attribute, data is the attribute object, so its name has to be asked for.
    auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
    if (name == _sym_zoomfactor) {
        // Zoom goes to the one contained view that belongs to this outer view, then the offset is
        // sent again to all of them. internalnewpatcherview keeps the same order, zoom before
        // offset.
        patcherview_set_zoomfactor(contained, patcherview_get_zoomfactor(outer));
        for (const auto &entry : *x->views)
            update_offset(entry.second, x->offset);
    } else if (name == _sym_presentation) {
        notify_presentation(x, patcherview_get_presentation(outer), contained);
    }
    return nullptr;
}

/* The box's attributes. */

template <typename Fn>
t_zov_err with_record(t_object *box, Fn &&fn)
{
    // Setting an attribute on a box without a record reports failure instead of dropping the value
    // silently.
    t_jboxview *x = record_of(box);
    if (!x)
        return ERR_FAILED;
    fn(x);
    return ERR_NONE;
}

// lockedsize is absent because it lives on the box as b_nogrow, and offset because it is a pair
// with its own accessors. Both give null here.
char *char_field(t_jboxview *x, t_symbol *name)
{
    if (name == S("viewvisibility"))
        return &x->viewvisibility;
    if (name == S("lockeddragscroll"))
        return &x->lockeddragscroll;
    if (name == S("clickthrough"))
        return &x->clickthrough;
    if (name == S("enablehscroll"))
        return &x->enablehscroll;
    if (name == S("enablevscroll"))
        return &x->enablevscroll;
    if (name == S("bgmode"))
        return &x->bgmode;
    if (name == S("border"))
        return &x->border;
    return nullptr;
}

t_symbol *attr_name(t_object *attr)
{
    return static_cast<t_symbol *>(object_method(attr, _sym_getname));
}

// One getter serves all the char attributes and picks the field by the attribute's name. Without a
// record the value reads as 0, except lockedsize, which comes from the box.
t_zov_err char_get(t_object *box, t_object *attr, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    t_symbol *name = attr_name(attr);
    long v = 0;
    if (name == S("lockedsize")) {
        v = jbox_get_nogrow(box);
    } else if (t_jboxview *x = record_of(box)) {
        if (char *f = char_field(x, name))
            v = *f;
    }
    atom_setlong(*av, v);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err char_set(t_object *box, t_object *attr, long ac, t_atom *av)
{
    // An empty value leaves the setting alone and still counts as success.
    if (ac < 1 || !av)
        return ERR_NONE;
    t_symbol *name = attr_name(attr);
    const t_atom_long v = atom_getlong(av);
    if (name == S("lockedsize")) {
        jb(box)->b_nogrow = v ? 1 : 0;
        return ERR_NONE;
    }
    return with_record(box, [&](t_jboxview *x) {
        char *f = char_field(x, name);
        if (!f)
            return;
        if (name == S("viewvisibility")) {
            // Only stored: the view applies the sizes afterwards.
            *f = v ? 1 : 0;
            // Hiding the view greys out the other attributes at once, while the box keeps its size
            // until jboxview_viewvisibilitychanged runs.
            jboxview_enable_containedviewattrs(box, *f);
            return;
        }
        *f = static_cast<char>(v);
        // Both updates read the record, so the new value must be stored before them. The remaining
        // attributes are stored with no further action.
        if (name == S("enablehscroll") || name == S("enablevscroll"))
            jboxview_updatescrollbars(box);
        else if (name == S("bgmode"))
            jboxview_notifybgcolor(box);
    });
}

t_zov_err offset_get(t_object *box, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    t_jboxview *x = record_of(box);
    atom_setfloat(*av, x ? x->offset[0] : 0);
    atom_setfloat(*av + 1, x ? x->offset[1] : 0);
    *ac = 2;
    return ERR_NONE;
}

// Needs exactly two atoms, x then y; any other count is ignored without an error. Every contained
// view then gets the new offset.
t_zov_err offset_set(t_object *box, t_object *, long ac, t_atom *av)
{
    if (ac != 2 || !av)
        return ERR_NONE;
    return with_record(box, [&](t_jboxview *x) {
        x->offset[0] = atom_getfloat(av);
        x->offset[1] = atom_getfloat(av + 1);
        for (const auto &entry : *x->views)
            update_offset(entry.second, x->offset);
    });
}

// The key decides how the text is parsed: "save" and "invisible" as a long, "enumvals" and
// "default" as atoms, the rest as a symbol. The named attribute must have been added to the box
// already.
void describe(t_object *box, const char *name, std::initializer_list<std::pair<const char *, const char *>> entries)
{
    for (const auto &[key, text] : entries) {
        t_symbol *type = _sym_symbol;
        if (!std::strcmp(key, "save") || !std::strcmp(key, "invisible"))
            type = _sym_long;
        else if (!std::strcmp(key, "enumvals") || !std::strcmp(key, "default"))
            type = _sym_atom;
        object_attr_addattr_parse(box, S(name), key, type, 0, text);
    }
}

// Added to this one box and not to its class, so which attributes exist can differ from box to
// box. Code that walks k_names therefore checks object_attr_get first.
void add_char(t_object *box, const char *name)
{
    object_addattr(box, attribute_new(name, _sym_char, 0, fn_cast<method>(char_get), fn_cast<method>(char_set)));
}

// Labels and values of several words are quoted, so each is one atom.
void add_containedviewattrs(t_object *box)
{
    const bool vst = jbox_containsvsttilde(jb(box)) != 0;
    const bool bpatcher = jbox_containsbpatcher(jb(box)) != 0;
    add_char(box, "viewvisibility");
    describe(box, "viewvisibility",
             {{"save", "1"},
              {"style", "onoff"},
              {"label", vst ? "\"Show Controls in Patcher\"" : "\"Show View in Patcher\""},
              {"category", "Appearance"}});
    if (bpatcher)
        describe(box, "viewvisibility", {{"invisible", "1"}});
    object_addattr(box,
                   attribute_new("offset", _sym_float64, 0, fn_cast<method>(offset_get), fn_cast<method>(offset_set)));
    describe(box, "offset", {{"default", "0. 0."}, {"save", "1"}, {"category", "Appearance"}, {"label", "Offset"}});
    add_char(box, "clickthrough");
    describe(box, "clickthrough",
             {{"category", "Behavior"},
              {"style", "onoff"},
              {"default", "0"},
              {"save", "1"},
              {"label", "\"Click Through\""}});
    if (vst)
        describe(box, "clickthrough", {{"invisible", "1"}});
    // These four are left out entirely when vst is set, whereas clickthrough and bgmode are added
    // but marked invisible.
    if (!vst) {
        add_char(box, "lockeddragscroll");
        describe(box, "lockeddragscroll",
                 {{"enumvals", "\"Unlocked Only\" \"Locked and Unlocked\" Never"},
                  {"category", "Behavior"},
                  {"style", "enumindex"},
                  {"default", "0"},
                  {"save", "1"},
                  {"label", "\"Drag Scrolling\""}});
        for (const auto &[name, label] : {std::pair{"enablehscroll", "\"Enable Horizontal Scrollbar\""},
                                          std::pair{"enablevscroll", "\"Enable Vertical Scrollbar\""}}) {
            add_char(box, name);
            describe(box, name,
                     {{"category", "Behavior"}, {"style", "onoff"}, {"label", label}, {"default", "0"}, {"save", "1"}});
        }
        add_char(box, "lockedsize");
        describe(box, "lockedsize",
                 {{"category", "Behavior"},
                  {"style", "onoff"},
                  {"label", "\"Disable Drag Resizing\""},
                  {"default", "0"},
                  {"save", "1"}});
    }
    add_char(box, "bgmode");
    std::string enumvals;
    // Each choice is translated first and quoted afterwards, so a name of several words stays one
    // atom. The order fixes the stored numbers: the third choice is 2, the value
    // jboxview_notifybgcolor tests for.
    for (const char *v : {"Transparent", "Patcher Background Color", "Override Background Color"})
        enumvals += std::string(enumvals.empty() ? "" : " ") + "\"" + gensym_tr(v)->s_name + "\"";
    describe(box, "bgmode",
             {{"style", "enumindex"},
              {"enumvals", enumvals.c_str()},
              {"label", "\"Background Mode\""},
              {"category", "Appearance"},
              {"default", jbox_containszovtilde(jb(box)) ? "1" : "0"},
              {"save", "1"}});
    if (vst)
        describe(box, "bgmode", {{"invisible", "1"}});
    add_char(box, "border");
    describe(box, "border",
             {{"default", "0"}, {"save", "1"}, {"style", "onoff"}, {"label", "Border"}, {"category", "Appearance"}});
}

// s_class must be registered by now; jboxview_can_display_containingview calls jboxview_init just
// before this.
t_jboxview *jboxview_new(t_object *box)
{
    auto *x = static_cast<t_jboxview *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->box = box;
    x->savedgrowboth = jb(box)->b_growboth;
    x->saveddrawinlast = jb(box)->b_drawinlast;
    // The box answers for itself if it has the method, otherwise its object is asked. Both
    // questions below go to the same one.
    t_object *asked = zgetfn(box, S("defaultvisibility")) ? box : object_of(box);
    x->viewvisibility = ask_long(asked, "defaultvisibility") ? 1 : 0;
    if (ask_long(asked, "iszdevtilde"))
        x->bgmode = 1;
    x->views = new std::vector<std::pair<t_object *, t_object *>>;
    x->shownpatching = x->shownpresentation = x->hiddenpatching = x->hiddenpresentation = size2{};
    // Stored before the attributes are added, because their accessors find the record through the
    // box.
    object_obex_store(box, S("jboxview"), &x->ob);
    add_containedviewattrs(box);
    return x;
}

/* The box messages. */

void internalnewpatcherview(t_object *box, t_object *outer)
{
    // Can be called again for the same outer view: the existing contained view is kept and its
    // settings are refreshed.
    t_jboxview *x = record_of(box);
    if (!x || !outer || !can_show(box) || !x->viewvisibility)
        return;
    t_object *contained = contained_for(x, outer);
    if (!contained) {
        t_object *o = object_of(box);
        method make = zgetfn(o, S("getboxview"));
        contained = make ? fn_cast<t_object *(*)(t_object *)>(make)(o) : nullptr;
        if (!contained) {
            // The object gave no view. No pair is recorded, so a later call will ask again.
            if (method fix = zgetfn(box, S("bfixwidth")))
                fn_cast<void (*)(t_object *)>(fix)(box);
            return;
        }
        // Done just when a pair is made, so each outer view is attached to once and one detach
        // undoes it.
        object_attach_byptr_register(x, outer, _sym_nobox);
        x->views->emplace_back(outer, contained);
    }
    patcherview_set_locked(contained, 1);
    object_attr_setlong(contained, S("enablehscroll"), x->enablehscroll);
    object_attr_setlong(contained, S("enablevscroll"), x->enablevscroll);
    patcherview_set_zoomfactor(contained, patcherview_get_zoomfactor(outer));
    void *component = nullptr;
    if (method m = zgetfn(contained, S("patchercomponent")))
        component = fn_cast<void *(*)(t_object *, void **)>(m)(contained, nullptr);
    if (component)
        if (method m = zgetfn(outer, S("setcontainedcomponentnotransform")))
            fn_cast<void (*)(t_object *, t_object *, void *)>(m)(outer, box, component);
    update_offset(contained, x->offset);
    notify_presentation(x, patcherview_get_presentation(outer), contained);
    // Shown last, when lock, scrollbars, zoom, offset and presentation are already set.
    send(contained, "vis");
    if (patcherview_get_patcher(contained))
        jboxview_updatescrollbars(box);
}

// Undoes internalnewpatcherview for one outer view, and does nothing if that view has no pair.
void freepatcherview(t_object *box, t_object *outer)
{
    t_jboxview *x = record_of(box);
    if (!x || !x->views)
        return;
    for (auto it = x->views->begin(); it != x->views->end(); ++it) {
        if (it->first != outer)
            continue;
        t_object *contained = it->second;
        x->views->erase(it);
        t_object *holder = nullptr;
        // The holder can only be asked for while the contained view still exists, so it is
        // released before the free below.
        if (method m = zgetfn(contained, S("getholder")))
            fn_cast<void (*)(t_object *, t_object **)>(m)(contained, &holder);
        if (holder)
            send(holder, "release");
        // Without this the outer view would go on notifying the record about a pair that no longer
        // exists.
        object_detach_byptr(x, outer);
        object_free(contained);
        return;
    }
}

long displaycontainingview(t_object *box)
{
    return jboxview_display_containingview(box);
}

// Returns 1 when a drag starts and 0 otherwise. Both modifier bits are required: 3 qualifies, 1 or
// 2 alone does not.
long box_mousedown(t_object *box, t_object *outer, long modifiers, double x, double y)
{
    t_jboxview *r = record_of(box);
    if (!r || !contained_for(r, outer) || !(modifiers & k_command) || !(modifiers & k_shift))
        return 0;
    const bool locked = patcherview_get_locked(outer) != 0;
    // A locked outer view needs the value 1, an unlocked one anything but 2. So 0 drags when
    // unlocked and is refused when locked.
    if (locked ? r->lockeddragscroll != 1 : r->lockeddragscroll == 2)
        return 0;
    r->drag[0] = x;
    r->drag[1] = y;
    r->dragging = 1;
    zov_editing::editing_view_services_get().jmouse_setcursor(outer, box, k_cursor_draggingHand);
    return 1;
}

void box_mousedrag(t_object *box, t_object *, double x, double y)
{
    t_jboxview *r = record_of(box);
    if (!r || !r->dragging)
        return;
    t_atom av[2];
    // Adds the movement since the last step. With offset 10, last position 100 and the mouse at
    // 104 the new offset is 14; the last position becomes 104, so moving on to 107 gives 17.
    atom_setfloat(av, r->offset[0] + x - r->drag[0]);
    atom_setfloat(av + 1, r->offset[1] + y - r->drag[1]);
    // Goes through the attribute instead of writing the field, so that offset_set also moves the
    // contained views.
    object_attr_setvalueof(box, S("offset"), 2, av);
    char text[256];
    // Reads the offset back after setting it. The casts drop fractions, so 14.7 shows as 14, and a
    // translated text must keep both %ld.
    std::snprintf(text, sizeof text, gensym_tr("X Offset %ld, Y Offset %ld")->s_name, static_cast<long>(r->offset[0]),
                  static_cast<long>(r->offset[1]));
    jclue_writetext(0, nullptr, gensym_tr("Move bpatcher Contents")->s_name, text);
    r->drag[0] = x;
    r->drag[1] = y;
}

void box_mouseup(t_object *box, t_object *outer)
{
    t_jboxview *r = record_of(box);
    if (!r || !r->dragging)
        return;
    zov_editing::editing_view_services_get().jmouse_setcursor(outer, box, k_cursor_arrow);
    r->dragging = 0;
}

// Forgets all four sizes, so the next showing asks the object for its default size again.
void clearsizecache(t_object *box)
{
    t_jboxview *x = record_of(box);
    if (!x || !jbox_get_object(box) || !can_show(box))
        return;
    x->shownpatching = x->shownpresentation = x->hiddenpatching = x->hiddenpresentation = size2{};
}

// One of the box's rectangles takes a size, keeping its position.
void resize(t_object *box, t_symbol *rectname, double w, double h)
{
    t_rect r{};
    jbox_get_rect_for_sym(box, rectname, &r);
    r.width = w;
    r.height = h;
    jbox_set_rect_for_sym(box, rectname, &r);
}

size2 size_of(t_object *box, t_symbol *rectname)
{
    t_rect r{};
    jbox_get_rect_for_sym(box, rectname, &r);
    return {r.width, r.height};
}

}

extern "C" {

void jboxview_init(void)
{
    if (s_class)
        return;
    t_class *c = class_new("jboxview", nullptr, fn_cast<method>(jboxview_free), sizeof(t_jboxview), nullptr, 0);
    class_addmethod(c, fn_cast<method>(jboxview_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
    for (const char *name : k_names)
        gensym(name);
    gensym("cached_jboxview_attributes");
    gensym("notify_presentation");
}

// More than a query: the first yes also registers the class and gives the box its record and
// attributes.
long jboxview_can_display_containingview(t_object *box)
{
    if (!box || !can_show(box))
        return 0;
    if (!record_of(box)) {
        jboxview_init();
        jboxview_new(box);
    }
    return 1;
}

long jboxview_display_containingview(t_object *box)
{
    t_jboxview *x = record_of(box);
    return x && can_show(box) ? x->viewvisibility : 0;
}

t_object *jboxview_find_containedview(t_object *box, t_object *view)
{
    return contained_for(record_of(box), view);
}

// Either pointer may be null. Without a record the offset reads as 0, 0.
void jboxview_getoffset(t_object *box, double *x, double *y)
{
    t_jboxview *r = record_of(box);
    if (x)
        *x = r ? r->offset[0] : 0;
    if (y)
        *y = r ? r->offset[1] : 0;
}

void jboxview_enable_containedviewattrs(t_object *box, long on)
{
    if (!record_of(box))
        return;
    // viewvisibility stays enabled whatever on says, since it is the way to bring the view back.
    for (const char *name : k_names)
        if (object_attr_get(box, S(name)))
            object_attr_setdisabled(box, S(name), on || !std::strcmp(name, "viewvisibility") ? 0 : 1);
}

// Call once after each real change: every call saves the current size as that of the state being
// left. A hidden 100 by 20 box with a 300 by 200 default grows to 300 by 200 when shown. Enlarged
// to 400 by 200 and hidden, it returns to 100 by 20, and the next showing gives 400 by 200.
void jboxview_viewvisibilitychanged(t_object *box)
{
    t_jboxview *x = record_of(box);
    if (!x)
        return;
    const bool shown = can_show(box) && x->viewvisibility;
    struct side {
        t_symbol *rect;
        // References, so sizes assigned in the loops below land in the record itself.
        size2 &shownsize, &hiddensize;
    };
    side sides[] = {{_sym_patching_rect, x->shownpatching, x->hiddenpatching},
                    {_sym_presentation_rect, x->shownpresentation, x->hiddenpresentation}};
    if (shown) {
        // The default is asked for only while neither rectangle has a shown size; once one is
        // known, the remembered sizes win.
        if (x->shownpatching.w == -1 && x->shownpatching.h == -1 && x->shownpresentation.w == -1 &&
            x->shownpresentation.h == -1) {
            t_object *o = object_of(box);
            if (method m = zgetfn(o, S("boxview_getdefaultsize"))) {
                // Starting from -1 means that a size the object does not fill in stays unknown,
                // and that rectangle keeps its present size.
                double pw = -1, ph = -1, qw = -1, qh = -1;
                fn_cast<void (*)(t_object *, double *, double *, double *, double *)>(m)(o, &pw, &ph, &qw, &qh);
                x->shownpatching = {pw, ph};
                x->shownpresentation = {qw, qh};
            }
        }
        for (side &s : sides) {
            // Measured before the resize, or the hidden size would be lost.
            s.hiddensize = size_of(box, s.rect);
            if (s.shownsize.known())
                resize(box, s.rect, s.shownsize.w, s.shownsize.h);
        }
    } else {
        jb(box)->b_growboth = x->savedgrowboth;
        jb(box)->b_drawinlast = x->saveddrawinlast;
        for (side &s : sides) {
            const size2 now = size_of(box, s.rect);
            s.shownsize = now;
            // No hidden size is known if the view was visible from the start. The box then keeps
            // its width and collapses to height 0.
            if (s.hiddensize.known())
                resize(box, s.rect, s.hiddensize.w, s.hiddensize.h);
            else
                resize(box, s.rect, now.w, 0);
        }
    }
    jboxview_enable_containedviewattrs(box, shown);
}

void jboxview_notifybgcolor(t_object *box)
{
    t_jboxview *x = record_of(box);
    if (!x || !can_show(box) || !x->viewvisibility)
        return;
    t_object *o = object_of(box);
    // The object may itself be the patcher; if not, it is asked for its subpatcher, and with
    // neither there is nothing to redraw.
    t_object *patcher = object_classname(o) == S("jpatcher") ? o : nullptr;
    if (!patcher)
        if (method m = zgetfn(o, S("subpatcher")))
            patcher = fn_cast<t_object *(*)(t_object *, long, void *)>(m)(o, 0, nullptr);
    if (patcher)
        object_notify(patcher, S("redraw"), nullptr);
    // bgcolor can be edited only in mode 2, where the box's own colour overrides the others.
    if (object_attr_get(box, S("bgcolor")))
        object_attr_setdisabled(box, S("bgcolor"), x->bgmode == 2 ? 0 : 1);
}

void jboxview_updatescrollbars(t_object *box)
{
    t_jboxview *x = record_of(box);
    if (!x || !x->views)
        return;
    for (const auto &entry : *x->views) {
        object_attr_setlong(entry.second, S("enablehscroll"), x->enablehscroll);
        object_attr_setlong(entry.second, S("enablevscroll"), x->enablevscroll);
    }
}

void jboxview_dictionary_appendattributes(t_object *box, dictionary *d)
{
    if (!record_of(box) || !d)
        return;
    for (const char *name : k_names) {
        long ac = 0;
        t_atom *av = nullptr;
        // One value is saved as a plain value, as every other attribute is.
        if (object_attr_get(box, S(name)) && object_attr_getvalueof(box, S(name), &ac, &av) == ERR_NONE && ac == 1)
            dictionary_appendatom(d, S(name), av);
        else if (ac > 1)
            dictionary_appendatoms(d, S(name), ac, av);
        // av went in as null, so the array was allocated by the getter and has to be freed here.
        if (av)
            sysmem_freeptr(av);
    }
}

// Values go through the attribute setters, so contained views and dependent settings follow. Names
// missing from the dictionary keep their current value.
void jboxview_dictionary_getattributes(t_object *box, dictionary *d)
{
    if (!record_of(box) || !d)
        return;
    for (const char *name : k_names) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_get(box, S(name)) && dictionary_getatoms(d, S(name), &ac, &av) == ERR_NONE && ac > 0)
            object_attr_setvalueof(box, S(name), ac, av);
    }
}

// For a box that has no record yet, and so none of these attributes to set. The values found are
// kept on the box until jboxview_restorejboxviewattributes applies them; if none are found,
// nothing is stored.
void jboxview_cachejboxviewattributes(t_object *box, dictionary *d)
{
    if (!box || !d || record_of(box))
        return;
    t_dictionary *kept = nullptr;
    for (const char *name : k_names) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, S(name), &ac, &av) != ERR_NONE || ac < 1)
            continue;
        if (!kept)
            kept = dictionary_new();
        dictionary_appendatoms(kept, S(name), ac, av);
    }
    if (kept)
        object_obex_store(box, S("cached_jboxview_attributes"), reinterpret_cast<t_object *>(kept));
}

// Needs the record to exist already. Returns 1 when kept values were applied; they are used up, so
// a second call returns 0.
long jboxview_restorejboxviewattributes(t_object *box)
{
    t_jboxview *x = record_of(box);
    t_object *kept = nullptr;
    if (!x || object_obex_lookup(box, S("cached_jboxview_attributes"), &kept) != ERR_NONE || !kept)
        return 0;
    jboxview_dictionary_getattributes(box, reinterpret_cast<dictionary *>(kept));
    // Taken off the box before it is freed, so the box is not left pointing at a dead dictionary.
    object_obex_chuck(box, S("cached_jboxview_attributes"));
    object_free(kept);
    // The restored rectangle already has the size of the visible view. Recording it for both
    // states means that showing does not ask for a default size, and hiding comes back to this
    // size instead of collapsing to height 0.
    if (can_show(box) && x->viewvisibility)
        x->shownpatching = x->hiddenpatching = size_of(box, _sym_patching_rect);
    jboxview_enable_containedviewattrs(box, x->viewvisibility);
    return 1;
}

// The handlers are registered as private, so their arguments are passed untyped and callers must
// match these signatures exactly.
void jboxview_addmessages(zovclass *c)
{
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(internalnewpatcherview), "internalnewpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(displaycontainingview), "displaycontainingview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mousedrag), "mousedrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clearsizecache), "clearsizecache", ATOM_PRIVATE, 0);
}

}
