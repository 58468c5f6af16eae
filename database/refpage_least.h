// Reference pages that nothing opens yet, beside the reference-page names
// and class information of database/refpage.h.
#pragma once

#include "database/refpage.h"

extern "C" {

// Opens the named reference page: nothing ships, so nothing opens (-1).
ZOV_API long openrefpage(const char *page);

}
