// Objects: allocation, creation by class name, freeing, reference counts,
// cloning and identity.
#include "core/object/instances/object.h"
#include "core/sched/timing/qelem.h"

#include "core/object/classes/attr_args.h"
#include "core/object/classes/class_attrs_waiting.h"
#include "core/object/classes/class_word.h"
#include "core/object/instances/direct_alias.h"
#include "core/object/instances/thread_counts.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/instances/obex.h"
#include "core/object/instances/obex_init.h"
#include "core/object/classes/object_attr.h"
#include "core/object/instances/registration.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/system/sysmem.h"
#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
t_object *g_zov_qnewobj = nullptr;
t_object *g_zov_newest = nullptr;
// Every free reads the newest object: through this alias without the GOT.
extern t_object *g_zov_newest_direct ZOV_DIRECT_ALIAS(g_zov_newest);
}

namespace {

ZOV_LOCAL_TLS constinit thread_local t_class *t_inheritance_class = nullptr;

// An object being freed carries a mark in its block header from its
// destructors until its block goes: a free of it from inside its own free
// is ignored. One test of the header, however deep frees nest.
bool being_freed(t_object *x)
{
    return sysmem_header_of(x)->check == (SYSMEM_CHECKWORD | kSysmemFreeingMark);
}

// The mark, from the check word as read on entry to the free.
void mark_freeing(sysmem_header *h, t_ptr_uint check)
{
    if ((check & kSysmemCheckMask) == SYSMEM_CHECKWORD)
        h->check = check | kSysmemFreeingMark;
}

void mark_freeing(t_object *x)
{
    sysmem_header *h = sysmem_header_of(x);
    mark_freeing(h, h->check);
}

constexpr t_ptr_int kCompactHeaderSize = offsetof(t_object, o_inlet);

using freefun = void (*)(void *);
using newfun8 = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *);
using stdargsfun = void *(*)(void *, t_symbol *, long, t_atom *);
using firstnamefun = t_symbol *(*)(void *);

struct object_symbols {
    t_symbol *pound_b = gensym("#B");
    t_symbol *pound_d = gensym("#D");
    t_symbol *pound_p = gensym("#P");
    t_symbol *pound_x = gensym("#X");
    t_symbol *fresh_b = gensym("##fresh_#B##");
    t_symbol *willfree = gensym("willfree");
    t_symbol *stdargs = gensym("stdargs");
    t_symbol *dictionary = gensym("dictionary");
    t_symbol *getoverriddenprototype = gensym("getoverriddenprototype");
    t_symbol *object_clone = gensym("object_clone");
    t_symbol *firstname = gensym("firstname");
    t_symbol *getvalueof = gensym("getvalueof");
    t_symbol *new_ = gensym("new");
};

// Made on first use, once, from whichever thread gets there first; the
// pointer is read before the guarded static, so that a use is one load.
std::atomic<const object_symbols *> s_syms{nullptr};

[[gnu::noinline]] const object_symbols &make_syms()
{
    static const object_symbols s;
    s_syms.store(&s, std::memory_order_release);
    return s;
}

inline const object_symbols &syms()
{
    if (const object_symbols *s = s_syms.load(std::memory_order_acquire)) [[likely]]
        return *s;
    return make_syms();
}

// The class record of an object whose header is known good.
t_class *class_of_header(const t_object *x)
{
    return reinterpret_cast<t_class *>(x->o_messlist[-1].m_sym);
}

bool is_superclass_of(const t_class *sub, const t_class *c)
{
    for (const t_class *s = sub->c_superclass; s; s = s->c_superclass)
        if (s == c)
            return true;
    return false;
}

t_class *find_class(t_symbol *name_space, t_symbol *classname)
{
    if (!classname)
        return nullptr;
    return class_findbyname(name_space, classname);
}

bool is_dictionary(void *x)
{
    return object_valid(x) && object_class(x) && object_class(x)->c_sym == syms().dictionary;
}

