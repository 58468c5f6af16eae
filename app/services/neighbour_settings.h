// Settings that the web view keeps for the preferences: its remote-debugging
// port and its proxy file (defined by the web view, web/). The editing log's
// crash recovery is the kernel's (zov/jpatchercontroller.h).
#pragma once

#include "web/zov_cef_startup.h"
#include "zov/jpatchercontroller.h"
#include "zov/types.h"
