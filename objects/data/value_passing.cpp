// How arrays and strings arrive at value-processing objects: the class and
// instance set-up, incoming messages by kind, the atom procedures, the
// input and output slots with their locks, and the atom caches.
#include "objects/data/value_kind.h"
#include "zov/dataobj.h"

#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet_atoms.h"

#include <atomic>
#include <cstring>
#include <mutex>

using namespace dataobj;

namespace {

// Turns incoming messages into stored array or string values and passes results on, for classes
// set up through the functions below. The message methods funnel into arrayobj_setatoms or
// stringobj_setatoms, which tidy the atoms and call the class's own "atomproc" or a default. The
// defaults store the value in the slot of the receiving inlet and then send "bang" for inlet 0.
// The slots and one mutex hang on the object under fixed keys and are looked up there by each
// function. The class set-up must come before the object set-up and the locking, because unlocking
// reads the slot counts kept on the class.
constexpr long kTable = 16;
// A lock table has 16 entries, with inputs at 0 to 7 and outputs at 8 to 15, so output 1 sits at
// table[9]. The lock and unlock functions must agree on this split. Slots with index 8 or above
// get no entry and are not locked.
constexpr long kOutBase = 8;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A lent work buffer. Lending is a plain flag, never a recursive lock: a
// second borrower, a re-entrant one on the same thread too, gets a private
// buffer instead of the one already lent.
struct t_atomcache {
    t_object ob;
    // Allocated apart with new, because object_alloc is given a class and a size and cannot run
    // the constructor of a C++ atomic.
    std::atomic<bool> *lent;
    t_atom *buffer;
    // Counted in atoms, not bytes, and 0 until the first acquire.
    long capacity;
};

struct t_slot {
    t_object ob;
    // A plain back pointer; the slot neither retains nor frees its owner.
    t_object *owner;
    long index;
    t_object *value; // atom array or string
    // Also tells slot_free how to dispose of the value: a named value is registered and gets
    // released, an unnamed one gets freed.
    t_symbol *name;  // output slots only
    // Set just for input slots above 0, since inlet 0 is the object's own.
    void *proxy;
    void *outlet;
};

t_class *s_atomcache_class;
t_class *s_array_in_class;
t_class *s_array_out_class;
t_class *s_string_in_class;
t_class *s_string_out_class;

void atomcache_free(t_atomcache *x)
{
    sysmem_freeptr(x->buffer);
    delete x->lent;
}

void *atomcache_new()
{
    auto *x = static_cast<t_atomcache *>(object_alloc(s_atomcache_class));
    if (x) {
        x->lent = new std::atomic<bool>(false);
        x->buffer = nullptr;
        x->capacity = 0;
    }
    return x;
}

// Relies on object_alloc handing out zeroed memory, as slot_new leaves the name and proxy of some
// slots unset. The outlet is not freed here.
void slot_free(t_slot *x)
{
    if (x->proxy)
        object_free(x->proxy);
    if (x->value) {
        if (x->name)
            object_release(x->value);
        else
            object_free(x->value);
    }
}

bool is_string_slot(t_class *c)
{
    return c == s_string_in_class || c == s_string_out_class;
}

// Builds the slot with an empty value in place, so a processing object can lock and read an inlet
// that has received nothing yet. The slot classes must exist already, because the class pointer
// also decides between string and array.
t_slot *slot_new(t_class *c, t_object *owner, long index, bool output)
{
    auto *x = static_cast<t_slot *>(object_alloc(c));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->index = index < 0 ? 0 : index;
    t_object *v = is_string_slot(c) ? &string_new_lock("")->s_obj
                                    : reinterpret_cast<t_object *>(atomarray_newflags(0, nullptr, 3));
    if (output) {
        x->name = symbol_unique();
        // The value kept is the one object_register returns, which need not be the pointer passed
        // in. The unique name keeps outputs of different objects apart in the name space.
        v = static_cast<t_object *>(object_register(is_string_slot(c) ? _sym_string : sym_array(), x->name, v));
        x->outlet = outlet_new(owner, nullptr);
    } else if (x->index > 0) {
        x->proxy = proxy_new(owner, x->index, nullptr);
    }
    x->value = v;
    return x;
}

// Runs its body once per process, even when several threads arrive together; later callers wait
// until the classes exist. The public set-up functions call it first, so no caller needs to know
// about the order.
void support_init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_atomcache_class = class_new("arrayobj_atomcache", as_method(atomcache_new), as_method(atomcache_free),
                                      sizeof(t_atomcache), nullptr, 0);
        class_register(_sym_nobox, s_atomcache_class);
        const struct {
            t_class **c;
            const char *name;
        } slots[] = {{&s_array_in_class, "arrayobj_inlet"},
                     {&s_array_out_class, "arrayobj_outlet"},
                     {&s_string_in_class, "stringobj_inlet"},
                     {&s_string_out_class, "stringobj_outlet"}};
        for (const auto &s : slots) {
            *s.c = class_new(s.name, nullptr, as_method(slot_free), sizeof(t_slot), nullptr, 0);
            class_register(_sym_nobox, *s.c);
        }
        arrayobj_emptyarray();
        stringobj_emptystring();
    });
}

