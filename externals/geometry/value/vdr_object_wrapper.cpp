/*
 * Creates the attributes of the geometry classes and the labels and styles attached to them.
 */
#include "externals/geometry/value/vdr_object_wrapper.h"

#include "zov/attr.h"
#include "zov/symbol.h"

namespace jutil {

void *offsetAttr(const char *name, const char *type, long flags, method get, method set, long offset)
{
    // Flags and offset are cast to pointers to travel in the call's pointer-sized arguments.
    return vdr_object_new(_vdr_sym_vdr_attr_offset, gensym(name), gensym(type), reinterpret_cast<void *>(flags), get,
                          set, reinterpret_cast<void *>(offset));
}

void classAttrLabel(void *c, const char *attr, const char *label)
{
    // Passed as one symbol, so a label containing spaces stays a single atom.
    class_attr_addattr_format(static_cast<t_class *>(c), gensym(attr), "label", gensym("symbol"), 0, "s",
                              gensym(label));
}

void classAttrStyle(void *c, const char *attr, const char *style)
{
    class_attr_addattr_parse(static_cast<t_class *>(c), gensym(attr), "style", gensym("symbol"), 0, style);
}

} // namespace jutil