// Frees the ports at the head of one list; each port unlinks itself.
[[gnu::noinline]] void free_ports(void **head)
{
    while (void *port = *head) {
        freeobject(static_cast<t_object *>(port));
        if (*head == port) {
            bug("freeobject: port %p did not leave its list", port);
            *head = nullptr;
        }
    }
}

// The destructors from the class up its superclass chain. A subclass that
// took over its superclass's destructor has it called once.
[[gnu::noinline]] void run_free_chain(t_object *x, const t_class *c)
{
    method done[16];
    size_t ndone = 0;
    for (; c; c = c->c_superclass) {
        method fn = c->c_freefun;
        if (!fn)
            continue;
        bool seen = false;
        for (size_t i = 0; i < ndone; ++i)
            seen = seen || done[i] == fn;
        if (seen)
            continue;
        if (ndone < sizeof done / sizeof done[0])
            done[ndone++] = fn;
        fn_cast<freefun>(fn)(x);
    }
}

inline void run_free_functions(t_object *x, const t_class *c)
{
    if (c->c_superclass) [[unlikely]] {
        run_free_chain(x, c);
        return;
    }
    if (method fn = c->c_freefun)
        fn_cast<freefun>(fn)(x);
}

// "#X", interned with the first object made, before any can be freed;
// until then a symbol that nothing binds, so that the unbinding step is one
// test.
t_symbol s_unbound_x{};
t_symbol *s_pound_x = &s_unbound_x;

void unbind_pound_x(t_object *x)
{
    if (t_symbol *s = s_pound_x; s->s_thing == x)
        s->s_thing = nullptr;
}

[[gnu::always_inline]] inline void release_block(t_object *x)
{
    x->o_magic = 0;
    if (being_freed(x))
        sysmem_release(sysmem_header_of(x));
    else
        sysmem_freeptr(x);
}

// The steps after the destructors that every object takes.
[[gnu::always_inline]] inline void free_ports_and_block(t_object *x)
{
    if (x->o_outlet)
        free_ports(&x->o_outlet);
    if (x->o_inlet)
        free_ports(&x->o_inlet);
    eventcontext_clearobject(x);
    unbind_pound_x(x);
    release_block(x);
}

// An object that is not a box and has no extension record has no count to
// drop, no registration or clients to tell, no scheduler lock to take and
// no clocks, deferred calls or console rows to purge: those steps are the
// one test of the record. Its scheduler is the global one.
[[gnu::always_inline]] inline void free_plain(t_object *x, const t_class *c, sysmem_header *h, t_ptr_uint check)
{
    mark_freeing(h, check);
    freeobject_count_enter();
    run_free_functions(x, c);
    // A destructor may have given the object an extension.
    if (obex_table_of_class(x, c))
        object_obex_free_internal(x);
    freeobject_count_leave();
    if (scheduler_globalowner() == x)
        object_free(g_global_scheduler);
    free_ports_and_block(x);
}

}

