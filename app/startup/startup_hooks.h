// The hooks the running form handed in (app/startup only).
#pragma once

#include "app/startup/startup.h"

const startup_hooks &startup_current_hooks();
