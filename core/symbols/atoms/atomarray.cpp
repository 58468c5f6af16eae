// Atom arrays. Every operation is a locking form over a _nolock body, so
// that bodies can call each other and callers can group them under one lock.
#include "core/symbols/atoms/atomarray.h"

#include "core/containers/blocks.h"
#include "core/containers/free_prefetch.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/sched/system/rwlock.h"
#include "core/sched/system/sysmem.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

t_class *s_atomarray_class;
t_atom s_zero_atom; // the integer 0 that fills new arrays

constexpr t_atom_long k_linear_growth = 1048576;
constexpr t_atom_long k_max_atoms = PTRDIFF_MAX / static_cast<t_atom_long>(sizeof(t_atom));

// Holds the lock handle it was given, not the array, so the unlock goes to the lock that was taken
// even if x->lock changes meanwhile. An array without a lock gives null and the guard does
// nothing.
class read_guard {
public:
    explicit read_guard(t_atomarray *x) : m_lock(atomarray_rdlock(x)) {}
    ~read_guard()
    {
        if (m_lock)
            systhread_rwlock_rdunlock(m_lock);
    }
    read_guard(const read_guard &) = delete;
    read_guard &operator=(const read_guard &) = delete;

private:
    t_systhread_rwlock m_lock;
};

class write_guard {
public:
    explicit write_guard(t_atomarray *x) : m_lock(atomarray_wrlock(x)) {}
    ~write_guard()
    {
        if (m_lock)
            systhread_rwlock_wrunlock(m_lock);
    }
    write_guard(const write_guard &) = delete;
    write_guard &operator=(const write_guard &) = delete;

private:
    t_systhread_rwlock m_lock;
};

// Atoms the caller hands in may lie in the array's own storage, which the
// operation is about to move or overwrite: such atoms are copied first.
class source_atoms {
public:
    source_atoms(const t_atomarray *x, const t_atom *av, t_atom_long ac) : m_atoms(av)
    {
        // The addresses are compared as integers, because ordering pointers into unrelated blocks
        // with < has no defined result.
        auto b = reinterpret_cast<uintptr_t>(x->av);
        auto e = b + static_cast<uintptr_t>(x->size) * sizeof(t_atom);
        auto p = reinterpret_cast<uintptr_t>(av);
        // The overlap test runs to the capacity (size), not the count, since slots past the count
        // move with the block too. One shared atom at either end is enough for a copy.
        if (x->av && ac > 0 && p < e && p + static_cast<uintptr_t>(ac) * sizeof(t_atom) > b) {
            m_copy = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(ac) * sizeof(t_atom)));
            if (m_copy)
                std::memcpy(m_copy, av, static_cast<size_t>(ac) * sizeof(t_atom));
            // A failed copy leaves get() null for a non-empty list, which insert_atoms takes as
            // out of memory.
            m_atoms = m_copy;
        }
    }
    ~source_atoms() { sysmem_freeptr(m_copy); }
    source_atoms(const source_atoms &) = delete;
    source_atoms &operator=(const source_atoms &) = delete;

    const t_atom *get() const { return m_atoms; }

private:
    const t_atom *m_atoms;
    t_atom *m_copy = nullptr;
};

// memmove that takes null pointers when there is nothing to move.
void move_atoms(t_atom *dst, const t_atom *src, t_atom_long n)
{
    if (n > 0)
        std::memmove(dst, src, static_cast<size_t>(n) * sizeof(t_atom));
}

// Objects of an array freed together, their parts prefetched at once.
constexpr t_atom_long kFreeBatch = 16;

bool owns(const t_atomarray *x)
{
    return x->flags & ATOMARRAY_FLAG_OWNED;
}

void *object_of(const t_atom &a)
{
    return a.a_type == ATOM_OBJECT ? a.a_w.w_obj : nullptr;
}

void free_object_of(const t_atom &a)
{
    if (void *o = object_of(a))
        object_free(o);
}

// Atoms [from, to) given up: owned objects freed, atoms zeroed.
void give_up(t_atomarray *x, t_atom_long from, t_atom_long to)
{
    // An array that does not own its objects only forgets them here. The count is left for the
    // caller to lower afterwards.
    for (t_atom_long i = from; i < to; ++i) {
        if (owns(x))
            free_object_of(x->av[i]);
        x->av[i] = t_atom{};
    }
}

// Keeps the storage and its capacity, so that refilling up to the old size needs no new block.
void clear_content(t_atomarray *x)
{
    give_up(x, 0, x->ac);
    x->ac = 0;
}

const char *classname_text(void *o)
{
    if (!object_valid(o))
        return "";
    t_symbol *s = object_classname(o);
    return s && s->s_name ? s->s_name : "";
}

// The clone an object's "object_clone" method gives, or null.
void *clone_object(void *o)
{
    return object_valid(o) ? object_clone(static_cast<t_object *>(o)) : nullptr;
}