namespace {
[[gnu::noinline]] void free_full(t_object *x, t_class *c);

// What is left of free_bare's steps for an object with ports after its
// destructor: inlets, perhaps with an extension on the first of them, or
// outlets.
[[gnu::noinline]] void free_bare_with_ports(t_object *x)
{
    if (obex_table_of_class(x, class_of_header(x)))
        object_obex_free_internal(x);
    freeobject_count_leave();
    if (scheduler_globalowner() == x)
        object_free(g_global_scheduler);
    free_ports_and_block(x);
}

// The paths below are called last by free_checked, so that its callers
// jump to them and the common case keeps no more in registers across the
// destructor than the object.

// free_plain for an object whose class word says it keeps its extension on
// its first inlet and has no superclass, and which has no inlets: no
// extension record, so nothing but the destructor, the owner test, the
// event contexts, "#X" and the block; ports take free_bare_with_ports. Its
// check word is plain.
[[gnu::noinline]] t_zov_err free_bare(t_object *x, const t_class *c)
{
    sysmem_header_of(x)->check = SYSMEM_CHECKWORD | kSysmemFreeingMark;
    freeobject_count_enter();
    if (method fn = c->c_freefun)
        fn_cast<freefun>(fn)(x);
    if (reinterpret_cast<t_ptr_uint>(x->o_inlet) | reinterpret_cast<t_ptr_uint>(x->o_outlet)) [[unlikely]] {
        free_bare_with_ports(x);
        return ERR_NONE;
    }
    freeobject_count_leave();
    if (scheduler_globalowner() == x)
        object_free(g_global_scheduler);
    eventcontext_clearobject(x);
    unbind_pound_x(x);
    release_block(x);
    return ERR_NONE;
}

// A compact object whose class word says it has no extension slot and no
// superclass. Its check word is plain.
[[gnu::noinline]] t_zov_err free_compact(t_object *x, const t_class *c)
{
    sysmem_header_of(x)->check = SYSMEM_CHECKWORD | kSysmemFreeingMark;
    if (method fn = c->c_freefun)
        fn_cast<freefun>(fn)(x);
    unbind_pound_x(x);
    release_block(x);
    return ERR_NONE;
}

// Any other object: the class fields themselves say which steps apply.
[[gnu::noinline]] t_zov_err free_other(t_object *x, t_class *c, t_ptr_uint check)
{
    sysmem_header *h = sysmem_header_of(x);
    if (c->c_small) {
        mark_freeing(h, check);
        run_free_functions(x, c);
        if (c->c_obexoffset > 0)
            object_obex_free_internal(x);
        unbind_pound_x(x);
        release_block(x);
    } else if (!obex_table_of_class(x, c) && !(c->c_flags & CLASS_FLAG_BOX)) [[likely]] {
        free_plain(x, c, h, check);
    } else {
        free_full(x, c);
    }
    return ERR_NONE;
}

// The order of the steps is what clients and external classes rely on:
// "willfree" goes out while the object is whole, the destructors run while
// the extension and ports still exist, and the magic goes last.
[[gnu::always_inline]] inline t_zov_err free_checked(t_object *x, t_class *c)
{
    t_ptr_uint check = sysmem_header_of(x)->check;
    // The newest object waits for whoever adopts it next: never a freed one.
    if (g_zov_newest_direct == x)
        g_zov_newest_direct = nullptr;
    if (check == SYSMEM_CHECKWORD) [[likely]] {
        uint32_t word = class_word(c);
        if ((word & kClassWordFreePlain) && !(reinterpret_cast<t_ptr_uint>(x->o_inlet) | (c->c_flags & CLASS_FLAG_BOX)))
            return free_bare(x, c);
        if (word & kClassWordFreeCompact)
            return free_compact(x, c);
    } else if (check == (SYSMEM_CHECKWORD | kSysmemFreeingMark)) {
        return ERR_NONE;
    }
    return free_other(x, c, check);
}

// What object_alloc gives the classes that ask for more than a cleared
// block: the extension table, the patcher and box bindings, the parameter.
[[gnu::noinline]] void alloc_features(t_object *x, t_class *c)
{
    if (!_obex_init) {
        cpost("trying to do this too early");
        return;
    }
    if (c->c_obexoffset > 0)
        object_obex_enforce(x);
    if (c->c_flags & CLASS_FLAG_BOX) {
        const object_symbols &k = syms();
        if (void *patcher = k.pound_p->s_thing)
            object_obex_storeflags(x, k.pound_p, static_cast<t_object *>(patcher), 0);
        if (k.fresh_b->s_thing && !(c->c_flags & CLASS_FLAG_UIOBJECT)) {
            if (void *box = k.pound_b->s_thing)
                object_obex_storeflags(x, k.pound_b, static_cast<t_object *>(box), 0);
        }
        k.fresh_b->s_thing = nullptr;
    }
    if (c->c_flags & CLASS_FLAG_PARAMETER)
        zovcore_object_parameter_alloc(x);
}

// The most object_alloc clears past the compact header without a call.
constexpr t_ptr_uint kSmallRest = 64;

// The class word, worked out once the extension system is up and "#X"
// interned: until then every object takes alloc_general.
uint32_t class_word_of(const t_class *c)
{
    uint32_t word = kClassWordSet;
    t_ptr_int header = c->c_small ? kCompactHeaderSize : static_cast<t_ptr_int>(sizeof(t_object));
    t_ptr_int size = c->c_size;
    if (c->c_messlist && c->c_obexoffset <= 0 && size >= header && size <= static_cast<t_ptr_int>(kSysmemCachedMax)) {
        word |= kClassWordAllocShort | static_cast<uint32_t>(sysmem_class_of_size(size));
        auto rest = static_cast<t_ptr_uint>(size - kCompactHeaderSize);
        if (rest <= kSmallRest)
            word |= kClassWordClearSmall;
        if (rest >= 16 && rest <= 32)
            word |= kClassWordClearTwo;
    }
    if (!c->c_superclass) {
        if (!c->c_small && c->c_obexoffset == 0)
            word |= kClassWordFreePlain;
        if (c->c_small && c->c_obexoffset <= 0)
            word |= kClassWordFreeCompact;
    }
    return word;
}

// Every step of object_alloc, for any class.
[[gnu::noinline]] void *alloc_general(t_class *c)
{
    bool inherited = false;
    if (t_class *sub = t_inheritance_class; sub && is_superclass_of(sub, c)) {
        t_inheritance_class = nullptr;
        c = sub;
        inherited = true;
    }
    t_ptr_int header = c->c_small ? kCompactHeaderSize : static_cast<t_ptr_int>(sizeof(t_object));
    if (c->c_size < header || !c->c_messlist)
        return nullptr;
    void *block = sysmem_cache_take(c->c_size);
    auto *x = static_cast<t_object *>(block ? block : sysmem_newptr(c->c_size));
    if (!x)
        return nullptr;
    if (s_pound_x == &s_unbound_x) [[unlikely]]
        s_pound_x = syms().pound_x;
    x->o_messlist = c->c_messlist + 1;
    x->o_magic = OB_MAGIC;
    if (!c->c_small) {
        x->o_inlet = nullptr;
        x->o_outlet = nullptr;
    }
    if (!(c->c_flags & CLASS_FLAG_NOCLEAR) || inherited)
        sysmem_clear(reinterpret_cast<char *>(x) + header, static_cast<size_t>(c->c_size - header));
    if (c->c_obexoffset > 0 || (c->c_flags & (CLASS_FLAG_BOX | CLASS_FLAG_PARAMETER)) || !_obex_init) [[unlikely]]
        alloc_features(x, c);
    // Registration clears the word: the first object of a registered class
    // finishes its attributes before its constructor reads them.
    if (class_word(c) == 0) [[unlikely]] {
        class_attrs_ready(c);
        if (_obex_init)
            class_word_set(c, class_word_of(c));
    }
    return x;
}
}

