// Box rectangles and their size rules, text-driven widths and line breaks,
// font changes that keep a box's look, and redraw requests.
#include "patcher/boxes/jbox_internal.h"

#include "core/object/messages/dispatch.h"
#include "core/symbols/text/binbuf.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/fontinfo.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include "zov/jgraphics_atoms.h"
#include "patcher/styles/old_fontsize.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/boxes/textfield_headless.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Widest fit jbox_bfixwidth asks for when no view narrows it by its visible span.
constexpr double kMaxFitWidth = 1200;
// Ends the widening search in jbox_reline, which could otherwise run on if the text never breaks
// into the wanted number of lines.
constexpr double kMaxRelineWidth = 4800;
// A measuring width only: wide enough that ordinary text reports its length without wrapping. It
// is not itself stored in a rectangle.
constexpr double kUnwrappedWidth = 40000;
// Text that already breaks into more lines than this is not searched for a line count, since each
// 2-unit step costs a full measurement.
constexpr long kMaxRelineLines = 30;
constexpr double kMinFontSize = 4;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool is_patching(t_symbol *name)
{
    return name == _sym_patching_rect;
}

bool is_rectname(t_symbol *name)
{
    return name == _sym_patching_rect || name == _sym_presentation_rect;
}

// Points into the box itself, so a later jbox_setrect changes what the pointer shows. Null for any
// name but the two rectangles, which the callers use as their check of the name.
t_rect *rect_of(t_jbox *b, t_symbol *name)
{
    if (name == _sym_patching_rect)
        return &b->b_patching_rect;
    if (name == _sym_presentation_rect)
        return &b->b_presentation_rect;
    return nullptr;
}

struct layout {
    double width;
    double height;
    long lines;
    double minwidth;
    double lineheight;
};

// The proposed size goes in as the starting width and height, and the field writes its answers
// over it. Asking for the field makes one that is still waiting, so callers first check that the
// box has text.
layout measure(t_jbox *b, double w, double h)
{
    layout l{w, h, 0, 0, 0};
    interface_textfield_getlayoutinfo(jbox_field(b), 0, &l.width, &l.height, &l.lines, &l.minwidth, &l.lineheight);
    return l;
}

// A size limit of the class: two numbers of an attribute attribute of "patching_size".
bool size_limit(t_jbox *b, t_symbol *which, double *w, double *h)
{
    // The zero count and null pointer ask the getter to supply the atom array, which then belongs
    // to this function.
    long ac = 0;
    t_atom *av = nullptr;
    static t_symbol *const patching_size = gensym("patching_size");
    // Anything but exactly two atoms counts as no limit, and *w and *h keep their values.
    bool ok = object_attr_attr_getvalueof(b, patching_size, which, &ac, &av) == ERR_NONE && ac == 2 && av;
    if (ok) {
        *w = atom_getfloat(av);
        *h = atom_getfloat(av + 1);
    }
    // Freed even when the answer was rejected, as an array of the wrong length may still have been
    // handed over.
    if (av)
        sysmem_freeptr(av);
    return ok;
}

// The rectangle named by a "bfixwidth" argument: a view's mode, or a name.
t_symbol *rectname_from_args(long argc, t_atom *argv, t_object **view)
{
    *view = nullptr;
    if (argc > 0 && atom_gettype(argv) == ATOM_OBJECT) {
        *view = static_cast<t_object *>(atom_getobj(argv));
        return object_attr_getlong(*view, sym("presentation")) ? _sym_presentation_rect : _sym_patching_rect;
    }
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL && is_rectname(atom_getsym(argv)))
        return atom_getsym(argv);
    return _sym_patching_rect;
}

// Puts the stored rectangles through the size rules again, for use after a font or text change.
// The mark is what makes this work: without it jbox_setrect would return at once, because the
// proposal equals what is stored. Callers skip deferred boxes, whose rectangles are accepted
// without any check.
void reapply(t_jbox *b)
{
    b->b_mark |= JBOX_MARK_REAPPLYING;
    t_rect r = b->b_patching_rect;
    jbox_setrect(b, _sym_patching_rect, r.x, r.y, r.width, r.height);
    // The presentation rectangle is checked only while the box is in the presentation; otherwise
    // it may rightly be empty.
    if (b->b_presentation) {
        r = b->b_presentation_rect;
        jbox_setrect(b, _sym_presentation_rect, r.x, r.y, r.width, r.height);
    }
    b->b_mark &= ~JBOX_MARK_REAPPLYING;
}

