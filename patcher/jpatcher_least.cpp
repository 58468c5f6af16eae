// The least patcher boxes need: the record with its defaults, the box list,
// ids and scripting names, box notifications to its views, the default font
// and the first-view text layout. No cords, no files, no windows.
#include "patcher/jpatcher.h"

#include "core/object/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstddef>
#include <cstdio>

namespace {

// Set last in jpatcher_initclass, where a non-null value also stops a second initialisation.
// jpatcher_new allocates from it, so the class must be initialised before a patcher is made.
t_class *s_jpatcher_class = nullptr;

// Extension keys of the least form's settings that have no field.
t_symbol *key_arguments()
{
    static t_symbol *s = gensym("##arguments##");
    return s;
}

t_symbol *key_imprint()
{
    static t_symbol *s = gensym("##imprint##");
    return s;
}

// The check goes by class name before the cast, so null or an object of another class gives null.
// The exported functions below lean on this to turn such arguments into a no-op or a default
// value.
t_jpatcher *as_patcher(t_object *p)
{
    return p && object_classname(p) == gensym("jpatcher") ? reinterpret_cast<t_jpatcher *>(p) : nullptr;
}

// Called through p_redrawq. It turns the redraw marks left on boxes into notifications, so a box
// marked several times before the queue runs is announced once.
void jpatcher_redraw_pending(t_jpatcher *x)
{
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b)) {
        auto *box = reinterpret_cast<t_jbox *>(b);
        if (!box->b_redrawkind)
            continue;
        // Bit 0 wins over the others: a b_redrawkind of 1 or 3 sends "redrawcontents", while 2
        // sends "redraw".
        t_symbol *what = (box->b_redrawkind & 1) ? gensym("redrawcontents") : gensym("redraw");
        // Cleared before the notification goes out, so a mark set in response to it is kept for a
        // later pass instead of being wiped here.
        box->b_redrawkind = 0;
        jpatcher_boxnotify(&x->p_ob, b, what);
    }
}

void set_rgba(t_jrgba *c, double r, double g, double b, double a)
{
    *c = {r, g, b, a};
}

// Writes through p_windowfont, so jpatcher_new must have allocated that record first.
void jpatcher_initdefaults(t_jpatcher *x)
{
    t_symbol *empty = gensym("");
    x->p_nextboxid = 1;
    x->p_cansave = 1;
    x->p_defrect = {0, 0, 640, 480};
    x->p_name = x->p_title = x->p_filename = empty;
    x->p_gridsize = {15, 15};
    x->p_scalex = x->p_scaley = 1;
    x->p_inlettargetwidth = 7;
    x->p_inletscaleratio = 0.85;
    x->p_inletinset = 6;
    x->p_iolet_extra = 3;
    x->p_inlet_height = x->p_outlet_height = 8;
    x->p_border_width = 1;
    // An opaque mid grey: 146 / 255 is about 0.57 in each channel. The fill that follows is white
    // with alpha 0, so it is fully transparent until its alpha is raised.
    set_rgba(&x->p_border_color, 146 / 255.0, 146 / 255.0, 146 / 255.0, 1);
    set_rgba(&x->p_fill_color, 1, 1, 1, 0);
    x->p_windowfont->name = empty;
    x->p_windowfont->number = -1;
    x->p_locked = 1;
    x->p_enablehscroll = x->p_enablevscroll = 1;
    x->p_boxanimatetime = 200;
    x->p_fontname = gensym("Arial");
    x->p_fontsize = 12;
    x->p_globalpatchername = empty;
    x->p_toolbarid = gensym("patchereditor");
    x->p_subpatcher_template = empty;
    x->p_objectsnaponopen = 1;
    x->p_statusbarvisible = 2;
    x->p_toolbarvisible = 1;
    x->p_defaultfocusbox = empty;
    x->p_loadedfilename = empty;
    x->p_fileversion = 1;
    x->p_save_frozen_text = 1;
    x->p_zoomfactor = 1;
    x->p_showrootpatcherontab = 1;
    x->p_description = x->p_digest = x->p_tags = empty;
    x->p_outlinedcords = 1;
    x->p_cord_contrast = 0.4;
    x->p_cord_curve = 0.3;
    x->p_cord_outline_width = 3;
    x->p_cord_line_width = 0.5;
    x->p_boxidprefix = empty;
    x->p_oscsendudpaddr = gensym("127.0.0.1");
    x->p_oscsendudpport = 30337;
    x->p_oscreceiveudpport = 30338;
    x->p_oscprefix = empty;
}