long object_freeobject_entercount()
{
    return thread_count_sum(COUNT_FREES_UNDER_WAY);
}

t_class *object_inheritance_class_get()
{
    return t_inheritance_class;
}

void object_inheritance_class_set(t_class *c)
{
    t_inheritance_class = c;
}

extern "C" {

void *object_alloc(t_class *c)
{
    if (!c)
        return nullptr;
    // The common case in a leaf: the class word allows a cached block, with
    // a small body to clear (the ports' words with it) or one the class
    // fills itself; no class under construction and nothing to give the
    // object beyond that.
    uint32_t word = class_word(c);
    t_ptr_uint flags = c->c_flags;
    bool noclear = flags & CLASS_FLAG_NOCLEAR;
    if (!(word & kClassWordAllocShort) || (flags & (CLASS_FLAG_BOX | CLASS_FLAG_PARAMETER)) ||
        (!noclear && !(word & kClassWordClearSmall)) || t_inheritance_class)
        return alloc_general(c);
    t_ptr_size size = c->c_size;
    auto *x = static_cast<t_object *>(sysmem_cache_take_class(word & kClassWordSizeMask, size));
    if (!x)
        return alloc_general(c);
    x->o_messlist = c->c_messlist + 1;
    x->o_magic = OB_MAGIC;
    if (!noclear) {
        // The class word kept a cleared body within a few stores.
        auto rest = static_cast<t_ptr_uint>(size - kCompactHeaderSize);
        auto *body = reinterpret_cast<char *>(x) + kCompactHeaderSize;
        if (word & kClassWordClearTwo) {
            std::memset(body, 0, 16);
            std::memset(body + rest - 16, 0, 16);
        } else {
            if (rest > kSmallRest)
                __builtin_unreachable();
            sysmem_clear(body, rest);
        }
    } else if (!c->c_small) {
        x->o_inlet = nullptr;
        x->o_outlet = nullptr;
    }
    return x;
}

void *object_new_imp(t_symbol *name_space, t_symbol *classname, void *p1, void *p2, void *p3, void *p4,
                     void *p5, void *p6, void *p7, void *p8)
{
    t_class *c = find_class(name_space, classname);
    if (!c || !c->c_newmess || !c->c_newmess->m_fun)
        return nullptr;
    return fn_cast<newfun8>(c->c_newmess->m_fun)(p1, p2, p3, p4, p5, p6, p7, p8);
}

void *(object_new)(t_symbol *name_space, t_symbol *classname, ...)
{
    void *p[8];
    va_list args;
    va_start(args, classname);
    for (void *&arg : p)
        arg = va_arg(args, void *);
    va_end(args);
    return object_new_imp(name_space, classname, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av)
{
    return object_new_typed_flags(name_space, classname, ac, av, 0);
}

void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av, long flags)
{
    return object_new_typed_class(find_class(name_space, classname), ac, av, flags);
}

}

