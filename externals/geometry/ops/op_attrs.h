// Attributes of operator classes: each set goes through the interface's
// filter, so that any change marks the operator dirty.
#pragma once

#include "externals/geometry/value/geom_op.h"

namespace jutil {

void addOpAttr(void *c, const char *name, const char *type, long offset, method set = nullptr);
// A list of at most size values of type at offset, their count (a long)
// at countOffset.
void addOpArrayAttr(void *c, const char *name, const char *type, long size, long countOffset, long offset,
                    method set = nullptr);
// Three floats at offset, their count (a long, kept at 3) at countOffset.
void addOpFloat3Attr(void *c, const char *name, long countOffset, long offset, method set = nullptr);
// Greys attr out on the operator's box unless enabled; nothing without a box.
void setOpAttrEnabledOnBox(void *op, const char *attr, bool enabled);

} // namespace jutil
