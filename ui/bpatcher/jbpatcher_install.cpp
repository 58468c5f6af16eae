// Installing a patcher in a "bpatcher" box: the patcher's cords kept across
// the change, extraction of an embedded inner patcher, the size taken over
// from a typed box, and the patcher built from a saved dictionary.
#include "ui/bpatcher/jbpatcher.h"

#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/symbol_binding.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <vector>

namespace {

// Holds the four values jpatcher_doconnectobj needs, since the line object itself is gone once the
// box's lines are freed.
struct kept_cord {
    t_object *from;
    long outlet;
    t_object *to;
    long inlet;
};

// The cords that touch the box, taken out while its ports change.
std::vector<kept_cord> take_cords(t_jbpatcher *x)
{
    std::vector<kept_cord> kept;
    t_object *patcher = x->box.b_patcher;
    if (!patcher)
        return kept;
    t_object *self = &x->box.b_ob;
    // The walk only records. Lines are freed in one call after it, so jpatchline_get_nextline is
    // not asked about a line that has just gone.
    for (t_object *c = jpatcher_get_firstline(patcher); c; c = jpatchline_get_nextline(c)) {
        t_object *a = jpatchline_get_box1(c), *b = jpatchline_get_box2(c);
        // A cord counts when the box is at either end. One that runs from the box to itself is
        // seen once and kept once.
        if (a == self || b == self)
            kept.push_back({a, jpatchline_get_outletnum(c), b, jpatchline_get_inletnum(c)});
    }
    if (!kept.empty())
        jpatcher_freelines_of_box(jpatcher_cast(patcher), self);
    return kept;
}

// With nothing kept the loop does not run and b_patcher is not touched, so a box without a
// containing patcher passes through.
void put_back(t_jbpatcher *x, const std::vector<kept_cord> &kept)
{
    for (const kept_cord &k : kept)
        jpatcher_doconnectobj(x->box.b_patcher, k.from, k.outlet, k.to, k.inlet);
}

bool is_patcher(t_object *o)
{
    return o && object_classname(o) == JBOX_SYM("jpatcher");
}

// Only width and height (elements 2 and 3) are taken over, and the target keeps its position: {10,
// 10, 300, 200} copied onto {50, 60, 128, 128} gives {50, 60, 300, 200}.
void copy_size(t_object *to, t_object *from, t_symbol *rect)
{
    double src[4] = {0, 0, 0, 0}, dst[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(from, rect, 4, src);
    object_attr_getdouble_array(to, rect, 4, dst);
    dst[2] = src[2];
    dst[3] = src[3];
    object_attr_setdouble_array(to, rect, 4, dst);
}

void set_size(t_object *box, t_symbol *rect, double w, double h)
{
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(box, rect, 4, r);
    r[2] = w;
    r[3] = h;
    object_attr_setdouble_array(box, rect, 4, r);
}

} // namespace

extern "C" {

// Gives back the patcher to install: the one held by the first embedding "bpatcher" in p that has
// one, or p itself when there is none. In the first case p is not freed but kept in outerPatcher,
// so the box then refers to both.
t_object *jbpatcher_extract(t_jbpatcher *x, t_object *p)
{
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
        // The class has to be tested before the cast below, because only this class has the
        // t_jbpatcher layout.
        if (object_classname(b) != JBOX_SYM("bpatcher"))
            continue;
        auto *inner = reinterpret_cast<t_jbpatcher *>(b);
        if (!inner->embed)
            continue;
        copy_size(&x->box.b_ob, b, JBOX_SYM("patching_rect"));
        if (inner->box.b_presentation)
            copy_size(&x->box.b_ob, b, JBOX_SYM("presentation_rect"));
        t_object *got = inner->hasPatcher ? inner->box.b_firstin : nullptr;
        if (!got)
            continue;
        // The view goes while the inner box still holds its patcher. The fields cleared after it
        // cut each of the inner box's references, so the patcher is not held by two boxes.
        object_notify(inner, JBOX_SYM("freecontainedview"), nullptr);
        inner->box.b_firstin = nullptr;
        inner->box.b_ob.o_inlet = nullptr;
        inner->box.b_ob.o_outlet = nullptr;
        inner->hasPatcher = 0;
        inner->displayedPatcher = nullptr;
        // The patcher leaves the inner box too: this box embeds it next, and
        // its parent chain (freebang, the path up) runs through this box.
        if (t_jpatcher *moved = jpatcher_cast(got))
            moved->p_box = nullptr;
        x->outerPatcher = p;
        return got;
    }
    return p;
}

// The patcher's openrect decides when both its width and height are non-zero; {0, 0, 400, 0} does
// not qualify. Otherwise the extent of the patcher's boxes is used, but only when the presentation
// size is 128 by 128 or 0 by 0 and the patcher opens in presentation.
void jbpatcher_assignopenrect(t_jbpatcher *x)
{
    t_object *p = x->box.b_firstin;
    if (!p)
        return;
    double open[4] = {0, 0, 0, 0}, pres[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(p, JBOX_SYM("openrect"), 4, open);
    object_attr_getdouble_array(x, JBOX_SYM("presentation_rect"), 4, pres);
    double w = 0, h = 0;
    if (open[2] != 0 && open[3] != 0) {
        w = open[2];
        h = open[3];
    } else if (((pres[2] == 128 && pres[3] == 128) || (pres[2] == 0 && pres[3] == 0)) &&
               object_attr_getlong(p, JBOX_SYM("openinpresentation"))) {
        t_rect span = {0, 0, 0, 0};
        jpatcher_boxspan(p, jpatcher_get_firstview(p), 0, nullptr, &span);
        w = span.width;
        h = span.height;
    } else {
        return;
    }
    // Reached with a zero only from the box span; the box then keeps its size.
    if (w == 0 || h == 0)
        return;
    set_size(&x->box.b_ob, JBOX_SYM("patching_rect"), w, h);
    if (x->box.b_presentation)
        set_size(&x->box.b_ob, JBOX_SYM("presentation_rect"), w, h);
}

// The common end of loading, reloading and building from a dictionary. The patcher already in the
// box is left alone, so installing it twice does not clear it.
void jbpatcher_setpatcher(t_jbpatcher *x, t_object *p)
{
    // 1.
    if (p && p == x->box.b_firstin)
        return;
    // 3.
    if (!is_patcher(p)) {
        // A null p also lands here and empties the box without a message; only an object of
        // another class posts the error.
        jbpatcher_clear(x);
        if (p)
            object_error(&x->box.b_ob, "%s", "what was loaded is not a patcher!");
        return;
    }
    // 2.1.
    std::vector<kept_cord> kept;
    if (x->hasPatcher) {
        // The cords come out before jbpatcher_clear, while the outlet and inlet numbers still
        // belong to the old patcher's ports.
        kept = take_cords(x);
        jbpatcher_clear(x);
    }
    // 2.2.
    if (x->extract)
        p = jbpatcher_extract(x, p);
    // 2.3-2.4: the patcher learns which box embeds it as the box takes it.
    x->displayedPatcher = p;
    x->hasPatcher = 1;
    jbox_setinlet(&x->box, p);
    // 2.6.
    object_notify(x, JBOX_SYM("rebuildcontainedview"), nullptr);
    // 2.7.
    if (x->embed) {
        x->fromFile = 0;
    } else {
        x->fromFile = 1;
        object_method(p, JBOX_SYM("setclass"));
    }
    // 2.8.
    if (x->typedIn) {
        // Has to follow the installation, since the patcher is read from b_firstin. The flag is
        // then cleared, so a later reload does not resize the box.
        jbpatcher_assignopenrect(x);
        x->typedIn = 0;
    }
    // 2.9.
    if (x->name && x->name->s_name[0] && x->name != JBOX_SYM("<none>"))
        jpatcher_filename(p, x->name, x->embed ? 0 : x->path);
    // Named after the file above, an embedded patcher still goes by the box.
    if (x->embed)
        object_attr_setsym(p, _sym_name, JBOX_SYM("bpatcher"));
    // 2.10.
    put_back(x, kept);
}

void jbpatcher_fromdictionary(t_jbpatcher *x, t_dictionary *d)
{
    t_object *made = nullptr;
    {
        // The inner braces end the binding before jbpatcher_setpatcher runs.
        symbol_binding poundp(JBOX_SYM("#P"), x->box.b_patcher);
        if (d) {
            t_object *inner = nullptr;
            // A missing or null "patcher" entry falls back to d, so d may either contain the
            // patcher's dictionary or be it.
            t_dictionary *pd = dictionary_getdictionary(d, JBOX_SYM("patcher"), &inner) == ERR_NONE && inner
                                   ? reinterpret_cast<t_dictionary *>(inner)
                                   : d;
            t_atom padded[10];
            long count = 0;
            argpad(static_cast<long>(x->argc), x->args, &count, padded);
            // The saved arguments are removed first, so the patcher is built with the box's
            // present ones.
            dictionary_deleteentry(pd, JBOX_SYM("arguments"));
            dictionary_appendatoms(pd, JBOX_SYM("arguments"), count, padded);
            t_atom a;
            atom_setobj(&a, pd);
            made = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("jpatcher"), 1, &a));
        } else {
            made = static_cast<t_object *>(object_new_typed(_sym_nobox, JBOX_SYM("jpatcher"), 0, nullptr));
        }
    }
    // When no patcher could be made, the null empties the box.
    jbpatcher_setpatcher(x, made);
}

}