namespace {
void *new_from_dictionary(t_class *c, messlist *m, long ac, t_atom *av, long flags);

bool is_patcher_key(const t_atom &a)
{
    return a.a_type == ATOM_SYMBOL && a.a_w.w_sym && std::strcmp(a.a_w.w_sym->s_name, "@#P") == 0;
}

bool names_patcher_entry(long ac, const t_atom *av)
{
    return std::any_of(av, av + ac, is_patcher_key);
}

// The arguments without any "@#P" and the values after it.
std::vector<t_atom> without_patcher_entry(long ac, const t_atom *av)
{
    std::vector<t_atom> out;
    bool skipping = false;
    for (long i = 0; i < ac; ++i) {
        const t_atom &a = av[i];
        if (a.a_type == ATOM_SYMBOL && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '@' && a.a_w.w_sym->s_name[1])
            skipping = is_patcher_key(a);
        if (!skipping)
            out.push_back(a);
    }
    return out;
}
}

void *object_new_typed_class(t_class *c, long ac, t_atom *av, long flags)
{
    if (!c || !c->c_newmess)
        return nullptr;
    if (ac < 0 || !av)
        ac = 0;
    if (ac > SHRT_MAX)
        return nullptr;
    messlist *m = c->c_newmess;
    if (m->m_type[0] == ATOM_PRIVATE) {
        if (messlist *wrapper = class_typedwrapper_get(c, syms().new_))
            m = wrapper;
    }
    if (!g_zov_qnewobj)
        return nullptr;
    if (!(c->c_flags & CLASS_FLAG_NEWDICTIONARY))
        return dispatch_newobject(m, c->c_sym, ac, av);
    return new_from_dictionary(c, m, ac, av, flags);
}

