// The engine object of a geometry class: the object header, the interface
// it carries (null for the geometry value), the user's attribute fields and
// the C++ object doing the work.
#pragma once

#include "zov/object.h"
#include "zov/vidra.h"

#include <cstddef>
#include <new>

namespace jutil {

template <typename Op, typename Attr> struct VdrObjectWrapper {
    t_object ob;
    void *iface;
    Attr attrs;
    Op *op;
};

// Byte offset of an attribute field inside the record.
template <typename Wrapper> constexpr long attrOffset(std::size_t fieldOffset)
{
    return long(offsetof(Wrapper, attrs) + fieldOffset);
}

// Through void (*)(), the type that converts to every function type.
template <typename F> method toMethod(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

// An offset attribute of the layer.
void *offsetAttr(const char *name, const char *type, long flags, method get, method set, long offset);

// Attribute-attributes shown by the inspector ("label", "style").
void classAttrLabel(void *c, const char *attr, const char *label);
void classAttrStyle(void *c, const char *attr, const char *style);

} // namespace jutil
