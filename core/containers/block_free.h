// Freeing the small blocks of containers in line.
#pragma once

#include "core/sched/sysmem.h"
#include "zov/sysmem.h"

// As sysmem_freeptr: a good block goes back to the thread's block cache in
// line, without the call that the containers' free loops would make for
// each element, atom array and text; a bad one goes to sysmem_freeptr,
// which reports it.
[[gnu::always_inline]] inline void block_free(void *p)
{
    if (!p)
        return;
    sysmem_header *h = sysmem_header_of(p);
    if (sysmem_block_ok(h)) [[likely]]
        sysmem_release(h);
    else
        sysmem_freeptr(p);
}
