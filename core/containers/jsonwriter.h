// The JSON writer.
#pragma once

#include "zov/json.h"
