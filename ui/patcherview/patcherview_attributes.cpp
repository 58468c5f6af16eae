// The patcher view's attributes and its window title.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_describe.h"
#include "ui/window/peer_bounds_constraints.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/jbox.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include "patcher/record/jpatcher_internal.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace patcherview_detail {

namespace {

// The title's text limit, with its terminating byte.
constexpr size_t k_title_bytes = 512;

// Setters and getters that serve several attributes call this to learn which one was asked for.
// The name is fetched from the attribute object by message, so one function can be registered
// under many names.
t_symbol *attr_name(t_object *attr)
{
    return static_cast<t_symbol *>(object_method(attr, _sym_getname));
}

// Setters test this before reading an atom, since an attribute can be set with an empty list or a
// null pointer.
bool has_value(long ac, t_atom *av)
{
    return ac > 0 && av;
}

// Stricter than has_value: a float atom such as 1.0 is refused, not converted, so scroll_set and
// inhibit_set accept integer atoms only.
bool is_integer(long ac, t_atom *av)
{
    return has_value(ac, av) && atom_gettype(av) == ATOM_LONG;
}

t_object *assoc_of(t_object *patcher)
{
    return patcher ? static_cast<t_object *>(object_method(patcher, S("getassoc"))) : nullptr;
}

t_object *patcher_owner(view *x)
{
    return patcherview_getpatcherowner(x);
}

// A text cut to at most limit bytes on a character boundary.
std::string cut_utf8(std::string text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // Reading text[n] at n equal to limit is in range because the text is longer than that. Bytes
    // of the form 10xxxxxx continue a character, so the loop backs up to a lead byte and cuts
    // before it. With limit 511 and a three-byte character starting at 510, text[511] is a
    // continuation byte, n drops to 510 and the whole character goes.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
    return text;
}

// A view without a frame counts as its own active view. With a frame, the answer can be null when
// nothing is active or when the active object is not a patcher view, so callers must test it.
view *active_of_frame(view *x)
{
    PatcherFrameComponent *f = frame(x);
    if (!f)
        return x;
    t_object *active = f->getActivePatcherview();
    return is_view(active) ? reinterpret_cast<view *>(active) : nullptr;
}

/* Field attributes with their own setters. */

t_zov_err visible_set(view *x, t_object *, long ac, t_atom *av)
{
    // An empty list is an error and leaves the visibility as it was; it is not taken as zero.
    if (!has_value(ac, av))
        return ERR_FAILED;
    if (atom_getlong(av))
        patcherview_dovisible(x, 1);
    else
        patcherview_invis(x);
    return ERR_NONE;
}

// The field is not written here. Any nonzero number is folded to 1 and handed to
// patcherview_setlocked, so a change of lock made through the attribute takes the same path as one
// made in code.
t_zov_err locked_set(view *x, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_FAILED;
    patcherview_setlocked(x, atom_getlong(av) ? 1 : 0);
    return ERR_NONE;
}

t_zov_err presentation_set(view *x, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_FAILED;
    patcherview_setpresentation(x, atom_getlong(av) ? 1 : 0);
    return ERR_NONE;
}

t_zov_err zoomfactor_get(view *x, t_object *, long *ac, t_atom **av)
{
    PatcherComponent *c = component(x);
    // The zoom lives in the component, not in the view, so a view without one reports the neutral
    // factor 1.0, while zoomfactor_set fails in that state.
    return give_float(ac, av, c ? c->getZoomFactor() : 1.0);
}

t_zov_err zoomfactor_set(view *x, t_object *, long ac, t_atom *av)
{
    PatcherComponent *c = component(x);
    if (!c || !has_value(ac, av))
        return ERR_FAILED;
    // A factor the component does not accept comes back as a failed set, so the caller can tell
    // that the zoom was not applied.
    return c->ZoomTo(atom_getfloat(av)) ? ERR_NONE : ERR_FAILED;
}

t_zov_err nextview_get(view *x, t_object *, long *ac, t_atom **av)
{
    t_object *next = nullptr;
    t_jpatcher *p = jpatcher_cast(x->patcher);
    if (p && p->p_views) {
        const t_atom_long i = linklist_objptr2index(p->p_views, x);
        // The test matters because a view missing from the list has index -1, and adding one would
        // give index 0, the first view, as its successor. Such a view answers null instead.
        if (i >= 0)
            next = static_cast<t_object *>(linklist_getindex(p->p_views, i + 1));
    }
    return jbox_answer_obj(ac, av, next);
}

// Reads four atoms unchecked, so callers must first make sure that ac is at least 4. The last two
// are a size, not a corner: 10 20 300 200 gives a right edge at 310.
t_rect rect_from(t_atom *av)
{
    return {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
}

t_zov_err rect_get(view *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_rect(ac, av, patcherview_getrect(x));
}

t_zov_err rect_set(view *x, t_object *, long ac, t_atom *av)
{
    // Fewer than four numbers are refused outright, so a rectangle is never half applied. Atoms
    // past the fourth are ignored.
    if (ac < 4 || !av)
        return ERR_FAILED;
    patcherview_setrect(x, rect_from(av));
    return ERR_NONE;
}

t_zov_err windowrect_get(view *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_rect(ac, av, patcherview_getwindowrect(x));
}

t_zov_err windowrect_set(view *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return ERR_FAILED;
    patcherview_setwindowrect(x, rect_from(av));
    return ERR_NONE;
}

t_zov_err viewspan_get(view *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_rect(ac, av, patcherview_getviewspan(x));
}

t_zov_err visiblecanvasrect_get(view *x, t_object *, long *ac, t_atom **av)
{
    PatcherComponent *c = component(x);
    // Without a component the answer is an empty rectangle at the origin, and the read still
    // succeeds.
    const juce::Rectangle<double> r = c ? c->getVisibleCanvasRect() : juce::Rectangle<double>();
    return jbox_answer_rect(ac, av, {r.getX(), r.getY(), r.getWidth(), r.getHeight()});
}

t_zov_err visiblecanvasrect_set(view *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return ERR_FAILED;
    patcherview_setvisiblecanvasrect(x, rect_from(av));
    return ERR_NONE;
}

// The view of the outermost patcher component holding this view's.
t_zov_err topview_get(view *x, t_object *, long *ac, t_atom **av)
{
    // The walk starts at the view's own component and overwrites top at each patcher component
    // that has a view, so the last one found, the outermost, wins. A view that is not nested, or
    // has no component, answers itself.
    t_object *top = &x->ob;
    for (juce::Component *c = component(x); c; c = c->getParentComponent())
        if (auto *pc = dynamic_cast<PatcherComponent *>(c); pc && pc->patcherView)
            top = pc->patcherView;
    return jbox_answer_obj(ac, av, top);
}

t_zov_err viewownswindow_get(view *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, x->viewownswindow && holder_class(x) == S("jwind") ? 1 : 0);
}

t_zov_err owner_set(view *x, t_object *, long ac, t_atom *av)
{
    // An empty list does not clear the owner; it is refused. The pointer is stored without taking
    // ownership, and from then on the title, selection and document attributes consult this object
    // first.
    if (!has_value(ac, av))
        return ERR_FAILED;
    x->owner = static_cast<t_object *>(atom_getobj(av));
    return ERR_NONE;
}

t_zov_err scroll_set(view *x, t_object *attr, long ac, t_atom *av)
{
    if (!is_integer(ac, av))
        return ERR_FAILED;
    t_symbol *name = attr_name(attr);
    const char v = atom_getlong(av) ? 1 : 0;
    // Two names map to each flag: enablehscroll and hashorizscroll set the horizontal one, and the
    // other two registered names fall through to the vertical one. A new name added to the
    // registration loop would also land in the vertical flag unless it is tested here.
    if (name == S("enablehscroll") || name == S("hashorizscroll"))
        x->enablehscroll = v;
    else
        x->enablevscroll = v;
    // The flag must be stored before this call, because the notification carries no value and the
    // component has only the view to read it from.
    if (PatcherComponent *c = component(x))
        c->patcherviewnotify_enablescrollbars();
    return ERR_NONE;
}

/* Selection. */

bool mapping(view *x)
{
    return x->mappingstate != 0;
}

t_zov_err selectedboxes_get(view *x, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *name = attr_name(attr);
    // The owner is asked under the same attribute name, so a read that came in as fonttarget is
    // forwarded as fonttarget, not as selectedboxes. An owner that has the attribute answers even
    // while the view is mapping.
    if (x->owner && name && object_attr_get(x->owner, name))
        return object_attr_getvalueof(x->owner, name, ac, av);
    std::vector<t_object *> boxes;
    // While mapping is on the read fails with a zero count, so a caller cannot take the
    // component's selection for one to edit.
    if (mapping(x)) {
        *ac = 0;
        return ERR_FAILED;
    }
    if (PatcherComponent *c = component(x))
        boxes = c->getSelectedBoxObjects();
    // Only fonttarget falls back to the patcher: with no box selected, font changes apply to the
    // patcher itself. A plain selectedboxes read must stay empty in that case.
    if (boxes.empty() && name == S("fonttarget") && x->patcher)
        boxes.push_back(x->patcher);
    return give_objects(ac, av, boxes);
}

// The list goes to the component unchecked, empty lists included, so has_value is deliberately not
// applied here as it is in the scalar setters.
t_zov_err selectedboxes_set(view *x, t_object *, long ac, t_atom *av)
{
    if (PatcherComponent *c = component(x))
        c->setSelectedBoxes(ac, av);
    return ERR_NONE;
}

t_zov_err selectedlines_get(view *x, t_object *, long *ac, t_atom **av)
{
    PatcherComponent *c = component(x);
    // Mapping gives an empty list here, where selectedboxes_get reports a failure.
    return give_objects(ac, av, c && !mapping(x) ? c->getSelectedCordObjects() : std::vector<t_object *>{});
}

t_zov_err selectedlines_set(view *x, t_object *, long ac, t_atom *av)
{
    if (PatcherComponent *c = component(x))
        c->setSelectedLines(ac, av);
    return ERR_NONE;
}

// The box edited in the outermost patcher component holding this view's.
t_object *edit_box(view *x)
{
    // Starting from the view's own component and replacing it with each patcher component met on
    // the way up leaves the outermost one. A nested view therefore reports the edit box of the
    // patcher around it.
    PatcherComponent *outer = component(x);
    for (juce::Component *c = outer; c; c = c->getParentComponent())
        if (auto *pc = dynamic_cast<PatcherComponent *>(c))
            outer = pc;
    return outer ? outer->getEditBox() : nullptr;
}

t_zov_err editbox_get(view *x, t_object *, long *ac, t_atom **av)
{
    t_object *box = edit_box(x);
    return give_objects(ac, av, box ? std::vector<t_object *>{box} : std::vector<t_object *>{});
}

t_zov_err fonttarget_get(view *x, t_object *attr, long *ac, t_atom **av)
{
    // The box being edited comes before everything else, including the owner that
    // selectedboxes_get would ask first. The full order is edit box, owner, selected boxes,
    // patcher.
    if (t_object *box = edit_box(x))
        return jbox_answer_obj(ac, av, box);
    return selectedboxes_get(x, attr, ac, av);
}

/* Document attributes: the owner's when it has them, else the patcher's. */

t_zov_err document_get(view *x, t_object *attr, long *ac, t_atom **av)
{
    t_symbol *name = attr_name(attr);
    // The choice is made per attribute, not per object: an owner with dirty but no filepath
    // answers the first, and the patcher answers the second. The view keeps no copy of these
    // values.
    if (x->owner && object_attr_get(x->owner, name))
        return object_attr_getvalueof(x->owner, name, ac, av);
    if (!x->patcher)
        return ERR_FAILED;
    return object_attr_getvalueof(x->patcher, name, ac, av);
}

t_zov_err document_set(view *x, t_object *attr, long ac, t_atom *av)
{
    t_symbol *name = attr_name(attr);
    if (x->owner && object_attr_get(x->owner, name))
        return object_attr_setvalueof(x->owner, name, ac, av);
    if (!x->patcher)
        return ERR_FAILED;
    // Nothing is stored in the view, so a later read through document_get goes to the same object
    // that was written, as long as the owner has not changed.
    return object_attr_setvalueof(x->patcher, name, ac, av);
}

t_zov_err title_get(view *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, patcherview_title(x));
}

