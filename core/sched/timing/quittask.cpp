#include "core/sched/timing/quittask.h"

#include "zov/sysmem.h"

namespace {

struct quittask_entry {
    quittask_entry *next;
    method fn;
    void *arg;
};

// Newest first. Main thread only, so there is no lock.
quittask_entry *s_quittasks = nullptr;

// Unlinks and frees the first entry that matches.
template <typename Match>
void quittask_unlink_first(Match match)
{
    for (quittask_entry **link = &s_quittasks; *link; link = &(*link)->next) {
        if (match(**link)) {
            quittask_entry *e = *link;
            *link = e->next;
            sysmem_freeptr(e);
            return;
        }
    }
}

} // namespace

extern "C" {

void *quittask_install(method fn, void *arg)
{
    if (!fn)
        return nullptr;
    auto *e = static_cast<quittask_entry *>(sysmem_newptr(sizeof(quittask_entry)));
    if (!e)
        return nullptr;
    e->next = s_quittasks;
    e->fn = fn;
    e->arg = arg;
    s_quittasks = e;
    return e;
}

void quittask_remove(method fn)
{
    quittask_unlink_first([fn](const quittask_entry &e) { return e.fn == fn; });
}

void quittask_remove2(method fn, void *arg)
{
    quittask_unlink_first([fn, arg](const quittask_entry &e) { return e.fn == fn && e.arg == arg; });
}

// Each entry leaves the list before its task runs, so a task may install or
// remove others; one it installs is at the front and runs next.
void quittask_exec(void)
{
    while (quittask_entry *e = s_quittasks) {
        s_quittasks = e->next;
        e->fn(e->arg);
        sysmem_freeptr(e);
    }
}

} // extern "C"
