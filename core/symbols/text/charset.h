// Character sets and Unicode conversion over ICU.
#pragma once

#include "zov/charset.h"