t_zov_err title_set(view *x, t_object *, long ac, t_atom *av)
{
    // An empty list clears the view's title rather than being refused, after which
    // patcherview_title falls back to the patcher's window title.
    x->title = has_value(ac, av) ? atom_getsym(av) : nullptr;
    return ERR_NONE;
}

t_zov_err filetitle_get(view *x, t_object *, long *ac, t_atom **av)
{
    // Neither the owner nor the view's own title plays a part here. The null argument means the
    // caller does not need to know whether the patcher has an explicit title.
    return jbox_answer_sym(ac, av, x->patcher ? jpatcher_get_windowtitle(x->patcher, nullptr) : _sym_nothing);
}

t_zov_err titleoverride_get(view *x, t_object *, long *ac, t_atom **av)
{
    if (x->owner) {
        // The owner's answer about the proxy icon outranks its title: a nonzero result means no
        // override, even if the owner also has a title attribute. The looked-up method is called
        // directly, so it is cast to the exact signature expected of it.
        if (method m = zgetfn(x->owner, S("enableproxyicon")))
            if (fn_cast<long (*)(t_object *)>(m)(x->owner))
                return jbox_answer_long(ac, av, 0);
        if (object_attr_get(x->owner, _sym_title))
            return jbox_answer_long(ac, av, 1);
    }
    long titled = 0;
    // The call is made for titled alone, which it sets when the patcher has an explicit title; the
    // returned symbol is not needed.
    if (x->patcher)
        jpatcher_get_windowtitle(x->patcher, &titled);
    return jbox_answer_long(ac, av, x->title || titled ? 1 : 0);
}

