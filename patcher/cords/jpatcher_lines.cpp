// The patcher's side of patch cords: "connect", "disconnect", "fasten",
// "lcolor" and the functions that find, update and free its cords.
#include "patcher/cords/jpatchline.h"
#include "patcher/record/jpatcher_boxindex.h"
#include "patcher/cords/jpatcher_cordindex.h"
#include "patcher/record/jpatcher_internal.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "zov/attr.h"
#include "zov/boxcolor.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

// Finds, makes, recolours and removes the cords of a patcher and answers its cord messages. A cord
// is selected by source box, outlet number, destination box and inlet number, with ports counted
// from zero. The connect paths go through jpatcher_doconnectobj, which refuses duplicates and
// records the new cord in p_lastline, and "fasten" and "lcolor" then act on that record. Bulk work
// goes through jpatcher_applytolines, which walks a copy of the list, so that a callback can free
// the cord it is handed.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

std::vector<t_jpatchline *> cords_of(t_jpatcher *x)
{
    return jpatcher_cords_of(x);
}

// Matches on boxes, not on the objects inside them; jpatcher_linefromobjects does the latter. Two
// null ports or numbers out of range need no special care here, since they simply match no cord.
t_jpatchline *find_line(t_jpatcher *x, t_object *src, long out, t_object *dst, long in)
{
    // Asked before every cord a load makes: the list is searched in place,
    // not copied for each.
    struct ends {
        t_object *src;
        long out;
        t_object *dst;
        long in;
    } e{src, out, dst, in};
    // The leading plus turns the lambda into a plain function pointer, which fn_cast needs. For
    // the same reason it captures nothing, and the four values travel through the pointer to e.
    auto same = +[](void *item, ends *e) -> long {
        t_jpatchline *l = jpatchline_cast(static_cast<t_object *>(item));
        // An item that is not a cord casts to null and counts as no match.
        return l && l->l_box1 == e->src && l->l_outletnum == e->out && l->l_box2 == e->dst && l->l_inletnum == e->in;
    };
    void *found = nullptr;
    if (!x || !x->p_lines)
        return nullptr;
    linklist_findfirst(x->p_lines, &found, fn_cast<method>(same), &e);
    return static_cast<t_jpatchline *>(found);
}

// Whether the patcher holds the cord already. A plugged-in cord is its
// outlet's connection to its inlet, so a pair not connected needs no walk
// over every cord, unless the patcher holds disabled cords (which leave
// their outlet's list) or a box has not made that port.
bool has_line(t_jpatcher *x, t_object *src, long out, t_object *dst, long in)
{
    void *outlet = jbox_getoutlet(reinterpret_cast<t_jbox *>(src), out);
    void *inlet = jbox_getinlet(reinterpret_cast<t_jbox *>(dst), in);
    // A negative order means the outlet's list lacks this inlet. One disabled cord anywhere in the
    // patcher turns the shortcut off, because its ports would look unconnected here although the
    // cord exists.
    if (outlet && inlet && !x->p_disabledlines && outlet_getorder(outlet, inlet) < 0)
        return false;
    return find_line(x, src, out, dst, in) != nullptr;
}

// Goes through the attribute and not the field, so the cord's own setter decides whether this
// counts as a colour of its own and sends the notification.
void set_color(t_object *cord, const t_jrgba &c)
{
    t_atom a[4];
    atom_setfloat(a, c.red);
    atom_setfloat(a + 1, c.green);
    atom_setfloat(a + 2, c.blue);
    atom_setfloat(a + 3, c.alpha);
    object_attr_setvalueof(cord, sym("patchlinecolor"), 4, a);
}

void set_hidden(t_object *cord)
{
    t_atom a;
    atom_setlong(&a, 1);
    object_attr_setvalueof(cord, sym("hidden"), 1, &a);
}

