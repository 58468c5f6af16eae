// Drag descriptions: one shared drag object carrying the dragged sources,
// and colour drags kept per colour. A drag travels as its address in text
// ("%p"); a drop target turns the text back into the drag.
#pragma once

#include "zov/jgraphics.h"
#include "zov/object.h"

extern "C" {

// The single drag object, emptied.
ZOV_API t_object *jdrag_new(void);
// Adds a source item (an object and a value) to the drag.
ZOV_API void jdrag_addsource(t_object *drag, t_object *object, long value);
// The drag's text form.
ZOV_API t_symbol *jdrag_tostring(t_object *drag);
// The drag a text names, or null for any other text.
ZOV_API t_object *jdrag_fromstring(const char *text);
// The text form of the drag kept for the colour (made with one colour item
// the first time); components are limited to 0..1 and compared as 8-bit.
ZOV_API t_symbol *jdrag_color_tostring(t_symbol *name, long nameflag, const char *nametext, long flag, double red,
                                       double green, double blue, double alpha);

}

namespace zov_dragdrop {

struct drag_item {
    t_object *source = nullptr; // null for a colour item
    long value = 0;
    bool is_colour = false;
    t_jrgba colour{0, 0, 0, 0};
};

// The drag's items (empty for anything that is not a drag).
long drag_itemcount(t_object *drag);
drag_item drag_getitem(t_object *drag, long index);

}