t_zov_err transparentbg_get(view *x, t_object *, long *ac, t_atom **av)
{
    // Without an active view in the frame, the view's own patcher answers.
    view *from = active_of_frame(x);
    if (!from || !from->patcher)
        from = x;
    return jbox_answer_long(ac, av, from->patcher ? object_attr_getlong(from->patcher, S("enabletransparentbgwithtitlebar")) : 0);
}

t_zov_err bgcolor_get(view *x, t_object *, long *ac, t_atom **av)
{
    view *from = active_of_frame(x);
    // Unlike transparentbg_get, this does not fall back to the view's own patcher: with no active
    // view in the frame the read fails.
    if (!from || !from->patcher)
        return ERR_FAILED;
    // Both the patcher and the lock state come from the active view, so an unlocked tab gives its
    // editing colour even when x itself is locked.
    return object_attr_getvalueof(from->patcher, S(from->locked ? "locked_bgcolor" : "editing_bgcolor"), ac, av);
}

// Always fails without touching the view. It stands in for attributes that have no setter, so that
// no default setter is used for them.
t_zov_err refuse_set(view *, t_object *, long, t_atom *)
{
    return ERR_FAILED;
}

t_zov_err grid_set(view *x, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_FAILED;
    const char v = atom_getlong(av) ? 1 : 0;
    // Both sides are folded to 0 or 1 before they are compared, so setting 5 on a grid that is
    // already on causes no repaint.
    if (v == (x->grid ? 1 : 0))
        return ERR_NONE;
    x->grid = v;
    if (PatcherComponent *c = component(x))
        if (juce::Component *content = c->getContentComponent())
            content->repaint();
    return ERR_NONE;
}

