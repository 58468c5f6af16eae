// Process-wide state of the patcher loader that the old-format readers share.
#pragma once

#include "zov/types.h"

extern "C" {

// 1 while the file being loaded is protected (inside an open collective, or
// an old binary file whose header marks it so): it is not shown as text.
ZOV_API extern char g_zov_no_unlock;
}
