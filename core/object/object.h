// Objects: header access, validity and class lookup.
#pragma once

#include "zov/class.h"