t_zov_err toolbarid_set(view *x, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_FAILED;
    t_symbol *before = x->toolbarid;
    x->toolbarid = atom_getsym(av);
    // The frame is told only when a visible toolbar swaps one id for another. The first id given
    // to a view, a repeat of the current one, or a change while the toolbar is hidden is just
    // stored.
    if (before && before != x->toolbarid && x->toolbarvisible)
        if (PatcherFrameComponent *f = frame(x))
            f->toolbarChanged();
    return ERR_NONE;
}

t_zov_err toolbarvisible_set(view *x, t_object *, long ac, t_atom *av)
{
    if (!has_value(ac, av))
        return ERR_FAILED;
    PatcherComponent *c = component(x);
    // While the view's component sits inside the component shown in kiosk mode, the request is
    // dropped and still reported as a success, and the stored flag keeps its value.
    if (c && juce::Desktop::getInstance().getKioskModeComponent() &&
        juce::Desktop::getInstance().getKioskModeComponent()->isParentOf(c))
        return ERR_NONE;
    const char v = atom_getlong(av) ? 1 : 0;
    if (v == x->toolbarvisible)
        return ERR_NONE;
    // The frame is updated before the field, so code reached from these calls still sees the old
    // toolbarvisible. A view without a frame only records the flag.
    if (PatcherFrameComponent *f = frame(x)) {
        f->setToolbarMode(v ? 2 : 0, true);
        if (v)
            f->toolbarChanged();
    }
    x->toolbarvisible = v;
    return ERR_NONE;
}