// A box argument of "connect": a box object, or a position in `boxes`.
t_object *connect_box(t_jpatcher *x, const t_atom *a)
{
    if (atom_gettype(a) == ATOM_OBJECT)
        return static_cast<t_object *>(atom_getobj(a));
    if (atom_gettype(a) == ATOM_LONG)
        return jpatcher_boxat(x, atom_getlong(a));
    return nullptr;
}

// Checks only the types: each box may be an object or a number, each port must be an integer.
// Whether a box position or port exists is found out later.
bool four_args(long argc, t_atom *argv)
{
    return argc >= 4 && argv && atom_gettype(argv + 1) == ATOM_LONG && atom_gettype(argv + 3) == ATOM_LONG &&
           (atom_gettype(argv) == ATOM_OBJECT || atom_gettype(argv) == ATOM_LONG) &&
           (atom_gettype(argv + 2) == ATOM_OBJECT || atom_gettype(argv + 2) == ATOM_LONG);
}

// Takes four values for a plain cord, or a fifth for its look. A negative fifth hides the cord, 0
// leaves its colour alone, and a positive one is a colour counted from 1: a value of 3 reaches
// jpatcher_connectobj as color 3, which looks up palette index 2. Answers 0 when a cord was made
// and -1 otherwise.
long jpatcher_connect(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (!four_args(argc, argv) || (argc >= 5 && atom_gettype(argv + 4) != ATOM_LONG)) {
        object_post(x, "patcher: connect: invalid arguments");
        return -1;
    }
    t_object *src = connect_box(x, argv), *dst = connect_box(x, argv + 2);
    long out = static_cast<long>(atom_getlong(argv + 1)), in = static_cast<long>(atom_getlong(argv + 3));
    if (argc == 4) {
        t_object *cord = jpatcher_doconnectobj(&x->p_ob, src, out, dst, in);
        if (!cord)
            return -1;
        // The patcher's p_hiddennext is honoured in this four-value form only; with a fifth value,
        // that value decides.
        if (x->p_hiddennext)
            set_hidden(cord);
        return 0;
    }
    auto n = static_cast<short>(atom_getlong(argv + 4));
    if (n < 0)
        return jpatcher_connectobj(&x->p_ob, src, out, dst, in, 0, 0, 1);
    return jpatcher_connectobj(&x->p_ob, src, out, dst, in, 0, n, 0);
}

// The four values that select a cord: boxes as objects only.
t_jpatchline *selected_line(t_jpatcher *x, long argc, t_atom *argv)
{
    if (!x->p_lines || argc < 4 || !argv)
        return nullptr;
    auto *src = static_cast<t_object *>(atom_getobj(argv));
    auto *dst = static_cast<t_object *>(atom_getobj(argv + 2));
    return find_line(x, src, static_cast<long>(atom_getlong(argv + 1)), dst, static_cast<long>(atom_getlong(argv + 3)));
}

// Freeing the cord is the whole disconnection: its free method unplugs it, tells the patcher and
// takes it off the list.
long jpatcher_disconnect(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    t_jpatchline *l = selected_line(x, argc, argv);
    if (!l)
        return -1;
    object_free(l);
    return 0;
}

long jpatcher_sendpatchline(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    // The message name must be the fifth value. What follows it becomes the arguments, so seven
    // values send a message with two.
    if (argc < 5 || atom_gettype(argv + 4) != ATOM_SYMBOL)
        return -1;
    t_jpatchline *l = selected_line(x, argc, argv);
    if (!l)
        return -1;
    typedmess(&l->l_ob, atom_getsym(argv + 4), static_cast<short>(argc - 5), argv + 5);
    return 0;
}

// Makes a cord from a dictionary holding a "patchline" dictionary. The answer is 0 even when no
// cord could be made; the caller learns that from the null object in rv. Unlike
// jpatcher_doconnectobj, it leaves p_lastline as it was.
long jpatcher_newpatchline(t_jpatcher *x, t_symbol *, long argc, t_atom *argv, t_atom *rv)
{
    t_object *cord = nullptr;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_object *line = nullptr;
    if (d && dictionary_getdictionary(d, sym("patchline"), &line) == ERR_NONE && line) {
        t_atom av[2];
        atom_setobj(av, x);
        atom_setobj(av + 1, line);
        cord = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatchline"), 2, av));
    }
    if (rv)
        atom_setobj(rv, cord);
    return 0;
}

