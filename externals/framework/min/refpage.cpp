#include "min/refpage.h"

namespace orv::min {

void doc_update(object_base &, const flags &, const std::string &, const std::string &) {}

} // namespace orv::min
