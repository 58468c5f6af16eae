// The patcher messages that move, size, restack and scale sets of boxes,
// and the default window rectangle.
#include "patcher/record/jpatcher_layout.h"

#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "patcher/cords/jpatchline.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool is_rect_name(t_symbol *s)
{
    return s == _sym_patching_rect || s == _sym_presentation_rect;
}

// Every reference resolved before anything changes; those that name no box
// of this patcher are dropped.
std::vector<t_object *> resolve_boxes(t_jpatcher *x, long argc, t_atom *argv)
{
    std::vector<t_object *> found;
    if (argc <= 0 || !argv)
        return found;
    std::vector<t_object *> all = jpatcher_list_items<t_object>(x->p_boxes);
    const std::unordered_set<t_object *> own(all.begin(), all.end());
    for (long i = 0; i < argc; ++i)
        if (t_object *b = jpatcher_boxfromatom(&x->p_ob, argv + i); b && own.count(b))
            found.push_back(b);
    return found;
}

bool read_rect(t_object *box, t_symbol *name, double v[4])
{
    return object_attr_getdouble_array(box, name, 4, v) == 4;
}

t_zov_err moveboxes(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 4 || !argv || !is_rect_name(atom_getsym(argv)))
        return ERR_FAILED;
    t_symbol *name = atom_getsym(argv);
    const double dx = atom_getfloat(argv + 1), dy = atom_getfloat(argv + 2);
    const std::vector<t_object *> boxes = resolve_boxes(x, argc - 3, argv + 3);
    // Cords between moved boxes keep their shape: a cord with midpoints from
    // a moved box moves them once per time its destination is named. Each
    // cord is handed only its destination's occurrences, so the work follows
    // the cords of the moved boxes, not boxes times cords.
    std::unordered_map<t_object *, long> named;
    std::unordered_map<t_object *, std::vector<t_jpatchline *>> cordsfrom;
    if (name == _sym_patching_rect) {
        for (t_object *b : boxes) {
            ++named[b];
            cordsfrom.try_emplace(b);
        }
        for (t_jpatchline *cord : jpatcher_cords_of(x))
            if (auto it = cordsfrom.find(cord->l_box1); it != cordsfrom.end() && named.count(cord->l_box2))
                it->second.push_back(cord);
    }
    std::vector<t_atom> occurrences;
    t_zov_err result = ERR_NONE;
    for (t_object *b : boxes) {
        double r[4];
        if (!read_rect(b, name, r))
            continue;
        r[0] += dx;
        r[1] += dy;
        result = object_attr_setdouble_array(b, name, 4, r);
        if (auto it = cordsfrom.find(b); it != cordsfrom.end()) {
            for (t_jpatchline *cord : it->second) {
                occurrences.assign(static_cast<size_t>(named[cord->l_box2]), t_atom{});
                for (t_atom &a : occurrences)
                    atom_setobj(&a, cord->l_box2);
                t_jpatcher_linemove move{dx, dy, b, static_cast<long>(occurrences.size()), occurrences.data()};
                jpatcher_offsetlines(cord, &move);
            }
        }
    }
    return result;
}

t_zov_err sizeboxes(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 4 || !argv || !is_rect_name(atom_getsym(argv)))
        return ERR_FAILED;
    t_symbol *name = atom_getsym(argv);
    const double dw = atom_getfloat(argv + 1), dh = atom_getfloat(argv + 2);
    for (t_object *b : resolve_boxes(x, argc - 3, argv + 3)) {
        double r[4];
        if (!read_rect(b, name, r))
            continue;
        r[2] += dw;
        r[3] += dh;
        object_attr_setdouble_array(b, name, 4, r);
    }
    return ERR_NONE;
}

// Applies act to every named box under a temporary marking, walking the
// list from its first box (the back) or from its last. Acting moves only
// the current box, among boxes the walk has passed or will skip as
// unmarked, so the order taken at the start is the walk's own.
template <typename Act>
void each_marked(t_jpatcher *x, long argc, t_atom *argv, bool fromfirst, Act act)
{
    t_object *p = &x->p_ob;
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    jpatcher_box_marktemp(p, argc, argv);
    std::vector<t_object *> boxes = jpatcher_list_items<t_object>(x->p_boxes);
    if (!fromfirst)
        std::reverse(boxes.begin(), boxes.end());
    for (t_object *b : boxes) {
        if (!jpatcher_box_checktemp(p, b))
            continue;
        act(b);
        jpatcher_box_settemp(p, b, 0);
    }
    jpatcher_box_poptemp(p);
}

// Each named box gets the box message of the same name.
long restack(t_jpatcher *x, t_symbol *msg, bool fromfirst, long argc, t_atom *argv)
{
    each_marked(x, argc, argv, fromfirst, [msg](t_object *b) { object_method(b, msg); });
    return 0;
}