// An object atom becomes one holding a clone, or null when none is given.
void clone_in_place(t_atom &a)
{
    void *o = object_of(a);
    if (!o)
        return;
    // The original is not freed: it belongs to whoever held the atom before. When no clone comes,
    // the atom keeps its object type with a null pointer, which object_of reports as no object, so
    // later frees pass over it.
    a.a_w.w_obj = clone_object(o);
    if (!a.a_w.w_obj)
        cpost("atomarray_clone: non-clonable entity; class is %s", classname_text(o));
}

// Doubles up to and including k_linear_growth, then adds that amount per step. From 8 with n = 20
// it goes 16, 32; from 1048576 one step gives 2097152 and the next 3145728. An array with no
// storage gets exactly n.
t_atom_long grown_capacity(t_atom_long capacity, t_atom_long n)
{
    if (capacity <= 0)
        return n;
    while (capacity < n)
        capacity = capacity <= k_linear_growth ? capacity * 2 : capacity + k_linear_growth;
    return capacity;
}

// Room for n atoms by the growth rule, keeping the content. When the
// storage cannot grow the array keeps its old storage.
bool grow(t_atomarray *x, t_atom_long n)
{
    if (n <= x->size)
        return true;
    // Checked before any multiplication, so neither the growth steps nor the byte size can
    // overflow.
    if (n > k_max_atoms)
        return false;
    t_atom_long capacity = grown_capacity(x->size, n);
    // The growth step overshot the limit although n itself fits, so the exact size is asked for.
    if (capacity > k_max_atoms)
        capacity = n;
    auto *p = static_cast<t_atom *>(
        sysmem_resizeptrclear(x->av, static_cast<t_ptr_size>(capacity) * static_cast<t_ptr_size>(sizeof(t_atom))));
    if (!p)
        return false;
    x->av = p;
    x->size = capacity;
    return true;
}

// Where atoms handed in lie in the array's own storage: their index there,
// or -1. Growing moves the storage, and such atoms with it.
t_atom_long index_in_storage(const t_atomarray *x, const t_atom *av)
{
    auto b = reinterpret_cast<uintptr_t>(x->av);
    auto p = reinterpret_cast<uintptr_t>(av);
    if (!x->av || p < b || p >= b + static_cast<uintptr_t>(x->size) * sizeof(t_atom))
        return -1;
    return static_cast<t_atom_long>((p - b) / sizeof(t_atom));
}

// Tries the hint index first: when much the same list is stored again, each object sits where it
// did before, and the caller's loop stays near linear instead of scanning the whole list for every
// object.
bool holds_object(const t_atom *av, t_atom_long ac, void *o, t_atom_long hint)
{
    if (hint < ac && object_of(av[hint]) == o)
        return true;
    for (t_atom_long i = 0; i < ac; ++i)
        if (object_of(av[i]) == o)
            return true;
    return false;
}

// A block of atoms on the stack when it is small.
class scratch_atoms {
public:
    // Up to 16 atoms, zero included, use the local block, so a null get() means only that an
    // allocation failed.
    explicit scratch_atoms(t_atom_long n)
        : m_atoms(n <= k_local ? m_local
                               : static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * static_cast<t_ptr_size>(sizeof(t_atom)))))
    {
    }
    ~scratch_atoms()
    {
        if (m_atoms != m_local)
            sysmem_freeptr(m_atoms);
    }
    scratch_atoms(const scratch_atoms &) = delete;
    scratch_atoms &operator=(const scratch_atoms &) = delete;

    t_atom *get() const { return m_atoms; }

private:
    static constexpr t_atom_long k_local = 16;
    t_atom m_local[k_local];
    t_atom *m_atoms;
};

// The whole content: the selector (when given), then the atoms. The new
// content is gathered before any owned object goes, so that an object the
// array already holds can be stored again, in any place.
t_zov_err set_content(t_atomarray *x, t_symbol *sel, t_atom_long ac, const t_atom *av, bool clone)
{
    if (!x)
        return ERR_FAILED;
    // A null list or a negative count is an empty list, not an error: the array ends up empty, or
    // holding just the selector.
    if (ac < 0 || !av)
        ac = 0;
    const t_atom_long first = sel ? 1 : 0;
    // Must be found before grow, which may move the block; afterwards the old address says nothing
    // about where the atoms are.
    const t_atom_long own_index = ac ? index_in_storage(x, av) : -1;
    // Subtracting first from the limit keeps ac + first from overflowing. On failure the array is
    // emptied, and an owning array frees its objects, rather than keeping stale content.
    if (ac > k_max_atoms - first || !grow(x, ac + first)) {
        clear_content(x);
        return ERR_FAILED;
    }
    if (own_index >= 0)
        av = x->av + own_index;
    const t_atom_long count = ac + first;

    // With nothing to clone or free the atoms are moved straight into place. The selector is
    // written after the move, because the source may begin at slot 0 of this same storage.
    if (!clone && !owns(x)) {
        move_atoms(x->av + first, av, ac);
        if (sel)
            atom_setsym(&x->av[0], sel);
    } else {
        // The final list is built aside, so the old content stays readable for the ownership check
        // below, and clones never overwrite the atoms they come from.
        scratch_atoms next(count);
        if (!next.get()) {
            clear_content(x);
            return ERR_FAILED;
        }
        if (sel)
            atom_setsym(next.get(), sel);
        move_atoms(next.get() + first, av, ac);
        if (clone)
            for (t_atom_long i = first; i < count; ++i)
                clone_in_place(next.get()[i]);
        // Compares the old content with the finished list. An owning array holding A, B that is
        // set to B, C frees A and keeps B, which is found by the scan at index 0. If an owning
        // array is set to clones of its own atoms, the originals are no longer in the list and are
        // freed.
        if (owns(x))
            for (t_atom_long i = 0; i < x->ac; ++i)
                if (void *o = object_of(x->av[i]); o && !holds_object(next.get(), count, o, i))
                    object_free(o);
        move_atoms(x->av, next.get(), count);
    }
    // Slots left over from a longer old list are zeroed: going from 5 atoms to 2 clears slots 2 to
    // 4.
    for (t_atom_long i = count; i < x->ac; ++i)
        x->av[i] = t_atom{};
    x->ac = count;
    return ERR_NONE;
}