linklist *slots_of(t_object *x, const char *key)
{
    t_object *l = nullptr;
    object_obex_lookup(x, sym(key), &l);
    return reinterpret_cast<linklist *>(l);
}

// The single bounds check for slot access: a missing list, a negative n or an n past the end gives
// null, and the value and send functions below build on that.
t_slot *slot_at(t_object *x, const char *key, long n)
{
    linklist *l = slots_of(x, key);
    return l && n >= 0 && n < linklist_getsize(l) ? static_cast<t_slot *>(linklist_getindex(l, n)) : nullptr;
}

std::mutex *lock_of(t_object *x)
{
    t_object *m = nullptr;
    object_obex_lookup(x, sym("lock"), &m);
    return reinterpret_cast<std::mutex *>(m);
}

// The count is stored in the pointer itself, not behind it. A key that store_counts skipped
// because its count was 0 has to read back as null, and so as 0.
long class_count(t_object *x, const char *key)
{
    return reinterpret_cast<t_ptr_int>(class_extra_lookup(object_class(x), sym(key)));
}

// Saves the class's present free function before replacing it, so the class must already have its
// own one when the set-up function runs. A free function assigned afterwards would displace
// freeobject, and the mutex would never be deleted.
void store_free_function(t_class *c, const char *key, method freeobject)
{
    class_extra_storeflags(c, sym(key), reinterpret_cast<t_object *>(c->c_freefun), CONTAINER_FLAG_DATA);
    c->c_freefun = freeobject;
}

void free_lock(t_object *x)
{
    delete lock_of(x);
}

// The class's own free function runs first because it may still take the object's lock; the mutex
// is deleted after it.
void arrayobj_freeobject(t_object *x)
{
    if (auto fn = reinterpret_cast<void (*)(t_object *)>(class_extra_lookup(object_class(x), sym("arrayobj_freefn"))))
        fn(x);
    free_lock(x);
}

void stringobj_freeobject(t_object *x)
{
    if (auto fn = reinterpret_cast<void (*)(t_object *)>(class_extra_lookup(object_class(x), sym("stringobj_freefn"))))
        fn(x);
    free_lock(x);
}

void store_counts(t_class *c, const char *in, const char *out, long incount, long outcount)
{
    if (incount > 0)
        class_extra_storeflags(c, sym(in), reinterpret_cast<t_object *>(static_cast<t_ptr_int>(incount)),
                               CONTAINER_FLAG_DATA);
    if (outcount > 0)
        class_extra_storeflags(c, sym(out), reinterpret_cast<t_object *>(static_cast<t_ptr_int>(outcount)),
                               CONTAINER_FLAG_DATA);
}

// Incoming messages, array side.
void array_int(t_object *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    arrayobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_INT);
}

void array_float(t_object *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    arrayobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_FLOAT);
}

void array_list(t_object *x, t_symbol *, long ac, t_atom *av)
{
    arrayobj_setatoms(x, nullptr, ac, av, ARRAYOBJ_KIND_LIST);
}

void array_anything(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    arrayobj_setatoms(x, s, ac, av, s ? ARRAYOBJ_KIND_ANYTHING : ARRAYOBJ_KIND_LIST);
}

