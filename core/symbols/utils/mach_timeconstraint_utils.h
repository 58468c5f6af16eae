// Real-time scheduling of the calling thread.
#pragma once

#include "zov/platform.h"