// Opens a gap of n atoms at index (0 to the count) and fills it.
t_zov_err insert_atoms(t_atomarray *x, t_atom_long index, t_atom_long ac, const t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    if (ac <= 0 || !av)
        return ERR_NONE;
    // An empty array has no tail to shift, and perhaps no storage, so the list simply becomes the
    // content. Any failure there is reported as out of memory, as on the other paths.
    if (x->ac == 0)
        return set_content(x, nullptr, ac, av, false) == ERR_NONE ? ERR_NONE : ERR_NO_MEMORY;
    if (ac > k_max_atoms - x->ac)
        return ERR_NO_MEMORY;
    // Copied before grow and the shift below, either of which would change what av points at when
    // it lies inside the array.
    source_atoms src(x, av, ac);
    if (!src.get() || !grow(x, x->ac + ac))
        return ERR_NO_MEMORY;
    // With 5 atoms, index 2 and 3 new ones, atoms 2 to 4 move to 5 to 7 and the new ones fill 2 to
    // 4. The ranges can overlap, hence memmove.
    std::memmove(x->av + index + ac, x->av + index, static_cast<size_t>(x->ac - index) * sizeof(t_atom));
    std::memcpy(x->av + index, src.get(), static_cast<size_t>(ac) * sizeof(t_atom));
    x->ac += ac;
    return ERR_NONE;
}

// The array as one JSON array, written from an object atom that holds it;
// "[ ]" when no writer can be made.
t_handle json_text(t_atomarray *x)
{
    if (t_jsonwriter *w = jsonwriter_new()) {
        t_atom a;
        atom_setobj(&a, x);
        jsonwriter_writeatom(w, &a);
        t_handle h = nullptr;
        jsonwriter_getoutput(w, &h);
        // The output is detached before the writer is freed, because the handle is returned and
        // the caller has to free it. If the writer gave no output, the result is null.
        jsonwriter_detachoutput(w, 1);
        object_free(w);
        return h;
    }
    static const char text[] = "[ ]";
    // The size counts the terminating zero, so the handle has 4 bytes for 3 characters.
    t_handle h = sysmem_newhandle(sizeof text);
    if (h && *h)
        std::memcpy(*h, text, sizeof text);
    return h;
}

t_zov_err json_parse(const char *text, t_object **result)
{
    *result = nullptr;
    t_jsonreader *r = jsonreader_new();
    if (!r)
        return ERR_FAILED;
    t_atom a;
    t_zov_err err = jsonreader_parse(r, text, &a);
    object_free(r);
    // The object is passed on whatever the error code says, and the caller must free it. Text
    // whose value is not an object leaves the result null, possibly without an error, so callers
    // test both.
    if (a.a_type == ATOM_OBJECT)
        *result = static_cast<t_object *>(a.a_w.w_obj);
    return err;
}

bool is_atomarray(void *o)
{
    // Validity is tested before the class is read, and nothing matches until atomarray_init has
    // registered the class.
    return s_atomarray_class && object_is_valid(o) && object_class_of(o) == s_atomarray_class;
}

bool make_lock(t_atomarray *x)
{
    if (x->lock)
        return true;
    if (systhread_rwlock_new(&x->lock, SYSTHREAD_RWLOCK_NORMAL) == 0 && x->lock)
        return true;
    x->lock = nullptr;
    return false;
}

void drop_lock(t_atomarray *x)
{
    if (x->lock)
        systhread_rwlock_free(x->lock);
    x->lock = nullptr;
}