long jpatcher_fasten(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    // Cleared first, so the midpoints below cannot land on a cord from an earlier call.
    x->p_lastline = nullptr;
    // At most four values are passed on; a fifth here is the first midpoint coordinate and would
    // be taken for a colour.
    if (jpatcher_connect(x, s, argc < 4 ? argc : 4, argv) != 0 || !x->p_lastline)
        return -1;
    // Midpoints come in x, y pairs, and an odd last value is dropped: with 9 values, 5 follow the
    // ends and (5 / 2) * 2 = 4 are used.
    long n = (argc - 4) / 2 * 2;
    if (n <= 0)
        return 0;
    std::vector<t_atom> points(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        atom_setfloat(&points[static_cast<size_t>(i)], static_cast<double>(atom_getlong(argv + 4 + i)));
    object_attr_setvalueof(x->p_lastline, sym("midpoints"), n, points.data());
    return 0;
}

// Colours the last cord made. Here n is the palette index itself, so 2 looks up index 2, while a
// fifth "connect" value of 2 looks up index 1. Zero and below give the patcher's default, and 1 is
// a fixed grey.
void jpatcher_lcolor(t_jpatcher *x, long n)
{
    if (!x->p_lastline)
        return;
    t_jrgba c;
    if (n == 1)
        c = {0.6667, 0.6667, 0.6667, 1.0};
    else if (n <= 0)
        c = x->p_default_plcolor;
    else
        set_jrgba_from_boxcolor_index(n, &c);
    set_color(x->p_lastline, c);
}

long jpatcher_getlinecount(t_jpatcher *x)
{
    return static_cast<long>(x->p_linecount);
}

void *jpatcher_linefromobjects_method(t_jpatcher *x, t_object *src, t_object *dst, long out, long in)
{
    return jpatcher_linefromobjects(&x->p_ob, src, dst, out, in);
}

void jpatcher_applytolines_method(t_jpatcher *x, method fn, void *a, void *b, void *c)
{
    jpatcher_applytolines(&x->p_ob, fn, a, b, c);
}

// Frees the cords plugged into one port and, with flag and a box, the port as well. The cords go
// first because unplugging uses their port pointers, which would dangle once the port is freed.
long jpatcher_freelinesconnectedto(t_jpatcher *x, t_object *box, long flag, t_object *port)
{
    t_atom a;
    atom_setobj(&a, port);
    // The port travels in an atom as the third argument, where jpatcher_freelineifattached looks
    // for it.
    jpatcher_applytolines(&x->p_ob, fn_cast<method>(jpatcher_freelineifattached), nullptr, nullptr, &a);
    if (flag && box) {
        object_free(port);
        jbox_io(reinterpret_cast<t_jbox *>(box));
        // Ports behind the freed one have moved down, so the box's remaining cords look up their
        // numbers again.
        jpatcher_update_cords_at(x, box);
        jpatcher_boxnotify(&x->p_ob, box, sym("inletoutlet"));
        jbox_redraw(reinterpret_cast<t_jbox *>(box));
    }
    return 0;
}

}

// Builds a new vector on each call, which stays valid while cords are linked or freed, though a
// freed cord's pointer in it does not. Items that are not cords are left out.
std::vector<t_jpatchline *> jpatcher_cords_of(t_jpatcher *x)
{
    std::vector<t_jpatchline *> out;
    for (t_object *o : jpatcher_list_items<t_object>(x ? x->p_lines : nullptr))
        if (t_jpatchline *l = jpatchline_cast(o))
            out.push_back(l);
    return out;
}

void jpatcher_freelines_of_box(t_jpatcher *x, t_object *box)
{
    jpatcher_applytolines(&x->p_ob, fn_cast<method>(jpatcher_freeifconnected_func), box, nullptr, nullptr);
}

