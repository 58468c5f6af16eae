// The flat patch-cord accessors: each reads or writes the cord attribute of
// its name, so the attribute's setter and notifications run.
#include "patcher/boxes/attr_values.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/cords/jpatchline.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/jpatchline.h"

namespace {

// Turns flat calls on a cord into reads and writes of its named attributes, holding no state and
// touching no field of the cord itself. Setters hand back the attribute call's error, while
// getters that return the value itself have no error to hand back. The two point getters share
// this helper: it reads both floats into a local pair and copies them out only on success, so a
// failed read leaves the caller's x and y alone. A null x or y gives -1 before anything is read.
t_zov_err read_point(t_object *cord, t_symbol *name, double *x, double *y)
{
    if (!x || !y)
        return -1;
    double v[2];
    t_zov_err err = attr_read_floats(cord, name, 2, v);
    if (err == ERR_NONE) {
        *x = v[0];
        *y = v[1];
    }
    return err;
}

}

extern "C" {

// The attribute's getter answers 0 0 when the end cannot be placed and still reports no error, so
// ERR_NONE here does not prove the end was found; jpatchline_getstartpoint passes the placement
// error on.
t_zov_err jpatchline_get_startpoint(t_object *cord, double *x, double *y)
{
    return read_point(cord, JBOX_SYM("startpoint"), x, y);
}

t_zov_err jpatchline_get_endpoint(t_object *cord, double *x, double *y)
{
    return read_point(cord, JBOX_SYM("endpoint"), x, y);
}

long jpatchline_get_nummidpoints(t_object *cord)
{
    // The attribute counts the stored midpoints on each read; end points that lie on a box's port
    // are not among them.
    return static_cast<long>(object_attr_getlong(cord, JBOX_SYM("nummidpoints")));
}

char jpatchline_get_pending(t_object *cord)
{
    return object_attr_getchar(cord, JBOX_SYM("pending"));
}

char jpatchline_get_hidden(t_object *cord)
{
    return object_attr_getchar(cord, _sym_hidden);
}

t_zov_err jpatchline_set_hidden(t_object *cord, char hidden)
{
    return object_attr_setchar(cord, _sym_hidden, hidden);
}

t_zov_err jpatchline_get_color(t_object *cord, t_jrgba *color)
{
    return object_attr_getcolor(cord, JBOX_SYM("patchlinecolor"), color);
}

t_zov_err jpatchline_set_color(t_object *cord, const t_jrgba *color)
{
    return object_attr_setcolor(cord, JBOX_SYM("patchlinecolor"), color);
}

t_object *jpatchline_get_box1(t_object *cord)
{
    return object_attr_getobj(cord, JBOX_SYM("box1"));
}

t_object *jpatchline_get_box2(t_object *cord)
{
    return object_attr_getobj(cord, JBOX_SYM("box2"));
}

long jpatchline_get_outletnum(t_object *cord)
{
    return static_cast<long>(object_attr_getlong(cord, JBOX_SYM("outletnum")));
}

long jpatchline_get_inletnum(t_object *cord)
{
    return static_cast<long>(object_attr_getlong(cord, JBOX_SYM("inletnum")));
}

double jpatchline_get_straightthresh(t_object *cord)
{
    return object_attr_getfloat(cord, JBOX_SYM("straightthresh"));
}

t_zov_err jpatchline_set_straightthresh(t_object *cord, double thresh)
{
    return object_attr_setfloat(cord, JBOX_SYM("straightthresh"), thresh);
}

char jpatchline_get_straightstart(t_object *cord)
{
    return object_attr_getchar(cord, JBOX_SYM("straightstart"));
}

t_zov_err jpatchline_set_straightstart(t_object *cord, char c)
{
    return object_attr_setchar(cord, JBOX_SYM("straightstart"), c);
}

char jpatchline_get_straightend(t_object *cord)
{
    return object_attr_getchar(cord, JBOX_SYM("straightend"));
}

t_zov_err jpatchline_set_straightend(t_object *cord, char c)
{
    return object_attr_setchar(cord, JBOX_SYM("straightend"), c);
}

t_object *jpatchline_get_nextline(t_object *cord)
{
    return object_attr_getobj(cord, JBOX_SYM("nextline"));
}

t_object *jpatchline_get_wiretap(t_object *cord)
{
    return object_attr_getobj(cord, JBOX_SYM("wiretap"));
}

}