// Flags with the lock made or destroyed to match; a lock that cannot be
// made leaves the flag off.
void apply_flags(t_atomarray *x, t_atom_long flags)
{
    // The flags replace the old ones, so any bit left out is turned off. Taking the locked flag
    // off destroys the lock, so no thread may hold it or wait for it then.
    if (flags & ATOMARRAY_FLAG_LOCKED) {
        if (!make_lock(x))
            flags &= ~static_cast<t_atom_long>(ATOMARRAY_FLAG_LOCKED);
    } else {
        drop_lock(x);
    }
    x->flags = flags;
}

// Has two modes. When both *outac and *outav are set, they describe the caller's block and the
// copy is cut to fit: 10 atoms into room for 4 copies 4, sets *outac to 4 and succeeds. Otherwise
// a new block is made, which the caller must free.
t_zov_err copy_out(t_atom_long ac, const t_atom *av, long *outac, t_atom **outav)
{
    if (!outac || !outav)
        return ERR_FAILED;
    if (ac < 0 || !av)
        ac = 0;
    if (*outac && *outav) {
        long n = *outac < 0 ? 0 : (ac < *outac ? static_cast<long>(ac) : *outac);
        move_atoms(*outav, av, n);
        *outac = n;
        return ERR_NONE;
    }
    t_atom *p = nullptr;
    // An empty source makes no block, so this mode reports failure with a null pointer and a count
    // of 0 for it.
    if (ac > 0 && ac <= k_max_atoms)
        p = static_cast<t_atom *>(block_new(static_cast<t_ptr_size>(ac) * static_cast<t_ptr_size>(sizeof(t_atom))));
    *outav = p;
    if (!p) {
        *outac = 0;
        return ERR_FAILED;
    }
    std::memcpy(p, av, static_cast<size_t>(ac) * sizeof(t_atom));
    *outac = static_cast<long>(ac);
    return ERR_NONE;
}

} // namespace

