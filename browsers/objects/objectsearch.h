// "objectsearch": a results-list controller of three fixed rows made from
// the search text it is told of.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void objectsearch_initclass(void);

}
