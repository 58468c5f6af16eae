// Small queries about patchers, answered through the patcher model's
// methods, attributes and interface table.
#include "core/object/interfaces/patcher_query.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/classes/object_attr.h"
#include "core/object/messages/outlet.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Looked up at the first call and kept, so later calls cost no name search.
t_symbol *sym_patcherkey()
{
    static t_symbol *const s = gensym("#P");
    return s;
}

t_symbol *sym_jpatcher()
{
    static t_symbol *const s = gensym("jpatcher");
    return s;
}

// Mutex-protected; the patchers are not the list's to free.
t_linklist *s_top_level_patchers = nullptr;
// The three selectors stay null until patcherutils_init fills them, so code that sends them must
// run after it, as patcher_eachdo ensures.
t_symbol *ps_getvnewobj = nullptr;
t_symbol *ps_getparent = nullptr;
t_symbol *ps_traverseunique = nullptr;

using each_fn = long (*)(t_object *patcher, void *arg);
using subpatcher_fn = void *(*)(t_object *x, long index, void *arg);
using typed_result_fn = t_zov_err (*)(t_object *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);

// Symbols are unique per name, so comparing pointers is enough. A null object matches no class.
bool class_named(t_object *x, t_symbol *name)
{
    return x && object_classname(x) == name;
}

// Reads an attribute that holds one object. A failed read, an empty value or a first atom of
// another type gives null, so callers need no separate error path.
t_object *attr_object(t_object *x, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof_imp(x, gensym(name), &ac, &av, 0) != ERR_NONE)
        return nullptr;
    // The pointer is copied out before the atom array is freed; the object it names is left alone.
    t_object *o = ac > 0 && av && av[0].a_type == ATOM_OBJECT ? static_cast<t_object *>(av[0].a_w.w_obj) : nullptr;
    sysmem_freeptr(av);
    return o;
}

// Carried through linklist_funall to the callback. The visited table is shared by the whole walk,
// not made anew for each top-level patcher.
struct eachdo_state {
    each_fn fn;
    void *arg;
    hashtab *visited;
};

// Walks what one top-level patcher yields through its subpatcher method, index 0, 1, 2 and so on
// until null, and sends traverseunique to the patchers that qualify. A patcher that is the one
// being asked about qualifies only if it has neither a box nor a parent, since otherwise it sits
// inside something else.
void *eachdo_toplevel_cb(void *item, void *state)
{
    auto *st = static_cast<eachdo_state *>(state);
    auto *top = static_cast<t_object *>(item);
    t_object *asked = top;
    long index = 0;
    while (auto *s = static_cast<t_object *>(object_subpatcher(top, &index, nullptr))) {
        // A result other than the current candidate moves the candidate one step up its "patcher"
        // attribute. Once that chain ends the candidate stays null, and each later result is
        // traversed without the box and parent test.
        if (s != asked)
            asked = asked ? attr_object(asked, "patcher") : nullptr;
        t_object *box = nullptr;
        t_object *parent = nullptr;
        if (s == asked) {
            object_method(s, ps_getvnewobj, &box);
            object_method(s, ps_getparent, &parent);
        }
        if (s != asked || (!box && !parent)) {
            // Set by the traversal to end the walk. The break leaves this top-level patcher's loop
            // only, and the callback returns null either way.
            long stop = 0;
            object_method(s, ps_traverseunique, reinterpret_cast<void *>(st->fn), st->arg, st->visited, &stop);
            if (stop)
                break;
        }
    }
    return nullptr;
}

}