// The rules that accept a proposed rectangle unchanged: a deferred layout,
// a move of a settled box, an empty presentation rectangle outside the
// presentation. Inline, so an unchanged set costs no more than this test.
inline bool accepted_as_is(const t_jbox *b, t_symbol *name, const t_rect &stored, const t_rect &r)
{
    if (jbox_deferred(b))
        return true;
    // While the rectangles are being reapplied a box does not count as settled, so an equal size
    // is still checked.
    bool settled = (b->b_mark & JBOX_MARK_READY) && !(b->b_mark & JBOX_MARK_REAPPLYING);
    if (settled && stored.width > 0 && stored.height > 0 && r.width == stored.width && r.height == stored.height)
        return true;
    return name == _sym_presentation_rect && !b->b_presentation && r.width == 0 && r.height == 0;
}

// The size rules: the object's own check, the class limits, the text.
void constrain(t_jbox *b, t_symbol *name, t_rect *r)
{
    static t_symbol *const oksize = gensym("oksize");
    static t_symbol *const zez = gensym("zez");
    t_object *target = jbox_target(b);
    // A zero answer from the object's own "oksize" is final: it may have adjusted the rectangle,
    // and neither the limits nor the text are consulted. A nonzero answer goes on to the rules
    // below.
    if (zgetfn(target, oksize) && !object_method(target, oksize, r, name))
        return;
    double w = 0, h = 0;
    // The lower limit is applied before the upper one, so the upper wins if they cross: with a
    // minimum of 50 and a maximum of 40 the width becomes 40.
    if (size_limit(b, _sym_min, &w, &h)) {
        r->width = std::max(r->width, w);
        r->height = std::max(r->height, h);
    }
    if (size_limit(b, zez, &w, &h)) {
        r->width = std::min(r->width, w);
        r->height = std::min(r->height, h);
    }
    // The text comes last and can push the width past the class maximum, since a box narrower than
    // its text's minimum cannot show it.
    if (jbox_has_textfield(b) && !b->b_growboth) {
        layout l = measure(b, r->width, r->height);
        if (l.minwidth > r->width) {
            r->width = l.minwidth;
            // Measured again at the new width, because wider text may need fewer lines and the
            // height below must match.
            l = measure(b, r->width, r->height);
        }
        // The height follows the measured text, not the proposal, and is at least one line so that
        // empty text still leaves a usable box.
        r->height = std::max(l.lineheight, l.height);
    }
}

// An inlet or outlet object that moves inside a subpatcher re-sorts the
// port it made on the enclosing box; its peers may have been renumbered.
void resort_port_on_enclosing_box(t_jbox *b)
{
    t_object *o = jbox_getobject(&b->b_ob);
    t_symbol *cls = o ? object_classname(o) : nullptr;
    // Asked each time any box moves: the names are looked up once.
    static t_symbol *const inlet_class = gensym("inlet"), *const outlet_class = gensym("outlet");
    bool inlet = cls == inlet_class;
    if (!inlet && cls != outlet_class)
        return;
    // A patcher without an enclosing box has no port to sort. The attribute that holds the port
    // bears the same name as the class, "inlet" or "outlet".
    t_jpatcher *p = jbox_patcher_record(b);
    if (!p || !p->p_box || !object_attr_get(o, cls))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(o, cls, &ac, &av);
    void *port = ac == 1 && atom_gettype(av) == ATOM_OBJECT ? atom_getobj(av) : nullptr;
    if (av)
        sysmem_freeptr(av);
    if (!port)
        return;
    auto *enclosing = reinterpret_cast<t_jbox *>(p->p_box);
    if (inlet)
        jbox_moveinlet(enclosing, port);
    else
        jbox_moveoutlet(enclosing, port);
    // The moved box is redrawn by itself, because jbox_redrawpeers leaves out the box it is given.
    jbox_redraw(b);
    if (!p->p_freeing && !p->p_freed)
        jbox_redrawpeers(b);
}

}

