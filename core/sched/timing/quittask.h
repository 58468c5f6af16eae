// Functions run once when the application quits.
#pragma once

#include "zov/quittask.h"