extern "C" {

void atomarray_init(void)
{
    if (s_atomarray_class)
        return;
    atom_setlong(&s_zero_atom, 0);
    t_class *c = class_new("atomarray", fn_cast<method>(atomarray_new), fn_cast<method>(atomarray_free),
                           sizeof(t_atomarray), nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    // Instances arrive with arbitrary bytes, so a field added to t_atomarray must also be set in
    // atomarray_newflags.
    c->c_flags |= CLASS_FLAG_NOCLEAR;
    struct entry {
        const char *name;
        method fn;
    };
    // The value methods share the plain ones: reading a value copies the atoms out, and setting
    // one replaces the whole content.
    const entry methods[] = {
        {"reserve", fn_cast<method>(atomarray_reserve)},
        {"shrink", fn_cast<method>(atomarray_shrink)},
        {"setatoms", fn_cast<method>(atomarray_setatoms)},
        {"getatoms", fn_cast<method>(atomarray_getatoms)},
        {"setatoms64", fn_cast<method>(atomarray_setatoms64)},
        {"getatoms64", fn_cast<method>(atomarray_getatoms64)},
        {"copyatoms", fn_cast<method>(atomarray_copyatoms)},
        {"getvalueof", fn_cast<method>(atomarray_copyatoms)},
        {"setvalueof", fn_cast<method>(atomarray_setatoms)},
        {"getindex", fn_cast<method>(atomarray_getindex)},
        {"setindex", fn_cast<method>(atomarray_setindex)},
        {"duplicate", fn_cast<method>(atomarray_duplicate)},
        {"getsize", fn_cast<method>(atomarray_getsize)},
        {"object_clone", fn_cast<method>(atomarray_clone)},
        {"append", fn_cast<method>(atomarray_appendatom)},
        {"appendatoms", fn_cast<method>(atomarray_appendatoms)},
        {"chuckindex", fn_cast<method>(atomarray_chuckindex)},
        {"clear", fn_cast<method>(atomarray_clear)},
        {"dispose", fn_cast<method>(atomarray_dispose)},
        {"funall", fn_cast<method>(atomarray_funall)},
        {"serializeblob", fn_cast<method>(atomarray_serializeblob)},
        {"deserializeblob", fn_cast<method>(atomarray_deserializeblob)},
        {"getvaluetext", fn_cast<method>(atomarray_getvaluetext)},
    };
    for (const entry &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    // Stored last, so a failed class_new leaves it null and a later call tries again.
    s_atomarray_class = c;
}

t_atomarray *atomarray_new(long ac, t_atom *av)
{
    return atomarray_newflags(ac, av, 0);
}

// Returns a usable empty array when the count is out of range or the block cannot be made; null
// means only that the object itself could not be allocated.
t_atomarray *atomarray_newflags(long ac, t_atom *av, long flags)
{
    auto *x = static_cast<t_atomarray *>(object_alloc(s_atomarray_class));
    if (!x)
        return nullptr;
    // The class leaves instances uncleared.
    x->ac = 0;
    x->av = nullptr;
    x->flags = 0;
    x->size = 0;
    x->lock = nullptr;
    // Needs x->lock already null, since making or dropping the lock reads that field first.
    apply_flags(x, flags);
    if (ac <= 0 || ac > k_max_atoms)
        return x;
    // Every atom is written below: the block needs no clearing first. It
    // comes in line: the reader makes an array for every array value.
    x->av = static_cast<t_atom *>(block_new(static_cast<t_ptr_size>(ac) * static_cast<t_ptr_size>(sizeof(t_atom))));
    if (!x->av)
        return x;
    if (av)
        std::memcpy(x->av, av, static_cast<size_t>(ac) * sizeof(t_atom));
    else
        for (long i = 0; i < ac; ++i)
            x->av[i] = s_zero_atom;
    // There is no spare room at first: an array made with 3 atoms grows to 6 on the first append.
    x->ac = x->size = ac;
    return x;
}

void atomarray_flags(t_atomarray *x, long flags)
{
    if (x)
        apply_flags(x, flags);
}

long atomarray_getflags(t_atomarray *x)
{
    return x ? static_cast<long>(x->flags) : 0;
}

// A shallow copy made without flags: it holds the same object pointers but does not own them and
// has no lock. An owning original still frees those objects, so the copy must not use them after
// that.
t_atomarray *atomarray_duplicate(t_atomarray *x)
{
    if (!x)
        return nullptr;
    read_guard lock(x);
    return atomarray_new(static_cast<long>(x->ac), x->av);
}

// Starts from an empty array so that the flags come over with the content: the clone of an owning
// array owns its cloned objects.
t_atomarray *atomarray_clone(t_atomarray *x)
{
    if (!x)
        return nullptr;
    t_atomarray *y = atomarray_new(0, nullptr);
    if (y && atomarray_clone_to_existing(x, y) != ERR_NONE) {
        object_free(y);
        return nullptr;
    }
    return y;
}

t_zov_err atomarray_clone_to_existing(t_atomarray *src, t_atomarray *dst)
{
    // One array as both source and target would be locked twice by the same thread, and cleared
    // before it was read.
    if (!src || !dst || src == dst)
        return ERR_FAILED;
    read_guard source(src);
    write_guard destination(dst);
    // Comes before the new flags are applied, so the old content is freed or kept by the target's
    // own ownership flag, not the source's.
    clear_content(dst);
    if (!grow(dst, src->ac))
        return ERR_FAILED;
    // The lock is made, never destroyed, here: the destination's stays.
    apply_flags(dst, src->flags | (dst->flags & ATOMARRAY_FLAG_LOCKED));
    for (t_atom_long i = 0; i < src->ac; ++i) {
        dst->av[i] = src->av[i];
        // An object that gives no clone leaves a null object atom in its place, and the call still
        // succeeds.
        clone_in_place(dst->av[i]);
    }
    dst->ac = src->ac;
    return ERR_NONE;
}

t_zov_err atomarray_setatoms(t_atomarray *x, long ac, t_atom *av)
{
    return atomarray_setatoms64(x, ac, av);
}

t_zov_err atomarray_setatoms64(t_atomarray *x, t_atom_long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return set_content(x, nullptr, ac, av, false);
}

t_zov_err atomarray_setatoms_clone(t_atomarray *x, long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return set_content(x, nullptr, ac, av, true);
}

t_zov_err atomarray_setatoms_gimme(t_atomarray *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    // A null selector becomes the empty symbol, because set_content would otherwise leave out the
    // selector slot and the atoms would start at index 0 instead of 1.
    return set_content(x, s ? s : gensym(""), ac, av, false);
}

// For callers that already hold the write lock through atomarray_wrlock, or share the array with
// no other thread.
t_zov_err atomarray_setatoms_nolock(t_atomarray *x, long ac, t_atom *av)
{
    return set_content(x, nullptr, ac, av, false);
}

// Gives a pointer into the array's storage, not a copy, and the lock is gone on return. The
// pointer is good only until the storage is resized, swapped or freed; atomarray_copyatoms gives
// atoms of one's own.
t_zov_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_FAILED;
    read_guard lock(x);
    *ac = static_cast<long>(x->ac);
    *av = x->av;
    return ERR_NONE;
}

t_zov_err atomarray_getatoms64(t_atomarray *x, t_atom_long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_FAILED;
    read_guard lock(x);
    *ac = x->ac;
    *av = x->av;
    return ERR_NONE;
}

t_zov_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av)
{
    if (!x)
        return ERR_FAILED;
    read_guard lock(x);
    return copy_out(x->ac, x->av, ac, av);
}

// Unlike atomarray_copyatoms it does not cut the list: a block that is too small is passed over
// for a new one. With 10 atoms, room for 16 is filled and *alloc stays 0; room for 4 gives a new
// block of 10 and *alloc 1.
t_zov_err atomarray_copyatoms_alloc(t_atomarray *x, long *ac, t_atom **av, char *alloc)
{
    if (alloc)
        *alloc = 0;
    if (!x || !ac || !av)
        return ERR_FAILED;
    read_guard lock(x);
    // The caller's pointer is overwritten but its block is not freed, so the caller needs its own
    // record of it.
    if (*ac && *av && *ac < x->ac) {
        *ac = 0;
        *av = nullptr;
    }
    // Worked out before copy_out, which overwrites both values.
    const bool allocating = !(*ac && *av);
    t_zov_err r = copy_out(x->ac, x->av, ac, av);
    if (alloc && allocating && r == ERR_NONE)
        *alloc = 1;
    return r;
}

t_zov_err atomarray_cloneatoms(t_atomarray *x, long *ac, t_atom **av)
{
    if (!x)
        return ERR_FAILED;
    read_guard lock(x);
    return cloneatoms(static_cast<long>(x->ac), x->av, ac, av);
}

t_atom_long atomarray_getsize(t_atomarray *x)
{
    if (!x)
        return 0;
    read_guard lock(x);
    return x->ac;
}

// Forgets the objects without freeing them, even in an owning array; atomarray_dispose is the form
// that frees owned ones.
void atomarray_clear(t_atomarray *x)
{
    if (!x)
        return;
    write_guard lock(x);
    for (t_atom_long i = 0; i < x->ac; ++i)
        x->av[i] = t_atom{};
    x->ac = 0;
}

void atomarray_dispose(t_atomarray *x)
{
    if (!x)
        return;
    write_guard lock(x);
    atomarray_dispose_nolock(x);
}

void atomarray_dispose_nolock(t_atomarray *x)
{
    if (x)
        clear_content(x);
}

// Also gives up the storage. The array stays usable, since the next growth makes a new block.
void atomarray_dispose_nolock_free(t_atomarray *x)
{
    if (!x)
        return;
    clear_content(x);
    sysmem_freeptr(x->av);
    x->av = nullptr;
    x->size = 0;
}

// Sets an upper bound on the content as well as making room: with 10 atoms, reserving 4 gives up
// atoms 4 to 9 and leaves the capacity as it was.
t_zov_err atomarray_reserve(t_atomarray *x, t_atom_long n)
{
    if (!x || n < 0)
        return ERR_FAILED;
    write_guard lock(x);
    if (!grow(x, n))
        return ERR_NO_MEMORY;
    if (x->ac > n) {
        give_up(x, n, x->ac);
        x->ac = n;
    }
    return ERR_NONE;
}

t_zov_err atomarray_shrink(t_atomarray *x)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    // An empty array frees its block outright rather than asking for a resize to zero bytes.
    if (x->ac == 0) {
        sysmem_freeptr(x->av);
        x->av = nullptr;
        x->size = 0;
    } else if (x->size > x->ac) {
        // A block that cannot be resized stays as it is.
        if (auto *p = static_cast<t_atom *>(sysmem_resizeptr(x->av, x->ac * static_cast<t_ptr_size>(sizeof(t_atom))))) {
            x->av = p;
            x->size = x->ac;
        }
    }
    return ERR_NONE;
}