t_zov_err fitinwindow_set(view *x, t_object *, long ac, t_atom *av)
{
    // A missing argument counts as zero here, so an empty list turns the option off.
    x->fitinwindow = has_value(ac, av) && atom_getlong(av) ? 1 : 0;
    return ERR_NONE;
}

t_zov_err drawerwidth_get(view *x, t_object *, long *ac, t_atom **av)
{
    t_object *wind = view_window(x);
    // A window that can grow answers the stored width. Otherwise the answer is the room between
    // the view's right edge and the right edge of the display it is on, less 40: with the view
    // ending at 1000 on a display ending at 1920, that is 880.
    if (wind && object_attr_getlong(wind, S("hasgrow")))
        return jbox_answer_long(ac, av, x->drawerwidth);
    const t_rect r = patcherview_getrect(x);
    const double right = r.x + r.width;
    const juce::Point<int> at(static_cast<int>(right), static_cast<int>(r.y));
    const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(at);
    const int edge = display ? display->totalArea.getRight() : static_cast<int>(right);
    return jbox_answer_long(ac, av, static_cast<t_atom_long>(edge - right - 40));
}

t_zov_err inhibit_set(view *x, t_object *, long ac, t_atom *av)
{
    if (!is_integer(ac, av))
        return ERR_FAILED;
    x->inhibitosboundsconstraints = atom_getlong(av) ? 1 : 0;
    // The cast gives both branches the common base type that the conditional needs. JUCE finds the
    // peer by climbing from a component to its window, so a windowless view's own component leads
    // there as well as a frame does.
    juce::Component *c = frame(x) ? static_cast<juce::Component *>(frame(x)) : component(x);
    if (c)
        zov_peer_setinhibitosboundsconstraints(c->getPeer(), x->inhibitosboundsconstraints != 0);
    return ERR_NONE;
}

t_zov_err ismappingenabled_get(view *x, t_object *, long *ac, t_atom **av)
{
    // The raw state number is answered, not a 0 or 1 as mapping() reduces it to.
    return jbox_answer_long(ac, av, x->mappingstate);
}

t_zov_err patcherframe_get(view *x, t_object *, long *ac, t_atom **av)
{
    if (x->patcherframe)
        return jbox_answer_obj(ac, av, x->patcherframe);
    // A tab shows the frame of its window's view.
    view *root = root_view(x);
    return jbox_answer_obj(ac, av, root ? root->patcherframe : nullptr);
}

