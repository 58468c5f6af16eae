// Parameter-bank edits: the hub acts first, then the do step is recorded;
// the step stays even when the hub refused.
#include "ui/editing/paramedits/paramedits.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/obex.h"
#include "zov/param_banks.h"
#include "zov/post.h"

namespace {

using namespace zov_editing;

// Turns parameter-bank requests into atom messages on the patcher controller, applies them to the
// hub found in the top patcher and records an undo and do pair. The C entry points pack their
// arguments through send_bank and call the same functions that register_bank_messages puts on the
// class, so direct calls and messages share one path. The undo invocation is built before the hub
// call, while the old bank can still be read. Without a hub nothing is recorded and -1 comes back.
constexpr long kBankAtoms = 2 * PARAM_BANK_SLOTS + 1; // names, "@buttons", button names
constexpr long kEditAtoms = 33;

// Looked up in the top patcher, so a controller on a subpatcher reaches the same hub as its
// parent. Null when the controller has no patcher or the lookup finds nothing; the messages test
// for this before they use the hub.
t_object *hub_of(t_jpatchercontroller *x)
{
    t_object *top = x->patcher ? jpatcher_get_toppatcher(x->patcher) : nullptr;
    t_object *hub = nullptr;
    if (top)
        object_obex_lookup(top, gensym("_parameter_hub"), &hub);
    return hub;
}

// The box handed to the hub (null for none) and its recorded atom.
t_object *box_of(t_jpatchercontroller *x, t_atom *a)
{
    // The empty symbol is what send_bank and box_moniker_or_empty write for no box, so it is
    // turned back into null before a lookup is tried.
    if (atom_gettype(a) == ATOM_SYMBOL && atom_getsym(a) == gensym(""))
        return nullptr;
    // The hub's own callers hand the hub in the box's place.
    t_object *o = ref_object(x, a);
    return o == hub_of(x) ? nullptr : o;
}

// The message's own atoms, the box as a moniker (the invocation keeps them).
std::vector<t_atom> own_atoms(t_jpatchercontroller *x, t_object *box, long ac, t_atom *av)
{
    // Works on a copy, so the caller's atoms stay as they were. Slot 0 is overwritten without a
    // test, which needs ac to be at least 1; both callers have checked that.
    std::vector<t_atom> atoms(av, av + ac);
    atoms[0] = box_moniker_or_empty(x, box);
    return atoms;
}

// The bank as it is: its name and the 17 parameter atoms ("-" for none).
std::vector<t_atom> bank_state(t_jpatchercontroller *x, t_object *hub, t_object *box, long index)
{
    // Same layout as a newbank or editbank message: box, index, name, then the parameters. With 17
    // parameter atoms that makes 20, and the receiving message passes ac - 3 = 17 on to the hub.
    std::vector<t_atom> atoms(3 + kBankAtoms);
    atoms[0] = box_moniker_or_empty(x, box);
    atom_setlong(&atoms[1], index);
    // An index outside the hub's banks, such as -1 or 3 with three banks, leaves the name null,
    // and the name and all parameter atoms become "-".
    t_symbol *name = index >= 0 && index < param_banks_getbankcount(hub) ? param_banks_getbankname(hub, index)
                                                                         : nullptr;
    atom_setsym(&atoms[2], name ? name : gensym("-"));
    if (name)
        param_banks_getbankparamnames(hub, index, kBankAtoms, atoms.data() + 3);
    else
        for (long i = 0; i < kBankAtoms; ++i)
            atom_setsym(&atoms[static_cast<size_t>(3 + i)], gensym("-"));
    return atoms;
}

// One body for newbank (Edit false) and editbank (Edit true); they differ in the undo step and the
// hub call. The hub's result is returned, but the transaction is closed normally whatever it says.
template <bool Edit>
void *makebank_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    t_object *hub = hub_of(x);
    if (ac < 3 || !hub)
        return as_result(-1);
    t_object *box = box_of(x, av);
    long index = static_cast<long>(atom_getlong(av + 1));
    t_symbol *name = atom_getsym(av + 2);
    const bool record = recording(x);
    if (record) {
        jpatchercontroller_begintransaction_localized(&x->ob, s);
        if (Edit) {
            record_undo(x, controller_invocation(x, "parameterbanks_editbank", bank_state(x, hub, box, index)));
        } else {
            // The inverse of a new bank is deleting it, so its index must be known beforehand. A
            // negative index is recorded as the current count: with banks 0 to 2 and index -1, the
            // undo deletes bank 3. Counted after the hub call, the number could already include
            // the new bank.
            t_atom m = box_moniker_or_empty(x, box), i;
            atom_setlong(&i, index < 0 ? param_banks_getbankcount(hub) : index);
            record_undo(x, controller_invocation(x, "parameterbanks_deletebank", {m, i}));
        }
    }
    const long r = Edit ? param_banks_editbank_fromcontroller(hub, box, index, name, ac - 3, av + 3)
                        : param_banks_newbank_fromcontroller(hub, box, index, name, ac - 3, av + 3);
    if (record) {
        // The index is recorded as it was given, so a redo of -1 sends -1 again and not the
        // resolved number.
        record_do(x, controller_invocation(x, s->s_name, own_atoms(x, box, ac, av)));
        jpatchercontroller_endtransaction(&x->ob);
    }
    return as_result(r);
}

