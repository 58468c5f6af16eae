// Memory blocks with a checked header, relocatable handles, byte order.
#pragma once

#include "zov/sysmem.h"

// The header in front of every block: the size as requested, then the check
// word. Objects made by the object system carry the same header.
struct sysmem_header {
    t_ptr_size size;
    t_ptr_uint check;
};
static_assert(sizeof(sysmem_header) == 16, "a block header is two words");

// Whether the page-alignment setting is on (it does not change allocation).
long sysmem_getmempagealign();
