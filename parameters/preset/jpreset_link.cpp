// The link to a storage object of the patcher, named by "pattrstorage":
// the object keeps the presets; the box shows its used slots and forwards
// recalls, stores and clears to it.
#include "parameters/preset/jpreset_box.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace zov_preset {

namespace {

// Ties the box to a named storage object and mirrors that object's state in the box's own bank.
// link_set unlinks first, then link finds the named box, attaches to it and marks the used slots;
// storage tries again later when the name is set but nothing was found. From then on
// storage_notify rebuilds the marks, copies the current slot or weights, or lets go when the
// object is freed. A name with a null x->storage thus means a link still waiting.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_object *storage_box(t_jpreset *x)
{
    t_object *patcher = patcher_of(x);
    if (!patcher || !x->storage_name || !*x->storage_name->s_name)
        return nullptr;
    return jpatcher_resolvebox(patcher, x->storage_name, nullptr);
}

// The storage object's used slots are shown stored, with no content here.
void mark_used(t_jpreset *x)
{
    using used_fn = t_zov_err (*)(t_object *, long *, t_atom **);
    method m = zgetfn(x->storage, sym("usedslotlist"));
    long ac = 0;
    t_atom *av = nullptr;
    if (m && fn_cast<used_fn>(m)(x->storage, &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i) {
            t_atom_long n = atom_getlong(av + i);
            if (n > 0 && n <= k_slot_limit)
                x->bank->grow(static_cast<long>(n)).stored = true;
        }
    // The list is freed here even when the call failed after setting it.
    if (av)
        sysmem_freeptr(av);
}

bool link(t_jpreset *x)
{
    t_object *box = storage_box(x);
    if (!box)
        return false;
    // The attachment is to the box, while x->storage is the object inside it, or the box itself
    // when it has none.
    object_attach_byptr_register(x, box, _sym_box);
    t_object *o = jbox_getobject(box);
    x->storage = o ? o : box;
    x->storage_box = box;
    mark_used(x);
    refresh_peers(x);
    return true;
}

void forget(t_jpreset *x)
{
    // Only the pointers are compared, as the remembered box may no longer exist; it is detached
    // only if the name still leads to it.
    if (x->storage_box && storage_box(x) == x->storage_box)
        object_detach_byptr(x, x->storage_box);
    x->storage = nullptr;
    x->storage_box = nullptr;
}

// Does nothing while the bank is busy, so that slots are not emptied under a running operation.
void clear_own(t_jpreset *x)
{
    if (x->bank->busy)
        return;
    x->bank->clear(0);
    x->bank->current = 0;
    refresh_peers(x);
    redraw(x);
}

}

void unlink(t_jpreset *x)
{
    if (!x->storage_name || !*x->storage_name->s_name)
        return;
    // A name that never found its object leaves the box's own slots alone.
    bool linked = x->storage != nullptr;
    // Must come before the name is emptied, because forget looks the box up by that name.
    forget(x);
    x->storage_name = gensym("");
    if (linked)
        clear_own(x);
}

void link_set(t_jpreset *x, t_symbol *name)
{
    unlink(x);
    if (name && *name->s_name && patcher_of(x)) {
        // The name stays even when link finds nothing, which lets storage retry.
        x->storage_name = name;
        link(x);
    }
    object_notify(x, _sym_attr_modified, object_attr_get(x, sym("pattrstorage")));
    redraw(x);
    refresh_peers(x);
}

t_object *storage(t_jpreset *x)
{
    if (!x->storage && x->storage_name && *x->storage_name->s_name)
        link(x);
    return x->storage;
}

// Gives the empty symbol rather than null when there is no name, so callers can read s_name
// unchecked.
t_symbol *slot_name(t_jpreset *x, long n)
{
    if (t_object *st = storage(x)) {
        using name_fn = t_symbol *(*)(t_object *, long);
        method m = zgetfn(st, sym("slotname_get"));
        t_symbol *s = m ? fn_cast<name_fn>(m)(st, n) : nullptr;
        return s ? s : gensym("");
    }
    slot *s = x->bank->at(n);
    return s && s->name ? s->name : gensym("");
}

void storage_notify(t_jpreset *x, t_symbol *msg, void *sender)
{
    if (!x->storage || !sender || (sender != x->storage && sender != x->storage_box))
        return;
    if (msg == sym("slot_modified")) {
        // Cleared before marking, or slots the object no longer uses would stay marked.
        clear_own(x);
        mark_used(x);
        refresh_peers(x);
        redraw(x);
    } else if (msg == _sym_modified) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_getvalueof(x->storage, &ac, &av) != ERR_NONE)
            return;
        // One atom is the current slot; three are a blend of two slots. For example 2 3 0.25 gives
        // slot 2 the weight 0.75 and slot 3 the weight 0.25.
        if (ac == 1) {
            x->bank->current = atom_getlong(av);
            x->bank->weights_shown = 0;
        } else if (ac == 3) {
            long a = static_cast<long>(atom_getlong(av)), b = static_cast<long>(atom_getlong(av + 1));
            double f = atom_getfloat(av + 2);
            if (x->bank->at(a) && x->bank->at(b)) {
                for (long n = 1; n <= x->bank->count(); ++n)
                    x->bank->at(n)->weight = 0;
                x->bank->at(a)->weight = 1 - f;
                x->bank->at(b)->weight = f;
                x->bank->weights_shown = 1;
            }
        }
        if (av)
            sysmem_freeptr(av);
        redraw(x);
    } else if (msg == _sym_free) {
        // The name is kept, so a later box of that name can be linked again.
        object_detach_byptr(x, sender);
        x->storage = nullptr;
        x->storage_box = nullptr;
    }
}

}