// Without keep the old content goes first. With 5 atoms kept and n = 8, the count becomes 8 if
// setcount is set and stays 5 otherwise; with n = 3 it becomes 3 either way.
t_zov_err atomarray_realloc_nolock(t_atomarray *x, t_atom_long n, long setcount, long keep)
{
    if (!x || n < 0)
        return ERR_FAILED;
    if (!keep)
        clear_content(x);
    if (!grow(x, n))
        return ERR_NO_MEMORY;
    if (n < x->ac)
        give_up(x, n, x->ac);
    if (setcount || n < x->ac)
        x->ac = n;
    return ERR_NONE;
}

// The atom is copied out, but an object in it is still the array's own one, not a clone.
t_zov_err atomarray_getindex(t_atomarray *x, t_atom_long index, t_atom *a)
{
    if (!x || !a)
        return ERR_FAILED;
    read_guard lock(x);
    if (index < 0 || index >= x->ac)
        return ERR_FAILED;
    *a = x->av[index];
    return ERR_NONE;
}

t_zov_err atomarray_setindex(t_atomarray *x, t_atom_long index, t_atom *a)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return atomarray_setindex_nolock(x, index, a);
}

// Replaces an existing atom only: an index equal to the count fails instead of appending. The
// object that was there before is not freed.
t_zov_err atomarray_setindex_nolock(t_atomarray *x, t_atom_long index, t_atom *a)
{
    if (!x || !a || index < 0 || index >= x->ac)
        return ERR_FAILED;
    x->av[index] = *a;
    return ERR_NONE;
}

t_zov_err atomarray_appendatom(t_atomarray *x, t_atom *a)
{
    return atomarray_appendatoms(x, 1, a);
}

t_zov_err atomarray_appendatoms(t_atomarray *x, t_atom_long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return atomarray_appendatoms_nolock(x, ac, av);
}

t_zov_err atomarray_appendatoms_nolock(t_atomarray *x, t_atom_long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    // The count is read here, with the lock already taken by the locking form, so two appending
    // threads cannot aim at the same index.
    return insert_atoms(x, x->ac, ac, av);
}

t_zov_err atomarray_prependatom(t_atomarray *x, t_atom *a)
{
    return atomarray_prependatoms(x, 1, a);
}

