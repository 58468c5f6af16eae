// The small blocks of containers (list elements, atom arrays, texts, slot
// arrays), taken and freed in line.
#pragma once

#include "core/sched/system/sysmem.h"
#include "zov/sysmem.h"

// As sysmem_newptr: the thread's block cache first, in line, without the
// call that every element, array and text would make.
[[gnu::always_inline]] inline void *block_new(t_ptr_size bytes)
{
    if (void *p = sysmem_cache_take(bytes))
        return p;
    return sysmem_newptr(bytes);
}

// As sysmem_freeptr: a good block goes back to the thread's block cache in
// line; a bad one goes to sysmem_freeptr, which reports it.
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
