/*
 * Frees the entry block of an entry_array_object and clears the pointer, so a second call frees
 * nothing.
 */
#include "objects/control/common/entry_array.h"

#include "zov/sysmem.h"

void entry_array_free(entry_array_object *x)
{
    if (x->entries)
        sysmem_freeptr(x->entries);
    x->entries = nullptr;
}