t_zov_err atomarray_prependatoms(t_atomarray *x, t_atom_long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return atomarray_prependatoms_nolock(x, ac, av);
}

t_zov_err atomarray_prependatoms_nolock(t_atomarray *x, t_atom_long ac, t_atom *av)
{
    return insert_atoms(x, 0, ac, av);
}

t_zov_err atomarray_insertatom_atindex(t_atomarray *x, t_atom_long index, t_atom *a)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return atomarray_insertatom_atindex_nolock(x, index, a);
}

t_zov_err atomarray_insertatom_atindex_nolock(t_atomarray *x, t_atom_long index, t_atom *a)
{
    // An index equal to the count is allowed and appends: an array of 3 takes indexes 0 to 3.
    if (!x || !a || index < 0 || index > x->ac)
        return ERR_FAILED;
    return insert_atoms(x, index, 1, a);
}

// Removes the atom but leaves its object alive, even in an owning array.
void atomarray_chuckindex(t_atomarray *x, t_atom_long index)
{
    if (!x)
        return;
    write_guard lock(x);
    atomarray_deleteindex_nolock(x, index, 0);
}

// Frees the removed object whether or not the array owns its objects.
void atomarray_disposeindex(t_atomarray *x, t_atom_long index)
{
    if (!x)
        return;
    write_guard lock(x);
    atomarray_deleteindex_nolock(x, index, 1);
}

// The object goes after the atom has left the array, so its free
// function finds the array consistent.
void atomarray_deleteindex_nolock(t_atomarray *x, t_atom_long index, long freeobj)
{
    if (!x || index < 0 || index >= x->ac)
        return;
    t_atom removed = x->av[index];
    // With 5 atoms and index 1, atoms 2 to 4 move to 1 to 3 and slot 4 is zeroed. Removing the
    // last atom moves nothing.
    std::memmove(x->av + index, x->av + index + 1, static_cast<size_t>(x->ac - index - 1) * sizeof(t_atom));
    x->av[--x->ac] = t_atom{};
    if (freeobj)
        free_object_of(removed);
}

// Moves atoms by one place without changing the count or freeing objects. From a b c d at index 1,
// a negative direction gives a c d d and a positive one a b b c, so one atom is overwritten and
// another appears twice.
t_zov_err atomarray_shift(t_atomarray *x, t_atom_long index, long direction)
{
    if (!x)
        return ERR_NONE;
    write_guard lock(x);
    if (index < 0 || index >= x->ac || direction == 0)
        return ERR_NONE;
    const size_t moved = static_cast<size_t>(x->ac - index - 1) * sizeof(t_atom);
    if (direction < 0)
        std::memmove(x->av + index, x->av + index + 1, moved);
    else
        std::memmove(x->av + index + 1, x->av + index, moved);
    return ERR_NONE;
}

t_zov_err atomarray_funall(t_atomarray *x, method fun, void *arg)
{
    if (!x || !fun)
        return ERR_FAILED;
    auto call = fn_cast<void (*)(t_atom *, void *)>(fun);
    t_systhread_rwlock lock = atomarray_wrlock(x);
    // The lock is released around each call so that the function may use the array's own locking
    // methods. Count and storage are read again each time: appended atoms are visited too, and if
    // the function removes the current atom, the one that slides into its place is skipped.
    for (t_atom_long i = 0; i < x->ac; ++i) {
        t_atom *a = x->av + i;
        if (lock)
            systhread_rwlock_wrunlock(lock);
        call(a, arg);
        lock = atomarray_wrlock(x);
    }
    if (lock)
        systhread_rwlock_wrunlock(lock);
    return ERR_NONE;
}

// Returns the lock taken, or null when the array has none. The guards keep this handle for the
// unlock.
t_systhread_rwlock atomarray_rdlock(t_atomarray *x)
{
    return x ? rwlock_rdlock_optional(x->lock) : nullptr;
}

// Unlocks whatever x->lock is now, so the locked flag must not change between locking and this
// call.
void atomarray_rdunlock(t_atomarray *x)
{
    if (x && x->lock)
        systhread_rwlock_rdunlock(x->lock);
}

t_systhread_rwlock atomarray_wrlock(t_atomarray *x)
{
    return x ? rwlock_wrlock_optional(x->lock) : nullptr;
}

void atomarray_wrunlock(t_atomarray *x)
{
    if (x && x->lock)
        systhread_rwlock_wrunlock(x->lock);
}

