// The class's XML reference page, written beside the bundle's folder when
// it is missing or older than the bundle.
#pragma once

#include "min/object_base.h"

#include <string>

namespace orv::min {

void doc_update(object_base &instance, const flags &f, const std::string &classname, const std::string &cppname);

} // namespace orv::min
