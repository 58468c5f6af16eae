// The preset box's messages: recall by number, name and weight, store,
// clear, names, files, dump and the notifications it listens to.
#include "parameters/preset/jpreset_class.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cmath>
#include <cstdio>

// Turns the box's messages into work on its own bank or, when linked, on the storage object. Whole
// numbers and names go through recall_reported, while fractions and weight lists blend slots once
// settle has bound loaded entries and drop_gone has let go of dead objects. File messages are
// forwarded to a linked object, or deferred to the functions declared here. Notifications pass
// through the link, the nodes and the box in turn, and add_messages binds the handlers to the
// class.
void jpreset_doread(t_jpreset *x, t_symbol *s, long ac, t_atom *av);
void jpreset_dowrite(t_jpreset *x, t_symbol *s, long ac, t_atom *av);
void jpreset_dump(t_jpreset *x);
void jpreset_debug(t_jpreset *x, t_atom_long on);
void jpreset_rebind_renamed(t_jpreset *x);

namespace {

using namespace zov_preset;

// The most jpreset_assist writes, terminator included, so the caller's buffer must hold at least
// this many bytes.
constexpr size_t k_assist_limit = 500;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Repeats the current slot without reporting its number; with no current slot it does nothing.
void jpreset_bang(t_jpreset *x)
{
    if (x->bank->current > 0)
        recall_reported(x, static_cast<long>(x->bank->current), false);
}

void jpreset_int(t_jpreset *x, t_atom_long n)
{
    recall_reported(x, static_cast<long>(n), true);
}

// Blends two neighbouring slots by the fraction: 2.25 takes slot 2 at 0.75 and slot 3 at 0.25. A
// whole value such as 3.0 is an ordinary, reported recall.
void jpreset_float(t_jpreset *x, double v)
{
    double whole = std::trunc(v);
    if (v - whole == 0) {
        recall_reported(x, static_cast<long>(whole), true);
        return;
    }
    // Comes before the slots are looked up, so that pending entries take part in the blend.
    settle(x);
    long a = static_cast<long>(whole), b = static_cast<long>(std::trunc(v + 1));
    slot *sa = x->bank->at(a), *sb = x->bank->at(b);
    // Values below 1 have no lower slot: 0.5 gives a = 0 and is dropped.
    if (a <= 0 || b <= 0 || x->bank->busy || !sa)
        return;
    drop_gone(x, a);
    if (sb)
        drop_gone(x, b);
    t_object *st = storage(x);
    if (!st || !sb) {
        // Without an upper slot there is nothing to blend with, so the lower one is recalled
        // alone: with three slots, 3.5 recalls slot 3.
        if (!sb) {
            recall_reported(x, a, false);
            return;
        }
        x->bank->interpolate(a, b, v - whole);
    } else {
        // The storage object does the blending; the weights set below only let this box show it.
        object_method_float(st, sym("float"), a + (v - whole), nullptr);
        // Zeroed first, or slots from an earlier blend would keep their weights.
        for (long n = 1; n <= x->bank->count(); ++n)
            x->bank->at(n)->weight = 0;
        sa->weight = 1 - (v - whole);
        sb->weight = v - whole;
        x->bank->weights_shown = 1;
    }
    redraw(x);
}

// Each value names a slot by its whole part and carries the weight in its fraction, so 2.7 is slot
// 2 at 0.7.
void recall_multi(t_jpreset *x, long ac, t_atom *av)
{
    if (x->bank->busy)
        return;
    settle(x);
    for (long j = 0; j < ac; ++j) {
        // Only existing slots are tidied; zero, negative and unknown numbers are passed over here.
        long n = static_cast<long>(std::trunc(atom_getfloat(av + j)));
        if (n > 0 && x->bank->at(n))
            drop_gone(x, n);
    }
    if (t_object *st = storage(x)) {
        // With a link the object does the recalling, and the box's bank is just handed the same
        // atoms.
        object_method_typed(st, sym("recallmulti"), ac, av, nullptr);
        x->bank->set_multigains(ac, av);
    } else {
        x->bank->recall_multi(ac, av);
    }
    redraw(x);
}

void jpreset_recallmulti(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    recall_multi(x, ac, av);
}

// From a node object sending its weights: value i is slot i's weight,
// kept just under 1 so that it stays inside slot i.
void jpreset_list(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    // A list that does not come from a node object acts as a bang, and its values are ignored.
    if (!node_source(x)) {
        jpreset_bang(x);
        return;
    }
    std::vector<t_atom> weighted(static_cast<size_t>(ac > 0 ? ac : 0));
    // The weights 0.5 and 1.0 become 1.49995 and 2.9999. Without the factor the second would be
    // 3.0, which names slot 3.
    for (long i = 0; i < ac; ++i)
        atom_setfloat(&weighted[static_cast<size_t>(i)], static_cast<double>(i + 1) + atom_getfloat(av + i) * 0.9999);
    recall_multi(x, ac, weighted.data());
}

// Takes any other symbol as a slot name. Symbols are compared by pointer; the first of several
// equal names wins, and an unknown name is ignored.
void jpreset_anything(t_jpreset *x, t_symbol *s, long, t_atom *)
{
    for (long n = 1; n <= x->bank->count(); ++n)
        if (x->bank->at(n)->name == s) {
            recall_reported(x, n, true);
            return;
        }
}

// A missing number is passed as 0, and a second atom that is not a symbol as no name.
void jpreset_store(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    long n = ac > 0 ? static_cast<long>(atom_getlong(av)) : 0;
    t_symbol *name = ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : nullptr;
    store(x, n, name);
}

void jpreset_clear(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    clear(x, ac > 0 ? static_cast<long>(atom_getlong(av)) : 0);
}

void jpreset_clearall(t_jpreset *x)
{
    clear_all(x);
}

// Needs exactly a whole number and a symbol, and anything else is ignored. Slot 0 stands for the
// current slot.
void jpreset_setname(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    if (ac != 2 || atom_gettype(av) != ATOM_LONG || atom_gettype(av + 1) != ATOM_SYMBOL)
        return;
    long n = static_cast<long>(atom_getlong(av));
    if (n < -1 || n > k_slot_limit)
        return;
    if (n == 0) {
        // With nothing current, slot 1 becomes current and remains so after the call.
        if (x->bank->current <= 0)
            x->bank->current = 1;
        n = static_cast<long>(x->bank->current);
    }
    slot *s = x->bank->at(n);
    // Naming does not create a slot, so a number without one changes nothing.
    if (!s)
        return;
    s->name = atom_getsym(av + 1);
    redraw(x);
    refresh_peers(x);
}

// With a link the storage object reads and writes its own files.
void jpreset_read(t_jpreset *x, t_symbol *s, long ac, t_atom *av)
{
    if (t_object *st = storage(x))
        object_method_typed(st, s, ac, av, nullptr);
    else
        defer(x, fn_cast<method>(jpreset_doread), s, static_cast<short>(ac), av);
}

void jpreset_write(t_jpreset *x, t_symbol *s, long ac, t_atom *av)
{
    if (t_object *st = storage(x))
        object_method_typed(st, s, ac, av, nullptr);
    else
        defer(x, fn_cast<method>(jpreset_dowrite), s, static_cast<short>(ac), av);
}

// Kept for the next read, which narrows its file search by the first four characters.
void jpreset_name(t_jpreset *x, t_symbol *s)
{
    x->file_type = s;
}

// The patcher's boxes exist by now, so entries waiting for their objects can be bound.
void jpreset_loadbang(t_jpreset *x)
{
    settle(x);
}

void jpreset_jsave(t_jpreset *x, t_dictionary *d)
{
    save_slots(x, d);
}

void jpreset_patchlineupdate(t_jpreset *x, t_object *, long change, t_object *src, long outlet, t_object *dst,
                             long inlet)
{
    // Only cables into the first inlet matter here. Cables leaving this box have another dst and
    // pass whatever inlet they reach.
    if (dst == &x->box.b_ob && inlet != 0)
        return;
    patchline_update(x, change, src, outlet, dst);
}

void jpreset_notify(t_jpreset *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // A rename in the observed patcher only needs entries bound again, and goes no further than
    // this.
    if (msg == _sym_name_changed && sender == x->observed) {
        jpreset_rebind_renamed(x);
        return;
    }
    // The link handler ignores senders other than its own object or box, so the message can go on
    // to the others.
    storage_notify(x, msg, sender);
    node_notify(x, msg, sender, data);
    jbox_notify(&x->box, s, msg, sender, data);
}

void jpreset_assist(t_jpreset *, void *, long side, long index, char *text)
{
    static const char *const outlets[] = {
        "Connect to Objects to Include in a Preset", "Preset Number When Recalled",
        "Connect to Objects to Exclude From a Preset", "Preset Number When Stored",
        "Connect to Object to Capture Attributes"};
    // An outlet index out of range gives an empty text.
    const char *what = side == 1 ? "Store or Recall Presets" : index >= 0 && index < 5 ? outlets[index] : "";
    std::snprintf(text, k_assist_limit, "%s", side == 1 ? what : str_tr(what));
}

// Old text: the rectangle, with the sizes of the old box.
long jpreset_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv)
{
    if (!d)
        return 0;
    t_atom rect[4];
    // Missing numbers become 0: the arguments 10 20 80 give the rectangle 10 20 80 0.
    for (long i = 0; i < 4; ++i)
        atom_setfloat(rect + i, i < argc && argv ? atom_getfloat(argv + i) : 0.0);
    dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
    dictionary_appendlong(d, sym("bubblesize"), 8);
    dictionary_appendlong(d, sym("margin"), 4);
    dictionary_appendlong(d, sym("spacing"), 2);
    return 1;
}

}

namespace zov_preset {

// fn_cast hides each handler's signature from the compiler, so the argument types listed here must
// be kept in step with the function by hand. Handlers with ATOM_VARARGS take the symbol, the count
// and the atoms.
void add_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpreset_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(jpreset_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(jpreset_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(jpreset_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_recallmulti), "recallmulti", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_store), "store", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_setname), "setname", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_clear), "clear", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_clearall), "clearall", 0);
    class_addmethod(c, fn_cast<method>(jpreset_read), "read", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_write), "write", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jpreset_name), "name", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(jpreset_dump), "dump", 0);
    class_addmethod(c, fn_cast<method>(jpreset_debug), "debug", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(jpreset_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_jsave), "jsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_loadbang), "loadbang", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpreset_stdargs), "stdargs", ATOM_PRIVATE, 0);
    // Both messages still work; they are only flagged as undocumented, and a message whose method
    // object is not found is skipped.
    for (const char *hidden : {"dump", "debug"})
        if (t_object *m = class_getmethod_object(c, sym(hidden)))
            object_addattr(m, attribute_new_long("undocumented", _sym_long, 0, 1));
}

}
