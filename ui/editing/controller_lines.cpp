// The controller's cord edits: making and removing cords, finishing a cord
// drawn to a box, connecting boxes, and lining cords up or routing them
// around boxes, each recorded with its opposite.
#include "ui/editing/controller_objects.h"
#include "ui/editing/controller_util.h"
#include "ui/editing/editing_view_services.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"

#include <vector>

namespace {

using namespace zov_editing;

// Makes, removes, finishes and reshapes cords through the patcher, recording the change in a
// transaction when recording is on. Cords that arrive as arguments are checked against the
// patcher's own list before they are recorded or freed. New cords are recorded once they exist,
// but a removal is recorded before the cords are freed, because both records are built from live
// cords. Handlers and C functions lean on each other: removal by call runs the message handler,
// while the handler for finishing a cord runs the C function.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Only a cord of this patcher is touched: a stray or stale object is skipped.
bool is_own_cord(t_object *patcher, t_object *cord)
{
    // Compares addresses and does not look inside cord, so it can be asked about an object that
    // may already be freed.
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
        if (l == cord)
            return true;
    return false;
}

std::vector<t_object *> own_cords(t_jpatchercontroller *x, long count, t_atom *refs)
{
    std::vector<t_object *> out;
    // Order and duplicates are kept, so a cord named twice appears twice; removelines_message
    // allows for that.
    for (t_object *c : resolved_objects(x, count, refs))
        if (is_own_cord(x->patcher, c))
            out.push_back(c);
    return out;
}

// Undo removes the cords, redo makes them again from their dictionaries.
void record_new_cords(t_jpatchercontroller *x, std::vector<t_atom> &cords)
{
    // Call this inside a transaction and after the cords exist, since both invocations are built
    // from the cords themselves.
    const long n = static_cast<long>(cords.size());
    record_removal_first(x, jpatchercontroller_create_removelines_invocation(&x->ob, n, cords.data()));
    record_do(x, jpatchercontroller_create_newlines_invocation(&x->ob, n, cords.data()));
}

void *newlines_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher)
        return result_of(-1);
    // Read once, so that the begin and the end of the transaction depend on the same answer.
    const bool record = recording(x);
    if (record)
        jpatchercontroller_begintransaction_localized(&x->ob, sym(ac > 1 ? "insertlines" : "insertline"));
    std::vector<t_object *> made;
    for (long i = 0; i < ac; ++i) {
        if (atom_gettype(av + i) != ATOM_OBJECT)
            continue;
        t_atom rv;
        // Cleared first, so that a patcher that returns nothing reads as null and not as leftover
        // memory.
        atom_setobj(&rv, nullptr);
        object_method_typed(x->patcher, sym("newpatchline"), 1, av + i, &rv);
        auto *cord = static_cast<t_object *>(atom_getobj(&rv));
        // The returned pointer counts as a new cord only if the patcher lists it; anything else is
        // neither selected nor recorded.
        if (cord && is_own_cord(x->patcher, cord))
            made.push_back(cord);
    }
    std::vector<t_atom> atoms = object_atoms(made);
    // A replay leaves the selection as it is.
    if (x->view && !x->manager->replaying && !made.empty())
        editing_view_services_get().patcherview_addlinestoselection(x->view, static_cast<long>(atoms.size()),
                                                                    atoms.data());
    // The transaction was opened before any cord was made, so it is closed even when none was.
    if (record) {
        if (!made.empty() && x->open)
            record_new_cords(x, atoms);
        jpatchercontroller_endtransaction(&x->ob);
    }
    return nullptr;
}

void *removelines_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher)
        return nullptr;
    // Resolved first: freeing one cord must not change what the next names.
    std::vector<t_object *> cords = own_cords(x, ac, av);
    // Returns before a transaction begins, so a message that names no cord of this patcher records
    // nothing.
    if (cords.empty())
        return nullptr;
    std::vector<t_atom> atoms = object_atoms(cords);
    const long n = static_cast<long>(atoms.size());
    const bool record = recording(x);
    if (record) {
        jpatchercontroller_begintransaction_localized(&x->ob, sym(n == 1 ? "removeline" : "removelines"));
        // The removal goes on the do list and the saved cords on the undo list. Both steps must
        // come before the loop below, which frees the cords they read.
        record_do(x, jpatchercontroller_create_removelines_invocation(&x->ob, n, atoms.data()));
        if (x->open)
            jpatchercontroller_savelines(&x->ob, x->open->undolist, n, atoms.data());
    }
    // Tested again just before each free: a cord named twice, or one that went away with an
    // earlier one, must not be freed a second time.
    for (t_object *c : cords)
        if (is_own_cord(x->patcher, c))
            object_free(c);
    if (record)
        jpatchercontroller_endtransaction(&x->ob);
    return nullptr;
}

