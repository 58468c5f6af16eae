// The controller's stacking-order edits: the recorded order of boxes, its
// restoring, and the messages that restack boxes or move them in and out
// of the background layer.
#include "ui/editing/controller_messages.h"
#include "ui/editing/controller_util.h"

#include "core/object/messages/dispatch.h"

#include "zov/atom.h"
#include "zov/registration.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"

#include <vector>

namespace {

using zov_editing::resolve_ref;

// The box's stacking neighbour as recorded: the box above it, or none.
t_object *next_box_named(t_jpatchercontroller *x, t_atom *a)
{
    // This is the symbol jpatchercontroller_savezorders writes for a box with no next one, so it
    // is matched before any lookup.
    if (atom_gettype(a) == ATOM_SYMBOL && atom_getsym(a) == gensym(""))
        return nullptr;
    return resolve_ref(x, a);
}

void *setzorder_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2)
        return nullptr;
    // The atoms are pairs of a box and its next box, so an odd count such as 5 is refused before
    // anything moves.
    if (ac % 2)
        return zov_editing::result_of(-1);
    const long pairs = ac / 2;
    // A recorded order settles within as many passes as it has pairs; a
    // contradictory one (a damaged log) must not loop for ever.
    for (long pass = 0; pass <= pairs; ++pass) {
        // Moving one box can part a pair settled earlier in the same pass, so passes repeat until
        // one moves nothing. Three pairs allow at most four passes.
        bool changed = false;
        for (long i = 0; i < pairs; ++i) {
            t_object *box = resolve_ref(x, av + 2 * i);
            if (!box)
                continue;
            t_object *next = next_box_named(x, av + 2 * i + 1);
            // A box cannot come before itself, and one already in place must not count as a
            // change, or the loop would run to its limit each time.
            if (next == box || jbox_get_nextobject(box) == next)
                continue;
            object_method(box, gensym("orderbefore"), next);
            changed = true;
        }
        if (!changed)
            break;
    }
    return nullptr;
}

// The message goes to the patcher and into the do list, the command names the transaction, and a
// non-null attribute is saved for undo besides the order.
struct zorder_edit {
    const char *message;
    const char *command;
    const char *attribute;
};

// Registration and dispatch both read this table, so a new row is enough to add an edit of this
// kind. The last two rows change the layer, which the recorded order alone would not bring back.
constexpr zorder_edit k_zorder_edits[] = {
    {"bringtofront", "bfront", nullptr}, {"sendtoback", "back", nullptr},
    {"bringforward", "forward", nullptr}, {"sendbackward", "backward", nullptr},
    {"includebg", "includebg", "background"}, {"excludebg", "excludebg", "background"},
};

void *zorder_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    // One handler serves every row and finds its own by the message symbol. Symbols are unique per
    // name, so comparing pointers is enough.
    for (const zorder_edit &e : k_zorder_edits)
        if (s == gensym(e.message))
            jpatchercontroller_modifyzorder_imp(&x->ob, gensym(e.command), s,
                                                e.attribute ? gensym(e.attribute) : nullptr, ac, av);
    return nullptr;
}

}

namespace zov_editing {

// Objects become monikers because a plain pointer would not outlive its box. References that
// resolve to nothing are dropped, so the result can be shorter than count; symbols are kept
// without a lookup.
std::vector<t_atom> recorded_references(t_jpatchercontroller *x, long count, t_atom *refs)
{
    std::vector<t_atom> out;
    for (long i = 0; i < count; ++i) {
        if (atom_gettype(refs + i) == ATOM_SYMBOL) {
            out.push_back(refs[i]);
        } else if (t_object *o = resolve_ref(x, refs + i)) {
            out.push_back(moniker_atom(x, o));
        }
    }
    return out;
}

void register_zorder_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(setzorder_message), "setzorder", ATOM_VARARGS, 0);
    for (const zorder_edit &e : k_zorder_edits)
        class_addmethod(c, fn_cast<method>(zorder_message), e.message, ATOM_VARARGS, 0);
}

}

extern "C" {

long jpatchercontroller_savezorders(t_object *controller, t_invocation_list *list, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !list)
        return -1;
    std::vector<t_atom> pairs;
    for (long i = 0; i < count; ++i) {
        t_object *box = resolve_ref(x, boxes + i);
        if (!box)
            continue;
        t_object *next = jbox_get_nextobject(box);
        // Ids are stored instead of pointers, so the order can still be applied to boxes
        // re-created by undo. For a followed by b, and b by c, the atoms are a b b c.
        pairs.emplace_back();
        atom_setsym(&pairs.back(), jbox_get_id(box));
        pairs.emplace_back();
        atom_setsym(&pairs.back(), next ? jbox_get_id(next) : gensym(""));
    }
    t_invocation *inv =
        invocation_new(&x->ob, gensym("setzorder"), static_cast<long>(pairs.size()), pairs.data());
    if (!inv)
        return -1;
    zov_editing::list_place(x, list, inv);
    return 0;
}

void jpatchercontroller_modifyzorder_imp(t_object *controller, t_symbol *command, t_symbol *message,
                                         t_symbol *attribute, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher || !message)
        return;
    // During undo or redo the lists being replayed already describe the edit, so the message goes
    // straight to the patcher.
    if (!zov_editing::recording(x)) {
        object_method_typed(x->patcher, message, count, boxes, nullptr);
        return;
    }
    jpatchercontroller_begintransaction_command(controller, command);
    // The order must be read before the message is sent, or undo would restore the new one.
    jpatchercontroller_savezorders(controller, x->open->undolist, count, boxes);
    // The do list's invocation owns the monikers; the patcher is sent them.
    std::vector<t_atom> refs = zov_editing::recorded_references(x, count, boxes);
    if (t_invocation *inv = invocation_new(controller, message, static_cast<long>(refs.size()), refs.data()))
        x->open->dolist->items.push_back(inv);
    // Saved ahead of the message for the same reason: the edit changes this attribute.
    if (attribute)
        jpatchercontroller_saveattr(controller, 0, count, boxes, attribute);
    object_method_typed(x->patcher, message, static_cast<long>(refs.size()), refs.data(), nullptr);
    jpatchercontroller_endtransaction(controller);
}

}