// Resolves a single symbol as the name of a registered dictionary and passes one object atom on.
// With no such dictionary, the message's atoms go through unchanged, still marked as the
// dictionary kind.
void array_dictionary(t_object *x, t_symbol *, long ac, t_atom *av)
{
    t_dictionary *d = ac == 1 && av[0].a_type == ATOM_SYMBOL ? dictobj_findregistered_retain(av[0].a_w.w_sym) : nullptr;
    if (!d) {
        arrayobj_setatoms(x, nullptr, ac, av, ARRAYOBJ_KIND_DICTIONARY);
        return;
    }
    t_atom a;
    atom_setobj(&a, d);
    arrayobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_DICTIONARY);
    // The atom holds a bare pointer, so the retained reference is dropped only after the atom
    // procedure has returned.
    dictobj_release(d);
}

// Unlike the dictionary and string cases, this passes the elements of the named array, not an
// object atom. An array of three elements arrives as three atoms, and an empty one as a call with
// no atoms.
void array_array(t_object *x, t_symbol *, long ac, t_atom *av)
{
    t_atomarray *a = ac == 1 && av[0].a_type == ATOM_SYMBOL ? arrayobj_findregistered_retain(av[0].a_w.w_sym) : nullptr;
    if (!a) {
        arrayobj_setatoms(x, nullptr, ac, av, ARRAYOBJ_KIND_ARRAY);
        return;
    }
    // Handed over directly: the sender's lock order forbids holding its
    // read lock around the atom procedure.
    arrayobj_setatoms(x, nullptr, static_cast<long>(a->ac), a->av, ARRAYOBJ_KIND_ARRAY);
    // The atom procedure was given the array's own storage, so the reference must last until it
    // returns. A procedure that wants the atoms later has to copy them.
    arrayobj_release(a);
}

// The named string reaches the atom procedure as one object atom, so its text is not split into
// several elements.
void array_string(t_object *x, t_symbol *, long ac, t_atom *av)
{
    t_string *s = ac == 1 && av[0].a_type == ATOM_SYMBOL ? stringobj_findregistered_retain(av[0].a_w.w_sym) : nullptr;
    if (!s) {
        arrayobj_setatoms(x, nullptr, ac, av, ARRAYOBJ_KIND_STRING);
        return;
    }
    t_atom a;
    atom_setobj(&a, s);
    arrayobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_STRING);
    stringobj_release(s);
}

// Incoming messages, string side.
void string_int(t_object *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    stringobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_INT);
}

void string_float(t_object *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    stringobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_FLOAT);
}

void string_list(t_object *x, t_symbol *, long ac, t_atom *av)
{
    stringobj_setatoms(x, nullptr, ac, av, ARRAYOBJ_KIND_LIST);
}

void string_anything(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    stringobj_setatoms(x, s, ac, av, s ? ARRAYOBJ_KIND_ANYTHING : ARRAYOBJ_KIND_LIST);
}

void string_string(t_object *x, t_symbol *, long ac, t_atom *av)
{
    t_string *s = ac == 1 && av[0].a_type == ATOM_SYMBOL ? stringobj_findregistered_retain(av[0].a_w.w_sym) : nullptr;
    if (!s) {
        stringobj_setatoms(x, nullptr, ac, av, ARRAYOBJ_KIND_STRING);
        return;
    }
    t_atom a;
    atom_setobj(&a, s);
    stringobj_setatoms(x, nullptr, 1, &a, ARRAYOBJ_KIND_STRING);
    stringobj_release(s);
}

// "dictionary" and "array" at a string class: its "dictproc" or "arrayproc"
// with the named value, held for the call.
void string_value_proc(t_object *x, t_symbol *s, long ac, t_atom *av, const char *procname, t_symbol *name_space)
{
    // The name comes from a lone symbol argument or, with no arguments, from a selector that
    // starts with "obj:". In the second form the selector is split into name space and name, and a
    // name space other than the expected one clears the name, so that a dictionary reference never
    // reaches "arrayproc".
    t_symbol *name = ac == 1 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
    if (!name && ac == 0 && s && std::strncmp(s->s_name, "obj:", 4) == 0) {
        t_symbol *ns = nullptr;
        t_object *o = nullptr;
        if (reg_object_singlesym_split_resolve(s, &ns, &name, &o) != ERR_NONE || ns != name_space)
            name = nullptr;
    }
    method proc = zgetfn(x, sym(procname));
    if (!name || !proc)
        return;
    // Looked up again by name to get a retained reference, which keeps the value alive while the
    // procedure runs even if another holder lets go of it.
    auto *o = static_cast<t_object *>(object_findregistered_retain(name_space, name));
    if (!o)
        return;
    fn_cast<void (*)(t_object *, t_object *)>(proc)(x, o);
    object_release(o);
}

