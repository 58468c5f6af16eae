/*
 * Takes a motion reading set by a client, turns it into a message named after the parameter node,
 * and schedules that message for each object in the motion list. The list is shared with the code
 * that adds and removes objects, and motion_lock guards it.
 */
#include "halyx_motion.h"

#include "halyx_accessors.h"
#include "halyx_tables.h"
#include "zov/dispatch.h"
#include "zov/post.h"
#include "zov/sched.h"

#include <algorithm>
#include <vector>

namespace {

void motion_deliver(t_object *x, t_symbol *selector, short ac, t_atom *av)
{
    t_atom result;
    atom_setlong(&result, 0);
    t_zov_err err = object_method_typed(x, selector, ac, av, &result);
    if (err != ERR_NONE)
        error("Error calling acceleration function %d", (int)err);
}

} // namespace

extern "C" void halyx_motion_set(HLXState *, HLXStateNode *, HLXStateNode *node, int32_t count, const HLXAtom *atoms)
{
    halyx_tables *t = halyx_tables_get();
    if (!t || count < 2 || !node || !node->id)
        return;
    // Capped at 32767 so that the size fits the short argument count passed on below.
    std::vector<t_atom> av((size_t)std::min<int32_t>(count, 32767));
    halyx_atoms_from_protocol((long)av.size(), atoms, av.data());
    t_symbol *name = HLXAtom_GetType(&atoms[0]) == HLX_INT64
                         ? halyx_get_client_data((long long)HLXAtom_GetInt(&atoms[0]), gensym("name"))
                         : nullptr;
    // Fills the placeholder: receivers get uid, client name, then readings. The count check above
    // guarantees this second atom.
    atom_setsym(&av[1], name ? name : gensym("undefined"));
    // Scheduled under the lock: a receiver leaves the list before it is
    // freed, and freeing it discards what is pending for it.
    t_symbol *selector = gensym(node->id);
    std::lock_guard<std::mutex> hold(t->motion_lock);
    for (t_object *x : t->motion)
        schedule_delay(x, reinterpret_cast<method>(reinterpret_cast<void (*)()>(motion_deliver)), 0, selector,
                       (short)av.size(), av.data());
}
