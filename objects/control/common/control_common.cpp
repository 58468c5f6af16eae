/*
 * Frees an array of proxy objects: the objects first, the array holding their pointers last.
 */
#include "objects/control/common/control_common.h"

#include "zov/object.h"
#include "zov/sysmem.h"

void control_free_proxies(void **proxies, long n)
{
    // A null array ends the call here, so n is not looked at.
    if (!proxies)
        return;
    for (long k = 0; k < n; ++k) {
        if (proxies[k])
            object_free(proxies[k]);
    }
    sysmem_freeptr(proxies);
}
