// The flat patcher-view accessors: each reads or writes the view attribute
// of its name. Without a view, getters answer 0 or null and readers and
// writers -1, as the attribute interface does for a missing object.
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"

extern "C" {

// A 0 can mean that the attribute is off or that there is no view; a caller who must tell them
// apart has to test pv first.
char patcherview_get_presentation(t_object *pv)
{
    return object_attr_getchar(pv, _sym_presentation);
}

t_zov_err patcherview_set_presentation(t_object *pv, char c)
{
    return object_attr_setchar(pv, _sym_presentation, c);
}

char patcherview_get_visible(t_object *pv)
{
    return object_attr_getchar(pv, _sym_visible);
}

t_zov_err patcherview_set_visible(t_object *pv, char c)
{
    return object_attr_setchar(pv, _sym_visible, c);
}

// The rectangle comes back through rect and the return value is only the error code, so check the
// code before reading rect.
t_zov_err patcherview_get_rect(t_object *pv, t_rect *rect)
{
    return object_attr_get_rect(pv, _sym_rect, rect);
}

t_zov_err patcherview_set_rect(t_object *pv, const t_rect *rect)
{
    return object_attr_set_rect(pv, _sym_rect, rect);
}

char patcherview_get_locked(t_object *pv)
{
    return object_attr_getchar(pv, _sym_locked);
}

t_zov_err patcherview_set_locked(t_object *pv, char c)
{
    return object_attr_setchar(pv, _sym_locked, c);
}

// Without a view this is 0, so test the result before dividing by it.
double patcherview_get_zoomfactor(t_object *pv)
{
    return object_attr_getfloat(pv, _sym_zoomfactor);
}

t_zov_err patcherview_set_zoomfactor(t_object *pv, double z)
{
    return object_attr_setfloat(pv, _sym_zoomfactor, z);
}

t_object *patcherview_get_nextview(t_object *pv)
{
    return object_attr_getobj(pv, _sym_nextview);
}

t_object *patcherview_get_patcher(t_object *pv)
{
    return object_attr_getobj(pv, _sym_patcher);
}

t_object *patcherview_get_topview(t_object *pv)
{
    // Looked up on the first call and kept, so later calls skip the symbol table.
    static t_symbol *const topview = gensym("topview");
    return object_attr_getobj(pv, topview);
}

// Calls the view's own method through a typed pointer, whose signature must match the method
// exactly because nothing converts the arguments. If there is no view or no such method, sx and sy
// are left unwritten, so set them beforehand.
void patcherview_canvas_to_screen(t_object *pv, double cx, double cy, long *sx, long *sy)
{
    static t_symbol *const canvastoscreen = gensym("canvastoscreen");
    if (method m = pv ? zgetfn(pv, canvastoscreen) : nullptr)
        fn_cast<void (*)(t_object *, double, double, long *, long *)>(m)(pv, cx, cy, sx, sy);
}

// The opposite direction, with whole screen coordinates in and fractional canvas ones out. cx and
// cy are likewise untouched when nothing is called.
void patcherview_screen_to_canvas(t_object *pv, long sx, long sy, double *cx, double *cy)
{
    static t_symbol *const screentocanvas = gensym("screentocanvas");
    if (method m = pv ? zgetfn(pv, screentocanvas) : nullptr)
        fn_cast<void (*)(t_object *, long, long, double *, double *)>(m)(pv, sx, sy, cx, cy);
}

// This calls a method rather than reading an attribute; a view without that method gives null,
// just as a missing view does.
t_jgraphics *patcherview_get_jgraphics(t_object *pv)
{
    method m = pv ? zgetfn(pv, _sym_jgraphics) : nullptr;
    return m ? fn_cast<t_jgraphics *(*)(t_object *)>(m)(pv) : nullptr;
}

}