namespace {

// A class made from a dictionary: its constructor gets the arguments as
// one, a user-interface class finding it bound to "#D" meanwhile.
[[gnu::noinline]] void *new_from_dictionary(t_class *c, messlist *m, long ac, t_atom *av, long flags)
{
    long madehere = 0;
    dictionary *d = object_dictionary_fromnewargs(static_cast<t_object *>(syms().pound_p->s_thing), c,
                                                  ac, av, flags, &madehere);
    if (!d)
        return nullptr;
    t_symbol *pound_d = syms().pound_d;
    void *previous = pound_d->s_thing;
    bool ui = c->c_flags & CLASS_FLAG_UIOBJECT;
    if (ui)
        pound_d->s_thing = d;
    t_atom arg;
    arg.a_type = ATOM_OBJECT;
    arg.a_w.w_obj = d;
    void *result = dispatch_newobject(m, c->c_sym, 1, &arg);
    if (ui)
        pound_d->s_thing = previous;
    if (madehere && object_valid(d))
        object_free(d);
    return result;
}

}

extern "C" {

void *object_new_attrval(t_symbol *name_space, t_symbol *classname, t_symbol *attrname, t_object *obj)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof_imp(obj, attrname, &ac, &av, 0);
    void *result = object_new_typed_flags(name_space, classname, ac, av, 0);
    if (av)
        sysmem_freeptr(av);
    return result;
}

void *object_new_objval(t_symbol *name_space, t_symbol *classname, t_object *obj)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_method_imp(obj, syms().getvalueof, &ac, &av, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr);
    void *result = object_new_typed_flags(name_space, classname, ac, av, 0);
    if (av)
        sysmem_freeptr(av);
    return result;
}

dictionary *object_dictionary_fromnewargs(t_object *patcher, t_class *c, long ac, t_atom *av, long flags,
                                          long *madehere)
{
    if (madehere)
        *madehere = 0;
    if (!c)
        return nullptr;
    if (ac < 0 || !av)
        ac = 0;
    dictionary *d = nullptr;
    bool made = false;
    if (ac > 0 && av[0].a_type == ATOM_OBJECT && is_dictionary(av[0].a_w.w_obj)) {
        d = static_cast<dictionary *>(av[0].a_w.w_obj);
        zovcore_dictionary_copyunique_defaults(d, c);
        ++av;
        --ac;
    } else {
        if (patcher) {
            void *answer = object_method_imp(patcher, syms().getoverriddenprototype, c,
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            if (is_dictionary(answer))
                d = static_cast<dictionary *>(
                    static_cast<void *>(object_clone(static_cast<t_object *>(answer))));
        }
        if (!d)
            d = zovcore_class_cloneprototype(c);
        if (!d)
            return nullptr;
        // A box class's constructor finds its patcher here: made from
        // object-box text while a file loads, nothing else gives it one.
        if (patcher && !dictionary_hasentry(d, syms().pound_p))
            dictionary_appendobject_flags(d, syms().pound_p, patcher, CONTAINER_FLAG_REF);
        made = true;
    }
    if (ac > 0) {
        messlist *m = class_fastmess(c, syms().stdargs);
        if (m && m->m_fun && m->m_fun != fn_cast<method>(method_false)) {
            long n = ((flags & 1) || (c->c_flags & CLASS_FLAG_STDARGS_ALL)) ? ac : attr_args_offset(ac, av);
            fn_cast<stdargsfun>(m->m_fun)(d, c->c_sym, n, av);
        }
        // The patcher entry is the loader's, never an argument's: text such
        // as "@#P ..." would put words where a box reads its patcher.
        std::vector<t_atom> kept;
        if (names_patcher_entry(ac, av)) {
            kept = without_patcher_entry(ac, av);
            ac = static_cast<long>(kept.size());
            av = kept.data();
        }
        attr_args_dictionary(d, ac, av);
    }
    if (madehere)
        *madehere = made ? 1 : 0;
    return d;
}

t_zov_err object_free(void *x)
{
    auto *o = static_cast<t_object *>(x);
    if (!o || !o->o_messlist)
        return ERR_BAD_POINTER;
    // freeobject refuses a bad object; answering 0 would report that as done.
    t_class *c = o->o_magic == OB_MAGIC ? class_of_header(o) : nullptr;
    if (!c) {
        freeobject(o);
        return ERR_BAD_POINTER;
    }
    return free_checked(o, c);
}

void *object_release(t_object *x)
{
    freeobject(x);
    return nullptr;
}

void freeobject(t_object *x)
{
    t_class *c = x && x->o_magic == OB_MAGIC && x->o_messlist ? class_of_header(x) : nullptr;
    if (!c) {
        object_post(nullptr, "freeobject: %lx: bad object", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(x)));
        return;
    }
    (void)free_checked(x, c);
}

}

