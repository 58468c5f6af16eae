// Class commands: the per-class command and enabler tables.
#pragma once

#include "zov/class_commands.h"