t_zov_err atomarray_getvaluetext(t_atomarray *x, long *textlen, char **text)
{
    if (!x || !textlen || !text)
        return ERR_FAILED;
    // A registered array may be freed by its other holders meanwhile.
    t_symbol *name_space = nullptr, *name = nullptr;
    // Only a registered array is retained, and the result is remembered so that the release below
    // matches it.
    bool retained = object_findregisteredbyptr(&name_space, &name, x) == ERR_NONE &&
                    object_retain(&x->ob) == ERR_NONE;
    t_handle h;
    {
        read_guard lock(x);
        h = json_text(x);
    }
    // Must follow the end of the guard's block: this release may free the array, and with it the
    // lock the guard would still have to unlock.
    if (retained)
        object_release(&x->ob);
    *text = nullptr;
    *textlen = 0;
    if (!h)
        return ERR_FAILED;
    // The search is bounded by the handle's size, so text without a terminating zero is not read
    // past its end. The copy adds its own: "[ ]" gives a length of 3 in a block of 4 bytes.
    size_t len = strnlen(*h, static_cast<size_t>(sysmem_handlesize(h)));
    auto *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(len + 1)));
    if (p) {
        std::memcpy(p, *h, len);
        p[len] = '\0';
        *text = p;
        *textlen = static_cast<long>(len);
    }
    sysmem_freehandle(h);
    return p ? ERR_NONE : ERR_FAILED;
}

// The handle passes to the caller, who must free it.
t_zov_err atomarray_serializeblob(t_atomarray *x, t_handle *h)
{
    if (!x || !h)
        return ERR_FAILED;
    read_guard lock(x);
    *h = json_text(x);
    return *h ? ERR_NONE : ERR_FAILED;
}

// The parsed array leaves with the old content and with this array's
// ownership of it, so that only objects this array owned are freed.
t_zov_err atomarray_deserializeblob(t_atomarray *x, long len, const char *text)
{
    (void)len;
    if (!x)
        return ERR_FAILED;
    t_object *parsed = nullptr;
    if (!text)
        return ERR_FAILED;
    // Parsing comes before the lock is taken, so other threads wait only for the swap. The length
    // is not passed on, so the text must mark its own end.
    t_zov_err r = json_parse(text, &parsed);
    if (!parsed)
        return r;
    // Any other kind of object is dropped and this array keeps its content; the parser's code is
    // returned, which may be no error.
    if (!is_atomarray(parsed)) {
        object_free(parsed);
        return r;
    }
    auto *p = reinterpret_cast<t_atomarray *>(parsed);
    {
        write_guard lock(x);
        std::swap(x->ac, p->ac);
        std::swap(x->av, p->av);
        std::swap(x->size, p->size);
        // Only the ownership bit changes sides; each array keeps its own lock and the flag for it.
        // If this array owned its objects and the parsed one did not, the parsed one now owns the
        // old content and frees it.
        const t_atom_long owned = ATOMARRAY_FLAG_OWNED;
        const t_atom_long mine = x->flags & owned;
        x->flags = (x->flags & ~owned) | (p->flags & owned);
        p->flags = (p->flags & ~owned) | mine;
        for (t_atom_long i = 0; i < x->ac; ++i)
            string_toatom(x->av + i);
    }
    // Done after the lock is released, so the destructors of old objects may call this array
    // without blocking on it.
    object_free(parsed);
    return r;
}

t_zov_err copyatoms(long ac, t_atom *av, long *outac, t_atom **outav)
{
    return copy_out(ac, av, outac, outav);
}

t_zov_err cloneatoms(long ac, t_atom *av, long *outac, t_atom **outav)
{
    t_zov_err r = copy_out(ac, av, outac, outav);
    if (r != ERR_NONE)
        return r;
    // Runs over the count copy_out stored, which is smaller than ac when the caller's block was
    // too small.
    for (long i = 0; i < *outac; ++i) {
        void *o = object_of((*outav)[i]);
        if (!o)
            continue;
        // A failed clone leaves the original pointer in the copy, unlike clone_in_place, which
        // stores null. The caller then shares that object with the source.
        if (void *c = clone_object(o))
            (*outav)[i].a_w.w_obj = c;
        else
            cpost("cloneatoms: non-clonable object; class is %s", classname_text(o));
    }
    return ERR_NONE;
}

void atomarray_free(t_atomarray *x)
{
    if (!x)
        return;
    {
        write_guard lock(x);
        // The array is emptied before its objects go, so a destructor that
        // reads it meanwhile finds nothing; the atoms leave with their
        // block and need no clearing.
        t_atom *av = x->av;
        const t_atom_long ac = x->ac;
        x->av = nullptr;
        x->ac = x->size = 0;
        if (av) {
            if (owns(x)) {
                // A document's boxes and cords are cold by the time they
                // go: their parts are asked for a batch at a time.
                const bool ahead = ac > 1 && free_prefetch_wanted();
                // With 40 atoms the prefetch runs at 0, 16 and 32, for 16, 16 and 8 atoms, each
                // time just before that batch is freed.
                for (t_atom_long i = 0; i < ac; ++i) {
                    if (ahead && i % kFreeBatch == 0)
                        free_prefetch_atoms(av + i, static_cast<long>(std::min(kFreeBatch, ac - i)));
                    free_object_of(av[i]);
                }
            }
            block_free(av);
        }
    }
    // The lock is destroyed only after the guard's block has ended and unlocked it.
    drop_lock(x);
}

}
