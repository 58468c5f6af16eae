#include "core/sched/defer.h"

extern "C" {

// Until the main-thread queue exists, a call from another thread also runs
// at once on the calling thread.
void *defer_medium(void *ob, method fn, symbol *sym, short argc, atom *argv)
{
    if (!fn)
        return nullptr;
    fn(ob, sym, static_cast<long>(argc), argv);
    return nullptr;
}

}