/* Registration. */

void field(t_class *c, const char *name, t_symbol *type, size_t offset, long flags = 0, method get = nullptr,
           method set = nullptr)
{
    // For attributes backed by a field of the view. A null get or set leaves the default accessor,
    // which works directly at the offset, so type must match the size of the field.
    class_addattr(c, attr_offset_new(name, type, flags, get, set, static_cast<long>(offset)));
}

// For values with no field behind them. A missing setter becomes refuse_set, so leaving it out
// makes the attribute unwritable even without the read-only flag.
void computed(t_class *c, const char *name, t_symbol *type, void *get, void *set, long flags = 0)
{
    class_addattr(c, attribute_new(name, type, flags, fn_cast<method>(get),
                                   fn_cast<method>(set ? set : reinterpret_cast<void *>(refuse_set))));
}

// Computed rectangles: without a setter of their own they refuse, since the
// default one would write at their offset 0.
void rect(t_class *c, const char *name, void *get, void *set, long flags = 0)
{
    class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, flags, fn_cast<method>(get),
                                           fn_cast<method>(set ? set : reinterpret_cast<void *>(refuse_set)), 0, 0));
}

}

// The title is taken from the first source that has one: the owner, the view's own title, then the
// patcher. Only the patcher's title is decorated with brackets and state; the other two are
// returned exactly as they were set.
t_symbol *patcherview_title(view *x)
{
    if (x->owner && object_attr_get(x->owner, _sym_title)) {
        // The zero count and null pointer ask the attribute call to allocate the atoms, so they
        // are freed below whether or not a symbol was read. The symbol outlives them, since
        // symbols are interned.
        long ac = 0;
        t_atom *av = nullptr;
        t_symbol *s = nullptr;
        if (object_attr_getvalueof(x->owner, _sym_title, &ac, &av) == ERR_NONE && ac > 0)
            s = atom_getsym(av);
        if (av)
            sysmem_freeptr(av);
        if (s)
            return s;
    }
    if (x->title)
        return x->title;
    if (!x->patcher)
        return _sym_nothing;
    long titled = 0;
    t_symbol *window = jpatcher_get_windowtitle(x->patcher, &titled);
    const bool untitled = !titled;
    const bool nsbox = jpatcher_is_box_namespace(x->patcher) != 0;
    t_object *assoc = assoc_of(x->patcher);
    // True when the object associated with the patcher is of some class other than newobj. That
    // class is worth naming in the suffix, while newobj would tell the user nothing.
    const bool assoc_not_newobj = nsbox && assoc && object_classname(assoc) != S("newobj");
    // Brackets mark an untitled patcher that sits in a box of another patcher, unless it is an
    // abstraction being edited, which is shown without them.
    const bool bracketed =
        untitled && jpatcher_get_box(x->patcher) && !object_attr_getlong(x->patcher, S("editedabstraction"));
    // False only for an explicitly titled patcher in the box namespace whose view has no owner of
    // class dovaowner. Despite the name, it admits the whole suffix, lock and presentation states
    // included, not just the owner's class.
    const bool show_owner = !(titled && nsbox && (!x->owner || object_classname(x->owner) != S("dovaowner")));
    const bool unlocked = !x->locked;
    // A locked view outside presentation, with no brackets and no class to name, needs no
    // decoration, so the patcher's symbol is returned without building a string.
    if (!assoc_not_newobj && !bracketed && !x->presentation && !unlocked)
        return window;

    std::string text = bracketed ? "[" : "";
    text += window && *window->s_name ? window->s_name : str_tr("subpatcher");
    if (bracketed)
        text += "]";
    if (editor_target() && (show_owner || (assoc_not_newobj && untitled))) {
        // The suffix starts as a lone parenthesis, and a length above 1 later means that something
        // was added. For an untitled boxed patcher bar with associated class foo, unlocked and in
        // presentation, the English result is "[bar] (foo | unlocked presentation)".
        std::string suffix = "(";
        bool named = false;
        if (nsbox) {
            if (assoc_not_newobj && untitled) {
                suffix += object_classname(assoc)->s_name;
                named = true;
            }
        } else if (t_object *owner = patcher_owner(x)) {
            suffix += object_classname(owner)->s_name;
            named = true;
        }
        // The separator is added only when a state follows the class name, so a locked view
        // outside presentation ends in "(foo)" without a dangling bar.
        if (named && (x->presentation || unlocked))
            suffix += " | ";
        if (unlocked)
            suffix += str_tr("unlocked");
        if (x->presentation) {
            if (suffix.size() > 1)
                suffix += " ";
            suffix += str_tr("presentation");
        }
        // With neither a class nor a state the opening parenthesis is dropped, so a locked
        // subpatcher stays "[bar]".
        if (suffix.size() > 1)
            text += " " + suffix + ")";
    }
    // A character cut in two would make the text invalid UTF-8.
    return gensym(cut_utf8(text, k_title_bytes - 1).c_str());
}

