// The steady millisecond clock.
#pragma once

#include "zov/utils.h"
