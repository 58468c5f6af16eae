/*
 * Describes the colour as four consecutive doubles at the given struct offset, with a null getter
 * so that only writes take a custom path, then marks it for repaint.
 */
#include "graphics/rectbar/rgba_attr.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"

namespace zov_boxattr {

void add_rgba(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, fn_cast<method>(jgraphics_attr_setrgba),
                                           0, static_cast<long>(offset)));
    class_attr_addattr_parse(c, gensym(name), "paint", _sym_long, 0, "1");
}

}