// Builds the patcher in a fixed order: register, allocate the containers, set their ownership
// flags, fill in the defaults, then read the creation dictionary.
void *jpatcher_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_jpatcher *>(object_alloc(s_jpatcher_class));
    if (!x)
        return nullptr;
    // Registered, so that pvars and other clients can attach to it.
    x = static_cast<t_jpatcher *>(object_register(_sym_nobox, symbol_unique(), x));
    if (!x)
        return nullptr;
    x->p_windowfont = static_cast<t_jpatcher_windowfont *>(sysmem_newptrclear(sizeof(t_jpatcher_windowfont)));
    x->p_boxes = linklist_new();
    x->p_lines = linklist_new();
    x->p_views = linklist_new();
    x->p_varnames = hashtab_new(0);
    x->p_boxids = hashtab_new(0);
    // The allocations are checked together, so there is one failure path. object_free leads to
    // jpatcher_free, which tests each container for null and can therefore take a half-built
    // patcher.
    if (!x->p_windowfont || !x->p_boxes || !x->p_lines || !x->p_views || !x->p_varnames || !x->p_boxids) {
        object_free(x);
        return nullptr;
    }
    // The lists and tables refer to boxes; the patcher frees its boxes itself.
    linklist_flags(x->p_boxes, CONTAINER_FLAG_REF);
    linklist_flags(x->p_views, CONTAINER_FLAG_REF);
    hashtab_flags(x->p_varnames, CONTAINER_FLAG_REF);
    hashtab_flags(x->p_boxids, CONTAINER_FLAG_REF);
    // The queue element carries x as its argument, which is why jpatcher_free has to free it along
    // with the patcher.
    x->p_redrawq = static_cast<t_object *>(sysqelem_new(x, fn_cast<method>(jpatcher_redraw_pending), nullptr, nullptr));
    x->p_classnamespace = _sym_box;
    jpatcher_initdefaults(x);
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) {
        long ac = 0;
        t_atom *av = nullptr;
        // An absent or empty "arguments" entry stores nothing; jpatcher_getarguments then reports
        // zero atoms.
        if (dictionary_getatoms(d, gensym("arguments"), &ac, &av) == ERR_NONE && ac > 0)
            object_obex_store(x, key_arguments(), reinterpret_cast<t_object *>(atomarray_new(ac, av)));
    }
    return x;
}

// p_freeing is raised while the boxes go, so that jpatcher_unlinkbox returns at once and leaves
// the list to this loop. p_freed stays set for the rest of the teardown.
void jpatcher_free(t_jpatcher *x)
{
    x->p_freed = 1;
    x->p_freeing = 1;
    if (x->p_boxes) {
        // Each pass takes the head and unlinks it before freeing it, so the list never holds a
        // freed box. Asking for the size again each time keeps the loop right even if freeing one
        // box changes the list.
        while (linklist_getsize(x->p_boxes) > 0) {
            auto *b = static_cast<t_object *>(linklist_getindex(x->p_boxes, 0));
            linklist_chuckindex(x->p_boxes, 0);
            object_free(b);
        }
        object_free(x->p_boxes);
    }
    x->p_freeing = 0;
    if (x->p_lines)
        object_free(x->p_lines);
    if (x->p_views)
        object_free(x->p_views);
    if (x->p_varnames)
        object_free(x->p_varnames);
    if (x->p_boxids)
        object_free(x->p_boxids);
    if (x->p_redrawq)
        object_free(x->p_redrawq);
    if (x->p_namechanges)
        object_free(x->p_namechanges);
    sysmem_freeptr(x->p_windowfont);
}

// Hands out a copy of the stored atoms, so the caller's array does not depend on the patcher
// keeping its own.
t_zov_err jpatcher_getarguments(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_object *args = nullptr;
    object_obex_lookup(x, key_arguments(), &args);
    long n = 0;
    t_atom *src = nullptr;
    if (args)
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(args), &n, &src);
    char alloc = 0;
    // At least one atom is requested, so a patcher without arguments still yields an array, with a
    // count of 0. With three arguments, three atoms are requested and copied.
    if (atom_alloc_array(n > 0 ? n : 1, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i)
        (*av)[i] = src[i];
    *ac = n;
    return ERR_NONE;
}

// An empty list stores null in place of an array, which jpatcher_getarguments reads back as zero
// arguments.
t_zov_err jpatcher_setarguments(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    object_obex_store(x, key_arguments(), ac > 0 ? reinterpret_cast<t_object *>(atomarray_new(ac, av)) : nullptr);
    return ERR_NONE;
}

