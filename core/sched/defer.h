// Deferral of messages to the main thread.
#pragma once

#include "zov/sched.h"