void string_dictionary(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    string_value_proc(x, s, ac, av, "dictproc", _sym_dictionary);
}

void string_array(t_object *x, t_symbol *s, long ac, t_atom *av)
{
    string_value_proc(x, s, ac, av, "arrayproc", sym_array());
}

void string_unsupported(t_object *x, t_symbol *s, long, t_atom *)
{
    object_warn(x, "doesn't understand '%s'", s ? s->s_name : "");
}

// The inlet a message came through: the delivering proxy's id, else 0.
long current_inlet(t_object *x)
{
    return static_cast<long>(proxy_getinlet(x));
}

// A class whose "bang" is method_false counts as having none, so the default procedures store the
// value without triggering anything.
bool has_bang(t_object *x)
{
    method m = zgetfn(x, sym("bang"));
    return m && m != fn_cast<method>(method_false);
}

// Replaces each "emptystring" (symbol or string) by the shared empty string,
// and with arrays each "emptyarray" by the shared empty array.
void substitute_empties(t_atom *av, long n, bool arrays)
{
    for (long i = 0; i < n; ++i) {
        const char *t = text_of(av + i);
        if (!t)
            continue;
        if (arrays && std::strcmp(t, "emptyarray") == 0)
            atom_setobj(av + i, arrayobj_emptyarray());
        else if (std::strcmp(t, "emptystring") == 0)
            atom_setobj(av + i, stringobj_emptystring());
    }
}

}

