// The JSON reader.
#pragma once

#include "zov/json.h"