extern "C" {

// Takes the patcher stored on the object under "#P". An object without one is accepted only if it
// is itself a patcher, which then stands for its own starting point.
t_object *object_top_patcher(t_object *x)
{
    if (!object_valid(x))
        return nullptr;
    t_object *patcher = nullptr;
    if (object_obex_lookup(x, sym_patcherkey(), &patcher) != ERR_NONE || !patcher) {
        if (object_classname(x) != sym_jpatcher())
            return nullptr;
        patcher = x;
    }
    return interface_jpatcher_get_toppatcher(patcher);
}

// For an object that has no patcher of its own, tries the object its first outlet leads to. The
// fallback goes one connection deep: it calls object_top_patcher, not itself, so a chain of such
// objects is not followed.
t_object *object_top_patcher_with_fallback(t_object *x)
{
    if (t_object *top = object_top_patcher(x))
        return top;
    auto *target = static_cast<t_object *>(outlet_get(outlet_nth(x, 0)));
    // A connection may end at an inlet rather than at the object, and the patcher has to be sought
    // from the inlet's owner.
    if (inlet_isinlet(target))
        target = static_cast<t_inlet *>(static_cast<void *>(target))->i_owner;
    return target ? object_top_patcher(target) : nullptr;
}

void patcherutils_init(void)
{
    // Repeated calls do nothing once the list exists. If making it failed, the next call tries
    // again.
    if (s_top_level_patchers)
        return;
    ps_getvnewobj = gensym("getvnewobj");
    ps_getparent = gensym("getparent");
    ps_traverseunique = gensym("traverseunique");
    s_top_level_patchers = linklist_new();
    if (s_top_level_patchers)
        linklist_flags(s_top_level_patchers, CONTAINER_FLAG_REF);
}

void patcherutils_addtoplevelpatcher(t_object *patcher)
{
    patcherutils_init();
    if (s_top_level_patchers && patcher)
        linklist_append(s_top_level_patchers, patcher);
}

// With no list there is nothing to take out, so unlike adding this does not make one.
void patcherutils_removetoplevelpatcher(t_object *patcher)
{
    if (s_top_level_patchers && patcher)
        linklist_chuckobject(s_top_level_patchers, patcher);
}

long ispatcher(t_object *x)
{
    return class_named(x, sym_jpatcher()) ? 1 : 0;
}

long isbpatcher(t_object *x)
{
    static t_symbol *const name = gensym("bpatcher");
    return class_named(x, name) ? 1 : 0;
}

long isnewex(t_object *x)
{
    // Asked of every object an attribute lookup misses on.
    static t_symbol *const name = gensym("newobj");
    return class_named(x, name) ? 1 : 0;
}

// Asks the box through its "understands" method and folds the answer to -1 or 0. Other classes, a
// null selector, a failed call and a result of another type all give 0.
long newex_knows(t_object *box, t_symbol *selector)
{
    if (!isnewex(box) || !selector)
        return 0;
    t_atom arg;
    atom_setsym(&arg, selector);
    t_atom rv;
    // Preset so that a method that writes no result reads as "no".
    atom_setlong(&rv, 0);
    if (object_method_typed(box, gensym("understands"), 1, &arg, &rv) != ERR_NONE)
        return 0;
    if (rv.a_type != ATOM_LONG && rv.a_type != ATOM_FLOAT && rv.a_type != ATOM_SYMBOL)
        return 0;
    // All bits set, as a 32-bit integer.
    return atom_getlong(&rv) ? static_cast<int32_t>(-1) : 0;
}

// Calls the class's subpatcher method for the index and then advances it, so a caller starts at 0
// and loops until null. With a method that gives a patcher for 0 and null for 1, the loop makes
// two calls and leaves the index at 2. Without such a method the index is not touched.
void *object_subpatcher(t_object *x, long *index, void *arg)
{
    if (!x || !index || !object_valid(x) || !object_class(x))
        return nullptr;
    // Asked of every box in each load-bang pass: the name is looked up once.
    static t_symbol *const subpatcher = gensym("subpatcher");
    t_class *c = object_class(x);
    messlist *m = nullptr;
    // The search starts at the second entry and ends at the first one without a symbol.
    for (messlist *e = c->c_messlist ? c->c_messlist + 1 : nullptr; e && e->m_sym; ++e)
        if (e->m_sym == subpatcher) {
            m = e;
            break;
        }
    if (!m || !m->m_fun)
        return nullptr;
    void *result = nullptr;
    // A method of this type takes its arguments as atoms: the index goes in one atom, the object
    // comes back in rv, and arg is not passed on. Other methods get the index and arg directly.
    if (static_cast<unsigned char>(m->m_type[0]) == ATOM_VARARGS_RESULT) {
        t_atom a;
        atom_setlong(&a, *index);
        t_atom rv;
        rv.a_type = ATOM_NONE;
        rv.a_w.w_obj = nullptr;
        fn_cast<typed_result_fn>(m->m_fun)(x, subpatcher, 1, &a, &rv);
        result = rv.a_type == ATOM_OBJECT ? rv.a_w.w_obj : nullptr;
    } else {
        result = fn_cast<subpatcher_fn>(m->m_fun)(x, *index, arg);
    }
    ++*index;
    return result;
}

// Gives 0 when there is no function, no list or no visited table; otherwise the value is the one
// linklist_funall returns.
long patcher_eachdo(long (*fn)(t_object *patcher, void *arg), void *arg)
{
    patcherutils_init();
    if (!fn || !s_top_level_patchers)
        return 0;
    eachdo_state st{fn, arg, hashtab_new(0)};
    if (!st.visited)
        return 0;
    long result = static_cast<long>(linklist_funall(s_top_level_patchers, fn_cast<method>(eachdo_toplevel_cb), &st));
    // The visited patchers are not the table's to free.
    hashtab_chuck(st.visited);
    return result;
}

// Looks at the patcher bound in the "#D" dictionary. Without that dictionary or its patcher the
// answer is 0; a top patcher that cannot be read or has no first view yet counts as loading.
long is_loading_patcher_or_in_ui_command(void)
{
    auto *d = static_cast<t_dictionary *>(gensym("#D")->s_thing);
    if (!d)
        return 0;
    t_object *patcher = nullptr;
    if (dictionary_getobject(d, gensym("#P"), &patcher) != ERR_NONE || !patcher)
        return 0;
    t_object *top = attr_object(patcher, "toppatcher");
    if (!top || !attr_object(top, "firstview"))
        return 1;
    // Searches from the current context through the previous ones. A loading context counts
    // whatever its variant, a UI context only as a command.
    for (t_eventcontext *ec = eventcontext_get(); ec; ec = ec->ec_previous)
        if (ec->ec_class == EVENTCONTEXT_CLASS_LOADING ||
            (ec->ec_class == EVENTCONTEXT_CLASS_UI && ec->ec_variant == EVENTCONTEXT_VARIANT_COMMAND))
            return 1;
    return 0;
}

}