namespace {

// Boxes and objects with an extension: every step.
void free_full(t_object *x, t_class *c)
{
    if (t_obex_record *rec = obex_record_of(x)) {
        systhread_mutex_lock(_reg_object_mutex);
        int left = std::atomic_ref<int>(rec->refcount).fetch_sub(1) - 1;
        if (left > 0) {
            object_decrement_registered(x);
            systhread_mutex_unlock(_reg_object_mutex);
            return;
        }
        systhread_mutex_unlock(_reg_object_mutex);
        if (rec->flags & OBEX_FLAG_PURGECONSOLE)
            zovcore_object_consolepurge(x);
    }

    object_notify(x, syms().willfree, nullptr);

    t_object *sched = scheduler_fromobject(x);
    t_systhread_mutex held = nullptr;
    if ((c->c_flags & CLASS_FLAG_BOX) && sched) {
        held = scheduler_timer_critical(sched);
        if (held)
            systhread_mutex_lock(held);
    }

    freeobject_count_enter();
    if (object_unregister(x) != 0) {
        freeobject_count_leave();
        if (held)
            systhread_mutex_unlock(held);
        return;
    }

    t_obex_record *rec = obex_record_of(x);
    t_ptr_uint recflags = 0;
    if (rec) {
        rec->flags |= OBEX_FLAG_FREEING;
        recflags = rec->flags;
    }

    mark_freeing(x);
    run_free_functions(x, c);

    if (recflags & OBEX_FLAG_PURGECLOCKS) {
        scheduler_purgeclocks(sched, x);
        if (sched != g_global_scheduler)
            scheduler_purgeclocks(g_global_scheduler, x);
    }
    if (recflags & OBEX_FLAG_PURGEQELEMS)
        qelem_purgeowner(x);

    object_obex_free_internal(x);
    freeobject_count_leave();
    if (held)
        systhread_mutex_unlock(held);

    if (sched && scheduler_getowner(sched) == x)
        object_free(sched);

    free_ports_and_block(x);
}

}

