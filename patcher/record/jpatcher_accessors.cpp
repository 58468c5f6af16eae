// The flat patcher accessors: each reads or writes the patcher attribute
// of its name, so the attribute's setter and notifications run.
#include "patcher/boxes/attr_values.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"

namespace {

// Turns plain C calls on a patcher into attribute reads and writes by symbol, so an answer may be
// computed or taken from a view instead of copied from the record. Values pass through the
// attribute's own getter and setter, and a set can be adjusted or declined there. The
// outletsdisabled pair goes straight to the record instead, and the load-safe box getter turns to
// the record when the attribute gives no box. Apart from interned symbols nothing is kept between
// calls, so no order of calls is needed.
constexpr long kCurrentFileVersion = 1;

// A patcher whose classnamespace is missing or blank counts as a box patcher, so only one that
// names a different namespace answers false.
bool in_box_namespace(t_object *p)
{
    t_symbol *ns = object_attr_getsym(p, JBOX_SYM("classnamespace"));
    return !ns || ns == JBOX_SYM("") || ns == _sym_box;
}

}

extern "C" {

t_object *jpatcher_get_box(t_object *p)
{
    return object_attr_getobj(p, _sym_box);
}

char jpatcher_get_noedit(t_object *p)
{
    return object_attr_getchar(p, JBOX_SYM("noedit"));
}

t_object *jpatcher_get_collective(t_object *p)
{
    return object_attr_getobj(p, JBOX_SYM("collective"));
}

long jpatcher_get_count(t_object *p)
{
    return static_cast<long>(object_attr_getlong(p, JBOX_SYM("count")));
}

char jpatcher_get_locked(t_object *p)
{
    return object_attr_getchar(p, _sym_locked);
}

// The attribute's setter can decline an unlock, or any change in runtime mode, and still return
// ERR_NONE. Read the state back with jpatcher_get_locked when it matters.
t_zov_err jpatcher_set_locked(t_object *p, char c)
{
    return object_attr_setchar(p, _sym_locked, c);
}

char jpatcher_get_presentation(t_object *p)
{
    return object_attr_getchar(p, _sym_presentation);
}

t_zov_err jpatcher_set_presentation(t_object *p, char c)
{
    return object_attr_setchar(p, _sym_presentation, c);
}

t_object *jpatcher_get_lastobject(t_object *p)
{
    return object_attr_getobj(p, JBOX_SYM("lastobject"));
}

t_object *jpatcher_get_firstline(t_object *p)
{
    return object_attr_getobj(p, JBOX_SYM("firstline"));
}

t_object *jpatcher_get_firstview(t_object *p)
{
    return object_attr_getobj(p, JBOX_SYM("firstview"));
}

t_symbol *jpatcher_get_title(t_object *p)
{
    return object_attr_getsym(p, JBOX_SYM("title"));
}

t_zov_err jpatcher_set_title(t_object *p, t_symbol *title)
{
    return object_attr_setsym(p, JBOX_SYM("title"), title);
}

t_symbol *jpatcher_get_name(t_object *p)
{
    return object_attr_getsym(p, JBOX_SYM("name"));
}

// The path is computed on each read from the patcher's file, so there is no setter to match it.
t_symbol *jpatcher_get_filepath(t_object *p)
{
    return object_attr_getsym(p, JBOX_SYM("filepath"));
}

t_symbol *jpatcher_get_filename(t_object *p)
{
    return object_attr_getsym(p, JBOX_SYM("filename"));
}

char jpatcher_get_dirty(t_object *p)
{
    return object_attr_getchar(p, JBOX_SYM("dirty"));
}

t_zov_err jpatcher_set_dirty(t_object *p, char c)
{
    return object_attr_setchar(p, JBOX_SYM("dirty"), c);
}

char jpatcher_get_bglocked(t_object *p)
{
    return object_attr_getchar(p, JBOX_SYM("bglocked"));
}

t_zov_err jpatcher_get_locked_bgcolor(t_object *p, t_jrgba *color)
{
    return object_attr_getcolor(p, JBOX_SYM("locked_bgcolor"), color);
}

// The plain name stands for the locked background; the editing background has its own getter.
t_zov_err jpatcher_get_bgcolor(t_object *p, t_jrgba *color)
{
    return jpatcher_get_locked_bgcolor(p, color);
}

t_zov_err jpatcher_set_bgcolor(t_object *p, const t_jrgba *color)
{
    return object_attr_setcolor(p, JBOX_SYM("locked_bgcolor"), color);
}

t_zov_err jpatcher_get_editing_bgcolor(t_object *p, t_jrgba *color)
{
    return object_attr_getcolor(p, JBOX_SYM("editing_bgcolor"), color);
}

// Both outputs are written only when the read succeeds, and either pointer may be null when the
// caller wants one of the two sizes.
t_zov_err jpatcher_get_gridsize(t_object *p, double *x, double *y)
{
    if (!p)
        return -1;
    double v[2];
    t_zov_err err = attr_read_floats(p, JBOX_SYM("gridsize"), 2, v);
    if (err == ERR_NONE) {
        if (x)
            *x = v[0];
        if (y)
            *y = v[1];
    }
    return err;
}

// The attribute's setter drops a size below 1, so passing 0 for one axis changes the other alone.
t_zov_err jpatcher_set_gridsize(t_object *p, double x, double y)
{
    const double v[2] = {x, y};
    return attr_write_floats(p, JBOX_SYM("gridsize"), 2, v);
}

t_object *jpatcher_get_controller(t_object *p)
{
    return object_attr_getobj(p, JBOX_SYM("controller"));
}

t_object *jpatcher_get_toppatcher(t_object *p)
{
    return object_attr_getobj(p, JBOX_SYM("toppatcher"));
}

t_symbol *jpatcher_get_zovclass(t_object *p)
{
    return object_attr_getsym(p, JBOX_SYM("zovclass"));
}

t_symbol *jpatcher_get_parentclass(t_object *p)
{
    return object_attr_getsym(p, JBOX_SYM("parentclass"));
}

t_zov_err jpatcher_get_rect(t_object *p, t_rect *rect)
{
    return object_attr_get_rect(p, JBOX_SYM("rect"), rect);
}

t_zov_err jpatcher_set_rect(t_object *p, const t_rect *rect)
{
    return object_attr_set_rect(p, JBOX_SYM("rect"), rect);
}

t_zov_err jpatcher_get_defrect(t_object *p, t_rect *rect)
{
    return object_attr_get_rect(p, JBOX_SYM("defrect"), rect);
}

t_zov_err jpatcher_set_defrect(t_object *p, const t_rect *rect)
{
    return object_attr_set_rect(p, JBOX_SYM("defrect"), rect);
}

t_symbol *jpatcher_get_default_fontname(t_object *p)
{
    return object_attr_getsym(p, JBOX_SYM("fontname"));
}

// The value is rounded to float precision before it is returned as a double, so it may differ
// slightly from the stored p_fontsize.
double jpatcher_get_default_fontsize(t_object *p)
{
    return static_cast<float>(object_attr_getfloat(p, JBOX_SYM("fontsize")));
}

long jpatcher_get_default_fontface(t_object *p)
{
    return static_cast<long>(object_attr_getlong(p, JBOX_SYM("fontface")));
}

long jpatcher_get_fileversion(t_object *p)
{
    return object_attr_getchar(p, JBOX_SYM("fileversion"));
}

// Answers a constant that is the same for all patchers; jpatcher_get_fileversion reads the number
// held by one patcher.
long jpatcher_get_currentfileversion(void)
{
    return kCurrentFileVersion;
}

long jpatcher_is_patcher(t_object *o)
{
    return o && object_classname(o) == JBOX_SYM("jpatcher") ? 1 : 0;
}

// Finds the enclosing box even while p_box is still unset. The box attribute wins, then the object
// stored under ###box###, then the box of the load in progress.
t_object *jpatcher_get_box_loadsafe(t_object *p)
{
    if (t_object *box = jpatcher_get_box(p))
        return box;
    t_jpatcher *x = jpatcher_cast(p);
    if (!x)
        return nullptr;
    t_object *held = nullptr;
    if (object_obex_lookup(x, JBOX_SYM("###box###"), &held) == ERR_NONE && held)
        return held;
    // p_loadbox is used only while the load parent is still there and the box itself passes
    // object_valid, because the pointer alone does not show that the box still exists.
    if (jpatcher_loadparent(x) && x->p_loadbox && object_valid(x->p_loadbox))
        return x->p_loadbox;
    return nullptr;
}

// Reads the record field directly; an object that jpatcher_cast does not accept answers 0.
char jpatcher_get_outletsdisabled(t_object *p)
{
    t_jpatcher *x = jpatcher_cast(p);
    return x ? x->p_outletsdisabled : 0;
}

void jpatcher_set_outletsdisabled(t_object *p, char c)
{
    if (t_jpatcher *x = jpatcher_cast(p))
        x->p_outletsdisabled = c;
}

long jpatcher_is_box_namespace(t_object *p)
{
    return in_box_namespace(p) ? 1 : 0;
}

long jpatcher_wantsquickref(t_object *p)
{
    if (in_box_namespace(p))
        return 1;
    static t_symbol *const wantsquickref = gensym("wantsquickref");
    // The method is looked up before it is called, so a patcher without it answers 0 and no
    // unknown message is sent.
    return zgetfn(p, wantsquickref) && object_method(p, wantsquickref) ? 1 : 0;
}

}