void *completeconnection_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    // Expects the cord, the box and the index, in that order. The types are checked before the
    // atoms are read, so a float index also answers -1.
    if (ac < 3 || atom_gettype(av) != ATOM_OBJECT || atom_gettype(av + 1) != ATOM_OBJECT
        || atom_gettype(av + 2) != ATOM_LONG)
        return result_of(-1);
    return result_of(jpatchercontroller_completeconnection(&x->ob, static_cast<t_object *>(atom_getobj(av)),
                                                           static_cast<t_object *>(atom_getobj(av + 1)),
                                                           static_cast<long>(atom_getlong(av + 2))));
}

// "alignlines" and "route": the cords reshape themselves; their midpoints
// are the record.
void *reshape_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    std::vector<t_object *> cords = x->patcher ? own_cords(x, ac, av) : std::vector<t_object *>{};
    if (cords.empty())
        return nullptr;
    // One handler serves both messages and tells them apart by the selector; anything but "route"
    // lines the cords up.
    const bool route = s == sym("route");
    std::vector<t_atom> atoms = object_atoms(cords);
    const long n = static_cast<long>(atoms.size());
    const bool record = recording(x);
    if (record) {
        jpatchercontroller_begintransaction_command(&x->ob, sym(route ? "route" : "lineup"));
        // Saved with 0 here and with 1 after the loop, so the two calls must stay on either side
        // of the reshaping.
        jpatchercontroller_saveattr(&x->ob, 0, n, atoms.data(), sym("midpoints"));
    }
    // A cord without the method keeps its shape, though its midpoints are still saved both times.
    for (t_object *c : cords)
        if (zgetfn(c, sym(route ? "route" : "lineup")))
            object_method(c, sym(route ? "route" : "lineup"));
    if (record) {
        jpatchercontroller_saveattr(&x->ob, 1, n, atoms.data(), sym("midpoints"));
        jpatchercontroller_endtransaction(&x->ob);
    }
    return nullptr;
}

long connectobjects_method(t_jpatchercontroller *x, t_object *src, long outlet, t_object *dst, long inlet,
                           t_symbol *key)
{
    return jpatchercontroller_connectobjects(&x->ob, src, outlet, dst, inlet, key);
}

}

namespace zov_editing {

void register_line_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(newlines_message), "newlines", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(removelines_message), "removelines", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(completeconnection_message), "completeconnection", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(reshape_message), "alignlines", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(reshape_message), "route", ATOM_VARARGS, 0);
}

void register_connectobjects_method(t_class *c)
{
    // Registered as private because the handler takes plain C arguments and not atoms; a caller
    // has to match its signature exactly.
    class_addmethod(c, fn_cast<method>(connectobjects_method), "connectobjects", ATOM_PRIVATE, 0);
}

}

extern "C" {

long jpatchercontroller_removelines(t_object *controller, long count, t_atom *cords)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x)
        return -1;
    // The handler's result is dropped, so 0 means that the controller was valid, not that a cord
    // was removed.
    removelines_message(x, sym("removelines"), count, cords);
    return 0;
}

long jpatchercontroller_completeconnection(t_object *controller, t_object *cord, t_object *box, long index)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !cord)
        return -1;
    const bool record = recording(x);
    if (record)
        jpatchercontroller_begintransaction_localized(controller, sym("connect"));
    // The cord does the work itself, and a result of 0 counts as success. The index is widened to
    // pointer size because object_method passes its extra arguments untyped.
    const long result = static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(
        cord, sym("completeconnection"), box, reinterpret_cast<void *>(static_cast<t_ptr_int>(index)))));
    // The list is searched after the call, so a cord that did not survive it is not recorded. If
    // finishing failed, the transaction closes without a record from here.
    if (result == 0 && record && x->open && is_own_cord(x->patcher, cord)) {
        std::vector<t_atom> atoms = object_atoms({cord});
        record_new_cords(x, atoms);
    }
    if (record)
        jpatchercontroller_endtransaction(controller);
    return result;
}

long jpatchercontroller_connectobjects(t_object *controller, t_object *src, long outlet, t_object *dst, long inlet,
                                       t_symbol *key)
{
    t_jpatchercontroller *x = controller_cast(controller);
    if (!x || !x->patcher || !src || !dst)
        return 0;
    // An identical cord is left alone, so repeating the call adds neither a second cord nor a
    // record.
    if (jpatcher_getpatchline(x->patcher, src, outlet, dst, inlet))
        return 0;
    jpatcher_connectobj(x->patcher, src, outlet, dst, inlet, 0, 0, 0);
    // Looking the cord up again tells whether the connection was made and gives the object to
    // record.
    t_object *cord = jpatcher_getpatchline(x->patcher, src, outlet, dst, inlet);
    if (!recording(x) || !cord)
        return 0;
    // The transaction can begin after the change here, because record_new_cords needs just the
    // finished cord. Without a key the label is "insertobject".
    jpatchercontroller_begintransaction_localized(controller, key ? key : sym("insertobject"));
    std::vector<t_atom> atoms = object_atoms({cord});
    record_new_cords(x, atoms);
    jpatchercontroller_endtransaction(controller);
    return 0;
}

}