// The shared tail of the getters that answer with one integer: it obtains the atom, fills it and
// sets the count to 1.
t_zov_err answer_long(long *ac, t_atom **av, t_atom_long v)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, v);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err jpatcher_getimprint(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return answer_long(ac, av, jpatcher_get_imprint(&x->p_ob));
}

t_zov_err jpatcher_setimprint(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // Normalised to 0 or 1 on the way in, so setting 5 stores 1. The value lives under an
    // extension key because the record has no field for it.
    object_obex_storelong(x, key_imprint(), atom_getlong(av) ? 1 : 0);
    return ERR_NONE;
}

t_zov_err jpatcher_getcount(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return answer_long(ac, av, linklist_getsize(x->p_boxes));
}

// Counted afresh on every read: boxes change layer without telling the patcher.
t_zov_err jpatcher_getbgcount(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_atom_long n = 0;
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b))
        n += reinterpret_cast<t_jbox *>(b)->b_background ? 1 : 0;
    return answer_long(ac, av, n);
}

void add_offset_attr(t_class *c, const char *name, t_symbol *type, size_t offset)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, nullptr, static_cast<long>(offset)));
}

void add_computed_attr(t_class *c, const char *name, t_symbol *type, long flags, method get, method set)
{
    class_addattr(c, attribute_new(name, type, flags, get, set));
}

// The deferred part of a box notification.
void jpatcher_boxnotify_deferred(t_jpatcher *x, t_symbol *what, short argc, t_atom *argv)
{
    if (argc < 1)
        return;
    auto *box = static_cast<t_jbox *>(atom_getobj(argv));
    if (!box)
        return;
    t_symbol *name = box->b_name;
    bool named = name && name != gensym("");
    // Only a name the table knows is withdrawn. Clients are notified before the key is removed, so
    // one that looks the name up during the notification can still find its box.
    if ((what == gensym("varname_unset") || what == _sym_free) && named && hashtab_hasentry(x->p_varnames, name)) {
        object_notify(x, gensym("varname_unset"), name);
        hashtab_chuckkey(x->p_varnames, name);
    }
    if (what == gensym("varname_set")) {
        if (named)
            hashtab_store(x->p_varnames, name, box);
        // The table is updated in every case, but clients hear of the new name only when
        // p_loadbangserial is nonzero and the patcher is not inside a load.
        bool inload = x->p_constructing & JPATCHER_CONSTRUCTING_IN_LOAD;
        if (named && x->p_loadbangserial != 0 && !inload) {
            t_atom a;
            atom_setsym(&a, name);
            // A second, low-priority deferral: only the name travels in the atom, and the patcher
            // is the target. The unary plus turns the captureless lambda into a plain function
            // pointer that fn_cast can take.
            defer_low(x, fn_cast<method>(+[](t_jpatcher *p, t_symbol *, short, t_atom *v) {
                          object_notify(p, gensym("varname_set"), atom_getsym(v));
                      }),
                      nullptr, 1, &a);
        }
    }
    // Views are told of every kind of notification, not just the naming ones, as a pair of atoms:
    // what happened, then the box.
    t_atom av[2];
    atom_setsym(av, what);
    atom_setobj(av + 1, box);
    long n = linklist_getsize(x->p_views);
    for (long i = 0; i < n; ++i)
        if (auto *view = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
            typedmess(view, _sym_boxnotify, 2, av);
}

}

