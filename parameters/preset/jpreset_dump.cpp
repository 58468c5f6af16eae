// "dump" posts every slot's entries; "debug" turns the diagnostic posts of
// all preset boxes on or off.
#include "parameters/preset/jpreset_box.h"

#include "zov/object.h"
#include "zov/post.h"

#include <atomic>

namespace {

// Posts what the slots hold and keeps the debug flag shared by all boxes. A dump first settles
// pending entries and drops gone objects, so that it shows the current state. The flag is a
// relaxed atomic because it orders no other data.
std::atomic<bool> s_debug{false};

void post_leaf(t_jpreset *x, const zov_preset::entry &e)
{
    object_post(&x->box.b_ob, "%s to %s (%p), ac %ld", e.message ? e.message->s_name : "<no message>",
                e.classname ? e.classname->s_name : "<no classname>", static_cast<void *>(e.object),
                static_cast<long>(e.args.size()));
}

}

bool zov_preset::debugging()
{
    return s_debug.load(std::memory_order_relaxed);
}

void jpreset_debug(t_jpreset *, t_atom_long on)
{
    s_debug.store(on != 0, std::memory_order_relaxed);
}

void jpreset_dump(t_jpreset *x)
{
    zov_preset::settle(x);
    zov_preset::drop_gone(x, 0);
    for (long n = 1; n <= x->bank->count(); ++n) {
        const zov_preset::slot *s = x->bank->at(n);
        // Skipped slots leave gaps in the posted numbers; a slot marked stored but without entries
        // still gets its heading.
        if (!s->stored && s->content.empty())
            continue;
        object_post(&x->box.b_ob, "____slot %ld_____", n);
        for (const zov_preset::entry &e : s->content) {
            if (e.is_list())
                for (const zov_preset::entry &m : e.list)
                    post_leaf(x, m);
            else
                post_leaf(x, e);
        }
    }
}