extern "C" {

// Adds the incoming message methods to a class and hooks its free function. Call it after the
// class has been created with its free function. A null class still gets the support classes
// built.
void arrayobj_setupclass(t_class *c, long incount, long outcount, long flags)
{
    support_init();
    if (!c)
        return;
    c->c_flags |= ARRAYOBJ_CLASS_FLAG_DATA;
    // Each low bit of flags leaves out one method so the class can supply its own. With flags 5,
    // which is 1 + 4, "int" and "list" are left out and the other methods are added.
    if (!(flags & 1))
        class_addmethod(c, as_method(array_int), "int", ATOM_LONG, 0);
    if (!(flags & 2))
        class_addmethod(c, as_method(array_float), "float", ATOM_FLOAT, 0);
    if (!(flags & 4))
        class_addmethod(c, as_method(array_list), "list", ATOM_VARARGS, 0);
    if (!(flags & 8))
        class_addmethod(c, as_method(array_anything), "anything", ATOM_VARARGS, 0);
    if (!(flags & 0x10))
        class_addmethod(c, as_method(array_dictionary), "dictionary", ATOM_VARARGS, 0);
    if (!(flags & 0x20))
        class_addmethod(c, as_method(array_array), "array", ATOM_VARARGS, 0);
    if (!(flags & 0x40))
        class_addmethod(c, as_method(array_string), "string", ATOM_VARARGS, 0);
    if (!(flags & 0x80))
        class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    store_counts(c, "arrayobj_incount", "arrayobj_outcount", incount, outcount);
    store_free_function(c, "arrayobj_freefn", as_method(arrayobj_freeobject));
}

void stringobj_setupclass(t_class *c, long incount, long outcount, long flags)
{
    support_init();
    if (!c)
        return;
    c->c_flags |= ARRAYOBJ_CLASS_FLAG_DATA;
    if (!(flags & 1))
        class_addmethod(c, as_method(string_int), "int", ATOM_LONG, 0);
    if (!(flags & 2))
        class_addmethod(c, as_method(string_float), "float", ATOM_FLOAT, 0);
    if (!(flags & 4))
        class_addmethod(c, as_method(string_list), "list", ATOM_VARARGS, 0);
    if (!(flags & 8))
        class_addmethod(c, as_method(string_anything), "anything", ATOM_VARARGS, 0);
    // This bit is tested before 0x10 and wins when both are set: the class gets the warning
    // method, marked as undocumented, instead of the one that looks for "dictproc". The bit for
    // "array" works the same way against 0x20.
    if (flags & 0x100000) {
        addmethod_marked(c, as_method(string_unsupported), "dictionary", ATOM_VARARGS, "undocumented", 1);
    } else if (!(flags & 0x10)) {
        class_addmethod(c, as_method(string_dictionary), "dictionary", ATOM_VARARGS, 0);
    }
    if (flags & 0x200000) {
        addmethod_marked(c, as_method(string_unsupported), "array", ATOM_VARARGS, "undocumented", 1);
    } else if (!(flags & 0x20)) {
        class_addmethod(c, as_method(string_array), "array", ATOM_VARARGS, 0);
    }
    if (!(flags & 0x40))
        class_addmethod(c, as_method(string_string), "string", ATOM_VARARGS, 0);
    if (!(flags & 0x80))
        class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    store_counts(c, "stringobj_incount", "stringobj_outcount", incount, outcount);
    store_free_function(c, "stringobj_freefn", as_method(stringobj_freeobject));
}

static void setup_slots(t_object *x, long incount, long outcount, t_class *in, t_class *out, const char *inkey,
                        const char *outkey)
{
    support_init();
    linklist *ins = linklist_new();
    linklist *outs = linklist_new();
    // Slots are made from the highest index down, and each goes in at the front, so list position
    // and slot index agree. With three inlets the insertions run 2, 1, 0 and the list ends as 0,
    // 1, 2. slot_at depends on this.
    for (long i = incount - 1; i >= 0; --i)
        if (t_slot *s = slot_new(in, x, i, false))
            linklist_insertindex(ins, s, 0);
    for (long i = outcount - 1; i >= 0; --i)
        if (t_slot *s = slot_new(out, x, i, true))
            linklist_insertindex(outs, s, 0);
    object_obex_store(x, sym(inkey), reinterpret_cast<t_object *>(ins));
    object_obex_store(x, sym(outkey), reinterpret_cast<t_object *>(outs));
    // Stored as plain data because it is no zov object; free_lock deletes it when the owner is
    // freed.
    object_obex_storeflags(x, sym("lock"), reinterpret_cast<t_object *>(new std::mutex), CONTAINER_FLAG_DATA);
}

void arrayobj_setupobject_direct(t_object *x, long incount, long outcount)
{
    if (!x)
        return;
    setup_slots(x, incount, outcount, s_array_in_class, s_array_out_class, "arrayobj_inlets", "arrayobj_outlets");
    // arrayobj_setatoms borrows its work buffer under this exact key. The string side needs no
    // cache, since stringobj_setatoms allocates a buffer for each call.
    arrayobj_atomcache_add(x, "atomcache_setatoms");
}

void stringobj_setupobject_direct(t_object *x, long incount, long outcount)
{
    if (x)
        setup_slots(x, incount, outcount, s_string_in_class, s_string_out_class, "stringobj_inlets",
                    "stringobj_outlets");
}

// Takes the object's mutex first and then the values' own locks, read for inputs and write for
// outputs. With 2 inputs and 1 output, entries 0, 1 and 8 are filled and the rest stay null. The
// table must have room for 16 entries; with a null table just the mutex is taken.
void arrayobj_lock_direct(t_object *x, t_atomarray **table, long incount, long outcount)
{
    if (std::mutex *m = lock_of(x))
        m->lock();
    if (!table)
        return;
    for (long i = 0; i < kTable; ++i)
        table[i] = nullptr;
    // The counts must match those given to arrayobj_setupclass. arrayobj_unlock reads its counts
    // from the class, so a larger incount here would leave the extra values locked.
    for (long i = 0; i < incount && i < kOutBase; ++i)
        if ((table[i] = arrayobj_inlet_value(x, i)))
            atomarray_rdlock(table[i]);
    for (long i = 0; i < outcount && i < kTable - kOutBase; ++i)
        if ((table[kOutBase + i] = arrayobj_outlet_value(x, i)))
            atomarray_wrlock(table[kOutBase + i]);
}

// Needs the table that the lock call filled, as it releases the values recorded there and does not
// look up the slots again. Null entries were never locked and are skipped.
void arrayobj_unlock(t_object *x, t_atomarray **table)
{
    if (std::mutex *m = lock_of(x))
        m->unlock();
    if (!table)
        return;
    const long in = class_count(x, "arrayobj_incount");
    const long out = class_count(x, "arrayobj_outcount");
    for (long i = 0; i < in && i < kOutBase; ++i)
        if (table[i])
            atomarray_rdunlock(table[i]);
    for (long i = 0; i < out && i < kTable - kOutBase; ++i)
        if (table[kOutBase + i])
            atomarray_wrunlock(table[kOutBase + i]);
}

// Follows the same order and table layout as arrayobj_lock_direct, and stringobj_unlock takes its
// counts from the class in the same way.
void stringobj_lock_direct(t_object *x, t_string **table, long incount, long outcount)
{
    if (std::mutex *m = lock_of(x))
        m->lock();
    if (!table)
        return;
    for (long i = 0; i < kTable; ++i)
        table[i] = nullptr;
    for (long i = 0; i < incount && i < kOutBase; ++i)
        if ((table[i] = stringobj_inlet_value(x, i)))
            string_rdlock(table[i]);
    for (long i = 0; i < outcount && i < kTable - kOutBase; ++i)
        if ((table[kOutBase + i] = stringobj_outlet_value(x, i)))
            string_wrlock(table[kOutBase + i]);
}

void stringobj_unlock(t_object *x, t_string **table)
{
    if (std::mutex *m = lock_of(x))
        m->unlock();
    if (!table)
        return;
    const long in = class_count(x, "stringobj_incount");
    const long out = class_count(x, "stringobj_outcount");
    for (long i = 0; i < in && i < kOutBase; ++i)
        if (table[i])
            string_rdunlock(table[i]);
    for (long i = 0; i < out && i < kTable - kOutBase; ++i)
        if (table[kOutBase + i])
            string_wrunlock(table[kOutBase + i]);
}

t_atomarray *arrayobj_inlet_value(t_object *x, long n)
{
    t_slot *s = slot_at(x, "arrayobj_inlets", n);
    return s ? reinterpret_cast<t_atomarray *>(s->value) : nullptr;
}

t_atomarray *arrayobj_outlet_value(t_object *x, long n)
{
    t_slot *s = slot_at(x, "arrayobj_outlets", n);
    return s ? reinterpret_cast<t_atomarray *>(s->value) : nullptr;
}

t_string *stringobj_inlet_value(t_object *x, long n)
{
    t_slot *s = slot_at(x, "stringobj_inlets", n);
    return s ? reinterpret_cast<t_string *>(s->value) : nullptr;
}

t_string *stringobj_outlet_value(t_object *x, long n)
{
    t_slot *s = slot_at(x, "stringobj_outlets", n);
    return s ? reinterpret_cast<t_string *>(s->value) : nullptr;
}

// Sends the registered name, not the contents. A receiver such as array_array resolves the name
// while the message is being delivered, so the output value must be filled before this call.
void arrayobj_outlet_send(t_object *x, long n)
{
    if (t_slot *s = slot_at(x, "arrayobj_outlets", n))
        outlet_array(s->outlet, s->name);
}

void stringobj_outlet_send(t_object *x, long n)
{
    if (t_slot *s = slot_at(x, "stringobj_outlets", n))
        outlet_string(s->outlet, s->name);
}

// A null or empty key means "atomcache". Acquire and return apply the same rule, so the three
// functions agree on the default.
t_zov_err arrayobj_atomcache_add(t_object *x, const char *key)
{
    support_init();
    t_object *cache = static_cast<t_object *>(atomcache_new());
    if (!cache)
        return ERR_NO_MEMORY;
    return object_obex_store(x, sym(key && *key ? key : "atomcache"), cache);
}

// Lends the buffer cached under key, or a newly allocated one when the cached buffer is already
// out. The result has room for at least one atom even for a count of 0. It is null when there is
// no such cache, when count is negative or when memory runs out. Each buffer must go back through
// arrayobj_returnatomcache_ext with the same key.
t_atom *arrayobj_acquireatomcache_ext(t_object *x, long count, const char *key)
{
    t_object *o = nullptr;
    object_obex_lookup(x, sym(key && *key ? key : "atomcache"), &o);
    auto *c = reinterpret_cast<t_atomcache *>(o);
    if (!c || count < 0)
        return nullptr;
    const auto bytes = [](long n) { return static_cast<t_ptr_size>(n > 0 ? n : 1) * sizeof(t_atom); };
    // The exchange tests and sets the flag in one step, so of two borrowers just one can see false
    // and get the cached buffer.
    if (c->lent->exchange(true, std::memory_order_acquire))
        return static_cast<t_atom *>(sysmem_newptrclear(bytes(count)));
    if (c->capacity < count || !c->buffer) {
        // Capacity starts at the first count asked for and then doubles: after a first request for
        // 5, a request for 12 goes 5, 10, 20. Repeated small increases therefore seldom
        // reallocate.
        long cap = c->capacity > 0 ? c->capacity : (count > 0 ? count : 1);
        while (cap < count)
            cap *= 2;
        auto *grown = static_cast<t_atom *>(sysmem_resizeptrclear(c->buffer, bytes(cap)));
        if (!grown) {
            // The cached buffer is not being lent after all, so the flag is cleared before falling
            // back to a private one; otherwise the cache would stay marked as lent for good.
            c->lent->store(false, std::memory_order_release);
            return static_cast<t_atom *>(sysmem_newptrclear(bytes(count)));
        }
        c->buffer = grown;
        c->capacity = cap;
    }
    return c->buffer;
}

void arrayobj_returnatomcache_ext(t_object *x, t_atom *buffer, const char *key)
{
    t_object *o = nullptr;
    object_obex_lookup(x, sym(key && *key ? key : "atomcache"), &o);
    auto *c = reinterpret_cast<t_atomcache *>(o);
    // Tells the two sorts of buffer apart by address: the cached one is marked free again, a
    // private one is released. With the wrong key the cached buffer would be freed while its cache
    // still pointed to it.
    if (c && buffer && buffer == c->buffer)
        c->lent->store(false, std::memory_order_release);
    else
        sysmem_freeptr(buffer);
}

// Stores the atoms in the slot of the current inlet, by cloning or by plain setting depending on
// clone; no atoms empties the value. Fails when that inlet has no slot.
t_zov_err arrayobj_atomproc_default_impl(t_object *x, long ac, t_atom *av, long, long clone)
{
    const long inlet = current_inlet(x);
    std::mutex *m = lock_of(x);
    if (m)
        m->lock();
    t_atomarray *v = arrayobj_inlet_value(x, inlet);
    if (v) {
        if (ac <= 0 || !av)
            atomarray_dispose(v);
        else if (clone)
            atomarray_setatoms_clone(v, ac, av);
        else
            atomarray_setatoms(v, ac, av);
    }
    // The mutex must be released before "bang" is sent. It is not recursive, and a bang method
    // that calls arrayobj_lock_direct on the same object would otherwise block on its own thread.
    if (m)
        m->unlock();
    // Inlet 0 alone triggers processing; the other inlets just store their value for the next
    // bang.
    if (v && inlet == 0 && has_bang(x))
        object_method(x, sym("bang"));
    return v ? ERR_NONE : ERR_FAILED;
}

t_zov_err arrayobj_atomproc_default(t_object *x, long ac, t_atom *av, long kind)
{
    return arrayobj_atomproc_default_impl(x, ac, av, kind, 1);
}

static t_zov_err call_atomproc(t_object *x, long ac, t_atom *av, long kind)
{
    using proc = t_zov_err (*)(t_object *, long, t_atom *, long);
    if (method m = zgetfn(x, sym("atomproc")))
        return fn_cast<proc>(m)(x, ac, av, kind);
    return arrayobj_atomproc_default(x, ac, av, kind);
}

// The common entry for array input. A selector s becomes the first atom, so "foo 1 2" gives three
// atoms. The atoms are copied into a borrowed buffer, cleaned there and passed to the atom
// procedure, which must not keep the pointer after it returns.
t_zov_err arrayobj_setatoms(t_object *x, t_symbol *s, long ac, t_atom *av, long kind)
{
    if (!x)
        return ERR_FAILED;
    if (ac < 0 || !av)
        ac = 0;
    const long n = ac + (s ? 1 : 0);
    if (n == 0) {
        call_atomproc(x, 0, nullptr, kind);
        return ERR_FAILED;
    }
    // Array elements go straight through without a copy, so words such as "emptyarray" inside them
    // are left as they are.
    if (kind == ARRAYOBJ_KIND_ARRAY) {
        call_atomproc(x, ac, av, kind);
        return ERR_NONE;
    }
    t_atom *buf = arrayobj_acquireatomcache_ext(x, n, "atomcache_setatoms");
    if (!buf) {
        call_atomproc(x, n, nullptr, kind);
        return ERR_NONE;
    }
    static t_symbol *const s_arraywrap = gensym("arraywrap");
    static t_symbol *const s_undefined = gensym("<undefined>");
    const bool filter = object_classname(x) == s_arraywrap;
    long count = 0;
    auto copy = [&](const t_atom &a) {
        // For "arraywrap" objects alone, atoms outside the type range from ATOM_LONG to
        // ATOM_OBJECT and the symbol "<undefined>" are dropped. That is why count can end up below
        // n, even at 0.
        if (filter && (a.a_type < ATOM_LONG || a.a_type > ATOM_OBJECT ||
                       (a.a_type == ATOM_SYMBOL && a.a_w.w_sym == s_undefined)))
            return;
        buf[count++] = a;
    };
    if (s) {
        t_atom first;
        atom_setsym(&first, s);
        copy(first);
    }
    for (long i = 0; i < ac; ++i)
        copy(av[i]);
    // A lone word is treated apart from a word in a list. "emptyarray" by itself means no
    // elements, and "nestedarray" by itself means one element that is an empty array. In "1
    // emptyarray" the word becomes an empty array as the second of two elements.
    const char *only = count == 1 ? text_of(buf) : nullptr;
    if (only && std::strcmp(only, "emptyarray") == 0) {
        count = 0;
    } else if (only && std::strcmp(only, "nestedarray") == 0) {
        atom_setobj(buf, arrayobj_emptyarray());
    } else {
        substitute_empties(buf, count, true);
    }
    call_atomproc(x, count, count ? buf : nullptr, kind);
    arrayobj_returnatomcache_ext(x, buf, "atomcache_setatoms");
    return ERR_NONE;
}

static t_zov_err call_stringproc(t_object *x, const char *text)
{
    using proc = t_zov_err (*)(t_object *, const char *);
    if (method m = zgetfn(x, sym("stringproc")))
        return fn_cast<proc>(m)(x, text);
    return stringobj_stringproc_default(x, text);
}

static t_zov_err string_atomproc_default(t_object *x, long ac, t_atom *av, long)
{
    long size = 0;
    char *text = nullptr;
    if (ac > 0 && av)
        atom_gettext(ac, av, &size, &text, 386);
    // The procedure gets an empty text, never null, when the atoms give none. The text is freed
    // right after the call, so a "stringproc" that wants to keep it must copy it.
    t_zov_err err = call_stringproc(x, text ? text : "");
    sysmem_freeptr(text);
    return err;
}

// The string counterpart of arrayobj_setatoms. With neither selector nor atoms it fails without
// calling a procedure, whereas the array side still makes a call with no atoms. A class's
// "atomproc" takes precedence; without one, the atoms are joined to text for the "stringproc".
t_zov_err stringobj_setatoms(t_object *x, t_symbol *s, long ac, t_atom *av, long kind)
{
    if (!x)
        return ERR_FAILED;
    if (ac < 0 || !av)
        ac = 0;
    const long n = ac + (s ? 1 : 0);
    if (n == 0)
        return ERR_FAILED;
    // Works on a copy because substitute_empties overwrites atoms in place, and the sender's atoms
    // must stay as they were.
    auto *buf = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
    if (!buf)
        return ERR_FAILED;
    long count = 0;
    if (s)
        atom_setsym(buf + count++, s);
    for (long i = 0; i < ac; ++i)
        buf[count++] = av[i];
    substitute_empties(buf, count, false);
    using proc = t_zov_err (*)(t_object *, long, t_atom *, long);
    t_zov_err err = ERR_NONE;
    if (method m = zgetfn(x, sym("atomproc")))
        err = fn_cast<proc>(m)(x, count, buf, kind);
    else
        err = string_atomproc_default(x, count, buf, kind);
    sysmem_freeptr(buf);
    return err;
}

// Replaces the text of the current inlet's string under the object's mutex, and unlocks before the
// bang for the same reason as arrayobj_atomproc_default_impl.
t_zov_err stringobj_stringproc_default(t_object *x, const char *text)
{
    const long inlet = current_inlet(x);
    std::mutex *m = lock_of(x);
    if (m)
        m->lock();
    t_string *v = stringobj_inlet_value(x, inlet);
    if (v)
        string_replace(v, text ? text : "");
    if (m)
        m->unlock();
    if (v && inlet == 0 && has_bang(x))
        object_method(x, sym("bang"));
    return v ? ERR_NONE : ERR_FAILED;
}

}