extern "C" {

t_zov_err object_retain(t_object *x)
{
    if (!object_valid(x))
        return ERR_FAILED;
    object_obex_enforce(x);
    t_obex_record *rec = object_obex_record(x);
    if (!rec)
        return ERR_FAILED;
    std::atomic_ref<int> count(rec->refcount);
    int n = count.load();
    do {
        if (n <= 0)
            return ERR_FAILED;
    } while (!count.compare_exchange_weak(n, n + 1, std::memory_order_seq_cst));
    return ERR_NONE;
}

t_object *object_clone(t_object *x)
{
    return static_cast<t_object *>(object_method_imp(x, syms().object_clone, nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

// The copy keeps the clone's own ports and extension (none, or the ones
// object_alloc just gave it), so nothing is shared with the original.
t_object *object_clone_generic(t_object *x)
{
    t_class *c = object_valid(x) ? object_class(x) : nullptr;
    if (!c)
        return nullptr;
    auto *y = static_cast<t_object *>(object_alloc(c));
    if (!y)
        return nullptr;
    void *inlet = nullptr, *outlet = nullptr, *obex = nullptr;
    bool has_offset = c->c_obexoffset > 0 && c->c_obexoffset + static_cast<t_ptr_int>(sizeof(void *)) <= c->c_size;
    auto *slot = has_offset ? reinterpret_cast<void **>(reinterpret_cast<char *>(y) + c->c_obexoffset) : nullptr;
    if (!c->c_small) {
        inlet = y->o_inlet;
        outlet = y->o_outlet;
    }
    if (slot)
        obex = *slot;
    std::memcpy(y, x, static_cast<size_t>(c->c_size));
    if (!c->c_small) {
        y->o_inlet = inlet;
        y->o_outlet = outlet;
    }
    if (slot)
        *slot = obex;
    t_object *attrs = nullptr;
    if (object_obex_lookup(x, _sym_attributes, &attrs) == ERR_NONE && attrs &&
        hashtab_getsize(reinterpret_cast<hashtab *>(attrs)) > 0)
        object_attrhash_apply(y, reinterpret_cast<hashtab *>(attrs));
    return y;
}

long object_clonable(t_object *x)
{
    return object_valid(x) ? class_clonable(object_class(x)) : 0;
}

void object_zero(void) {}

void object_obex_free(void) {}

void object_obex_quickref(void)
{
    warn("object_obex_quickref obsolete");
}

long object_valid(void *x)
{
    return object_is_valid(x);
}

long object_isnogood(void *x)
{
    return object_valid(x) ? 0 : 1;
}

zovclass *object_class(void *x)
{
    return object_class_of(x);
}

symbol *object_classname(void *x)
{
    if (!x)
        return ps_;
    if (!object_valid(x)) {
        object_error(nullptr, "object_class_internal: bad object %x",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(x)));
        return ps_;
    }
    zovclass *c = object_class(x);
    return c && c->c_sym ? c->c_sym : ps_;
}

long object_classname_compare(void *x, t_symbol *name)
{
    return object_classname(x) == name ? 1 : 0;
}

t_symbol *object_namespace(t_object *x)
{
    t_class *c = object_valid(x) ? object_class(x) : nullptr;
    if (!c)
        return ps_;
    t_symbol *s = class_namespace(c);
    return s ? s : ps_;
}

t_symbol *object_boxclassname(t_object *x, long decorate)
{
    t_symbol *classname = object_classname(x);
    t_symbol *name = nullptr;
    if (t_object *box = extension_word(x, &t_obex_record::box, syms().pound_b)) {
        if (method fn = zgetfn(box, syms().firstname))
            name = fn_cast<firstnamefun>(fn)(box);
    }
    if (!name)
        name = classname;
    if (!decorate || name == classname)
        return name;
    char text[1024];
    std::snprintf(text, sizeof text, "%s [%s]", name->s_name, classname->s_name);
    return gensym(text);
}

void object_getftime(t_object *x, double *time)
{
    if (time)
        scheduler_gettime_nocache(scheduler_fromobject(x), time);
}

void *object_new_parse(t_symbol *name_space, t_symbol *classname, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse_flags(&ac, &av, text, 0);
    void *result = object_new_typed_flags(name_space, classname, ac, av, 0);
    sysmem_freeptr(av);
    return result;
}

void *object_new_format(t_symbol *name_space, t_symbol *classname, const char *fmt, ...)
{
    long ac = 0;
    t_atom *av = nullptr;
    va_list args;
    va_start(args, fmt);
    atom_setformat_va(&ac, &av, fmt, args);
    va_end(args);
    void *result = object_new_typed_flags(name_space, classname, ac, av, 0);
    sysmem_freeptr(av);
    return result;
}

void *object_new_binbuf(t_symbol *name_space, t_symbol *classname, t_binbuf *buf)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setbinbuf(&ac, &av, buf);
    void *result = object_new_typed_flags(name_space, classname, ac, av, 0);
    sysmem_freeptr(av);
    return result;
}

}
