/*
 * Adds offset-based attributes to operator classes and greys them out on an operator's box. Single
 * values and arrays are built differently but both pass through filtered, which attaches the
 * interface's filter before the attribute joins the class.
 */
#include "externals/geometry/ops/op_attrs.h"

#include "zov/attr_args.h"
#include "zov/obex.h"
#include "zov/symbol.h"

namespace jutil {

namespace {

void filtered(void *c, void *attr)
{
    vdr_attr_addfilterset_proc(attr, toMethod(vdr_geom_interface_attr_filter));
    vdr_class_addattr(c, attr);
}

} // namespace

void addOpAttr(void *c, const char *name, const char *type, long offset, method set)
{
    filtered(c, offsetAttr(name, type, kGeomAttrFlags, nullptr, set, offset));
}

void addOpArrayAttr(void *c, const char *name, const char *type, long size, long countOffset, long offset,
                    method set)
{
    // The argument order is fixed: size, flags, getter, setter, count offset, then value offset.
    // The integers are cast so that each is passed at pointer width.
    filtered(c, vdr_object_new(_vdr_sym_vdr_attr_offset_array, gensym(name), gensym(type),
                               reinterpret_cast<void *>(size), reinterpret_cast<void *>(kGeomAttrFlags), nullptr, set,
                               reinterpret_cast<void *>(countOffset), reinterpret_cast<void *>(offset)));
}

void addOpFloat3Attr(void *c, const char *name, long countOffset, long offset, method set)
{
    addOpArrayAttr(c, name, "float32", 3, countOffset, offset, set);
}

void setOpAttrEnabledOnBox(void *op, const char *attr, bool enabled)
{
    // Stays null if the lookup finds no box, and the call then changes nothing.
    t_object *box = nullptr;
    object_obex_lookup(op, gensym("zovwrapper"), &box);
    if (box)
        object_attr_setdisabled(box, gensym(attr), enabled ? 0 : 1);
}

} // namespace jutil
