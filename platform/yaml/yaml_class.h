// The outside class "yaml" in "nobox": dictionaries read from and written
// to YAML files over libyaml.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void yaml_initclass(void);

}
