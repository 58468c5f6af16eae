// The patcher the command line works for ("controllee") and the target
// tables it hears: the global one and the controllee's own, whose entries
// come and go as buttons.
#include "ui/console/repler_box.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

constexpr long kPatcherTableSlots = 5;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The name under which the table hangs on the patcher. Command lines that work for the same
// patcher find one shared table through it.
t_symbol *patcher_key()
{
    return S("##patcher_repltab##");
}

// The controllee's own table, made empty when it has none.
t_hashtab *patcher_table(t_object *patcher)
{
    t_object *found = nullptr;
    if (object_obex_lookup(patcher, patcher_key(), &found) == 0 && found)
        return reinterpret_cast<t_hashtab *>(found);
    t_hashtab *table = hashtab_new(kPatcherTableSlots);
    hashtab_flags(table, CONTAINER_FLAG_REF);
    object_obex_store(patcher, patcher_key(), &table->h_ob);
    return table;
}

// Walks a separate array of the keys, so f may remove entries from the table while the loop runs.
template <class F>
void each_key(t_hashtab *table, F &&f)
{
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(table, &n, &keys);
    for (long i = 0; i < n; ++i)
        f(keys[i]);
    sysmem_freeptr(keys);
}

// The name has to be in the box's own table, or nothing happens; a button is not deleted merely
// for having the same name. The entry is taken out without freeing the target, which the box does
// not own.
void forget_name(t_repler *x, t_symbol *name)
{
    if (!name || !zov_repler::lookup(x->targets, name))
        return;
    hashtab_chuckkey(x->targets, name);
    zov_repler::delete_shortcut(x, name->s_name);
}

// Takes the controllee's names out of the box; the patcher and its table may
// be going.
void forget_controllee(t_repler *x)
{
    if (x->patchertargets) {
        // The names are read from the controllee's table, so this has to come before the box
        // detaches from it and drops the pointer.
        each_key(x->patchertargets, [x](t_symbol *key) { forget_name(x, key); });
        object_detach_byptr(x, x->patchertargets);
        x->patchertargets = nullptr;
    }
    if (x->targets)
        hashtab_chuckkey(x->targets, S("<p>"));
    zov_repler::delete_shortcut(x, "<p>");
    x->controllee = nullptr;
}

}

namespace zov_repler {

// Used while the patcher still lives, so the box detaches from it first. When the patcher is being
// freed, notify calls forget_controllee directly instead.
void controllee_leave(t_repler *x)
{
    if (!x->controllee)
        return;
    object_detach_byptr(x, x->controllee);
    forget_controllee(x);
}

t_zov_err controllee_set(t_repler *x, void *, long ac, t_atom *av)
{
    t_object *next = ac > 0 && atom_gettype(av) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    // Setting the same patcher again keeps the table and buttons as they are. An argument that is
    // not an object counts as null and so just leaves the current controllee.
    if (next == x->controllee)
        return 0;
    controllee_leave(x);
    x->controllee = next;
    if (!next)
        return 0;
    object_attach_byptr_register(x, next, _sym_nobox);
    make_targets(x);
    hashtab_store(x->targets, S("<p>"), next);
    add_shortcut(x, "<p>", "<p>", "", "Patcher", false, false);
    t_hashtab *table = patcher_table(next);
    // Takes in the names that were registered before the box attached; later ones arrive through
    // notify as "hashtab_entry_new".
    each_key(table, [x, table](t_symbol *key) {
        if (t_object *target = lookup(table, key)) {
            hashtab_store(x->targets, key, target);
            target_button(x, key, target);
        }
    });
    x->patchertargets = table;
    object_attach_byptr_register(x, table, _sym_nobox);
    return 0;
}

void notify(t_repler *x, t_symbol *sender_name, t_symbol *msg, void *sender, void *data)
{
    // The null test matters: without it a notice with no sender would match a box that has no
    // controllee.
    if (sender && sender == x->controllee) {
        // A patcher that goes takes its names with it.
        if (msg == _sym_free)
            forget_controllee(x);
        return;
    }
    const bool from_global = sender && sender == global_targets();
    const bool from_patcher = sender && sender == x->patchertargets;
    if (from_patcher && (msg == _sym_free || msg == S("hashtab_free"))) {
        // The table is going, so the pointer is dropped here; otherwise forget_controllee would
        // later walk and detach from freed memory.
        x->patchertargets = nullptr;
        return;
    }
    if ((from_global || from_patcher) && (msg == S("hashtab_entry_new") || msg == S("hashtab_entry_free"))) {
        auto *name = static_cast<t_symbol *>(data);
        auto *table = static_cast<t_hashtab *>(sender);
        if (!name)
            return;
        if (msg == S("hashtab_entry_new")) {
            t_object *target = lookup(table, name);
            // Names from the patcher's table are copied into the box's own table. Global names get
            // no copy, only the button below.
            if (from_patcher && target) {
                make_targets(x);
                hashtab_store(x->targets, name, target);
            }
            target_button(x, name, target);
        } else if (from_global) {
            if (lookup(table, name))
                delete_shortcut(x, name->s_name);
        } else {
            // The name leaves the box's own table together with its button.
            forget_name(x, name);
        }
        return;
    }
    // Notices that none of the cases above took go on to the box's standard handling.
    jbox_notify(&x->box, sender_name, msg, sender, data);
}

}