// The VARARGS methods take the symbol, count and atoms; the ATOM_PRIVATE ones are called with the
// C arguments of their functions, so changing such a signature changes its callers too.
void jpatcher_linemethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_newpatchline), "newpatchline", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_connect), "connect", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_disconnect), "disconnect", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_sendpatchline), "sendpatchline", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_freelinesconnectedto), "freelinesconnectedto", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_fasten), "fasten", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_lcolor), "lcolor", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_getlinecount), "getlinecount", 0);
    class_addmethod(c, fn_cast<method>(jpatcher_linefromobjects_method), "linefromobjects", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_applytolines_method), "applytolines", ATOM_PRIVATE, 0);
}

extern "C" {

// Answers null for a patcher, box or source that is missing, and for a cord that exists already.
// p_lastline changes only on success.
t_object *jpatcher_doconnectobj(t_object *patcher, t_object *src, long out, t_object *dst, long in)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !src || !dst || has_line(x, src, out, dst, in))
        return nullptr;
    t_atom av[5];
    atom_setobj(av, x);
    atom_setobj(av + 1, src);
    atom_setlong(av + 2, out);
    atom_setobj(av + 3, dst);
    atom_setlong(av + 4, in);
    auto *cord = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatchline"), 5, av));
    if (cord)
        x->p_lastline = cord;
    return cord;
}

// A color of 0 means none given, so palette indexes are shifted by one: 1 stands for index 0.
long jpatcher_connectobj(t_object *patcher, t_object *src, long out, t_object *dst, long in, long, short color,
                         short hidden)
{
    t_object *cord = jpatcher_doconnectobj(patcher, src, out, dst, in);
    if (!cord)
        return -1;
    if (color != 0) {
        t_jrgba c;
        set_jrgba_from_boxcolor_index(color - 1, &c);
        set_color(cord, c);
    }
    if (hidden)
        set_hidden(cord);
    return 0;
}

long jpatcher_connectobj_withlineformat(t_object *patcher, t_object *src, long out, t_object *dst, long in,
                                        t_dictionary *format)
{
    t_object *cord = jpatcher_doconnectobj(patcher, src, out, dst, in);
    if (!cord)
        return -1;
    if (format)
        jpatchline_applyformatting(jpatchline_cast(cord), format);
    return 0;
}

t_object *jpatcher_getpatchline(t_object *patcher, t_object *src, long out, t_object *dst, long in)
{
    t_jpatchline *l = find_line(jpatcher_cast(patcher), src, out, dst, in);
    return l ? &l->l_ob : nullptr;
}

// Compares the objects inside the boxes, and takes both objects before both port numbers, unlike
// jpatcher_getpatchline. A cord lacking an end is passed over.
t_object *jpatcher_linefromobjects(t_object *patcher, t_object *src, t_object *dst, long out, long in)
{
    for (t_jpatchline *l : cords_of(jpatcher_cast(patcher)))
        if (l->l_box1 && l->l_box2 && jbox_getobject(l->l_box1) == src && jbox_getobject(l->l_box2) == dst &&
            l->l_outletnum == out && l->l_inletnum == in)
            return &l->l_ob;
    return nullptr;
}

void jpatcher_applytolines(t_object *patcher, method fn, void *a, void *b, void *c)
{
    if (!fn)
        return;
    // The callback may free the cord it was given, but no other, since later pointers in this copy
    // would then dangle.
    for (t_jpatchline *l : cords_of(jpatcher_cast(patcher)))
        fn_cast<void (*)(t_jpatchline *, void *, void *, void *)>(fn)(l, a, b, c);
}

// Only announces a change; port numbers, order and paths are not worked out again.
void jpatcher_updatelines(t_object *patcher)
{
    for (t_jpatchline *l : cords_of(jpatcher_cast(patcher)))
        jpatcher_linenotify(patcher, &l->l_ob, sym("linechanged"));
}

}
