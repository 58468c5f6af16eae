// Where the application itself is: its name, file name and file reference.
#pragma once

#include "zov/path.h"