void patcherview_addattributes(t_class *c)
{
    using v = view;
    // Erases each accessor's type so that computed and rect can take any of them. The compiler no
    // longer checks signatures from here on: a getter must take long * and t_atom **, a setter
    // long and t_atom *.
    auto fp = [](auto f) { return reinterpret_cast<void *>(f); };
    field(c, "visible", _sym_char, offsetof(v, visible), 0, nullptr, fn_cast<method>(visible_set));
    field(c, "locked", _sym_char, offsetof(v, locked), 0, nullptr, fn_cast<method>(locked_set));
    // Flags that need no side effect when set: the default accessors read and write them in place.
    // One that must trigger a repaint or a notification needs its own setter and belongs outside
    // this loop.
    for (auto [name, offset] : {std::pair{"autolockunselected", offsetof(v, autolockunselected)},
                                {"operateselected", offsetof(v, operateselected)},
                                {"unlockedinteraction", offsetof(v, unlockedinteraction)},
                                {"patchingmargin", offsetof(v, patchingmargin)},
                                {"listwindow", offsetof(v, listwindow)},
                                {"active", offsetof(v, active)},
                                {"showcpuusage", offsetof(v, showcpuusage)},
                                {"gridsnap", offsetof(v, gridsnap)},
                                {"snaptoobjects", offsetof(v, snaptoobjects)},
                                {"overridelockedcommandenable", offsetof(v, overridelockedcommandenable)}})
        field(c, name, _sym_char, offset);
    field(c, "presentation", _sym_char, offsetof(v, presentation), 0, nullptr, fn_cast<method>(presentation_set));
    computed(c, "zoomfactor", _sym_float64, fp(zoomfactor_get), fp(zoomfactor_set));
    computed(c, "nextview", _sym_object, fp(nextview_get), nullptr, k_readonly);
    rect(c, "rect", fp(rect_get), fp(rect_set));
    rect(c, "windowrect", fp(windowrect_get), fp(windowrect_set));
    rect(c, "viewspan", fp(viewspan_get), nullptr, k_readonly);
    // Unlike the rectangles around it, this one has real storage, four doubles in the view, so the
    // default accessors can use its offset.
    class_addattr(c, attr_offset_array_new("minimumviewspan", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(v, minimumviewspan))));
    rect(c, "visiblecanvasrect", fp(visiblecanvasrect_get), fp(visiblecanvasrect_set));
    rect(c, "unclippedcanvasrect", fp(visiblecanvasrect_get), nullptr, k_readonly);
    // The field is readable at its offset, but the refusing setter keeps the patcher pointer from
    // being replaced through the attribute.
    field(c, "patcher", _sym_object, offsetof(v, patcher), k_readonly, nullptr, fn_cast<method>(refuse_set));
    computed(c, "topview", _sym_object, fp(topview_get), nullptr, k_readonly);
    computed(c, "viewownswindow", _sym_object, fp(viewownswindow_get), nullptr, k_readonly);
    field(c, "owner", _sym_object, offsetof(v, owner), 0, nullptr, fn_cast<method>(owner_set));
    // Each flag is registered twice at the same offset, so a value set as hashorizscroll reads
    // back as enablehscroll. scroll_set tells them apart by name and must know any name added
    // here.
    for (auto [name, offset] : {std::pair{"enablehscroll", offsetof(v, enablehscroll)},
                                {"enablevscroll", offsetof(v, enablevscroll)},
                                {"hashorizscroll", offsetof(v, enablehscroll)},
                                {"hasvertscroll", offsetof(v, enablevscroll)}})
        field(c, name, _sym_char, offset, 0, nullptr, fn_cast<method>(scroll_set));
    computed(c, "selectedboxes", _sym_object, fp(selectedboxes_get), fp(selectedboxes_set));
    computed(c, "fonttarget", _sym_object, fp(fonttarget_get), nullptr, k_readonly);
    computed(c, "selectedlines", _sym_object, fp(selectedlines_get), fp(selectedlines_set));
    computed(c, "editbox", _sym_object, fp(editbox_get), nullptr, k_readonly);
    computed(c, "dirty", _sym_char, fp(document_get), fp(document_set));
    computed(c, "title", _sym_symbol, fp(title_get), fp(title_set));
    computed(c, "filetitle", _sym_symbol, fp(filetitle_get), fp(title_set));
    computed(c, "titleoverride", _sym_char, fp(titleoverride_get), nullptr, k_readonly);
    // One getter serves all these names because document_get forwards whatever name the attribute
    // carries. They differ from dirty in having no setter.
    for (const char *name : {"name", "filepath", "savefilepath", "filename"})
        computed(c, name, _sym_symbol, fp(document_get), nullptr, k_readonly);
    computed(c, "enabletransparentbgwithtitlebar", _sym_char, fp(transparentbg_get), nullptr, k_readonly);
    // The helper fits because a colour, like a rectangle, is four doubles.
    rect(c, "bgcolor", fp(bgcolor_get), nullptr, k_readonly);
    field(c, "grid", _sym_char, offsetof(v, grid), 0, nullptr, fn_cast<method>(grid_set));
    field(c, "toolbarid", _sym_symbol, offsetof(v, toolbarid), 0, nullptr, fn_cast<method>(toolbarid_set));
    field(c, "toolbarvisible", _sym_char, offsetof(v, toolbarvisible), 0, nullptr,
          fn_cast<method>(toolbarvisible_set));
    for (auto [name, offset] : {std::pair{"keydelegate", offsetof(v, keydelegate)},
                                {"captionowner", offsetof(v, captionowner)},
                                {"targetbox", offsetof(v, targetbox)},
                                {"findmaster", offsetof(v, findmaster)},
                                {"drawercontroller", offsetof(v, drawercontroller)}})
        field(c, name, _sym_object, offset);
    field(c, "fitinwindow", _sym_char, offsetof(v, fitinwindow), 0, nullptr, fn_cast<method>(fitinwindow_set));
    // Writes go to the field by the default setter, but drawerwidth_get returns that number only
    // for a window that can grow, so a value just set may not be the one read back.
    field(c, "drawerwidth", _sym_long, offsetof(v, drawerwidth), 0, fn_cast<method>(drawerwidth_get));
    field(c, "inhibitosboundsconstraints", _sym_char, offsetof(v, inhibitosboundsconstraints), 0, nullptr,
          fn_cast<method>(inhibit_set));
    field(c, "aspectcmd", _sym_symbol, offsetof(v, aspectcmd));
    computed(c, "ismappingenabled", _sym_char, fp(ismappingenabled_get), nullptr, k_readonly);
    field(c, "mapping_ctx_box", _sym_object, offsetof(v, mapping_ctx_box), k_readonly, nullptr,
          fn_cast<method>(refuse_set));
    field(c, "patcherframe", _sym_object, offsetof(v, patcherframe), 0, fn_cast<method>(patcherframe_get));
}

}