long bringtofront(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return restack(x, _sym_bringtofront, true, argc, argv);
}

long bringforward(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return restack(x, _sym_bringforward, true, argc, argv);
}

long sendtoback(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return restack(x, _sym_sendtoback, false, argc, argv);
}

long sendbackward(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    return restack(x, _sym_sendbackward, false, argc, argv);
}

template <long Flag>
long background(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    each_marked(x, argc, argv, false, [](t_object *b) { object_attr_setlong(b, _sym_background, Flag); });
    return 0;
}

// Scales are relative to the last value applied, so applying one value
// twice changes nothing the second time.
void rescale(t_jpatcher *x, double v, double &last, void (*step)(t_object *, double *))
{
    v = std::clamp(v, 1.0, 10.0);
    double factor = v / last;
    for (t_object *b : jpatcher_list_items<t_object>(x->p_boxes))
        step(b, &factor);
    last = v;
}

void scale(t_jpatcher *x, double v)
{
    rescale(x, v, x->p_scalex, jpatcher_scalebox);
}

void scalefonts(t_jpatcher *x, double v)
{
    rescale(x, v, x->p_scaley, jpatcher_scaleboxfont);
}

// Only an enclosing box that shows its patcher has these attributes.
t_object *enclosing_box_with(t_jpatcher *x, t_symbol *attr)
{
    return x->p_box && object_attr_get(x->p_box, attr) ? x->p_box : nullptr;
}

void offset(t_jpatcher *x, t_atom_long dx, t_atom_long dy)
{
    if (t_object *box = enclosing_box_with(x, _sym_offset)) {
        const t_atom_long v[2] = {dx, dy};
        object_attr_setlong_array(box, _sym_offset, 2, v);
    }
}

void border(t_jpatcher *x, t_atom_long n)
{
    if (t_object *box = enclosing_box_with(x, _sym_border))
        object_attr_setlong(box, _sym_border, n);
}

void snaptogrid_notify(t_jpatcher *x)
{
    jpatcher_patchernotify(&x->p_ob, _sym_snaptogrid);
}

// No display size without the window layer's service.
bool main_display(t_rect *r)
{
    static t_symbol *binding = sym(JMONITOR_DISPLAYRECT_BINDING);
    auto service = reinterpret_cast<t_jmonitor_getdisplayrect>(binding->s_thing);
    if (!service) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_ERROR, "couldn't get jmonitor_getdisplayrect");
        return false;
    }
    *r = {0, 0, 0, 0};
    service(1, 0, r);
    return r->width > 0 && r->height > 0;
}

void scale_rect(t_object *box, t_symbol *name, double factor)
{
    double r[4];
    if (!read_rect(box, name, r))
        return;
    for (double &v : r)
        v *= factor;
    object_attr_setdouble_array(box, name, 4, r);
}

}

extern "C" {

void jpatcher_scalebox(t_object *box, double *factor)
{
    if (!box || !factor)
        return;
    scale_rect(box, _sym_patching_rect, *factor);
    scale_rect(box, _sym_presentation_rect, *factor);
}

void jpatcher_scaleboxfont(t_object *box, double *factor)
{
    double size = 0;
    if (box && factor && object_attr_getdouble_array(box, _sym_fontsize, 1, &size) == 1)
        object_attr_setfloat(box, _sym_fontsize, size * *factor);
}

void jpatcher_get_default_defrect(t_rect *r)
{
    if (!r)
        return;
    t_rect display;
    const bool hasdisplay = main_display(&display);
    static t_symbol *binding = sym(JPATCHER_DEFAULTSIZE_BINDING);
    const auto size = reinterpret_cast<t_ptr_int>(binding->s_thing);
    *r = {0, 0, 640, 480};
    if (size == 1) {
        r->width = 1000;
        r->height = 780;
        if (hasdisplay) {
            r->width = std::min(r->width, 0.7 * display.width);
            r->height = std::min(r->height, 0.8 * display.height);
        }
    } else if (size == 2 && hasdisplay) {
        r->width = 0.7 * display.width;
        r->height = 0.8 * display.height;
    }
}

}

void jpatcher_layoutmethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(moveboxes), "moveboxes", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(sizeboxes), "sizeboxes", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(snaptogrid_notify), "snaptogrid_notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(bringtofront), "bringtofront", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(sendtoback), "sendtoback", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(bringforward), "bringforward", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(sendbackward), "sendbackward", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(background<1>), "includebg", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(background<0>), "excludebg", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(scale), "scale", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(scalefonts), "scalefonts", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(offset), "offset", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(border), "border", ATOM_LONG, 0);
}