extern "C" {

void jpatcher_initclass(void)
{
    if (s_jpatcher_class)
        return;
    t_class *c = class_new("jpatcher", fn_cast<method>(jpatcher_new), fn_cast<method>(jpatcher_free),
                           sizeof(t_jpatcher), nullptr, ATOM_VARARGS, 0);
    // Tells the object system where the extension slot sits in the record. The "arguments" and
    // "imprint" values are kept there, so their accessors depend on this offset.
    class_obexoffset_set(c, offsetof(t_jpatcher, p_obex));
    add_offset_attr(c, "textjustification", _sym_char, offsetof(t_jpatcher, p_textjustification));
    add_offset_attr(c, "fileversion", _sym_long, offsetof(t_jpatcher, p_fileversion));
    add_offset_attr(c, "save_frozen_text", _sym_char, offsetof(t_jpatcher, p_save_frozen_text));
    add_computed_attr(c, "imprint", _sym_char, 0, fn_cast<method>(jpatcher_getimprint),
                      fn_cast<method>(jpatcher_setimprint));
    add_computed_attr(c, "arguments", _sym_atom, 0, fn_cast<method>(jpatcher_getarguments),
                      fn_cast<method>(jpatcher_setarguments));
    // This and "bgcount" get no setter, because both are worked out from the box list when read.
    add_computed_attr(c, "count", _sym_long, 0x2, fn_cast<method>(jpatcher_getcount), nullptr);
    add_computed_attr(c, "bgcount", _sym_long, 0x2, fn_cast<method>(jpatcher_getbgcount), nullptr);
    class_addmethod(c, fn_cast<method>(+[](t_jpatcher *x) -> void * { return x->p_assoc; }), "getassoc",
                    ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_jpatcher_class = c;
}

// Inserts at the head, so walking from jpatcher_get_firstobject meets the newest box first: after
// linking A, B and C the order is C, B, A.
void jpatcher_linkbox(t_object *patcher, t_object *box)
{
    if (t_jpatcher *x = as_patcher(patcher))
        linklist_insertindex(x->p_boxes, box, 0);
}

// Takes the box out of the list and the id table but leaves p_varnames alone; names are withdrawn
// by the deferred notification. While the patcher frees its boxes it does nothing.
void jpatcher_unlinkbox(t_object *patcher, t_object *box)
{
    t_jpatcher *x = as_patcher(patcher);
    if (!x || x->p_freeing)
        return;
    t_atom_long i = linklist_objptr2index(x->p_boxes, box);
    if (i >= 0)
        linklist_chuckindex(x->p_boxes, i);
    if (t_symbol *id = reinterpret_cast<t_jbox *>(box)->b_id) {
        void *held = nullptr;
        // The entry is dropped only if it points to this box, so another box that is registered
        // under the same id keeps its entry.
        if (hashtab_lookup(x->p_boxids, id, &held) == ERR_NONE && held == box)
            hashtab_chuckkey(x->p_boxids, id);
    }
}

t_object *jpatcher_get_firstobject(t_object *patcher)
{
    t_jpatcher *x = as_patcher(patcher);
    return x ? static_cast<t_object *>(linklist_getindex(x->p_boxes, 0)) : nullptr;
}

// Finds the list through the box's own b_patcher, so a box without a patcher ends the walk. At the
// end of the list next keeps its initial null.
t_object *jbox_get_nextobject(t_object *box)
{
    t_jpatcher *x = box ? as_patcher(reinterpret_cast<t_jbox *>(box)->b_patcher) : nullptr;
    if (!x)
        return nullptr;
    void *next = nullptr;
    linklist_next(x->p_boxes, box, &next);
    return static_cast<t_object *>(next);
}

// Counts up until an id is free. With no prefix and a counter of 1 it tries "obj-1", then "obj-2"
// if a box already has that; with the prefix "a" it tries "obj-a-1".
t_symbol *jpatcher_newobjid(t_object *patcher)
{
    t_jpatcher *x = as_patcher(patcher);
    if (!x)
        return nullptr;
    char buf[256];
    for (;;) {
        // The counter advances even when the id turns out to be taken, so two calls in a row give
        // different ids although nothing is reserved in the table.
        t_atom_long n = x->p_nextboxid++;
        if (x->p_boxidprefix && x->p_boxidprefix->s_name[0])
            std::snprintf(buf, sizeof(buf), "obj-%s-%lld", x->p_boxidprefix->s_name, n);
        else
            std::snprintf(buf, sizeof(buf), "obj-%lld", n);
        t_symbol *id = gensym(buf);
        if (!jpatcher_getboxfromid(patcher, id))
            return id;
    }
}

// p_boxids works as a cache filled on demand: a miss walks the box list and stores what it finds.
// A hit is returned without looking at b_id again, so an entry has to go when its box is unlinked.
t_object *jpatcher_getboxfromid(t_object *patcher, t_symbol *id)
{
    t_jpatcher *x = as_patcher(patcher);
    if (!x || !id)
        return nullptr;
    void *held = nullptr;
    if (hashtab_lookup(x->p_boxids, id, &held) == ERR_NONE && held)
        return static_cast<t_object *>(held);
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (reinterpret_cast<t_jbox *>(b)->b_id == id) {
            hashtab_store(x->p_boxids, id, b);
            return b;
        }
    return nullptr;
}

// Reads only the name table, with no walk over the boxes, so a new name is found once the deferred
// "varname_set" handler has stored it.
t_object *jpatcher_getnamedbox(t_object *patcher, t_symbol *name)
{
    t_jpatcher *x = as_patcher(patcher);
    void *held = nullptr;
    if (!x || !name || hashtab_lookup(x->p_varnames, name, &held) != ERR_NONE)
        return nullptr;
    return static_cast<t_object *>(held);
}

// Records a rename as old name to new name, and only while p_namechanges exists; otherwise the
// call has no effect.
void jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname)
{
    t_jpatcher *x = as_patcher(patcher);
    if (x && x->p_namechanges && oldname && newname)
        dictionary_appendsym(x->p_namechanges, oldname, newname);
}

// The box is looked up under the key "#B" in the object's own extension data, so the patcher
// argument plays no part. An object without that entry gives null.
t_object *jpatcher_getjboxfromobj(t_object *, t_object *obj)
{
    t_object *box = nullptr;
    if (obj)
        object_obex_lookup(obj, gensym("#B"), &box);
    return box;
}

// Null means the dictionary bound to the symbol "#PD". With no dictionary at all the answer is 1,
// but a dictionary that lacks "appversion", or whose "appversion" lacks "modernui", gives 0.
long jpatcher_dictionary_modernui(t_dictionary *d)
{
    if (!d) {
        d = static_cast<t_dictionary *>(gensym("#PD")->s_thing);
        if (!d)
            return 1;
    }
    t_object *appversion = nullptr;
    if (dictionary_getdictionary(d, gensym("appversion"), &appversion) != ERR_NONE || !appversion)
        return 0;
    t_atom_long v = 0;
    dictionary_getdeflong(reinterpret_cast<t_dictionary *>(appversion), gensym("modernui"), &v, 0);
    return static_cast<long>(v);
}

void jpatcher_boxnotify(t_object *patcher, t_object *box, t_symbol *what)
{
    t_jpatcher *x = as_patcher(patcher);
    if (!x || !box || !what)
        return;
    t_atom a;
    atom_setobj(&a, box);
    defer(x, fn_cast<method>(jpatcher_boxnotify_deferred), what, 1, &a);
}

// Without a patcher, this and the two getters after it fall back to fixed values. "Arial" and 12
// repeat those in jpatcher_initdefaults, so change them together.
t_symbol *jpatcher_get_default_fontname(t_object *patcher)
{
    t_jpatcher *x = as_patcher(patcher);
    return x ? x->p_fontname : gensym("Arial");
}

double jpatcher_get_default_fontsize(t_object *patcher)
{
    t_jpatcher *x = as_patcher(patcher);
    return x ? x->p_fontsize : 12.0;
}

long jpatcher_get_default_fontface(t_object *patcher)
{
    t_jpatcher *x = as_patcher(patcher);
    return x ? x->p_fontface : 0;
}

t_object *jpatcher_get_box_loadsafe(t_object *patcher)
{
    t_jpatcher *x = as_patcher(patcher);
    return x ? x->p_box : nullptr;
}

long jpatcher_get_imprint(t_object *patcher)
{
    t_atom_long v = 0;
    if (as_patcher(patcher))
        object_obex_lookuplong(patcher, key_imprint(), &v);
    return v ? 1 : 0;
}

// Does the text layout that was put off until the box is first shown. The mark is cleared first,
// so later calls return at once unless it is set again.
void jpatcher_update_box_before_vis(t_object *box)
{
    auto *b = reinterpret_cast<t_jbox *>(box);
    if (!b || !(b->b_mark & JBOX_MARK_DEFERRED_LAYOUT))
        return;
    b->b_mark &= ~JBOX_MARK_DEFERRED_LAYOUT;
    t_object *info = nullptr;
    object_obex_lookup(b, gensym("boxtextinfo"), &info);
    if (!info)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(info), &ac, &av);
    // The array holds up to three numbers, and missing ones count as 0. With 1, 3, 2 the box gets
    // "bfixwidth", its patching rectangle is relined to 3 lines and, if it is in the presentation,
    // that rectangle to 2.
    t_atom_long fixwidth = ac > 0 ? atom_getlong(av) : 0;
    t_atom_long linecount = ac > 1 ? atom_getlong(av + 1) : 0;
    t_atom_long presentation_linecount = ac > 2 ? atom_getlong(av + 2) : 0;
    // The numbers are copied out before this, since av points into the array whose entry is being
    // cleared.
    object_obex_store(b, gensym("boxtextinfo"), nullptr);
    if (fixwidth)
        object_method(b, gensym("bfixwidth"));
    if (!b->b_growboth) {
        jbox_reline(b, _sym_patching_rect, static_cast<long>(linecount));
        if (b->b_presentation)
            jbox_reline(b, _sym_presentation_rect, static_cast<long>(presentation_linecount));
    }
    jbox_validaterects(b);
}

// There are no cords here, so no pair of boxes has one between them.
t_object *jpatcher_getpatchline(t_object *, t_object *, long, t_object *, long)
{
    return nullptr;
}

void jpatcher_applytolines(t_object *, method, void *) {}

}