void jbox_field_justify(t_object *field, char justification)
{
    // Indexed by the box's justification: 0 gives flag 1, 1 gives 4 and 2 gives 2. The index is
    // not checked, so it must lie in 0 to 2, as jbox_settextjustification ensures.
    static const long kFieldJustification[] = {1, 4, 2};
    long current = textfield_getflag(field, textfield_flag::justification);
    // Only the low three bits are replaced: flags 0x11 with justification 2 become 0x12.
    textfield_setflag(field, textfield_flag::justification,
                      (current & ~7L) | kFieldJustification[static_cast<int>(justification)]);
    if (textfield_getflag(field, textfield_flag::isediting))
        object_method(field, sym("textchanged"));
}

// The box's atoms as the field shows them, or none when the text cannot be
// written.
std::optional<std::string> atoms_text(const t_jbox *b)
{
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    atombuf_totext_flags(b->b_binbuf, h, &size, b->b_newobj ? 3 : 0);
    std::optional<std::string> text;
    // The length comes from the writer's count, not from a terminator. The string is a copy, so
    // the handle can be freed before returning.
    if (h && *h)
        text.emplace(*h, static_cast<size_t>(size));
    if (h)
        sysmem_freehandle(h);
    return text;
}

extern "C" {

// The common way for a rectangle to change: the proposal is checked, fitted to the size rules if
// need be, compared with the stored one, and only a real difference is stored and announced.
void jbox_setrect(t_jbox *b, t_symbol *name, double x, double y, double width, double height)
{
    t_rect *stored = rect_of(b, name);
    if (!stored)
        return;
    // An unchanged rectangle that the size check would accept as it is
    // returns at once, with the proposal still in registers.
    const t_rect &was = *stored;
    if ((b->b_mark & (JBOX_MARK_READY | JBOX_MARK_REAPPLYING)) == JBOX_MARK_READY && was.width == width &&
        was.height == height && was.x == x && was.y == y && width > 0 && height > 0)
        return;
    if (!accepted_as_is(b, name, *stored, {x, y, width, height})) {
        t_rect r{x, y, width, height};
        constrain(b, name, &r);
        x = r.x;
        y = r.y;
        width = r.width;
        height = r.height;
    }
    // The rules may turn the proposal back into the stored rectangle, for instance when a lower
    // height is raised again to fit the text. Stopping here keeps such a set, and a reapply that
    // changes nothing, from notifying the patcher.
    if (stored->x == x && stored->y == y && stored->width == width && stored->height == height)
        return;
    *stored = {x, y, width, height};
    // Inlet positions are worked out from the patching width, so they are brought up to date
    // before the patcher hears of the change.
    if (is_patching(name))
        jbox_io(b);
    if (b->b_patcher)
        jpatcher_boxnotify(b->b_patcher, &b->b_ob, name);
    // The order of ports on the enclosing box depends on the patching x alone, so a presentation
    // move leaves it as it is.
    if (is_patching(name))
        resort_port_on_enclosing_box(b);
}

// Applies the same rules as jbox_setrect to the caller's rectangle, in place, without storing or
// announcing anything.
void jbox_checksize(t_jbox *b, t_symbol *name, t_rect *r)
{
    const t_rect *stored = rect_of(b, name);
    if (stored && r && !accepted_as_is(b, name, *stored, *r))
        constrain(b, name, r);
}

void jbox_getrect(t_jbox *b, t_symbol *name, t_rect *r)
{
    if (const t_rect *stored = rect_of(b, name); stored && r)
        *r = *stored;
}

// Missing values keep the stored ones and extra atoms are ignored: the atoms 30 40 on a box at 10,
// 10 sized 100 by 22 give 30, 40, 100, 22.
void jbox_setrect_fromatoms(t_jbox *b, t_symbol *name, long argc, t_atom *argv)
{
    const t_rect *stored = rect_of(b, name);
    if (!stored)
        return;
    double v[4] = {stored->x, stored->y, stored->width, stored->height};
    for (long i = 0; i < argc && i < 4 && argv; ++i)
        v[i] = atom_getfloat(argv + i);
    jbox_setrect(b, name, v[0], v[1], v[2], v[3]);
}

void jbox_validaterects(t_jbox *b)
{
    if (!jbox_deferred(b))
        reapply(b);
}

long jbox_intersectspt(t_jbox *b, t_symbol *name, t_pt pt)
{
    const t_rect *r = rect_of(b, name);
    // The left and top edges belong to the box, the right and bottom ones do not: x 10 with width
    // 20 takes points from 10 up to but not including 30. Boxes that touch thus never both claim
    // the shared edge.
    return r && pt.x >= r->x && pt.x < r->x + r->width && pt.y >= r->y && pt.y < r->y + r->height ? 1 : 0;
}

long jbox_hiddenforview(t_jbox *b, t_object *view)
{
    if (!view)
        return 0;
    bool locked = object_attr_getlong(view, sym("locked"));
    bool presenting = object_attr_getlong(view, sym("presentation"));
    // Hidden answers with all bits set, so callers must test for nonzero and not compare with 1. A
    // hidden box still shows in an unlocked view, where it can be edited.
    return (b->b_hidden && locked) || (!b->b_presentation && presenting) ? ~0L : 0;
}

void jbox_getdrawparams(t_jbox *b, t_object *, t_jboxdrawparams *params)
{
    t_jpatcher *p = jbox_patcher_record(b);
    if (!params || !p)
        return;
    params->d_inletheight = static_cast<float>(p->p_inlet_height);
    params->d_inletvoffset = static_cast<float>(p->p_inlet_offset);
    params->d_outletheight = static_cast<float>(p->p_outlet_height);
    params->d_outletvoffset = static_cast<float>(p->p_outlet_offset);
    params->d_cornersize = static_cast<float>(p->p_corner_size);
    params->d_borderthickness = b->b_outline ? static_cast<float>(p->p_border_width) : 0.0f;
    params->d_bordercolor = p->p_border_color;
    params->d_boxfillcolor = p->p_fill_color;
}

void jbox_redraw(t_jbox *b)
{
    jbox_redraw_imp(b, 2);
}

void jbox_redrawcontents(t_jbox *b)
{
    jbox_redraw_imp(b, 1);
}

void jbox_redraw_imp(t_jbox *b, long kind)
{
    // Recorded even if no view is visible and nothing is queued below.
    b->b_redrawkind = static_cast<char>(kind);
    t_jpatcher *own = jbox_patcher_record(b);
    t_jpatcher *p = own;
    // A patcher shown inside a bpatcher is seen through its parent's views, so the climb goes on
    // to the first patcher not hosted that way, and its view count decides.
    while (p && p->p_box && isbpatcher(p->p_box))
        p = jbox_patcher_record(reinterpret_cast<t_jbox *>(p->p_box));
    if (!p)
        return;
    int32_t visible = jpatcher_visviews(p);
    if (visible > 0) {
        if (!p->p_views || linklist_getsize(p->p_views) == 0)
            error("patcher visviews positive, but no views");
        // The request goes to the queue of the box's own patcher, not of the one reached by
        // climbing. own cannot be null here, because p started from it.
        if (own->p_redrawq)
            object_method(own->p_redrawq, sym("set"));
    } else if (visible < 0) {
        error("patcher visviews negative");
    }
}

void jbox_redrawifpeer(t_jbox *b, t_jbox *other)
{
    if (b != other && object_classname(b) == object_classname(other))
        jbox_redraw(b);
}

void jbox_redrawpeers(t_jbox *b)
{
    t_jpatcher *p = jbox_patcher_record(b);
    if (!p || p->p_freeing || p->p_freed)
        return;
    // The patcher's whole box list is walked, so the cost grows with the number of boxes; the test
    // above keeps this from running on a patcher that is being freed.
    for (t_object *o = jpatcher_get_firstobject(b->b_patcher); o; o = jbox_get_nextobject(o))
        jbox_redrawifpeer(reinterpret_cast<t_jbox *>(o), b);
}

void jbox_bfixwidth(t_jbox *b, t_symbol *, long argc, t_atom *argv)
{
    if (!jbox_has_textfield(b))
        return;
    t_object *view = nullptr;
    t_symbol *name = rectname_from_args(argc, argv, &view);
    const t_rect *r = rect_of(b, name);
    // A box outside the presentation with an empty presentation rectangle has nothing to fit. r is
    // not null, as the name is one of the two known ones.
    if (name == _sym_presentation_rect && !b->b_presentation && !(r->width > 0 && r->height > 0))
        return;
    t_jpatcher *p = jbox_patcher_record(b);
    double w = p ? p->p_inlettargetwidth : 7, inset = p ? p->p_inletinset : 6;
    double n = static_cast<double>(std::max(jbox_numinlets(b), jbox_numoutlets(b)));
    // Room for the larger row of ports: an inset at each end, each port's width and half a width
    // between neighbours. Three ports of width 7 with inset 6 need 12 + 21 + 7 = 40.
    double minwidth = 2 * inset + n * w + 0.5 * w * (n - 1);
    double maxwidth = kMaxFitWidth;
    if (view) {
        long ac = 0;
        t_atom *av = nullptr;
        // With a view given, the limit is the room from the box's x to the right end of the span:
        // a span starting at 0 and 800 wide leaves 500 for a box at x 300.
        if (object_attr_getvalueof(view, sym("viewspan"), &ac, &av) == ERR_NONE && ac >= 4)
            maxwidth = atom_getfloat(av) + atom_getfloat(av + 2) - r->x;
        if (av)
            sysmem_freeptr(av);
    }
    interface_textfield_sizeboxtofittext(jbox_field(b), name, minwidth, maxwidth);
    jbox_tell(b, "textchanged");
}

void jbox_set_to_defaultsize(t_jbox *b, t_symbol *, long argc, t_atom *argv)
{
    t_object *view = nullptr;
    t_symbol *name = rectname_from_args(argc, argv, &view);
    t_class *c = object_class(b);
    t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
    if (!proto)
        return;
    // The sources are tried in order: the named rectangle, the patching one in place of a missing
    // presentation one, then the plain "rect". The first two count only with a nonzero width and
    // height; the last is taken whenever it exists.
    t_rect r{};
    bool found = dictionary_gettrect(proto, name, &r) == ERR_NONE && r.width != 0 && r.height != 0;
    if (!found && name == _sym_presentation_rect)
        found = dictionary_gettrect(proto, _sym_patching_rect, &r) == ERR_NONE && r.width != 0 && r.height != 0;
    if (!found)
        found = dictionary_gettrect(proto, _sym_rect, &r) == ERR_NONE;
    if (!found)
        return;
    const t_rect *cur = rect_of(b, name);
    // Only the size is reset; the box stays where it is, and the size rules still apply to the
    // default.
    jbox_setrect(b, name, cur->x, cur->y, r.width, r.height);
}

// Changes the width until the text breaks into the given number of lines. Zero tries to lay the
// text out unwrapped, and a negative count only grows the box to hold its text.
void jbox_reline(t_jbox *b, t_symbol *name, long lines)
{
    const t_rect *stored = rect_of(b, name);
    t_object *field = jbox_textfield(b);
    if (!field || !stored || object_attr_getchar(field, sym("useellipsis")))
        return;
    // A copy, because jbox_setrect writes to the stored rectangle.
    t_rect r = *stored;
    long wanted = lines ? lines : 1;
    layout l = measure(b, r.width, r.height);
    long c = l.lines;
    // A negative count asks for no line count (a box just typed): only the
    // text's own size is fitted.
    if (lines >= 0 && c <= kMaxRelineLines && c != wanted && c != 0) {
        if (lines) {
            // One measurement a 2-unit step, from the wider of the narrowest
            // and the current width, until the text breaks into the wanted lines.
            double step = c > wanted ? 2 : -2;
            // Too many lines widen the box and too few narrow it. With three lines at width 100
            // and two wanted, 102, 104 and so on are measured until the count is two.
            double w = std::max(l.minwidth, r.width);
            double result = 0;
            layout last = l;
            for (;;) {
                w += step;
                last = measure(b, w, r.height);
                if (last.lines == wanted) {
                    result = w;
                    break;
                }
                // Stops the search when widening passes the cap or narrowing goes below the text's
                // minimum. The box then keeps its old width, or the minimum if that is larger.
                if (w > kMaxRelineWidth || w < last.minwidth) {
                    result = std::max(last.minwidth, r.width);
                    break;
                }
            }
            jbox_setrect(b, name, r.x, r.y, result, last.height);
            jbox_tell(b, "textchanged");
        } else {
            layout flat = measure(b, kUnwrappedWidth, r.height);
            // The unwrapped width is taken only if the box does not grow too far: at width 100 the
            // text must measure less than 220, otherwise it stays wrapped.
            if (flat.width < r.width * 1.2 + 100)
                jbox_setrect(b, name, r.x, r.y, flat.width, r.height);
        }
    } else if (l.width > r.width) {
        // Reached when the line count needs no change or is not to be searched. Both this and the
        // next case propose growth only, with width tried first.
        jbox_setrect(b, name, r.x, r.y, l.width, std::max(l.height, r.height));
    } else if (l.height > r.height) {
        jbox_setrect(b, name, r.x, r.y, r.width, l.height);
    }
}

void jbox_measuretext(t_jbox *b, t_symbol *name, long *lines, double *ratio)
{
    const t_rect *r = rect_of(b, name);
    if (!jbox_has_textfield(b) || !r)
        return;
    layout l = measure(b, r->width, r->height);
    if (lines)
        *lines = l.lines;
    // The share of the box's width that the text fills. Zero stands for an empty box, and
    // jbox_fontfixwidth takes it to mean that the width should be kept.
    if (ratio)
        *ratio = r->width > 0 ? l.width / r->width : 0;
}

void jbox_fontfixwidth(t_jbox *b, t_symbol *name, long lines, double ratio)
{
    t_object *field = jbox_textfield(b);
    if (!field || !rect_of(b, name))
        return;
    jbox_reline(b, name, lines);
    // Read again, since the relining may have changed it.
    t_rect r = *rect_of(b, name);
    layout l = measure(b, r.width, r.height);
    // Restores the share measured before the font change: a ratio of 0.8 with text now 120 wide
    // gives a width of 150.
    double width = ratio != 0 ? std::ceil(l.width / ratio) : r.width;
    if (object_attr_getchar(field, sym("isediting")))
        object_method(field, sym("textchanged"));
    jbox_setrect(b, name, r.x, r.y, width, r.height);
}

// The first half of a pair around a font change: it must run before the new font values are
// stored, and jbox_updatesizeafterfontchanges after. A box that is not ready, or whose class lacks
// "measuretext", gets an invalid record, which makes the second half do nothing.
void jbox_prepareforfontchanges(t_jbox *b, jbox_fontchange_record *record)
{
    *record = {};
    if (!(b->b_mark & JBOX_MARK_READY) || !zgetfn(b, sym("measuretext")))
        return;
    jbox_measuretext(b, _sym_patching_rect, &record->lines[0], &record->ratio[0]);
    if (b->b_presentation) {
        jbox_measuretext(b, _sym_presentation_rect, &record->lines[1], &record->ratio[1]);
        record->presentation = true;
    }
    record->valid = true;
}

void jbox_updatesizeafterfontchanges(t_jbox *b, const jbox_fontchange_record *record)
{
    if (!record->valid || !zgetfn(b, sym("fontfixwidth")))
        return;
    jbox_fontfixwidth(b, _sym_patching_rect, record->lines[0], record->ratio[0]);
    // Goes by the record and not by the box's present state, so only a rectangle that was measured
    // is refitted.
    if (record->presentation)
        jbox_fontfixwidth(b, _sym_presentation_rect, record->lines[1], record->ratio[1]);
}

void jbox_setfontsize(t_jbox *b, double size)
{
    if (const t_jpatcher *p = jbox_patcher_record(b); p && p->p_fileversion == 0)
        size = old_format_fontsize(b->b_fontname ? b->b_fontname->s_name : "", size);
    // The minimum is applied after the old-format conversion, so a converted size cannot fall
    // below it.
    size = std::max(size, kMinFontSize);
    jbox_fontchange_record record{};
    // Must come before the size is stored, or the record would describe the text in its new font.
    jbox_prepareforfontchanges(b, &record);
    b->b_fontsize = size;
    jbox_clear_inherited(b, sym("fontsize"));
    jbox_updatesizeafterfontchanges(b, &record);
    jbox_fontchanged(b, sym("fontsize"));
}

void jbox_fontchanged(t_jbox *b, t_symbol *attrname)
{
    if (!jbox_deferred(b))
        reapply(b);
    if (attrname == sym("textjustification"))
        jbox_settextjustification(b, b->b_textjustification);
    jbox_redraw(b);
}

void jbox_bfont(t_jbox *b, long size, long fontnumber)
{
    t_symbol *name = fontinfo_getname(static_cast<short>(fontnumber));
    if (name && name->s_name[0])
        b->b_fontname = name;
    if (size > 0)
        b->b_fontsize = static_cast<double>(size);
    // Sent as a message, so that a class with its own "fontchanged" method gets to handle it.
    object_method(b, sym("fontchanged"), sym("fontsize"));
}

void jbox_settext(t_jbox *b, const char *text)
{
    if (jbox_has_textfield(b))
        interface_textfield_settext(jbox_field(b), text);
    if (b->b_useimagebuffer)
        jbox_redraw(b);
}

void jbox_settextjustification(t_jbox *b, long value)
{
    // Any value but 1 or 2 becomes 0, which keeps the index into the flag table within range.
    b->b_textjustification = static_cast<char>(value == 2 ? 2 : value == 1 ? 1 : 0);
    // A field still waiting takes the justification when it is made.
    if (b->b_textfield)
        jbox_field_justify(b->b_textfield, b->b_textjustification);
}

void jbox_updatetextfield_lock(t_jbox *b, long lockmode, t_systhread_mutex mutex)
{
    if (!b->b_binbuf)
        return;
    // Remembers whether a lock was really taken. Without a given mutex, mode 1 turns to the
    // scheduler's, and if there is none the atoms are read unlocked.
    bool locked = false;
    if (lockmode == 1 && mutex) {
        systhread_mutex_lock(mutex);
        locked = true;
    } else if (lockmode == 1) {
        t_object *sched = scheduler_fromobject(&b->b_ob);
        mutex = sched ? scheduler_get_timer_critical(sched) : nullptr;
        if (mutex) {
            systhread_mutex_lock(mutex);
            locked = true;
        }
    }
    std::optional<std::string> text = atoms_text(b);
    // The lock covers only the writing of the atoms into a separate string, and is released before
    // the field or the redraw is reached.
    if (locked)
        systhread_mutex_unlock(mutex);
    // A field still waiting takes the atoms' text when it is made.
    if (b->b_textfield && text)
        interface_textfield_settext(jbox_field(b), text->c_str());
    if (b->b_useimagebuffer)
        jbox_redraw(b);
}

void jbox_updatetextfield(t_jbox *b)
{
    jbox_updatetextfield_lock(b, 0, nullptr);
}

void jbox_updatetextfield_lockmutex(t_jbox *b, t_systhread_mutex mutex)
{
    jbox_updatetextfield_lock(b, 1, mutex);
}

void jbox_updatetextfield_safe(t_jbox *b, long lockmode)
{
    jbox_updatetextfield_lock(b, lockmode, nullptr);
}

// Resizes a text box by scaling its font with the height, keeping the number of lines it had.
void jbox_setrect_scalefontsize(t_jbox *b, t_symbol *name, const t_rect *r)
{
    const t_rect *stored = rect_of(b, name);
    if (!stored || !r)
        return;
    if (!jbox_has_textfield(b) || b->b_growboth) {
        jbox_setrect(b, name, r->x, r->y, r->width, r->height);
        return;
    }
    long lines = 0;
    // Counted before the font changes, since the count is what jbox_reline restores at the end.
    jbox_measuretext(b, name, &lines, nullptr);
    // Size 12 in a box going from height 20 to 30 becomes 18. A zero height gives no scale, so the
    // font is left alone.
    if (stored->height > 0)
        jbox_setfontsize(b, b->b_fontsize * r->height / stored->height);
    // The font change may have resized the box, so the requested rectangle is set after it.
    // Relining follows because it starts from the stored width.
    jbox_setrect(b, name, r->x, r->y, r->width, r->height);
    jbox_reline(b, name, lines);
}

}

void jbox_updatetextfield_read(t_jbox *b, const char *text)
{
    const t_atombuf *ab = b->b_binbuf;
    // The shortcut needs atoms, a field already made and text that matches. The null test comes
    // before strlen, and a waiting field is not forced into being here.
    if (!ab || !b->b_textfield || !text ||
        !message_text_matches(static_cast<long>(ab->a_argc), ab->a_argv, text, std::strlen(text))) {
        jbox_updatetextfield(b);
        return;
    }
    interface_textfield_settext(jbox_field(b), text);
    if (b->b_useimagebuffer)
        jbox_redraw(b);
}