// Mirror of makebank_message<false>: the undo is a newbank carrying the whole bank, which has to
// be read before the hub deletes it.
void *deletebank_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    t_object *hub = hub_of(x);
    if (ac < 2 || !hub)
        return as_result(-1);
    t_object *box = box_of(x, av);
    const long index = static_cast<long>(atom_getlong(av + 1));
    const bool record = recording(x);
    if (record) {
        // Under the creating key: the menu reads the same for both.
        jpatchercontroller_begintransaction_localized(&x->ob, gensym("parameterbanks_newbank"));
        record_undo(x, controller_invocation(x, "parameterbanks_newbank", bank_state(x, hub, box, index)));
    }
    const long r = param_banks_deletebank_fromcontroller(hub, box, index);
    if (record) {
        record_do(x, controller_invocation(x, s->s_name, own_atoms(x, box, ac, av)));
        jpatchercontroller_endtransaction(&x->ob);
    }
    return as_result(r);
}

using bank_message = void *(*)(t_jpatchercontroller *, t_symbol *, long, t_atom *);

// Packs C arguments into the atom layout the messages read. Eight parameters give 11 atoms (box,
// index, name and 8), while a delete sends just box and index, the two its message asks for. The
// vector lives until fn returns, and the recorded steps take their own copy. Returns -1 if c is
// not a controller.
long send_bank(t_object *c, bank_message fn, const char *message, t_object *box, long index, t_symbol *name,
               long count, t_atom *params, bool withname)
{
    t_jpatchercontroller *x = controller_cast(c);
    if (!x)
        return -1;
    std::vector<t_atom> atoms(2);
    if (box)
        atom_setobj(&atoms[0], box);
    else
        atom_setsym(&atoms[0], gensym(""));
    atom_setlong(&atoms[1], index);
    if (withname) {
        atoms.emplace_back();
        atom_setsym(&atoms.back(), name ? name : gensym(""));
        atoms.insert(atoms.end(), params, params + count);
    }
    return static_cast<long>(
        reinterpret_cast<t_ptr_int>(fn(x, gensym(message), static_cast<long>(atoms.size()), atoms.data())));
}

}

namespace zov_editing {

// The recorded invocations name these messages as strings, so a name changed here must also change
// where the steps are built.
void register_bank_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(makebank_message<false>), "parameterbanks_newbank", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(deletebank_message), "parameterbanks_deletebank", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(makebank_message<true>), "parameterbanks_editbank", ATOM_VARARGS, 0);
}

}

extern "C" {

long jpatchercontroller_parameterbanks_newbank(t_object *c, t_object *box, long index, t_symbol *name, long count,
                                               t_atom *params)
{
    // Checked before send_bank, which inserts the range params to params + count; a negative count
    // would reverse that range.
    if (count > kBankAtoms || count < 0) {
        object_error(nullptr, "new bank: bad number of parameter arguments (%ld provided, should be between 0 and 8",
                     count);
        return -1;
    }
    return send_bank(c, makebank_message<false>, "parameterbanks_newbank", box, index, name, count, params, true);
}

long jpatchercontroller_parameterbanks_editbank(t_object *c, t_object *box, long index, t_symbol *name, long count,
                                                t_atom *params)
{
    if (count > kEditAtoms || count < 0) {
        object_error(nullptr,
                     "edit bank: bad number of parameter arguments (%ld provided, should be between 0 and 33", count);
        return -1;
    }
    return send_bank(c, makebank_message<true>, "parameterbanks_editbank", box, index, name, count, params, true);
}

// No name or parameters are passed, and withname false keeps send_bank from touching the null
// params.
long jpatchercontroller_parameterbanks_deletebank(t_object *c, t_object *box, long index)
{
    return send_bank(c, deletebank_message, "parameterbanks_deletebank", box, index, nullptr, 0, nullptr, false);
}

}
